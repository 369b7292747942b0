/*
 * Keeps a panel's bars and percentage in step with nested runs and repaints them at each step. The
 * level count ties it together: Begin raises it and makes what the first two levels show, Step
 * moves the current level's bar, and End lowers the count and drops that level's bar. Paint reads
 * the percentage back from the outer bar. The panel needs its window before Begin; without one
 * MakeBar answers null and the run goes on without bars.
 */
#include "controls/progress_indicator.h"

#include <algorithm>

#include "controls/window_class_names.h"
#include "platform/win_user.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

LUMENO_EMPTY_MESSAGE_MAP(GCProgressIndicator, GCPanel)
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCProgressIndicator, kClassNameGCProgressIndicator)

namespace {

constexpr BYTE kVkF24 = 0x87;
// What the bars are made with; the indicator class replaces both.
constexpr COLORREF kBarForeground = 0x00090909;
constexpr COLORREF kBarBackground = 0x0080AA90;

}  // namespace

void KeepDeviceAwake() { keybd_event(kVkF24, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0); }

void IdleProgressCallback::Step(int) { KeepDeviceAwake(); }

GCProgressIndicator::GCProgressIndicator(int x, int y, int width, int height, GWindow* parent,
                                         std::int32_t styleFlags)
    : GCPanel(x, y, width, height, parent, 0, styleFlags) {
  percentText_.AssignWStr(u"0 %");
}

GCProgressIndicator::~GCProgressIndicator() {
  delete caption_;
  caption_ = nullptr;
  // The bars are the indicator's own windows and go with it.
  outerBar_ = innerBar_ = nullptr;
}

int GCProgressIndicator::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GCPanel::Create(scheme) != 1) return 0;
  const SchemeSlot slots[] = {
      {scheme_index::kBtnHighlight, &highlightColor_},
      {scheme_index::kBtnShadow, &shadowColor_},
      {scheme_index::kWindowText, &frameColor_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

int GCProgressIndicator::Paint() {
  if (!EnsureDrawingColor()) return kStatusInvalid;
  if (device_->IsAttached() == 0) return 0;
  const int w = size_.x, h = size_.y;
  drawingColor_->SetColorRef(backgroundColor_);
  device_->SetFillColor(*drawingColor_);
  device_->FillRect(Rect{2, 2, w - kCaptionArea, h - 4});
  // With a width of 200 the caption starts at 163 and, being 35 wide, ends before column 198,
  // which leaves the last two columns to the two frame rings drawn below.
  const Point captionAt(w - kCaptionArea, 2);
  if (caption_ != nullptr) {
    // The outer bar is read even while the second level runs; when it could not be made the
    // caption shows 0 %.
    percentText_.SetInt(outerBar_ != nullptr ? outerBar_->GetValue() : 0);
    percentText_.AppendWStr(u" %");
    caption_->SetText(percentText_);
    caption_->SetSize(Rect{0, 0, kCaptionWidth, h - 4});
    caption_->SetFixedSize(-1);
    caption_->Measure(device_, nullptr);
    caption_->Draw(captionAt, device_);
  } else {
    // Between runs the caption's place shows the face, not what was there.
    device_->FillRect(Rect{captionAt.x, captionAt.y, kCaptionWidth, h - 4});
  }
  if (styleFlags_ == kLookFlat) {
    DrawBevel(frameColor_, frameColor_, Point(0, 0), Point(w - 1, h - 1));
    DrawBevel(backgroundColor_, backgroundColor_, Point(1, 1), Point(w - 2, h - 2));
  } else {
    DrawBevel(highlightColor_, frameColor_, Point(0, 0), Point(w - 1, h - 1));
    DrawBevel(backgroundColor_, shadowColor_, Point(1, 1), Point(w - 2, h - 2));
  }
  return 1;
}

GCIndicator* GCProgressIndicator::MakeBar(int top) {
  GApplication* app = GetApplication();
  Rect bounds;
  if (app == nullptr || handle_ == nullptr || GetBounds(&bounds) != 1) return nullptr;
  const int l = margins_.x, t = margins_.y, r = margins_.width, b = margins_.height;
  // Each bar gets half the height between the margins, less one pixel. With height 40 and margins
  // of 2, half is 18 and the bars are 17 high, at 2 and (from Begin) at 20, so row 19 stays free
  // between them.
  const int half = (bounds.height - b - t) / 2;
  auto* bar = new GCIndicator(l, top, std::max(bounds.width - r - l, 0), std::max(half - 1, 0),
                              this, kBarForeground, kBarBackground, 0);
  if (bar == nullptr) return nullptr;
  if (app->CreateWindow(bar) != 1) {
    DeleteWindow(bar);
    return nullptr;
  }
  return bar;
}

void GCProgressIndicator::DropBar(GCIndicator*& bar) {
  if (bar == nullptr) return;
  bar->Show(0);
  DeleteWindow(bar);
}

void GCProgressIndicator::Begin() {
  // Counted even when no bar can be made, so that End finds the level it has to undo.
  ++level_;
  if (level_ == 1) {
    outerBar_ = MakeBar(margins_.y);
    GApplication* app = GetApplication();
    caption_ = new GTextElement(captionText_, app != nullptr ? app->GetUiFont() : nullptr, 0);
    if (caption_ != nullptr) {
      caption_->SetBackgroundColor(backgroundColor_);
      caption_->SetForegroundColor(frameColor_);
      caption_->SetAlignment(GElement::kAlignCenter);
    }
  } else if (level_ == 2) {
    Rect bounds;
    if (GetBounds(&bounds) == 1)
      innerBar_ = MakeBar(margins_.y + (bounds.height - margins_.height - margins_.y) / 2);
  }
}

void GCProgressIndicator::End() {
  // An End without its Begin would leave the count below zero and the next
  // run without bars.
  if (level_ <= 0) return;
  // Lowered first, so the tests below see the level returned to: 2 to 1 drops the inner bar, 1 to
  // 0 the outer one, 3 to 2 nothing.
  --level_;
  if (level_ == 0) {
    DropBar(outerBar_);
    delete caption_;
    caption_ = nullptr;
    // The last percentage would stay on the face until something else
    // repainted it.
    if (handle_ != nullptr) Invalidate(TRUE);
  } else if (level_ == 1) {
    DropBar(innerBar_);
  }
}

void GCProgressIndicator::Step(int percentage) {
  // Paint needs an attached device, so the DC is held around it; when none can be had, only the
  // picture is skipped and the step goes on.
  auto repaint = [this] {
    if (AcquireDC() != 1) return;
    Paint();
    ReleaseDC();
  };
  if (level_ == 1) {
    // Moved before the repaint, because Paint takes the caption's number from this bar.
    if (outerBar_ != nullptr) outerBar_->SetValue(percentage);
    repaint();
  } else if (level_ == 2) {
    repaint();
    if (innerBar_ != nullptr) innerBar_->SetValue(percentage);
  }
  KeepDeviceAwake();
}
