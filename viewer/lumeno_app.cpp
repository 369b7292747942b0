#include "viewer/lumeno_app.h"

#include <cstdlib>

#include "controls/builtin_image.h"
#include "controls/splash.h"
#include "foundation/factory_registry.h"
#include "foundation/file_path.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "pdf/syntax/pdf_save_record.h"
#include "platform/win_file.h"
#include "platform/win_gdi.h"
#include "platform/win_sync.h"
#include "toolkit/gui_fonts.h"
#include "viewer/app_settings.h"
#include "viewer/engine_start.h"
#include "viewer/main_window.h"

constinit const String kLumenoVersion(String::kBorrow, u"v2.3");
constinit const String kLumenoCaption(String::kBorrow, u"Lumeno2");

namespace {

constexpr DWORD kFirstPathBuffer = 260;
constexpr DWORD kLongestPath = 32768;

// The lock that lets one start at a time look for a running copy and, when
// there is none, become it: two starts at once would each find no window.
constexpr char16_t kRunningCopyLock[] = u"LumenoRunningCopy";
// How long a start waits for another one to show its window. A start that
// holds the lock only makes its window, so this is ample; past it the start
// looks anyway (a holder kept waiting by a silent copy: this start then
// waits for that copy itself).
constexpr DWORD kRunningCopyWaitMs = 20000;

// A running copy took the connection but did not answer in time.
constinit const String kNoAnswerText(
    String::kBorrow,
    u"Lumeno2 is already running but does not answer. Try again when it responds, or end it.");

// Held from the look for a running copy until this start's window stands
// (its loop then answers the next start), or the start has handed its file
// over.
class RunningCopyLock {
 public:
  RunningCopyLock() : handle_(CreateMutexW(nullptr, FALSE, kRunningCopyLock)) {
    held_ = handle_ != nullptr && WaitForSingleObject(handle_, kRunningCopyWaitMs) == WAIT_OBJECT_0;
  }
  ~RunningCopyLock() { Release(); }
  void Release() {
    if (held_) ReleaseMutex(handle_);
    if (handle_ != nullptr) CloseHandle(handle_);
    held_ = false;
    handle_ = nullptr;
  }
  RunningCopyLock(const RunningCopyLock&) = delete;
  RunningCopyLock& operator=(const RunningCopyLock&) = delete;

 private:
  HANDLE handle_;
  bool held_ = false;
};

// Sends the path to the running copy's window with the hand-over mark; the
// registry value alone would be overwritten by a start that comes at once.
// True when the window took it.
bool SendHandOver(HWND other, const String& path) {
  COPYDATASTRUCT data = {GM_HANDOVER, static_cast<DWORD>(path.CharCount()) * 2,
                         const_cast<char16_t*>(path.Text())};
  return SendMessageW(other, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) != 0;
}

// Whether the last call to another copy failed for want of its answer: the
// copy took the connection but stayed silent (ERROR_TIMEOUT), or this start
// was asked to end while it waited (ERROR_CANCELLED).
bool Unanswered() {
  const DWORD error = GetLastError();
  return error == ERROR_TIMEOUT || error == ERROR_CANCELLED;
}

// The file system's separator; a backslash is a character of a name.
bool IsSeparator(char16_t c) { return c == u'/'; }

// The running program's full path; empty when it cannot be had.
String ProgramPath() {
  for (DWORD size = kFirstPathBuffer; size <= kLongestPath; size *= 2) {
    auto* buffer = static_cast<char16_t*>(std::malloc(size * sizeof(char16_t)));
    if (buffer == nullptr) return String();
    const DWORD n = GetModuleFileNameW(nullptr, buffer, size);
    if (n == 0) {
      std::free(buffer);
      return String();
    }
    if (n < size) {
      String path;
      path.AssignWStr(buffer);
      std::free(buffer);
      return path;
    }
    std::free(buffer);  // cut short: try a larger buffer
  }
  return String();
}

// The screen's depth, as a bitmap compatible with it tells.
int DisplayDepth() {
  HDC dc = GetDC(nullptr);
  int depth = 0;
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 10, 10);
  BITMAP info;
  if (bitmap != nullptr && GetObjectW(bitmap, sizeof info, &info) != 0)
    depth = info.bmBitsPixel;
  else
    depth = GetDeviceCaps(dc, BITSPIXEL);
  if (bitmap != nullptr) DeleteObject(bitmap);
  ReleaseDC(nullptr, dc);
  return depth;
}

}  // namespace

String ProgramDirectory(const String& programPath) {
  const String folder = PathFolder(programPath);
  if (folder.IsEmpty()) return String(u"./", -1, 0);
  return PathJoin(folder, String());
}

String HandOverPath(const String& commandLine) {
  if (commandLine.IsEmpty() || IsSeparator(commandLine[0])) return commandLine;
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return commandLine;
  auto* buffer = static_cast<char16_t*>(std::malloc(needed * sizeof(char16_t)));
  if (buffer == nullptr) return commandLine;
  const DWORD n = GetCurrentDirectoryW(needed, buffer);
  String path;
  if (n == 0 || n >= needed) {
    std::free(buffer);
    return commandLine;
  }
  path.AssignWStr(buffer);
  std::free(buffer);
  if (path.IsEmpty() || !IsSeparator(path[path.CharCount() - 1])) path.AppendWStr(u"/");
  path.Append(commandLine);
  return path;
}

// ---- LumenoApp ----

LumenoApp::LumenoApp() = default;

LumenoApp::~LumenoApp() { DeleteWindow(splash_); }

LumenoWnd* LumenoApp::MainFrame() const { return static_cast<LumenoWnd*>(mainWindow_); }

int LumenoApp::Init(HINSTANCE instance) {
  if (GApplication::Init(instance) != 1) return 0;
  GlobalSettings.SetInteger(SectionQuality, KeyDeviceBitsPerPixel, DisplayDepth());

  auto* frame = new LumenoWnd;
  if (frame == nullptr) return kStatusOutOfMemory;

  // One running copy: the other's main window is found by its class. A copy
  // that takes the connection but does not answer runs all the same: this
  // start says so and ends rather than run beside it (and ends without a
  // word when it is asked to end while it waits).
  RunningCopyLock lock;
  String className;
  frame->GetClassName(className);
  SetLastError(ERROR_SUCCESS);
  HWND other = FindWindowW(className.Text(), nullptr);
  bool answered = other != nullptr || !Unanswered();
  if (other != nullptr) {
    SetLastError(ERROR_SUCCESS);
    answered = SetForegroundWindow(other) || !Unanswered();
    if (answered) {
      SetActiveWindow(other);
      const String path = HandOverPath(GetCommandLineFile());
      WriteRegistryString(kRegFileNameFromCmdLine, path);
      SetLastError(ERROR_SUCCESS);
      answered = SendHandOver(other, path) || !Unanswered();
    }
  }
  if (other != nullptr || !answered) {
    const bool silent = !answered && GetLastError() == ERROR_TIMEOUT;
    delete frame;
    lock.Release();
    if (silent) MessageBoxW(nullptr, kNoAnswerText.Text(), kLumenoCaption.Text(), MB_OK);
    return kStatusInvalid;
  }
  // Saves cut off when the program last ended (killed, or the power gone)
  // are finished, or taken back, before any file is opened.
  PdfSaveRecord::RecoverAll();

  Rect area;
  int r = GWindow::GetWorkArea(&area);
  if (r != 1) {
    delete frame;
    return r;
  }
  HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(kMainIconResource));
  frame->SetCreateParams(kLumenoCaption, area.x, area.y, area.width, area.height, 0, icon, nullptr);
  frame->SetTitle(kLumenoCaption);
  r = CreateWindow(frame);
  if (r != 1) {
    DeleteWindow(frame);
    return r;
  }

  // Missing counts as on, as for the view's own reading of the value.
  std::int32_t splashSetting = 1;
  const bool showSplash = !ReadRegistryNumber(*this, kRegShowSplash, &splashSetting) ||
                          splashSetting != 0;
  // The picture is decoded only when it is to be shown.
  if (showSplash)
    splash_ = new GImageSplash(0, 0, kSplashSize, kSplashSize, frame,
                               GetBuiltinImage(BuiltinImage::kSplash));
  if (splash_ != nullptr) {
    ShowArrowCursor();
    CreateWindow(splash_);
    // Shown over the main window but the application's: it goes when the
    // application says, not with the main window.
    frame->Disown(splash_);
    splash_->Show(1);
    PostDelayed(splash_, WM_TIMER, 0, 0, kSplashMilliseconds);
  }

  r = SetMainWindow(frame);
  if (r != 1) {
    DeleteWindow(frame);
    return r;
  }
  r = frame->CreateChildren();
  if (r != 1) {
    mainWindow_ = nullptr;
    DeleteWindow(frame);
    return r;
  }
  frame->Show(1);
  SetForegroundWindow(frame->Handle());
  SetActiveWindow(frame->Handle());
  return 1;
}

int LumenoApp::Exit() {
  if (mainWindow_ != nullptr) mainWindow_->DestroyChildren();
  return GApplication::Exit();
}

int LumenoApp::Run() {
  ShowArrowCursor();
  int code = 0;
  if (mainWindow_ != nullptr && mainWindow_->OnStartup(0, 0) == 1) code = GApplication::Run();
  if (splash_ != nullptr) {
    splash_->Show(0);
    DeleteWindow(splash_);
  }
  return code;
}

// ---- the program entry ----

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  auto* dispatcher = new Dispatcher;
  auto* app = new LumenoApp;
  if (dispatcher == nullptr || app == nullptr) {
    MessageBoxW(nullptr, u"Bad initialization", u"Bad initialization", MB_OK);
    delete app;
    delete dispatcher;
    return 0;
  }
  if (commandLine != nullptr) {
    String text;
    text.AssignWStr(commandLine);
    app->SetCommandLineFile(text);
  }

  const String programPath = ProgramPath();
  GlobalSettings.SetBoolean(SectionInterface, KeyFlashLed, true);
  GlobalSettings.SetText(SectionSystem, KeyFullApplicationRunName, programPath);
  const String directory = ProgramDirectory(programPath);
  // Embedded TrueType fonts are written out to be installed: into the
  // user's private temporary directory, as the program's own may be shared
  // and read-only.
  char16_t temporary[kFirstPathBuffer * 4];
  const DWORD n = GetTempPathW(sizeof temporary / sizeof temporary[0], temporary);
  if (n > 0 && n < sizeof temporary / sizeof temporary[0]) {
    String dir;
    dir.AssignWStr(temporary);
    GlobalSettings.SetText(SectionFontSystem, KeyDirToPlaceEmbeddedTT, dir);
  }
  RegisterGuiFonts();
  RegisterStreamKinds();
  String fonts(directory);
  fonts.AppendWStr(u"fonts/");
  StartDocumentEngine(fonts);

  int code = 0;
  if (app->Init(instance) == 1) {
    code = app->Run();
  } else {
    app->Exit();
  }
  delete dispatcher;
  delete app;
  ShowArrowCursor();
  return code;
}
