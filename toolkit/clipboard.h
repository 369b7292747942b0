// The text clipboard. Text goes onto the platform clipboard as Unicode text
// (format 13) and is read back from format 1, which the platform delivers as
// zero-terminated UTF-16. A GClipboard holds no clipboard state between
// calls: every operation opens and closes the platform clipboard, so users
// make one on the stack when they need it.
//
//   GClipboard clipboard;
//   clipboard.PutText(selection);
//   String text;
//   if (clipboard.GetText(text) != 0) ...
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/string.h"
#include "platform/win_clipboard.h"
#include "platform/win_memory.h"

// The platform calls a clipboard makes; tests hand in failing ones.
struct ClipboardCalls {
  BOOL (*open)(HWND owner);
  BOOL (*close)();
  BOOL (*empty)();
  BOOL (*available)(UINT format);
  HANDLE (*get)(UINT format);
  HANDLE (*set)(UINT format, HANDLE block);
  HLOCAL (*localAlloc)(UINT flags, SIZE_T bytes);
  // The run-time library's malloc, for the caller's buffers.
  void* (*allocate)(std::size_t bytes);
};

// The real platform.
extern const ClipboardCalls kPlatformClipboardCalls;

class GAbstractClipboard {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  GAbstractClipboard() = default;
  GAbstractClipboard(const GAbstractClipboard&) = delete;
  GAbstractClipboard& operator=(const GAbstractClipboard&) = delete;
  virtual ~GAbstractClipboard() = default;

  virtual int Supports(UINT format) = 0;
  virtual int CopyFormats(UINT* buffer, int capacity) = 0;
  virtual int GetData(UINT format, void** buffer, int capacity) = 0;
  virtual int SetData(UINT format, const void* data, int size) = 0;
  virtual int HasData() = 0;
};

class GClipboard : public GAbstractClipboard {
 public:
  // The buffer GetText starts with; longer text replaces it.
  static constexpr int kTextBufferBytes = 512;

  // The formats {1, 13}; null calls: the platform's.
  explicit GClipboard(const ClipboardCalls* calls = nullptr);
  ~GClipboard() override;

  // -1 when the format is listed, else 0.
  int Supports(UINT format) override;
  // Copies the format list into a buffer of at least `count` entries and
  // answers the count; -7 for a null or too small buffer (nothing copied).
  int CopyFormats(UINT* buffer, int capacity) override;
  // Format 1 only: the clipboard's text, zero-terminated UTF-16, into the
  // malloc'd *buffer of `capacity` bytes; a longer text gets a new buffer
  // (the old one freed, the new one stored through the pointer). The read is
  // bounded by the platform block's size: a block without a zero unit counts
  // as a text up to its end and gets its terminator here. Answers the bytes
  // placed, terminator included; 0 for nothing.
  int GetData(UINT format, void** buffer, int capacity) override;
  // A copy of the data as the format; 1 when the platform took it, else 0
  // (a block the platform refused is freed again).
  int SetData(UINT format, const void* data, int size) override;
  // -1 when any listed format has data, else 0.
  int HasData() override;
  // -1 and the clipboard's text appended to the emptied `out`; 0 (out empty)
  // for no text or an empty one; 0 with out untouched without memory.
  virtual int GetText(String& out);
  // The text, terminator included, as format 13: SetData's answer.
  virtual int PutText(const String& text);

  int FormatCount() const { return count_; }

 private:
  UINT* formats_ = nullptr;  // malloc'd
  std::int32_t count_ = 0;
  const ClipboardCalls* calls_;
};
