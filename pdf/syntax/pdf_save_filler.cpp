#include "pdf/syntax/pdf_save_filler.h"

#include <cstring>

#include "foundation/heap_handle.h"
#include "foundation/os_file.h"

namespace {

constexpr std::uint32_t kChunk = 64 * 1024;
// "startxref", blanks and a number of up to 19 digits after it.
constexpr std::uint32_t kKeywordAndNumber = 64;
constexpr char kKeyword[] = "startxref";
constexpr std::uint32_t kKeywordLength = sizeof kKeyword - 1;
constexpr std::uint32_t kLineBytes = 80;

bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0;
}

// The number after "startxref" at `at` in the bytes, or -1.
std::int64_t NumberAfter(const unsigned char* bytes, std::uint32_t n, std::uint32_t at) {
  std::uint32_t i = at + kKeywordLength;
  while (i < n && IsBlank(bytes[i])) ++i;
  std::int64_t value = 0;
  int digits = 0;
  while (i < n && bytes[i] >= '0' && bytes[i] <= '9' && digits < 18) {
    value = value * 10 + (bytes[i] - '0');
    ++digits;
    ++i;
  }
  return digits > 0 ? value : -1;
}

// The number of the last "startxref" in [from, to) of the file, or -1.
std::int64_t LastStartXref(HANDLE file, std::uint64_t from, std::uint64_t to) {
  if (to > kPdfFillerSearchBytes && from < to - kPdfFillerSearchBytes) {
    from = to - kPdfFillerSearchBytes;
  }
  if (from >= to) return -1;
  auto* buffer = static_cast<unsigned char*>(DefaultAlloc(kChunk + kKeywordAndNumber));
  if (buffer == nullptr) return -1;
  std::int64_t found = -1;
  // Chunks from the end backwards; each is read with the bytes after it
  // that a keyword starting in it may need.
  std::uint64_t hi = to;
  while (hi > from && found < 0) {
    const std::uint64_t lo = hi - from > kChunk ? hi - kChunk : from;
    const std::uint64_t readEnd = to - hi > kKeywordAndNumber ? hi + kKeywordAndNumber : to;
    const auto n = static_cast<std::uint32_t>(readEnd - lo);
    if (OsFileSeek(file, static_cast<std::int64_t>(lo), kOsSeekBegin) == kOsFileInvalid ||
        OsFileRead(file, buffer, n) != n) {
      break;
    }
    for (std::uint32_t i = static_cast<std::uint32_t>(hi - lo); i-- > 0 && found < 0;) {
      if (i + kKeywordLength <= n && std::memcmp(buffer + i, kKeyword, kKeywordLength) == 0) {
        found = NumberAfter(buffer, n, i);
      }
    }
    hi = lo;
  }
  DefaultFree(buffer);
  return found;
}

}  // namespace

bool PdfOverwriteWithFiller(HANDLE file, std::uint64_t searchFrom, std::uint64_t start,
                            std::uint64_t length, std::int64_t fallback) {
  if (length == 0) return true;
  std::int64_t number = LastStartXref(file, searchFrom, start);
  if (number < 0) number = fallback;
  // The end: "startxref", the number and "%%EOF", each on its own line.
  char tail[48] = "";
  std::uint64_t tailLength = 0;
  if (number >= 0) {
    char digits[24];
    int d = 0;
    std::uint64_t v = static_cast<std::uint64_t>(number);
    do {
      digits[d++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    std::memcpy(tail, "startxref\r", 10);
    tailLength = 10;
    while (d > 0) tail[tailLength++] = digits[--d];
    std::memcpy(tail + tailLength, "\r%%EOF\r", 7);
    tailLength += 7;
    // No room for it after a first line end: blanks only.
    if (length < tailLength + 1) tailLength = 0;
  }
  const std::uint64_t blanks = length - tailLength;
  auto* chunk = static_cast<unsigned char*>(DefaultAlloc(kChunk));
  if (chunk == nullptr) return false;
  bool written = true;
  for (std::uint64_t at = 0; at < length && written;) {
    const auto n = static_cast<std::uint32_t>(length - at > kChunk ? kChunk : length - at);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint64_t k = at + i;
      unsigned char c;
      if (k >= blanks) {
        c = static_cast<unsigned char>(tail[k - blanks]);
      } else {
        // A line end first, so that nothing of ours runs on in the line
        // before; one last, so that "startxref" begins a line.
        c = k % kLineBytes == 0 || k + 1 == blanks ? '\r' : ' ';
      }
      chunk[i] = c;
    }
    written = OsFileWriteAt(file, start + at, chunk, n) == n;
    at += n;
  }
  DefaultFree(chunk);
  return written && OsFileFlush(file) != 0;
}
