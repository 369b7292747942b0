// GCCheckbox: the check box of the option dialogs. A small sunken square at
// the left edge with a tick drawn pixel by pixel, then a caption. The stylus
// or Space toggles it; a callback may refuse the change. Repaints are
// partial: only the mark, the caption or the focus mark when only that
// changed.
//
//   auto* box = new GCCheckbox(8, 40, 150, 17, dialog, caption, 0, 0);
//   app->CreateWindow(box);
//   box->SetOnToggle(GCallback::Of<&MyDialog::MayToggle>(dialog));  // 0 refuses
#pragma once

#include <cstdint>

#include "controls/control.h"
#include "foundation/string.h"
#include "toolkit/callback.h"

class GCCheckbox : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // What the next Paint draws.
  static constexpr std::int16_t kPaintAll = 0;
  static constexpr std::int16_t kPaintMark = 1;
  static constexpr std::int16_t kPaintCaption = 2;
  static constexpr std::int16_t kPaintFocusAndMark = 3;
  static constexpr std::int16_t kPaintFocus = 4;

  GCCheckbox(int x, int y, int width, int height, GWindow* parent, const String& caption,
             COLORREF foreground, COLORREF background);
  GCCheckbox(int x, int y, int width, int height, GWindow* parent, COLORREF foreground,
             COLORREF background);
  ~GCCheckbox() override;

  int Create(GScheme* scheme) override;
  int EraseBackground() override { return Paint(); }
  int Paint() override;
  // Enables or disables, then repaints at once: 1, or 0 without a device.
  int EnableInput(int flag) override;

  // The callback is not asked. Answers Update's result.
  virtual int SetCheck(int flag);
  virtual int SetCaption(const String& caption);
  virtual int GetCheck() { return check_; }
  virtual int GetCaption(String& out);
  virtual COLORREF GetInteriorColor() { return interiorColor_; }
  virtual int SetInteriorColor(COLORREF c) { return Store(&interiorColor_, c); }
  virtual COLORREF GetMarkColor() { return markColor_; }
  virtual int SetMarkColor(COLORREF c) { return Store(&markColor_, c); }
  virtual int SetFaceColor(COLORREF c) { return Store(&faceColor_, c); }
  virtual int SetOuterShadowColor(COLORREF c) { return Store(&outerShadowColor_, c); }
  virtual int SetOuterLightColor(COLORREF c) { return Store(&outerLightColor_, c); }
  virtual int SetInnerDarkColor(COLORREF c) { return Store(&innerDarkColor_, c); }
  virtual int SetInnerLightColor(COLORREF c) { return Store(&innerLightColor_, c); }
  virtual int SetCaptionColor(COLORREF c) { return Store(&captionColor_, c); }
  virtual COLORREF GetFaceColor() { return faceColor_; }
  virtual COLORREF GetOuterShadowColor() { return outerShadowColor_; }
  virtual COLORREF GetOuterLightColor() { return outerLightColor_; }
  virtual COLORREF GetInnerDarkColor() { return innerDarkColor_; }
  virtual COLORREF GetInnerLightColor() { return innerLightColor_; }
  virtual COLORREF GetCaptionColor() { return captionColor_; }

  // Asked before every toggle by the user, with (0, 0, 0); 0 refuses.
  void SetOnToggle(const GCallback& c) { onToggle_ = c; }

  int OnKeyDown(WPARAM key, LPARAM data);
  int OnLButtonDown(WPARAM flags, LPARAM position);
  int OnKillFocus(WPARAM wparam, LPARAM lparam);
  int OnSetFocus(WPARAM wparam, LPARAM lparam);
  int OnChar(WPARAM character, LPARAM data);

  int HasFocusFlag() const { return focus_; }
  std::int16_t PendingPart() const { return part_; }

 protected:
  int Store(COLORREF* field, COLORREF value);
  // Asks the callback, then toggles and repaints `part`. False when refused.
  bool Toggle(std::int16_t part);
  bool EnsureTool();
  int Erase();
  int DrawBox();
  int DrawMark();
  int DrawCaption();
  int DrawFocusMark();
  void LineIn(COLORREF c, const Point& from, const Point& to);
  int Width() const { return size_.x; }
  int Height() const { return size_.y; }

  GCallback onToggle_;
  std::int16_t check_ = 0;
  std::int16_t part_ = kPaintAll;
  std::int16_t focus_ = 0;
  String caption_;
  DeviceColor* tool_ = nullptr;  // owned
  COLORREF faceColor_ = 0xC0C0C0;
  COLORREF captionColor_ = 0;
  COLORREF interiorColor_ = 0xFFFFFF;
  COLORREF markColor_ = 0;
  COLORREF outerShadowColor_ = 0x808080;
  COLORREF outerLightColor_ = 0xFFFFFF;
  COLORREF innerDarkColor_ = 0;
  COLORREF innerLightColor_ = 0xC0C0C0;
  COLORREF disabledMarkColor_ = 0x808080;
  COLORREF disabledInteriorColor_ = 0xC0C0C0;
  COLORREF disabledCaptionLight_ = 0xFFFFFF;
  COLORREF disabledCaptionShadow_ = 0x808080;
  std::int32_t outerWidth_ = 1;  // n
  std::int32_t innerWidth_ = 1;  // k
  std::int32_t boxMargin_ = 2;   // m
  std::int32_t markInset_ = 1;   // t
  std::int32_t captionInset_ = 2;  // c
};
