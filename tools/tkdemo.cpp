// A small program of the window toolkit: a top-level window showing text and
// picture elements with the toolkit's drawing helpers, and a control that
// counts taps. Ctrl+Q quits.
//
//   tkdemo [--ui-face FONT]                    on screen (SDL), until Ctrl+Q or close
//   tkdemo [--ui-face FONT] --headless OUT.png runs the self-test input headless and
//                                               writes the composed screen
//   tkdemo [--ui-face FONT] --sdl OUT.png      runs the same input through SDL's event
//                                               queue and writes a screenshot of the host window
// --ui-face installs a font file as "Tahoma", so that pictures do not depend on
// the fonts a machine has. Exit code 77: no display for SDL.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "controls/control.h"
#include "controls/element.h"
#include "platform/win_font.h"
#include "platform/win_headless.h"
#include "platform/win_host.h"
#include "platform/win_sdl.h"
#include "toolkit/application.h"
#include "toolkit/dispatcher.h"
#include "toolkit/scheme.h"
#include "toolkit/window.h"

namespace {

constinit const String kClassNameTkDemoWindow(String::kBorrow, u"_classTkDemoWindow");
constinit const String kClassNameTkDemoControl(String::kBorrow, u"_classTkDemoControl");

String Text(const char16_t* s) { return String(s, -1, 0); }

constexpr COLORREF kTitleBar = RGB(32, 64, 140);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kPictureBack = RGB(255, 255, 224);
constexpr COLORREF kTapped = RGB(150, 210, 150);

// A control that counts its taps and shows the count.
class DemoControl : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  DemoControl(int x, int y, int w, int h, GWindow* parent)
      : GControl(x, y, w, h, parent, kInk, kWhite, 0, kLookBevelled),
        caption_(Text(u"Tap me"), GetApplication() ? GetApplication()->GetUiFont() : nullptr,
                 0) {}

  int Create(GScheme* scheme) override {
    if (scheme == nullptr) scheme = GetScheme();
    if (scheme == nullptr) return kStatusInvalid;
    if (GControl::Create(scheme) != 1) return 0;
    if (scheme->Get(scheme_index::kBtnHighlight, &light_) != 1 ||
        scheme->Get(scheme_index::kBtnShadow, &shadow_) != 1)
      return 0;
    InvokeOnCreate();
    return 1;
  }

  int OnTap(WPARAM, LPARAM) {
    ++taps_;
    String text;
    text.SetInt(taps_);
    text.InsertWStr(u"Tapped ", 0);
    text.AppendWStr(taps_ == 1 ? u" time" : u" times");
    caption_.SetText(text);
    SetBackgroundColor(kTapped);
    Invalidate(TRUE);
    Update();
    return 1;
  }

  int Paint() override {
    const int w = Size().x, h = Size().y;
    DrawBevel(static_cast<COLORREF>(light_), static_cast<COLORREF>(shadow_), Point(0, 0),
              Point(w - 1, h - 1));
    caption_.SetBackgroundColor(BackgroundColor());
    caption_.SetForegroundColor(kInk);
    caption_.SetAlignment(GElement::kAlignCenter);
    caption_.SetSize(Rect{0, 0, w - 4, 16});
    caption_.SetFixedSize(-1);
    caption_.SetPosition(Point(2, (h - 16) / 2));
    caption_.Measure(Device(), nullptr);
    caption_.Draw(Point(0, 0), Device());
    if (GetFocus() == Handle()) DrawDottedFrame(kInk, Point(3, 3), Point(w - 4, h - 4));
    return 1;
  }

 private:
  GTextElement caption_;
  std::int32_t light_ = 0;
  std::int32_t shadow_ = 0;
  int taps_ = 0;
};

LUMENO_BEGIN_MESSAGE_MAP(DemoControl, GControl)
LUMENO_ON_MESSAGE(WM_LBUTTONUP, &DemoControl::OnTap)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(DemoControl, kClassNameTkDemoControl)

// The top-level window: a title, a picture, texts cut to fit and disabled.
class DemoWindow : public GWindow {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  DemoWindow() {
    Rect area;
    GetWorkArea(&area);
    SetCreateParams(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, CS_HREDRAW | CS_VREDRAW, area.x,
                    area.y, area.width, area.height, nullptr, nullptr, nullptr);
  }
  ~DemoWindow() override { delete picture_; }

  int Quit() { return GetApplication() != nullptr ? GetApplication()->Quit() : 0; }
  // GWindow's map reaches this override: no map of its own is needed.
  int OnClose(WPARAM, LPARAM) override { return Quit(); }

  int Paint() override {
    FontHandle* font = GetApplication() ? GetApplication()->GetUiFont() : nullptr;
    const int w = Size().x;
    std::int32_t face = 0;
    GetScheme()->Get(scheme_index::kBtnFace, &face);
    FillFrame(static_cast<COLORREF>(face), Rect{0, 0, w, Size().y}, Rect{});
    // The title bar: centred white text on blue.
    GTextElement title(Text(u"Lumeno toolkit"), font, 0);
    Place(title, Rect{0, 0, w, 20}, kTitleBar, kWhite, GElement::kAlignCenter);
    // A picture made here, centred in a frame larger than itself.
    if (picture_ == nullptr) picture_ = new GImageElement(MakeGradient(64, 40));
    picture_->SetBackgroundColor(kPictureBack);
    picture_->SetSize(Rect{0, 0, 96, 60});
    picture_->SetFixedSize(-1);
    picture_->SetPosition(Point(12, 32));
    picture_->Measure(Device(), nullptr);
    picture_->Draw(Point(0, 0), Device());
    DrawBevel(kWhite, kInk, Point(11, 31), Point(108, 92));
    // Texts: one that fits, one cut with "..", one disabled.
    GTextElement fits(Text(u"Elements"), font, 0);
    Place(fits, Rect{120, 32, 110, 16}, kWhite, kInk, GElement::kAlignLeft);
    GTextElement cut(Text(u"A caption much too long for its place"), font, 0);
    Place(cut, Rect{120, 54, 110, 16}, kWhite, kInk, GElement::kAlignLeft);
    GTextElement disabled(Text(u"Disabled"), font, 0);
    disabled.SetEnabled(0);
    disabled.SetDisabledColors(kWhite, RGB(128, 128, 128));
    Place(disabled, Rect{120, 76, 110, 16}, static_cast<COLORREF>(face), kInk,
          GElement::kAlignRight);
    DrawDottedFrame(kTitleBar, Point(6, 104), Point(w - 7, 160));
    GTextElement hint(Text(u"Ctrl+Q quits"), font, 0);
    Place(hint, Rect{12, 124, w - 24, 16}, static_cast<COLORREF>(face), kInk,
          GElement::kAlignCenter);
    return 1;
  }

 private:
  void Place(GTextElement& e, const Rect& r, COLORREF back, COLORREF fore, int alignment) {
    e.SetBackgroundColor(back);
    e.SetForegroundColor(fore);
    e.SetAlignment(alignment);
    e.SetSize(r);
    e.SetFixedSize(-1);
    e.SetPosition(Point(r.x, r.y));
    e.Measure(Device(), nullptr);
    e.Draw(Point(0, 0), Device());
  }

  ImageRenderer* MakeGradient(int w, int h) {
    ImageRenderer* image = Device()->NewImage();
    if (image == nullptr || image->Init(w, h, 3, 8, 0, nullptr) == 0) return image;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        row[x * 3] = static_cast<std::uint8_t>(255 * x / (w - 1));
        row[x * 3 + 1] = static_cast<std::uint8_t>(255 * y / (h - 1));
        row[x * 3 + 2] = static_cast<std::uint8_t>(160);
      }
      image->PutRow(y, row.data(), static_cast<int>(row.size()));
    }
    return image;
  }

  GImageElement* picture_ = nullptr;
};

LUMENO_DEFINE_WINDOW_CLASS_NAME(DemoWindow, kClassNameTkDemoWindow)

// The toolkit's objects for one run, torn down in order.
struct Scene {
  std::unique_ptr<Dispatcher> dispatcher;
  std::unique_ptr<GApplication> app;
  DemoWindow* window = nullptr;  // owned by the application once main
  std::unique_ptr<DemoControl> control;

  bool Build() {
    dispatcher = std::make_unique<Dispatcher>();
    app = std::make_unique<GApplication>();
    if (app->Init(nullptr) != 1) return false;
    window = new DemoWindow;
    if (app->CreateWindow(window) != 1 || app->SetMainWindow(window) != 1) {
      delete window;
      window = nullptr;
      return false;
    }
    window->AddAccelerator({VK_CONTROL, 'Q'}, GCallback::Of<&DemoWindow::Quit>(window));
    control = std::make_unique<DemoControl>(20, 180, 200, 40, window);
    if (app->CreateWindow(control.get()) != 1) return false;
    window->SetFocus();
    return true;
  }
  ~Scene() {
    control.reset();
    app.reset();  // deletes the main window
    dispatcher.reset();
  }
};

// The self-test input in screen coordinates: tap the control, then Ctrl+Q.
constexpr int kTapX = 120;
constexpr int kTapY = 26 + 180 + 20;

bool InstallFace(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return !bytes.empty() &&
         AddFontMemoryResourceW(bytes.data(), static_cast<DWORD>(bytes.size()), u"Tahoma") !=
             nullptr;
}

int RunHeadless(const std::string& out) {
  winhost::HeadlessBackend host;
  winhost::Start(&host);
  int result = 0;
  {
    Scene scene;
    if (!scene.Build()) {
      result = 2;
    } else {
      host.AddStep([&] { host.Tap(kTapX, kTapY); });
      host.AddStep([&] {
        host.KeyDown(VK_CONTROL);
        host.Key('Q', u"q");
        host.KeyUp(VK_CONTROL);
      });
      if (scene.app->Run() != 0) result = 3;
      if (result == 0 && !host.SavePng(out)) result = 4;
    }
  }
  winhost::Stop();
  return result;
}

int RunSdl(const std::string& out) {
  winhost::ScreenConfig config;
  auto sdl = winhost::SdlBackend::Create(config, winhost::SdlOptions{2, "tkdemo"});
  if (!sdl) return 77;
  winhost::Start(sdl.get(), config);
  int result = 0;
  {
    Scene scene;
    if (!scene.Build()) {
      result = 2;
    } else {
      winhost::PresentScreen();
      sdl->PushTap(kTapX, kTapY);
      sdl->PushKeyDown(VK_CONTROL);
      sdl->PushKey('Q', u"q");
      sdl->PushKeyUp(VK_CONTROL);
      if (scene.app->Run() != 0) result = 3;
      if (result == 0 && !out.empty()) {
        std::vector<std::uint32_t> px;
        int w = 0, h = 0;
        if (!sdl->Screenshot(&px, &w, &h) || !winhost::WritePng(out, px.data(), w, h, w))
          result = 4;
      }
    }
  }
  winhost::Stop();
  return result;
}

int RunInteractive() {
  winhost::ScreenConfig config;
  auto sdl = winhost::SdlBackend::Create(config, winhost::SdlOptions{2, "tkdemo"});
  if (!sdl) {
    std::fprintf(stderr, "tkdemo: no display\n");
    return 77;
  }
  winhost::Start(sdl.get(), config);
  int result = 0;
  {
    Scene scene;
    result = scene.Build() ? scene.app->Run() : 2;
  }
  winhost::Stop();
  return result;
}

int Usage() {
  std::fprintf(stderr, "usage: tkdemo [--ui-face FONT] [--headless OUT.png | --sdl OUT.png]\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  if (i + 1 < argc && std::strcmp(argv[i], "--ui-face") == 0) {
    if (!InstallFace(argv[i + 1])) {
      std::fprintf(stderr, "tkdemo: cannot install %s\n", argv[i + 1]);
      return 1;
    }
    i += 2;
  }
  if (i == argc) return RunInteractive();
  if (i + 2 != argc) return Usage();
  if (std::strcmp(argv[i], "--headless") == 0) return RunHeadless(argv[i + 1]);
  if (std::strcmp(argv[i], "--sdl") == 0) return RunSdl(argv[i + 1]);
  return Usage();
}
