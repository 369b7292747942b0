// A small JSON reader for the tests that compare with qpdf's JSON output.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace jsontest {

struct Value {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // strings, as UTF-8
  std::vector<Value> items;
  std::map<std::string, Value> members;

  // The member, or null when this is no object or has no such member.
  const Value* Find(const std::string& key) const;
};

// Parses a whole JSON text; false (with *error set) when it is malformed.
bool Parse(const std::string& text, Value* out, std::string* error);

// Decodes standard base64; false on a character outside the alphabet.
bool DecodeBase64(const std::string& text, std::string* out);

}  // namespace jsontest
