/*
 * Narrows text to bytes and passes them to a borrowed target, which must outlive its use here;
 * ok_, set at construction, gates each write and flush.
 */
#include "foundation/text_writer.h"

#include <cstdlib>
#include <cstring>

#include "foundation/wide_string.h"

TextWriter::TextWriter(OutputStream* target) : target_(target) {
  ok_ = (target != nullptr && target->Ok() != 0) ? -1 : 0;
}

std::int16_t TextWriter::Flush() { return ok_ != 0 ? target_->Flush() : 0; }

std::int16_t TextWriter::WriteBytes(const char* bytes, std::int32_t n) {
  if (ok_ == 0) return 0;
  if (n == 0) return -1;
  // A partial write answers 0, though some bytes may have gone out.
  return target_->Write(bytes, n) == n ? -1 : 0;
}

std::int16_t TextWriter::WriteString(const String& text) {
  if (ok_ == 0) return 0;
  char* narrow = WStrToNarrow(text.Text());
  if (narrow == nullptr) return 0;
  std::int16_t result = WriteBytes(narrow, static_cast<std::int32_t>(std::strlen(narrow)));
  // The narrowed copy belongs to this function and is freed whether or not the write succeeded.
  std::free(narrow);
  return result;
}

std::int16_t TextWriter::WriteNewline() { return WriteBytes("\r\n", 2); }
