/*
 * Reads the first PDF value in a text into a tree and writes trees in one canonical spelling, so
 * that texts can be compared whatever their spacing, escapes or string form. Parse gives the text
 * to a Reader, whose single cursor moves forward through recursive calls of Value; arrays and
 * dictionaries fold "n g R" into a reference as their items arrive. Canonical walks the finished
 * tree and tells the kinds apart by prefix: (AB) and <4142> both come out as s4142. CanonicalOf
 * does both steps.
 */
#include "tests/tools/pdf_syntax.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pdfsyntax {

namespace {

bool IsWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0';
}

// strchr also finds the terminating zero of its list, so a NUL byte would count as a delimiter
// without the second test.
bool IsDelim(char c) { return std::strchr("()<>[]{}/%", c) != nullptr && c != 0; }

// Returns -1 for anything but a hex digit; callers test for a negative result.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Reader {
 public:
  explicit Reader(const std::string& t) : t_(t) {}

  // Appends to out without clearing it, so out must be a fresh value. The method hides the type of
  // the same name, hence pdfsyntax::Value in declarations; before "::" the plain name still finds
  // the type.
  bool Value(pdfsyntax::Value* out, int depth = 0) {
    SkipSpace();
    // The depth limit keeps deeply nested input from exhausting the stack.
    if (p_ >= t_.size() || depth > 1000) return false;
    char c = t_[p_];
    if (c == '[') {
      ++p_;
      out->kind = Value::kArray;
      for (;;) {
        SkipSpace();
        // An array cut off by the end of the text keeps the items read so far, as a dictionary
        // does.
        if (p_ >= t_.size()) return true;
        if (t_[p_] == ']') {
          ++p_;
          break;
        }
        pdfsyntax::Value item;
        if (!Value(&item, depth + 1)) return false;
        out->items.push_back(item);
        FoldReference(&out->items);
      }
      return true;
    }
    // Has to be tested before the single '<', or a dictionary would be read as a hex string.
    if (c == '<' && p_ + 1 < t_.size() && t_[p_ + 1] == '<') {
      p_ += 2;
      out->kind = Value::kDict;
      std::vector<pdfsyntax::Value> flat;
      for (;;) {
        SkipSpace();
        if (p_ >= t_.size()) break;
        if (t_[p_] == '>' && p_ + 1 < t_.size() && t_[p_ + 1] == '>') {
          p_ += 2;
          break;
        }
        pdfsyntax::Value item;
        if (!Value(&item, depth + 1)) return false;
        flat.push_back(item);
        // Folding at once keeps names and values in step: /A 1 0 R /B 2 becomes four items, not
        // six, so the pairs below line up.
        FoldReference(&flat);
      }
      // A pair whose first item is not a name is dropped, a last item without a partner is
      // ignored, and a repeated key keeps its last value.
      for (std::size_t i = 0; i + 1 < flat.size(); i += 2) {
        if (flat[i].kind != Value::kName) continue;
        out->entries[flat[i].bytes] = flat[i + 1];
      }
      return true;
    }
    if (c == '<') {
      ++p_;
      out->kind = Value::kString;
      int high = -1;
      while (p_ < t_.size() && t_[p_] != '>') {
        int h = Hex(t_[p_++]);
        if (h < 0) continue;
        if (high < 0) {
          high = h;
        } else {
          out->bytes += static_cast<char>(high * 16 + h);
          high = -1;
        }
      }
      // An odd last digit counts as the high half, with 0 for the low one: <901FA> gives the bytes
      // 90 1F A0.
      if (high >= 0) out->bytes += static_cast<char>(high * 16);
      // Steps over '>'. In an unclosed string this leaves the cursor one past the end, which the
      // bounds tests allow for.
      ++p_;
      return true;
    }
    if (c == '(') {
      ++p_;
      out->kind = Value::kString;
      int depthParen = 1;
      while (p_ < t_.size()) {
        char d = t_[p_++];
        if (d == '(') {
          ++depthParen;
        } else if (d == ')') {
          if (--depthParen == 0) break;
        } else if (d == '\\' && p_ < t_.size()) {
          char e = t_[p_++];
          switch (e) {
            case 'n':
              d = '\n';
              break;
            case 'r':
              d = '\r';
              break;
            case 't':
              d = '\t';
              break;
            case 'b':
              d = '\b';
              break;
            case 'f':
              d = '\f';
              break;
            case '\r':
              if (p_ < t_.size() && t_[p_] == '\n') ++p_;
              // A backslash before a line end joins the lines: continue skips the append below, so
              // neither character is kept.
              continue;
            case '\n':
              continue;
            default:
              if (e >= '0' && e <= '7') {
                int v = e - '0';
                // Up to three octal digits in all: \101 goes 1, 8, 65, which is 'A'. The mask
                // below keeps the low byte, so \777 (511) becomes 255.
                for (int i = 0; i < 2 && p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '7'; ++i) {
                  v = v * 8 + (t_[p_++] - '0');
                }
                d = static_cast<char>(v & 0xFF);
              } else {
                // Other escaped characters stand for themselves, so \( and \) do not change the
                // parenthesis count.
                d = e;
              }
          }
        }
        out->bytes += d;
      }
      return true;
    }
    if (c == '/') {
      ++p_;
      out->kind = Value::kName;
      while (p_ < t_.size() && !IsWhite(t_[p_]) && !IsDelim(t_[p_])) {
        char d = t_[p_++];
        // #20 becomes a space; a '#' without two hex digits after it stays as it is.
        if (d == '#' && p_ + 1 < t_.size() && Hex(t_[p_]) >= 0 && Hex(t_[p_ + 1]) >= 0) {
          d = static_cast<char>(Hex(t_[p_]) * 16 + Hex(t_[p_ + 1]));
          p_ += 2;
        }
        out->bytes += d;
      }
      return true;
    }
    // A number or a keyword.
    std::string word;
    while (p_ < t_.size() && !IsWhite(t_[p_]) && !IsDelim(t_[p_])) word += t_[p_++];
    if (word.empty()) {
      ++p_;  // a stray delimiter
      return Value(out, depth);
    }
    char* end = nullptr;
    // Needs at least one digit, so a lone "-" or "." becomes a keyword.
    if (word.find_first_not_of("+-.0123456789") == std::string::npos &&
        word.find_first_of("0123456789") != std::string::npos) {
      if (word.find('.') == std::string::npos) {
        out->kind = Value::kInt;
        out->integer = std::strtoll(word.c_str(), &end, 10);
      } else {
        out->kind = Value::kReal;
        out->real = std::strtod(word.c_str(), &end);
      }
      return true;
    }
    if (word == "true" || word == "false") {
      out->kind = Value::kBool;
      out->boolean = word == "true";
    } else if (word == "null") {
      out->kind = Value::kNull;
    } else {
      // The R of a reference arrives here first; FoldReference looks for it.
      out->kind = Value::kKeyword;
      out->bytes = word;
    }
    return true;
  }

 private:
  void SkipSpace() {
    while (p_ < t_.size()) {
      if (IsWhite(t_[p_])) {
        ++p_;
      } else if (t_[p_] == '%') {
        while (p_ < t_.size() && t_[p_] != '\n' && t_[p_] != '\r') ++p_;
      } else {
        break;
      }
    }
  }

  // "n g R" at the end of a list becomes one reference.
  static void FoldReference(std::vector<pdfsyntax::Value>* list) {
    // Looks only at the last three items, so it must run after every append. The numbers are
    // copied before the resize, which destroys the items that r, g and o refer to.
    std::size_t n = list->size();
    if (n < 3) return;
    const pdfsyntax::Value& r = (*list)[n - 1];
    const pdfsyntax::Value& g = (*list)[n - 2];
    const pdfsyntax::Value& o = (*list)[n - 3];
    if (r.kind != Value::kKeyword || r.bytes != "R" || g.kind != Value::kInt ||
        o.kind != Value::kInt) {
      return;
    }
    pdfsyntax::Value ref;
    ref.kind = Value::kRef;
    ref.integer = o.integer;
    ref.generation = g.integer;
    list->resize(n - 3);
    list->push_back(ref);
  }

  // Not a copy: the text must outlive the Reader.
  const std::string& t_;
  std::size_t p_ = 0;
};

std::string HexBytes(const std::string& bytes) {
  std::string out;
  char buf[4];
  // Unsigned, since a negative char would be widened and print as ffffffe9 instead of e9.
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

}  // namespace

// Reads one value and ignores what follows it. References are folded only inside arrays and
// dictionaries, so a bare "1 0 R" gives the integer 1. On false, out may be partly filled.
bool Parse(const std::string& text, Value* out) {
  Reader r(text);
  return r.Value(out);
}

// For example, << /A 1 0 R /B null >> gives {/41:R1.0}. Integers and reals stay distinct (i1, r1),
// and reals that agree to six significant digits come out equal.
std::string Canonical(const Value& v) {
  char buf[64];
  switch (v.kind) {
    case Value::kNull:
      return "null";
    case Value::kBool:
      return v.boolean ? "true" : "false";
    case Value::kInt:
      return "i" + std::to_string(v.integer);
    case Value::kReal:
      std::snprintf(buf, sizeof buf, "r%.6g", v.real);
      return buf;
    case Value::kString:
      return "s" + HexBytes(v.bytes);
    case Value::kName:
      return "/" + HexBytes(v.bytes);
    case Value::kKeyword:
      return "k" + v.bytes;
    case Value::kRef:
      return "R" + std::to_string(v.integer) + "." + std::to_string(v.generation);
    case Value::kArray: {
      std::string out = "[";
      for (std::size_t i = 0; i < v.items.size(); ++i) {
        if (i > 0) out += ",";
        out += Canonical(v.items[i]);
      }
      return out + "]";
    }
    case Value::kDict: {
      std::string out = "{";
      // A flag and not an index, because a skipped null in front would otherwise leave a leading
      // comma.
      bool first = true;
      for (const auto& [key, value] : v.entries) {
        if (value.kind == Value::kNull) continue;  // the same as a missing entry
        if (!first) out += ",";
        first = false;
        out += "/" + HexBytes(key) + ":" + Canonical(value);
      }
      return out + "}";
    }
  }
  return "?";
}

// Canonical never starts its result with '<', so the failure text cannot be mistaken for a value;
// two unreadable texts do compare equal.
std::string CanonicalOf(const std::string& text) {
  Value v;
  if (!Parse(text, &v)) return "<unparsable>";
  return Canonical(v);
}

}  // namespace pdfsyntax
