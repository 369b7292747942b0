// GCButton: the push button of the dialogs. A caption on a raised face that
// goes down while the stylus, Enter or Space holds it and calls its click
// callback when released over the button. Tab and Esc go on to the dialog,
// the button announces itself to its parent when it gets the focus, and the
// dialog's Enter reaches the default button as a click.
//
//   auto* ok = new GCButton(10, 70, 60, 22, dialog, caption, 0, 0);
//   app->CreateWindow(ok);
//   ok->SetOnClick(GCallback::Of<&GDialog::EndOk>(dialog));
//   dialog->SetDefaultControl(ok);
#pragma once

#include <cstdint>

#include "controls/static_text.h"
#include "toolkit/callback.h"

class GCButton : public GCStatic {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // States.
  static constexpr std::int32_t kUp = 1;
  static constexpr std::int32_t kOutlined = 2;  // focused, or the pointer left while pressed
  static constexpr std::int32_t kDown = 3;
  // The dotted focus mark while focused.
  static constexpr COLORREF kFocusMarkColor = 0x010101;

  GCButton(int x, int y, int width, int height, GWindow* parent, const String& caption,
           int tabIndex, std::int32_t styleFlags);
  GCButton(int x, int y, int width, int height, GWindow* parent, int tabIndex,
           std::int32_t styleFlags);
  ~GCButton() override;

  int Create(GScheme* scheme) override;
  int Paint() override;
  int PrepareFont() override;
  int DrawCaption(int dx, int dy) override;

  virtual int OnMouseMove(WPARAM wparam, LPARAM lparam);
  virtual int OnLButtonDown(WPARAM wparam, LPARAM lparam);
  virtual int OnLButtonUp(WPARAM wparam, LPARAM lparam);
  virtual int OnKeyDown(WPARAM key, LPARAM lparam);
  virtual int OnKeyUp(WPARAM key, LPARAM lparam);
  virtual int OnSetFocus(WPARAM wparam, LPARAM lparam);
  virtual int OnKillFocus(WPARAM wparam, LPARAM lparam);
  // State down, the stylus captured, painted at once.
  virtual int Press(WPARAM wparam, LPARAM lparam);
  // State up; a click when the position is on the button.
  virtual int Release(WPARAM wparam, LPARAM lparam);
  virtual int NoOp() { return 1; }
  virtual int DrawFocusMark(int inset, COLORREF color);

  // Called as (0, 0, 0) on a click; its answer is the answer of the handler
  // that caused the click.
  void SetOnClick(const GCallback& c) { onClick_ = c; }

  std::int32_t State() const { return state_; }
  int HasFocusFlag() const { return focus_; }
  int IsKeyPressed() const { return keyPress_; }
  int IsMousePressed() const { return mousePress_; }
  std::int32_t FocusInset() const { return focusInset_; }

 protected:
  // On the button: 0 <= x <= width and 0 <= y <= height (edges included).
  bool Inside(LPARAM position) const;
  int Click();
  // Paints at once; invalidates when the device is busy.
  void Repaint();
  // The engraved caption of a disabled button.
  int DrawDisabledCaption();
  void PassToParent(WPARAM key, LPARAM lparam);

  std::int32_t state_ = kUp;
  std::int16_t focus_ = 0;
  std::int16_t keyPress_ = 0;
  std::int16_t mousePress_ = 0;
  std::int32_t pressOffsetX_ = 1;
  std::int32_t pressOffsetY_ = 1;
  std::int32_t focusInset_ = 10;
  GCallback onClick_;
};
