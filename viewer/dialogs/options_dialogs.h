// The Options dialogs: General Options, Display Quality and Memory Usage.
// Each is handed a record of the caller's before it is shown and, on OK,
// writes its values back with a changed flag per value. Here they stand as
// frames (window class, title, size, caption style); their controls come
// with the layouts' CreateChildren, and until they are there OK changes
// nothing in the record.
#pragma once

#include "viewer/app_settings.h"
#include "viewer/dialogs/dialog_pattern.h"

class GCCheckbox;
class GCEdit;
class GCSlider;
class GCStatic;
class GWindow;

class OptionsGeneralLayout : public GDialog {
 public:
  explicit OptionsGeneralLayout(GWindow* owner);
  int CreateChildren() override { return 1; }
  int DestroyChildren() override { return 1; }

 protected:
  GCStatic* zoomLabel_ = nullptr;
  GCStatic* pageLabel_ = nullptr;
  GCCheckbox* progressBox_ = nullptr;
  GCCheckbox* splashBox_ = nullptr;
  GCCheckbox* gotoBox_ = nullptr;
  GCEdit* pageField_ = nullptr;
  GCEdit* zoomField_ = nullptr;
  GCCheckbox* findBox_ = nullptr;
};

class LumenoDialogOptionsGeneral : public OptionsGeneralLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogOptionsGeneral(GWindow* owner) : OptionsGeneralLayout(owner) {}
  // Keeps the record (the caller's) and clears its changed flags.
  virtual int SetOptions(GeneralOptionsRecord* record);
  GeneralOptionsRecord* Options() const { return record_; }

 protected:
  GeneralOptionsRecord* record_ = nullptr;
};

class OptionsDisplayQualityLayout : public GDialog {
 public:
  explicit OptionsDisplayQualityLayout(GWindow* owner);
  int CreateChildren() override { return 1; }
  int DestroyChildren() override { return 1; }

 protected:
  GCStatic* heading_ = nullptr;
  GCStatic* labels_[5] = {};
  GCSlider* slider_ = nullptr;
};

class LumenoDialogOptionsDisplayQuality : public OptionsDisplayQualityLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogOptionsDisplayQuality(GWindow* owner)
      : OptionsDisplayQualityLayout(owner) {}
  // Keeps the record (the caller's) and clears its changed flag.
  virtual int SetPreset(PresetRecord* record);
  PresetRecord* Preset() const { return record_; }

 protected:
  COLORREF frameColor_ = 0;
  PresetRecord* record_ = nullptr;
};

class OptionsMemoryUsageLayout : public GDialog {
 public:
  explicit OptionsMemoryUsageLayout(GWindow* owner);
  int CreateChildren() override { return 1; }
  int DestroyChildren() override { return 1; }

 protected:
  GCStatic* heading_ = nullptr;
  GCStatic* labels_[3] = {};
  GCSlider* slider_ = nullptr;
};

class LumenoDialogOptionsMemoryUsage : public OptionsMemoryUsageLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogOptionsMemoryUsage(GWindow* owner) : OptionsMemoryUsageLayout(owner) {}
  virtual int SetPreset(PresetRecord* record);
  PresetRecord* Preset() const { return record_; }

 protected:
  COLORREF frameColor_ = 0;
  PresetRecord* record_ = nullptr;
};
