// GCSlider: chooses one of a few evenly spaced positions along a horizontal
// groove with tick marks - by dragging its thumb, tapping beside it, or with
// Left/Right and Page Up/Page Down. The thumb is a GCBaselSlider child whose
// drag reports the slider turns into whole steps, so the thumb jumps from
// position to position and never rests between two.
//
//   auto* s = new GCSlider(8, 40, 170, 30, dialog, 3, 0);
//   app->CreateWindow(s);
//   s->CreateThumb();
//   s->SetSteps(8, 40, 170, 30, 4);   // positions 0 to 4
//   s->SetOnChange(GCallback::Of<&MyDialog::QualityChanged>(dialog));
//   s->SetPosition(2);
#pragma once

#include <cstdint>

#include "controls/control.h"
#include "controls/speed_button.h"
#include "toolkit/callback.h"

class GCSlider : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // The thumb's row in the slider.
  static constexpr int kThumbTop = 1;

  GCSlider(int x, int y, int width, int height, GWindow* parent, int tabIndex,
           std::int32_t styleFlags);
  // Destroys and deletes the thumb.
  ~GCSlider() override;

  // After the control's values: colours 4, 7, 11, 4, 2, 17 and metrics 80, 81.
  int Create(GScheme* scheme) override;
  // Groove, tick marks and the focus frame (the face comes from EraseBackground).
  int Paint() override;

  // Makes the thumb window: 1 (also when it cannot be made: the slider then
  // has none), -7 without an application.
  int CreateThumb();
  // Lays the slider out at (x, y, w, h) with positions 0 to maximum: 1; 0 for
  // a width, height or maximum below 1 or a slider too narrow for its thumb
  // (nothing changes); -7 without a thumb; a failing move is passed back.
  int SetSteps(int x, int y, int width, int height, int maximum);
  // Clamps to [0, maximum] and moves the thumb there, then calls the change
  // callback: 1, or a failing move of the thumb (nothing changes). The same
  // value as now (before clamping) does nothing.
  int SetPosition(int position);
  // 2 one position left, 4 one right, anything else nothing: 1; -7 without a thumb.
  int StepBy(int direction);

  // Called as (0, 0, 0) after every change of position.
  void SetOnChange(const GCallback& c) { onChange_ = c; }

  virtual int OnLButtonDown(WPARAM wparam, LPARAM lparam);
  virtual int OnLButtonUp(WPARAM wparam, LPARAM lparam) { return 0; }
  // The thumb's drag callback: (0, dx, dy) in the thumb's client coordinates.
  virtual int ThumbDragged(WPARAM wparam, int dx, int dy);
  virtual int OnKeyDown(WPARAM key, LPARAM lparam);
  int OnSetFocus(WPARAM wparam, LPARAM lparam);
  int OnKillFocus(WPARAM wparam, LPARAM lparam);

  int Position() const { return position_; }
  int MaximumPosition() const { return maximumPosition_; }
  int ThumbPixel() const { return thumbPixel_; }
  int MaximumThumbPixel() const { return maximumThumbPixel_; }
  int Step() const { return step_; }
  int Start() const { return start_; }
  int ThumbWidth() const { return thumbWidth_; }
  int ThumbHeight() const { return thumbHeight_; }
  GCBaselSlider* Thumb() const { return thumb_; }
  bool HasFocusFlag() const { return focus_ != 0; }

 protected:
  std::int32_t position_ = 0;
  std::int32_t maximumPosition_ = 0;
  std::int32_t thumbPixel_ = 0;
  std::int32_t maximumThumbPixel_ = 0;
  std::int32_t step_ = 0;
  std::int32_t start_ = 0;
  std::int32_t thumbHeight_ = 15;
  std::int32_t thumbWidth_ = 15;
  COLORREF darkShadow_ = 0x0000FF;
  COLORREF face_ = 0x000077;
  COLORREF shadow_ = 0x00FF00;
  COLORREF highlight_ = 0x008800;
  GCBaselSlider* thumb_ = nullptr;  // owned
  std::int16_t horizontal_ = -1;
  std::int32_t thumbMinX_ = 0, thumbMinY_ = 0, thumbMaxX_ = 0, thumbMaxY_ = 0;
  std::int16_t focus_ = 0;
  GCallback onChange_;
};
