// The SDL2 back end of the window system: one host window showing the
// virtual screen scaled (x2 by default; fitted to the window when a window
// manager gives it another size), the mouse as the stylus, host keys
// as virtual keys with their text, the real clock, the host clipboard and
// system cursors. SDL itself stays inside platform/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win_host.h"

namespace winhost {

struct SdlOptions {
  int scale = 2;
  std::string title = "Lumeno";
};

class SdlBackend : public Backend {
 public:
  // Null when SDL cannot open a window (no display).
  static std::unique_ptr<SdlBackend> Create(const ScreenConfig& config,
                                            const SdlOptions& options = SdlOptions());
  ~SdlBackend() override;

  DWORD Now() override;
  bool Wait(bool hasTimer, DWORD nextTimerDue) override;
  void Poll() override;
  bool WantsFrames() const override { return true; }
  void Present(const std::uint32_t* pixels, int width, int height, int stride) override;
  void SetCursorShape(int cursorId) override;
  int MessageBox(const MessageBoxRecord& request) override;
  HostClipboard* Clipboard() override;
  void RaiseHostWindow() override;
  // The host window's title: the main window's text, or the options' title
  // while that is empty.
  void SetHostTitle(const std::u16string& title) override;
  std::string HostTitle() const;

  // Input pushed into SDL's own event queue, in virtual screen coordinates,
  // as the host would deliver it (tests and demos drive the window with it).
  void PushMouse(int kind, int x, int y);  // 0 down, 1 move, 2 up
  void PushTap(int x, int y);
  void PushKey(int virtualKey, const std::u16string& text = std::u16string());
  // The wheel turned with the pointer at (x, y).
  void PushWheel(int x, int y, int notches);
  // A key held down (a modifier) and let go, each on its own.
  void PushKeyDown(int virtualKey);
  void PushKeyUp(int virtualKey);
  // Answers for message boxes instead of asking the user (tests).
  void ScriptMessageBoxAnswer(int answer) { answers_.push_back(answer); }
  // What the host window shows now: width x height pixels 0x00RRGGBB.
  bool Screenshot(std::vector<std::uint32_t>* pixels, int* width, int* height);
  // Where the screen's picture lies in the host window (and the screenshot):
  // fitted to the window's size now, centred, with borders around it. Taps
  // and the pushed input go through the same rectangle.
  void Picture(int* x, int* y, int* width, int* height) const;

 private:
  struct Impl;
  explicit SdlBackend(std::unique_ptr<Impl> impl);
  bool Handle(const void* event);
  std::unique_ptr<Impl> impl_;
  std::vector<int> answers_;
};

}  // namespace winhost
