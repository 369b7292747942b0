/*
 * Reads style and weight hints from a font name by substring search, with absence as 0 for the
 * style tests and 400 for the weight.
 */
#include "fonts/database/font_name_keywords.h"

namespace {

bool Has(const String& name, const char16_t* word) { return name.Find(word) >= 0; }

int Answer(bool b) { return b ? -1 : 0; }

}  // namespace

int NameIsItalic(const String& name) {
  return Answer(Has(name, u"italic") || Has(name, u"oblique"));
}

int NameIsUnderline(const String& name) { return Answer(Has(name, u"underline")); }

int NameIsStrikeOut(const String& name) { return Answer(Has(name, u"strikeout")); }

int NameIsSerif(const String& name) { return Answer(Has(name, u"serif")); }

int NameIsMonospace(const String& name) { return Answer(Has(name, u"monospace")); }

int NameWeight(const String& name) {
  struct Word {
    const char16_t* a;
    const char16_t* b;
    int weight;
  };
  // Order decides the result, since the first row found wins. "extralight" contains "light" and
  // "semibold" contains "bold", so the longer words stand before the shorter. "arial-extrabold"
  // gives 800; with "bold" first it would give 700.
  static constexpr Word kWords[] = {
      {u"thin", nullptr, 100},          {u"extralight", u"ultralight", 200},
      {u"light", nullptr, 300},         {u"medium", nullptr, 500},
      {u"semibold", u"demibold", 600},  {u"extrabold", u"ultrabold", 800},
      {u"heavy", u"black", 900},        {u"bold", nullptr, 700},
  };
  for (const Word& w : kWords) {
    if (Has(name, w.a) || (w.b != nullptr && Has(name, w.b))) return w.weight;
  }
  return 400;
}
