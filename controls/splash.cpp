/*
 * Places a popup in the constructor, stretches its one drawing element over the client area at
 * every paint, and sends timer, key press and tap alike to Hide. GImageSplash differs only in its
 * constructor, which supplies the element; the base class draws and deletes it.
 */
#include "controls/splash.h"

#include "controls/window_class_names.h"
#include "toolkit/scheme.h"

LUMENO_BEGIN_MESSAGE_MAP(GSplash, GWindow)
LUMENO_ON_MESSAGE(WM_SHOWWINDOW, &GSplash::OnShowWindow)
LUMENO_ON_MESSAGE(WM_KILLFOCUS, &GSplash::OnKillFocus)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &GSplash::OnKeyDown)
LUMENO_ON_MESSAGE(WM_TIMER, &GSplash::OnTimer)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GSplash::OnButtonDown)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GSplash, kClassNameGSplash)

LUMENO_EMPTY_MESSAGE_MAP(GImageSplash, GSplash)
LUMENO_DEFINE_WINDOW_CLASS_NAME(GImageSplash, kClassNameGImageSplash)

namespace {

constexpr COLORREF kNoPicture = 0xFFFFFF;

}  // namespace

GSplash::GSplash(int x, int y, int width, int height, GWindow* parent) {
  Rect area;
  // A failing query counts as an empty work area at (0, 0).
  if (GetWorkArea(&area) != 1) area = Rect();
  // The size is settled before the position because centring needs it. In a work area of 800 x 600
  // at (0, 0), four zeros give 400 x 300 at (200, 150).
  if (width == 0) width = area.width / 2;
  if (height == 0) height = area.height / 2;
  if (x == 0) x = area.x + (area.width - width) / 2;
  if (y == 0) y = area.y + (area.height - height) / 2;
  SetCreateParams(kStyle, 0, CS_VREDRAW | CS_HREDRAW, x, y, width, height, parent, nullptr,
                  nullptr);
}

GSplash::~GSplash() {
  delete element_;
  element_ = nullptr;
}

int GSplash::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GWindow::Create(scheme) != 1) return 0;
  InvokeOnCreate();
  return 1;
}

int GSplash::Paint() {
  if (device_ == nullptr) return kStatusInvalid;
  if (element_ == nullptr) return 1;
  const Rect whole{0, 0, size_.x, size_.y};
  Rect bounds;
  element_->Measure(device_, &bounds);
  // The element is resized only when its measured bounds differ from the client area, so repeated
  // paints at one size skip this.
  if (!(bounds == whole)) {
    element_->SetSize(whole);
    element_->SetFixedSize(-1);
    element_->Measure(device_, nullptr);
  }
  element_->Draw(Point(0, 0), device_);
  return 1;
}

int GSplash::Hide() {
  // The focus is read before the window is hidden, since hiding can move it. A focused child
  // window counts as the splash's own.
  HWND focus = GetFocus();
  const bool hadFocus =
      handle_ != nullptr && focus != nullptr && (focus == handle_ || IsChild(handle_, focus));
  Show(0);
  // A hidden window keeps no keyboard: it goes back where the splash showed.
  if (hadFocus && parent_ != nullptr) parent_->SetFocus();
  return 1;
}

int GSplash::OnTimer(WPARAM, LPARAM) { return Hide(); }

int GSplash::OnKeyDown(WPARAM, LPARAM) { return Hide(); }

int GSplash::OnButtonDown(WPARAM, LPARAM) { return Hide(); }

GImageSplash::GImageSplash(int x, int y, int width, int height, GWindow* parent,
                           const StreamPair* source)
    : GSplash(x, y, width, height, parent) {
  ImageRenderer* image = nullptr;
  if (device_ != nullptr && source != nullptr) {
    image = device_->NewImage();
    if (image != nullptr && image->LoadFrom(source) == 0) {
      delete image;
      image = nullptr;
    }
  }
  // The element is made even without a picture, so that there is still something to paint the
  // background.
  auto* element = new GImageElement(image);
  if (element == nullptr) {
    delete image;
    return;
  }
  element->SetBackgroundColor(kNoPicture);
  element_ = element;
}
