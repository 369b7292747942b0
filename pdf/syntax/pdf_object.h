// The PDF object model: every value of a PDF file held in memory is a
// PdfObject. Objects are reference counted (a new object holds one reference
// for its creator), remember the indirect object they were read from, answer a
// type code and a kind code (the system has no run-time type information),
// compare and hash themselves so that they can be dictionary keys, and print
// themselves for display (ToText) and in file syntax (ToSyntax).
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/ref_counted.h"
#include "foundation/string.h"

class PdfNull;
class PdfBoolean;
class PdfNumber;
class PdfString;
class PdfName;
class PdfKeyword;
class PdfArray;
class PdfDict;
class PdfRect;
class PdfAnnot;
class PdfEncodingDict;
class PdfBorderStyle;

// Type codes, as PdfObject::Type answers them.
enum : std::int16_t {
  kPdfTypeBase = 0,  // the base and references
  kPdfTypeNull = 1,
  kPdfTypeBoolean = 2,
  kPdfTypeNumber = 3,
  kPdfTypeString = 4,
  kPdfTypeName = 5,
  kPdfTypeArray = 10,  // arrays, rectangles, destinations
  kPdfTypeDict = 11,   // dictionaries, streams and every typed dictionary
  kPdfTypeKeyword = 12,
  kPdfTypeOperandStack = 13,
};

// Kind codes of typed objects, as PdfObject::Kind answers them; plain values
// answer 0. 34 is not used.
enum : std::int16_t {
  kPdfKindPlain = 0,
  kPdfKindStream = 32,
  kPdfKindImage = 33,
  kPdfKindReference = 35,
  kPdfKindPage = 36,
  kPdfKindAction = 37,
  kPdfKindDestination = 38,
  kPdfKindPageTreeNode = 39,
  kPdfKindNameDict = 40,
  kPdfKindRect = 41,
  kPdfKindAnnot = 42,
  kPdfKindFunction = 43,
  kPdfKindFontDict = 44,
  kPdfKindEncodingDict = 45,
  kPdfKindFontDescriptor = 46,
  kPdfKindForm = 47,
  kPdfKindBorderStyle = 48,
};

// Size of the RC4 file key of the standard security handler.
constexpr int kPdfFileKeySize = 5;

// Number and generation of an indirect object. Equality looks at the object
// numbers only.
struct PdfObjectId {
  std::int32_t number = -1;
  std::int32_t generation = -1;

  bool operator==(const PdfObjectId& other) const { return number == other.number; }
  bool operator!=(const PdfObjectId& other) const { return !(*this == other); }
};

// Objects of a class come from a pool of the class's own size. A derived class
// of another size that declares no operators of its own gets the general heap
// instead of a refused pool request. A failed allocation makes the
// new-expression yield null.
#define LUMENO_PDF_OBJECT_OPERATORS(Class, handle)                               \
  static void* operator new(std::size_t size) noexcept {                         \
    return size == sizeof(Class) ? (handle).Alloc(size) : DefaultAlloc(size);    \
  }                                                                              \
  static void operator delete(void* block, std::size_t size) noexcept {          \
    if (size == sizeof(Class)) {                                                 \
      (handle).Free(block);                                                      \
    } else {                                                                     \
      DefaultFree(block);                                                        \
    }                                                                            \
  }                                                                              \
  static void* operator new(std::size_t, void* where) noexcept { return where; } \
  static void operator delete(void*, void*) noexcept {}

class PdfObject : public RefCounted {
 public:
  // Reference count 1, object id -1/-1, valid flag 0: the classes built on the
  // base set it to -1 once their construction has succeeded.
  PdfObject();
  ~PdfObject() override;

  // Passes a request to give memory back down through the object's contents
  // (level 0 or -1); non-zero when something was freed.
  virtual int FreeMemory(int level);
  // The object itself; a reference answers its target (borrowed), or null.
  virtual PdfObject* Resolve();
  virtual std::int16_t Type() const;
  virtual std::int16_t Kind() const;
  // Same valid flag and same type code; classes add their own tests.
  virtual bool Equals(const PdfObject* other) const;
  virtual std::uint32_t Hash() const;
  // New display text (the caller deletes it), or null.
  virtual String* ToText() const;
  // New text in PDF file syntax (the caller deletes it), or null. With a file
  // key, strings are written enciphered for this object.
  virtual String* ToSyntax(const std::uint8_t* fileKey) const;
  virtual PdfObjectId GetId() const;
  // Stamps the object with an id; with the recursive flag containers stamp
  // their contents too (references keep the numbers they point to).
  virtual void SetId(std::int32_t number, std::int32_t generation, bool recursive);

  std::int16_t Valid() const { return valid_; }
  bool IsValid() const { return valid_ != 0; }
  void SetValid(std::int16_t valid) { valid_ = valid; }
  std::int32_t ObjectNumber() const { return number_; }
  std::int32_t Generation() const { return generation_; }

  // The hash every object starts from: ((valid << 5) | type) << 26, both
  // sign-extended from 16 bits.
  static constexpr std::uint32_t BaseHash(std::int16_t valid, std::int16_t type) {
    return ((static_cast<std::uint32_t>(static_cast<std::int32_t>(valid)) << 5) |
            static_cast<std::uint32_t>(static_cast<std::int32_t>(type)))
           << 26;
  }

  // Resolving casts: the resolved object when it has the wanted type or kind,
  // else null (also for null and for references that cannot be resolved). No
  // reference is added.
  static PdfNumber* ResolveAsNumber(PdfObject* object);
  static PdfString* ResolveAsString(PdfObject* object);
  static PdfName* ResolveAsName(PdfObject* object);
  static PdfArray* ResolveAsArray(PdfObject* object);
  static PdfDict* ResolveAsDict(PdfObject* object);
  static PdfRect* ResolveAsRect(PdfObject* object);
  static PdfAnnot* ResolveAsAnnot(PdfObject* object);
  static PdfEncodingDict* ResolveAsEncodingDict(PdfObject* object);
  static PdfBorderStyle* ResolveAsBorderStyle(PdfObject* object);
  // Further casts used throughout the reader.
  static PdfBoolean* ResolveAsBoolean(PdfObject* object);
  static PdfKeyword* ResolveAsKeyword(PdfObject* object);

 protected:
  // Immortal objects built at start-up (the name and keyword constants).
  explicit constexpr PdfObject(StaticTag tag)
      : RefCounted(tag), valid_(-1), number_(-1), generation_(-1) {}

  std::int16_t valid_;
  std::int32_t number_;
  std::int32_t generation_;
};

// FreeMemory walks the object graph depth first, containers asking their
// values and references their targets. One walk visits each container once:
// back links (/Parent, /Prev) and objects shared by many others are not
// walked again, which keeps a walk linear in the size of the graph (walking
// every path of a doubly linked outline would take exponential time). A walk
// goes at most kMaxDepth containers deep; what lies deeper is left for later.
class PdfFreeMemoryWalk {
 public:
  static constexpr int kMaxDepth = 512;

  // Enters the container whose mark is given unless this walk has been there.
  explicit PdfFreeMemoryWalk(std::uint32_t* mark);
  ~PdfFreeMemoryWalk();
  PdfFreeMemoryWalk(const PdfFreeMemoryWalk&) = delete;
  PdfFreeMemoryWalk& operator=(const PdfFreeMemoryWalk&) = delete;

  bool Entered() const { return entered_; }
  // Containers entered by every walk so far: the walks' work.
  static std::uint64_t ContainersEntered() { return containersEntered_; }

 private:
  static std::uint32_t walk_;  // number of the walk in progress
  static int depth_;           // containers entered by it
  static std::uint64_t containersEntered_;
  bool entered_;
};

class PdfNull : public PdfObject {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfNull, heap_)

  PdfNull();

  std::int16_t Type() const override;
  String* ToText() const override;
  String* ToSyntax(const std::uint8_t* fileKey) const override;

 private:
  static HeapHandle heap_;
};

class PdfBoolean : public PdfObject {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfBoolean, heap_)

  // -1 for true, 0 for false.
  explicit PdfBoolean(std::int16_t value);

  std::int16_t Type() const override;
  bool Equals(const PdfObject* other) const override;
  std::uint32_t Hash() const override;
  String* ToText() const override;
  String* ToSyntax(const std::uint8_t* fileKey) const override;

  std::int16_t Value() const { return value_; }
  bool IsTrue() const { return value_ != 0; }
  // Answers the previous value.
  std::int16_t Set(std::int16_t value);

 private:
  static HeapHandle heap_;
  std::int16_t value_;
};

// Numbers keep both values: an integer also carries its value as a double, a
// real also carries its value truncated toward zero.
class PdfNumber : public PdfObject {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfNumber, heap_)

  // InitInt and InitReal.
  static PdfNumber* NewInt(std::int32_t value);
  static PdfNumber* NewReal(double value);
  explicit PdfNumber(std::int32_t value);
  explicit PdfNumber(double value);
  // A number read from a file whose integer part does not fit 32 bits: a
  // real of the value, which keeps the text it was written as so that
  // ToSyntax gives it back exactly.
  PdfNumber(double value, const String& text);
  PdfNumber(const PdfNumber&) = delete;
  PdfNumber& operator=(const PdfNumber&) = delete;
  ~PdfNumber() override;

  std::int16_t Type() const override;
  bool Equals(const PdfObject* other) const override;
  std::uint32_t Hash() const override;
  // Integers in decimal, reals with six decimals (0.5 gives 0.500000).
  String* ToText() const override;
  // Integers in decimal; reals with as many digits as it takes to read the
  // same value back, never with an exponent, always with a point; a number
  // that kept its text, that text.
  String* ToSyntax(const std::uint8_t* fileKey) const override;

  bool IsInteger() const { return isInteger_ != 0; }
  std::int32_t IntValue() const { return int_; }
  double RealValue() const { return real_; }
  // The value truncated toward zero as a 64-bit value (file offsets past
  // 2 GB, which IntValue() clamps).
  std::int64_t Int64Value() const;
  // Answer the previous integer or real value.
  std::int32_t SetInt(std::int32_t value);
  double SetReal(double value);

  // A double truncated toward zero and clamped to the 32-bit range (0 for NaN).
  static std::int32_t Truncate(double value);

 private:
  static HeapHandle heap_;
  std::int16_t isInteger_;
  std::int32_t int_;
  double real_;
  String* text_ = nullptr;  // as written, for a number out of the 32-bit range
};

// A PDF string: an object that is also a String. A string read as 8-bit data
// holds one byte per unit; one whose data began with FE FF holds UTF-16 units
// and is marked as such, so that it is written back the same way.
class PdfString : public PdfObject, public String {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfString, heap_)

  // Empty text.
  PdfString();
  // InitFromString: an own copy of the text.
  explicit PdfString(const String& text);
  // InitFromBytes: with n >= 0 each byte (zeros included) becomes one unit;
  // with n == -1 the bytes are zero-terminated 8-bit text (Windows-1252).
  PdfString(const unsigned char* bytes, int n);
  // An own copy of n units (n >= 0); utf16 marks text that came from UTF-16 data.
  PdfString(const char16_t* units, int n, bool utf16);
  // Takes over the text's buffer (no copy: a long string is held once).
  PdfString(String&& text, bool utf16);
  // InitCopy: same valid flag, id, text and cached hash.
  PdfString(const PdfString& source);
  ~PdfString() override;

  std::int16_t Type() const override;
  // Same valid flag and type, and the same text (all units, zeros included).
  bool Equals(const PdfObject* other) const override;
  // Overrides the String hash as well: the object hash is the key hash.
  std::uint32_t Hash() const override;
  // "(" + text + ")", nothing escaped.
  String* ToText() const override;
  // A literal string with escapes, or <FEFF...> UTF-16BE for text that holds
  // units above 255 or was read as UTF-16.
  String* ToSyntax(const std::uint8_t* fileKey) const override;

  bool IsUtf16() const { return utf16_ != 0; }
  void SetUtf16(bool utf16) { utf16_ = utf16 ? -1 : 0; }
  const String& Str() const { return *this; }

 protected:
  // The constants: a borrowed literal, an immortal count and the object hash
  // of the finished object (its type code and the valid flag -1) cached.
  constexpr PdfString(StaticTag tag, const char16_t* literal, std::int16_t type)
      : PdfObject(tag),
        String(kBorrow, literal),
        objectHash_(BaseHash(-1, type) | (String::HashOf(literal) & 0x7FFF)),
        utf16_(0) {}

  // The text without the terminator, as a pointer and a count.
  const char16_t* Units() const { return Text(); }
  std::int32_t UnitCount() const { return CharCount(); }

  std::uint32_t objectHash_;  // 0: not cached
  std::int16_t utf16_;

 private:
  static HeapHandle heap_;
};

// A name; its text keeps the leading "/" ("/Type").
class PdfName : public PdfString {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfName, heap_)

  explicit PdfName(const String& text);
  PdfName(const PdfName& source);
  // InitStatic: a constant over a borrowed literal.
  constexpr PdfName(StaticTag tag, const char16_t* literal)
      : PdfString(tag, literal, kPdfTypeName) {}

  std::int16_t Type() const override;
  String* ToText() const override;
  // "/" and the name's bytes, every byte outside ! to ~, every delimiter and
  // "#" written as #xx; units above 255 go out as UTF-8 bytes.
  String* ToSyntax(const std::uint8_t* fileKey) const override;

 private:
  static HeapHandle heap_;
};

// A bare word: "obj", "R", "stream", the operators of content streams.
class PdfKeyword : public PdfString {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfKeyword, heap_)

  explicit PdfKeyword(const String& text);
  PdfKeyword(const PdfKeyword& source);
  constexpr PdfKeyword(StaticTag tag, const char16_t* literal)
      : PdfString(tag, literal, kPdfTypeKeyword) {}

  std::int16_t Type() const override;
  String* ToText() const override;
  String* ToSyntax(const std::uint8_t* fileKey) const override;

 private:
  static HeapHandle heap_;
};
