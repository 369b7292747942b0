// An independent reader of PDF object syntax for comparing what two programs
// print: both outputs are read into values and written in one canonical form
// (numbers by value, names and strings by their bytes, dictionary entries
// sorted by key, entries whose value is null left out).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pdfsyntax {

struct Value {
  enum Kind { kNull, kBool, kInt, kReal, kString, kName, kKeyword, kRef, kArray, kDict };
  Kind kind = kNull;
  bool boolean = false;
  long long integer = 0;  // also the object number of a reference
  long long generation = 0;
  double real = 0.0;
  std::string bytes;  // string bytes, name bytes (without "/"), keyword text
  std::vector<Value> items;
  std::map<std::string, Value> entries;  // by name bytes
};

// Reads the first object of the text; false when there is none.
bool Parse(const std::string& text, Value* out);
// The canonical form of a value.
std::string Canonical(const Value& v);
// Parse + Canonical; "<unparsable>" when nothing could be read.
std::string CanonicalOf(const std::string& text);

}  // namespace pdfsyntax
