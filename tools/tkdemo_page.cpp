/*
 * Supplies what the pages build with: font, face colour, text labels and the making of windows.
 * Create and MakeLabel both end in CreateOrDrop, which answers a window the application has
 * created or null, so a caller tests for null and has nothing to delete after a failure. The font
 * comes through the application, so a label made before it gets a null font.
 */
#include "tools/tkdemo_page.h"

#include "toolkit/application.h"
#include "toolkit/scheme.h"

namespace tkdemo {

FontHandle* UiFont() {
  GApplication* app = GetApplication();
  return app != nullptr ? app->GetUiFont() : nullptr;
}

COLORREF FaceColor() {
  std::int32_t face = 0;
  DefaultScheme.Get(scheme_index::kBtnFace, &face);
  return static_cast<COLORREF>(face);
}

DemoLabel::DemoLabel(GWindow* parent, int x, int y, int width, const char16_t* text,
                     std::int32_t alignment, int height)
    : GControl(x, y, width, height, parent, RGB(0, 0, 0), RGB(255, 255, 255), -1, kLookBevelled),
      text_(String(text, -1, 0), UiFont(), 0),
      alignment_(alignment) {}

int DemoLabel::Paint() {
  // Measuring and drawing need an attached device.
  if (device_ == nullptr || device_->IsAttached() == 0) return 0;
  text_.SetBackgroundColor(backgroundColor_);
  text_.SetForegroundColor(foregroundColor_);
  text_.SetAlignment(alignment_);
  text_.SetSize(Rect{0, 0, size_.x, size_.y});
  text_.SetFixedSize(-1);
  text_.Measure(device_, nullptr);
  // Below the text's own height the face shows.
  if (EnsureDrawingColor()) {
    drawingColor_->SetColorRef(backgroundColor_);
    device_->SetFillColor(*drawingColor_);
    device_->FillRect(Rect{0, 0, size_.x, size_.y});
  }
  text_.Draw(Point(0, 0), device_);
  return 1;
}

GWindow* CreateOrDrop(GWindow* window) {
  if (window == nullptr) return nullptr;
  GApplication* app = GetApplication();
  if (app != nullptr && app->CreateWindow(window) == 1) return window;
  // A panel may have listed it before the creation failed.
  if (window->Parent() != nullptr) window->Parent()->RemoveChild(window);
  delete window;
  return nullptr;
}

DemoLabel* MakeLabel(GWindow* parent, int x, int y, int width, const char16_t* text,
                     std::int32_t alignment) {
  return Create(new DemoLabel(parent, x, y, width, text, alignment));
}

}  // namespace tkdemo
