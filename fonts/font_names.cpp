/*
 * Derives a font's weight and style flags from the words in its name. Each function works on the
 * name alone and keeps no state; the style tests are independent, so one name can be both italic
 * and underlined.
 */
#include "fonts/font_names.h"

namespace {

bool Contains(const String& name, const String& word) { return name.Find(word) >= 0; }

}  // namespace

int FontNameWeight(const String& name) {
  struct WeightTest {
    const String* first;
    const String* second;
    int weight;
  };
  const WeightTest tests[] = {
      {&kWeightThin, nullptr, 100},
      {&kWeightExtraLight, &kWeightUltraLight, 200},
      {&kWeightLight, nullptr, 300},
      {&kWeightMedium, nullptr, 500},
      {&kWeightSemiBold, &kWeightDemiBold, 600},
      {&kWeightExtraBold, &kWeightUltraBold, 800},
      {&kWeightHeavy, &kWeightBlack, 900},
      {&kWeightBold, nullptr, 700},
  };
  for (const WeightTest& test : tests) {
    // In "ultralight" the first row misses and the second row's second word hits, so 200 is
    // returned before "light" is tested. Likewise "extrabold" gives 800 because the "bold" row
    // comes last.
    if (Contains(name, *test.first) || (test.second != nullptr && Contains(name, *test.second))) {
      return test.weight;
    }
  }
  return 400;
}

int FontNameIsItalic(const String& name) {
  return Contains(name, kStyleItalic) || Contains(name, kStyleOblique) ? -1 : 0;
}

int FontNameIsUnderline(const String& name) { return Contains(name, kStyleUnderline) ? -1 : 0; }

int FontNameIsStrikeOut(const String& name) { return Contains(name, kStyleStrikeout) ? -1 : 0; }

int FontNameIsSerif(const String& name) { return Contains(name, kStyleSerif) ? -1 : 0; }

int FontNameIsMonospace(const String& name) { return Contains(name, kStyleMonospace) ? -1 : 0; }
