// Memos: read-only text of several lines. The text is broken into lines that
// fit the text area (word wrap at spaces, hard breaks at CR and LF, tabs to
// columns of eight), drawn line by line in the UI font and scrolled vertically.
//
// GCBaseMemo lays out and paints; GCMemo is the plain memo of panes and
// dialogs; GCScrollMemo adds a vertical scroll bar that shows only while the
// text does not fit; GCResizeMemo adds a grip button under the bar that asks
// the memo's owner to start resizing it.
//
// Line breaking measures each line once: a prefix's width is the sum of its
// glyph widths, so the widths are added up as the line grows and the layout
// takes time in proportion to the text.
#pragma once

#include <cstdint>

#include "controls/control.h"
#include "controls/scroll_bar.h"
#include "controls/speed_button.h"
#include "fonts/font_manager.h"
#include "foundation/string.h"
#include "foundation/vector.h"
#include "toolkit/callback.h"

class FontRenderer;

class GCBaseMemo : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr char16_t kTab = 9;
  static constexpr char16_t kLineFeed = 10;
  static constexpr char16_t kCarriageReturn = 13;
  static constexpr char16_t kSpace = 32;
  static constexpr int kTabColumns = 8;

  GCBaseMemo(int x, int y, int width, int height, GWindow* parent);
  ~GCBaseMemo() override;

  // Colour 35 for the text, 33 for the background.
  int Create(GScheme* scheme) override;
  // The margins around the text area in the background colour; 1.
  int EraseBackground() override;
  // The margins and the visible lines: 1; -7 without a device.
  int Paint() override;

  // WM_SIZE: the text area follows the client size, then Relayout.
  virtual int OnSize(WPARAM wparam, LPARAM lparam);
  virtual int OnKeyDown(WPARAM wparam, LPARAM lparam) { return 1; }
  // Takes the focus.
  virtual int OnLButtonDown(WPARAM wparam, LPARAM lparam);
  // Breaks the text into lines: 1; 0 when the device cannot be had; -7
  // without a device or font (the last lines then stay).
  virtual int Relayout();
  // Draws with this font instead of the UI font (null: the UI font again).
  virtual int SetFont(FontHandle* font);
  // Point size of the text; lays out and repaints.
  virtual int SetFontSize(int size);
  // Scroll by the deltas, clamped to the content and written back: 1; -7 for
  // a vertical delta of 0. Repaints at once.
  virtual int ScrollX(int* dx);
  virtual int ScrollY(int* dy);

  // Takes the text, lays it out and repaints.
  int SetText(const String& text);
  const String& Text() const { return text_; }

  // Non-zero: CR and LF show as spaces.
  void SetSingleLine(std::int16_t flag) { singleLine_ = flag; }
  // Non-zero (the default): lines are broken at the text area's width.
  void SetWrap(std::int16_t flag) { wrap_ = flag; }
  // Called with (0, text area width, content height) when the text is taller
  // than the text area.
  void SetOverflowRequest(const GCallback& c) { overflowRequest_ = c; }

  int LineCount() const { return lines_.Count(); }
  const String& Line(int i) const { return *lines_[i]; }
  const Rect& TextArea() const { return textArea_; }
  const Rect& Content() const { return content_; }
  const Rect& View() const { return view_; }
  int FontSize() const { return fontSize_; }
  COLORREF TextColor() const { return textColour_; }
  // Glyph widths asked for by the last layout: the work it did.
  std::int64_t LayoutSteps() const { return layoutSteps_; }

 protected:
  // The text area and view size from a client size and the margins.
  void SetTextAreaFromSize(int width, int height);
  // Binds the font to the attached device in the memo's colours and size:
  // 1 and the renderer; 0 no font or it cannot bind; -7 no device or colour.
  int PrepareFont(FontRenderer** out);
  void DeleteLines();
  // Appends the first n units of the buffer as a line; false without memory.
  bool AddLine(const char16_t* units, int n);
  // The line breaking itself on a bound renderer; the widest measured prefix.
  int BreakLines(FontRenderer* r);
  void Repaint();

  std::int16_t singleLine_ = 0;
  String text_;
  Rect textArea_;
  Rect content_;
  Rect view_;
  std::int16_t wrap_ = -1;
  Vector<String*> lines_;          // owned
  FontHandle* font_ = nullptr;     // the UI font, fetched again at every use
  FontHandle* ownFont_ = nullptr;  // SetFont's, not owned
  int fontSize_ = 10;
  int rightMargin_ = 1;
  int leftMargin_ = 6;
  int topMargin_ = 1;
  int bottomMargin_ = 1;
  COLORREF textColour_ = 0xFF00FF;
  GCallback overflowRequest_;
  std::int64_t layoutSteps_ = 0;
};

class GCMemo : public GCBaseMemo {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  GCMemo(int x, int y, int width, int height, GWindow* parent);
  ~GCMemo() override;
  int Create(GScheme* scheme) override;
};

class GCScrollMemo : public GCMemo {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr int kBarWidth = 14;
  static constexpr int kKeyStep = 2;

  GCScrollMemo(int x, int y, int width, int height, GWindow* parent);
  // Destroys and deletes the bar.
  ~GCScrollMemo() override;

  // Makes the bar (hidden until the text does not fit): 1, or the failed
  // CreateWindow's answer.
  int CreateChildren() override;
  // Up and down scroll by 2 pixels; every key answers 1.
  int OnKeyDown(WPARAM wparam, LPARAM lparam) override;
  // The base's layout, then the bar placed and shown only while needed.
  int Relayout() override;
  // GM_PAGESCROLL: a view height up (1) or down (8).
  virtual int OnScrollPage(WPARAM direction);
  // GM_PIXELSCROLL: n pixels up (1) or down (8).
  virtual int OnScrollPixels(WPARAM direction, LPARAM pixels);
  // The bar beside the text area for the content: SetRange's answer.
  virtual int PlaceScrollBar();

  GCScrollBar* Bar() const { return bar_; }
  bool IsBarShown() const { return barShown_ != 0; }

 protected:
  std::int16_t barShown_ = 0;
  GCScrollBar* bar_ = nullptr;  // owned
  int barWidth_ = kBarWidth;
  int barTopOffset_ = 0;
  int barBottomReserve_ = 0;
};

class GCResizeMemo : public GCScrollMemo {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr int kGripHeight = 14;

  GCResizeMemo(int x, int y, int width, int height, GWindow* parent);
  // Destroys and deletes the grip.
  ~GCResizeMemo() override;

  // The bar, then the grip button (built-in picture 5) whose click asks for
  // a resize.
  int CreateChildren() override;
  // The bar, then the grip under it.
  int PlaceScrollBar() override;
  // Calls the resize request with (0); -7 when none is set.
  int RequestResize();

  void SetResizeRequest(const GCallback& c) { resizeRequest_ = c; }
  GCSpeedButton* Grip() const { return grip_; }

 protected:
  GCSpeedButton* grip_ = nullptr;  // owned
  GCallback resizeRequest_;
};
