/*
 * Moves text between the program and the platform clipboard through a table of function pointers.
 * Operations on the platform clipboard run inside a scoped opener, which closes it again on each
 * return path. GetText supplies a buffer and lets GetData fill or replace it; PutText hands its
 * characters to SetData, which copies them into a block the platform can keep. Both data calls
 * check the format list built in the constructor before they transfer anything.
 */
#include "toolkit/clipboard.h"

#include <cstdlib>
#include <cstring>

#include "toolkit/messages.h"

namespace {

// Fits the allocate slot of the table. Its results are released with std::free, so a replacement
// has to return memory that std::free accepts.
void* RuntimeMalloc(std::size_t bytes) { return std::malloc(bytes); }

constexpr UINT kFormats[] = {CF_TEXT, CF_UNICODETEXT};

// Opens the platform clipboard for one operation and closes it again.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(const ClipboardCalls* calls)
      : calls_(calls), open_(calls->open(nullptr) != FALSE) {}
  // A failed open leaves nothing to close.
  ~OpenedClipboard() {
    if (open_) calls_->close();
  }
  // A copy would close the same opening twice.
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool IsOpen() const { return open_; }

 private:
  const ClipboardCalls* calls_;
  bool open_;
};

}  // namespace

const ClipboardCalls kPlatformClipboardCalls = {
    &OpenClipboard,    &CloseClipboard,   &EmptyClipboard, &IsClipboardFormatAvailable,
    &GetClipboardData, &SetClipboardData, &LocalAlloc,     &RuntimeMalloc,
};

GClipboard::GClipboard(const ClipboardCalls* calls)
    : calls_(calls != nullptr ? calls : &kPlatformClipboardCalls) {
  formats_ = static_cast<UINT*>(std::malloc(sizeof(kFormats)));
  // Without memory the count stays 0, so Supports refuses each format and both SetData and GetData
  // answer 0.
  if (formats_ != nullptr) {
    std::memcpy(formats_, kFormats, sizeof(kFormats));
    count_ = static_cast<std::int32_t>(sizeof(kFormats) / sizeof(kFormats[0]));
  }
}

GClipboard::~GClipboard() { std::free(formats_); }

int GClipboard::Supports(UINT format) {
  for (int i = 0; i < count_; ++i)
    if (formats_[i] == format) return -1;
  return 0;
}

int GClipboard::CopyFormats(UINT* buffer, int capacity) {
  if (buffer == nullptr || capacity < count_) return kStatusInvalid;
  if (count_ > 0) std::memcpy(buffer, formats_, sizeof(UINT) * static_cast<std::size_t>(count_));
  return count_;
}

int GClipboard::SetData(UINT format, const void* data, int size) {
  if (size < 0 || (data == nullptr && size > 0)) return 0;
  OpenedClipboard clipboard(calls_);
  if (!clipboard.IsOpen()) return 0;
  if (Supports(format) == 0) return 0;
  // The block is filled before the clipboard is emptied, so running out of memory here leaves the
  // earlier contents in place.
  HLOCAL block = calls_->localAlloc(LMEM_MOVEABLE, static_cast<SIZE_T>(size));
  if (block == nullptr) return 0;
  void* bytes = LocalLock(block);
  if (bytes == nullptr) {
    LocalFree(block);
    return 0;
  }
  if (size > 0) std::memcpy(bytes, data, static_cast<std::size_t>(size));
  LocalUnlock(block);
  // The platform takes a block over only when it accepts it.
  if (calls_->empty() == FALSE || calls_->set(format, block) == nullptr) {
    LocalFree(block);
    return 0;
  }
  return 1;
}

int GClipboard::GetData(UINT format, void** buffer, int capacity) {
  OpenedClipboard clipboard(calls_);
  if (!clipboard.IsOpen()) return 0;
  if (buffer == nullptr || format != CF_TEXT || Supports(format) == 0) return 0;
  if (calls_->available(format) == FALSE) return 0;
  HANDLE block = calls_->get(format);
  if (block == nullptr) return 0;
  const auto* source = static_cast<const char16_t*>(LocalLock(block));
  // Only what the block holds is read: a block without a terminator is a
  // text up to its end.
  const std::size_t units = LocalSize(block) / sizeof(char16_t);
  if (source == nullptr || units == 0) return 0;
  std::size_t length = 0;
  while (length < units && source[length] != 0) ++length;
  // Bytes, terminator included: "abc" has length 3 and needs 8.
  const std::size_t needed = (length + 1) * sizeof(char16_t);
  // Keeps both the conversion to int and the doubled allocation below within range.
  if (needed > static_cast<std::size_t>(INT32_MAX / 2)) return 0;
  const int n = static_cast<int>(needed);
  char16_t* target = static_cast<char16_t*>(*buffer);
  if (target == nullptr || n > capacity) {
    auto* grown = static_cast<char16_t*>(calls_->allocate(2 * needed));
    if (grown == nullptr) {
      // What fits, cut and terminated.
      if (target == nullptr || capacity < static_cast<int>(sizeof(char16_t))) return 0;
      // One unit is kept back for the terminator: a capacity of 512 holds 256 units, so 255 are
      // copied and target[255] becomes the zero.
      const int fit = capacity / static_cast<int>(sizeof(char16_t)) - 1;
      std::memcpy(target, source, static_cast<std::size_t>(fit) * sizeof(char16_t));
      target[fit] = 0;
      return capacity;
    }
    // Freed only once the replacement exists, so a failed allocation leaves the caller's pointer
    // valid.
    std::free(target);
    *buffer = grown;
    target = grown;
  }
  std::memcpy(target, source, length * sizeof(char16_t));
  target[length] = 0;
  return n;
}

int GClipboard::HasData() {
  OpenedClipboard clipboard(calls_);
  if (!clipboard.IsOpen()) return 0;
  for (int i = 0; i < count_; ++i)
    if (calls_->available(formats_[i]) != FALSE && calls_->get(formats_[i]) != nullptr) return -1;
  return 0;
}

int GClipboard::GetText(String& out) {
  void* buffer = calls_->allocate(kTextBufferBytes);
  if (buffer == nullptr) return 0;
  out.AssignWStr(u"");
  // The buffer goes in by address because a longer text replaces it; the free below releases
  // whichever one is current.
  const int bytes = GetData(CF_TEXT, &buffer, kTextBufferBytes);
  int answer = 0;
  // An empty text still yields 2 bytes, its terminator, while a single unit yields 4.
  if (bytes >= 3) {
    out.AppendWStr(static_cast<const char16_t*>(buffer));
    answer = -1;
  }
  std::free(buffer);
  return answer;
}

int GClipboard::PutText(const String& text) {
  return SetData(CF_UNICODETEXT, text.Text(), text.Length() * static_cast<int>(sizeof(char16_t)));
}
