/*
 * Walks a finished page with a cursor of line and index, where an index of -1 means the line's
 * separator is still owed, and separately writes the same lines to a file. The page is borrowed
 * and must outlive the stream. Its mean line spacing is taken once, at construction, so the page
 * has to be complete by then.
 */
#include "content/text/text_page_stream.h"

#include "content/text/text_page.h"
#include "foundation/file_stream.h"
#include "foundation/os_file.h"
#include "foundation/text_writer.h"

namespace {
constexpr int kLineFeed = 10;
constexpr int kSpace = 32;
}  // namespace

TextPageStream::TextPageStream(const TextPage* page) : page_(page) {
  double minimum = 0.0;
  if (page_ != nullptr) page_->LineSpacing(meanSpacing_, minimum);
}

int TextPageStream::GetChar() {
  if (pendingLineFeed_) {
    pendingLineFeed_ = false;
    return kLineFeed;
  }
  if (page_ == nullptr || IsOk() == 0) return -1;
  while (line_ < page_->LineCount()) {
    const TextLine& line = page_->Line(line_);
    if (index_ < 0) {
      index_ = 0;
      const bool indented = line.WordCount() > 0 && line.Word(0).left > page_->LeftmostX();
      // Baselines 100, 112, 124 and 160 have a mean gap of 20, so only the last line counts as
      // apart.
      const bool apart =
          line_ > 0 && line.Baseline() - page_->Line(line_ - 1).Baseline() > meanSpacing_;
      if (indented || apart) {
        pendingLineFeed_ = true;
        return kLineFeed;
      }
      return kSpace;
    }
    if (index_ < line.Text().CharCount()) {
      ++delivered_;
      return line.Text()[index_++] & 0xFF;
    }
    ++line_;
    index_ = -1;
  }
  return -1;
}

int TextPageStream::AtEnd() {
  if (IsOk() == 0) return -1;
  if (pendingLineFeed_) return 0;
  if (page_ == nullptr || line_ >= page_->LineCount()) return 1;
  if (line_ < page_->LineCount() - 1) return 0;
  // An index of -1 is never at the end: the last line's separator is still to come.
  return index_ >= page_->Line(line_).Text().CharCount() ? 1 : 0;
}

bool WriteTextPageToFile(const TextPage& page, const String& fileName) {
  FileOutputStream file(fileName, kOsOpenWrite | kOsOpenCreate);
  if (file.Ok() == 0) return false;
  TextWriter writer(&file);
  bool ok = true;
  for (int i = 0; i < page.LineCount() && ok; ++i) {
    ok = writer.WriteString(page.Line(i).Text()) != 0 && writer.WriteNewline() != 0;
  }
  if (writer.Flush() == 0) ok = false;
  file.Close();
  return ok;
}
