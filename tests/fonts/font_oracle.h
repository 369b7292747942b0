// Independent lists to check the font tables against, read from fontTools and
// Python's codecs at test time: the CFF standard strings, the Adobe Glyph
// List, fontTools' standard encoding, and the cp1252 and mac_roman codecs.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "foundation/string.h"

namespace fontoracle {

struct Oracle {
  bool ok = false;
  std::string error;
  std::vector<std::string> cffStrings;           // by SID
  std::map<std::string, unsigned> aglToUnicode;  // the full (legacy) glyph list, first value
  // The glyph list for new fonts, completed by the full list where that has
  // exactly one name for a code point.
  std::map<unsigned, std::string> unicodeToAgl;
  std::array<std::string, 256> standardEncoding;  // ".notdef" where none
  std::array<int, 256> cp1252;                    // -1 where undefined
  std::array<int, 256> macRoman;
};

// Runs the oracle once per process; check `ok` (and skip with `error`).
const Oracle& Get();

// The text of a String, non-ASCII units escaped; "" for null.
std::string Text(const String* s);
std::string Text(const String& s);

}  // namespace fontoracle

#define REQUIRE_FONT_ORACLE(o)                                              \
  const fontoracle::Oracle& o = fontoracle::Get();                          \
  do {                                                                      \
    if (!o.ok) GTEST_SKIP() << "fontTools oracle unavailable: " << o.error; \
  } while (0)
