// GAnnotView: the view that shows the document's annotations as small child
// windows over the page (note icons and text notes), each placed at its page
// position, moved with the page when it scrolls, rebuilt at every layout, and
// movable or resizable by dragging a focus rectangle.
//
// A drag: an annotation window asks (its move or resize request) to be
// dragged; the view captures the mouse, hides the window, swallows WM_PAINT
// and WM_ERASEBKGND for every window (so that the XOR focus rectangle stays
// consistent) and follows the stylus with the rectangle. A tap or the loss
// of the capture puts the window where the rectangle is. Every way out of a
// drag lets paints through again: the end of the drag, a layout (which
// rebuilds the windows), the dragged window going away, and the view's
// destruction. While dragging the page does not scroll.
#pragma once

#include <cstdint>

#include "controls/annotation.h"
#include "controls/base_view.h"
#include "foundation/list.h"

class GAnnotView : public GLayerView {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr int kDragIdle = 1;
  static constexpr int kDragging = 2;
  static constexpr int kDragNone = 0;
  static constexpr int kDragMove = 1;
  static constexpr int kDragResize = 2;
  // Text notes are at least this big when shown...
  static constexpr int kSmallNoteLimit = 50;
  static constexpr int kSmallNoteSize = 60;
  // ...and cannot be resized below this.
  static constexpr int kMinNoteWidth = 70;
  static constexpr int kMinNoteHeight = 80;
  static constexpr int kIconSize = 15;

  GAnnotView(int x, int y, int width, int height, GWindow* parent);
  // Ends a drag in progress, destroys and deletes the annotation windows.
  ~GAnnotView() override;

  int Create(GScheme* scheme) override;
  // Repaints the whole page when asked to, else the scrolled bands.
  int Paint() override;
  // Places the page and builds the annotation windows afresh (ending a drag
  // in progress first); 1, or the document's answer when it cannot list its
  // annotations (the view then has none).
  int UpdateLayout() override { return BuildAnnotationWindows(); }
  int BuildAnnotationWindows();
  // As the base view's, moving the annotation windows with the page; nothing
  // (and 0 written back) while dragging.
  int ScrollX(int* dx) override;
  int ScrollY(int* dy) override;
  int ScrollBy(int* dx, int* dy) override;
  // An annotation window deleted by someone else leaves the list (a drag of
  // it ends).
  int RemoveChild(GWindow* child) override;

  // The requests of the annotation windows: 1 dragging; -7 for null; 0 when
  // the mouse cannot be captured or a drag is in progress already.
  virtual int BeginResize(GCAnnotation* window);
  virtual int BeginMove(GCAnnotation* window, WPARAM wparam, LPARAM lparam);
  // Puts the dragged window where the focus rectangle is; 1.
  virtual int EndDrag();
  // WM_LBUTTONDOWN and WM_CAPTURECHANGED: paints let through, the drag ended.
  virtual int OnDragButtonDown();
  virtual int OnCaptureChanged() { return OnDragButtonDown(); }
  // WM_MOUSEMOVE while dragging: the focus rectangle follows.
  virtual int OnDragMouseMove(WPARAM wparam, LPARAM lparam);

  // -7 for null, 0 when the window is not this view's child, else 1: listed,
  // and its move and resize requests come to this view.
  int AddAnnotationWindow(GCAnnotation* window);
  // Destroys and deletes every annotation window (a drag of one ends).
  void DeleteAnnotationWindows();

  bool IsDragging() const { return dragState_ == kDragging; }
  int DragState() const { return dragState_; }
  int DragKind() const { return dragKind_; }
  const Rect& DragRect() const { return dragRect_; }
  GCAnnotation* DraggedWindow() const { return dragged_; }
  const List<GCAnnotation*>& AnnotationWindows() const { return windows_; }

 protected:
  // The drag's start: capture, rectangle, swallowed paints, hidden window.
  int BeginDrag(GCAnnotation* window, int kind, const Point& grab);
  // Ends a drag without placing the window: paints let through, window
  // forgotten; while the view stays also the focus rectangle erased and the
  // capture given up.
  void CancelDrag(bool windowStays = true);
  void DrawDragRect();
  void BlockPaints();
  void UnblockPaints();
  // Hides or shows again the windows that their owner has shown.
  void ShowAnnotationWindows(int flag);
  // Moves every annotation window by (dx, dy) within the view.
  void MoveAnnotationWindows(int dx, int dy);
  // One window for a record (null: none made); the record may be changed.
  GCAnnotation* MakeWindow(GAnnotationInfo* record);

  List<GCAnnotation*> windows_;  // owned
  GCAnnotation* dragged_ = nullptr;
  int dragState_ = kDragIdle;
  int dragKind_ = kDragNone;
  Rect dragRect_;
  Point grab_;
};
