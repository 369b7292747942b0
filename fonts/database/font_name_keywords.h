// Style words read out of a font request's name (case-sensitive substring
// tests; the request names are lower case). True answers are -1, as the
// renderers expect of the request's keyword tests.
#pragma once

#include "foundation/string.h"

// "italic" or "oblique".
int NameIsItalic(const String& name);
// "underline".
int NameIsUnderline(const String& name);
// "strikeout".
int NameIsStrikeOut(const String& name);
// "serif" (so also "sans-serif" and the "-serif" suffix).
int NameIsSerif(const String& name);
// "monospace".
int NameIsMonospace(const String& name);
// The weight of the first word found: "thin" 100; "extralight" or
// "ultralight" 200; "light" 300; "medium" 500; "semibold" or "demibold" 600;
// "extrabold" or "ultrabold" 800; "heavy" or "black" 900; "bold" 700; else 400.
int NameWeight(const String& name);
