// Helpers shared by the PDF layer's tests: a memory stream over test bytes and
// readable forms of tokens, objects and Strings.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/stream.h"
#include "foundation/string.h"

class PdfObject;

namespace pdftest {

// A random-access input stream over a copy of some bytes. Size() can be made
// to report another value than the real length (a decoder's stream reports its
// encoded size).
class MemoryStream : public SeekableInputStream {
 public:
  explicit MemoryStream(std::string data) : data_(std::move(data)), reportedSize_(-1) {}

  void ReportSize(std::int64_t size) { reportedSize_ = size; }

  void Close() override { ok_ = 0; }
  int GetChar() override {
    int byte;
    if (TakePushedBack(&byte)) {
      ++pos_;
      return byte;
    }
    if (ok_ == 0 || pos_ >= data_.size()) return -1;
    ++reads_;
    return static_cast<unsigned char>(data_[pos_++]);
  }
  void UngetChar(int byte) override {
    if (ok_ == 0) return;
    pushedBack_ = -1;
    pushedByte_ = static_cast<std::int16_t>(byte);
    if (pos_ > 0) --pos_;
  }
  std::uint32_t Size() override {
    return reportedSize_ >= 0 ? static_cast<std::uint32_t>(reportedSize_)
                              : static_cast<std::uint32_t>(data_.size());
  }
  std::uint32_t Tell() override { return static_cast<std::uint32_t>(pos_); }
  int AtEnd() override {
    if (ok_ == 0) return -1;
    return pushedBack_ == 0 && pos_ >= data_.size() ? 1 : 0;
  }
  std::int16_t Seek(std::uint32_t position) override {
    if (ok_ == 0 || position > data_.size()) return 0;
    pushedBack_ = 0;
    pos_ = position;
    return -1;
  }

  std::size_t ByteReads() const { return reads_; }

 private:
  std::string data_;
  std::size_t pos_ = 0;
  std::size_t reads_ = 0;
  std::int64_t reportedSize_;
};

// Units of a String: printable ASCII as it is, anything else as \u{hex}.
std::string Show(const String& s);
std::string ShowUnits(const char16_t* units, int n);
// A new String (the text ToText/ToSyntax answer) as UTF-8/ASCII, deleting it;
// "<null>" for none.
std::string Take(String* s);
// A new String's units as bytes (units above 255 as \u{hex}), deleting it.
std::string Raw(String* s);
// ToSyntax(none) and ToText of an object as bytes, or "<none>".
std::string Syntax(const PdfObject* o);
std::string TextOf(const PdfObject* o);
// A String holding the given ASCII/Latin-1 bytes (each byte one unit).
String Str(const std::string& bytes);

}  // namespace pdftest

namespace pdftest {

// Builds a small classic PDF file in memory: objects in the order given, one
// cross-reference section covering 0 to the highest number, and a trailer with
// /Size and whatever `trailer` adds.
std::string BuildPdf(const std::vector<std::pair<int, std::string>>& objects,
                     const std::string& trailer = "/Root 1 0 R");

}  // namespace pdftest

#include "foundation/ref.h"

namespace pdftest {

// Holds one reference on an object and releases it at the end of the scope.
using Obj = Ref<PdfObject>;

// The first object of the text read by a plain parser (with the given id), or
// by a document parser without a file when `document` is set.
Obj ParsePlain(const std::string& text, int number = -1, int generation = -1);
Obj ParseDocument(const std::string& text);

}  // namespace pdftest
