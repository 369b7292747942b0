/*
 * Serves the data behind a dictionary as decoded bytes, read through a file stream that other
 * readers also move. The constructor notes where the data start and how long they claim to be;
 * nothing is decoded until Open seeks there, bounds a view of the file and stacks the filter chain
 * on it. Reads then go to the top of that chain through current_, after any pushed-back byte.
 * Close dismantles the chain and restores the file position, so Open and Close must pair up around
 * other uses of the file.
 */
#include "pdf/syntax/pdf_stream.h"

#include <cstring>

#include "foundation/sub_stream.h"
#include "pdf/filters/pdf_filter_chain.h"
#include "pdf/security/pdf_crypt.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_program_budget.h"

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
  if (fileKey != nullptr) PdfObjectKey(fileKey, number_, generation_, objectKey_);
  if (fileStream_ == nullptr || fileStream_->Ok() == 0) return;
  // The offset first: resolving an indirect /Length moves the file and puts it back.
  dataOffset_ = fileStream_->Tell();
  if (PdfNumber* length = ResolveAsNumber(Get(&kNameLength))) length_ = length->IntValue();
  // A negative length means as little as a missing one.
  if (length_ < 0) length_ = -1;
  // Set last, so that the early return above leaves an object whose Open fails at once.
  hasData_ = -1;
}

PdfStream::~PdfStream() {
  if (open_ != 0) Close();
  if (derived_ != nullptr) derived_->Release();
  if (programBudget_ != nullptr) programBudget_->Release();
}

void PdfStream::SetProgramBudget(PdfProgramBudget* budget) {
  // The new reference comes before the old release: setting the same budget again could otherwise
  // free it in between.
  if (budget != nullptr) budget->AddRef();
  if (programBudget_ != nullptr) programBudget_->Release();
  programBudget_ = budget;
}

void PdfStream::SetDerived(PdfObject* object) {
  if (object != nullptr) object->AddRef();
  if (derived_ != nullptr) derived_->Release();
  derived_ = object;
  derivedMade_ = true;
}

int PdfStream::FreeMemory(int level) {
  int freed = 0;
  if (derived_ != nullptr) {
    derived_->Release();
    derived_ = nullptr;
    freed = -1;
  }
  // Cleared even when no object was held, so that a failed attempt, noted as null, may be tried
  // again.
  derivedMade_ = false;
  return PdfDict::FreeMemory(level) != 0 ? -1 : freed;
}

PdfStream* PdfStream::FromObject(PdfObject* object) {
  PdfObject* o = object != nullptr ? object->Resolve() : nullptr;
  if (o == nullptr || o->Type() != kPdfTypeDict) return nullptr;
  std::int16_t kind = o->Kind();
  // Plain dictionaries share the type tested above; only these kinds make the downcast valid.
  if (kind != kPdfKindStream && kind != kPdfKindImage && kind != kPdfKindForm) return nullptr;
  return static_cast<PdfStream*>(o);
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

std::int16_t PdfStream::Open() {
  // The object stays alive while it is open, also through the Close below.
  AddRef();
  if (open_ != 0) Close();
  current_ = nullptr;
  decodeFailed_ = false;
  if (hasData_ == 0 || fileStream_ == nullptr) {
    Release();
    return 0;
  }
  // Taken after the Close above, which has already put the file back, so reopening keeps the
  // caller's original position.
  savedPosition_ = fileStream_->Tell();
  SubStream* sub = nullptr;
  PdfFilterChain* chain = nullptr;
  if (fileStream_->Seek(dataOffset_) != 0) {
    // A missing or too large /Length reads to the end of the file, and no
    // further: the view's size then tells what is really there. (A source
    // that does not know its size gets no such bound.)
    std::uint32_t limit = static_cast<std::uint32_t>(length_);
    std::uint32_t size = fileStream_->Size();
    if (size > 0) {
      // With size 1000 and offset 900, 100 bytes are left: a length of 500 is cut to 100, one of
      // 50 stands. An offset past the end gives 0 instead of wrapping around.
      std::uint32_t left = size > dataOffset_ ? size - dataOffset_ : 0;
      if (length_ < 0 || static_cast<std::uint32_t>(length_) > left) limit = left;
    }
    sub = new SubStream(fileStream_, limit);
    if (sub != nullptr) {
      // A view that is not usable is dropped; the chain's Open then fails.
      if (sub->IsOk() == 0) {
        delete sub;
        sub = nullptr;
      }
      chain = new PdfFilterChain(this, exactRead_, encrypted_ != 0 ? objectKey_ : nullptr);
    }
  }
  if (chain != nullptr && chain->Open(sub) != 0) {
    subStream_ = sub;
    filterChain_ = chain;
    current_ = chain->Top();
    open_ = -1;
    hasData_ = -1;
    return -1;
  }
  delete chain;
  delete sub;
  fileStream_->Seek(savedPosition_);
  // Makes the failure permanent: the next Open returns before touching the file.
  hasData_ = 0;
  Release();
  return 0;
}

void PdfStream::Close() {
  if (ok_ == 0 || hasData_ == 0 || open_ == 0) return;
  // Asked before the chain is deleted, since Failed has only this flag to go by afterwards.
  if (filterChain_ != nullptr && filterChain_->Failed()) decodeFailed_ = true;
  delete filterChain_;
  filterChain_ = nullptr;
  delete subStream_;
  subStream_ = nullptr;
  // From here Size, Tell and AtEnd answer for the file itself, while GetChar and Read are stopped
  // by open_.
  current_ = fileStream_;
  fileStream_->Seek(savedPosition_);
  open_ = 0;
  // A byte pushed back from this pass must not turn up as the first one of the next.
  pushedBack_ = 0;
  // Last: this may be the reference that keeps the object alive.
  Release();
}

bool PdfStream::Failed() const {
  return decodeFailed_ || (filterChain_ != nullptr && filterChain_->Failed());
}

int PdfStream::GetChar() {
  if (open_ == 0 || hasData_ == 0 || current_ == nullptr) return -1;
  int byte;
  if (TakePushedBack(&byte)) return byte;
  return current_->GetChar();
}

std::int32_t PdfStream::Read(void* buffer, std::int32_t n) {
  if (open_ == 0 || hasData_ == 0 || n <= 0 || current_ == nullptr) return 0;
  if (buffer == nullptr) return Skip(n);
  int byte;
  if (TakePushedBack(&byte)) {
    static_cast<std::uint8_t*>(buffer)[0] = static_cast<std::uint8_t>(byte);
    if (n == 1) return 1;
    std::int32_t got = current_->Read(static_cast<std::uint8_t*>(buffer) + 1, n - 1);
    // The pushed-back byte counts even if the chain gives nothing: 4 more bytes make 5, while 0 or
    // -1 makes 1.
    return got > 0 ? got + 1 : 1;
  }
  return current_->Read(buffer, n);
}

std::uint32_t PdfStream::Size() { return current_ != nullptr ? current_->Size() : 0; }

std::uint32_t PdfStream::Tell() { return current_ != nullptr ? current_->Tell() : 0; }

int PdfStream::AtEnd() { return current_ != nullptr ? current_->AtEnd() : 1; }
