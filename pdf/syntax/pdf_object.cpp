/*
 * Implements the basic PDF values (null, boolean, number, string, name and keyword) along with the
 * base class they share. Code holding an object of unknown type goes through the ResolveAs
 * functions, which follow Resolve and then check the type or kind code before casting. Equality
 * and hashing are layered: the base handles validity and type, and the subclasses add their value.
 * ToText gives a plain readable form, while ToSyntax gives the form written to a PDF, where
 * strings are enciphered if a file key is passed. That cipher depends on the object and generation
 * number, so SetId has to come before ToSyntax with a key. PdfFreeMemoryWalk keeps its state in
 * statics shared by every container in a walk.
 */
#include "pdf/syntax/pdf_object.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "pdf/syntax/pdf_array.h"
#include "pdf/security/pdf_crypt.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_typed.h"
#include "pdf/security/rc4.h"
#include "platform/win_path.h"

HeapHandle PdfNull::heap_(kHeapPool, sizeof(PdfNull));
HeapHandle PdfBoolean::heap_(kHeapPool, sizeof(PdfBoolean));
HeapHandle PdfNumber::heap_(kHeapPool, sizeof(PdfNumber));
HeapHandle PdfString::heap_(kHeapPool, sizeof(PdfString));
HeapHandle PdfName::heap_(kHeapPool, sizeof(PdfName));
HeapHandle PdfKeyword::heap_(kHeapPool, sizeof(PdfKeyword));

namespace {

// A new String holding an ASCII text, or null.
String* NewText(const char16_t* text) {
  // A failed allocation is answered as null here and in the ToText and ToSyntax methods built on
  // this, so their callers must check. The String returned belongs to the caller.
  String* s = new String();
  if (s != nullptr) s->AppendWStr(text);
  return s;
}

// A new owned copy of a String, or null.
String* NewCopy(const String& text) {
  String* s = new String();
  if (s != nullptr) s->Assign(text);
  return s;
}

// For 7-bit text only: where char is signed, a byte above 0x7F would be sign-extended into a wrong
// unit.
void AppendAscii(String& out, const char* text) {
  for (; *text != 0; ++text) out.AppendChar(static_cast<char16_t>(*text));
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

// ---- PdfObject ----

PdfObject::PdfObject() : valid_(0), number_(-1), generation_(-1) {}

PdfObject::~PdfObject() = default;

int PdfObject::FreeMemory(int) { return 0; }

// By default an object stands for itself; the helpers below call this before they look at a type.
PdfObject* PdfObject::Resolve() { return this; }

std::int16_t PdfObject::Type() const { return kPdfTypeBase; }

std::int16_t PdfObject::Kind() const { return kPdfKindPlain; }

// Subclasses call this first and rely on it for two things: other is not null, and its type code
// matches, which is what makes their static_cast valid.
bool PdfObject::Equals(const PdfObject* other) const {
  return other != nullptr && valid_ == other->valid_ && Type() == other->Type();
}

// Uses the same two fields as Equals, so equal objects start from equal hashes. Subclasses only OR
// further bits in.
std::uint32_t PdfObject::Hash() const { return BaseHash(valid_, Type()); }

String* PdfObject::ToText() const { return nullptr; }

// Null means that the object has no syntax of its own, the same answer a failed allocation gives
// in the subclasses.
String* PdfObject::ToSyntax(const std::uint8_t*) const { return nullptr; }

PdfObjectId PdfObject::GetId() const {
  PdfObjectId id;
  id.number = number_;
  id.generation = generation_;
  return id;
}

// The last argument has no effect in this class. Until this is called both numbers are -1.
void PdfObject::SetId(std::int32_t number, std::int32_t generation, bool) {
  number_ = number;
  generation_ = generation;
}

namespace {

PdfObject* ResolveOf(PdfObject* object) { return object != nullptr ? object->Resolve() : nullptr; }

// The match on the type code is exact, and the cast rests on it alone: each code must belong to T
// or to classes derived from it. Null goes in and comes out as null.
template <typename T>
T* ResolveTyped(PdfObject* object, std::int16_t type) {
  PdfObject* r = ResolveOf(object);
  return r != nullptr && r->Type() == type ? static_cast<T*>(r) : nullptr;
}

// Works as ResolveTyped does but tests Kind(), for the more specialised classes; plain objects
// answer kPdfKindPlain and so are turned away.
template <typename T>
T* ResolveKind(PdfObject* object, std::int16_t kind) {
  PdfObject* r = ResolveOf(object);
  return r != nullptr && r->Kind() == kind ? static_cast<T*>(r) : nullptr;
}

}  // namespace

PdfNumber* PdfObject::ResolveAsNumber(PdfObject* object) {
  return ResolveTyped<PdfNumber>(object, kPdfTypeNumber);
}

PdfString* PdfObject::ResolveAsString(PdfObject* object) {
  return ResolveTyped<PdfString>(object, kPdfTypeString);
}

PdfName* PdfObject::ResolveAsName(PdfObject* object) {
  return ResolveTyped<PdfName>(object, kPdfTypeName);
}

PdfArray* PdfObject::ResolveAsArray(PdfObject* object) {
  return ResolveTyped<PdfArray>(object, kPdfTypeArray);
}

PdfDict* PdfObject::ResolveAsDict(PdfObject* object) {
  return ResolveTyped<PdfDict>(object, kPdfTypeDict);
}

PdfBoolean* PdfObject::ResolveAsBoolean(PdfObject* object) {
  return ResolveTyped<PdfBoolean>(object, kPdfTypeBoolean);
}

PdfKeyword* PdfObject::ResolveAsKeyword(PdfObject* object) {
  return ResolveTyped<PdfKeyword>(object, kPdfTypeKeyword);
}

PdfRect* PdfObject::ResolveAsRect(PdfObject* object) {
  return ResolveKind<PdfRect>(object, kPdfKindRect);
}

PdfAnnot* PdfObject::ResolveAsAnnot(PdfObject* object) {
  return ResolveKind<PdfAnnot>(object, kPdfKindAnnot);
}

PdfEncodingDict* PdfObject::ResolveAsEncodingDict(PdfObject* object) {
  return ResolveKind<PdfEncodingDict>(object, kPdfKindEncodingDict);
}

PdfBorderStyle* PdfObject::ResolveAsBorderStyle(PdfObject* object) {
  return ResolveKind<PdfBorderStyle>(object, kPdfKindBorderStyle);
}

// ---- PdfFreeMemoryWalk ----

std::uint32_t PdfFreeMemoryWalk::walk_ = 0;
// Containers entered and not yet left. Zero tells the next constructor that a new walk begins.
int PdfFreeMemoryWalk::depth_ = 0;
std::uint64_t PdfFreeMemoryWalk::containersEntered_ = 0;

// Each container owns a mark holding the number of the last walk that entered it, so one reached
// twice, or through a cycle, is entered once. The walk number skips 0 when it wraps, so a mark of
// 0 matches no walk.
PdfFreeMemoryWalk::PdfFreeMemoryWalk(std::uint32_t* mark) : entered_(false) {
  // A container reached with nothing entered starts a new walk.
  if (depth_ == 0 && ++walk_ == 0) walk_ = 1;
  // A container refused for depth is not marked, so the same walk can still enter it by a shorter
  // path.
  if (*mark == walk_ || depth_ >= kMaxDepth) return;
  *mark = walk_;
  ++depth_;
  ++containersEntered_;
  entered_ = true;
}

// Refused containers never raised the depth, so they must not lower it; otherwise the count would
// reach zero early and a new walk would start in the middle of this one.
PdfFreeMemoryWalk::~PdfFreeMemoryWalk() {
  if (entered_) --depth_;
}

// ---- PdfNull ----

PdfNull::PdfNull() { valid_ = -1; }

std::int16_t PdfNull::Type() const { return kPdfTypeNull; }

String* PdfNull::ToText() const { return NewText(u"Null"); }

String* PdfNull::ToSyntax(const std::uint8_t*) const { return NewText(u"null"); }

// ---- PdfBoolean ----

PdfBoolean::PdfBoolean(std::int16_t value) : value_(value) { valid_ = -1; }

std::int16_t PdfBoolean::Type() const { return kPdfTypeBoolean; }

bool PdfBoolean::Equals(const PdfObject* other) const {
  return PdfObject::Equals(other) && static_cast<const PdfBoolean*>(other)->value_ == value_;
}

// The value is sign-extended first, so a true stored as -1 sets all 32 bits and hashes to
// 0xFFFFFFFF, while false leaves the base hash as it is.
std::uint32_t PdfBoolean::Hash() const {
  return PdfObject::Hash() | static_cast<std::uint32_t>(static_cast<std::int32_t>(value_));
}

String* PdfBoolean::ToText() const { return NewText(value_ != 0 ? u"True" : u"False"); }

String* PdfBoolean::ToSyntax(const std::uint8_t*) const {
  return NewText(value_ != 0 ? u"true" : u"false");
}

std::int16_t PdfBoolean::Set(std::int16_t value) {
  std::int16_t old = value_;
  value_ = value;
  return old;
}

// ---- PdfNumber ----

std::int32_t PdfNumber::Truncate(double value) {
  // Converting a NaN or an out-of-range double to an integer is undefined in C++, so these cases
  // are settled before the cast. 3e9 gives 2147483647, and -2.7 gives -2.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(value);
}

// A real is converted from real_ and not from int_, which is already clamped to 32 bits: 3e9 comes
// back as 3000000000.
std::int64_t PdfNumber::Int64Value() const {
  if (isInteger_ != 0) return int_;
  if (std::isnan(real_)) return 0;
  // The limit lies a little below 2^63 (about 9.223e18), which keeps the cast in range; reals from
  // 9.2e18 up all answer INT64_MAX.
  if (real_ >= 9.2e18) return INT64_MAX;
  if (real_ <= -9.2e18) return INT64_MIN;
  return static_cast<std::int64_t>(real_);
}

// Both forms of the value are always filled in, and isInteger_ (-1 or 0) tells which one is exact.
PdfNumber::PdfNumber(std::int32_t value)
    : isInteger_(-1), int_(value), real_(static_cast<double>(value)) {
  valid_ = -1;
}

PdfNumber::PdfNumber(double value) : isInteger_(0), int_(Truncate(value)), real_(value) {
  valid_ = -1;
}

// Keeps the spelling the number came with, so that ToSyntax can write it back unchanged.
PdfNumber::PdfNumber(double value, const String& text) : PdfNumber(value) {
  text_ = NewCopy(text);
  // Without its text the number is still its value.
  if (text_ != nullptr && text_->CharCount() != text.CharCount()) {
    delete text_;
    text_ = nullptr;
  }
}

PdfNumber::~PdfNumber() { delete text_; }

PdfNumber* PdfNumber::NewInt(std::int32_t value) { return new PdfNumber(value); }

PdfNumber* PdfNumber::NewReal(double value) { return new PdfNumber(value); }

std::int16_t PdfNumber::Type() const { return kPdfTypeNumber; }

// An integer and a real are never equal, even 1 and 1.0. The kept spelling plays no part.
bool PdfNumber::Equals(const PdfObject* other) const {
  if (!PdfObject::Equals(other)) return false;
  const PdfNumber* n = static_cast<const PdfNumber*>(other);
  if (n->isInteger_ != isInteger_) return false;
  return isInteger_ != 0 ? n->int_ == int_ : n->real_ == real_;
}

// Takes the low 14 bits of the truncated value, so 0 and 16384 collide, as do 1.2 and 1.7. Equals
// has to tell them apart.
std::uint32_t PdfNumber::Hash() const {
  return PdfObject::Hash() |
         (static_cast<std::uint32_t>(static_cast<std::int32_t>(isInteger_)) << 25) |
         (static_cast<std::uint32_t>(int_) & 0x3FFF);
}

String* PdfNumber::ToText() const {
  String* s = new String();
  if (s == nullptr) return nullptr;
  if (isInteger_ != 0) {
    s->SetInt(int_);
  } else {
    s->SetDouble(real_);
  }
  return s;
}

// The kept spelling wins, then the integer form; only a real without text is formatted below.
String* PdfNumber::ToSyntax(const std::uint8_t*) const {
  if (text_ != nullptr) return NewCopy(*text_);
  if (isInteger_ != 0) return ToText();
  // Fixed notation (PDF has no exponent form) with the fewest digits that
  // give the same double back; a point always, so that it reads as a real.
  char buffer[400];
  // Infinity and NaN cannot be written as a PDF number, so they go out as 0.0.
  double value = std::isfinite(real_) ? real_ : 0.0;
  // The three bytes held back leave room for ".0" and the terminator. Even the longest fixed
  // forms, over 300 characters for the largest and smallest doubles, fit in the buffer.
  std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer - 3, value, std::chars_format::fixed);
  if (r.ec != std::errc()) {
    r.ptr = buffer;
    *r.ptr++ = '0';
  }
  *r.ptr = 0;
  // Whole values come out of to_chars without a point: 2.0 gives "2" and becomes "2.0", while 0.5
  // is left alone.
  if (std::strchr(buffer, '.') == nullptr) {
    *r.ptr++ = '.';
    *r.ptr++ = '0';
    *r.ptr = 0;
  }
  String* s = new String();
  if (s != nullptr) AppendAscii(*s, buffer);
  return s;
}

// The kept spelling must go, or ToSyntax would still write the old number. The answer is the old
// value as an integer, truncated if the number was a real.
std::int32_t PdfNumber::SetInt(std::int32_t value) {
  std::int32_t old = int_;
  delete text_;
  text_ = nullptr;
  isInteger_ = -1;
  int_ = value;
  real_ = static_cast<double>(value);
  return old;
}

double PdfNumber::SetReal(double value) {
  double old = real_;
  delete text_;
  text_ = nullptr;
  isInteger_ = 0;
  real_ = value;
  int_ = Truncate(value);
  return old;
}

// ---- PdfString ----

PdfString::PdfString() : objectHash_(0), utf16_(0) { valid_ = -1; }

PdfString::PdfString(const String& text) : objectHash_(0), utf16_(0) {
  Assign(text);
  // A copy that could not get its buffer is left invalid; the parsers drop it.
  valid_ = Length() == text.Length() ? -1 : 0;
}

// A negative n means zero-terminated Windows-1252 text, which is mapped to Unicode: byte 0x80
// becomes U+20AC. Otherwise exactly n raw bytes are stored, one per unit and zeros included, so
// 0x80 stays 0x0080. Null bytes give a valid empty string.
PdfString::PdfString(const unsigned char* bytes, int n) : objectHash_(0), utf16_(0) {
  valid_ = -1;
  if (bytes == nullptr) return;
  if (n < 0) {
    n = static_cast<int>(std::strlen(reinterpret_cast<const char*>(bytes)));
    // SetLength counts the terminator, hence n + 1.
    if (!SetLength(n + 1)) {
      valid_ = 0;
      return;
    }
    for (int i = 0; i < n; ++i) Data()[i] = CharFromWindows1252(bytes[i]);
  } else {
    if (!SetLength(n + 1)) {
      valid_ = 0;
      return;
    }
    for (int i = 0; i < n; ++i) Data()[i] = bytes[i];
  }
  Data()[n] = 0;
}

PdfString::PdfString(const char16_t* units, int n, bool utf16)
    : objectHash_(0), utf16_(utf16 ? -1 : 0) {
  valid_ = -1;
  if (units == nullptr || n <= 0) return;
  if (!SetLength(n + 1)) {
    valid_ = 0;
    return;
  }
  std::memcpy(Data(), units, sizeof(char16_t) * static_cast<std::size_t>(n));
  Data()[n] = 0;
}

PdfString::PdfString(String&& text, bool utf16)
    : String(static_cast<String&&>(text)), objectHash_(0), utf16_(utf16 ? -1 : 0) {
  valid_ = -1;
}

// The base is default-constructed, so validity and object numbers are carried over by hand. With
// the same numbers the copy is enciphered under the same object key as its source.
PdfString::PdfString(const PdfString& source)
    : PdfObject(), String(), objectHash_(source.objectHash_), utf16_(source.utf16_) {
  Assign(source);
  valid_ = Length() == source.Length() ? source.valid_ : 0;
  number_ = source.number_;
  generation_ = source.generation_;
  // The copy failed, so the source's stored hash no longer describes this object.
  if (valid_ != source.valid_) objectHash_ = 0;
}

PdfString::~PdfString() = default;

std::int16_t PdfString::Type() const { return kPdfTypeString; }

bool PdfString::Equals(const PdfObject* other) const {
  if (!PdfObject::Equals(other)) return false;
  // Every object of these type codes is a PdfString.
  const PdfString* s = static_cast<const PdfString*>(other);
  // Equal lengths are needed before memcmp, which reads this string's count of units from both.
  if (s->Length() != Length()) return false;
  return std::memcmp(s->Text(), Text(), sizeof(char16_t) * static_cast<std::size_t>(CharCount())) ==
         0;
}

std::uint32_t PdfString::Hash() const {
  // Zero means that no hash is stored. A stored one must equal what the next line would compute,
  // or a constant name and an equal one built at run time would not find each other in a lookup.
  if (objectHash_ != 0) return objectHash_;
  return BaseHash(valid_, Type()) | (String::Hash() & 0x7FFF);
}

// No escaping is done here, so the result is for reading and not for parsing back.
String* PdfString::ToText() const {
  String* s = new String();
  if (s == nullptr) return nullptr;
  s->AppendChar(u'(');
  s->Append(*this);
  s->AppendChar(u')');
  return s;
}

namespace {

// Units the literal form of one unit takes.
std::int32_t LiteralUnits(char16_t u) {
  // Must agree exactly with what AppendLiteral writes, since the buffer is sized from it: "a"
  // takes 1 unit, "(" takes 2 and 0x07 takes 4, as "\007". Zero is kept out of the lookup and
  // counts as an octal escape.
  if (u != 0 && kPdfEscapeValues.FindChar(u) >= 0) return 2;
  return (u < 0x20 || u >= 0x7F) ? 4 : 1;
}

// Grows s by `extra` units (its terminator kept) and answers where they go,
// or null when the text cannot be that long: one allocation of the final
// size, however long the text.
char16_t* Extend(String& s, std::int64_t extra) {
  const std::int32_t start = s.CharCount();
  // The sum is done in 64 bits, so a huge text is refused here instead of overflowing.
  if (std::int64_t{start} + extra + 1 > String::kMaxLength) return nullptr;
  if (!s.SetLength(start + static_cast<std::int32_t>(extra) + 1)) return nullptr;
  char16_t* out = s.Data();
  out[start + extra] = 0;
  return out + start;
}

// Units must not exceed 0xFF, as an octal escape has only three digits; ToSyntax sends wider text
// another way. The length starts at 2 for the parentheses: "a", "(" and 0x07 need 2 + 1 + 2 + 4 =
// 9 units. If the room cannot be had, s is left without the literal.
void AppendLiteral(String& s, const char16_t* units, std::int32_t n) {
  std::int64_t length = 2;
  for (std::int32_t i = 0; i < n; ++i) length += LiteralUnits(units[i]);
  char16_t* out = Extend(s, length);
  if (out == nullptr) return;
  *out++ = u'(';
  for (std::int32_t i = 0; i < n; ++i) {
    char16_t u = units[i];
    // The position found among the values is also the position of the matching letter.
    std::int32_t e = u != 0 ? kPdfEscapeValues.FindChar(u) : -1;
    if (e >= 0) {
      *out++ = u'\\';
      *out++ = kPdfEscapeLetters[e];
    } else if (u < 0x20 || u >= 0x7F) {
      // Control and 8-bit bytes as octal escapes: the text stays plain ASCII,
      // whatever later turns it into bytes.
      *out++ = u'\\';
      *out++ = static_cast<char16_t>(u'0' + ((u >> 6) & 7));
      *out++ = static_cast<char16_t>(u'0' + ((u >> 3) & 7));
      *out++ = static_cast<char16_t>(u'0' + (u & 7));
    } else {
      *out++ = u;
    }
  }
  *out = u')';
}

}  // namespace

String* PdfString::ToSyntax(const std::uint8_t* fileKey) const {
  String* s = new String();
  if (s == nullptr) return nullptr;
  const char16_t* units = Text();
  std::int32_t n = CharCount();
  // Text beyond one byte per character goes out as UTF-16BE with its byte
  // order mark; cutting units to one byte would change the text.
  bool wide = utf16_ != 0;
  // A string flagged as UTF-16 is wide whatever it holds; any other becomes wide at its first unit
  // above 0xFF.
  for (std::int32_t i = 0; i < n && !wide; ++i) wide = units[i] > 0xFF;

  if (fileKey != nullptr) {
    // Enciphered with this string's object key; the bytes go out as a
    // literal string with escapes.
    std::int32_t size = wide ? 2 + 2 * n : n;
    // An empty string still asks for one byte, so that a null can only mean failure. The cipher
    // works on bytes, but AppendLiteral takes 16-bit units, hence two buffers.
    char16_t* bytes =
        static_cast<char16_t*>(DefaultAlloc(sizeof(char16_t) * (size > 0 ? size : 1)));
    std::uint8_t* work = static_cast<std::uint8_t*>(DefaultAlloc(size > 0 ? size : 1));
    if (bytes == nullptr || work == nullptr) {
      DefaultFree(bytes);
      DefaultFree(work);
      delete s;
      return nullptr;
    }
    // The byte order mark is enciphered with the text. U+20AC becomes the four bytes FE FF 20 AC.
    if (wide) {
      work[0] = 0xFE;
      work[1] = 0xFF;
      for (std::int32_t i = 0; i < n; ++i) {
        work[2 + 2 * i] = static_cast<std::uint8_t>(units[i] >> 8);
        work[3 + 2 * i] = static_cast<std::uint8_t>(units[i]);
      }
    } else {
      for (std::int32_t i = 0; i < n; ++i) work[i] = static_cast<std::uint8_t>(units[i]);
    }
    std::uint8_t key[16];
    PdfObjectKey(fileKey, number_, generation_, key);
    Rc4 rc4(key, kPdfObjectKeyBytes);
    // Enciphering comes before escaping, because a reader undoes the escapes first and then
    // deciphers the bytes.
    rc4.Crypt(work, static_cast<std::size_t>(size));
    for (std::int32_t i = 0; i < size; ++i) bytes[i] = work[i];
    AppendLiteral(*s, bytes, size);
    DefaultFree(bytes);
    DefaultFree(work);
    return s;
  }

  if (wide) {
    // Six units cover "<FEFF" and ">", and each unit of text takes four digits: U+20AC gives
    // "<FEFF20AC>", 10 units. When this does not fit, the caller gets an empty String and not
    // null.
    char16_t* out = Extend(*s, 6 + std::int64_t{4} * n);
    if (out == nullptr) return s;
    for (const char16_t* head = u"<FEFF"; *head != 0; ++head) *out++ = *head;
    for (std::int32_t i = 0; i < n; ++i) {
      unsigned u = units[i];
      for (int shift = 12; shift >= 0; shift -= 4) *out++ = kHexDigits[(u >> shift) & 15];
    }
    *out = u'>';
    return s;
  }
  AppendLiteral(*s, units, n);
  return s;
}

// ---- PdfName ----

PdfName::PdfName(const String& text) : PdfString(text) {}

PdfName::PdfName(const PdfName& source) : PdfString(source) {}

std::int16_t PdfName::Type() const { return kPdfTypeName; }

String* PdfName::ToText() const { return NewCopy(*this); }

namespace {

// "#" counts as irregular because it opens an escape. The range test comes first and also keeps
// out zero, which strchr would find as its terminator.
bool IsNameRegular(unsigned byte) {
  if (byte < 0x21 || byte > 0x7E) return false;
  return std::strchr("()<>[]{}/%#", static_cast<int>(byte)) == nullptr;
}

void AppendNameByte(String& out, unsigned byte) {
  if (IsNameRegular(byte)) {
    out.AppendChar(static_cast<char16_t>(byte));
  } else {
    out.AppendChar(u'#');
    out.AppendChar(kHexDigits[(byte >> 4) & 15]);
    out.AppendChar(kHexDigits[byte & 15]);
  }
}

}  // namespace

// The key is ignored, since PDF encryption leaves names in the clear.
String* PdfName::ToSyntax(const std::uint8_t*) const {
  const char16_t* units = Text();
  std::int32_t n = CharCount();
  // Text that does not start with "/" came from a malformed number ("12abc");
  // written as it is, it reads back as the same token.
  if (n == 0 || units[0] != u'/') return NewCopy(*this);
  String* s = new String();
  if (s == nullptr) return nullptr;
  s->AppendChar(u'/');
  // Starts after the leading slash, which is already written; a later slash is part of the name
  // and goes out as "#2F".
  for (std::int32_t i = 1; i < n; ++i) {
    unsigned u = units[i];
    if (u < 0x100) {
      AppendNameByte(*s, u);
      continue;
    }
    // Beyond one byte: UTF-8, escaped byte by byte.
    std::size_t next = static_cast<std::size_t>(i);
    char32_t cp = 0;
    // Moves next past one code point, which may take two units; the minus one makes up for the
    // loop's own increment. U+20AC becomes the bytes E2 82 AC and is written "#E2#82#AC".
    utf::NextUtf16(std::u16string_view(units, static_cast<std::size_t>(n)), &next, &cp);
    i = static_cast<std::int32_t>(next) - 1;
    std::string bytes;
    utf::AppendUtf8(&bytes, cp);
    // The cast keeps bytes above 0x7F from turning into huge values where char is signed.
    for (char b : bytes) AppendNameByte(*s, static_cast<std::uint8_t>(b));
  }
  return s;
}

// ---- PdfKeyword ----

PdfKeyword::PdfKeyword(const String& text) : PdfString(text) {}

PdfKeyword::PdfKeyword(const PdfKeyword& source) : PdfString(source) {}

std::int16_t PdfKeyword::Type() const { return kPdfTypeKeyword; }

String* PdfKeyword::ToText() const { return NewCopy(*this); }

// Keywords are written exactly as stored, with neither escapes nor cipher.
String* PdfKeyword::ToSyntax(const std::uint8_t*) const { return NewCopy(*this); }
