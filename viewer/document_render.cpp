// Rendering the current page into the page bitmap under memory pressure,
// painting from it, and rendering pages onto other devices for printing.
#include <cmath>
#include <cstdint>

#include "content/page/page_renderer.h"
#include "content/page/render_control.h"
#include "controls/progress_indicator.h"
#include "device/page_gdc.h"
#include "fonts/font_manager.h"
#include "foundation/allocator.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "pdf/document/pdf_document.h"
#include "platform/win_gdi.h"
#include "platform/win_types.h"
#include "toolkit/application.h"
#include "toolkit/window.h"
#include "viewer/document_controller.h"
#include "viewer/led_notification.h"
#include "viewer/page_geometry.h"
#include "viewer/pumping_render_control.h"
#include "viewer/render_memory.h"

namespace {

constexpr int kLadderSteps = 5;
constexpr int kDefaultDepth = 8;

// The display's bits per pixel as the settings give it; a value no display
// has counts as the default.
int DisplayDepth() {
  const int depth = GlobalSettings.GetNumber(SectionQuality, KeyDeviceBitsPerPixel, kDefaultDepth);
  return depth >= 1 && depth <= 64 ? depth : kDefaultDepth;
}

// Marks the controller busy for one render: messages pumped from inside the
// render may call back into it.
class RenderingScope {
 public:
  explicit RenderingScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~RenderingScope() { flag_ = false; }
  RenderingScope(const RenderingScope&) = delete;
  RenderingScope& operator=(const RenderingScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void DocumentController::RunLadderStep(int step) {
  int level = 0;
  switch (step) {
    case 1:
      GlobalFontManager.FreeMemory(0);
      break;
    case 2:
      if (document_ != nullptr) document_->FreeMemory(0);
      break;
    case 3:
      GlobalFontManager.FreeMemory(-1);
      level = -1;
      break;
    case 4:
      if (document_ != nullptr) document_->FreeMemory(-1);
      level = -1;
      break;
    default:
      break;
  }
  CompactAllocators(level);
  render_memory::NoteLadderStep(step, level);
}

void DocumentController::KeepUnshown(Ref<PdfPage>&& page) {
  currentPage_ = static_cast<Ref<PdfPage>&&>(page);
  unshown_ = currentPage_ != nullptr;
}

void DocumentController::RestoreAfterFailure() {
  Beep();
  ChangeZoom(previousZoom_);
  if (previousPageHeld_ != 0) {
    currentPage_ = static_cast<Ref<PdfPage>&&>(previousPage_);
    previousPageHeld_ = 0;
    restoredPrevious_ = true;
  }
}

bool DocumentController::ShowIndicator(bool show) {
  if (indicatorWindow_ == nullptr || indicatorWindow_->IsShown() != 0) return false;
  indicatorWindow_->Show(show ? -1 : 0);
  return true;
}

RenderOutcome DocumentController::RenderWithProgress(PdfPage& page, GDC* device,
                                                     const Matrix& matrix) {
  RenderingScope busy(rendering_);
  PumpingRenderControl control;
  if (GlobalSettings.GetFlag(SectionInterface, KeyProgressIndicator, true)) {
    const bool shown = ShowIndicator(true);
    // Without an indicator nothing is reported (the reports cost a clock
    // read per operator); the polls still pump.
    PumpingProgress progress(progress_, &control);
    RenderPdfPage(page, device, &matrix, progress_ != nullptr ? &progress : nullptr, &control);
    if (shown) indicatorWindow_->Show(0);
    return control.outcome;
  }
  const bool led = GlobalSettings.GetFlag(SectionInterface, KeyFlashLed, false);
  if (led) StartLedNotification();
  // The progress reports are forced on for this render only: the idle
  // callback keeps the device awake through long pages.
  control.progress = RenderChoice::kOn;
  IdleProgressCallback idle;
  PumpingProgress progress(&idle, &control);
  RenderPdfPage(page, device, &matrix, &progress, &control);
  if (led) StopLedNotification();
  return control.outcome;
}

int DocumentController::RenderPage() {
  if (rendering_) return 0;
  selectedText_.AssignWStr(u"");
  NotifySelection(0);
  if (currentPage_ == nullptr) return 0;
  DeleteHighlights();

  bool secondPass = false;
  int k = 0;
  for (;;) {
    // The matrix is kept only by a render that succeeds: after a failure the
    // bitmap still shows the page the old matrix belongs to.
    Matrix matrix = pageMatrix_;
    GetPageMatrix(matrix, currentPage_.get(), zoom_);
    std::int64_t w = 0, h = 0;
    const bool sized = CurrentBitmapSize(&w, &h) && w > 0 && h > 0;
    const int depth = DisplayDepth();

    // A page without a box or a size no bitmap can have: nothing is freed
    // for it, the previous page and zoom come back.
    bool probed = sized;
    if (sized) {
      const std::int64_t area = w * h;
      const std::int64_t oldArea = std::int64_t{bitmapRect_.width} * bitmapRect_.height;
      if (area > oldArea) {
        const std::int64_t request = render_memory::ProbeRequest(area, oldArea, depth);
        if (request > render_memory::kMaxProbeBytes) {
          probed = false;
        } else {
          while (!render_memory::Probe(request)) {
            if (k >= kLadderSteps) {
              probed = false;
              break;
            }
            RunLadderStep(k++);
          }
        }
      }
    }
    if (!probed) {
      RestoreAfterFailure();
      return kDocumentFailed;
    }

    scroll_ = Point(0, 0);
    bool ready = bitmap_.Prepare(static_cast<int>(w), static_cast<int>(h)) != 0;
    while (!ready && k < kLadderSteps) {
      RunLadderStep(k++);
      ready = bitmap_.Prepare(static_cast<int>(w), static_cast<int>(h)) != 0;
    }
    if (!ready) {
      // The bitmap of the failed size is gone: the restored page is drawn
      // again at the restored zoom, once.
      RestoreAfterFailure();
      if (secondPass) return kDocumentFailed;
      secondPass = true;
      // Nothing to go back to (the first page of a document): the page is
      // not shown, which is a failure the view reports, not "no page".
      if (currentPage_ == nullptr) return kDocumentFailed;
      k = 0;
      continue;
    }

    PageGDC* device = new PageGDC(bitmap_.Dc(), Point(static_cast<int>(w), static_cast<int>(h)));
    lastOutcome_ = RenderOutcome::kComplete;
    if (device != nullptr) {
      // Held: messages pumped during the render must not take the page away.
      Ref<PdfPage> page = currentPage_.Copy();
      lastOutcome_ = RenderWithProgress(*page, device, matrix);
      delete device;
    }
    pageMatrix_ = matrix;
    unshown_ = false;
    GetSize(&bitmapRect_, nullptr);
    previousZoom_ = zoom_;
    // A render cut short leaves part of the page: the next Rerender draws it whole.
    needsRender_ = lastOutcome_ == RenderOutcome::kStopped ? -1 : 0;
    previousPageHeld_ = 0;
    return 1;
  }
}

int DocumentController::Rerender() {
  if (rendering_) return 0;
  if (needsRender_ != 0 && HasValidDocument()) return lastRender_ = RenderPage();
  return 1;
}

int DocumentController::Draw(GDC* device, const Rect& source, const Rect& destination) {
  if (currentPage_ == nullptr || unshown_) return 0;
  if (device == nullptr || device->GetDC() == nullptr) return 1;
  if (!BitBlt(device->GetDC(), destination.x, destination.y, destination.width, destination.height,
              bitmap_.Dc(), source.x, source.y, SRCCOPY)) {
    GetLastError();
  }
  return 1;
}

int DocumentController::RenderTo(int n, double zoom, GDC* device) {
  if (rendering_ || document_ == nullptr || device == nullptr) return kDocumentFailed;
  Ref<PdfPage> page(document_->PageAt(n));
  if (page == nullptr) return kDocumentFailed;
  PageBox box;
  if (!ReadPageBox(*page, &box)) return kDocumentFailed;

  if (!(std::isfinite(zoom) && zoom > 0)) {
    // Fit by this page's own size, not the current page's.
    const int turn = QuarterTurn(EffectiveRotation(*page, 0));
    const bool upright = turn == 0 || turn == 180;
    const double wp = RoundToPixel(upright ? box.width : box.height);
    const double hp = RoundToPixel(upright ? box.height : box.width);
    const Point& size = device->GetSize();
    if (wp <= 0 || hp <= 0 || size.x <= 0 || size.y <= 0) return kDocumentFailed;
    zoom = std::fmin(size.x / wp, size.y / hp);
  }
  Matrix matrix;
  if (!GetPageMatrix(matrix, page.get(), zoom)) return kDocumentFailed;

  const SettingValue* setting = GlobalSettings.Get(SectionInterface, KeyProgressIndicator);
  const bool show = setting != nullptr ? setting->Flag() : true;
  const bool led =
      setting == nullptr && GlobalSettings.GetFlag(SectionInterface, KeyFlashLed, false);
  RenderingScope busy(rendering_);
  if (led) StartLedNotification();
  const bool shown = ShowIndicator(show);
  PumpingRenderControl control;
  PumpingProgress progress(progress_, &control);
  lastOutcome_ = RenderPdfPage(*page, device, &matrix, progress_ != nullptr ? &progress : nullptr,
                               &control);
  if (led) StopLedNotification();
  if (shown) indicatorWindow_->Show(0);
  // A render stopped before its end (the program is quitting) left part of
  // the page: it is not a printed page.
  return lastOutcome_ == RenderOutcome::kStopped ? kDocumentFailed : 1;
}
