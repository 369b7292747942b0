// A second process for the tests of the window system's peer channel: one
// copy serves a main window, another finds it, raises it and posts to it.
//
//   platform_peer serve DIR CLASS   a headless copy with a window of CLASS;
//                                   prints what reaches it, ends on WM_USER+2
//   platform_peer find DIR CLASS    finds the window of CLASS in another copy
//                                   and talks to it; prints each answer
//   platform_peer stale DIR         opens the channel and dies without closing it
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "platform/win_headless.h"
#include "platform/win_host.h"
#include "platform/win_user.h"

namespace {

constexpr UINT kNote = WM_USER + 1;
constexpr UINT kQuit = WM_USER + 2;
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
  if (hwnd == g_main && message == kNote) {
    std::printf("NOTE %llu %lld\n", static_cast<unsigned long long>(wParam),
                static_cast<long long>(lParam));
    std::fflush(stdout);
    return 0;
  }
  if (hwnd == g_main && message == kQuit) {
    std::printf("ACTIVE %s\n", GetActiveWindow() == g_main ? "main" : "other");
    PostQuitMessage(0);
    return 0;
  }
  if (message >= WM_USER) {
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
  std::printf("POST %d\n", PostMessageW(h, kNote, 12345, -7) ? 1 : 0);
  std::printf("POSTWIDE %d\n",
              PostMessageW(h, kNote, static_cast<WPARAM>(0xFFFFFFFFFFull), INT64_MIN) ? 1 : 0);
  SetLastError(0);
  const BOOL system = PostMessageW(h, WM_CLOSE, 0, 0);
  std::printf("SYSTEM %d %u\n", system ? 1 : 0, GetLastError());
  std::printf("QUIT %d\n", PostMessageW(h, kQuit, 0, 0) ? 1 : 0);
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
  std::fprintf(stderr, "usage: platform_peer serve|find DIR CLASS | stale DIR\n");
  return 1;
}
