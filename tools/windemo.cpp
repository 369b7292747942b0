// A small program of the window system: a main window with a button and a
// scrolling list, and an owned popup. Taps change the button and scroll the
// list, the key X marks the popup, Q quits.
//
//   windemo                         on screen (SDL), until the window closes
//   windemo --headless OUT.png      runs the self-test input headless, writes the screen
//   windemo --sdl OUT.png           runs the same input through SDL's event queue and
//                                   writes a screenshot of the host window
// Exit code 77: no display for SDL.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win_headless.h"
#include "platform/win_host.h"
#include "platform/win_sdl.h"
#include "platform/win_user.h"

namespace {

constexpr COLORREF kMainColor = RGB(200, 200, 200);
constexpr COLORREF kButtonColor = RGB(0, 0, 200);
constexpr COLORREF kPressedColor = RGB(0, 180, 0);
constexpr COLORREF kRowA = RGB(255, 255, 255);
constexpr COLORREF kRowB = RGB(150, 150, 255);
constexpr COLORREF kNewRow = RGB(255, 0, 255);
constexpr COLORREF kPopupColor = RGB(255, 230, 0);
constexpr COLORREF kMarkColor = RGB(220, 0, 0);

struct Demo {
  HWND main = nullptr, button = nullptr, list = nullptr, popup = nullptr;
  bool pressed = false;
  int scrolled = 0;
  bool marked = false;
};
Demo g_demo;

void Fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void PaintWindow(HWND hwnd, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  if (hwnd == g_demo.main) {
    Fill(dc, client, kMainColor);
  } else if (hwnd == g_demo.button) {
    Fill(dc, client, g_demo.pressed ? kPressedColor : kButtonColor);
  } else if (hwnd == g_demo.list) {
    // Rows 10 pixels high; rows that scrolled in are new.
    for (int y = 0; y < client.bottom; y += 10) {
      RECT row = {0, y, client.right, y + 10};
      COLORREF c = (y / 10) % 2 ? kRowB : kRowA;
      if (g_demo.scrolled && y >= client.bottom - 10 * g_demo.scrolled) c = kNewRow;
      Fill(dc, row, c);
    }
  } else if (hwnd == g_demo.popup) {
    Fill(dc, client, kPopupColor);
    if (g_demo.marked) Fill(dc, RECT{0, 0, client.right, 8}, kMarkColor);
  }
}

LRESULT DemoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintWindow(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONUP:
      if (hwnd == g_demo.button) {
        g_demo.pressed = !g_demo.pressed;
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
      } else if (hwnd == g_demo.list) {
        ++g_demo.scrolled;
        ScrollWindowEx(hwnd, 0, -10, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
      }
      return 0;
    case WM_CHAR:
      if (wParam == 'x' || wParam == 'X') {
        g_demo.marked = true;
        InvalidateRect(g_demo.popup, nullptr, FALSE);
      } else if (wParam == 'q' || wParam == 'Q') {
        PostQuitMessage(0);
      }
      return 0;
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

bool BuildScene() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DemoProc;
  wc.lpszClassName = u"WinDemo";
  RegisterClassW(&wc);
  RECT wa;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
  g_demo.main =
      CreateWindowExW(0, u"WinDemo", u"Demo", WS_POPUP | WS_VISIBLE, wa.left, wa.top,
                      wa.right - wa.left, wa.bottom - wa.top, nullptr, nullptr, nullptr, nullptr);
  g_demo.button = CreateWindowExW(0, u"WinDemo", u"Button", WS_CHILD | WS_VISIBLE, 20, 20, 80, 40,
                                  g_demo.main, nullptr, nullptr, nullptr);
  g_demo.list = CreateWindowExW(0, u"WinDemo", u"List", WS_CHILD | WS_VISIBLE, 20, 80, 200, 120,
                                g_demo.main, nullptr, nullptr, nullptr);
  g_demo.popup = CreateWindowExW(0, u"WinDemo", u"Popup", WS_POPUP | WS_BORDER | WS_VISIBLE, 120,
                                 200, 100, 80, g_demo.main, nullptr, nullptr, nullptr);
  return g_demo.main && g_demo.button && g_demo.list && g_demo.popup;
}

int Loop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  int code = static_cast<int>(msg.wParam);
  // Paint what is still pending so the last picture is complete.
  MSG paint;
  while (PeekMessageW(&paint, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&paint);
  return code;
}

// The self-test input, in screen coordinates: tap the button, tap the list
// twice, type x, then q.
struct Step {
  int kind;  // 0 tap, 1 key
  int x, y;
  int key;
  const char16_t* text;
};
constexpr Step kSteps[] = {
    {0, 60, 66, 0, nullptr}, {0, 100, 156, 0, nullptr}, {0, 100, 156, 0, nullptr},
    {1, 0, 0, 'X', u"x"},    {1, 0, 0, 'Q', u"q"},
};

bool WriteShot(const std::string& path, const std::vector<std::uint32_t>& px, int w, int h) {
  return winhost::WritePng(path, px.data(), w, h, w);
}

int RunHeadless(const std::string& out) {
  winhost::HeadlessBackend host;
  winhost::Start(&host);
  if (!BuildScene()) return 2;
  for (const Step& s : kSteps) {
    if (s.kind == 0) {
      host.Tap(s.x, s.y);
    } else {
      host.Key(s.key, s.text);
    }
  }
  int code = Loop();
  if (code != 0) return 3;
  bool ok = host.SavePng(out);
  winhost::Stop();
  return ok ? 0 : 4;
}

int RunSdl(const std::string& out) {
  winhost::ScreenConfig config;
  auto sdl = winhost::SdlBackend::Create(config);
  if (!sdl) return 77;
  winhost::Start(sdl.get(), config);
  if (!BuildScene()) return 2;
  winhost::PresentScreen();
  for (const Step& s : kSteps) {
    if (s.kind == 0) {
      sdl->PushTap(s.x, s.y);
    } else {
      sdl->PushKey(s.key, s.text);
    }
  }
  int code = Loop();
  int result = code == 0 ? 0 : 3;
  if (!out.empty()) {
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    if (!sdl->Screenshot(&px, &w, &h) || !WriteShot(out, px, w, h)) result = 4;
  }
  winhost::Stop();
  return result;
}

int RunInteractive() {
  winhost::ScreenConfig config;
  auto sdl = winhost::SdlBackend::Create(config);
  if (!sdl) {
    std::fprintf(stderr, "windemo: no display\n");
    return 77;
  }
  winhost::Start(sdl.get(), config);
  if (!BuildScene()) return 2;
  int code = Loop();
  winhost::Stop();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--headless") == 0) return RunHeadless(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--sdl") == 0) return RunSdl(argv[2]);
  if (argc == 1) return RunInteractive();
  std::fprintf(stderr, "usage: windemo [--headless OUT.png | --sdl OUT.png]\n");
  return 1;
}
