#include "viewer/dialogs/info_dialogs.h"

#include "device/image_renderer.h"

namespace {
constinit const String kAboutClass(String::kBorrow, u"_classLumenoDialogAbout");
constinit const String kDocumentInfoClass(String::kBorrow, u"_classLumenoDialogDocumentInfo");
constinit const String kFontInfoClass(String::kBorrow, u"_classLumenoDialogFontInfo");
constinit const String kSecurityInfoClass(String::kBorrow, u"_classLumenoDialogSecurityInfo");
}  // namespace

AboutLayout::AboutLayout(GWindow* owner)
    : GDialog(LUMENO_DIALOG_FRAME_ARGS(dialog_frames::kAbout)) {}

AboutLayout::~AboutLayout() {
  delete logo_;
  logo_ = nullptr;
}

int AboutLayout::DestroyChildren() {
  delete logo_;
  logo_ = nullptr;
  return 1;
}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogAbout, kAboutClass)

DocumentInfoLayout::DocumentInfoLayout(GWindow* owner)
    : GDialog(LUMENO_DIALOG_FRAME_ARGS(dialog_frames::kDocumentInfo)) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogDocumentInfo, kDocumentInfoClass)

FontInfoLayout::FontInfoLayout(GWindow* owner)
    : GDialog(LUMENO_DIALOG_FRAME_ARGS(dialog_frames::kFontInfo)) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogFontInfo, kFontInfoClass)

SecurityInfoLayout::SecurityInfoLayout(GWindow* owner)
    : GDialog(LUMENO_DIALOG_FRAME_ARGS(dialog_frames::kSecurityInfo)) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogSecurityInfo, kSecurityInfoClass)
