// What a save leaves over bytes of its own that must not count (see
// pdf/syntax/pdf_save_filler.h), byte for byte: blanks with a carriage
// return first, every 80 bytes and last, and, when there is room,
// "startxref", the number and "%%EOF" on lines of their own at the end.
// Header only, for the test programs of every folder.
#pragma once

#include <cstddef>
#include <string>

namespace inerttest {

// The filler of `length` bytes ending with the number (-1: blanks only).
inline std::string Filler(std::size_t length, long number) {
  std::string tail;
  if (number >= 0) tail = "startxref\r" + std::to_string(number) + "\r%%EOF\r";
  if (length < tail.size() + 1) tail.clear();
  const std::size_t blanks = length - tail.size();
  std::string out(blanks, ' ');
  for (std::size_t k = 0; k < blanks; k += 80) out[k] = '\r';
  if (blanks > 0) out[blanks - 1] = '\r';
  return out + tail;
}

// The number after the last "startxref" in the bytes, or -1.
inline long LastStartXref(const std::string& bytes) {
  const std::size_t at = bytes.rfind("startxref");
  if (at == std::string::npos) return -1;
  std::size_t i = at + 9;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
  long value = -1;
  for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
    value = (value < 0 ? 0 : value * 10) + (bytes[i] - '0');
  }
  return value;
}

}  // namespace inerttest
