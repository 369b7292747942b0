// GScrollView completes the view chain with a horizontal and a vertical
// scroll bar: it decides from the page's size which bars are needed, places
// them along the bottom and right edges, keeps their thumbs in step with the
// scroll offsets, and turns the bars' notifications (GM_PIXELSCROLL,
// GM_PAGESCROLL) and the paging and arrow keys into scrolling.
//
// The bars: the vertical one at the right edge from y = vertical bar top,
// the horizontal one along the bottom from x = horizontal bar left (the room
// left of it belongs to the owner's fields) to the right edge, one bar
// thickness short of it when both bars show. The view area always keeps the
// horizontal reserve free at the bottom; the vertical reserve is the bar
// thickness only while the page is taller than the client height less the
// bar thickness.
//
// GView is the toolkit's final view; the application's document view derives
// from it.
#pragma once

#include <cstdint>

#include "controls/annot_view.h"
#include "controls/scroll_bar.h"

class GScrollView : public GAnnotView {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr int kDefaultThickness = 20;
  static constexpr int kDefaultBarLeft = 200;
  static constexpr int kDefaultBarTop = 20;
  // What the arrow keys scroll by.
  static constexpr int kKeyStep = 4;

  GScrollView(int x, int y, int width, int height, GWindow* parent);
  // The bars are the view's own windows and go with it.
  ~GScrollView() override;

  // After the annotation view's values: colour 11 as background, metric 100
  // as the bar thickness.
  int Create(GScheme* scheme) override;
  // The layer anchors, then the bars that are missing: 1, or the error of a
  // bar that cannot be made (the view then works without it).
  int CreateChildren() override;
  // A bar deleted by someone else is forgotten.
  int RemoveChild(GWindow* child) override;

  // PgUp, PgDn page; the arrows scroll by 4 pixels; other keys answer 0 (not
  // handled).
  int OnKeyDown(WPARAM key) override;
  // The page placed again in the new size, the bars with it.
  int OnSize(WPARAM type, LPARAM size) override;
  // Reads the page size, decides the bars, places the page, builds the
  // annotation windows, places and shows the bars, repaints; 1.
  int UpdateLayout() override;
  // As the annotation view's; the thumbs follow. 1.
  int ScrollBy(int* dx, int* dy) override;
  // (W, H, W, H - bar thickness), W and H the outer area's size; 1.
  int GetArea(Rect* out) override;

  // GM_PIXELSCROLL: direction 2 left, 4 right, 1 up, 8 down by n pixels; 1,
  // -7 without bars.
  virtual int OnScrollPixels(WPARAM direction, LPARAM pixels);
  // GM_PAGESCROLL: by the visible width or height; 1, -7 without bars.
  virtual int OnScrollPage(WPARAM direction);
  // The wheel: as many clicks on the vertical bar's arrows as notches turned
  // (with Shift the horizontal bar's); 1. Without that bar shown the wheel
  // goes on to the parent (0).
  int OnMouseWheel(WPARAM wparam, LPARAM lparam);
  // The room for the page with a vertical bar shown; 1, -7 for null.
  virtual int GetFitSize(Point* out);

  // A tap: ends a drag of an annotation window in progress (at the tapped
  // point), else takes the keyboard focus.
  int OnButtonDown(WPARAM wparam, LPARAM lparam);

  void SetBarPlacement(int horizontalLeft, int verticalTop, int rightInset, int bottomInset) {
    barLeft_ = horizontalLeft;
    barTop_ = verticalTop;
    barRightInset_ = rightInset;
    barBottomInset_ = bottomInset;
  }
  GCScrollBar* VerticalBar() const { return vBar_; }
  GCScrollBar* HorizontalBar() const { return hBar_; }
  bool HorizontalBarShown() const { return hShown_ != 0; }
  bool VerticalBarShown() const { return vShown_ != 0; }
  int BarThickness() const { return thickness_; }

 protected:
  // The reserves and the view and outer areas for a client of w by h.
  void ComputeAreas(int w, int h);
  // Bars placed for the stored size; their shown flags set.
  void PlaceScrollBars();
  void ShowBars();
  // The thumbs to the scroll offsets.
  void FollowWithBars();

  std::int16_t hShown_ = -1;
  std::int16_t vShown_ = -1;
  GCScrollBar* vBar_ = nullptr;  // owned
  GCScrollBar* hBar_ = nullptr;  // owned
  int thickness_ = kDefaultThickness;
  int barLeft_ = kDefaultBarLeft;
  int barTop_ = kDefaultBarTop;
  int barRightInset_ = 0;
  int barBottomInset_ = 0;
};

class GView : public GScrollView {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  GView(int x, int y, int width, int height, GWindow* parent);
  ~GView() override;
  int Create(GScheme* scheme) override;
};
