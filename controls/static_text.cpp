/*
 * Draws one caption line straight onto the background. Each paint binds the interface font to the
 * device, measures the caption, places it by the alignment, fills the area around it and then
 * draws the text. PrepareFont and DrawCaption form a pair: the first leaves the renderer bound,
 * the second unbinds it.
 */
#include "controls/static_text.h"

#include <algorithm>

#include "controls/window_class_names.h"
#include "fonts/font_renderer.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

LUMENO_EMPTY_MESSAGE_MAP(GCStatic, GBevelControl)
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCStatic, kClassNameGCStatic)

GCStatic::GCStatic(int x, int y, int width, int height, GWindow* parent, const String& caption,
                   int tabIndex, std::int32_t styleFlags)
    : GCStatic(x, y, width, height, parent, tabIndex, styleFlags) {
  caption_.Assign(caption);
}

GCStatic::GCStatic(int x, int y, int width, int height, GWindow* parent, int tabIndex,
                   std::int32_t styleFlags)
    : GBevelControl(x, y, width, height, parent, tabIndex, styleFlags) {
  innerKind_ = kBevelNone;
  outerKind_ = kBevelNone;
  frameKind_ = kFrameNone;
}

GCStatic::~GCStatic() = default;

int GCStatic::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GBevelControl::Create(scheme) != 1) return 0;
  if (scheme->Get(scheme_index::kStaticTextMargin, &textMargin_) != 1) return 0;
  InvokeOnCreate();
  return 1;
}

int GCStatic::Paint() {
  if (device_ == nullptr || !EnsureDrawingColor()) return kStatusInvalid;
  return DrawCaption(0, 0);
}

int GCStatic::PrepareFont() {
  // One colour tool carries the text colour first and the background colour later, so each
  // renderer call has to follow its own setting.
  if (drawingColor_ == nullptr || drawingColor_->SetColorRef(textColor_) == 0) return 0;
  GApplication* app = GetApplication();
  font_ = app != nullptr ? app->GetUiFont() : nullptr;
  if (font_ == nullptr) return 0;
  if (font_->renderer == nullptr) GlobalFontManager.ReloadFont(font_);
  FontRenderer* r = font_->renderer;
  if (r == nullptr || r->AttachDevice(device_, nullptr) == 0) return 0;
  r->SetRenderMode(FontRenderer::kRenderToolkitOpaque);
  r->SetFillColor(*drawingColor_);
  drawingColor_->SetColorRef(backgroundColor_);
  r->SetBackgroundColor(*drawingColor_);
  // A height of 20 with a margin of 1 gives 18 pixels; a height of 200 stops at 100. The width
  // plays no part, so a long caption is not shrunk.
  r->SetSizeFromPixels(std::min(size_.y - 2 * textMargin_, kMaxPixelSize));
  return -1;
}

int GCStatic::DrawCaption(int dx, int dy) {
  if (device_ == nullptr || drawingColor_ == nullptr) return kStatusInvalid;
  if (PrepareFont() == 0) return 0;
  FontRenderer* r = font_->renderer;
  const int w = size_.x, h = size_.y;
  const int tw = r->StringPixelWidth(caption_);
  const int th = r->GetPixelHeight();
  int x = 0, y = 0;
  if (alignment_ == kAlignLeftTop) {
    x = dx, y = dy;
  } else if (alignment_ == kAlignRightBottom) {
    x = w - tw + dx, y = h - th + dy;
  } else {
    // With no offset, a caption 60 wide in a control 100 wide starts at 20; one 140 wide starts at
    // -20 and loses both ends equally.
    x = dx + (w - tw + dx) / 2, y = dy + (h - th + dy) / 2;
  }
  captionRect_ = Rect{x, y, tw, th - 1};
  FillFrame(backgroundColor_, Rect{0, 0, w, h}, captionRect_);
  r->DrawStringAt(caption_, Point(x, y));
  return r->DetachDevice() != 0 ? 1 : 0;
}

int GCStatic::SetCaption(const String& caption) {
  caption_.Assign(caption);
  if (AcquireDC() == 1) {
    Paint();
    ReleaseDC();
  }
  // The answer is 1 even when nothing could be drawn now.
  return 1;
}
