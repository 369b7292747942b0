/*
 * Reads one stream, or an array of streams in turn, as a single run of bytes. The constructor
 * takes hold of the array, adds up the element sizes and opens the first element. GetChar drains
 * the current element, closes it and opens the next, with a line end slipped in between. Once ok_
 * is 0, reads give -1 and AtEnd gives 1.
 */
#include "content/page/contents_stream.h"

#include "foundation/warnings.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_stream.h"

ContentsStream::ContentsStream(PdfObject* contents) {
  ok_ = 0;
  PdfObject* resolved = contents != nullptr ? contents->Resolve() : nullptr;
  if (resolved == nullptr) return;
  if (PdfStream::FromObject(resolved) != nullptr) {
    streams_ = new PdfArray();
    if (streams_ == nullptr) return;
    if (!streams_->Append(resolved)) {
      streams_->Release();
      streams_ = nullptr;
      return;
    }
  } else if (PdfArray* array = PdfObject::ResolveAsArray(resolved)) {
    streams_ = array;
    // Close releases streams_ once, so an array that came from outside needs a reference of its
    // own here.
    streams_->AddRef();
  } else {
    return;
  }
  // The sizes come from /Length, so that no stream is decoded only to learn
  // its size; a stream without a usable length is opened for it.
  for (std::int32_t i = 0; i < streams_->Count(); ++i) {
    PdfStream* s = StreamAt(i);
    if (s == nullptr) continue;
    totalSize_ += SizeOf(s);
  }
  if (streams_->Count() == 0) return;  // an empty array reads nothing
  ok_ = -1;
  if (!OpenCurrent()) ok_ = 0;
}

std::uint32_t ContentsStream::SizeOf(PdfStream* s) {
  if (s->Length() >= 0) return static_cast<std::uint32_t>(s->Length());
  if (s->IsOpen()) return s->Size();
  std::uint32_t size = 0;
  if (s->Open() != 0) {
    size = s->Size();
    s->Close();
  }
  return size;
}

ContentsStream::~ContentsStream() { Close(); }

void ContentsStream::Close() {
  if (current_ != nullptr) {
    // current_ holds no reference of its own, so it is closed before the array is let go.
    current_->Close();
    current_ = nullptr;
  }
  if (streams_ != nullptr) {
    streams_->Release();
    streams_ = nullptr;
  }
  ok_ = 0;
}

PdfStream* ContentsStream::StreamAt(std::int32_t index) const {
  if (streams_ == nullptr) return nullptr;
  return PdfStream::FromObject(streams_->Item(index));
}

bool ContentsStream::OpenCurrent() {
  PdfStream* s = StreamAt(index_);
  if (s == nullptr) {
    warnings::Report(WarningCode::kContentSyntax,
                     "a /Contents element that is no stream ends the content");
    return false;
  }
  if (s->Open() == 0) {
    warnings::Report(WarningCode::kStreamDecodeError, "a content stream cannot be opened");
    return false;
  }
  current_ = s;
  return true;
}

int ContentsStream::GetChar() {
  if (ok_ == 0) return -1;
  int byte;
  if (TakePushedBack(&byte)) return byte;
  for (;;) {
    if (separatorDue_) {
      separatorDue_ = false;
      return '\n';
    }
    if (current_ == nullptr) return -1;
    const int c = current_->GetChar();
    if (c >= 0) return c;
    // Taken before Close: without a usable length SizeOf asks the open stream, where a closed one
    // would be opened again.
    finishedSize_ += SizeOf(current_);
    current_->Close();
    current_ = nullptr;
    ++index_;
    if (index_ >= streams_->Count()) return -1;
    if (!OpenCurrent()) {
      ok_ = 0;
      return -1;
    }
    // Set after the next element has opened, so none follows the last: "q" and "Q" read as q, line
    // end, Q, -1.
    separatorDue_ = true;
  }
}

std::uint32_t ContentsStream::Size() { return totalSize_; }

std::uint32_t ContentsStream::Tell() {
  return finishedSize_ + (current_ != nullptr ? current_->Tell() : 0);
}

int ContentsStream::AtEnd() {
  if (ok_ == 0) return 1;
  if (pushedBack_ != 0 || separatorDue_) return 0;
  // A later element counts as more to read even if it is empty, so 0 does not promise another
  // byte.
  if (streams_ == nullptr || index_ < streams_->Count() - 1) return 0;
  return current_ == nullptr || current_->AtEnd() != 0 ? 1 : 0;
}
