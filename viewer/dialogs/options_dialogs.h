// The Options dialogs: General Options, Display Quality and Memory Usage.
// Each is handed a record of the caller's before every showing, shows its
// values and, on OK (Enter or the caption's OK), writes them back into the
// record with a changed flag (-1) per value that differs; Esc and the close
// box leave the record as handed over (changed flags 0).
//
//   GeneralOptionsRecord record = ...;        // the application's values
//   general->SetOptions(&record);
//   if (general->ShowModalRestoringFocus() == GDialog::kResultOk) apply(record);
//
//   PresetRecord preset{0, level};
//   quality->SetPreset(&preset);
//   if (quality->ShowModalRestoringFocus() == 1 && preset.changed) apply(preset.position);
#pragma once

#include "controls/checkbox.h"
#include "controls/edit.h"
#include "controls/slider.h"
#include "viewer/app_settings.h"
#include "viewer/dialogs/dialog_pattern.h"

class GWindow;

// ---- General Options ----

namespace general_rows {
enum : std::size_t {
  kZoomLabel,
  kPageLabel,
  kProgressBox,
  kSplashBox,
  kGotoBox,
  kPageField,
  kZoomField,
  kFindBox,
};
}
extern const DialogChild kOptionsGeneralRows[8];

class OptionsGeneralLayout : public DialogLayout<8> {
 public:
  explicit OptionsGeneralLayout(GWindow* owner);
};

class LumenoDialogOptionsGeneral : public OptionsGeneralLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogOptionsGeneral(GWindow* owner) : OptionsGeneralLayout(owner) {}
  // Keeps the record (the caller's; null forgets it); a record clears its
  // six changed flags and fills the four boxes, the page field (the default
  // page) and the zoom field (the default zoom followed by "%"). 1.
  virtual int SetOptions(GeneralOptionsRecord* record);
  // Writes what differs into the record (the four boxes, then the page and
  // zoom fields read as decimal numbers, not range-checked), then ends with
  // OK. Without a record it only ends.
  int EndOk() override;
  GeneralOptionsRecord* Options() const { return record_; }

  GCCheckbox* ProgressBox() const { return Child<GCCheckbox>(general_rows::kProgressBox); }
  GCCheckbox* SplashBox() const { return Child<GCCheckbox>(general_rows::kSplashBox); }
  GCCheckbox* GotoBox() const { return Child<GCCheckbox>(general_rows::kGotoBox); }
  GCCheckbox* FindBox() const { return Child<GCCheckbox>(general_rows::kFindBox); }
  GCEdit* PageField() const { return Child<GCEdit>(general_rows::kPageField); }
  GCEdit* ZoomField() const { return Child<GCEdit>(general_rows::kZoomField); }

 protected:
  GeneralOptionsRecord* record_ = nullptr;
};

// ---- the two preset dialogs ----

// Display Quality and Memory Usage: a slider of five positions, labels
// under it, and a one-colour frame (scheme colour 35) around both.
template <std::size_t N>
class PresetDialog : public DialogLayout<N> {
 public:
  // The slider is the table's last row.
  static constexpr std::size_t kSliderRow = N - 1;

  PresetDialog(const DialogFrame& frame, const DialogChild (&rows)[N])
      : DialogLayout<N>(frame, rows) {}

  // The dialog's values, then the frame colour; 0 when either is missing,
  // -7 without a scheme.
  int Create(GScheme* scheme) override;
  // The dialog's background and the frame around the slider.
  int Paint() override;
  // Keeps the record (the caller's; null forgets it); a record clears its
  // changed flag and puts the slider at its position. 1.
  virtual int SetPreset(PresetRecord* record);
  // A slider position other than the record's is written back with the
  // changed flag; then ends with OK.
  int EndOk() override;

  PresetRecord* Preset() const { return record_; }
  GCSlider* Slider() const { return this->template Child<GCSlider>(kSliderRow); }
  COLORREF FrameColor() const { return frameColor_; }

 protected:
  COLORREF frameColor_ = 0;
  PresetRecord* record_ = nullptr;
};

namespace quality_rows {
enum : std::size_t { kHeading, kDraft, kLow, kNormal, kHigh, kUltra, kSlider };
}
extern const DialogChild kDisplayQualityRows[7];

class OptionsDisplayQualityLayout : public PresetDialog<7> {
 public:
  explicit OptionsDisplayQualityLayout(GWindow* owner);
};

class LumenoDialogOptionsDisplayQuality : public OptionsDisplayQualityLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogOptionsDisplayQuality(GWindow* owner)
      : OptionsDisplayQualityLayout(owner) {}
};

namespace memory_rows {
enum : std::size_t { kHeading, kLess, kBalanced, kMore, kSlider };
}
extern const DialogChild kMemoryUsageRows[5];

class OptionsMemoryUsageLayout : public PresetDialog<5> {
 public:
  explicit OptionsMemoryUsageLayout(GWindow* owner);
};

class LumenoDialogOptionsMemoryUsage : public OptionsMemoryUsageLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogOptionsMemoryUsage(GWindow* owner) : OptionsMemoryUsageLayout(owner) {}
};
