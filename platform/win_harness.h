// What the programs on the window system share around it: the screen and
// scale from their settings, key names and the keys that type characters,
// input fed through either back end, start-up over SDL, screenshots, a
// title strip, and a private scratch directory. tkdemo, pageview and the
// viewer use it, so that input is parsed and fed in one way.
#pragma once

#include <memory>
#include <string>

#include "platform/win_headless.h"
#include "platform/win_host.h"
#include "platform/win_sdl.h"

namespace winhost {

// "portrait" (or empty or null: 240 x 320), "landscape" (320 x 240) or
// "WIDTHxHEIGHT" (160 to 4096 each). False for anything else.
bool ParseScreen(const char* text, ScreenConfig* config);
// The host window's scale, 1 to 8; null or empty: 2. False for anything else.
bool ParseScale(const char* text, int* scale);

// A key by name: RETURN (ENTER), ESCAPE (ESC), TAB, BACK, SPACE, UP, DOWN,
// LEFT, RIGHT, PRIOR, NEXT, HOME, END, DELETE, INSERT, CONTROL (CTRL), SHIFT,
// MENU (ALT), F1 to F12, a letter or digit, or a code 0xNN. -1 when unknown.
int KeyByName(const std::string& name);
// The key of a PC keyboard (US layout) that types the character, Shift
// aside: a letter or digit its own, punctuation its key; VK_PROCESSKEY for a
// character no key types.
int KeyForCharacter(char16_t c);

// Input for the running layer, in virtual screen coordinates: straight into
// the headless back end, or through SDL's event queue as the host delivers it.
class InputFeed {
 public:
  virtual ~InputFeed() = default;
  virtual void Tap(int x, int y) = 0;
  // Down at the first point, `steps` even moves, up at the last.
  virtual void Drag(int x0, int y0, int x1, int y1, int steps) = 0;
  // A key pressed and let go, typing `text` (empty: what the key types).
  virtual void Key(int virtualKey, const std::u16string& text) = 0;
  virtual void KeyDown(int virtualKey) = 0;
  virtual void KeyUp(int virtualKey) = 0;
  // The wheel turned by `notches`, positive away from the user.
  virtual void Wheel(int x, int y, int notches) = 0;
  // Every character a key of its own, each with the key that types it.
  void Type(const std::u16string& text);
  // A key with a modifier held (Ctrl+Q).
  void Chord(int modifier, int virtualKey, const std::u16string& text = std::u16string());
};
std::unique_ptr<InputFeed> FeedFor(HeadlessBackend& backend);
std::unique_ptr<InputFeed> FeedFor(SdlBackend& backend);

// An SDL back end for the screen and the layer started over it; null (with a
// line on standard error naming `program`) when there is no display.
std::unique_ptr<SdlBackend> StartSdl(const ScreenConfig& config, const SdlOptions& options,
                                     const char* program);

// The host window's picture of the screen as the user sees it, scaled down
// to the virtual screen, written as PNG.
bool SaveSdlScreen(SdlBackend& backend, const std::string& path);

// A title strip: the background, then texts at its left, in its middle and
// at its right, in Tahoma at `pixels`, cut with "..." where they meet.
struct TitleTexts {
  std::u16string left, centre, right;
};
void PaintTitleStrip(HDC dc, const RECT& strip, COLORREF background, COLORREF ink,
                     const TitleTexts& texts, int pixels = 12);

// A new directory only this user may enter, under the system's temporary
// folder, its name starting with `prefix`; empty when it cannot be made.
std::string MakePrivateDirectory(const std::string& prefix);
// Removes a directory and what it holds (no links are followed).
void RemoveDirectoryTree(const std::string& path);

}  // namespace winhost
