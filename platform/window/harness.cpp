/*
 * Plays the same taps, drags, wheel turns and keys into either the headless or the SDL back end,
 * behind one set of input calls. Typed text is split into single characters, each matched to a key
 * code and handed on with its text. Around this sit parsers for screen size, scale and key names,
 * and helpers that start an SDL back end, save its picture at the virtual screen's size, paint a
 * title strip and manage a temporary directory. A feed only refers to its back end, which must
 * outlive it.
 */
#include "platform/win_harness.h"

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/png_writer.h"
#include "platform/win_font.h"
#include "platform/win_gdi.h"

namespace winhost {

namespace {

class HeadlessFeed : public InputFeed {
 public:
  explicit HeadlessFeed(HeadlessBackend& b) : b_(b) {}
  void Tap(int x, int y) override { b_.Tap(x, y); }
  void Drag(int x0, int y0, int x1, int y1, int steps) override { b_.Drag(x0, y0, x1, y1, steps); }
  void Key(int vk, const std::u16string& text) override { b_.Key(vk, text); }
  void KeyDown(int vk) override { b_.KeyDown(vk); }
  void KeyUp(int vk) override { b_.KeyUp(vk); }
  void Wheel(int x, int y, int notches) override { b_.Wheel(x, y, notches); }

 private:
  HeadlessBackend& b_;
};

class SdlFeed : public InputFeed {
 public:
  explicit SdlFeed(SdlBackend& b) : b_(b) {}
  void Tap(int x, int y) override { b_.PushTap(x, y); }
  void Drag(int x0, int y0, int x1, int y1, int steps) override {
    // With zero steps the loop below would push nothing between the first and last call; one step
    // makes it reach the end point.
    if (steps < 1) steps = 1;
    b_.PushMouse(0, x0, y0);
    // Multiplying before dividing keeps the rounding from adding up: 0 to 10 in 4 steps gives 2,
    // 5, 7, 10, so the last step is exactly the end point.
    for (int i = 1; i <= steps; ++i)
      b_.PushMouse(1, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    b_.PushMouse(2, x1, y1);
  }
  void Key(int vk, const std::u16string& text) override { b_.PushKey(vk, text); }
  void KeyDown(int vk) override { b_.PushKeyDown(vk); }
  void KeyUp(int vk) override { b_.PushKeyUp(vk); }
  void Wheel(int x, int y, int notches) override { b_.PushWheel(x, y, notches); }

 private:
  SdlBackend& b_;
};

HFONT MakeFont(int pixels) {
  LOGFONTW lf = {};
  // A negative height asks for the height of the characters, a positive one for that of the whole
  // cell.
  lf.lfHeight = -pixels;
  lf.lfWeight = FW_NORMAL;
  const char16_t face[] = u"Tahoma";
  std::memcpy(lf.lfFaceName, face, sizeof(face));
  return CreateFontIndirectW(&lf);
}

int TextWidth(HDC dc, const std::u16string& s) {
  SIZE size = {};
  GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
  return size.cx;
}

// Drops units from the end until the rest and three dots fit in room. When nothing fits, or room
// is negative, the answer is empty, without dots.
std::u16string Cut(HDC dc, const std::u16string& s, int room) {
  if (TextWidth(dc, s) <= room) return s;
  std::u16string t = s;
  while (!t.empty() && TextWidth(dc, t + u"...") > room) t.pop_back();
  return t.empty() ? std::u16string() : t + u"...";
}

// Passing on the result of remove makes nftw stop at the first entry that cannot be deleted.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

}  // namespace

bool ParseScreen(const char* text, ScreenConfig* config) {
  if (text == nullptr || text[0] == 0 || std::strcmp(text, "portrait") == 0) {
    *config = ScreenConfig::Portrait();
    return true;
  }
  if (std::strcmp(text, "landscape") == 0) {
    *config = ScreenConfig::Landscape();
    return true;
  }
  int w = 0, h = 0;
  char tail = 0;
  // The third conversion catches trailing text: "240x320" fills two values and passes, "240x320a"
  // fills three and is refused. Config is untouched on failure.
  if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w < 160 || h < 160 || w > 4096 ||
      h > 4096)
    return false;
  *config = ScreenConfig();
  config->width = w;
  config->height = h;
  return true;
}

bool ParseScale(const char* text, int* scale) {
  if (text == nullptr || text[0] == 0) {
    *scale = 2;
    return true;
  }
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // The whole text must be a number, so "3x" fails because end stops at the x.
  if (*end != 0 || v < 1 || v > 8) return false;
  *scale = static_cast<int>(v);
  return true;
}

// Full names must be in capitals, while a single letter may have either case. Answers -1 for an
// unknown name.
int KeyByName(const std::string& name) {
  static const std::map<std::string, int> kNames = {
      {"RETURN", VK_RETURN},   {"ENTER", VK_RETURN}, {"ESCAPE", VK_ESCAPE}, {"ESC", VK_ESCAPE},
      {"TAB", VK_TAB},         {"BACK", VK_BACK},    {"SPACE", VK_SPACE},   {"UP", VK_UP},
      {"DOWN", VK_DOWN},       {"LEFT", VK_LEFT},    {"RIGHT", VK_RIGHT},   {"PRIOR", VK_PRIOR},
      {"NEXT", VK_NEXT},       {"HOME", VK_HOME},    {"END", VK_END},       {"DELETE", VK_DELETE},
      {"CONTROL", VK_CONTROL}, {"CTRL", VK_CONTROL}, {"SHIFT", VK_SHIFT},   {"MENU", VK_MENU},
      {"ALT", VK_MENU},        {"INSERT", VK_INSERT},
  };
  auto it = kNames.find(name);
  if (it != kNames.end()) return it->second;
  // A lone "F" is too short for this branch and falls through to the letter key. "F5" gives 0x70 +
  // 5 - 1 = 0x74, and "F13" is refused.
  if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    char* end = nullptr;
    const long n = std::strtol(name.c_str() + 1, &end, 10);
    if (*end == 0 && n >= 1 && n <= 12) return VK_F1 + static_cast<int>(n) - 1;
    return -1;
  }
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return std::toupper(static_cast<unsigned char>(name[0]));
  if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    char* end = nullptr;
    const long v = std::strtol(name.c_str() + 2, &end, 16);
    if (*end == 0 && v > 0 && v < 256) return static_cast<int>(v);
  }
  return -1;
}

// Finds the key by US layout and does not tell whether Shift is needed: 'a' and 'A' both give
// 0x41.
int KeyForCharacter(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - u'a' + 'A';
  if (c >= u'A' && c <= u'Z') return c;
  if (c >= u'0' && c <= u'9') return c;
  // The shifted characters of the digit row, then the punctuation keys.
  static const char16_t kShiftedDigits[] = u")!@#$%^&*(";
  // The position in the string is the digit: '%' stands at index 5, so it gives the key '5'.
  for (int i = 0; i < 10; ++i)
    if (kShiftedDigits[i] == c) return '0' + i;
  struct Pair {
    const char16_t* characters;
    int vk;
  };
  static const Pair kKeys[] = {
      {u" ", VK_SPACE},      {u";:", VK_OEM_1},       {u"=+", VK_OEM_PLUS},
      {u",<", VK_OEM_COMMA}, {u"-_", VK_OEM_MINUS},   {u".>", VK_OEM_PERIOD},
      {u"/?", VK_OEM_2},     {u"`~", VK_OEM_3},       {u"[{", VK_OEM_4},
      {u"\\|", VK_OEM_5},    {u"]}", VK_OEM_6},       {u"'\"", VK_OEM_7},
      {u"\t", VK_TAB},       {u"\r\n", VK_RETURN},
  };
  for (const Pair& p : kKeys)
    for (const char16_t* k = p.characters; *k; ++k)
      if (*k == c) return p.vk;
  return VK_PROCESSKEY;
}

void InputFeed::Type(const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A character outside the Basic Multilingual Plane is one key typing
    // both of its surrogates: apart, each half would be no text at all.
    const bool pair = (text[i] & 0xFC00) == 0xD800 && i + 1 < text.size() &&
                      (text[i + 1] & 0xFC00) == 0xDC00;
    // A surrogate matches no table entry, so a pair goes out as VK_PROCESSKEY with both units as
    // its text.
    Key(KeyForCharacter(text[i]), text.substr(i, pair ? 2 : 1));
    if (pair) ++i;
  }
}

// The modifier stays down around the whole keystroke, so the back end sees it held when the key
// arrives.
void InputFeed::Chord(int modifier, int vk, const std::u16string& text) {
  KeyDown(modifier);
  Key(vk, text);
  KeyUp(modifier);
}

std::unique_ptr<InputFeed> FeedFor(HeadlessBackend& backend) {
  return std::make_unique<HeadlessFeed>(backend);
}

std::unique_ptr<InputFeed> FeedFor(SdlBackend& backend) {
  return std::make_unique<SdlFeed>(backend);
}

// The caller owns the result, while Start gets only a plain pointer to it. Null means no back end
// could be made, and Start was not called.
std::unique_ptr<SdlBackend> StartSdl(const ScreenConfig& config, const SdlOptions& options,
                                     const char* program) {
  auto sdl = SdlBackend::Create(config, options);
  if (!sdl) {
    std::fprintf(stderr, "%s: no display\n", program);
    return nullptr;
  }
  Start(sdl.get(), config);
  return sdl;
}

bool SaveSdlScreen(SdlBackend& backend, const std::string& path) {
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  if (!backend.Screenshot(&pixels, &w, &h)) return false;
  // Each screen pixel is the block of host pixels around the middle of its
  // place in the picture.
  int px = 0, py = 0, pw = 0, ph = 0;
  backend.Picture(&px, &py, &pw, &ph);
  const int sw = Screen().width, sh = Screen().height;
  // The samples below index straight into the screenshot, so the picture must lie wholly inside
  // it.
  if (pw <= 0 || ph <= 0 || px < 0 || py < 0 || px + pw > w || py + ph > h) return false;
  std::vector<std::uint32_t> screen(static_cast<std::size_t>(sw) * sh);
  // (2x + 1) * pw / (2 * sw) is the middle of pixel x in whole numbers: with sw 240 and pw 480, x
  // = 0 reads column 1 and x = 1 column 3. It stays below pw even for the last x.
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      screen[static_cast<std::size_t>(y) * sw + x] =
          pixels[static_cast<std::size_t>(py + (2 * y + 1) * ph / (2 * sh)) * w + px +
                 (2 * x + 1) * pw / (2 * sw)];
  return WritePng(path, screen.data(), sw, sh, sw);
}

void PaintTitleStrip(HDC dc, const RECT& strip, COLORREF background, COLORREF ink,
                     const TitleTexts& texts, int pixels) {
  HBRUSH brush = CreateSolidBrush(background);
  FillRect(dc, &strip, brush);
  DeleteObject(brush);
  HFONT font = MakeFont(pixels);
  // Without a font the strip keeps its background and no text.
  if (!font) return;
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, ink);
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  constexpr int kPad = 4;
  const int y = strip.top + (strip.bottom - strip.top - tm.tmHeight) / 2;
  const int width = strip.right - strip.left - 2 * kPad;
  const int leftW = TextWidth(dc, texts.left), rightW = TextWidth(dc, texts.right);
  auto draw = [&](int x, const std::u16string& s) {
    if (!s.empty())
      ExtTextOutW(dc, x, y, ETO_CLIPPED, &strip, s.c_str(), static_cast<UINT>(s.size()), nullptr);
  };
  draw(strip.left + kPad, Cut(dc, texts.left, width));
  // The right text is not shortened, only clipped to the strip.
  draw(strip.right - kPad - rightW, texts.right);
  // The middle text keeps clear of the other two.
  const int room = width - 2 * (std::max(leftW, rightW) + kPad);
  // The text is centred, so the wider side counts twice: a strip 240 wide with side texts of 50
  // and 30 leaves 232 - 2 * 54 = 124. A long side text can make room negative, and the middle text
  // then vanishes.
  const std::u16string centre = Cut(dc, texts.centre, room);
  draw(strip.left + (strip.right - strip.left - TextWidth(dc, centre)) / 2, centre);
  // A font must not be deleted while it is selected in a device context, so the old one goes back
  // first.
  SelectObject(dc, old);
  DeleteObject(font);
}

std::string MakePrivateDirectory(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
  // Kept short: sockets live in it, and their paths are limited.
  if (base.size() > 40) base = "/tmp";
  std::string pattern = base + "/" + prefix + "XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, terminated copy. Failure
  // answers an empty string, which RemoveDirectoryTree ignores.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  if (::mkdtemp(buffer.data()) == nullptr) return std::string();
  return buffer.data();
}

void RemoveDirectoryTree(const std::string& path) {
  // The walk below visits contents before their directory, which must be empty to be removed, and
  // deletes symbolic links without following them.
  if (path.empty() || path == "/") return;
  ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace winhost
