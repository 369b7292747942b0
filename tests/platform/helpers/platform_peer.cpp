// A second process for the tests of the window system's peer channel: one
// copy serves a main window, another finds it, raises it and hands it data.
//
//   platform_peer serve DIR CLASS   a headless copy with a window of CLASS;
//                                   prints what reaches it, ends on the data
//                                   marked kQuit
//   platform_peer find DIR CLASS    finds the window of CLASS in another copy
//                                   and talks to it; prints each answer
//   platform_peer stale DIR         opens the channel and dies without closing it
//   platform_peer hold DIR NAME MS  takes the named mutex and holds it MS;
//                                   prints when it has it and when it let go
//   platform_peer ask DIR CLASS N   once DIR holds N sockets (its own among
//                                   them), looks for a window of CLASS in
//                                   the other copies, with termination
//                                   signals caught; prints ASKING, then
//                                   ASKED, 1 when found, and GetLastError
//   platform_peer close DIR LOOP    termination signals are a close request;
//                                   a main window prints its close, while the
//                                   program waits (real time) in LOOP: main
//                                   (the message loop), box (a message box),
//                                   pump (long work that only peeks) or slow
//                                   (the close itself asks with a message box)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/win_headless.h"
#include "platform/win_host.h"
#include "platform/win_sync.h"
#include "platform/win_user.h"

namespace {

constexpr UINT kNote = WM_USER + 1;
// The marks (dwData) of the data handed over.
constexpr ULONG_PTR kText = 7;
constexpr ULONG_PTR kQuit = 9;
// Bounds on waiting for the other process, counted in rounds.
constexpr int kServeRounds = 600;
constexpr int kServeRoundMs = 100;
constexpr int kFindTries = 400;
constexpr int kFindPauseMs = 25;

std::u16string Wide(const char* s) {
  std::u16string out;
  for (; *s; ++s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
  return out;
}

HWND g_main = nullptr;

LRESULT ServeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == g_main && message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data->dwData == kQuit) {
      std::printf("ACTIVE %s\n", GetActiveWindow() == g_main ? "main" : "other");
      PostQuitMessage(0);
      return TRUE;
    }
    if (data->dwData != kText) return FALSE;
    std::string text(static_cast<const char*>(data->lpData), data->cbData);
    // A long one by its ends.
    if (text.size() > 32) text = text.substr(0, 1) + "..." + text.substr(text.size() - 1);
    std::printf("DATA %llu %u [%s]\n", static_cast<unsigned long long>(data->dwData), data->cbData,
                text.c_str());
    std::fflush(stdout);
    return TRUE;
  }
  if (message == WM_CLOSE || message >= WM_USER) {
    std::printf("STRAY %u\n", message);
    std::fflush(stdout);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

int Serve(const std::string& dir, const char* cls) {
  winhost::HeadlessBackend host;
  winhost::Start(&host);
  if (!winhost::EnablePeerChannel(dir)) return 2;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ServeProc;
  std::u16string name = Wide(cls);
  wc.lpszClassName = name.c_str();
  RegisterClassW(&wc);
  wc.lpszClassName = u"PeerOther";
  RegisterClassW(&wc);
  g_main = CreateWindowExW(0, name.c_str(), u"Main", WS_POPUP | WS_VISIBLE, 0, 26, 240, 294,
                           nullptr, nullptr, nullptr, nullptr);
  // Another window is in front, so that a raise shows.
  HWND other = CreateWindowExW(0, u"PeerOther", u"Other", WS_POPUP | WS_VISIBLE, 0, 26, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
  if (!g_main || !other || GetActiveWindow() != other) return 3;
  std::printf("READY\n");
  std::fflush(stdout);
  int rounds = 0;
  std::function<void()> wait = [&] {
    winhost::WaitForPeerRequest(kServeRoundMs);
    if (++rounds < kServeRounds) host.AddStep(wait);
  };
  host.AddStep(wait);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  std::printf("RAISES %d\n", host.Raises());
  int code = static_cast<int>(msg.wParam);
  winhost::Stop();
  return code;
}

int Find(const std::string& dir, const char* cls) {
  winhost::HeadlessBackend host;
  winhost::Start(&host);
  if (!winhost::EnablePeerChannel(dir)) return 2;
  std::u16string name = Wide(cls);
  std::printf("MISSING %s\n", FindWindowW(u"NoSuchClassAnywhere", nullptr) ? "found" : "none");
  HWND h = nullptr;
  for (int i = 0; i < kFindTries && !h; ++i) {
    h = FindWindowW(name.c_str(), nullptr);
    if (!h) std::this_thread::sleep_for(std::chrono::milliseconds(kFindPauseMs));
  }
  std::printf("FOUND %d\n", h ? 1 : 0);
  if (!h) return 4;
  std::printf("SAME %d\n", FindWindowW(name.c_str(), nullptr) == h ? 1 : 0);
  std::printf("TITLED %d %d\n", FindWindowW(name.c_str(), u"Main") ? 1 : 0,
              FindWindowW(name.c_str(), u"Elsewhere") ? 1 : 0);
  std::printf("ISWINDOW %d\n", IsWindow(h) ? 1 : 0);
  std::printf("RAISE %d\n", SetForegroundWindow(h) ? 1 : 0);
  // Nothing is posted into another copy, and only WM_COPYDATA is sent.
  for (UINT message : {kNote, WM_CLOSE}) {
    SetLastError(0);
    const BOOL posted = PostMessageW(h, message, 12345, -7);
    std::printf("POST %d %u\n", posted ? 1 : 0, GetLastError());
  }
  SetLastError(0);
  const LRESULT sent = SendMessageW(h, kNote, 1, 2);
  std::printf("SEND %d %u\n", static_cast<int>(sent), GetLastError());
  auto hand = [&](ULONG_PTR mark, const std::string& bytes) {
    COPYDATASTRUCT data = {mark, static_cast<DWORD>(bytes.size()), const_cast<char*>(bytes.data())};
    return static_cast<int>(SendMessageW(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
  };
  std::printf("COPY %d\n", hand(kText, "two words"));
  std::printf("COPYEMPTY %d\n", hand(kText, ""));
  std::string large(100000, 'x');
  large.front() = '<';
  large.back() = '>';
  std::printf("COPYLARGE %d\n", hand(kText, large));
  std::printf("REFUSED %d\n", hand(kText + 1, "not taken"));
  std::printf("QUIT %d\n", hand(kQuit, ""));
  std::fflush(stdout);
  winhost::Stop();
  return 0;
}

int Hold(const std::string& dir, const char* name, int ms) {
  winhost::HeadlessBackend host;
  winhost::Start(&host);
  if (!winhost::EnablePeerChannel(dir)) return 2;
  std::u16string wide = Wide(name);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
  if (!mutex || WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) return 3;
  std::printf("HELD\n");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  std::printf("LET GO\n");
  std::fflush(stdout);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  winhost::Stop();
  return 0;
}

int Ask(const std::string& dir, const char* cls, int sockets) {
  if (!winhost::CloseOnSignals()) return 5;
  winhost::HeadlessBackend host;
  winhost::Start(&host);
  if (!winhost::EnablePeerChannel(dir)) return 2;
  auto count = [&] {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      n += e.path().extension() == ".sock" ? 1 : 0;
    return n;
  };
  for (int i = 0; i < kFindTries && count() < sockets; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(kFindPauseMs));
  std::printf("ASKING\n");
  std::fflush(stdout);
  std::u16string name = Wide(cls);
  SetLastError(0);
  const HWND h = FindWindowW(name.c_str(), nullptr);
  std::printf("ASKED %d %u\n", h ? 1 : 0, GetLastError());
  std::fflush(stdout);
  winhost::Stop();
  return 0;
}

std::string g_loop;

LRESULT CloseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_CLOSE) return DefWindowProcW(hwnd, message, wParam, lParam);
  std::printf("CLOSE in %s\n", g_loop.c_str());
  std::fflush(stdout);
  if (g_loop == "slow") {
    // A close that takes its time: it waits for the user.
    const int answer = MessageBoxW(hwnd, u"Keep the changes?", u"Closing", MB_OKCANCEL);
    std::printf("ASKED %d\n", answer);
    std::fflush(stdout);
  }
  DestroyWindow(hwnd);
  PostQuitMessage(0);
  return 0;
}

int Close(const std::string& dir, const std::string& loop) {
  if (!winhost::CloseOnSignals()) return 5;
  winhost::HeadlessBackend host;
  host.SetMessageBoxesOnScreen(true);
  winhost::Start(&host);
  if (!winhost::EnablePeerChannel(dir)) return 2;
  g_loop = loop;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = CloseProc;
  wc.lpszClassName = u"PeerClose";
  RegisterClassW(&wc);
  HWND main = CreateWindowExW(0, u"PeerClose", u"Main", WS_POPUP | WS_VISIBLE, 0, 26, 240, 294,
                              nullptr, nullptr, nullptr, nullptr);
  if (!main) return 3;
  // Every wait of the loop waits in real time, as a host's does.
  int rounds = 0;
  std::function<void()> wait = [&] {
    winhost::WaitForPeerRequest(kServeRoundMs);
    if (++rounds < kServeRounds) host.AddStep(wait);
  };
  host.AddStep(wait);
  std::printf("READY\n");
  std::fflush(stdout);
  MSG msg = {};
  if (loop == "box") {
    std::printf("BOX %d\n", MessageBoxW(main, u"Waiting", u"Box", MB_OK));
  } else if (loop == "pump") {
    bool quit = false;
    for (int i = 0; i < kServeRounds * kServeRoundMs / 10 && !quit; ++i) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          quit = true;
          break;
        }
        DispatchMessageW(&msg);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::printf("PUMPED %d\n", quit ? 1 : 0);
    // The pump took the quit: a loop outside would end on it at once.
    if (quit) PostQuitMessage(0);
  }
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  std::printf("ENDED %d\n", IsWindow(main) ? 0 : 1);
  std::fflush(stdout);
  winhost::Stop();
  return 0;
}

int Stale(const std::string& dir) {
  winhost::HeadlessBackend host;
  winhost::Start(&host);
  if (!winhost::EnablePeerChannel(dir)) return 2;
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "serve") == 0) return Serve(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "find") == 0) return Find(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "stale") == 0) return Stale(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "hold") == 0)
    return Hold(argv[2], argv[3], std::atoi(argv[4]));
  if (argc == 4 && std::strcmp(argv[1], "close") == 0) return Close(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "ask") == 0)
    return Ask(argv[2], argv[3], std::atoi(argv[4]));
  std::fprintf(stderr,
               "usage: platform_peer serve|find DIR CLASS | stale DIR | hold DIR NAME MS | "
               "close DIR LOOP | ask DIR CLASS N\n");
  return 1;
}
