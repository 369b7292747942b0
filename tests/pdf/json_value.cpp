/*
 * A recursive-descent JSON parser that builds a tree of Value nodes, plus a base64 decoder. Parse
 * clears the result and runs a Reader over the text; the Reader keeps one position that its
 * methods move forward, and ReadValue picks the kind from the first character and calls itself for
 * nested items. Methods answer false on failure and callers pass that straight up, so parsing
 * stops at the first problem. The tree may then be partly filled and should not be used.
 */
#include "tests/pdf/json_value.h"

#include "tests/support/test_support.h"

#include <cstdlib>

namespace jsontest {

// The pointer leads into this value's own map, so it is good only while the value lives and the
// member is not removed.
const Value* Value::Find(const std::string& key) const {
  if (kind != kObject) return nullptr;
  auto it = members.find(key);
  return it != members.end() ? &it->second : nullptr;
}

namespace {

// Serves one parse: the position and the error are never reset.
class Reader {
 public:
  explicit Reader(const std::string& text) : s_(text) {}

  bool Read(Value* out) {
    SkipBlanks();
    if (!ReadValue(out, 0)) return false;
    SkipBlanks();
    return Fail(p_ == s_.size(), "text after the value");
  }

  std::string error;

 private:
  // Takes the condition that should hold and hands it back, so a check and its message fit in one
  // if. The first message is kept, with the byte offset at which it arose.
  bool Fail(bool ok, const char* what) {
    if (!ok && error.empty()) error = std::string(what) + " at " + std::to_string(p_);
    return ok;
  }

  void SkipBlanks() {
    while (p_ < s_.size() &&
           (s_[p_] == ' ' || s_[p_] == '\n' || s_[p_] == '\r' || s_[p_] == '\t')) {
      ++p_;
    }
  }

  bool Literal(const char* word) {
    std::string w(word);
    // compare shortens the range at the end of the text, so a cut word such as "tru" is a mismatch
    // and not an overrun.
    if (s_.compare(p_, w.size(), w) != 0) return Fail(false, "bad literal");
    p_ += w.size();
    return true;
  }

  bool Hex4(unsigned long* out) {
    if (p_ + 4 > s_.size()) return Fail(false, "short \\u escape");
    *out = std::strtoul(s_.substr(p_, 4).c_str(), nullptr, 16);
    p_ += 4;
    return true;
  }

  // Starts on the opening quote, which the caller has checked, and ends behind the closing one.
  // Bytes outside escapes are copied unchanged, so UTF-8 text passes through.
  bool ReadString(std::string* out) {
    ++p_;  // the opening quote
    while (p_ < s_.size() && s_[p_] != '"') {
      char c = s_[p_++];
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      // A backslash as the last character leaves the loop with the position at the end, and the
      // check below reports an unterminated string.
      if (p_ >= s_.size()) break;
      char e = s_[p_++];
      switch (e) {
        case 'n':
          out->push_back('\n');
          break;
        case 'r':
          out->push_back('\r');
          break;
        case 't':
          out->push_back('\t');
          break;
        case 'b':
          out->push_back('\b');
          break;
        case 'f':
          out->push_back('\f');
          break;
        case 'u': {
          unsigned long c1;
          if (!Hex4(&c1)) return false;
          if (c1 >= 0xD800 && c1 < 0xDC00 && s_.compare(p_, 2, "\\u") == 0) {
            p_ += 2;
            unsigned long c2;
            if (!Hex4(&c2)) return false;
            // Joins a surrogate pair, ten bits from each half. For D83D DE00 this is 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600, which goes out as one UTF-8 character.
            c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
          }
          testsupport::AppendUtf8(out, c1);
          break;
        }
        // Covers the quote, the backslash and the slash, which stand for themselves.
        default:
          out->push_back(e);
          break;
      }
    }
    if (!Fail(p_ < s_.size(), "unterminated string")) return false;
    ++p_;
    return true;
  }

  bool ReadValue(Value* out, int depth) {
    // Bounds the recursion and so the stack: the outermost value has depth 0, and a value nested
    // 200 levels down is refused.
    if (!Fail(depth < 200, "too deep")) return false;
    SkipBlanks();
    if (!Fail(p_ < s_.size(), "end of text")) return false;
    char c = s_[p_];
    if (c == '{') {
      out->kind = Value::kObject;
      ++p_;
      SkipBlanks();
      // The empty object is handled here because the loop insists on a key. For the same reason a
      // comma before the closing brace is an error.
      if (p_ < s_.size() && s_[p_] == '}') {
        ++p_;
        return true;
      }
      for (;;) {
        SkipBlanks();
        if (!Fail(p_ < s_.size() && s_[p_] == '"', "expected a key")) return false;
        std::string key;
        if (!ReadString(&key)) return false;
        SkipBlanks();
        if (!Fail(p_ < s_.size() && s_[p_] == ':', "expected ':'")) return false;
        ++p_;
        if (!ReadValue(&out->members[key], depth + 1)) return false;
        SkipBlanks();
        if (p_ < s_.size() && s_[p_] == ',') {
          ++p_;
          continue;
        }
        if (!Fail(p_ < s_.size() && s_[p_] == '}', "expected '}'")) return false;
        ++p_;
        return true;
      }
    }
    if (c == '[') {
      out->kind = Value::kArray;
      ++p_;
      SkipBlanks();
      if (p_ < s_.size() && s_[p_] == ']') {
        ++p_;
        return true;
      }
      for (;;) {
        out->items.emplace_back();
        // Reads straight into the new element. The reference stays good because nested calls add
        // to that element's own items, not to this vector.
        if (!ReadValue(&out->items.back(), depth + 1)) return false;
        SkipBlanks();
        if (p_ < s_.size() && s_[p_] == ',') {
          ++p_;
          continue;
        }
        if (!Fail(p_ < s_.size() && s_[p_] == ']', "expected ']'")) return false;
        ++p_;
        return true;
      }
    }
    if (c == '"') {
      out->kind = Value::kString;
      return ReadString(&out->text);
    }
    if (c == 't') {
      out->kind = Value::kBool;
      out->boolean = true;
      return Literal("true");
    }
    if (c == 'f') {
      out->kind = Value::kBool;
      return Literal("false");
    }
    if (c == 'n') {
      out->kind = Value::kNull;
      return Literal("null");
    }
    out->kind = Value::kNumber;
    // c_str() ends with a null character, so strtod stops at the end of the text. If it takes
    // nothing, end equals start, which is also how an unexpected character is reported.
    const char* start = s_.c_str() + p_;
    char* end = nullptr;
    out->number = std::strtod(start, &end);
    if (!Fail(end != start, "bad number")) return false;
    p_ += static_cast<std::size_t>(end - start);
    return true;
  }

  const std::string& s_;
  // Never passes s_.size(), which matters because compare and substr throw beyond it.
  std::size_t p_ = 0;
};

}  // namespace

// *error is written on failure only, and error may be null.
bool Parse(const std::string& text, Value* out, std::string* error) {
  Reader reader(text);
  *out = Value();
  bool ok = reader.Read(out);
  if (!ok && error != nullptr) *error = reader.error;
  return ok;
}

// Collects six bits per character and puts out a byte once eight are there. In "TWFu", T (19) and
// W (22) make 1238 in 12 bits; shifted right by 4 that is 77, "M", and 4 bits wait for the next
// character.
bool DecodeBase64(const std::string& text, std::string* out) {
  out->clear();
  unsigned long bits = 0;
  int count = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') {
      v = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      v = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      v = c - '0' + 52;
    } else if (c == '+') {
      v = 62;
    } else if (c == '/') {
      v = 63;
    } else if (c == '=' || c == '\n' || c == '\r') {
      // Padding adds no bits: "TQ==" gives "M", and the 4 bits left over are dropped.
      continue;
    } else {
      return false;
    }
    bits = (bits << 6) | static_cast<unsigned long>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out->push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return true;
}

}  // namespace jsontest
