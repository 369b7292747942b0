// Toolbar buttons and the parts of scroll bars.
//
// GCSpeedButton: a bevelled face showing a picture (or a caption) that calls
// its click callback when the stylus is lifted over it. It never takes part in
// keyboard handling. States: 1 up, 2 pressed with the pointer outside, 3 down
// (lowered, the picture shifted by the press offsets), 4 disabled (the second
// picture when there is one).
//
// GCBaselSlider: a thumb that reports, through its drag callback, how far the
// stylus moved from where it took the thumb; its owner moves it in answer.
// GCScrollSlider: the thumb of a scroll bar, with grip lines in the flat look.
// GCScrollButton: the arrow at either end of a scroll bar; its click callback
// gets the arrow's direction.
//
// Callbacks (GCallback, set by the owner) receive:
//   click       (0, 0, 0)            GCScrollButton: (0, direction, 0)
//   mouse-down  (0, wparam, lparam)  answering 1 means handled: no press
//   mouse-up    (0, wparam, lparam)
//   mouse-move  (0, pressed, lparam) pressed: 1 in state 3, else 0
//   drag        (0, dx, dy)
#pragma once

#include <cstdint>

#include "controls/bevel_control.h"
#include "controls/element.h"
#include "device/image_renderer.h"
#include "device/raster_image.h"
#include "toolkit/callback.h"

class GCSpeedButton : public GBevelControl {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr std::int32_t kStateUp = 1;
  static constexpr std::int32_t kStateSlidOff = 2;
  static constexpr std::int32_t kStateDown = 3;
  static constexpr std::int32_t kStateDisabled = 4;
  // The picture shown for a missing one: red ring, blue ring, green centre.
  static constexpr int kPlaceholderSize = 5;

  // A picture button; the pictures are built-in ones (or any stream pair) and
  // the second one, shown while disabled, may be null.
  GCSpeedButton(int x, int y, int width, int height, GWindow* parent, const StreamPair* image,
                const StreamPair* disabledImage, int tabIndex);
  // A caption button: the caption in the UI font, nothing shown while disabled
  // but the caption.
  GCSpeedButton(int x, int y, int width, int height, GWindow* parent, const String& caption,
                int tabIndex);
  ~GCSpeedButton() override;

  // After the bevel's values: colours 4, 11, 4, 2, 7, 35 and metrics 50, 52, 53.
  int Create(GScheme* scheme) override;
  // Gives the elements the background and foreground colours.
  int OnCreate() override;
  int EraseBackground() override { return Paint(); }
  int Paint() override;
  // Disabling shows state 4, enabling state 1; then the window's own answer.
  int EnableInput(int flag) override;

  virtual int OnLButtonDown(WPARAM wparam, LPARAM lparam);
  virtual int OnLButtonUp(WPARAM wparam, LPARAM lparam);
  virtual int OnMouseMove(WPARAM wparam, LPARAM lparam);
  virtual int OnCaptureChanged();
  virtual int Press(WPARAM wparam, LPARAM lparam);
  virtual int Release(WPARAM wparam, LPARAM lparam);
  // Picks the element and bevels of the state and repaints at once; 1.
  virtual int SetState(std::int32_t state);
  // A new image renderer with the picture (a 5 x 5 placeholder without one);
  // null without a device or when the picture cannot be loaded.
  virtual ImageRenderer* MakeImage(const StreamPair* image);
  // The face (background and inner light) and the elements' background; no repaint.
  virtual int SetFaceColour(COLORREF colour);

  void SetOnClick(const GCallback& c) { onClick_ = c; }
  void SetOnMouseDown(const GCallback& c) { onMouseDown_ = c; }
  void SetOnMouseUp(const GCallback& c) { onMouseUp_ = c; }
  void SetOnMouseMove(const GCallback& c) { onMouseMove_ = c; }

  std::int32_t State() const { return state_; }
  GElement* CurrentElement() const { return current_; }
  GElement* NormalElement() const { return normal_; }
  GElement* DisabledElement() const { return disabled_; }
  const Rect& ElementRect() const { return elementRect_; }
  std::int32_t PressOffsetX() const { return pressOffsetX_; }
  std::int32_t PressOffsetY() const { return pressOffsetY_; }

 protected:
  // The common part of the constructors: look, bevels and placeholder colours.
  void InitLook();
  // Inside the creation size, x and y signed from lparam.
  bool Inside(LPARAM lparam) const;
  // A picture element, or null when no picture could be made.
  GImageElement* MakeImageElement(const StreamPair* image);
  void Repaint();

  GElement* current_ = nullptr;
  GElement* normal_ = nullptr;    // owned
  GElement* disabled_ = nullptr;  // owned, may be null
  std::int32_t state_ = kStateUp;
  std::int32_t pressOffsetX_ = 0;
  std::int32_t pressOffsetY_ = 0;
  Rect elementRect_;
  GCallback onClick_;
  GCallback onMouseDown_;
  GCallback onMouseUp_;
  GCallback onMouseMove_;
};

class GCBaselSlider : public GCSpeedButton {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  GCBaselSlider(int x, int y, int width, int height, GWindow* parent, int tabIndex);

  // After the speed button's values: colours 4, 11, 7, 2, 4 and metrics 60, 62, 63.
  int Create(GScheme* scheme) override;
  // While dragging: the offset from the press point to the drag callback.
  int OnMouseMove(WPARAM wparam, LPARAM lparam) override;
  // Press starts a drag, Release ends it; the thumb keeps looking raised.
  int Press(WPARAM wparam, LPARAM lparam) override { return BeginDrag(wparam, lparam); }
  int Release(WPARAM wparam, LPARAM lparam) override { return EndDrag(wparam, lparam); }
  int BeginDrag(WPARAM wparam, LPARAM lparam);
  int EndDrag(WPARAM wparam, LPARAM lparam);

  void SetOnDrag(const GCallback& c) { onDrag_ = c; }
  bool IsDragging() const { return dragging_ != 0; }

 protected:
  std::int16_t dragging_ = 0;
  int pressX_ = 0;
  int pressY_ = 0;
  Point lastPointer_;  // screen coordinates
  GCallback onDrag_;
};

class GCScrollSlider : public GCBaselSlider {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // gripUpright non-zero: the grip lines stand upright (a horizontal bar's thumb).
  GCScrollSlider(int x, int y, int width, int height, GWindow* parent, int tabIndex,
                 std::int16_t gripUpright);

  // After the thumb's values: colour 35 for the grip lines.
  int Create(GScheme* scheme) override;
  // The speed button's face; in the flat look also three grip lines.
  int Paint() override;

  void SetGripUpright(std::int16_t flag) { gripUpright_ = flag; }
  std::int16_t GripUpright() const { return gripUpright_; }

 protected:
  std::int16_t gripUpright_;
  COLORREF gripColour_ = 0;
};

class GCScrollButton : public GCSpeedButton {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  GCScrollButton(int x, int y, int width, int height, GWindow* parent, int direction, int tabIndex);

  // After the speed button's values: colours 4, 11, 7, 2, 4 and metrics 70, 72, 73.
  int Create(GScheme* scheme) override;
  // As the speed button's, the click callback receiving the direction.
  int Release(WPARAM wparam, LPARAM lparam) override;
  // Takes the direction, shows its arrow (the placeholder for any other
  // direction) and moves the button; SetBounds' answer.
  int SetDirectionAndBounds(int x, int y, int width, int height, int direction);

  int Direction() const { return direction_; }

 protected:
  // The arrow picture of a direction; null for none.
  static const StreamPair* ArrowImage(int direction);
  void ShowArrow();

  int direction_;
};
