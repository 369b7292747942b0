/*
 * Holds UTF-16 text that is borrowed from a literal, owned in a StringHeap buffer, or the shared
 * empty text. length_ counts the terminator, so an empty String has length 1. Edits that grow the
 * text or start from borrowed text go through SetLength, which provides an owned buffer with room
 * and sets the new length but writes neither the new units nor the terminator; its caller does
 * that. When memory or the length limit fails, an edit returns with the text unchanged and reports
 * nothing.
 */
#include "foundation/string.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/win_path.h"

constinit HeapHandle StringHeap(kHeapGeneral, 0);

constinit const String EmptyString(String::kBorrow, u"");

namespace {

// Text of a String that owns no buffer (its first allocation failed, or it
// was moved from). Never written: such a String has capacity 0, so the first
// SetLength allocates.
char16_t gNoText[1] = {0};

// Capacity for a length n: a multiple of 32 units.
std::int32_t GrownCapacity(std::int32_t n) { return ((n - 1) & ~31) + 32; }

char16_t* AllocUnits(std::int32_t units) {
  return static_cast<char16_t*>(StringHeap.Alloc(std::size_t(units) * sizeof(char16_t)));
}

// Stores through a volatile pointer: the compiler may not drop them as dead
// writes to a block about to be freed.
void ClearUnits(char16_t* units, std::int32_t n) {
  volatile char16_t* p = units;
  for (std::int32_t i = 0; i < n; ++i) p[i] = 0;
}

bool IsTrimmed(char16_t c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

}  // namespace

char16_t* String::EmptyText() { return gNoText; }

void String::FreeText() {
  if (!OwnsText()) return;
  // The whole capacity is cleared, not just length_: units of an earlier, longer text may lie
  // behind the terminator.
  if (secret_ != 0) ClearUnits(text_, capacity_);
  StringHeap.Free(text_);
}

// A failed allocation still leaves a valid empty String; capacity 0 is how callers notice.
void String::InitEmpty(std::int32_t capacity) {
  length_ = 1;
  constant_ = 0;
  hash_ = 0;
  text_ = AllocUnits(capacity);
  if (text_ == nullptr) {
    text_ = gNoText;
    capacity_ = 0;
    return;
  }
  text_[0] = 0;
  capacity_ = capacity;
}

String::String() { InitEmpty(16); }

// n counts characters, so one more unit is reserved for the terminator; the text is still empty.
String::String(int n) { InitEmpty(n <= 0 || n >= kMaxLength ? 16 : n + 1); }

String::String(const char16_t* literal, int n, int borrow) {
  if (literal == nullptr) literal = u"";
  const std::int32_t m = WStrLen(literal);
  if (borrow != 0) {
    text_ = const_cast<char16_t*>(literal);
    length_ = capacity_ = m + 1;
    constant_ = -1;
    hash_ = HashOf(literal);
    return;
  }
  // Compared as unsigned, so any negative n means the whole text. With five units and n 3, k is 3
  // and the buffer gets 4 units.
  const std::int32_t k = (n == -1 || std::uint32_t(n) >= std::uint32_t(m)) ? m : n;
  InitEmpty(k + 1);
  if (capacity_ == 0) return;
  std::memcpy(text_, literal, std::size_t(k) * sizeof(char16_t));
  text_[k] = 0;
  length_ = k + 1;
}

String::String(const String& source) {
  // A moved-from source has length 1 but capacity 0, hence the larger of the two.
  const std::int32_t capacity =
      source.capacity_ > source.length_ ? source.capacity_ : source.length_;
  InitEmpty(capacity);
  if (capacity_ == 0) return;
  std::memcpy(text_, source.text_, std::size_t(source.length_) * sizeof(char16_t));
  length_ = source.length_;
}

String::String(String&& source) noexcept
    : text_(source.text_),
      length_(source.length_),
      capacity_(source.capacity_),
      constant_(source.constant_),
      secret_(source.secret_),
      hash_(source.hash_) {
  // The source becomes a valid empty String that owns nothing, so its destructor does not free the
  // buffer now held here.
  source.text_ = gNoText;
  source.length_ = 1;
  source.capacity_ = 0;
  source.constant_ = 0;
  source.hash_ = 0;
}

String& String::operator=(String&& source) noexcept {
  // Without this, FreeText would release the very buffer about to be taken over.
  if (&source == this) return *this;
  FreeText();
  // The mark only spreads: moving plain text into a secret String does not remove it.
  if (source.secret_ != 0) secret_ = -1;
  text_ = source.text_;
  length_ = source.length_;
  capacity_ = source.capacity_;
  constant_ = source.constant_;
  hash_ = source.hash_;
  source.text_ = gNoText;
  source.length_ = 1;
  source.capacity_ = 0;
  source.constant_ = 0;
  source.hash_ = 0;
  return *this;
}

String::~String() {
  FreeText();
  text_ = nullptr;
}

// Owned text can change between calls, so its hash is worked out each time; both ways use HashOf,
// so a constant name and an owned copy of it agree.
std::uint32_t String::Hash() const { return constant_ != 0 ? hash_ : HashOf(text_); }

bool String::SetLength(std::int32_t n) {
  if (n < 1 || n > kMaxLength) return false;
  if (!OwnsText()) {
    // A literal (or no buffer at all): take an owned copy before any write.
    const std::int32_t keep = length_;
    // Even when shrinking, the new block must hold all the units that are copied below.
    const std::int32_t need = n > keep ? n : keep;
    const std::int32_t capacity = need <= 16 ? 16 : GrownCapacity(need);
    char16_t* text = AllocUnits(capacity);
    if (text == nullptr) return false;
    std::memcpy(text, text_, std::size_t(keep) * sizeof(char16_t));
    text_ = text;
    capacity_ = capacity;
    constant_ = 0;
    hash_ = 0;
  } else if (n > capacity_) {
    // Rounds up to a multiple of 32: 33 gives 64, while 32 stays 32.
    const std::int32_t capacity = GrownCapacity(n);
    char16_t* text;
    if (secret_ != 0) {
      // Realloc could free the old block as it stands: move by hand, so that
      // the old block is cleared before it goes.
      text = AllocUnits(capacity);
      if (text == nullptr) return false;
      std::memcpy(text, text_, std::size_t(length_) * sizeof(char16_t));
      // Clears and frees the old block through text_ and capacity_, so both may change only
      // afterwards.
      FreeText();
    } else {
      text = static_cast<char16_t*>(
          StringHeap.Realloc(text_, std::size_t(capacity) * sizeof(char16_t)));
      // The result is tested before it replaces text_, so on failure the String keeps its old
      // pointer and capacity.
      if (text == nullptr) return false;
    }
    text_ = text;
    capacity_ = capacity;
  }
  length_ = n;
  return true;
}

String& String::AssignUnits(const char16_t* units, std::int32_t n) {
  // The units may lie inside this String's own buffer, which SetLength may
  // move: remember where.
  const bool inside = units != nullptr && OwnsText() && units >= text_ && units < text_ + capacity_;
  const std::ptrdiff_t offset = inside ? units - text_ : 0;
  if (!SetLength(n + 1)) return *this;
  if (inside) units = text_ + offset;
  // Units from this same buffer can overlap the target, hence memmove: assigning three units from
  // offset 2 of "abcdef" slides "cde" to the front.
  if (n > 0) std::memmove(text_, units, std::size_t(n) * sizeof(char16_t));
  text_[n] = 0;
  return *this;
}

String& String::Assign(const String& source) {
  if (&source == this) return *this;
  const bool inside = OwnsText() && source.text_ >= text_ && source.text_ < text_ + capacity_;
  if (inside) return AssignUnits(source.text_, source.length_ - 1);
  const std::int32_t length = source.length_;
  if (!SetLength(length)) return *this;
  std::memcpy(text_, source.text_, std::size_t(length) * sizeof(char16_t));
  return *this;
}

String& String::AssignWStr(const char16_t* s) {
  if (s == text_) return *this;
  return AssignUnits(s, WStrLen(s));
}

String& String::AssignMid(const String& source, std::int32_t pos, std::int32_t count) {
  const std::uint32_t chars = std::uint32_t(source.length_ - 1);
  // As an unsigned number a negative pos lies past the end and gives an empty text; in the same
  // way a negative count takes the rest. From "hello", pos 3 and count 10 give "lo".
  if (std::uint32_t(pos) >= chars) return AssignUnits(nullptr, 0);
  const std::uint32_t rest = chars - std::uint32_t(pos);
  const std::uint32_t take = std::uint32_t(count) < rest ? std::uint32_t(count) : rest;
  return AssignUnits(source.text_ + pos, std::int32_t(take));
}

String& String::InsertChar(char16_t unit, std::int32_t index) {
  if (index < 0 || index > length_ - 1) return *this;
  const std::int32_t old = length_;
  if (!SetLength(old + 1)) return *this;
  // Moves the tail with its terminator: for "abc" and index 1, old is 4 and three units shift
  // right.
  std::memmove(text_ + index + 1, text_ + index, std::size_t(old - index) * sizeof(char16_t));
  text_[index] = unit;
  return *this;
}

String& String::InsertWStr(const char16_t* s, std::int32_t index) {
  if (index < 0 || index > length_ - 1) return *this;
  const std::int32_t m = WStrLen(s);
  if (m == 0) return *this;
  // Subtracting avoids the overflow that length_ + m could have.
  if (m > kMaxLength - length_) return *this;
  // Text taken from this String's own buffer is copied out before it moves.
  char16_t* copy = nullptr;
  if (OwnsText() && s >= text_ && s < text_ + capacity_) {
    copy = WStrDup(s);
    if (copy == nullptr) return *this;
    s = copy;
  }
  const std::int32_t old = length_;
  if (SetLength(old + m)) {
    std::memmove(text_ + index + m, text_ + index, std::size_t(old - index) * sizeof(char16_t));
    std::memcpy(text_ + index, s, std::size_t(m) * sizeof(char16_t));
  }
  // The copy holds part of a secret text, so it is wiped before it is freed.
  if (copy != nullptr && secret_ != 0) ClearUnits(copy, m);
  std::free(copy);
  return *this;
}

String& String::Append(const String& other) {
  // Read before SetLength, which changes other.length_ when a String is appended to itself.
  const std::int32_t m = other.length_ - 1;
  if (m <= 0) return *this;
  if (m > kMaxLength - length_) return *this;
  const bool inside = OwnsText() && other.text_ >= text_ && other.text_ < text_ + capacity_;
  const std::ptrdiff_t offset = inside ? other.text_ - text_ : 0;
  const char16_t* units = other.text_;
  const std::int32_t old = length_;
  if (!SetLength(old + m)) return *this;
  if (inside) units = text_ + offset;
  // Starts on the old terminator. Appending "ab" to itself, old is 3, two units go to index 2 and
  // the new terminator to index 4; it is written separately because the source's own has just been
  // overwritten.
  std::memmove(text_ + old - 1, units, std::size_t(m) * sizeof(char16_t));
  text_[old - 1 + m] = 0;
  return *this;
}

String& String::AppendWStr(const char16_t* s) {
  const std::int32_t m = WStrLen(s);
  if (m == 0) return *this;
  if (m > kMaxLength - length_) return *this;
  const bool inside = OwnsText() && s >= text_ && s < text_ + capacity_;
  const std::ptrdiff_t offset = inside ? s - text_ : 0;
  const std::int32_t old = length_;
  if (!SetLength(old + m)) return *this;
  if (inside) s = text_ + offset;
  std::memmove(text_ + old - 1, s, std::size_t(m) * sizeof(char16_t));
  text_[old - 1 + m] = 0;
  return *this;
}

String& String::AppendChar(char16_t unit) {
  const std::int32_t old = length_;
  if (!SetLength(old + 1)) return *this;
  text_[old - 1] = unit;
  text_[old] = 0;
  return *this;
}

String& String::Erase(std::int32_t pos, std::int32_t count) {
  const std::int32_t chars = length_ - 1;
  if (count == 0 || pos < 0 || pos > chars) return *this;
  // A negative or too large count erases to the end.
  if (count < 0 || count > chars - pos) count = chars - pos;
  if (count == 0) return *this;
  if (!OwnsText() && !SetLength(length_)) return *this;
  // From "abcdef", pos 1 and count 2 move four units, "def" and the terminator, and length_ falls
  // from 7 to 5; capacity_ stays.
  std::memmove(text_ + pos, text_ + pos + count,
               std::size_t(length_ - pos - count) * sizeof(char16_t));
  length_ -= count;
  return *this;
}

String& String::TrimLeft() {
  std::int32_t n = 0;
  while (n < length_ - 1 && IsTrimmed(text_[n])) ++n;
  return n > 0 ? Erase(0, n) : *this;
}

String& String::ToLower() {
  if (length_ <= 1 || (!OwnsText() && !SetLength(length_))) return *this;
  for (std::int32_t i = 0; i < length_ - 1; ++i) text_[i] = WCharToLower(text_[i]);
  return *this;
}

String& String::ToUpper() {
  if (length_ <= 1 || (!OwnsText() && !SetLength(length_))) return *this;
  for (std::int32_t i = 0; i < length_ - 1; ++i) text_[i] = WCharToUpper(text_[i]);
  return *this;
}

String& String::SetInt(std::int32_t value) {
  if (!SetLength(33)) return *this;
  // length_ shrinks from the reserved 33 to what was written: -42 makes 3 characters and length 4.
  length_ = FormatInt(value, text_, 33) + 1;
  return *this;
}

String& String::SetDouble(double value) {
  if (!SetLength(64)) return *this;
  length_ = FormatDouble(value, text_, 64) + 1;
  return *this;
}

String& String::Mid(String& out, std::int32_t pos, std::int32_t count) const {
  const std::int32_t chars = length_ - 1;
  if (count == 0 || pos < 0 || pos > chars) return out.AssignUnits(nullptr, 0);
  if (count < 0 || count > chars - pos) count = chars - pos;
  return out.AssignUnits(text_ + pos, count);
}

String& String::FileName(String& out) const {
  const std::u16string_view path(text_, std::size_t(length_ - 1));
  const std::size_t start = path_rule::NameStart(path);
  return out.AssignUnits(text_ + start, std::int32_t(path.size() - start));
}

std::int32_t String::ToInt(int base) const {
  if (text_ == nullptr || length_ <= 1) return 0;
  return WStrToLong(text_, base);
}

double String::ToDouble(const char16_t** end) const {
  if (end != nullptr) *end = text_;
  if (text_ == nullptr || length_ <= 1) return 0.0;
  return WStrToDouble(text_, end);
}

std::int32_t String::Find(const char16_t* s, std::int32_t start, std::int32_t n) const {
  std::int32_t len = WStrLen(s);
  if (n >= 0 && n < len) len = n;
  const std::int32_t chars = length_ - 1;
  // Also catches a search text longer than this one, since chars - len is then negative.
  if (start < 0 || start > chars - len) return -1;
  if (len == 0) return start;
  for (std::int32_t p = start; p <= chars - len; ++p) {
    if (text_[p] == s[0] && std::memcmp(text_ + p, s, std::size_t(len) * sizeof(char16_t)) == 0)
      return p;
  }
  return -1;
}

std::int32_t String::FindChar(char16_t unit, std::int32_t start) const {
  const std::int32_t chars = length_ - 1;
  if (start < 0 || start > chars) return -1;
  // The terminator at index chars is searched too, so unit 0 is found there at the latest.
  for (std::int32_t i = start; i <= chars; ++i) {
    if (text_[i] == unit) return i;
  }
  return -1;
}

std::int32_t String::FindLastChar(char16_t unit) const {
  for (std::int32_t i = length_ - 1; i >= 0; --i) {
    if (text_[i] == unit) return i;
  }
  return -1;
}

bool String::operator==(const String& other) const { return StringEquals(*this, other) != 0; }

int StringEquals(const String& a, const String& b) {
  if (a.Length() != b.Length()) return 0;
  // Compares by length rather than up to a zero, so units after an embedded zero count too.
  return std::memcmp(a.Text(), b.Text(), std::size_t(a.Length()) * sizeof(char16_t)) == 0 ? 1 : 0;
}

namespace {
// Builds a + b into a fresh String and moves it into out, so that out may be
// either operand; out stays as it was when memory is short.
String& Concat(String& out, const char16_t* a, std::int32_t na, const char16_t* b,
               std::int32_t nb) {
  // Leaves room for the terminator and keeps na + nb from overflowing.
  if (na > String::kMaxLength - 1 - nb) return out;
  String joined(na + nb);
  if (joined.Capacity() == 0 || !joined.SetLength(na + nb + 1)) return out;
  char16_t* text = joined.Data();
  if (na > 0) std::memcpy(text, a, std::size_t(na) * sizeof(char16_t));
  if (nb > 0) std::memcpy(text + na, b, std::size_t(nb) * sizeof(char16_t));
  text[na + nb] = 0;
  // Only now is the old buffer of out freed, when both operands, one of which it may hold, have
  // been copied.
  out = std::move(joined);
  return out;
}
}  // namespace

String& ConcatStrings(String& out, const String& a, const String& b) {
  return Concat(out, a.Text(), a.CharCount(), b.Text(), b.CharCount());
}

String& ConcatStringWStr(String& out, const String& a, const char16_t* s) {
  return Concat(out, a.Text(), a.CharCount(), s, WStrLen(s));
}

String& ConcatWStrString(String& out, const char16_t* s, const String& b) {
  return Concat(out, s, WStrLen(s), b.Text(), b.CharCount());
}

String& ConcatStringChar(String& out, const String& a, char16_t unit) {
  // Passed by address with length 1, so it needs no terminator and unit 0 can be appended.
  return Concat(out, a.Text(), a.CharCount(), &unit, 1);
}
