#include "pdf/syntax/pdf_file.h"

#include <cstring>

#include "foundation/warnings.h"
#include "pdf/security/secure_wipe.h"
#include "pdf/syntax/pdf_document_parser.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_program_budget.h"
#include "pdf/syntax/pdf_reference.h"
#include "pdf/syntax/pdf_tokenizer.h"

HeapHandle PdfTrailer::heap_(kHeapPool, sizeof(PdfTrailer));

namespace {

constinit const String kTextTrailer(String::kBorrow, u"trailer");
constinit const String kTextStartXref(String::kBorrow, u"startxref");

// The smallest a cross-reference row can be ("0 0 n" and a separator); no
// subsection can hold more rows than the bytes after it allow.
constexpr std::uint32_t kMinRowBytes = 6;

bool IsKeyword(const PdfObject* o, const PdfKeyword& keyword) {
  return o != nullptr && o->Type() == kPdfTypeKeyword && o->Equals(&keyword);
}

}  // namespace

// ---- PdfTrailer ----

PdfTrailer::PdfTrailer(const PdfDict& source, std::int64_t xrefOffset)
    : PdfDict(source), xrefOffset_(xrefOffset) {}

String* PdfTrailer::ToText() const {
  String* s = PdfDict::ToText();
  if (s == nullptr) return nullptr;
  std::int32_t size = -1;
  if (valid_ != 0) {
    if (PdfNumber* n = ResolveAsNumber(Get(&kNameSize))) size = n->IntValue();
  }
  String number;
  number.SetInt(size);
  s->AppendWStr(u" (");
  s->Append(number);
  s->AppendWStr(u") trailer");
  return s;
}

// ---- PdfXrefTable ----

PdfXrefTable::PdfXrefTable(std::int32_t maxEntries)
    : count_(0), lowestFirst_(0), entries_(nullptr), capacity_(0), maxEntries_(maxEntries) {}

PdfXrefTable::~PdfXrefTable() { DefaultFree(entries_); }

bool PdfXrefTable::Grow(std::int32_t n) {
  if (n <= count_) return true;
  if (n > capacity_) {
    // Geometric growth: files with one subsection per object stay linear.
    std::int64_t capacity = capacity_ < 64 ? 64 : std::int64_t{capacity_} * 2;
    if (capacity < n) capacity = n;
    void* grown =
        DefaultRealloc(entries_, sizeof(PdfXrefEntry) * static_cast<std::size_t>(capacity));
    if (grown == nullptr) return false;
    entries_ = static_cast<PdfXrefEntry*>(grown);
    capacity_ = static_cast<std::int32_t>(capacity);
  }
  for (std::int32_t i = count_; i < n; ++i) entries_[i] = {kXrefNoEntry, nullptr, 0};
  count_ = n;
  return true;
}

bool PdfXrefTable::ParseSection(PdfParser* parser) {
  bool isXref = IsKeyword(parser->FirstObject(), kKeywordXref);
  parser->DropObjects(parser->ObjectCount());
  if (!isXref) return false;
  while (ParseSubsection(parser)) {
  }
  return true;
}

bool PdfXrefTable::ParseSubsection(PdfParser* parser) {
  PdfTokenizer* t = parser->Tokenizer();
  if (t == nullptr) return false;
  // A number written with a fraction counts as its integer part.
  if (t->NextToken() != kPdfTokenNumber) return false;
  std::int64_t first = t->IntValue();
  if (t->NextToken() != kPdfTokenNumber) return false;
  std::int64_t count = t->IntValue();
  if (first < 0 || count < 0) return false;

  InputStream* stream = t->GetStream();
  std::uint32_t size = stream->Size();
  std::uint32_t here = stream->Tell();
  std::int64_t rowsLeft = here < size ? (size - here) / kMinRowBytes + 1 : 1;
  if (count > rowsLeft) count = rowsLeft;
  if (first + count > maxEntries_) return false;
  if (!Grow(static_cast<std::int32_t>(first + count))) return false;

  for (std::int64_t n = first; n < first + count; ++n) {
    if (t->NextToken() != kPdfTokenNumber) return false;
    std::int64_t offset = t->WholeValue();
    if (t->NextToken() != kPdfTokenNumber) return false;
    if (t->NextToken() != kPdfTokenKeyword) return false;
    PdfXrefEntry& e = entries_[n];
    // Newer sections are read first and win.
    if (e.position != kXrefNoEntry) continue;
    if (t->Text().CharCount() > 0 && t->Text()[0] == u'f') {
      e.position = kXrefFree;
      e.countOrNext = offset >= 0 && offset <= 0x7FFFFFFF ? static_cast<std::int32_t>(offset) : 0;
    } else if (offset >= 0) {
      e.position = offset;
    }
  }
  if (first < lowestFirst_) lowestFirst_ = static_cast<std::int32_t>(first);
  return true;
}

void PdfXrefTable::SetNumbering(std::int64_t floor, bool reuseFree) {
  numberFloor_ = floor > 0 ? floor : 0;
  reuseFree_ = reuseFree;
}

bool PdfXrefTable::SetCached(std::int32_t n, PdfObject* object) {
  if (n == -1) {
    // A new object number: the head of the free list, else a new last entry.
    if (object == nullptr || count_ == 0) return false;
    std::int32_t f = entries_[0].countOrNext;
    std::int32_t number;
    if (reuseFree_ && f > 0 && f < count_ && entries_[f].position == kXrefFree) {
      entries_[0].countOrNext = entries_[f].countOrNext;
      entries_[0].position = kXrefNew;
      entries_[f].position = kXrefNew;
      entries_[f].countOrNext = 0;
      number = f;
    } else {
      // Past every number a trailer counts, not only those the sections list.
      const std::int64_t next = NextNewNumber();
      if (next >= maxEntries_ || !Grow(static_cast<std::int32_t>(next) + 1)) return false;
      number = static_cast<std::int32_t>(next);
      entries_[number] = {kXrefNew, nullptr, 0};
    }
    object->SetId(number, 0, true);
    return true;
  }
  if (n < 0 || n >= count_) return false;
  PdfXrefEntry& e = entries_[n];
  if (object != nullptr) {
    // Only objects that live in the file are cached: a free entry's third
    // word is its next free number, not a count.
    if (e.position < 0) return false;
    if (e.cached == nullptr) {
      e.cached = object;
      e.countOrNext = 1;
      return true;
    }
    // Another copy of a cached object is not entered: the cache would forget
    // the one it counts.
    if (e.cached != object) return false;
    ++e.countOrNext;
    return true;
  }
  if (e.position < 0 || e.cached == nullptr) return true;
  if (--e.countOrNext <= 0) {
    e.cached = nullptr;
    e.countOrNext = 0;
  }
  return true;
}

std::int32_t PdfXrefTable::CachedCount() const {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < count_; ++i) {
    if (entries_[i].cached != nullptr) ++n;
  }
  return n;
}

// ---- PdfFile ----

PdfFile::PdfFile(SeekableInputStream* stream, int tolerant)
    : valid_(-1),
      stream_(stream),
      header_(nullptr),
      trailer_(nullptr),
      table_(nullptr),
      parser_(nullptr),
      xrefOffset_(-1),
      permissions_(kPdfPermAll),
      fileKey_(nullptr),
      encryption_(PdfEncryption::kNone),
      encryptNumber_(-1),
      openStatus_(PdfOpenStatus::kOpened),
      sectionsRead_(),
      loading_(),
      loadDepth_(0),
      references_(nullptr),
      openStamp_(),
      hasOpenStamp_(false),
      saveBlocked_(false) {
  if (stream_ != nullptr) hasOpenStamp_ = stream_->SourceStamp(&openStamp_);
  programBudget_ = new PdfProgramBudget();
  parser_ = new PdfDocumentParser(this, nullptr);
  if (stream_ == nullptr || stream_->Ok() == 0 || parser_ == nullptr) {
    openStatus_ = PdfOpenStatus::kNoStream;
    valid_ = 0;
    return;
  }
  if (!Open(tolerant)) {
    valid_ = 0;
    return;
  }
  table_->SetNumbering(chainSize_, !hasXrefStreams_);
  encryption_ = ReadEncryption();
  if (encryption_ != PdfEncryption::kNone) {
    valid_ = 0;
    permissions_ = 0;
    AuthenticateBytes(nullptr, 0);
  }
}

PdfFile::~PdfFile() {
  // Break the cycles first: every target is detached, then all are released
  // together (none of the releases recurses through a chain).
  PdfReference::BeginDeferredRelease();
  for (PdfReference* r = references_; r != nullptr; r = r->nextOfFile_) r->DropTarget();
  PdfReference::EndDeferredRelease();
  delete header_;
  // The trailer's references count cache entries down: the table must still be there.
  if (trailer_ != nullptr) trailer_->Release();
  trailer_ = nullptr;
  delete parser_;
  parser_ = nullptr;
  delete table_;
  table_ = nullptr;
  if (fileKey_ != nullptr) SecureWipe(fileKey_, kPdfFileKeySize);
  DefaultFree(fileKey_);
  // Streams that outlive the file keep the budget alive.
  if (programBudget_ != nullptr) programBudget_->Release();
  // References that outlive the file (held by objects someone kept) forget it.
  while (references_ != nullptr) {
    PdfReference* r = references_;
    references_ = r->nextOfFile_;
    r->file_ = nullptr;
    r->nextOfFile_ = r->prevOfFile_ = nullptr;
  }
}

void PdfFile::LinkReference(PdfReference* reference) {
  reference->prevOfFile_ = nullptr;
  reference->nextOfFile_ = references_;
  if (references_ != nullptr) references_->prevOfFile_ = reference;
  references_ = reference;
}

void PdfFile::UnlinkReference(PdfReference* reference) {
  if (reference->prevOfFile_ != nullptr) {
    reference->prevOfFile_->nextOfFile_ = reference->nextOfFile_;
  } else if (references_ == reference) {
    references_ = reference->nextOfFile_;
  }
  if (reference->nextOfFile_ != nullptr) {
    reference->nextOfFile_->prevOfFile_ = reference->prevOfFile_;
  }
  reference->nextOfFile_ = reference->prevOfFile_ = nullptr;
}

bool PdfFile::Seek(std::int64_t position) {
  // The stream reaches 32-bit positions only; no file it opens is longer.
  if (position < 0 || position > 0xFFFFFFFFll) return false;
  return stream_->Seek(static_cast<std::uint32_t>(position)) != 0;
}

bool PdfFile::Open(int tolerant) {
  if (!ReadHeader(tolerant)) {
    openStatus_ = PdfOpenStatus::kNoHeader;
    return false;
  }
  while (ReadXrefStep(tolerant)) {
  }
  // Without a table and a trailer no object can be found.
  if (trailer_ == nullptr || table_ == nullptr) {
    if (openStatus_ == PdfOpenStatus::kOpened) openStatus_ = PdfOpenStatus::kDamaged;
    return false;
  }
  return true;
}

bool PdfFile::ReadHeader(int tolerant) {
  header_ = new PdfHeader();
  if (header_ == nullptr) return false;
  if (!Seek(0)) return tolerant != 0;
  static constexpr char kMagic[] = "%PDF-";
  for (int i = 0; i < 5; ++i) {
    if (stream_->GetChar() != kMagic[i]) return tolerant != 0;
  }
  char16_t version[32];
  int n = 0;
  for (;;) {
    int c = stream_->GetChar();
    if (!((c >= '0' && c <= '9') || c == '.')) break;
    if (n < 31) version[n++] = static_cast<char16_t>(c);
  }
  version[n] = 0;
  header_->version = n > 0 ? WStrToDouble(version) : 0.0;
  header_->valid = -1;
  return true;
}

bool PdfFile::FindStartXref(int) {
  static constexpr std::uint32_t kStep = 500;
  static constexpr std::uint32_t kWindow = 512;
  char* buffer = static_cast<char*>(DefaultAlloc(kWindow + 2));
  if (buffer == nullptr) return false;
  std::uint32_t size = stream_->Size();
  std::uint32_t start = size < kStep ? 0 : size - kStep;
  std::int64_t found = -1;
  for (;;) {
    if (!Seek(start)) break;
    std::int32_t n = stream_->Read(buffer, kWindow);
    if (n < 0) n = 0;
    // Zero bytes would end the search; they stand for blanks here.
    for (std::int32_t i = 0; i < n; ++i) {
      if (buffer[i] == 0) buffer[i] = ' ';
    }
    buffer[n] = 0;
    for (std::int32_t i = n - 9; i >= 0; --i) {
      if (std::memcmp(buffer + i, "startxref", 9) == 0) {
        found = static_cast<std::int64_t>(start) + i;
        break;
      }
    }
    if (found >= 0 || start == 0) break;
    start = start >= kStep ? start - kStep : 0;
  }
  DefaultFree(buffer);
  if (found < 0 || !Seek(static_cast<std::uint32_t>(found + 9))) return false;
  parser_->DropObjects(parser_->ObjectCount());
  PdfObject* o = parser_->FirstObject();
  bool ok = false;
  if (o != nullptr && o->Type() == kPdfTypeNumber) {
    xrefOffset_ = static_cast<PdfNumber*>(o)->Int64Value();
    ok = true;
  }
  parser_->DropObjects(parser_->ObjectCount());
  return ok;
}

bool PdfFile::ReadXrefStep(int tolerant) {
  if (xrefOffset_ == 0) return false;
  if (xrefOffset_ == -1 && !FindStartXref(tolerant)) {
    xrefOffset_ = 0;
    return false;
  }
  std::int64_t offset = xrefOffset_;
  xrefOffset_ = 0;
  // A /Prev chain that comes back to a section already read ends: nothing
  // is lost.
  if (sectionsRead_.Contains(offset)) return false;
  if (ReadSection(offset)) return true;
  if (trailer_ != nullptr) {
    // An older section: the objects only it lists are not found.
    warnings::Reportf(WarningCode::kXrefSectionUnreadable,
                      "cross-reference section at offset %lld cannot be read; the objects it "
                      "alone lists load as null",
                      static_cast<long long>(offset));
  } else if (IsXrefStreamAt(offset)) {
    openStatus_ = PdfOpenStatus::kXrefStream;
  }
  return false;
}

bool PdfFile::ReadSection(std::int64_t offset) {
  // A section must lie inside the file, and a /Prev chain that comes back to
  // a section already read (or names -1, which would start the search for
  // "startxref" again) ends.
  if (offset <= 0 || offset >= static_cast<std::int64_t>(stream_->Size())) return false;
  if (!sectionsRead_.Insert(offset)) return false;

  if (table_ == nullptr) {
    std::int64_t limit = 65536 + stream_->Size() / 16;
    table_ = new PdfXrefTable(static_cast<std::int32_t>(limit));
    if (table_ == nullptr) return false;
  }
  if (!Seek(offset)) return false;
  parser_->DropObjects(parser_->ObjectCount());
  parser_->currentNumber_ = -1;
  parser_->currentGeneration_ = -1;
  if (!table_->ParseSection(parser_)) return false;

  PdfTokenizer* t = parser_->Tokenizer();
  if (t->Kind() != kPdfTokenKeyword || !StringEquals(t->Text(), kTextTrailer)) return false;

  const std::uint32_t dictAt = stream_->Tell();
  PdfDict* dict = PdfObject::ResolveAsDict(parser_->FirstObject());
  if (dict == nullptr) {
    parser_->DropObjects(parser_->ObjectCount());
    return false;
  }
  // Only the newest trailer is kept; older ones serve for their /Prev.
  if (trailer_ == nullptr) {
    trailer_ = new PdfTrailer(*dict, offset);
    if (trailer_ != nullptr && !trailer_->IsValid()) {
      trailer_->Release();
      trailer_ = nullptr;
    }
    if (trailer_ != nullptr) trailerAt_ = dictAt;
  }
  PdfNumber* prev = PdfObject::ResolveAsNumber(dict->Get(&kNamePrev));
  NoteTrailerSizes(dict);
  xrefOffset_ = prev != nullptr ? prev->Int64Value() : 0;
  if (xrefOffset_ < 0) xrefOffset_ = 0;
  parser_->DropObjects(parser_->ObjectCount());
  return trailer_ != nullptr;
}

void PdfFile::NoteTrailerSizes(PdfDict* trailer) {
  if (PdfNumber* size = PdfObject::ResolveAsNumber(trailer->Get(&kNameSize))) {
    if (size->Int64Value() > chainSize_) chainSize_ = size->Int64Value();
  }
  static PdfName xrefStm(PdfObject::kStatic, u"/XRefStm");
  PdfObject* stm = trailer->Get(&xrefStm);
  if (stm == nullptr) return;
  // The tables of such a file leave out (or list as free) the objects that
  // only the stream lists: their numbers are taken all the same.
  hasXrefStreams_ = true;
  PdfNumber* at = PdfObject::ResolveAsNumber(stm);
  if (at == nullptr) return;
  // Read in the middle of a section: the parser's list and position come back.
  const std::uint32_t here = stream_->Tell();
  if (PdfDict* dict = XrefStreamDictAt(at->Int64Value())) {
    if (PdfNumber* size = PdfObject::ResolveAsNumber(dict->Get(&kNameSize))) {
      if (size->Int64Value() > chainSize_) chainSize_ = size->Int64Value();
    }
    dict->Release();
  }
  stream_->Seek(here);
}

PdfDict* PdfFile::XrefStreamDictAt(std::int64_t offset) {
  if (offset <= 0 || offset >= static_cast<std::int64_t>(stream_->Size())) return nullptr;
  if (!Seek(offset) || !parser_->PushList()) return nullptr;
  PdfDict* found = nullptr;
  PdfObject* number = parser_->ParseObject();
  PdfObject* generation = number != nullptr ? parser_->ParseObject() : nullptr;
  PdfObject* keyword = generation != nullptr ? parser_->ParseObject() : nullptr;
  if (number != nullptr && number->Type() == kPdfTypeNumber && generation != nullptr &&
      generation->Type() == kPdfTypeNumber && keyword != nullptr &&
      keyword->Type() == kPdfTypeKeyword) {
    PdfObject* dict = parser_->ParseObject();
    if (dict != nullptr && dict->Type() == kPdfTypeDict) {
      PdfObject* type = static_cast<PdfDict*>(dict)->Get(&kNameType);
      static constinit const String kXRef(String::kBorrow, u"/XRef");
      if (type != nullptr && type->Type() == kPdfTypeName &&
          StringEquals(static_cast<PdfName*>(type)->Str(), kXRef)) {
        found = static_cast<PdfDict*>(dict);
        dict = nullptr;
      }
    }
    if (dict != nullptr) dict->Release();
  }
  if (keyword != nullptr) keyword->Release();
  if (generation != nullptr) generation->Release();
  if (number != nullptr) number->Release();
  parser_->PopList();
  return found;
}

bool PdfFile::IsXrefStreamAt(std::int64_t offset) {
  PdfDict* dict = XrefStreamDictAt(offset);
  if (dict == nullptr) return false;
  dict->Release();
  return true;
}

bool PdfFile::SeekObject(std::int32_t n) {
  if (table_ == nullptr) return false;
  const PdfXrefEntry* e = table_->Entry(n);
  if (e == nullptr || e->position < 0) return false;
  return Seek(e->position);
}

PdfObject* PdfFile::LoadObject(std::int32_t n) {
  if (stream_ == nullptr || parser_ == nullptr || stream_->Ok() == 0) return new PdfNull();
  // A load that comes back to an object being loaded (a stream whose /Length
  // names the stream itself, or loops through other objects) fails, and so
  // does one nested too deep.
  if (loadDepth_ >= kMaxNestedLoads || IsLoading(n)) return new PdfNull();

  std::uint32_t saved = stream_->Tell();
  if (!SeekObject(n)) {
    const PdfXrefEntry* e = table_ != nullptr ? table_->Entry(n) : nullptr;
    if (e != nullptr && e->position >= 0) {
      warnings::Reportf(WarningCode::kObjectNotFound,
                        "object %d lies beyond the end of the file; it loads as null", n);
    }
    Seek(saved);
    return new PdfNull();
  }
  if (!parser_->PushList()) {
    Seek(saved);
    return new PdfNull();
  }
  loading_[loadDepth_++] = n;
  // The load may run in the middle of another object: that object's id comes
  // back afterwards.
  std::int32_t outerNumber = parser_->currentNumber_;
  std::int32_t outerGeneration = parser_->currentGeneration_;

  PdfObject* result = nullptr;
  PdfObject* number = parser_->ParseObject();
  PdfObject* generation = number != nullptr ? parser_->ParseObject() : nullptr;
  bool header = number != nullptr && number->Type() == kPdfTypeNumber &&
                static_cast<PdfNumber*>(number)->IsInteger() &&
                static_cast<PdfNumber*>(number)->IntValue() == n && generation != nullptr &&
                generation->Type() == kPdfTypeNumber;
  if (header) {
    PdfObject* obj = parser_->ParseObject();  // "obj", not looked at
    if (obj != nullptr) obj->Release();
    parser_->currentNumber_ = n;
    parser_->currentGeneration_ = static_cast<PdfNumber*>(generation)->IntValue();
    result = parser_->FirstObject();
    if (result != nullptr) result->AddRef();
  }
  if (number != nullptr) number->Release();
  if (generation != nullptr) generation->Release();
  if (!header) {
    warnings::Reportf(WarningCode::kObjectNotFound,
                      "object %d not found at offset %lld; it loads as null", n,
                      static_cast<long long>(table_->Entry(n)->position));
  }

  parser_->PopList();
  parser_->currentNumber_ = outerNumber;
  parser_->currentGeneration_ = outerGeneration;
  --loadDepth_;
  Seek(saved);
  if (result == nullptr) result = new PdfNull();
  return result;
}

PdfObject* PdfFile::GetCached(std::int32_t n) const {
  if (valid_ == 0 || table_ == nullptr) return nullptr;
  const PdfXrefEntry* e = table_->Entry(n);
  return e != nullptr ? e->cached : nullptr;
}

void PdfFile::ReleaseCached(std::int32_t n) {
  if (table_ != nullptr) table_->SetCached(n, nullptr);
}

bool PdfFile::IsLoading(std::int32_t n) const {
  for (int i = 0; i < loadDepth_; ++i) {
    if (loading_[i] == n) return true;
  }
  return false;
}

void PdfFile::SetDocument(PdfDocument* document) {
  if (parser_ != nullptr) parser_->SetDocument(document);
}
