// Printing: the print dialog, then the current page or every page rendered
// by the document controller onto a page device over the printer's device
// context, each page fitted to the paper by its own size. The job handles
// the program's messages as it goes (between pages, while a page renders, is
// compressed or taken by the printer): the screen keeps up, other copies get
// their answers, and a request to close stops the job, leaving nothing.
#include <cstdint>

#include "device/page_gdc.h"
#include "foundation/allocator.h"
#include "foundation/memory_consumer.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "pdf/security/pdf_security.h"
#include "pdf/syntax/pdf_file.h"
#include "platform/win_commdlg.h"
#include "platform/win_gdi.h"
#include "platform/win_print.h"
#include "platform/win_user.h"
#include "toolkit/messages.h"
#include "viewer/document_controller.h"
#include "viewer/file_dialogs.h"
#include "viewer/lumeno_progress_indicator.h"
#include "viewer/lumeno_view.h"
#include "viewer/pumping_render_control.h"

namespace {

constexpr char16_t kJobName[] = u"Lumeno Document";
// RenderTo's zoom that fits the page to the device.
constexpr double kFitPage = -1.0;

// The pump of the job in hand (one at a time), for its abort procedure.
PumpingRenderControl* g_jobPump = nullptr;

class JobPump {
 public:
  JobPump() : previous_(g_jobPump) { g_jobPump = &pump_; }
  ~JobPump() { g_jobPump = previous_; }
  JobPump(const JobPump&) = delete;
  JobPump& operator=(const JobPump&) = delete;

  // Handles the waiting messages; true once the program is to quit.
  bool Stopping() {
    pump_.Pump();
    return pump_.QuitSeen();
  }

 private:
  PumpingRenderControl pump_;
  PumpingRenderControl* previous_;
};

// Called while the printer's side works on its own (a page compressed, the
// printer's program taking the job): messages are handled meanwhile, and a
// request to quit cancels the job.
BOOL HandleMessagesWhilePrinting(HDC, int) {
  if (g_jobPump == nullptr) return TRUE;
  g_jobPump->Pump();
  return g_jobPump->QuitSeen() ? FALSE : TRUE;
}

enum class JobEnd { kDone, kFailed, kStopped };

// The indicator of an all-pages job: shown and begun, then ended and hidden
// once, whichever way the job ends.
class JobProgress {
 public:
  explicit JobProgress(LumenoProgressIndicator* indicator) : indicator_(indicator) {}
  ~JobProgress() { Stop(); }
  JobProgress(const JobProgress&) = delete;
  JobProgress& operator=(const JobProgress&) = delete;

  void Start() {
    if (indicator_ == nullptr || running_) return;
    indicator_->Show(-1);
    indicator_->Begin();
    running_ = true;
  }
  void Step(int percent) {
    if (running_) indicator_->Step(percent);
  }
  void Stop() {
    if (!running_) return;
    indicator_->End();
    indicator_->Show(0);
    running_ = false;
  }

 private:
  LumenoProgressIndicator* indicator_;
  bool running_ = false;
};

// The pages of one job on the printer's device context: done, failed (a step
// the printer refused, a page that could not be rendered) or stopped (the
// program is to quit; the quit stays queued for the main loop).
JobEnd PrintPages(DocumentController& document, GDC* device, HDC hdc, bool allPages,
                  JobProgress& progress, JobPump& pump) {
  // A step that failed because a quit stopped it is no printing error.
  auto failed = [&pump] { return pump.Stopping() ? JobEnd::kStopped : JobEnd::kFailed; };
  if (allPages) progress.Start();
  // The screen under the dialog that just closed, and the indicator, are
  // drawn before the first page.
  if (pump.Stopping()) return JobEnd::kStopped;
  if (!allPages) {
    if (StartPage(hdc) <= 0 || document.RenderTo(document.GetPageNumber(), kFitPage, device) != 1 ||
        EndPage(hdc) <= 0 || EndDoc(hdc) <= 0)
      return failed();
    return JobEnd::kDone;
  }
  int count = document.PageCount();
  for (int i = 1; i <= count; ++i) {
    const int step = 100 * i;
    if (StartPage(hdc) <= 0) return failed();
    if (document.RenderTo(i, kFitPage, device) != 1) return failed();
    progress.Step(step / count);
    if (pump.Stopping()) return JobEnd::kStopped;
    // Fonts and document caches of this page go before the next one.
    FreeConsumerMemory(-1);
    CompactAllocators(-1);
    if (EndPage(hdc) <= 0) return failed();
    count = document.PageCount();
  }
  progress.Stop();
  return EndDoc(hdc) > 0 ? JobEnd::kDone : failed();
}

void ShowPrintingError() {
  GWindow::MessageBox(String(u"Fatal printing error", -1, 1), String(u"Error", -1, 1), nullptr,
                      MB_OK);
}

}  // namespace

int LumenoView::Print() {
  // Nothing to print without a document, nor from one that forbids it (the
  // File menu greys "Print" then, but Ctrl+P still comes here).
  if (controller_ == nullptr || controller_->IsOpen() == 0) return 1;
  if (const PdfFile* file = controller_->File();
      file != nullptr && (file->Permissions() & kPdfPermPrint) == 0)
    return 1;
  if (printDialog_ == nullptr) return kStatusInvalid;

  BusyScope busy(this);
  if (printDialog_->Show() == 0) {
    // Cancelled, or the dialog failed after the user chose to print (the
    // printer's page could not be made): the user must know that nothing
    // was printed then.
    if (CommDlgExtendedError() != 0) ShowPrintingError();
    return kStatusInvalid;
  }
  const bool allPages = printDialog_->AllPagesChosen() != 0;
  HDC hdc = printDialog_->GetPrinterDC();
  const Point size(GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES));
  // The whole printable area, without margins.
  PageGDC* device = size.x > 0 && size.y > 0 ? new PageGDC(hdc, size) : nullptr;
  if (device == nullptr) {
    // Without a page device nothing can be printed: a printing error.
    DeleteDC(hdc);
    ShowPrintingError();
    return 1;
  }
  {
    // Printed text is not anti-aliased, and the indicator shows while each
    // page renders; all three come back as they were, AAMethod first (the
    // last made is restored first).
    SettingOverride progress(SectionInterface, KeyProgressIndicator, SettingValue::OfBoolean(true));
    SettingOverride aaType(SectionFontSystem, KeyAAType, SettingValue::OfInteger(0));
    SettingOverride aaMethod(SectionFontSystem, KeyAAMethod, SettingValue::OfInteger(0));

    JobPump pump;
    SetAbortProc(hdc, HandleMessagesWhilePrinting);
    DOCINFOW info = {};
    info.cbSize = sizeof info;
    info.lpszDocName = kJobName;
    if (StartDocW(hdc, &info) <= 0) {
      // The output cannot be made (a folder without write permission, a
      // full disk): the user must know that nothing was printed.
      ShowPrintingError();
    } else {
      JobProgress indicator(progressIndicator_);
      const JobEnd end = PrintPages(*controller_, device, hdc, allPages, indicator, pump);
      if (end != JobEnd::kDone) {
        // Whatever was written goes; a job stopped for a close is no error.
        AbortDoc(hdc);
        indicator.Stop();
        if (end == JobEnd::kFailed) ShowPrintingError();
      }
    }
    delete device;
    DeleteDC(hdc);
  }
  return 1;
}
