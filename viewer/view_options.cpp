// The document view: the three Options commands.
#include "fonts/font_manager.h"
#include "toolkit/application.h"
#include "viewer/dialogs/options_dialogs.h"
#include "viewer/document_controller.h"
#include "viewer/lumeno_view.h"

namespace {
constinit const String kPdfSourceKind(String::kBorrow, u"PDF");

// An option that changes how pages look shows on the open page at once.
void RenderPageAgain(LumenoView& view) {
  // With no controller or no open document there is no page to draw again; the changed option
  // stays applied.
  DocumentController* controller = view.Controller();
  if (controller == nullptr || controller->IsOpen() == 0) return;
  view.GoTo(controller->CurrentPage(), -1.0, -1);
  view.UpdateLayout();
  view.Invalidate(1);
  view.Update();
}
}  // namespace

int LumenoView::ShowGeneralOptions() {
  GApplication* app = GetApplication();
  if (app == nullptr || generalOptionsDialog_ == nullptr) return 1;
  GeneralOptionsRecord record;
  settings_.FillGeneralOptions(*app, &record);
  generalOptionsDialog_->SetOptions(&record);
  // Stays false on Cancel; after OK, ApplyGeneralOptions decides whether the page must be drawn
  // again.
  bool rerender = false;
  if (generalOptionsDialog_->ShowModalRestoringFocus() == GDialog::kResultOk)
    rerender = settings_.ApplyGeneralOptions(*app, record);
  UpdateCommands();
  if (rerender) RenderPageAgain(*this);
  return 1;
}

int LumenoView::ShowDisplayQuality() {
  if (displayQualityDialog_ == nullptr) return 1;
  PresetRecord record;
  record.position = static_cast<std::uint8_t>(settings_.qualityLevel);
  // The dialog gets the local record's address and answers through it: changed and position are
  // read back once it closes.
  displayQualityDialog_->SetPreset(&record);
  // OK with changed at 0 counts as Cancel: fonts, preset and page are left alone.
  const bool changed = displayQualityDialog_->ShowModalRestoringFocus() == GDialog::kResultOk &&
                       record.changed != 0;
  if (changed) {
    // Fonts go first, then the preset is applied; both come before RenderPageAgain, so the page is
    // drawn under the new preset.
    GlobalFontManager.ReleaseFontsOfSource(kPdfSourceKind);
    ApplyQualityPreset(record.position);
  }
  UpdateCommands();
  if (changed) RenderPageAgain(*this);
  return 1;
}

// Runs like ShowDisplayQuality, but a new memory preset does not draw the page again here.
int LumenoView::ShowMemoryUsage() {
  if (memoryUsageDialog_ == nullptr) return 1;
  PresetRecord record;
  record.position = static_cast<std::uint8_t>(settings_.memoryLevel);
  memoryUsageDialog_->SetPreset(&record);
  if (memoryUsageDialog_->ShowModalRestoringFocus() == GDialog::kResultOk && record.changed != 0)
    ApplyMemoryPreset(record.position);
  UpdateCommands();
  return 1;
}
