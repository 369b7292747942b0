// The source handlers of the "Standard" and "PDF" kinds: each turns a
// description into a request for its engine, or answers null - also for a
// description of another form, which the fallback pass hands to every
// engine's handler alike.
#pragma once

#include "fonts/font_manager.h"

class FontRequest;
class String;

// "Standard": name + style words; key "Standard: " + name.
FontRequest* MakeType1RequestFromStandard(const FontDescription& description, String& key);
FontRequest* MakeTrueTypeRequestFromStandard(const FontDescription& description, String& key);

// "PDF": from a font dictionary; key = the type prefix + /BaseFont. Names are
// lower-cased with the /Flags style suffixes ("-serif" ... for Type 1,
// ",serif" ... for TrueType).
FontRequest* MakeType1RequestFromPdf(const FontDescription& description, String& key);
FontRequest* MakeTrueTypeRequestFromPdf(const FontDescription& description, String& key);
