// A page of a PDF in a small frame, as the viewer shows it: the document
// controller renders the current page into its bitmap (with the viewer's
// progress indicator shown meanwhile) and the frame paints it below a status
// bar through the document interface's Draw. Keys turn the pages, zoom and
// scroll.
//
//   pageview [--ui-face FONT] FILE.pdf                    on screen (SDL) until Ctrl+Q
//   pageview [--ui-face FONT] FILE.pdf --headless OUT.png [--keys KEYS] [--frames PREFIX]
//        runs headless on the virtual clock: page 1 at 100 %, then each key
//        of KEYS once the one before it has been handled, then Ctrl+Q; OUT.png
//        gets the composed screen, PREFIX-N.png (with --frames) the screen
//        after the first N keys
//   pageview [--ui-face FONT] FILE.pdf --sdl OUT.png [--keys KEYS]
//        the same through SDL's event queue, and a screenshot of the host window
//
// Keys: Page Down and Page Up the next and previous page, Home and End the
// first and last, I or + a larger zoom preset, O or - a smaller one, the
// arrows scroll by 20 pixels, Ctrl+Q quits. In KEYS: n p h e for the pages,
// i o (keys) and + - (typed characters, which only the headless run can
// type), l r u d for the arrows. After every key the state goes to standard
// output: "page N/COUNT zoom Z% scroll X,Y answer A" (A: the render's answer,
// 0 for a key that could do nothing, 1 for a scroll). --ui-face installs a
// font file as "Tahoma" for the status bar. Exit codes: 1 usage, 2 the file
// does not open (the viewer's message on standard error), 3 the message loop
// failed, 4 a picture could not be written, 77 no display for SDL.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "controls/element.h"
#include "platform/win_font.h"
#include "platform/win_harness.h"
#include "platform/win_headless.h"
#include "platform/win_host.h"
#include "platform/win_path.h"
#include "platform/win_sdl.h"
#include "toolkit/application.h"
#include "toolkit/dispatcher.h"
#include "toolkit/frame.h"
#include "viewer/document_controller.h"
#include "viewer/engine_start.h"
#include "viewer/lumeno_progress_indicator.h"

namespace pageview {
namespace {

constexpr int kBarHeight = 20;
constexpr int kScrollStep = 20;
constexpr int kIndicatorHeight = 20;
constexpr COLORREF kBar = RGB(32, 64, 140);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBackdrop = RGB(128, 128, 128);
// The viewer's zoom presets.
constexpr double kZooms[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
constexpr int kZoomCount = static_cast<int>(sizeof kZooms / sizeof kZooms[0]);
// Posted once the loop runs: the script's first key goes in then.
constexpr UINT kStartScript = WM_USER + 1;

String Text(const std::u16string& text) { return String(text.c_str(), -1, 0); }

// A command line or path as UTF-16 (bytes that do not decode carried through)
// and text back as UTF-8.
String Wide(const std::string& bytes) {
  std::u16string wide;
  utf::PathFromNative(bytes, &wide);
  return Text(wide);
}

std::string Narrow(const String& text) {
  std::string out;
  utf::Utf16ToUtf8(std::u16string_view(text.Text(), text.CharCount()), &out);
  return out;
}

// One key of the script: a key press with the text it types, or Ctrl+Q.
struct Input {
  int key = 0;
  std::u16string text;
  bool quit = false;
};

bool ParseKeys(const std::string& keys, std::vector<Input>* out) {
  for (char c : keys) {
    switch (c) {
      case 'n':
        out->push_back({VK_NEXT, u""});
        break;
      case 'p':
        out->push_back({VK_PRIOR, u""});
        break;
      case 'h':
        out->push_back({VK_HOME, u""});
        break;
      case 'e':
        out->push_back({VK_END, u""});
        break;
      case 'i':
        out->push_back({'I', u"i"});
        break;
      case 'o':
        out->push_back({'O', u"o"});
        break;
      case '+':
      case '-':
        out->push_back({winhost::KeyForCharacter(static_cast<char16_t>(c)),
                        std::u16string(1, static_cast<char16_t>(c))});
        break;
      case 'l':
        out->push_back({VK_LEFT, u""});
        break;
      case 'r':
        out->push_back({VK_RIGHT, u""});
        break;
      case 'u':
        out->push_back({VK_UP, u""});
        break;
      case 'd':
        out->push_back({VK_DOWN, u""});
        break;
      default:
        return false;
    }
  }
  Input quit;
  quit.quit = true;
  out->push_back(quit);
  return true;
}

class Viewer;

// The main window: the status bar above the page area.
class PageFrame : public GFrame {
  LUMENO_MESSAGE_MAP_CLASS()

 public:
  explicit PageFrame(Viewer* viewer);

  int Paint() override;
  int OnKeyDown(WPARAM key, LPARAM);
  int OnChar(WPARAM character, LPARAM);
  int OnStartScript(WPARAM, LPARAM);
  // Ctrl+Q: closing the frame ends the program.
  int Close() {
    PostMessageW(Handle(), WM_CLOSE, 0, 0);
    return 1;
  }

 private:
  Viewer* viewer_;
};

LUMENO_BEGIN_MESSAGE_MAP(PageFrame, GFrame)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &PageFrame::OnKeyDown)
LUMENO_ON_MESSAGE(WM_CHAR, &PageFrame::OnChar)
LUMENO_ON_MESSAGE(kStartScript, &PageFrame::OnStartScript)
LUMENO_END_MESSAGE_MAP()

// The toolkit's objects and the controller for one run, torn down in order.
class Viewer {
 public:
  // Feeds one input to the window system; saves the screen after n keys.
  std::function<void(const Input&)> feed;
  std::function<void(int keysDone)> snapshot;

  ~Viewer() {
    controller_.reset();
    delete indicator_;
    indicator_ = nullptr;
    app_.reset();  // deletes the main window
    dispatcher_.reset();
  }

  // Windows first (the indicator must exist to show), then the document and
  // its first page. 2 when the file does not open.
  int Build(const String& path, std::vector<Input> script) {
    script_ = std::move(script);
    dispatcher_ = std::make_unique<Dispatcher>();
    app_ = std::make_unique<GApplication>();
    if (app_->Init(nullptr) != 1) return 3;
    frame_ = new PageFrame(this);
    if (app_->CreateWindow(frame_) != 1 || app_->SetMainWindow(frame_) != 1) {
      delete frame_;
      frame_ = nullptr;
      return 3;
    }
    frame_->AddAccelerator({VK_CONTROL, 'Q'}, GCallback::Of<&PageFrame::Close>(frame_));
    frame_->Show(-1);
    Rect client;
    frame_->GetClientRect(&client);
    area_ = Rect{0, kBarHeight, client.width, client.height - kBarHeight};
    indicator_ = new LumenoProgressIndicator(4, client.height - kIndicatorHeight - 4,
                                             client.width - 8, kIndicatorHeight, frame_, 0);
    if (app_->CreateWindow(indicator_) != 1) return 3;
    indicator_->Show(0);
    controller_->SetProgressIndicator(indicator_);
    controller_->SetRotation(0);
    if (controller_->Open(path) != 1) {
      const String& why = controller_->GetErrorText();
      std::fprintf(stderr, "pageview: %s\n",
                   why.IsEmpty() ? "the document needs a password" : Narrow(why).c_str());
      return 2;
    }
    controller_->GoToPage(1, 0);
    Shown();
    frame_->SetFocus();
    if (!script_.empty()) PostMessageW(frame_->Handle(), kStartScript, 0, 0);
    return 0;
  }

  GApplication& App() { return *app_; }

  // ---- commands: true when the key is one ----
  bool Key(int key) {
    switch (key) {
      case VK_NEXT:
        return Turned(controller_->NextPage());
      case VK_PRIOR:
        return Turned(controller_->PreviousPage());
      case VK_HOME:
        return Turned(controller_->GoToPage(1, 0));
      case VK_END:
        return Turned(controller_->LastPage());
      case 'I':
        return Zoom(+1);
      case 'O':
        return Zoom(-1);
      case VK_LEFT:
        return Scroll(-kScrollStep, 0);
      case VK_RIGHT:
        return Scroll(kScrollStep, 0);
      case VK_UP:
        return Scroll(0, -kScrollStep);
      case VK_DOWN:
        return Scroll(0, kScrollStep);
      default:
        return false;
    }
  }
  bool Character(char16_t c) {
    if (c == u'+') return Zoom(+1);
    if (c == u'-') return Zoom(-1);
    return false;
  }

  // The next key of the script, once the screen shows the last one's result.
  void FeedNext() {
    if (next_ >= script_.size() || !feed) return;
    frame_->Update();
    if (snapshot) snapshot(static_cast<int>(next_));
    feed(script_[next_++]);
  }

  void PaintPage(PageFrame& frame) {
    Rect page;
    const bool shown = controller_->GetSize(&page, nullptr) == 1;
    Rect target{area_.x, area_.y, 0, 0};
    if (shown) {
      target.width = std::min(page.width - scroll_.x, area_.width);
      target.height = std::min(page.height - scroll_.y, area_.height);
      controller_->Draw(frame.Device(), Rect{scroll_.x, scroll_.y, 0, 0}, target);
    }
    frame.FillFrame(kBackdrop, area_, target);
  }

  String Status() {
    String text(u"Page ", -1, 0);
    String n;
    n.SetInt(controller_->CurrentPage());
    text.Append(n);
    text.AppendWStr(u" of ");
    n.SetInt(controller_->PageCount());
    text.Append(n);
    return text;
  }
  String ZoomText() {
    String text;
    text.SetInt(static_cast<int>(std::lround(controller_->GetZoom() * 100)));
    text.AppendWStr(u"%");
    return text;
  }

 private:
  bool Zoom(int direction) {
    const double zoom = controller_->GetZoom();
    int i = 0;
    while (i < kZoomCount && kZooms[i] < zoom) ++i;
    // i: the first preset at or above the zoom.
    const int target = direction > 0 ? (i < kZoomCount && kZooms[i] == zoom ? i + 1 : i) : i - 1;
    if (target < 0 || target >= kZoomCount) return Done(0, false);
    controller_->SetZoom(kZooms[target]);
    return Done(controller_->Rerender(), true);
  }
  // A page command refused (no such page) renders nothing; otherwise the
  // render's own answer counts.
  bool Turned(int answer) {
    return answer == 0 ? Done(0, false) : Done(controller_->LastRenderResult(), true);
  }
  bool Scroll(int dx, int dy) {
    scroll_.x += dx;
    scroll_.y += dy;
    return Done(1, false);
  }
  // A command's end: a new render starts at the top left; the scroll stays
  // inside the page; the screen is painted at once (a scripted run may end
  // before a pending paint).
  bool Done(int answer, bool rendered) {
    if (rendered) scroll_ = Point(0, 0);
    Shown();
    std::printf("page %d/%d zoom %d%% scroll %d,%d answer %d\n", controller_->CurrentPage(),
                controller_->PageCount(),
                static_cast<int>(std::lround(controller_->GetZoom() * 100)), scroll_.x, scroll_.y,
                answer);
    std::fflush(stdout);
    return true;
  }
  void Shown() {
    Rect page;
    if (controller_->GetSize(&page, nullptr) == 1) {
      scroll_.x = std::max(0, std::min(scroll_.x, page.width - area_.width));
      scroll_.y = std::max(0, std::min(scroll_.y, page.height - area_.height));
    } else {
      scroll_ = Point(0, 0);
    }
    frame_->Invalidate(FALSE);
    frame_->Update();
  }

  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<GApplication> app_;
  PageFrame* frame_ = nullptr;  // the application's once main
  LumenoProgressIndicator* indicator_ = nullptr;
  std::unique_ptr<DocumentController> controller_ = std::make_unique<DocumentController>();
  Rect area_;
  Point scroll_;
  std::vector<Input> script_;
  std::size_t next_ = 0;
};

PageFrame::PageFrame(Viewer* viewer) : viewer_(viewer) {
  Rect area;
  GetWorkArea(&area);
  SetCreateParams(Text(u"pageview"), area.x, area.y, area.width, area.height, 0, nullptr, nullptr);
}

int PageFrame::Paint() {
  const int w = Size().x;
  if (CurrentDC() != nullptr) {
    auto text = [](const String& s) { return std::u16string(s.Text(), s.CharCount()); };
    winhost::PaintTitleStrip(CurrentDC(), RECT{0, 0, w, kBarHeight}, kBar, kWhite,
                             {text(viewer_->Status()), u"", text(viewer_->ZoomText())});
  }
  viewer_->PaintPage(*this);
  return 1;
}

int PageFrame::OnKeyDown(WPARAM key, LPARAM) {
  if (viewer_->Key(static_cast<int>(key))) viewer_->FeedNext();
  return 1;
}

int PageFrame::OnChar(WPARAM character, LPARAM) {
  if (viewer_->Character(static_cast<char16_t>(character))) viewer_->FeedNext();
  return 1;
}

int PageFrame::OnStartScript(WPARAM, LPARAM) {
  viewer_->FeedNext();
  return 1;
}

bool InstallFace(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return !bytes.empty() && AddFontMemoryResourceW(bytes.data(), static_cast<DWORD>(bytes.size()),
                                                  u"Tahoma") != nullptr;
}

// The substitute fonts are built beside the program.
String FontsDirectory(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) program = fs::absolute(fs::path(argv0), error);
  return Wide((program.parent_path() / "fonts").string() + "/");
}

void Feed(winhost::InputFeed& feed, const Input& in) {
  if (in.quit) {
    feed.Chord(VK_CONTROL, 'Q', u"q");
    return;
  }
  feed.Key(in.key, in.text);
}

int RunHeadless(const String& path, std::vector<Input> script, const std::string& out,
                const std::string& frames) {
  winhost::HeadlessBackend host;
  winhost::Start(&host);
  int result = 0;
  {
    Viewer viewer;
    std::shared_ptr<winhost::InputFeed> input = winhost::FeedFor(host);
    viewer.feed = [input](const Input& in) { Feed(*input, in); };
    if (!frames.empty()) {
      viewer.snapshot = [&](int keysDone) {
        if (!host.SavePng(frames + "-" + std::to_string(keysDone) + ".png")) result = 4;
      };
    }
    result = viewer.Build(path, std::move(script));
    if (result == 0) {
      if (viewer.App().Run() != 0) result = 3;
      if (result == 0 && !host.SavePng(out)) result = 4;
    }
  }
  winhost::Stop();
  return result;
}

int RunSdl(const String& path, std::vector<Input> script, const std::string& out) {
  winhost::ScreenConfig config;
  auto sdl = winhost::StartSdl(config, winhost::SdlOptions{2, "pageview"}, "pageview");
  if (!sdl) return 77;
  int result = 0;
  {
    Viewer viewer;
    std::shared_ptr<winhost::InputFeed> input = winhost::FeedFor(*sdl);
    if (!script.empty()) viewer.feed = [input](const Input& in) { Feed(*input, in); };
    result = viewer.Build(path, std::move(script));
    if (result == 0) {
      winhost::PresentScreen();
      if (viewer.App().Run() != 0) result = 3;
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

int Usage() {
  std::fprintf(stderr,
               "usage: pageview [--ui-face FONT] FILE.pdf "
               "[--headless OUT.png [--frames PREFIX] | --sdl OUT.png] [--keys KEYS]\n"
               "       KEYS: n p h e (pages), i o + - (zoom), l r u d (scroll)\n");
  return 1;
}

}  // namespace

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string file, headless, sdl, frames, keys;
  bool keysGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      if (!file.empty()) return Usage();
      file = a;
      continue;
    }
    if (i + 1 >= args.size()) return Usage();
    const std::string& value = args[++i];
    if (a == "--ui-face") {
      if (!InstallFace(value.c_str())) {
        std::fprintf(stderr, "pageview: cannot install %s\n", value.c_str());
        return 1;
      }
    } else if (a == "--headless") {
      headless = value;
    } else if (a == "--sdl") {
      sdl = value;
    } else if (a == "--frames") {
      frames = value;
    } else if (a == "--keys") {
      keys = value;
      keysGiven = true;
    } else {
      return Usage();
    }
  }
  if (file.empty()) return Usage();
  if (!headless.empty() && !sdl.empty()) return Usage();
  if (!frames.empty() && headless.empty()) return Usage();
  if (keysGiven && headless.empty() && sdl.empty()) return Usage();
  std::vector<Input> script;
  // A scripted run ends by itself (Ctrl+Q after the keys); on screen the
  // user ends it.
  if ((!headless.empty() || !sdl.empty()) && !ParseKeys(keys, &script)) return Usage();

  StartDocumentEngine(FontsDirectory(argv[0]));
  const String path = Wide(file);
  if (!headless.empty()) return RunHeadless(path, std::move(script), headless, frames);
  return RunSdl(path, std::move(script), sdl);
}

}  // namespace pageview

int main(int argc, char** argv) { return pageview::Main(argc, argv); }
