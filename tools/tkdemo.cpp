// The window toolkit's demo: a GFrame main window with a gallery of pages
// (tools/tkdemo_pages.h), shown after the splash picture, which hides after
// five seconds or at a key press.
//
//   tkdemo [--ui-face FONT]... [--page NAME]           on screen (SDL) until Ctrl+Q
//   tkdemo [--ui-face FONT] [--page NAME] --headless OUT.png [--splash-png FILE]
//        runs headless on the virtual clock: the splash shows (FILE is written
//        then), hides at 5,000 ms by its timer, the page's scripted input runs,
//        Ctrl+Q closes the frame, and OUT.png gets the composed screen
//   tkdemo [--ui-face FONT] [--page NAME] --sdl OUT.png
//        the same through SDL's event queue (a key hides the splash) and a
//        screenshot of the host window
//   tkdemo --list                                       the page names
// With --flip N the self-test first flips N pages on with Ctrl+N (back with
// Ctrl+P when N is negative), then feeds the input of the page it came to.
//
// Keys: Ctrl+N or Page Down the next page, Ctrl+P or Page Up the previous one
// (also a tap on the title bar's right or left end), Tab the focus within a
// page, Ctrl+Q quits. --ui-face installs a font file as "Tahoma" (repeat it
// for the bold face), so that pictures do not depend on the fonts a machine
// has. Exit code 77: no display for SDL.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "controls/builtin_image.h"
#include "controls/panel.h"
#include "platform/win_font.h"
#include "platform/win_harness.h"
#include "platform/win_headless.h"
#include "platform/win_host.h"
#include "platform/win_sdl.h"
#include "toolkit/application.h"
#include "toolkit/dispatcher.h"
#include "toolkit/frame.h"
#include "controls/splash.h"
#include "tools/tkdemo_page.h"
#include "tools/tkdemo_pages.h"

namespace tkdemo {

#define LUMENO_TKDEMO_DECLARE_PAGE(page) extern const DemoPage page;
LUMENO_TKDEMO_PAGES(LUMENO_TKDEMO_DECLARE_PAGE)
#undef LUMENO_TKDEMO_DECLARE_PAGE

namespace {

#define LUMENO_TKDEMO_LIST_PAGE(page) &page,
const DemoPage* const kPages[] = {LUMENO_TKDEMO_PAGES(LUMENO_TKDEMO_LIST_PAGE)};
#undef LUMENO_TKDEMO_LIST_PAGE
constexpr int kPageCount = static_cast<int>(sizeof kPages / sizeof kPages[0]);

constexpr COLORREF kTitleBar = RGB(32, 64, 140);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr DWORD kSplashMs = 5000;
constexpr int kSplashSize = 200;
// Title-bar taps nearer an end than this flip the page.
constexpr int kFlipZone = 48;

int FindPage(const char* name) {
  for (int i = 0; i < kPageCount; ++i)
    if (std::strcmp(kPages[i]->name, name) == 0) return i;
  return -1;
}

class Gallery;

// The main window: the title bar above the page area.
class DemoFrame : public GFrame {
  LUMENO_MESSAGE_MAP_CLASS()

 public:
  explicit DemoFrame(Gallery* gallery) : gallery_(gallery) {
    Rect area;
    GetWorkArea(&area);
    SetCreateParams(String(u"tkdemo", -1, 0), area.x, area.y, area.width, area.height, 0, nullptr,
                    nullptr);
  }

  int Paint() override;
  int OnKeyDown(WPARAM key, LPARAM);
  int OnTap(WPARAM, LPARAM position);
  int Next();
  int Previous();
  // Ctrl+Q: closing the frame is what ends the program.
  int Close() {
    PostMessageW(Handle(), WM_CLOSE, 0, 0);
    return 1;
  }

 private:
  Gallery* gallery_;
};

LUMENO_BEGIN_MESSAGE_MAP(DemoFrame, GFrame)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &DemoFrame::OnKeyDown)
LUMENO_ON_MESSAGE(WM_LBUTTONUP, &DemoFrame::OnTap)
LUMENO_END_MESSAGE_MAP()

// The splash, telling the gallery how it went.
class DemoSplash : public GImageSplash {
 public:
  DemoSplash(GWindow* parent, std::function<void(const char*)> hidden)
      : GImageSplash(0, 0, kSplashSize, kSplashSize, parent,
                     GetBuiltinImage(BuiltinImage::kSplash)),
        hidden_(std::move(hidden)) {}

  int OnTimer(WPARAM wparam, LPARAM lparam) override {
    return Report(GImageSplash::OnTimer(wparam, lparam), "the timer");
  }
  int OnKeyDown(WPARAM key, LPARAM lparam) override {
    return Report(GImageSplash::OnKeyDown(key, lparam), "a key");
  }

 private:
  int Report(int answer, const char* how) {
    if (!reported_ && IsShown() == 0) {
      reported_ = true;
      if (hidden_) hidden_(how);
    }
    return answer;
  }
  std::function<void(const char*)> hidden_;
  bool reported_ = false;
};

// The toolkit's objects for one run, torn down in order.
class Gallery {
 public:
  // Called once when the splash has gone, after the page took the focus.
  std::function<void(const char* how)> onSplashHidden;

  ~Gallery() {
    state_.reset();
    delete area_;
    area_ = nullptr;
    splash_.reset();
    app_.reset();  // deletes the main window
    dispatcher_.reset();
  }

  bool Build(int page) {
    dispatcher_ = std::make_unique<Dispatcher>();
    app_ = std::make_unique<GApplication>();
    if (app_->Init(nullptr) != 1) return false;
    frame_ = new DemoFrame(this);
    if (app_->CreateWindow(frame_) != 1 || app_->SetMainWindow(frame_) != 1) {
      delete frame_;
      frame_ = nullptr;
      return false;
    }
    frame_->AddAccelerator({VK_CONTROL, 'Q'}, GCallback::Of<&DemoFrame::Close>(frame_));
    frame_->AddAccelerator({VK_CONTROL, 'N'}, GCallback::Of<&DemoFrame::Next>(frame_));
    frame_->AddAccelerator({VK_CONTROL, 'P'}, GCallback::Of<&DemoFrame::Previous>(frame_));
    frame_->Show(-1);
    if (!ShowPage(page)) return false;
    splashStart_ = GetTickCount();
    splash_ = std::make_unique<DemoSplash>(frame_, [this](const char* how) { SplashGone(how); });
    if (app_->CreateWindow(splash_.get()) != 1) return false;
    GWindow::PostDelayedAfter(splash_.get(), WM_TIMER, 0, 0, kSplashMs);
    splash_->SetFocus();
    return true;
  }

  bool ShowPage(int index) {
    index = (index % kPageCount + kPageCount) % kPageCount;
    state_.reset();
    delete area_;
    Rect client;
    frame_->GetClientRect(&client);
    area_ = Create(new GCPanel(0, kTitleHeight, client.width, client.height - kTitleHeight, frame_,
                               0, GControl::kLookBevelled));
    if (area_ == nullptr) return false;
    page_ = index;
    DemoPageContext context{area_, client.width, client.height - kTitleHeight};
    state_ = kPages[index]->build(context);
    frame_->InvalidateRect(Rect{0, 0, client.width, kTitleHeight}, FALSE);
    if (splashGone_) area_->SetFocus();
    return true;
  }

  int Page() const { return page_; }
  GApplication& App() { return *app_; }

 private:
  void SplashGone(const char* how) {
    splashGone_ = true;
    std::printf("splash hidden by %s after %u ms\n", how,
                static_cast<unsigned>(GetTickCount() - splashStart_));
    std::fflush(stdout);
    if (area_ != nullptr) area_->SetFocus();
    if (onSplashHidden) onSplashHidden(how);
  }

  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<GApplication> app_;
  DemoFrame* frame_ = nullptr;  // the application's once main
  std::unique_ptr<DemoSplash> splash_;
  GCPanel* area_ = nullptr;  // owns the page's windows
  std::unique_ptr<DemoPageState> state_;
  int page_ = 0;
  bool splashGone_ = false;
  DWORD splashStart_ = 0;
};

int DemoFrame::Paint() {
  if (CurrentDC() == nullptr) return 1;
  const int page = gallery_->Page();
  const std::string digits = std::to_string(page + 1) + "/" + std::to_string(kPageCount);
  const std::u16string count(digits.begin(), digits.end());
  winhost::PaintTitleStrip(CurrentDC(), RECT{0, 0, Size().x, kTitleHeight}, kTitleBar, kWhite,
                           {u"<", kPages[page]->title, count + u"  >"});
  return 1;
}

int DemoFrame::OnKeyDown(WPARAM key, LPARAM) {
  if (key == VK_NEXT) return Next();
  if (key == VK_PRIOR) return Previous();
  return 1;
}

int DemoFrame::OnTap(WPARAM, LPARAM position) {
  const int x = static_cast<std::int16_t>(position & 0xFFFF);
  const int y = static_cast<std::int16_t>((position >> 16) & 0xFFFF);
  if (y >= kTitleHeight) return 1;
  if (x < kFlipZone) return Previous();
  if (x >= Size().x - kFlipZone) return Next();
  return 1;
}

int DemoFrame::Next() { return gallery_->ShowPage(gallery_->Page() + 1) ? 1 : 0; }
int DemoFrame::Previous() { return gallery_->ShowPage(gallery_->Page() - 1) ? 1 : 0; }

bool InstallFace(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return !bytes.empty() && AddFontMemoryResourceW(bytes.data(), static_cast<DWORD>(bytes.size()),
                                                  u"Tahoma") != nullptr;
}

// Ctrl+N (or Ctrl+P) for every page flipped, the input of the page then
// shown, then Ctrl+Q.
std::vector<DemoInput> SelfTestInput(int page, int flips) {
  std::vector<DemoInput> input;
  for (int i = 0; i < (flips < 0 ? -flips : flips); ++i) {
    input.push_back(DemoInput::KeyDown(VK_CONTROL));
    input.push_back(DemoInput::Key(flips > 0 ? 'N' : 'P'));
    input.push_back(DemoInput::KeyUp(VK_CONTROL));
  }
  const DemoPage* shown = kPages[((page + flips) % kPageCount + kPageCount) % kPageCount];
  if (shown->script != nullptr) {
    std::vector<DemoInput> script = shown->script();
    input.insert(input.end(), script.begin(), script.end());
  }
  input.push_back(DemoInput::KeyDown(VK_CONTROL));
  input.push_back(DemoInput::Key('Q', u"q"));
  input.push_back(DemoInput::KeyUp(VK_CONTROL));
  return input;
}

void Feed(winhost::InputFeed& feed, const DemoInput& in) {
  switch (in.kind) {
    case DemoInput::kTap:
      feed.Tap(in.x, in.y);
      break;
    case DemoInput::kKey:
      feed.Key(in.key, in.text);
      break;
    case DemoInput::kKeyDown:
      feed.KeyDown(in.key);
      break;
    case DemoInput::kKeyUp:
      feed.KeyUp(in.key);
      break;
  }
}

int RunHeadless(int page, int flips, const std::string& out, const std::string& splashPng) {
  winhost::HeadlessBackend host;
  winhost::Start(&host);
  int result = 0;
  {
    Gallery gallery;
    bool hidden = false;
    gallery.onSplashHidden = [&](const char*) {
      hidden = true;
      // Keys held down together go in one step; the rest one by one, so
      // that each is handled before the next comes.
      std::vector<DemoInput> input = SelfTestInput(page, flips);
      for (std::size_t i = 0; i < input.size(); ++i) {
        std::size_t end = i + 1;
        if (input[i].kind == DemoInput::kKeyDown)
          while (end < input.size() && input[end - 1].kind != DemoInput::kKeyUp) ++end;
        std::vector<DemoInput> step(input.begin() + i, input.begin() + end);
        host.AddStep([&host, step] {
          auto input = winhost::FeedFor(host);
          for (const DemoInput& in : step) Feed(*input, in);
        });
        i = end - 1;
      }
    };
    if (!gallery.Build(page)) {
      result = 2;
    } else {
      // The first idle moment: everything is painted, the splash on top.
      if (!splashPng.empty())
        host.AddStep([&] {
          if (!host.SavePng(splashPng)) result = 4;
        });
      if (gallery.App().Run() != 0 && result == 0) result = 3;
      if (result == 0 && !hidden) result = 5;
      if (result == 0 && !host.SavePng(out)) result = 4;
    }
  }
  winhost::Stop();
  return result;
}

int RunSdl(int page, int flips, const std::string& out) {
  winhost::ScreenConfig config;
  auto sdl = winhost::StartSdl(config, winhost::SdlOptions{2, "tkdemo"}, "tkdemo");
  if (!sdl) return 77;
  int result = 0;
  {
    Gallery gallery;
    if (!gallery.Build(page)) {
      result = 2;
    } else {
      winhost::PresentScreen();
      // A key takes the splash away at once.
      auto input = winhost::FeedFor(*sdl);
      input->Key(VK_ESCAPE, u"");
      for (const DemoInput& in : SelfTestInput(page, flips)) Feed(*input, in);
      if (gallery.App().Run() != 0) result = 3;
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

int RunInteractive(int page) {
  winhost::ScreenConfig config;
  auto sdl = winhost::StartSdl(config, winhost::SdlOptions{2, "tkdemo"}, "tkdemo");
  if (!sdl) return 77;
  int result = 0;
  {
    Gallery gallery;
    result = gallery.Build(page) ? gallery.App().Run() : 2;
  }
  winhost::Stop();
  return result;
}

int Usage() {
  std::fprintf(stderr,
               "usage: tkdemo [--ui-face FONT] [--page NAME] "
               "[--headless OUT.png [--splash-png FILE] | --sdl OUT.png] [--flip N]\n"
               "       tkdemo --list\n");
  return 1;
}

}  // namespace

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--list") {
    for (const DemoPage* p : kPages) std::printf("%s\n", p->name);
    return 0;
  }
  int page = 0;
  int flips = 0;
  std::string headless, sdl, splashPng;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return Usage();
    const std::string& option = args[i];
    const std::string& value = args[i + 1];
    if (option == "--ui-face") {
      if (!InstallFace(value.c_str())) {
        std::fprintf(stderr, "tkdemo: cannot install %s\n", value.c_str());
        return 1;
      }
    } else if (option == "--page") {
      page = FindPage(value.c_str());
      if (page < 0) {
        std::fprintf(stderr, "tkdemo: no page %s; tkdemo --list names them\n", value.c_str());
        return 1;
      }
    } else if (option == "--headless") {
      headless = value;
    } else if (option == "--sdl") {
      sdl = value;
    } else if (option == "--flip") {
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      if (end == value.c_str() || *end != 0 || n < -100 || n > 100) return Usage();
      flips = static_cast<int>(n);
    } else if (option == "--splash-png") {
      splashPng = value;
    } else {
      return Usage();
    }
  }
  if (!headless.empty() && !sdl.empty()) return Usage();
  if (!splashPng.empty() && headless.empty()) return Usage();
  if (flips != 0 && headless.empty() && sdl.empty()) return Usage();
  if (!headless.empty()) return RunHeadless(page, flips, headless, splashPng);
  if (!sdl.empty()) return RunSdl(page, flips, sdl);
  return RunInteractive(page);
}

}  // namespace tkdemo

int main(int argc, char** argv) { return tkdemo::Main(argc, argv); }
