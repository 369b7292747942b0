// The window system's own drawing on a real display and headless: a main
// window, a captioned dialog with its title and OK box, then the Open dialog
// over a folder with an entry selected. Both runs write the same two
// pictures, so that the tests can compare the host window with the headless
// screen.
//
//   platform_scene --headless|--sdl FOLDER OUT [--landscape]
//     writes OUT-dialog.png and OUT-open.png and prints the host title
// Exit code 77: no display for SDL.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win_commdlg.h"
#include "platform/win_headless.h"
#include "platform/win_host.h"
#include "platform/win_sdl.h"
#include "platform/win_user.h"

namespace {

constexpr UINT_PTR kShotTimer = 1;
// The timer is set before the Open dialog exists, so this delay has to cover its opening and the
// two Down keys queued for it; a shorter one risks a picture without the selection.
constexpr UINT kShotDelayMs = 300;

HWND g_main = nullptr;
// A timer callback gets no user pointer, so RunSdl passes the back end, the picture path and the
// result through these globals. The pointer does not own the back end.
winhost::SdlBackend* g_sdl = nullptr;
std::string g_openShot;
bool g_shotOk = false;

// Both windows share this class, and only the comparison with g_main gives them different colours.
// BeginPaint and EndPaint validate the window; without them WM_PAINT would keep coming and
// PaintAll would never run dry.
LRESULT SceneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT c;
    GetClientRect(hwnd, &c);
    HBRUSH b = CreateSolidBrush(hwnd == g_main ? RGB(210, 220, 230) : RGB(255, 255, 240));
    FillRect(dc, &c, b);
    DeleteObject(b);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool Build() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = SceneProc;
  wc.lpszClassName = u"SceneWnd";
  RegisterClassW(&wc);
  RECT wa;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
  g_main = CreateWindowExW(0, u"SceneWnd", u"Scene - main", WS_POPUP | WS_VISIBLE, wa.left, wa.top,
                           wa.right - wa.left, wa.bottom - wa.top, nullptr, nullptr, nullptr,
                           nullptr);
  HWND dialog = CreateWindowExW(WS_EX_CAPTIONOKBTN, u"SceneWnd", u"Go To Page",
                                WS_CAPTION | WS_SYSMENU | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                200, 110, g_main, nullptr, nullptr, nullptr);
  return g_main && dialog;
}

// Returns once the queue is empty, so both windows have painted before the first picture is taken.
void PaintAll() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

bool WriteShot(winhost::SdlBackend* sdl, const std::string& path) {
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  // The && keeps a failed capture from writing a file.
  return sdl->Screenshot(&px, &w, &h) && winhost::WritePng(path, px.data(), w, h, w);
}

// Runs inside the Open dialog's message loop. The timer repeats until killed, so it goes first;
// Escape follows the picture, even a failed one, so that GetOpenFileNameW returns.
void ShotThenEscape(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  KillTimer(hwnd, id);
  g_shotOk = WriteShot(g_sdl, g_openShot);
  g_sdl->PushKey(VK_ESCAPE);
}

// The result only points at `folder` and `file`, so both must outlive the dialog call, and `file`
// must hold the 256 units given in nMaxFile.
OPENFILENAMEW Request(const std::u16string& folder, char16_t* file) {
  // Label and pattern alternate, each ended by a null; the literal's own terminator adds the
  // second null that closes the list.
  static const char16_t kFilter[] = u"PDF Files (*.pdf)\0*.pdf\0All files (*.*)\0*.*\0";
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = g_main;
  ofn.lpstrFilter = kFilter;
  ofn.lpstrFile = file;
  ofn.nMaxFile = 256;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  return ofn;
}

// Only ASCII survives: U+00E9 becomes one '?', a surrogate pair two.
std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

int RunHeadless(const winhost::ScreenConfig& config, const std::u16string& folder,
                const std::string& out) {
  winhost::HeadlessBackend host;
  winhost::Start(&host, config);
  if (!Build()) return 2;
  PaintAll();
  if (!host.SavePng(out + "-dialog.png")) return 4;
  char16_t file[256] = {};
  OPENFILENAMEW ofn = Request(folder, file);
  bool shot = false;
  // GetOpenFileNameW blocks, so the keys and the picture are queued beforehand as steps, in the
  // order they must happen.
  host.AddStep([&] { host.Key(VK_DOWN); });
  host.AddStep([&] { host.Key(VK_DOWN); });
  host.AddStep([&] {
    shot = host.SavePng(out + "-open.png");
    host.Key(VK_ESCAPE);
  });
  // Escape makes the call return FALSE; TRUE would mean a file was accepted, which counts as
  // failure here.
  if (GetOpenFileNameW(&ofn) || !shot) return 3;
  std::printf("TITLE %s\n", Utf8(host.HostTitle()).c_str());
  winhost::Stop();
  return 0;
}

int RunSdl(const winhost::ScreenConfig& config, const std::u16string& folder,
           const std::string& out) {
  auto sdl = winhost::SdlBackend::Create(config);
  if (!sdl) return 77;
  g_sdl = sdl.get();
  winhost::Start(sdl.get(), config);
  if (!Build()) return 2;
  PaintAll();
  if (!WriteShot(sdl.get(), out + "-dialog.png")) return 4;
  char16_t file[256] = {};
  OPENFILENAMEW ofn = Request(folder, file);
  // Nothing reads messages between here and the dialog, so both keys wait for its loop.
  sdl->PushKey(VK_DOWN);
  sdl->PushKey(VK_DOWN);
  g_openShot = out + "-open.png";
  SetTimer(g_main, kShotTimer, kShotDelayMs, ShotThenEscape);
  if (GetOpenFileNameW(&ofn) || !g_shotOk) return 3;
  std::printf("TITLE %s\n", sdl->HostTitle().c_str());
  winhost::Stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: platform_scene --headless|--sdl FOLDER OUT [--landscape]\n");
    return 1;
  }
  winhost::ScreenConfig config = winhost::ScreenConfig::Portrait();
  if (argc == 5 && std::strcmp(argv[4], "--landscape") == 0)
    config = winhost::ScreenConfig::Landscape();
  std::u16string folder;
  // The cast stops bytes from 0x80 up being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9. Each
  // byte gives one unit, with no UTF-8 decoding.
  for (const char* p = argv[2]; *p; ++p) folder.push_back(static_cast<unsigned char>(*p));
  if (std::strcmp(argv[1], "--headless") == 0) return RunHeadless(config, folder, argv[3]);
  if (std::strcmp(argv[1], "--sdl") == 0) return RunSdl(config, folder, argv[3]);
  return 1;
}
