/*
 * Copies settings from a caller's record into controls and back again. The set methods keep the
 * record's pointer, clear its changed flags and fill the controls; EndOk compares each control
 * with the record and writes back only what differs. The record must therefore stay alive until
 * the dialog has ended. Two of the dialogs share a template, which also reads a frame colour from
 * the scheme on creation and draws the frame on painting.
 */
#include "viewer/dialogs/options_dialogs.h"

#include "controls/checkbox.h"
#include "controls/edit.h"
#include "controls/slider.h"
#include "controls/static_text.h"
#include "toolkit/messages.h"
#include "toolkit/scheme.h"

namespace {
constinit const String kGeneralClass(String::kBorrow, u"_classLumenoDialogOptionsGeneral");
constinit const String kQualityClass(String::kBorrow,
                                     u"_classLumenoDialogOptionsDisplayQuality");
constinit const String kMemoryClass(String::kBorrow, u"_classLumenoDialogOptionsMemoryUsage");

// The preset sliders: positions 0 to 4.
constexpr int kLastPreset = 4;
// The frame around a preset slider and its labels: from (9, 13) to
// (width - 10, 62).
constexpr int kFrameLeft = 9;
constexpr int kFrameTop = 13;
constexpr int kFrameRightInset = 10;
constexpr int kFrameBottom = 62;

String Decimal(std::int32_t n) {
  String text;
  text.SetInt(n);
  return text;
}

// A box's state into the record's value, with its changed flag when it
// differs.
void ReadBox(GCCheckbox* box, std::int16_t* value, std::int16_t* changed) {
  if (box == nullptr) return;
  // Narrowed to the record's 16-bit type before the comparison, so that the value compared is
  // exactly the value stored.
  const auto state = static_cast<std::int16_t>(box->GetCheck());
  if (state == *value) return;
  *changed = -1;
  *value = state;
}

// Works like ReadBox for a field holding a number. With 100 in the record, "150%" stores 150 and
// sets the flag, while "100" changes nothing. A field without digits reads as 0.
void ReadNumber(GCEdit* field, std::int32_t* value, std::int16_t* changed) {
  if (field == nullptr) return;
  const std::int32_t n = FieldNumber(field->GetText());
  if (n == *value) return;
  *changed = -1;
  *value = n;
}
}  // namespace

// ---- General Options ----

constinit const DialogChild kOptionsGeneralRows[8] = {
    {ChildKind::kStatic, 50, 77, 91, 15, u"Default Page Zoom", kAlignLeft},
    {ChildKind::kStatic, 50, 97, 105, 15, u"Default Page Number", kAlignLeft},
    {ChildKind::kCheckbox, 10, 10, 135, 17, u"Show Progress Indicator", kAlignDefault, 0},
    {ChildKind::kCheckbox, 10, 26, 127, 17, u"Show Splash at Startup", kAlignDefault, 1},
    {ChildKind::kCheckbox, 10, 42, 135, 17, u"Pop-up 'Go To' on Open", kAlignDefault, 2},
    {ChildKind::kEdit, 10, 96, 35, 17, nullptr, kAlignDefault, 5},
    {ChildKind::kEdit, 10, 76, 35, 17, nullptr, kAlignDefault, 4},
    {ChildKind::kCheckbox, 10, 58, 123, 17, u"Enable Find and Copy", kAlignDefault, 3},
};

// The row enumerators follow the table, not the screen: the find box is the last row although it
// sits at y 58, above both edit fields.
OptionsGeneralLayout::OptionsGeneralLayout(GWindow*)
    : DialogLayout(dialog_frames::kOptionsGeneral, kOptionsGeneralRows) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogOptionsGeneral, kGeneralClass)

int LumenoDialogOptionsGeneral::SetOptions(GeneralOptionsRecord* record) {
  // Stored even when null, so that a later EndOk cannot write into the record of an earlier
  // showing.
  record_ = record;
  if (record_ == nullptr) return 1;
  // EndOk only ever raises flags, so one left over from an earlier showing would report a change
  // that was not made this time.
  record_->progressChanged = 0;
  record_->splashChanged = 0;
  record_->gotoChanged = 0;
  record_->findChanged = 0;
  record_->pageChanged = 0;
  record_->zoomChanged = 0;
  if (ProgressBox() != nullptr) ProgressBox()->SetCheck(record_->showProgressIndicator);
  if (SplashBox() != nullptr) SplashBox()->SetCheck(record_->showSplash);
  if (GotoBox() != nullptr) GotoBox()->SetCheck(record_->popupGoto);
  if (FindBox() != nullptr) FindBox()->SetCheck(record_->enableFind);
  if (PageField() != nullptr) PageField()->SetText(Decimal(record_->defaultPage));
  if (ZoomField() != nullptr) {
    // The percent sign does not disturb reading back: parsing stops at it, so an untouched "100%"
    // gives 100 again and counts as unchanged.
    String zoom = Decimal(record_->defaultZoom);
    zoom.AppendWStr(u"%");
    ZoomField()->SetText(zoom);
  }
  return 1;
}

int LumenoDialogOptionsGeneral::EndOk() {
  if (record_ != nullptr) {
    GeneralOptionsRecord& r = *record_;
    ReadBox(ProgressBox(), &r.showProgressIndicator, &r.progressChanged);
    ReadBox(SplashBox(), &r.showSplash, &r.splashChanged);
    ReadBox(GotoBox(), &r.popupGoto, &r.gotoChanged);
    ReadBox(FindBox(), &r.enableFind, &r.findChanged);
    ReadNumber(PageField(), &r.defaultPage, &r.pageChanged);
    ReadNumber(ZoomField(), &r.defaultZoom, &r.zoomChanged);
  }
  // Ending comes last, so that the record is already up to date when the showing returns to the
  // caller.
  return GDialog::EndOk();
}

// ---- the two preset dialogs ----

template <std::size_t N>
int PresetDialog<N>::Create(GScheme* scheme) {
  // A null argument falls back to the scheme the dialog already has; the error is given only when
  // that is missing as well.
  if (scheme == nullptr) scheme = this->GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GDialog::Create(scheme) != 1) return 0;
  const SchemeSlot slots[] = {{scheme_index::kWindowText, &frameColor_}};
  if (!ReadScheme(scheme, slots)) return 0;
  // Called last, when the frame colour is in place; the failure returns above never reach it.
  this->InvokeOnCreate();
  return 1;
}

template <std::size_t N>
int PresetDialog<N>::Paint() {
  // The background goes first, as it would cover the frame if drawn later. The frame is drawn only
  // when the answer is 1, and that answer is passed on unchanged.
  const int erased = GDialog::EraseBackground();
  if (erased == 1) {
    const int width = this->Size().x;
    // The right side is measured from the current width: a dialog 200 wide gets a frame from (9,
    // 13) to (190, 62).
    this->DrawBevel(frameColor_, frameColor_, Point(kFrameLeft, kFrameTop),
                    Point(width - kFrameRightInset, kFrameBottom));
  }
  return erased;
}

template <std::size_t N>
int PresetDialog<N>::SetPreset(PresetRecord* record) {
  record_ = record;
  if (record_ == nullptr) return 1;
  record_->changed = 0;
  if (Slider() != nullptr) Slider()->SetPosition(record_->position);
  return 1;
}

template <std::size_t N>
int PresetDialog<N>::EndOk() {
  // Only the final position counts. With 2 in the record, ending at 3 stores 3 and sets the flag;
  // moving to 3 and back to 2 changes nothing.
  if (record_ != nullptr && Slider() != nullptr && Slider()->Position() != record_->position) {
    record_->changed = -1;
    record_->position = static_cast<std::uint8_t>(Slider()->Position());
  }
  return GDialog::EndOk();
}

// The template's member functions are defined in this source file, so each row count in use needs
// its own instantiation here. A preset dialog with another count would fail to link without one.
template class PresetDialog<7>;
template class PresetDialog<5>;

constinit const DialogChild kDisplayQualityRows[7] = {
    {ChildKind::kStatic, 61, 5, 78, 15, u"Display Quality"},
    {ChildKind::kStatic, 14, 47, 25, 14, u"Draft"},
    {ChildKind::kStatic, 53, 47, 19, 15, u"Low"},
    {ChildKind::kStatic, 84, 47, 33, 15, u"Normal"},
    {ChildKind::kStatic, 127, 47, 21, 15, u"High"},
    {ChildKind::kStatic, 163, 47, 23, 15, u"Ultra"},
    {ChildKind::kSlider, 15, 20, 170, 27, nullptr, kAlignDefault, 0, child_mode::kNone,
     kLastPreset},
};

// A new label must go before the slider, or Slider() would fetch the label instead. It also
// changes the row count in the table, in the base class and in the instantiation above.
OptionsDisplayQualityLayout::OptionsDisplayQualityLayout(GWindow*)
    : PresetDialog(dialog_frames::kOptionsDisplayQuality, kDisplayQualityRows) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogOptionsDisplayQuality, kQualityClass)

constinit const DialogChild kMemoryUsageRows[5] = {
    {ChildKind::kStatic, 61, 5, 78, 15, u"Memory Usage"},
    {ChildKind::kStatic, 14, 47, 58, 15, u"Less/Slower"},
    {ChildKind::kStatic, 79, 47, 43, 15, u"Balanced"},
    {ChildKind::kStatic, 127, 47, 59, 15, u"More/Faster"},
    {ChildKind::kSlider, 15, 20, 170, 27, nullptr, kAlignDefault, 0, child_mode::kNone,
     kLastPreset},
};

// Three labels share the same five slider positions here, so a label's place in the table is not
// the position it stands for.
OptionsMemoryUsageLayout::OptionsMemoryUsageLayout(GWindow*)
    : PresetDialog(dialog_frames::kOptionsMemoryUsage, kMemoryUsageRows) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogOptionsMemoryUsage, kMemoryClass)
