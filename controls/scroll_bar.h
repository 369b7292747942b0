// The toolkit's own scroll bars. GCBaseScrollBar is a track with an arrow
// button at each end and a draggable thumb between them; it scrolls nothing
// itself but tells its scroll target (the window whose content it scrolls)
// what the user did:
//   GM_PIXELSCROLL (direction, amount)  posted when an arrow is clicked
//   GM_PAGESCROLL  (direction, 0)       posted when the track beside the thumb is tapped
//   GM_PIXELSCROLL (direction, amount)  sent at once while the thumb is dragged
// Directions: 1 up, 2 left, 4 right, 8 down. The target moves its content and
// sets the bar's position in answer.
//
// GCScrollBar adds the model: a range, a page and a position in whole units,
// mapped onto the pixels of the track (amounts are then units).
//
// Use: construct, CreateWindow, CreateParts, SetScrollTarget; then SetRange whenever
// the content or the size changes (0: nothing to scroll, hide the bar) and
// SetPosition whenever the target scrolled.
#pragma once

#include <cstdint>

#include "controls/control.h"
#include "controls/speed_button.h"

class GCBaseScrollBar : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr int kMinThumbLength = 7;

  GCBaseScrollBar(int x, int y, int width, int height, GWindow* parent, int tabIndex,
                  std::int32_t styleFlags);
  // Destroys and deletes the arrows and the thumb.
  ~GCBaseScrollBar() override;

  // Colours 32 (background), 33 (flat track), 35 (flat frame), metric 76
  // (arrow size).
  int Create(GScheme* scheme) override;
  int EraseBackground() override { return Paint(); }
  // The track; in the flat look with a one-pixel frame. 1 when there is
  // nothing to draw on.
  int Paint() override;

  // The arrows' click callback: posts GM_PIXELSCROLL to the target; -7 without one.
  virtual int ArrowClicked(WPARAM wparam, int direction);
  // The thumb's drag callback: sends GM_PIXELSCROLL with the converted amount.
  virtual int ThumbDragged(WPARAM wparam, int dx, int dy);
  // Pixels of a drag into the target's amount (here pixels).
  virtual int ConvertDelta(int pixels) { return pixels; }
  // A tap on the track: posts GM_PAGESCROLL towards the tapped point.
  virtual int OnLButtonDown(WPARAM wparam, LPARAM lparam);
  virtual int OnLButtonUp(WPARAM wparam, LPARAM lparam) { return 1; }

  // Makes the arrows and the thumb that are missing: 1, -7 without an application.
  int CreateParts();
  // Places the bar and its parts: 1; 0 too short for two arrows and a thumb
  // (nothing moves); -7 parts missing; SetBounds' failure passed back.
  int Layout(int horizontal, int x, int y, int width, int height, int thumbLength);
  // Moves the thumb to the offset (clamped) from the end of the first arrow.
  int MoveThumb(int offset);

  void SetScrollTarget(GMessageTarget* target) { scrollTarget_ = target; }
  GMessageTarget* ScrollTarget() const { return scrollTarget_; }
  GCScrollButton* FirstArrow() const { return firstArrow_; }
  GCScrollButton* SecondArrow() const { return secondArrow_; }
  GCScrollSlider* Thumb() const { return thumb_; }
  bool IsHorizontal() const { return horizontal_ != 0; }
  int ArrowSize() const { return arrowSize_; }
  int ThumbOffset() const { return thumbOffset_; }
  int MaxThumbOffset() const { return maxThumbOffset_; }
  int ThumbLength() const { return thumbLength_; }
  int TrackLength() const { return trackLength_; }
  int Thickness() const { return thickness_; }
  const Point& BarSize() const { return barSize_; }

 protected:
  GCScrollButton* firstArrow_ = nullptr;   // owned
  GCScrollButton* secondArrow_ = nullptr;  // owned
  GCScrollSlider* thumb_ = nullptr;        // owned
  std::int16_t horizontal_ = -1;
  int thumbMinX_ = 0, thumbMinY_ = 0, thumbMaxX_ = 0, thumbMaxY_ = 0;
  GMessageTarget* scrollTarget_ = nullptr;
  int arrowSize_ = 15;
  int thumbOffset_ = 0;
  int maxThumbOffset_ = 0;
  int thumbLength_ = 0;
  int trackLength_ = 0;
  int thickness_ = 0;
  Point barSize_;
  COLORREF flatTrackColour_ = 0;
  COLORREF flatFrameColour_ = 0;
};

class GCScrollBar : public GCBaseScrollBar {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr int kDefaultArrowStep = 16;

  GCScrollBar(int x, int y, int width, int height, GWindow* parent, int tabIndex);

  int Create(GScheme* scheme) override;
  // Posts GM_PIXELSCROLL (direction, arrow step).
  int ArrowClicked(WPARAM wparam, int direction) override;
  // page x pixels / thumb length, to the nearest unit (halves away from zero).
  int ConvertDelta(int pixels) override;

  // Lays the bar out for range R, page G and position P (units): 1 laid out;
  // 0 when everything is visible (R < G) or the bar is too short (R = G
  // included); -7 for R, G, width or height below 1. A position past R - G is
  // clamped, so a bar whose content still does not fit is never hidden.
  int SetRange(int horizontal, int x, int y, int width, int height, int range, int position,
               int page);
  // Clamps to [0, range - page] and moves the thumb: 1 or MoveThumb's answer.
  int SetPosition(int position);
  int GetPosition() const { return position_; }
  int SetStep(int units) {
    arrowStep_ = units;
    return 1;
  }

  int Range() const { return range_; }
  int Page() const { return page_; }
  int Step() const { return arrowStep_; }

 protected:
  int range_ = 0;
  int position_ = 0;
  int page_ = 0;
  int arrowStep_ = 1;
};
