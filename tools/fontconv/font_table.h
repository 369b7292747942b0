// The substitute faces: which URW base 35 face serves which names, and how
// the font database scores it. Shared by the converter and its tests.
#pragma once

#include <string>
#include <vector>

struct SubstituteFace {
  const char* file;  // URW file stem; the compact file is stem + ".cof"
  // The PostScript names this face stands in for (exact keys).
  std::vector<const char*> names;
  bool standard14;   // its names get every style-suffix combination as keys
  bool generic;      // scored on all four style numbers
  int serif, mono, bold, italic;
  std::vector<const char*> keywords;  // each written `repeat` times
  int repeat;
  bool ownEncoding;  // write the face's built-in encoding into the file
  std::vector<const char*> styleWords = {};  // written once: weights the name may spell
};

// The suffixes that font requests append from the descriptor's flags, in
// their order.
inline const std::vector<const char*>& StyleSuffixes() {
  static const std::vector<const char*> s = {"-serif",    "-italic",   "-symbol",
                                             "-all_cap",  "-smallcap", "-monospace"};
  return s;
}

// Generic faces carry the numbers of their style and a few family words, once
// (twice would outweigh the monospace number); faces of the other families
// leave out /isMonoSpace and repeat their family words, so that they win
// their own names and never tie with a generic face on unknown ones.
inline const std::vector<SubstituteFace>& SubstituteFaces() {
  static const std::vector<const char*> kSans = {"helvetica", "arial", "nimbussans"};
  static const std::vector<const char*> kRoman = {"times", "nimbusroman", "georgia", "cambria"};
  static const std::vector<const char*> kMono = {"courier", "nimbusmono", "consolas"};
  static const std::vector<SubstituteFace> faces = {
      {"NimbusSans-Regular", {"Helvetica"}, true, true, 0, 0, 0, 0, kSans, 1, false},
      {"NimbusSans-Bold", {"Helvetica-Bold"}, true, true, 0, 0, 1, 0, kSans, 1, false},
      {"NimbusSans-Italic", {"Helvetica-Oblique"}, true, true, 0, 0, 0, 1, kSans, 1, false},
      {"NimbusSans-BoldItalic", {"Helvetica-BoldOblique"}, true, true, 0, 0, 1, 1, kSans, 1, false},
      {"NimbusRoman-Regular", {"Times-Roman"}, true, true, 1, 0, 0, 0, kRoman, 1, false},
      {"NimbusRoman-Bold", {"Times-Bold"}, true, true, 1, 0, 1, 0, kRoman, 1, false},
      {"NimbusRoman-Italic", {"Times-Italic"}, true, true, 1, 0, 0, 1, kRoman, 1, false},
      {"NimbusRoman-BoldItalic", {"Times-BoldItalic"}, true, true, 1, 0, 1, 1, kRoman, 1, false},
      // Monospace names without the monospace flag lose 128: three times the
      // family words win them back.
      {"NimbusMonoPS-Regular", {"Courier"}, true, true, 1, 1, 0, 0, kMono, 3, false},
      {"NimbusMonoPS-Bold", {"Courier-Bold"}, true, true, 1, 1, 1, 0, kMono, 3, false},
      {"NimbusMonoPS-Italic", {"Courier-Oblique"}, true, true, 1, 1, 0, 1, kMono, 3, false},
      {"NimbusMonoPS-BoldItalic", {"Courier-BoldOblique"}, true, true, 1, 1, 1, 1, kMono, 3, false},
      {"StandardSymbolsPS", {"Symbol"}, true, false, 0, 0, 0, 0, {"standardsymbol", "symbolmt"}, 4,
       true},
      {"D050000L", {"ZapfDingbats"}, true, false, 0, 0, 0, 0, {"dingbat"}, 4, true},
      {"NimbusSansNarrow-Regular", {"Helvetica-Narrow"}, false, false, 0, 0, 0, 0,
       {"narrow", "condensed"}, 4, false},
      {"NimbusSansNarrow-Bold", {"Helvetica-Narrow-Bold"}, false, false, 0, 0, 1, 0,
       {"narrow", "condensed"}, 4, false},
      {"NimbusSansNarrow-Oblique", {"Helvetica-Narrow-Oblique"}, false, false, 0, 0, 0, 1,
       {"narrow", "condensed"}, 4, false},
      {"NimbusSansNarrow-BoldOblique", {"Helvetica-Narrow-BoldOblique"}, false, false, 0, 0, 1, 1,
       {"narrow", "condensed"}, 4, false},
      {"URWGothic-Book", {"AvantGarde-Book"}, false, false, 0, 0, 0, 0, {"avantgarde", "gothic"}, 4,
       false},
      {"URWGothic-BookOblique", {"AvantGarde-BookOblique"}, false, false, 0, 0, 0, 1,
       {"avantgarde", "gothic"}, 4, false},
      {"URWGothic-Demi", {"AvantGarde-Demi"}, false, false, 0, 0, 1, 0, {"avantgarde", "gothic"}, 4,
       false, {"demi"}},
      {"URWGothic-DemiOblique", {"AvantGarde-DemiOblique"}, false, false, 0, 0, 1, 1,
       {"avantgarde", "gothic"}, 4, false, {"demi"}},
      {"URWBookman-Light", {"Bookman-Light"}, false, false, 1, 0, 0, 0, {"bookman"}, 4, false},
      {"URWBookman-LightItalic", {"Bookman-LightItalic"}, false, false, 1, 0, 0, 1, {"bookman"}, 4,
       false},
      {"URWBookman-Demi", {"Bookman-Demi"}, false, false, 1, 0, 1, 0, {"bookman"}, 4, false,
       {"demi"}},
      {"URWBookman-DemiItalic", {"Bookman-DemiItalic"}, false, false, 1, 0, 1, 1, {"bookman"}, 4,
       false, {"demi"}},
      {"C059-Roman", {"NewCenturySchlbk-Roman"}, false, false, 1, 0, 0, 0,
       {"newcentury", "schoolbook", "centuryschl"}, 4, false},
      {"C059-Italic", {"NewCenturySchlbk-Italic"}, false, false, 1, 0, 0, 1,
       {"newcentury", "schoolbook", "centuryschl"}, 4, false},
      {"C059-Bold", {"NewCenturySchlbk-Bold"}, false, false, 1, 0, 1, 0,
       {"newcentury", "schoolbook", "centuryschl"}, 4, false},
      {"C059-BdIta", {"NewCenturySchlbk-BoldItalic"}, false, false, 1, 0, 1, 1,
       {"newcentury", "schoolbook", "centuryschl"}, 4, false},
      {"P052-Roman", {"Palatino-Roman", "Palatino"}, false, false, 1, 0, 0, 0,
       {"palatino", "palladio", "bookantiqua"}, 4, false},
      {"P052-Italic", {"Palatino-Italic"}, false, false, 1, 0, 0, 1,
       {"palatino", "palladio", "bookantiqua"}, 4, false},
      {"P052-Bold", {"Palatino-Bold"}, false, false, 1, 0, 1, 0,
       {"palatino", "palladio", "bookantiqua"}, 4, false},
      {"P052-BoldItalic", {"Palatino-BoldItalic"}, false, false, 1, 0, 1, 1,
       {"palatino", "palladio", "bookantiqua"}, 4, false},
      {"Z003-MediumItalic", {"ZapfChancery-MediumItalic"}, false, false, 0, 0, 0, 1,
       {"chancery"}, 4, false},
  };
  return faces;
}
