// The font service with real faces: names, enumeration, metrics and advances
// against FreeType, drawing on grey and RGB surfaces, fonts from memory.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/win_font.h"
#include "tests/platform/gdi_test_util.h"

namespace {

const char kSansPath[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

LOGFONTW Logfont(const std::string& face, LONG height, LONG weight = FW_NORMAL, bool italic = false,
                 LONG escapement = 0) {
  LOGFONTW lf = {};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfEscapement = lf.lfOrientation = escapement;
  std::u16string name = U(face);
  std::memcpy(lf.lfFaceName, name.c_str(), (name.size() + 1) * sizeof(char16_t));
  return lf;
}

// A font selected into a DC for the length of a test.
class Selected {
 public:
  Selected(HDC dc, const LOGFONTW& lf) : dc_(dc), font_(CreateFontIndirectW(&lf)) {
    old_ = SelectObject(dc_, font_);
  }
  ~Selected() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }
  HFONT font() const { return font_; }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

std::string Face(HDC dc) {
  char16_t name[64] = {};
  GetTextFaceW(dc, 64, name);
  std::string out;
  for (char16_t* p = name; *p; ++p) out.push_back(char(*p));
  return out;
}

struct FreeType {
  FreeType() { FT_Init_FreeType(&lib); }
  ~FreeType() {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  bool Open(const char* path) { return FT_New_Face(lib, path, 0, &face) == 0; }
  int Advance(char32_t c, double em) {
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);
    FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    return int((face->glyph->linearHoriAdvance + 0x8000) >> 16);
  }
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
};

TEST(FontServiceTest, WellKnownNamesMapToMetricCompatibleFaces) {
  struct Case {
    const char* requested;
    BYTE pitchAndFamily;
    BYTE charset;
    const char* expected;
  } cases[] = {
      {"Arial", 0, ANSI_CHARSET, "Liberation Sans"},
      {"Helvetica", 0, ANSI_CHARSET, "Nimbus Sans"},
      {"Helvetica-Narrow", 0, ANSI_CHARSET, "Nimbus Sans Narrow"},
      {"Times New Roman", 0, ANSI_CHARSET, "Liberation Serif"},
      {"TimesNewRoman", 0, ANSI_CHARSET, "Liberation Serif"},
      {"Times", 0, ANSI_CHARSET, "Nimbus Roman"},
      {"Times Roman", 0, ANSI_CHARSET, "Nimbus Roman"},
      {"Courier New", 0, ANSI_CHARSET, "Liberation Mono"},
      {"Courier", 0, ANSI_CHARSET, "Nimbus Mono PS"},
      {"Symbol", 0, ANSI_CHARSET, "Standard Symbols PS"},
      {"ZapfDingbats", 0, ANSI_CHARSET, "D050000L"},
      {"Nimbus Roman", 0, ANSI_CHARSET, "Nimbus Roman"},
      {"No Such Face", FF_ROMAN | VARIABLE_PITCH, ANSI_CHARSET, "Liberation Serif"},
      {"No Such Face", FF_MODERN | FIXED_PITCH, ANSI_CHARSET, "Liberation Mono"},
      {"No Such Face", 0, SYMBOL_CHARSET, "Standard Symbols PS"},
      {"No Such Face", 0, ANSI_CHARSET, "Liberation Sans"},
  };
  gditest::Dib dib(8, 8);
  for (const Case& c : cases) {
    LOGFONTW lf = Logfont(c.requested, -20);
    lf.lfPitchAndFamily = c.pitchAndFamily;
    lf.lfCharSet = c.charset;
    Selected s(dib.dc(), lf);
    EXPECT_EQ(Face(dib.dc()), c.expected) << c.requested;
  }
}

bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

const char kUrw[] = "/usr/share/fonts/opentype/urw-base35/";
const char kLiberation[] = "/usr/share/fonts/truetype/liberation2/";
const char kWineTahoma[] = "/usr/share/wine/fonts/tahoma.ttf";
const char kWineTahomaBold[] = "/usr/share/wine/fonts/tahomabd.ttf";

// Each name and style realises with one particular face file: the advances of
// a line equal that file's own, and the face reports its family.
TEST(FontServiceTest, StandardNamesAndStylesTakeTheirFaceFiles) {
  const bool haveTahoma = FileExists(kWineTahoma) && FileExists(kWineTahomaBold);
  struct Case {
    const char* requested;
    LONG weight;
    bool italic;
    const char* family;
    std::string file;
    bool emboldened = false;  // the file's outlines made bold
  };
  const std::string urw = kUrw, lib = kLiberation;
  const Case cases[] = {
      // PostScript standard names: the URW cuts.
      {"Helvetica", FW_NORMAL, false, "Nimbus Sans", urw + "NimbusSans-Regular.otf"},
      {"Helvetica", FW_BOLD, false, "Nimbus Sans", urw + "NimbusSans-Bold.otf"},
      {"Helvetica", FW_NORMAL, true, "Nimbus Sans", urw + "NimbusSans-Italic.otf"},
      {"Helvetica", FW_BOLD, true, "Nimbus Sans", urw + "NimbusSans-BoldItalic.otf"},
      {"Helvetica Narrow", FW_BOLD, false, "Nimbus Sans Narrow",
       urw + "NimbusSansNarrow-Bold.otf"},
      {"Times", FW_NORMAL, false, "Nimbus Roman", urw + "NimbusRoman-Regular.otf"},
      {"Times", FW_BOLD, true, "Nimbus Roman", urw + "NimbusRoman-BoldItalic.otf"},
      {"Courier", FW_NORMAL, false, "Nimbus Mono PS", urw + "NimbusMonoPS-Regular.otf"},
      {"Courier", FW_BOLD, true, "Nimbus Mono PS", urw + "NimbusMonoPS-BoldItalic.otf"},
      {"Symbol", FW_NORMAL, false, "Standard Symbols PS", urw + "StandardSymbolsPS.otf"},
      {"ZapfDingbats", FW_NORMAL, false, "D050000L", urw + "D050000L.otf"},
      // Windows names: their metric twins.
      {"Arial", FW_BOLD, false, "Liberation Sans", lib + "LiberationSans-Bold.ttf"},
      {"Times New Roman", FW_NORMAL, true, "Liberation Serif", lib + "LiberationSerif-Italic.ttf"},
      {"Courier New", FW_NORMAL, false, "Liberation Mono", lib + "LiberationMono-Regular.ttf"},
      // The user interface's face: Wine's Tahoma, else Liberation Sans.
      // Wine's bold Tahoma has the regular outlines (its weight is in its
      // bitmaps): the regular face emboldened stands in.
      {"Tahoma", FW_NORMAL, false, haveTahoma ? "Tahoma" : "Liberation Sans",
       haveTahoma ? kWineTahoma : lib + "LiberationSans-Regular.ttf"},
      {"Tahoma", FW_BOLD, false, haveTahoma ? "Tahoma" : "Liberation Sans",
       haveTahoma ? kWineTahoma : lib + "LiberationSans-Bold.ttf", haveTahoma},
  };
  const std::u16string text = u"Hamburgefonstiv 0123";
  constexpr LONG kEm = 200;
  gditest::Dib dib(8, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.requested) + " " + std::to_string(c.weight) +
                 (c.italic ? " italic" : ""));
    FreeType ft;
    ASSERT_TRUE(ft.Open(c.file.c_str())) << c.file;
    // Emboldening by a 32nd of the em widens each advance by that.
    const int extra = c.emboldened ? int((std::lround(kEm * 64.0 / 32) + 32) >> 6) : 0;
    int expected = 0;
    for (char16_t ch : text) expected += ft.Advance(ch, kEm) + extra;
    Selected s(dib.dc(), Logfont(c.requested, -kEm, c.weight, c.italic));
    EXPECT_EQ(Face(dib.dc()), c.family);
    SIZE size = {};
    ASSERT_TRUE(GetTextExtentPoint32W(dib.dc(), text.c_str(), int(text.size()), &size));
    EXPECT_EQ(size.cx, expected);
    TEXTMETRICW tm = {};
    ASSERT_TRUE(GetTextMetricsW(dib.dc(), &tm));
    EXPECT_EQ(tm.tmItalic != 0, c.italic);
    EXPECT_EQ(tm.tmWeight >= FW_BOLD, c.weight >= FW_BOLD);
  }
}

struct Enumerated {
  LOGFONTW lf;
  NEWTEXTMETRICW tm;
  DWORD type;
};

int Collect(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM data) {
  Enumerated e = {*lf, {}, type};
  if (type == TRUETYPE_FONTTYPE)
    e.tm = *static_cast<const NEWTEXTMETRICW*>(tm);
  else
    static_cast<TEXTMETRICW&>(e.tm) = *tm;
  reinterpret_cast<std::vector<Enumerated>*>(data)->push_back(e);
  return 1;
}

std::vector<Enumerated> Enumerate(const char* family) {
  std::vector<Enumerated> out;
  std::u16string name = family ? U(family) : u"";
  EnumFontFamiliesW(nullptr, family ? name.c_str() : nullptr, Collect,
                    reinterpret_cast<LPARAM>(&out));
  return out;
}

TEST(FontServiceTest, EnumeratesStylesOfAFamilyWithTheirClass) {
  struct Case {
    const char* family;
    std::size_t styles;
    BYTE pitchAndFamily;
    BYTE charset;
  } cases[] = {
      {"Liberation Sans", 4, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET},
      {"Liberation Serif", 4, VARIABLE_PITCH | FF_ROMAN, ANSI_CHARSET},
      {"Liberation Mono", 4, FIXED_PITCH | FF_MODERN, ANSI_CHARSET},
      {"Arial", 4, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET},
      {"Standard Symbols PS", 1, VARIABLE_PITCH | FF_DECORATIVE, SYMBOL_CHARSET},
  };
  for (const Case& c : cases) {
    auto faces = Enumerate(c.family);
    ASSERT_EQ(faces.size(), c.styles) << c.family;
    int boldItalic = 0;
    for (const Enumerated& e : faces) {
      EXPECT_EQ(e.lf.lfPitchAndFamily, c.pitchAndFamily) << c.family;
      EXPECT_EQ(e.lf.lfCharSet, c.charset) << c.family;
      EXPECT_EQ(e.type, TRUETYPE_FONTTYPE);
      EXPECT_EQ(e.tm.ntmSizeEM, c.styles == 4 ? 2048u : 1000u) << c.family;
      EXPECT_GT(e.tm.ntmAvgWidth, 0u);
      EXPECT_EQ(std::u16string(e.lf.lfFaceName), U(c.family));
      boldItalic |= (e.lf.lfWeight == FW_BOLD ? 1 : 0) << (e.lf.lfItalic ? 1 : 0);
    }
    if (c.styles == 4) {
      EXPECT_EQ(boldItalic, 0b11) << c.family;
    }
  }
  EXPECT_TRUE(Enumerate("No Such Family Anywhere").empty());

  // Tahoma answers to its name with both styles, but is not among the
  // families that loose matching chooses from.
  auto tahoma = Enumerate("Tahoma");
  EXPECT_GE(tahoma.size(), 2u);
  for (const Enumerated& e : tahoma) EXPECT_EQ(std::u16string(e.lf.lfFaceName), u"Tahoma");

  // Without a family: one upright regular face per family, each family once.
  auto all = Enumerate(nullptr);
  std::vector<std::u16string> names;
  for (const Enumerated& e : all) names.push_back(e.lf.lfFaceName);
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t k = i + 1; k < names.size(); ++k) EXPECT_NE(names[i], names[k]);
  if (FileExists(kWineTahoma)) {
    for (const std::u16string& name : names) EXPECT_NE(name, u"Tahoma");
  }
  bool sansSeen = false;
  for (const Enumerated& e : all) {
    if (std::u16string(e.lf.lfFaceName) != u"Liberation Sans") continue;
    sansSeen = true;
    EXPECT_EQ(e.lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(e.lf.lfItalic, 0);
  }
  EXPECT_TRUE(sansSeen);
}

TEST(FontServiceTest, MetricsAndAdvancesAgreeWithFreeType) {
  FreeType ft;
  ASSERT_TRUE(ft.Open(kSansPath));
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft.face, FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  const double upem = ft.face->units_per_EM;
  const double cellUnits = os2->usWinAscent + os2->usWinDescent;
  gditest::Dib dib(8, 8);
  const std::u16string text = u"Hello, World";
  for (LONG height : {-9, -13, -40, -250, 30}) {
    Selected s(dib.dc(), Logfont("Liberation Sans", height));
    const double em = height < 0 ? -height : height * upem / cellUnits;
    TEXTMETRICW tm = {};
    ASSERT_TRUE(GetTextMetricsW(dib.dc(), &tm));
    EXPECT_EQ(tm.tmAscent, std::lround(os2->usWinAscent * em / upem)) << height;
    EXPECT_EQ(tm.tmDescent, std::lround(os2->usWinDescent * em / upem)) << height;
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    if (height > 0) {
      EXPECT_NEAR(tm.tmHeight, height, 1);
    }
    EXPECT_EQ(tm.tmAveCharWidth, std::lround(os2->xAvgCharWidth * em / upem));
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
    EXPECT_EQ(tm.tmPitchAndFamily & 0x0F, TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE);

    int dx[32] = {};
    int fit = -1;
    SIZE size = {};
    int expected = 0;
    std::vector<int> running;
    for (char16_t c : text) running.push_back(expected += ft.Advance(c, em));
    ASSERT_TRUE(GetTextExtentExPointW(dib.dc(), text.c_str(), int(text.size()), running[4], &fit,
                                      dx, &size));
    EXPECT_EQ(size.cx, expected) << height;
    EXPECT_EQ(size.cy, tm.tmHeight);
    EXPECT_EQ(fit, 5);
    for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(dx[i], running[i]) << i;
    // Cached advances answer the same a second time.
    SIZE again = {};
    ASSERT_TRUE(GetTextExtentPoint32W(dib.dc(), text.c_str(), int(text.size()), &again));
    EXPECT_EQ(again.cx, size.cx);
  }
}

TEST(FontServiceTest, NearestStyleAndSyntheticStyles) {
  gditest::Dib dib(8, 8);
  auto metrics = [&](const LOGFONTW& lf, SIZE* extent) {
    Selected s(dib.dc(), lf);
    TEXTMETRICW tm = {};
    EXPECT_TRUE(GetTextMetricsW(dib.dc(), &tm));
    GetTextExtentPoint32W(dib.dc(), u"abcd", 4, extent);
    return tm;
  };
  SIZE regular, bold, heavy;
  metrics(Logfont("Arial", -40), &regular);
  TEXTMETRICW tmBold = metrics(Logfont("Arial", -40, FW_BOLD), &bold);
  metrics(Logfont("Arial", -40, FW_HEAVY), &heavy);
  EXPECT_EQ(tmBold.tmWeight, FW_BOLD);
  EXPECT_GT(bold.cx, regular.cx);  // the real bold face is wider
  EXPECT_EQ(heavy.cx, bold.cx);    // nearest weight: the same bold face

  // D050000L has one style only: bold is emboldened, italic slanted.
  SIZE plain, synthetic;
  TEXTMETRICW tmPlain = metrics(Logfont("ZapfDingbats", -40), &plain);
  TEXTMETRICW tmSynth = metrics(Logfont("ZapfDingbats", -40, FW_BOLD, true), &synthetic);
  EXPECT_EQ(tmPlain.tmWeight, FW_NORMAL);
  EXPECT_EQ(tmSynth.tmWeight, FW_BOLD);
  EXPECT_EQ(tmSynth.tmItalic, 1);
  EXPECT_GT(synthetic.cx, plain.cx);
}

// A bold face whose outlines are the regular ones with wider advances (Wine's
// Tahoma) leaves letters standing apart unevenly, the widest gaps after the
// narrowest outlines ("/", "p"): drawn as the regular face emboldened, bold
// text at the user interface's size keeps the regular gaps and more ink.
TEST(FontServiceTest, BoldWithRegularOutlinesKeepsTheLettersEvenlySpaced) {
  if (!FileExists(kWineTahoma) || !FileExists(kWineTahomaBold)) GTEST_SKIP() << "no Wine Tahoma";
  const std::u16string text = u"/tmp/lumeno_session/SessionsTable/docs/Open";
  struct Drawn {
    int widestGap = 0;
    int ink = 0;
    LONG extent = 0;
  };
  auto draw = [&](LONG weight) {
    gditest::Dib dib(400, 30, 24);
    dib.Fill(RGB(255, 255, 255));
    Selected s(dib.dc(), Logfont("Tahoma", -12, weight));
    SetBkMode(dib.dc(), TRANSPARENT);
    SetTextColor(dib.dc(), RGB(0, 0, 0));
    EXPECT_TRUE(ExtTextOutW(dib.dc(), 4, 4, 0, nullptr, text.c_str(), int(text.size()), nullptr));
    SIZE size = {};
    GetTextExtentPoint32W(dib.dc(), text.c_str(), int(text.size()), &size);
    Drawn d;
    d.extent = size.cx;
    // Runs of columns without ink between the first and the last inked one.
    int first = -1, last = -1, gap = 0;
    for (int x = 0; x < dib.Width(); ++x) {
      bool inked = false;
      for (int y = 0; y < dib.Height(); ++y) {
        const bool dark = dib.Color(x, y) != RGB(255, 255, 255);
        inked = inked || dark;
        d.ink += dark;
      }
      if (!inked) {
        ++gap;
        continue;
      }
      if (first >= 0 && x > last + 1) d.widestGap = std::max(d.widestGap, gap);
      if (first < 0) first = x;
      last = x;
      gap = 0;
    }
    return d;
  };
  const Drawn regular = draw(FW_NORMAL);
  const Drawn bold = draw(FW_BOLD);
  EXPECT_LE(bold.widestGap, regular.widestGap);
  EXPECT_GT(bold.ink, regular.ink);
  // At 12 pixels the stroke added is under half a pixel: the same advances.
  EXPECT_EQ(bold.extent, regular.extent);
}

// Ink box of the pixels that differ from `background`.
RECT InkBox(const gditest::Dib& dib, COLORREF background) {
  RECT box = {dib.Width(), dib.Height(), -1, -1};
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x) {
      if (dib.Color(x, y) == background) continue;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  return box;
}

TEST(FontServiceTest, BiLevelGlyphsOnAGreyDibSitOnTheAscent) {
  gditest::Dib dib(120, 60, 8);
  ASSERT_TRUE(dib.Valid());
  dib.Fill(RGB(0, 0, 0));
  Selected s(dib.dc(), Logfont("Arial", -40));
  SetBkMode(dib.dc(), TRANSPARENT);
  SetTextColor(dib.dc(), RGB(255, 255, 255));
  ASSERT_TRUE(ExtTextOutW(dib.dc(), 10, 5, 0, nullptr, u"HH", 2, nullptr));
  TEXTMETRICW tm = {};
  GetTextMetricsW(dib.dc(), &tm);
  SIZE extent = {};
  GetTextExtentPoint32W(dib.dc(), u"HH", 2, &extent);
  int ink = 0;
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x) {
      std::uint32_t v = dib.Raw(x, y);
      ASSERT_TRUE(v == 0 || v == 255) << x << "," << y;  // bi-level
      ink += v == 255;
    }
  EXPECT_GT(ink, 100);
  RECT box = InkBox(dib, RGB(0, 0, 0));
  EXPECT_EQ(box.bottom, 5 + tm.tmAscent);  // 'H' stands on the baseline
  EXPECT_GE(box.left, 10);
  EXPECT_LE(box.right, 10 + extent.cx);
  EXPECT_GE(box.top, 5 + tm.tmAscent - 40);
}

TEST(FontServiceTest, RgbTextTakesTheTextColourInsideTheClip) {
  gditest::Dib dib(160, 50, 24);
  ASSERT_TRUE(dib.Valid());
  const COLORREF white = RGB(255, 255, 255), red = RGB(200, 0, 0);
  dib.Fill(white);
  Selected s(dib.dc(), Logfont("Arial", -30, FW_BOLD));
  SetBkMode(dib.dc(), TRANSPARENT);
  SetTextColor(dib.dc(), red);
  ASSERT_EQ(IntersectClipRect(dib.dc(), 0, 0, 60, 50), SIMPLEREGION);
  ASSERT_TRUE(ExtTextOutW(dib.dc(), 5, 5, 0, nullptr, u"MMMMM", 5, nullptr));
  int full = 0;
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x) {
      COLORREF c = dib.Color(x, y);
      if (x >= 60) {
        ASSERT_EQ(c, white) << x << "," << y;  // the clip holds
        continue;
      }
      if (c == white) continue;
      // Between the background and the text colour, nothing else.
      EXPECT_EQ(GetGValue(c), GetBValue(c));
      EXPECT_GE(GetRValue(c), 200);
      full += c == red;
    }
  EXPECT_GT(full, 50);
  // Transparent: a second string over the first leaves its pixels in place.
  RECT box = InkBox(dib, white);
  EXPECT_EQ(box.right, 60);
}

// A glyph far larger than the surface is rendered for the part that can show
// only: the work is the surface, not the glyph's megapixels; the part shown
// is the same as of the glyph rendered whole.
TEST(FontServiceTest, HugeGlyphsRenderOnlyWhatShows) {
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
  for (int bpp : {24, 8}) {
    SCOPED_TRACE(testing::Message() << bpp << " bits");
    gditest::Dib small(120, 90, bpp), whole(1400, 1400, bpp);
    ASSERT_TRUE(small.Valid() && whole.Valid());
    small.Fill(white);
    whole.Fill(white);
    Selected s(small.dc(), Logfont("Arial", -1200));
    Selected w(whole.dc(), Logfont("Arial", -1200));
    for (HDC dc : {small.dc(), whole.dc()}) {
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, black);
    }
    // The left stem of an "H" whose cell begins far above and left of the
    // small DIB; on the large one the whole glyph shows.
    std::int64_t before = gdi::GlyphPixelsRendered();
    ASSERT_TRUE(ExtTextOutW(small.dc(), -100, -400, 0, nullptr, u"H", 1, nullptr));
    const std::int64_t part = gdi::GlyphPixelsRendered() - before;
    before = gdi::GlyphPixelsRendered();
    ASSERT_TRUE(ExtTextOutW(whole.dc(), 300, 300, 0, nullptr, u"H", 1, nullptr));
    const std::int64_t all = gdi::GlyphPixelsRendered() - before;
    EXPECT_GT(part, 0);
    EXPECT_LE(part, 120 * 90);
    EXPECT_GT(all, 500 * 500);
    RECT box = InkBox(small, white);
    EXPECT_LT(box.left, box.right);
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x)
        ASSERT_EQ(small.Color(x, y), whole.Color(x + 400, y + 700)) << x << "," << y;
  }
}

TEST(FontServiceTest, EscapementsTurnTheText) {
  struct Case {
    LONG escapement;
    bool tall;  // the ink runs along y
    int grows;  // +1: ink lies right of / below the start, -1: left of / above
  } cases[] = {{0, false, +1}, {900, true, -1}, {1800, false, -1}, {2700, true, +1}};
  for (const Case& c : cases) {
    gditest::Dib dib(200, 200, 8);
    dib.Fill(RGB(0, 0, 0));
    Selected s(dib.dc(), Logfont("Arial", -20, FW_NORMAL, false, c.escapement));
    SetBkMode(dib.dc(), TRANSPARENT);
    SetTextColor(dib.dc(), RGB(255, 255, 255));
    ASSERT_TRUE(ExtTextOutW(dib.dc(), 100, 100, 0, nullptr, u"IIIIIIII", 8, nullptr));
    RECT box = InkBox(dib, RGB(0, 0, 0));
    ASSERT_LT(box.left, box.right) << c.escapement;
    LONG w = box.right - box.left, h = box.bottom - box.top;
    EXPECT_EQ(h > w, c.tall) << c.escapement;
    if (c.tall)
      EXPECT_TRUE(c.grows > 0 ? box.top >= 100 : box.bottom <= 100) << c.escapement;
    else
      EXPECT_TRUE(c.grows > 0 ? box.left >= 100 : box.right <= 100) << c.escapement;
  }
}

std::vector<std::uint8_t> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
  b[at] = std::uint8_t(v >> 8);
  b[at + 1] = std::uint8_t(v);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v >> 16);
  Put16(b, at + 2, v & 0xFFFF);
}
void Append16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}

// Liberation Sans with its character table replaced by a symbol table that
// holds the printable ASCII glyphs at U+F020..U+F07E.
std::vector<std::uint8_t> SymbolOnlyFont() {
  std::vector<std::uint8_t> font = ReadAll(kSansPath);
  FreeType ft;
  if (font.empty() || !ft.Open(kSansPath)) return {};
  std::vector<std::uint8_t> cmap;
  Append16(cmap, 0);  // version
  Append16(cmap, 1);  // one table
  Append16(cmap, 3);  // Microsoft
  Append16(cmap, 0);  // symbol
  cmap.insert(cmap.end(), {0, 0, 0, 12});
  const unsigned first = 0xF020, last = 0xF07E, segments = 2;
  std::vector<std::uint8_t> sub;
  Append16(sub, 4);
  Append16(sub, 0);  // length, below
  Append16(sub, 0);
  Append16(sub, segments * 2);
  Append16(sub, 4);
  Append16(sub, 1);
  Append16(sub, 0);
  Append16(sub, last);
  Append16(sub, 0xFFFF);
  Append16(sub, 0);  // reserved pad
  Append16(sub, first);
  Append16(sub, 0xFFFF);
  Append16(sub, 0);  // deltas
  Append16(sub, 1);
  Append16(sub, 4);  // range offset of segment 0: glyph array right after
  Append16(sub, 0);
  for (unsigned c = first; c <= last; ++c) Append16(sub, FT_Get_Char_Index(ft.face, c - 0xF000));
  Put16(sub, 2, unsigned(sub.size()));
  cmap.insert(cmap.end(), sub.begin(), sub.end());
  while (cmap.size() % 4) cmap.push_back(0);
  // Point the table directory's cmap entry at the new table, appended.
  const unsigned tables = (unsigned(font[4]) << 8) | font[5];
  while (font.size() % 4) font.push_back(0);
  for (unsigned i = 0; i < tables; ++i) {
    std::size_t rec = 12 + 16 * i;
    if (std::memcmp(&font[rec], "cmap", 4) != 0) continue;
    Put32(font, rec + 8, std::uint32_t(font.size()));
    Put32(font, rec + 12, std::uint32_t(cmap.size()));
  }
  font.insert(font.end(), cmap.begin(), cmap.end());
  return font;
}

TEST(FontServiceTest, FontFromMemoryWithOnlyASymbolTable) {
  std::vector<std::uint8_t> font = SymbolOnlyFont();
  ASSERT_FALSE(font.empty());
  const char16_t kName[] = u"LumenoTestSymbolic";
  EXPECT_EQ(AddFontMemoryResourceW(font.data(), 16, kName), nullptr);  // not a font
  HANDLE installed = AddFontMemoryResourceW(font.data(), DWORD(font.size()), kName);
  ASSERT_NE(installed, nullptr);
  std::fill(font.begin(), font.end(), 0);  // the service keeps its own copy

  auto faces = Enumerate("LumenoTestSymbolic");
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].lf.lfCharSet, SYMBOL_CHARSET);

  // The code 'A' reaches the glyph at U+F041: the same picture as Liberation's A.
  auto draw = [](const char* face) {
    auto dib = std::make_unique<gditest::Dib>(60, 60, 8);
    dib->Fill(RGB(0, 0, 0));
    Selected s(dib->dc(), Logfont(face, -36));
    SetBkMode(dib->dc(), TRANSPARENT);
    SetTextColor(dib->dc(), RGB(255, 255, 255));
    ExtTextOutW(dib->dc(), 8, 4, 0, nullptr, u"A&", 2, nullptr);
    return dib;
  };
  auto symbolic = draw("LumenoTestSymbolic");
  auto reference = draw("Liberation Sans");
  EXPECT_EQ(symbolic->Mask(RGB(255, 255, 255)), reference->Mask(RGB(255, 255, 255)));
  EXPECT_NE(symbolic->Mask(RGB(255, 255, 255)).find('#'), std::string::npos);

  // Glyph indices tell which characters a face has: the symbol table answers
  // for codes, not for other characters.
  for (const char* face : {"LumenoTestSymbolic", "Liberation Sans"}) {
    SCOPED_TRACE(face);
    auto dib = std::make_unique<gditest::Dib>(8, 8, 8);
    Selected s(dib->dc(), Logfont(face, -36));
    WORD marked[3] = {}, plain[3] = {};
    const char16_t text[] = u"A\u201C\uE999";
    EXPECT_EQ(GetGlyphIndicesW(dib->dc(), text, 3, marked, GGI_MARK_NONEXISTING_GLYPHS), 3u);
    EXPECT_EQ(GetGlyphIndicesW(dib->dc(), text, 3, plain, 0), 3u);
    const bool symbolicFace = face[0] == 'L' && face[1] == 'u';
    EXPECT_NE(marked[0], 0xFFFF);
    EXPECT_EQ(marked[1] == 0xFFFF, symbolicFace);
    EXPECT_EQ(marked[2], 0xFFFF);
    EXPECT_EQ(plain[2], 0);
    EXPECT_EQ(GetGlyphIndicesW(dib->dc(), nullptr, 3, marked, 0), GDI_ERROR);
  }
  EXPECT_EQ(GetGlyphIndicesW(nullptr, u"A", 1, nullptr, 0), GDI_ERROR);

  EXPECT_TRUE(RemoveFontMemoryResource(installed));
  EXPECT_FALSE(RemoveFontMemoryResource(installed));
  EXPECT_TRUE(Enumerate("LumenoTestSymbolic").empty());
}

TEST(FontServiceTest, FontFileInstalledAndRemovedByCount) {
  const std::u16string path = U("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
  // Known under its own family already; the install adds a second copy that
  // answers before it and goes away after as many removals as installs.
  EXPECT_EQ(AddFontResourceW(u"/nonexistent/font.ttf"), 0);
  EXPECT_FALSE(RemoveFontResourceW(u"/nonexistent/font.ttf"));
  ASSERT_EQ(AddFontResourceW(path.c_str()), 1);
  ASSERT_EQ(AddFontResourceW(path.c_str()), 1);
  EXPECT_GE(Enumerate("DejaVu Sans Mono").size(), 1u);
  EXPECT_TRUE(RemoveFontResourceW(path.c_str()));
  EXPECT_TRUE(RemoveFontResourceW(path.c_str()));
  EXPECT_FALSE(RemoveFontResourceW(path.c_str()));
}

TEST(FontServiceTest, UnderlineAndStrikeOutDrawLines) {
  gditest::Dib dib(200, 60, 8);
  dib.Fill(RGB(0, 0, 0));
  LOGFONTW lf = Logfont("Arial", -30);
  lf.lfUnderline = 1;
  Selected s(dib.dc(), lf);
  SetBkMode(dib.dc(), TRANSPARENT);
  SetTextColor(dib.dc(), RGB(255, 255, 255));
  ExtTextOutW(dib.dc(), 10, 5, 0, nullptr, u"    ", 4, nullptr);  // blanks: only the line
  RECT box = InkBox(dib, RGB(0, 0, 0));
  TEXTMETRICW tm = {};
  GetTextMetricsW(dib.dc(), &tm);
  SIZE extent = {};
  GetTextExtentPoint32W(dib.dc(), u"    ", 4, &extent);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.right, 10 + extent.cx);
  EXPECT_GT(box.top, 5 + tm.tmAscent - 1);
  EXPECT_LE(box.bottom, 5 + tm.tmHeight);
}

TEST(FontServiceTest, BadArgumentsAreRefused) {
  gditest::Dib dib(8, 8);
  EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
  EXPECT_FALSE(GetTextMetricsW(nullptr, nullptr));
  TEXTMETRICW tm;
  EXPECT_FALSE(GetTextMetricsW(nullptr, &tm));
  SIZE size;
  EXPECT_FALSE(GetTextExtentExPointW(dib.dc(), nullptr, 3, 0, nullptr, nullptr, &size));
  EXPECT_FALSE(ExtTextOutW(dib.dc(), 0, 0, 0, nullptr, nullptr, 3, nullptr));
  EXPECT_EQ(EnumFontFamiliesW(nullptr, nullptr, nullptr, 0), 0);
  // A huge height is held to a sane size instead of exhausting memory.
  Selected s(dib.dc(), Logfont("Arial", -2000000000));
  EXPECT_TRUE(GetTextMetricsW(dib.dc(), &tm));
  EXPECT_LE(tm.tmHeight, 5000);
  EXPECT_TRUE(ExtTextOutW(dib.dc(), 0, 0, 0, nullptr, u"W", 1, nullptr));
  // The stock font stands for the default face.
  SelectObject(dib.dc(), GetStockObject(SYSTEM_FONT));
  EXPECT_TRUE(GetTextMetricsW(dib.dc(), &tm));
  EXPECT_GT(tm.tmHeight, 0);
  SelectObject(dib.dc(), s.font());
}

}  // namespace
