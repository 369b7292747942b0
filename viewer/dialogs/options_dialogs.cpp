#include "viewer/dialogs/options_dialogs.h"

namespace {
constinit const String kGeneralClass(String::kBorrow, u"_classLumenoDialogOptionsGeneral");
constinit const String kQualityClass(String::kBorrow,
                                     u"_classLumenoDialogOptionsDisplayQuality");
constinit const String kMemoryClass(String::kBorrow, u"_classLumenoDialogOptionsMemoryUsage");
}  // namespace

OptionsGeneralLayout::OptionsGeneralLayout(GWindow* owner)
    : GDialog(LUMENO_DIALOG_FRAME_ARGS(dialog_frames::kOptionsGeneral)) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogOptionsGeneral, kGeneralClass)

int LumenoDialogOptionsGeneral::SetOptions(GeneralOptionsRecord* record) {
  record_ = record;
  if (record_ == nullptr) return 1;
  record_->progressChanged = 0;
  record_->splashChanged = 0;
  record_->gotoChanged = 0;
  record_->findChanged = 0;
  record_->pageChanged = 0;
  record_->zoomChanged = 0;
  return 1;
}

OptionsDisplayQualityLayout::OptionsDisplayQualityLayout(GWindow* owner)
    : GDialog(LUMENO_DIALOG_FRAME_ARGS(dialog_frames::kOptionsDisplayQuality)) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogOptionsDisplayQuality, kQualityClass)

int LumenoDialogOptionsDisplayQuality::SetPreset(PresetRecord* record) {
  record_ = record;
  if (record_ != nullptr) record_->changed = 0;
  return 1;
}

OptionsMemoryUsageLayout::OptionsMemoryUsageLayout(GWindow* owner)
    : GDialog(LUMENO_DIALOG_FRAME_ARGS(dialog_frames::kOptionsMemoryUsage)) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogOptionsMemoryUsage, kMemoryClass)

int LumenoDialogOptionsMemoryUsage::SetPreset(PresetRecord* record) {
  record_ = record;
  if (record_ != nullptr) record_->changed = 0;
  return 1;
}
