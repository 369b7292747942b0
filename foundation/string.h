// String: growable UTF-16 text that always ends with a zero unit. The length
// counts the terminator (an empty String has length 1); the capacity grows in
// steps of 32 units and never shrinks. A constant String borrows a literal
// without copying it and caches its hash; constant Strings are built at
// start-up (they can be constinit) and serve as keys and names.
//
// Allocation: the text comes from StringHeap. When it cannot be had, an
// operation leaves the String as it was (SetLength answers false); a String
// whose first buffer could not be allocated is empty and still usable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/wide_string.h"

extern HeapHandle StringHeap;

class String {
 public:
  LUMENO_HEAP_OPERATORS(StringHeap)

  // Largest length accepted (units, terminator included).
  static constexpr std::int32_t kMaxLength = 0x3FFFFFE0;

  struct BorrowTag {};
  static constexpr BorrowTag kBorrow{};

  // Empty owned String of capacity 16.
  String();
  // Empty owned String of capacity n + 1 (16 when n is 0).
  explicit String(int n);
  // Constant String borrowing a zero-terminated literal; the hash is cached.
  constexpr String(BorrowTag, const char16_t* literal)
      : text_(const_cast<char16_t*>(literal)),
        length_(ConstLength(literal) + 1),
        capacity_(ConstLength(literal) + 1),
        constant_(-1),
        hash_(HashOf(literal)) {}
  // borrow != 0: as the constant form. Otherwise an owned copy of the literal,
  // or of its first n units when 0 <= n < its length (n == -1: all of it).
  String(const char16_t* literal, int n, int borrow);
  static String FromLiteral(const char16_t* literal, int n = -1, int borrow = 0) {
    return String(literal, n, borrow);
  }
  // Owned copy (CopyConstruct): the source's capacity and units; never constant.
  String(const String& source);
  String(String&& source) noexcept;
  String& operator=(const String& source) { return Assign(source); }
  String& operator=(String&& source) noexcept;
  virtual ~String();

  virtual std::uint32_t Hash() const;

  // ---- access ----
  const char16_t* Text() const { return text_; }
  // Writable units; only after a successful SetLength (never of a literal).
  char16_t* Data() { return text_; }
  std::int32_t Length() const { return length_; }
  std::int32_t Capacity() const { return capacity_; }
  // Number of characters: the length without the terminator.
  std::int32_t CharCount() const { return length_ - 1; }
  bool IsEmpty() const { return length_ <= 1; }
  bool IsConstant() const { return constant_ != 0; }
  // A String that holds a secret (a typed password) clears each block it
  // gives back to the heap, when it grows and when it is freed or replaced,
  // so that no copy lingers in freed memory. The mark stays with the String
  // and goes with its buffer when it is moved.
  void SetSecret(bool on) { secret_ = on ? -1 : 0; }
  bool IsSecret() const { return secret_ != 0; }
  char16_t operator[](std::int32_t i) const { return text_[i]; }

  // ---- editing; each leaves the String unchanged when memory is short ----

  // Sets the length (1 to kMaxLength), growing the buffer to a multiple of 32
  // units when needed; writes no unit: the caller writes them and the
  // terminator. A constant String gets an owned copy of its text first.
  // False (and nothing changed) for a bad length or when memory is short.
  bool SetLength(std::int32_t n);
  String& Assign(const String& source);
  String& AssignWStr(const char16_t* s);
  // The source's units from pos, count of them (-1 or past the end: the rest);
  // empty when pos is not below the source's character count.
  String& AssignMid(const String& source, std::int32_t pos, std::int32_t count);
  // Index 0 to CharCount(); other indexes change nothing.
  String& InsertChar(char16_t unit, std::int32_t index);
  String& InsertWStr(const char16_t* s, std::int32_t index);
  String& Append(const String& other);
  String& AppendWStr(const char16_t* s);
  String& AppendChar(char16_t unit);
  // Nothing when count is 0, pos is negative or above CharCount(); a negative
  // count or one past the end erases to the end.
  String& Erase(std::int32_t pos, std::int32_t count);
  // Drops leading tab, line feed, form feed, carriage return and space.
  String& TrimLeft();
  String& ToLower();
  String& ToUpper();
  // Decimal ("%d"); fixed with six decimals ("%f"), at most 63 units.
  String& SetInt(std::int32_t value);
  String& SetDouble(double value);

  // ---- new Strings (into out, which must not be this String) ----
  String& Mid(String& out, std::int32_t pos, std::int32_t count) const;
  // The last name of a path: the part after its last '/' (a '\' is part of
  // a name, as the file system has it); the whole text when there is none.
  String& FileName(String& out) const;

  // ---- queries ----
  std::int32_t ToInt(int base = 10) const;
  double ToDouble(const char16_t** end = nullptr) const;
  // First position p >= start where the first n units of s (all when n is -1)
  // occur; -1 when none or start is out of range. An empty s is found at start.
  std::int32_t Find(const char16_t* s, std::int32_t start = 0, std::int32_t n = -1) const;
  std::int32_t Find(const String& s, std::int32_t start = 0) const {
    return Find(s.Text(), start, s.CharCount());
  }
  // First position >= start (0 to CharCount()) holding the unit; -1 when none.
  std::int32_t FindChar(char16_t unit, std::int32_t start = 0) const;
  // Last position holding the unit; searching for 0 answers CharCount().
  std::int32_t FindLastChar(char16_t unit) const;

  bool operator==(const String& other) const;

  // The hash of a zero-terminated text: h = (c * 7) XOR (h << 1) over its units.
  static constexpr std::uint32_t HashOf(const char16_t* s) {
    std::uint32_t h = 0;
    if (s == nullptr) return 0;
    for (; *s != 0; ++s) h = (std::uint32_t(*s) * 7u) ^ (h << 1);
    return h;
  }

 protected:
  static constexpr std::int32_t ConstLength(const char16_t* s) {
    std::int32_t n = 0;
    if (s == nullptr) return 0;
    while (s[n] != 0) ++n;
    return n;
  }
  bool OwnsText() const { return constant_ == 0 && text_ != EmptyText(); }
  static char16_t* EmptyText();
  void InitEmpty(std::int32_t capacity);
  // Replaces the text by `units` (n of them) and a terminator.
  String& AssignUnits(const char16_t* units, std::int32_t n);
  // Gives the buffer back to the heap, cleared first when the String is secret.
  void FreeText();

  char16_t* text_;
  std::int32_t length_;
  std::int32_t capacity_;
  std::int16_t constant_;
  std::int16_t secret_ = 0;
  std::uint32_t hash_;
};

// 1 when both have the same length and the same units (terminator included).
int StringEquals(const String& a, const String& b);

// out = a + b, a + s, s + b, a + unit. `out` must be another String.
String& ConcatStrings(String& out, const String& a, const String& b);
String& ConcatStringWStr(String& out, const String& a, const char16_t* s);
String& ConcatWStrString(String& out, const char16_t* s, const String& b);
String& ConcatStringChar(String& out, const String& a, char16_t unit);

// A global empty String.
extern const String EmptyString;
