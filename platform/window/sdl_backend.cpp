#include "platform/win_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "platform/win_path.h"

namespace winhost {

namespace {

std::string ToUtf8(const std::u16string& s) {
  std::string out;
  utf::Utf16ToUtf8(s, &out);
  return out;
}

std::u16string FromUtf8(const char* s) {
  std::u16string out;
  if (s) utf::Utf8ToUtf16(s, &out);
  return out;
}

// How often a wait looks at what SDL does not watch: other copies' requests
// (a socket) and termination signals.
constexpr int kPeerPollMs = 100;

struct KeyPair {
  SDL_Keycode sdl;
  int vk;
};

// Keys without text and the punctuation keys, by SDL's key code (letters,
// digits and F1 to F12 are ranges). Keys not listed that type text come in as
// VK_PROCESSKEY with their text.
constexpr KeyPair kKeys[] = {
    {SDLK_RETURN, VK_RETURN},       {SDLK_KP_ENTER, VK_RETURN},     {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_BACKSPACE, VK_BACK},      {SDLK_TAB, VK_TAB},             {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},        {SDLK_PAGEDOWN, VK_NEXT},       {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},           {SDLK_LEFT, VK_LEFT},           {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},         {SDLK_DOWN, VK_DOWN},           {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},       {SDLK_LSHIFT, VK_SHIFT},        {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},       {SDLK_RCTRL, VK_CONTROL},       {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},           {SDLK_SEMICOLON, VK_OEM_1},     {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_COMMA, VK_OEM_COMMA},     {SDLK_MINUS, VK_OEM_MINUS},     {SDLK_PERIOD, VK_OEM_PERIOD},
    {SDLK_SLASH, VK_OEM_2},         {SDLK_BACKQUOTE, VK_OEM_3},     {SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_BACKSLASH, VK_OEM_5},     {SDLK_RIGHTBRACKET, VK_OEM_6},  {SDLK_QUOTE, VK_OEM_7},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},        {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},   {SDLK_KP_DIVIDE, VK_DIVIDE},
};

int ToVirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (k - SDLK_KP_1);
  if (k == SDLK_KP_0) return VK_NUMPAD0;
  for (const KeyPair& p : kKeys)
    if (p.sdl == k) return p.vk;
  return 0;
}

SDL_Keycode ToSdlKey(int vk) {
  if (vk >= 'A' && vk <= 'Z') return SDLK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return SDLK_0 + (vk - '0');
  if (vk >= VK_F1 && vk < VK_F1 + 12) return SDLK_F1 + (vk - VK_F1);
  for (const KeyPair& p : kKeys)
    if (p.vk == vk) return p.sdl;
  return SDLK_UNKNOWN;
}

class SdlClipboard : public HostClipboard {
 public:
  bool SetText(const std::u16string& text) override {
    return SDL_SetClipboardText(ToUtf8(text).c_str()) == 0;
  }
  bool GetText(std::u16string* text) override {
    if (!SDL_HasClipboardText()) return false;
    char* t = SDL_GetClipboardText();
    if (!t) return false;
    if (text) *text = FromUtf8(t);
    SDL_free(t);
    return true;
  }
};

}  // namespace

struct SdlBackend::Impl {
  ScreenConfig config;
  SdlOptions options;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Cursor* cursor = nullptr;
  bool buttonDown = false;
  // Where the screen shows in the host window: the window's size may not be
  // the one asked for (a window manager may impose its own), so the picture
  // is fitted into it, centred between borders, and input goes back through
  // the same rectangle.
  SDL_Rect picture = {0, 0, 0, 0};
  // The virtual key each held host key went down as, so that its key up
  // matches (keys known only by their text included).
  std::unordered_map<int, int> held;
  SdlClipboard clipboard;

  // The picture's rectangle for the window's size now: whole multiples of the
  // screen while they fit (crisp pixels), else as large as fits. The size is
  // the window's as its events tell it, in the coordinates of the pointer
  // (the renderer's own may lag behind a resize).
  void Fit() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0) {
      w = config.width * options.scale;
      h = config.height * options.scale;
    }
    double k = std::min(double(w) / config.width, double(h) / config.height);
    if (k >= 1.0) k = std::floor(k);
    const int pw = std::max(1, static_cast<int>(config.width * k));
    const int ph = std::max(1, static_cast<int>(config.height * k));
    picture = {(w - pw) / 2, (h - ph) / 2, pw, ph};
  }

  // A host window point on the screen: false outside the picture unless
  // `clamp` (a stylus held down that leaves it) brings it to the edge.
  bool ToScreen(int wx, int wy, int* x, int* y, bool clamp) const {
    if (picture.w <= 0 || picture.h <= 0) return false;
    const auto along = [](int v, int origin, int size, int units) {
      return static_cast<int>(std::floor(double(v - origin) * units / size));
    };
    int sx = along(wx, picture.x, picture.w, config.width);
    int sy = along(wy, picture.y, picture.h, config.height);
    const bool inside = sx >= 0 && sy >= 0 && sx < config.width && sy < config.height;
    if (!inside && !clamp) return false;
    *x = std::clamp(sx, 0, config.width - 1);
    *y = std::clamp(sy, 0, config.height - 1);
    return true;
  }

  // The middle of a screen pixel in the host window.
  int ToWindowX(int x) const { return picture.x + (2 * x + 1) * picture.w / (2 * config.width); }
  int ToWindowY(int y) const { return picture.y + (2 * y + 1) * picture.h / (2 * config.height); }
};

std::unique_ptr<SdlBackend> SdlBackend::Create(const ScreenConfig& config,
                                               const SdlOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->config = config;
  impl->options = options;
  if (impl->options.scale < 1) impl->options.scale = 1;
  int s = impl->options.scale;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // The software renderer's window surface goes to X as it is (shared
  // memory), not through an OpenGL texture: no GL driver is loaded, which
  // costs start-up time and, unloaded at the end, leaves blocks behind that
  // LeakSanitizer cannot name. The environment can still ask for it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Termination signals are the layer's (a close request, CloseOnSignals),
  // not a quit event of SDL's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  impl->window =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       config.width * s, config.height * s, SDL_WINDOW_SHOWN);
  if (impl->window) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
  if (impl->renderer)
    impl->texture = SDL_CreateTexture(impl->renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, config.width, config.height);
  if (!impl->texture) {
    if (impl->renderer) SDL_DestroyRenderer(impl->renderer);
    if (impl->window) SDL_DestroyWindow(impl->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  impl->Fit();
  SDL_StartTextInput();
  return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlBackend::~SdlBackend() {
  SDL_StopTextInput();
  if (impl_->cursor) SDL_FreeCursor(impl_->cursor);
  SDL_DestroyTexture(impl_->texture);
  SDL_DestroyRenderer(impl_->renderer);
  SDL_DestroyWindow(impl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

DWORD SdlBackend::Now() { return static_cast<DWORD>(SDL_GetTicks64()); }

bool SdlBackend::Handle(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  int x = 0, y = 0;
  switch (e.type) {
    case SDL_QUIT:
      // The host window's close button: the program's own close.
      RequestClose();
      return true;
    case SDL_MOUSEBUTTONDOWN:
      // A tap on the border beside the picture touches nothing.
      if (e.button.button != SDL_BUTTON_LEFT ||
          !impl_->ToScreen(e.button.x, e.button.y, &x, &y, false))
        return false;
      impl_->buttonDown = true;
      InputMouseDown(x, y);
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || !impl_->buttonDown) return false;
      impl_->buttonDown = false;
      impl_->ToScreen(e.button.x, e.button.y, &x, &y, true);
      InputMouseUp(x, y);
      return true;
    case SDL_MOUSEMOTION:
      // A stylus does not hover: only moves with the button down count.
      if (!impl_->buttonDown) return false;
      impl_->ToScreen(e.motion.x, e.motion.y, &x, &y, true);
      InputMouseMove(x, y);
      return true;
    case SDL_KEYDOWN: {
      // The text a key types follows as the very next event; any other event
      // between them means the key typed nothing.
      std::u16string text;
      SDL_Event t;
      SDL_PumpEvents();
      if (SDL_PeepEvents(&t, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
          t.type == SDL_TEXTINPUT) {
        SDL_PeepEvents(&t, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        text = FromUtf8(t.text.text);
      }
      int vk = ToVirtualKey(e.key.keysym.sym);
      if (!vk && text.empty()) return false;
      if (!vk) vk = VK_PROCESSKEY;
      impl_->held[e.key.keysym.scancode] = vk;
      InputKeyDown(vk, text);
      return true;
    }
    case SDL_KEYUP: {
      auto it = impl_->held.find(e.key.keysym.scancode);
      int vk = it != impl_->held.end() ? it->second : ToVirtualKey(e.key.keysym.sym);
      if (it != impl_->held.end()) impl_->held.erase(it);
      if (!vk) return false;
      InputKeyUp(vk);
      return true;
    }
    case SDL_TEXTINPUT: {
      // Text of no key of its own (an input method's): a key that types it.
      const std::u16string text = FromUtf8(e.text.text);
      if (text.empty()) return false;
      InputKeyDown(VK_PROCESSKEY, text);
      InputKeyUp(VK_PROCESSKEY);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      int turn = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turn = -turn;
      if (turn == 0 || !impl_->ToScreen(e.wheel.mouseX, e.wheel.mouseY, &x, &y, false))
        return false;
      InputWheel(x, y, turn);
      return true;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_RESIZED) {
        impl_->Fit();
        PresentScreen();
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        PresentScreen();
      }
      return false;
    default:
      return false;
  }
}

bool SdlBackend::Wait(bool hasTimer, DWORD nextTimerDue) {
  int timeout = -1;
  if (hasTimer) {
    auto left = static_cast<std::int32_t>(nextTimerDue - Now());
    timeout = std::max<std::int32_t>(0, left);
  }
  // Another copy's requests come through a socket SDL does not watch, and a
  // signal does not wake SDL's wait: look for them a few times a second.
  if ((PeerChannelEnabled() || CloseSignalsCaught()) && (timeout < 0 || timeout > kPeerPollMs))
    timeout = kPeerPollMs;
  SDL_Event e;
  if (timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout)) {
    Handle(&e);
    Poll();
  }
  return true;
}

void SdlBackend::Poll() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(&e);
}

void SdlBackend::Present(const std::uint32_t* pixels, int width, int height, int stride) {
  if (width != impl_->config.width || height != impl_->config.height) return;
  SDL_UpdateTexture(impl_->texture, nullptr, pixels, stride * 4);
  SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(impl_->renderer);
  SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, &impl_->picture);
  SDL_RenderPresent(impl_->renderer);
}

void SdlBackend::Picture(int* x, int* y, int* width, int* height) const {
  *x = impl_->picture.x;
  *y = impl_->picture.y;
  *width = impl_->picture.w;
  *height = impl_->picture.h;
}

bool SdlBackend::Screenshot(std::vector<std::uint32_t>* pixels, int* width, int* height) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(impl_->renderer, &w, &h) != 0) return false;
  // Draw the last frame again and read it back before it is shown.
  PresentScreen();
  SDL_RenderClear(impl_->renderer);
  SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, &impl_->picture);
  pixels->assign(static_cast<std::size_t>(w) * h, 0);
  bool ok = SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels->data(),
                                 w * 4) == 0;
  SDL_RenderPresent(impl_->renderer);
  for (auto& p : *pixels) p &= 0x00FFFFFF;
  *width = w;
  *height = h;
  return ok;
}

void SdlBackend::SetCursorShape(int id) {
  SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;
  if (id == 32514) shape = SDL_SYSTEM_CURSOR_WAIT;
  if (id == 32513) shape = SDL_SYSTEM_CURSOR_IBEAM;
  if (id == 32515) shape = SDL_SYSTEM_CURSOR_CROSSHAIR;
  if (id == 32649) shape = SDL_SYSTEM_CURSOR_HAND;
  SDL_Cursor* c = SDL_CreateSystemCursor(shape);
  if (!c) return;
  SDL_SetCursor(c);
  if (impl_->cursor) SDL_FreeCursor(impl_->cursor);
  impl_->cursor = c;
}

int SdlBackend::MessageBox(const MessageBoxRecord& request) {
  if (answers_.empty()) return kShowMessageBox;
  const int a = answers_.front();
  answers_.erase(answers_.begin());
  return a;
}

HostClipboard* SdlBackend::Clipboard() { return &impl_->clipboard; }

void SdlBackend::RaiseHostWindow() {
  // Restoring a window that is not minimised maps it again, and without a
  // window manager the keyboard focus is then lost for good.
  if (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(impl_->window);
  SDL_RaiseWindow(impl_->window);
  // The user asked for this window (a second start): its keys come here,
  // whoever had them, also where no window manager hands the focus over.
  SDL_SetWindowInputFocus(impl_->window);
}

void SdlBackend::SetHostTitle(const std::u16string& title) {
  std::string t = title.empty() ? impl_->options.title : utf::DisplayUtf8(title);
  SDL_SetWindowTitle(impl_->window, t.c_str());
}

std::string SdlBackend::HostTitle() const {
  const char* t = SDL_GetWindowTitle(impl_->window);
  return t ? t : "";
}

void SdlBackend::PushMouse(int kind, int x, int y) {
  SDL_Event e = {};
  x = impl_->ToWindowX(x);
  y = impl_->ToWindowY(y);
  Uint32 id = SDL_GetWindowID(impl_->window);
  if (kind == 1) {
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.type = kind == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = kind == 0 ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

void SdlBackend::PushTap(int x, int y) {
  PushMouse(0, x, y);
  PushMouse(2, x, y);
}

void SdlBackend::PushKey(int vk, const std::u16string& text) {
  SDL_Event e = {};
  Uint32 id = SDL_GetWindowID(impl_->window);
  e.type = SDL_KEYDOWN;
  e.key.windowID = id;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = ToSdlKey(vk);
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  SDL_PushEvent(&e);
  if (!text.empty()) {
    SDL_Event t = {};
    t.type = SDL_TEXTINPUT;
    t.text.windowID = id;
    std::string u = ToUtf8(text);
    std::size_t n = std::min(u.size(), sizeof(t.text.text) - 1);
    std::copy(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(n), t.text.text);
    SDL_PushEvent(&t);
  }
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

void SdlBackend::PushWheel(int x, int y, int notches) {
  SDL_Event e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = SDL_GetWindowID(impl_->window);
  e.wheel.y = notches;
  e.wheel.preciseY = static_cast<float>(notches);
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  e.wheel.mouseX = impl_->ToWindowX(x);
  e.wheel.mouseY = impl_->ToWindowY(y);
  SDL_PushEvent(&e);
}

void SdlBackend::PushKeyDown(int vk) {
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.windowID = SDL_GetWindowID(impl_->window);
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = ToSdlKey(vk);
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  SDL_PushEvent(&e);
}

void SdlBackend::PushKeyUp(int vk) {
  SDL_Event e = {};
  e.type = SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(impl_->window);
  e.key.state = SDL_RELEASED;
  e.key.keysym.sym = ToSdlKey(vk);
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  SDL_PushEvent(&e);
}

}  // namespace winhost
