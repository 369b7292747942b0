#include "viewer/main_window.h"

#include <cstring>
#include <string>

#include "toolkit/application.h"
#include "viewer/app_settings.h"
#include "viewer/document_controller.h"
#include "viewer/lumeno_view.h"

namespace {
constinit const String kLumenoWndClass(String::kBorrow, u"_classLumenoWnd");

// Where the view is made; the first layout replaces it.
constexpr int kViewX = 10;
constexpr int kViewY = 10;
constexpr int kViewWidth = 500;
constexpr int kViewHeight = 200;

// The longest path a second start may send, in bytes.
constexpr DWORD kMaxHandOverBytes = 2 * 32768;
// A handler's answer that the platform passes on as TRUE.
constexpr int kAnswerTrue = 2;
}  // namespace

LUMENO_BEGIN_MESSAGE_MAP(LumenoWnd, GFrame)
LUMENO_ON_MESSAGE(WM_SIZE, &LumenoWnd::OnSize)
LUMENO_ON_MESSAGE(WM_SETFOCUS, &LumenoWnd::OnSetFocus)
LUMENO_ON_MESSAGE(GM_HANDOVER, &LumenoWnd::OpenCommandLineFile)
LUMENO_ON_MESSAGE(WM_COPYDATA, &LumenoWnd::OnCopyData)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoWnd, kLumenoWndClass)

int LumenoWnd::CreateChildren() {
  GApplication* app = GetApplication();
  if (app == nullptr) return 0;
  view_ = new LumenoView(kViewX, kViewY, kViewWidth, kViewHeight, this);
  if (view_ == nullptr) return 0;
  app->CreateWindow(view_);
  controller_ = new DocumentController;
  if (controller_ == nullptr) return 0;
  int r = view_->CreateChildren();
  if (r != 1) return r;
  view_->ConnectProgress(controller_);
  r = view_->AttachDocument(controller_);
  if (r != 1) return r;
  OnSize(0, 0);
  view_->InstallShortcuts(this);
  view_->Show(1);
  return 1;
}

int LumenoWnd::DestroyChildren() {
  // The view goes before the controller: its teardown still saves the
  // bookmarks through it.
  if (view_ != nullptr) {
    view_->DestroyChildren();
    DeleteWindow(view_);
  }
  delete controller_;
  controller_ = nullptr;
  return 1;
}

int LumenoWnd::OnStartup(WPARAM a, LPARAM b) {
  return view_ != nullptr ? view_->OnStartup(a, b) : 0;
}

int LumenoWnd::OnSize(WPARAM, LPARAM) {
  Rect client;
  GetClientRect(&client);
  if (view_ != nullptr) view_->Relayout(0, 0, client.width, client.height);
  return 1;
}

int LumenoWnd::OnSetFocus(WPARAM, LPARAM) {
  if (view_ != nullptr) view_->SetFocus();
  return 1;
}

int LumenoWnd::OpenCommandLineFile(WPARAM wparam, LPARAM lparam) {
  if (wparam == kHandOverRetry) {
    // A retry outdated by an open since then is dropped.
    if (lparam != handOversOpened_) return 1;
    handOverQueued_ = false;
  }
  if (view_ == nullptr) return 1;
  // Opening now would start an open inside the work in hand; the path is
  // read when the hand-over is finally handled, so the newest one wins.
  if (view_->IsBusy()) {
    if (!handOverQueued_) {
      handOverQueued_ = true;
      GWindow::PostDelayedAfter(this, GM_HANDOVER, kHandOverRetry, handOversOpened_,
                                kHandOverRetryMs);
    }
    return 1;
  }
  String path;
  if (!handOverPaths_.empty()) {
    path = std::move(handOverPaths_.front());
    handOverPaths_.pop_front();
    // The next one comes in its turn, after this open.
    if (!handOverPaths_.empty()) PostMessageW(Handle(), GM_HANDOVER, 0, 0);
  } else {
    GApplication* app = GetApplication();
    if (app == nullptr) return 1;
    app->ReadRegistryString(kRegFileNameFromCmdLine, path);
  }
  if (path.IsEmpty()) return 1;
  ++handOversOpened_;
  handOverQueued_ = false;
  view_->OpenHandedOver(path);
  return 1;
}

int LumenoWnd::OnCopyData(WPARAM, LPARAM lparam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
  if (data == nullptr || data->dwData != GM_HANDOVER || data->cbData % 2 != 0 ||
      data->cbData > kMaxHandOverBytes || (data->cbData > 0 && data->lpData == nullptr))
    return 0;
  // The units (with no terminating zero) are copied out now: the bytes are
  // the sender's only while this message is handled.
  const auto units = static_cast<std::size_t>(data->cbData / 2);
  std::u16string text(units, u'\0');
  if (units > 0) std::memcpy(text.data(), data->lpData, data->cbData);
  // A unit 0 would cut the path short: such a path is no file's.
  if (text.find(u'\0') != std::u16string::npos) return 0;
  handOverPaths_.push_back(String(text.c_str(), static_cast<int>(units), 0));
  PostMessageW(Handle(), GM_HANDOVER, 0, 0);
  return kAnswerTrue;
}
