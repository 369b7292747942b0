// The Compact Font Format's predefined standard strings: string identifiers
// (SIDs) 0 ".notdef" to 390 "Semibold" name these, higher ones index a font's
// own String INDEX at SID - 391. Each is a constant String whose text is the
// string with a leading solidus ("/space", "/001.000"); they are separate
// objects from the glyph-name constants, even where the texts are the same.
#pragma once

#include "foundation/string.h"

constexpr int kCffStandardStringCount = 391;

// The constants in SID order.
extern const String kCffStandardStringConstants[kCffStandardStringCount];

// The constant of a standard SID (0 to 390); null for any other SID.
inline const String* CffStandardStringConstant(int sid) {
  return sid >= 0 && sid < kCffStandardStringCount ? &kCffStandardStringConstants[sid] : nullptr;
}
