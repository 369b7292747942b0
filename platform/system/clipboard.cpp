// The clipboard: one text in two formats, other formats kept as given, and an
// optional host clipboard that the text is shared with.
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/system/clipboard_host.h"
#include "platform/system/system_state.h"
#include "platform/win_clipboard.h"
#include "platform/win_crt.h"

namespace {

struct ClipboardState {
  std::recursive_mutex lock;
  bool open = false;
  bool changed = false;  // since it was opened
  bool hasText = false;
  std::u16string text;
  // Whether the host holds our text, so that its losing it means someone else
  // emptied the host clipboard.
  bool inSyncWithHost = false;
  // Blocks handed out (or given) for the two text formats; made on request.
  HLOCAL unicodeBlock = nullptr;
  HLOCAL ansiBlock = nullptr;
  std::map<UINT, HLOCAL> otherFormats;
  platform_system::ClipboardHost* host = nullptr;
};

ClipboardState& State() {
  static auto* state = new ClipboardState;
  return *state;
}

bool IsTextFormat(UINT format) { return format == CF_TEXT || format == CF_UNICODETEXT; }

// The text as CF_TEXT offers it: one '?' for every character Windows-1252 lacks.
std::u16string LimitToCodePage1252(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (CharToCodePage1252(c) >= 0) {
      out.push_back(c);
      continue;
    }
    out.push_back('?');
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF)
      ++i;
  }
  return out;
}

void FreeTextBlocks(ClipboardState& state) {
  LocalFree(state.unicodeBlock);
  LocalFree(state.ansiBlock);
  state.unicodeBlock = nullptr;
  state.ansiBlock = nullptr;
}

void DropText(ClipboardState& state) {
  FreeTextBlocks(state);
  state.hasText = false;
  state.text.clear();
}

void DropEverything(ClipboardState& state) {
  DropText(state);
  for (auto& [format, block] : state.otherFormats) LocalFree(block);
  state.otherFormats.clear();
}

// The text of a block: its units up to the first zero or the end of the block.
std::u16string TextOfBlock(HLOCAL block, bool* terminated) {
  const SIZE_T units = LocalSize(block) / 2;
  const auto* p = static_cast<const char16_t*>(LocalLock(block));
  std::size_t n = 0;
  while (n < units && p[n] != 0) ++n;
  *terminated = n < units;
  return std::u16string(p, n);
}

HLOCAL MakeTextBlock(const std::u16string& text) {
  const SIZE_T bytes = (text.size() + 1) * sizeof(char16_t);
  HLOCAL block = LocalAlloc(LMEM_MOVEABLE, bytes);
  if (block == nullptr) return nullptr;
  auto* p = static_cast<char16_t*>(LocalLock(block));
  std::memcpy(p, text.data(), text.size() * sizeof(char16_t));
  p[text.size()] = 0;
  LocalUnlock(block);
  return block;
}

// Takes in the host's text when another program changed it.
void PullFromHost(ClipboardState& state) {
  if (state.host == nullptr) return;
  std::u16string text;
  const bool hostHasText = state.host->GetText(&text) && !text.empty();
  if (!hostHasText) {
    // Our own empty text looks like an empty host: keep it.
    if (state.inSyncWithHost && state.hasText && !state.text.empty()) DropEverything(state);
    return;
  }
  const std::size_t zero = text.find(char16_t(0));
  if (zero != std::u16string::npos) text.resize(zero);
  if (!state.hasText || text != state.text) {
    DropEverything(state);
    state.hasText = true;
    state.text = std::move(text);
  }
  state.inSyncWithHost = true;
}

void PushToHost(ClipboardState& state) {
  if (state.host == nullptr) return;
  state.inSyncWithHost = state.host->SetText(state.hasText ? state.text : std::u16string());
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  ClipboardState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  if (state.open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  state.open = true;
  state.changed = false;
  PullFromHost(state);
  return TRUE;
}

BOOL CloseClipboard() {
  ClipboardState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  if (!state.open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  if (state.changed) PushToHost(state);
  state.open = false;
  state.changed = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipboardState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  if (!state.open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  DropEverything(state);
  state.changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE block) {
  ClipboardState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  if (!state.open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (block == nullptr || LocalLock(block) == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (block == state.unicodeBlock || block == state.ansiBlock) return block;
  if (!IsTextFormat(format)) {
    auto it = state.otherFormats.find(format);
    if (it != state.otherFormats.end() && it->second != block) LocalFree(it->second);
    state.otherFormats[format] = block;
    state.changed = true;
    return block;
  }
  bool terminated = false;
  std::u16string text = TextOfBlock(block, &terminated);
  if (format == CF_TEXT) {
    text = LimitToCodePage1252(text);
    if (terminated) {  // the limited text is never longer: fix the block in place
      auto* p = static_cast<char16_t*>(LocalLock(block));
      std::memcpy(p, text.data(), text.size() * sizeof(char16_t));
      p[text.size()] = 0;
    }
  }
  FreeTextBlocks(state);
  state.hasText = true;
  state.text = std::move(text);
  if (!terminated)
    LocalFree(block);  // no zero in it: the block is made again on request
  else if (format == CF_UNICODETEXT)
    state.unicodeBlock = block;
  else
    state.ansiBlock = block;
  state.changed = true;
  return block;
}

HANDLE GetClipboardData(UINT format) {
  ClipboardState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  if (!state.open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (!IsTextFormat(format)) {
    auto it = state.otherFormats.find(format);
    return it == state.otherFormats.end() ? nullptr : it->second;
  }
  if (!state.hasText) return nullptr;
  // Both formats deliver the text whole: Unicode text read through CF_TEXT
  // keeps its Greek, Cyrillic or CJK characters. Text placed as CF_TEXT was
  // limited to Windows-1252 when it was placed.
  HLOCAL& block = format == CF_TEXT ? state.ansiBlock : state.unicodeBlock;
  if (block == nullptr) block = MakeTextBlock(state.text);
  return block;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  ClipboardState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  if (!IsTextFormat(format)) return state.otherFormats.count(format) != 0 ? TRUE : FALSE;
  if (!state.open && state.host != nullptr) {
    // Closed: the host's text is what another program would see.
    std::u16string text;
    if (state.host->GetText(&text) && !text.empty()) return TRUE;
    if (state.inSyncWithHost) return state.hasText && state.text.empty() ? TRUE : FALSE;
  }
  return state.hasText ? TRUE : FALSE;
}

namespace platform_system {

void SetClipboardHost(ClipboardHost* host) {
  ClipboardState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  state.host = host;
  state.inSyncWithHost = false;
}

ClipboardHost* GetClipboardHost() {
  ClipboardState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  return state.host;
}

void ResetClipboard() {
  ClipboardState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  DropEverything(state);
  state.open = false;
  state.changed = false;
  state.inSyncWithHost = false;
}

}  // namespace platform_system
