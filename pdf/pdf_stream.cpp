/*
 * Makes a stream object usable both as a dictionary and as an input stream. The constructor copies
 * the dictionary, notes where the data start in the file and their stated length, and derives the
 * object's key if a file key is given. The reading methods pass through to current_; without it,
 * Size and Tell answer 0 and AtEnd answers 1.
 */
#include "pdf/pdf_stream.h"

#include <cstring>

#include "pdf/pdf_crypt.h"
#include "pdf/pdf_names.h"

HeapHandle PdfStream::heap_(kHeapPool, sizeof(PdfStream));

PdfStream::PdfStream(const PdfDict& dict, SeekableInputStream* fileStream, std::int16_t exactRead,
                     const std::uint8_t* fileKey)
    : PdfDict(dict),
      InputStream(),
      current_(nullptr),
      fileStream_(fileStream),
      exactRead_(exactRead),
      subStream_(nullptr),
      filterChain_(nullptr),
      length_(-1),
      dataOffset_(0),
      savedPosition_(0),
      hasData_(0),
      open_(0),
      objectKey_(),
      encrypted_(fileKey != nullptr ? -1 : 0) {
  // The object number and generation go into the key, so this relies on the base dictionary being
  // set up already.
  if (fileKey != nullptr) PdfObjectKey(fileKey, number_, generation_, objectKey_);
  // Without a usable file, hasData_ stays 0 and length_ stays -1.
  if (fileStream_ == nullptr || fileStream_->Ok() == 0) return;
  // The offset first: resolving an indirect /Length moves the file and puts it back.
  dataOffset_ = fileStream_->Tell();
  // A missing or non-numeric /Length leaves -1.
  if (PdfNumber* length = ResolveAsNumber(Get(&kNameLength))) length_ = length->IntValue();
  hasData_ = -1;
}

PdfStream::~PdfStream() {
  if (open_ != 0) Close();
}

std::int16_t PdfStream::Kind() const { return kPdfKindStream; }

String* PdfStream::ToText() const {
  String* s = PdfDict::ToText();
  if (s != nullptr) s->AppendWStr(u"stream");
  return s;
}

String* PdfStream::ToSyntax(const std::uint8_t* fileKey) const {
  return PdfDict::ToSyntax(fileKey);
}

// Reading the data needs the filter chain; until it is there no stream opens.
std::int16_t PdfStream::Open() { return 0; }

void PdfStream::Close() { open_ = 0; }

int PdfStream::GetChar() {
  if (open_ == 0 || hasData_ == 0 || current_ == nullptr) return -1;
  int byte;
  // A pushed-back byte goes first, as current_ has already moved past it.
  if (TakePushedBack(&byte)) return byte;
  return current_->GetChar();
}

std::int32_t PdfStream::Read(void* buffer, std::int32_t n) {
  if (open_ == 0 || hasData_ == 0 || n <= 0) return 0;
  return InputStream::Read(buffer, n);
}

std::uint32_t PdfStream::Size() { return current_ != nullptr ? current_->Size() : 0; }

std::uint32_t PdfStream::Tell() { return current_ != nullptr ? current_->Tell() : 0; }

int PdfStream::AtEnd() { return current_ != nullptr ? current_->AtEnd() : 1; }
