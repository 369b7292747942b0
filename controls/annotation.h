// Annotation controls: the child windows that the annotation view puts over
// the page. GCIconAnnotation is a small icon for a note; GCTextAnnotation an
// open note with a close button, a caption button carrying its title and a
// resizable memo with its text. Both derive from GCAnnotation: the partner
// window (an icon's note, a note's icon), the page position, and the move and
// resize requests through which a control asks its view to drag it.
//
// The controls are made hidden; the owner shows them with Show, which also
// marks them as shown by their owner (ShowChildList shows only those).
//
// Requests (GCallback, set by the view, called only when set):
//   move    (this control, wparam, lparam)
//   resize  (this control)
#pragma once

#include <cstdint>

#include "controls/control.h"
#include "controls/element.h"
#include "controls/memo.h"
#include "controls/speed_button.h"
#include "device/raster_image.h"
#include "foundation/string.h"
#include "toolkit/callback.h"

class GCAnnotation : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // Child, hidden, clipping siblings and children; double clicks.
  static constexpr DWORD kStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  static constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;

  GCAnnotation(int x, int y, int width, int height, GWindow* parent);

  int Create(GScheme* scheme) override;
  int EraseBackground() override { return Paint(); }
  int Paint() override = 0;
  // Shows or hides, and remembers that the owner did.
  int Show(int flag) override;

  virtual int OnDoubleClick() { return 1; }
  virtual int OnButtonDown(WPARAM wparam, LPARAM lparam) { return 1; }
  virtual int OnMouseMove(WPARAM wparam, LPARAM lparam) { return 1; }
  virtual int OnButtonUp() { return 1; }
  virtual int OnSetFocus() { return 1; }
  virtual int OnKillFocus() { return 1; }

  void SetAssociatedWindow(GWindow* window) { associated_ = window; }
  GWindow* AssociatedWindow() const { return associated_; }
  void SetIconState(int state) { iconState_ = state; }
  int IconState() const { return iconState_; }
  void SetPagePosition(int x, int y) {
    pageX_ = x;
    pageY_ = y;
  }
  int PageX() const { return pageX_; }
  int PageY() const { return pageY_; }
  void SetMoveRequest(const GCallback& c) { moveRequest_ = c; }
  void SetResizeRequest(const GCallback& c) { resizeRequest_ = c; }

 protected:
  void Repaint();

  GWindow* associated_ = nullptr;  // not owned
  int iconState_ = 0;
  int pageX_ = 0;
  int pageY_ = 0;
  GCallback moveRequest_;
  GCallback resizeRequest_;
};

class GCIconAnnotation : public GCAnnotation {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr int kStateIdle = 1;
  static constexpr int kStateReleased = 2;  // released while focused
  static constexpr int kStatePressed = 3;
  // The extent of an icon without a picture.
  static constexpr int kBareWidth = 30;
  static constexpr int kBareHeight = 40;

  // An icon showing the picture of the stream pair (none when it cannot be read).
  GCIconAnnotation(const StreamPair* image, int x, int y, int width, int height, GWindow* parent);
  // An icon without a picture (the layer view's anchors).
  GCIconAnnotation(int x, int y, int width, int height, GWindow* parent);
  ~GCIconAnnotation() override;

  // The extent of the picture, or 30 by 40 without one.
  int GetBounds(Rect* out) const override;
  // 1 and the picture's extent (0, 0, 30, 40 without one); 0 when the device
  // cannot be had.
  int GetExtent(Rect* out);
  // The picture centred on the background.
  int Paint() override;
  // Shows the partner.
  int OnDoubleClick() override;
  int OnButtonDown(WPARAM wparam, LPARAM lparam) override;
  // While pressed, the first move asks the view to start moving the icon.
  int OnMouseMove(WPARAM wparam, LPARAM lparam) override;
  int OnButtonUp() override;
  int OnKillFocus() override;

  int PressState() const { return pressState_; }
  const Point& PressPoint() const { return pressPoint_; }
  GImageElement* ImageElement() const { return image_; }

 protected:
  GImageElement* image_ = nullptr;  // owned
  int pressState_ = kStateIdle;
  Point pressPoint_;
};

class GCTextAnnotation : public GCAnnotation {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr COLORREF kDefaultNoteColour = 0x00FF00;
  static constexpr int kBarHeight = 16;
  static constexpr int kCloseWidth = 20;

  GCTextAnnotation(COLORREF colour, int x, int y, int width, int height, GWindow* parent);
  GCTextAnnotation(int x, int y, int width, int height, GWindow* parent);
  // Destroys and deletes the memo and the buttons.
  ~GCTextAnnotation() override;

  // Colour 35 for the frame, 7 for the background.
  int Create(GScheme* scheme) override;
  // 20 by 1: where the caption button starts, the grab point of a move.
  int GetMinimumSize(Point* out) override;
  // A one-colour frame around the background: 1; 0 without a device.
  int Paint() override;

  // The memo's grip: asks the view to resize this note; 1.
  virtual int RequestResize();
  // Sizes the note to hold a memo of w by h; -7 without a memo.
  virtual int FitMemo(int width, int height);
  // WM_SIZE: lays the parts out again.
  virtual int OnSize();
  // The close button: hides the note and shows its icon; 1.
  virtual int Close();
  // The caption button: asks the view to move this note; -7 without a request.
  virtual int RequestMove();
  // Moves the note to where the caption was dragged (code 1 only).
  virtual int OnCaptionDrag(int code, LPARAM lparam);

  // Makes the memo, the close button and the caption button that are
  // missing, each without the others when it cannot be made, and lays them
  // out: 1; -7 when a part could not be made; 0 when the memo exists already.
  int CreateParts();
  // The parts under the button row, each only when it exists; 1.
  int Layout();
  void SetTitle(const String& title) { title_.Assign(title); }
  // The memo's text; -7 without a memo.
  int SetContents(const String& text);

  const String& Title() const { return title_; }
  COLORREF NoteColour() const { return noteColour_; }
  GCResizeMemo* Memo() const { return memo_; }
  GCSpeedButton* CloseButton() const { return close_; }
  GCSpeedButton* CaptionButton() const { return caption_; }

 protected:
  GCResizeMemo* memo_ = nullptr;      // owned
  GCSpeedButton* close_ = nullptr;    // owned
  GCSpeedButton* caption_ = nullptr;  // owned
  COLORREF noteColour_;
  String title_;
  int barHeight_ = kBarHeight;
  int closeWidth_ = kCloseWidth;
  COLORREF frameColour_ = 0xFF0000;
};
