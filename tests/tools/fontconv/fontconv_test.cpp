// The substitute fonts as the build made them: every glyph of every compact
// file read back with the engine's reader and compared point by point with
// the source face's outline through FreeType; and the generated fonts.dsc
// choosing faces for the standard 14 and common names.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/compact/compact_font_file.h"
#include "fonts/database/font_database.h"
#include "fonts/glyph_name_table.h"
#include "foundation/file_stream.h"
#include "pdf/syntax/pdf_dict.h"
#include "tools/fontconv/font_table.h"

namespace {

// Each byte becomes one character. The loop variable is unsigned, so a byte above 127 stays
// positive: 0xE9 is appended as 233, not as a negative value.
String S(const std::string& s) {
  String out;
  for (unsigned char c : s) out.AppendChar(c);
  return out;
}

// Keeps the low byte of each character and builds no multi-byte sequences, so it reverses S
// exactly, but only for characters up to 255.
std::string U8(const String& s) {
  std::string out;
  for (int i = 0; i < s.CharCount(); ++i) out.push_back(static_cast<char>(s[i]));
  return out;
}

// Ends in a slash so that callers can append a file name directly.
std::string FontsDir() { return std::string(LUMENO_FONTS_DIR) + "/"; }

// The extension is the outer loop and the directory the inner one, so a .t1 in the last directory
// wins over a .pfb or .otf in the first. An empty result means that no readable file was found,
// and callers test for it before they open anything.
std::string SourceFace(const std::string& stem) {
  std::stringstream dirs(LUMENO_URW_DIRS);
  std::vector<std::string> list;
  for (std::string d; std::getline(dirs, d, '|');) list.push_back(d);
  for (const char* ext : {".t1", ".pfb", ".otf"}) {
    for (const std::string& d : list) {
      std::string p = d + "/" + stem + ext;
      if (std::ifstream(p).good()) return p;
    }
  }
  return "";
}

// One outline item in font units; kind holds the same kItem values as the compact file's items, so
// the two lists can be compared entry by entry.
struct Pt {
  int x, y, kind;
  bool operator==(const Pt&) const = default;
};

// The outline as the compact format should carry it, read straight from
// FreeType's points and tags (cubic outlines, 1000 units per em): a move to
// the first point, lines to on-curve points after on-curve points, curves of
// two off-curve points and the next on-curve one (the start when the
// contour wraps), and a close on the start, which takes the place of a last
// line back to the start.
std::vector<Pt> Expected(const FT_Outline& o) {
  std::vector<Pt> out;
  int first = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    // FreeType stores the index of a contour's last point, inclusive, which is why the next
    // contour starts at last + 1.
    const int last = o.contours[c];
    const FT_Vector& s = o.points[first];
    out.push_back({static_cast<int>(s.x), static_cast<int>(s.y), kItemMove});
    // Runs one step past the last point. That extra step stands for the return to the start, and
    // uses s in place of o.points[i] and skips o.tags[i], since both would belong to the next
    // contour or lie past the end.
    for (int i = first + 1; i <= last + 1; ++i) {
      const bool wrap = i == last + 1;
      const FT_Vector& p = wrap ? s : o.points[i];
      const bool on = wrap || (FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON);
      // Tells whether an on-curve point ends a curve. For on A, off B, off C, on D, on E: D
      // follows the off-curve C and becomes a third curve item, while E follows a curve item whose
      // own point D is on the curve, so it is a line. The index test treats the contour's first
      // point as on-curve.
      const bool afterOff = !out.empty() && out.back().kind == kItemCurve &&
                            (i - 1 >= first + 1 && FT_CURVE_TAG(o.tags[i - 1]) != FT_CURVE_TAG_ON);
      int kind = on ? (afterOff ? kItemCurve : kItemLine) : kItemCurve;
      // A straight return to the start is written as the close alone. A square of four on-curve
      // points therefore gives a move, three lines and a close, five items in all.
      if (wrap && kind == kItemLine) {
        out.push_back({static_cast<int>(s.x), static_cast<int>(s.y), kItemClose});
        break;
      }
      out.push_back({static_cast<int>(p.x), static_cast<int>(p.y), kind});
      // When the contour ends in a curve, the start has just been added as that curve's end point,
      // and the close still follows it as an item of its own.
      if (wrap) out.push_back({static_cast<int>(s.x), static_cast<int>(s.y), kItemClose});
    }
    first = last + 1;
  }
  return out;
}

class Substitutes : public ::testing::TestWithParam<SubstituteFace> {};

// Glyphs are paired by name rather than by index, so the two files may order them differently. The
// count check covers the other direction: a source glyph absent from the compact file makes the
// totals differ.
TEST_P(Substitutes, EveryGlyphMatchesTheSourceFace) {
  const SubstituteFace& spec = GetParam();
  const std::string source = SourceFace(spec.file);
  if (source.empty()) GTEST_SKIP() << spec.file << " is not installed";
  FileInputStream in(S(FontsDir() + spec.file + ".cof"), 4096);
  ASSERT_TRUE(in.IsOk());
  CompactFontFile file;
  ASSERT_TRUE(file.Read(in));

  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, source.c_str(), 0, &face), 0);
  // Points are compared without any scaling, which works only if the source em is also 1000 units.
  ASSERT_EQ(face->units_per_EM, 1000);
  // Every glyph but .notdef is there once.
  EXPECT_EQ(file.GlyphCount(), face->num_glyphs - 1);
  int compared = 0, points = 0;
  for (int g = 0; g < file.GlyphCount(); ++g) {
    CompactGlyph* glyph = file.Glyph(g);
    // Names in the compact file start with a slash, as in "/A", and FreeType's do not. FreeType
    // answers 0 for a name it doesn't know, hence the check on the index below.
    const std::string name = U8(glyph->name).substr(1);
    SCOPED_TRACE(name);
    FT_UInt index = FT_Get_Name_Index(face, name.c_str());
    ASSERT_NE(index, 0u);
    // Without scaling or hinting, FreeType gives the advance and the points in whole font units,
    // so the casts to int in Expected lose nothing.
    ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    EXPECT_EQ(glyph->outline.advanceX, face->glyph->metrics.horiAdvance);
    std::vector<Pt> want = Expected(face->glyph->outline);
    std::vector<Pt> got;
    const Contour& c = glyph->outline;
    for (int i = 0; i < c.ItemCount(); ++i) {
      got.push_back({c.Items()[i].x, c.Items()[i].y, c.Items()[i].kind});
      // The glyph's stored box has to hold every item, including the off-curve control points, not
      // just the visible curve.
      EXPECT_GE(c.Items()[i].x, c.minX);
      EXPECT_LE(c.Items()[i].x, c.maxX);
      EXPECT_GE(c.Items()[i].y, c.minY);
      EXPECT_LE(c.Items()[i].y, c.maxY);
    }
    // Fatal on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Coordinates may differ by one unit, but the kind of each item must agree exactly.
      EXPECT_NEAR(got[i].x, want[i].x, 1) << "point " << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1) << "point " << i;
      EXPECT_EQ(got[i].kind, want[i].kind) << "point " << i;
    }
    ++compared;
    points += static_cast<int>(got.size());
  }
  // Equal glyph counts would also hold for two nearly empty fonts, so these floors make sure that
  // a real amount of outline was compared.
  EXPECT_GT(compared, 100);
  EXPECT_GT(points, 1000);
  // Symbol and dingbats carry their own encodings.
  if (spec.ownEncoding) {
    ASSERT_NE(file.Encoding(), nullptr);
    // 0x41 is the code of the letter A in ASCII; in the Symbol encoding it selects Alpha and in
    // the dingbats encoding a10.
    const String* a = file.Encoding()->NameAt(0x41);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(U8(*a), std::string(spec.file) == "D050000L" ? "/a10" : "/Alpha");
  } else {
    EXPECT_EQ(file.Encoding(), nullptr);
  }
  // The face goes first, since closing the library also destroys the faces still open in it.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

INSTANTIATE_TEST_SUITE_P(Faces, Substitutes, ::testing::ValuesIn(SubstituteFaces()),
                         [](const ::testing::TestParamInfo<SubstituteFace>& info) {
                           std::string n = info.param.file;
                           // Test names may hold only letters, digits and underscores, so
                           // "NimbusSans-Bold" becomes "NimbusSans_Bold".
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// The database is loaded once for the whole suite and shared by its tests through a static
// pointer.
class GeneratedDatabase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new FontDatabase();
    db_->Load(S(FontsDir()));
  }
  static void TearDownTestSuite() { delete db_; }
  // Returns an empty string when nothing is chosen and "?" when the chosen entry has no file name
  // string. If nothing is chosen, exact and ties keep the caller's values, so callers preset them
  // to values that fail their own checks.
  static std::string FileOf(const std::string& name, bool* exact = nullptr, int* ties = nullptr) {
    FontDatabase::Choice c;
    if (!db_->Choose(S(name), false, &c)) return "";
    if (exact) *exact = c.exact;
    if (ties) *ties = c.ties;
    static PdfName kFile(PdfObject::kStatic, u"/FileName");
    PdfString* f = PdfObject::ResolveAsString(c.entry->Get(&kFile));
    return f ? U8(*f) : "?";
  }
  static FontDatabase* db_;
};
FontDatabase* GeneratedDatabase::db_ = nullptr;

TEST_F(GeneratedDatabase, EveryStandardNameWithEverySuffixHitsExactly) {
  ASSERT_TRUE(db_->HasDatabase());
  const auto& sfx = StyleSuffixes();
  int checked = 0;
  for (const SubstituteFace& face : SubstituteFaces()) {
    if (!face.standard14 || SourceFace(face.file).empty()) continue;
    for (const char* base : face.names) {
      // Each bit of the mask switches one suffix on, and suffixes are appended in list order: mask
      // 0 is the bare name, mask 5 adds suffixes 0 and 2. Six bits give 64 combinations.
      for (unsigned mask = 0; mask < 64; ++mask) {
        std::string name = base;
        for (std::size_t i = 0; i < sfx.size(); ++i)
          if (mask & (1u << i)) name += sfx[i];
        // Lowered after the suffixes are added, so their letters are lowered too.
        for (char& ch : name) ch = static_cast<char>(tolower(ch));
        SCOPED_TRACE(name);
        bool exact = false;
        EXPECT_EQ(FileOf(name, &exact), std::string(face.file) + ".cof");
        EXPECT_TRUE(exact);
        ++checked;
      }
    }
  }
  // Fourteen base names times 64 masks is 896 lookups; a face skipped above for want of its source
  // adds nothing to the count.
  EXPECT_EQ(checked, 14 * 64);
}

// These names must be settled by scoring rather than by an exact hit, and with no other face tied
// with the winner. A subset prefix is enough to rule out an exact hit, as "abcdef+helvetica"
// shows.
TEST_F(GeneratedDatabase, CommonNamesScoreOneFaceAlone) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"arial", "NimbusSans-Regular"},
      {"arialmt", "NimbusSans-Regular"},
      {"arial,bold", "NimbusSans-Bold"},
      {"arial-boldmt", "NimbusSans-Bold"},
      {"arial-italicmt", "NimbusSans-Italic"},
      {"arial-bolditalicmt", "NimbusSans-BoldItalic"},
      {"abcdef+helvetica", "NimbusSans-Regular"},
      {"helvetica-lightoblique", "NimbusSans-Italic"},
      {"bookmanoldstyle-demiitalic", "URWBookman-DemiItalic"},
      {"helvetica-black", "NimbusSans-Regular"},
      {"verdana", "NimbusSans-Regular"},
      {"unknownface", "NimbusSans-Regular"},
      {"unknownface-bold-italic", "NimbusSans-BoldItalic"},
      {"unknownface-serif", "NimbusRoman-Regular"},
      {"unknownface-serif-italic", "NimbusRoman-Italic"},
      {"unknownface-monospace", "NimbusMonoPS-Regular"},
      {"unknownface-serif-monospace", "NimbusMonoPS-Regular"},
      {"timesnewroman", "NimbusRoman-Regular"},
      {"timesnewromanpsmt", "NimbusRoman-Regular"},
      {"timesnewromanps-boldmt", "NimbusRoman-Bold"},
      {"timesnewromanps-bolditalicmt", "NimbusRoman-BoldItalic"},
      {"times-oblique", "NimbusRoman-Italic"},
      {"georgia,bold", "NimbusRoman-Bold"},
      {"couriernew", "NimbusMonoPS-Regular"},
      {"couriernewpsmt", "NimbusMonoPS-Regular"},
      {"couriernew,bold", "NimbusMonoPS-Bold"},
      {"couriernewps-italicmt", "NimbusMonoPS-Italic"},
      {"consolas", "NimbusMonoPS-Regular"},
      {"arialnarrow", "NimbusSansNarrow-Regular"},
      {"arialnarrow-bold", "NimbusSansNarrow-Bold"},
      {"helvetica-condensed-oblique", "NimbusSansNarrow-Oblique"},
      {"itcavantgardegothic-demi", "URWGothic-Demi"},
      {"centurygothic", "URWGothic-Book"},
      {"bookmanoldstyle", "URWBookman-Light"},
      {"bookmanoldstyle-bold", "URWBookman-Demi"},
      {"centuryschoolbook-italic", "C059-Italic"},
      {"palatinolinotype-roman", "P052-Roman"},
      {"bookantiqua,bolditalic", "P052-BoldItalic"},
      {"itczapfchancery", "Z003-MediumItalic"},
      {"symbolmt", "StandardSymbolsPS"},
      {"itczapfdingbats", "D050000L"},
      // A symbolic flag alone does not make a text face a symbol font.
      {"arial-symbol", "NimbusSans-Regular"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both start at values that fail the checks below, so a lookup that chooses nothing can't pass
    // by leaving them untouched.
    bool exact = true;
    int ties = -1;
    EXPECT_EQ(FileOf(c.name, &exact, &ties), std::string(c.file) + ".cof");
    EXPECT_FALSE(exact);
    EXPECT_EQ(ties, 0);
  }
}

TEST_F(GeneratedDatabase, LookupOpensTheCompactFile) {
  // The lookup appends the name of the chosen face to whatever the string already holds, so the
  // prefix survives in the result. The returned stream belongs to the caller.
  String desc = S("T1: ");
  std::unique_ptr<InputStream> in(db_->LookupName(S("helvetica-bold"), desc));
  ASSERT_NE(in, nullptr);
  ASSERT_TRUE(in->IsOk());
  EXPECT_EQ(in->GetChar(), 222);
  EXPECT_EQ(U8(desc), "T1: Helvetica-Bold");
}

}  // namespace

// Glyphs of a compact file drawn by the engine's rasteriser against the same
// glyphs rendered by FreeType from the source face: the same ink in the same
// place, within the differences of two anti-aliasing methods.
#include "device/edge_list.h"
#include "device/pixel_map.h"
#include "fonts/outline/glyph_cache.h"
#include "fonts/outline/glyph_rasteriser.h"

namespace {

// Coverage total and its weighted centre. Until Finish runs, cx and cy are plain sums; it must run
// once, after the last Add. Coverage 1 at x = 10 and 0.5 at x = 13 sum to 16.5 over 1.5, a centre
// of 11. Without ink the centre stays at zero.
struct Ink {
  double total = 0, cx = 0, cy = 0;
  void Add(int x, int y, double c) {
    total += c;
    cx += c * x;
    cy += c * y;
  }
  void Finish() {
    if (total > 0) {
      cx /= total;
      cy /= total;
    }
  }
};

TEST(SubstituteRendering, CoverageMatchesFreeTypeRendering) {
  const std::string source = SourceFace("NimbusSans-Regular");
  if (source.empty()) GTEST_SKIP();
  FileInputStream in(S(FontsDir() + "NimbusSans-Regular.cof"), 4096);
  CompactFontFile file;
  ASSERT_TRUE(file.Read(in));
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, source.c_str(), 0, &face), 0);
  // Negates y, because outlines grow upwards while pixel rows grow downwards.
  const double upright[4] = {1, 0, 0, -1};
  int compared = 0;
  for (const char* name : {"/A", "/g", "/O", "/e", "/period", "/W", "/ampersand"}) {
    GlyphCache cache;
    for (int g = 0; g < file.GlyphCount(); ++g) {
      // The cache gets a copy, since the outline itself belongs to the file. A new cache for each
      // name keeps glyph 0 from carrying over the previous shape.
      if (U8(file.Glyph(g)->name) == name) cache.SetOutline(0, new Contour(file.Glyph(g)->outline));
    }
    ASSERT_NE(cache.Outline(0), nullptr) << name;
    for (double h : {12.0, 24.0, 48.0}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(h));
      PixelMap* mask = cache.BuildMask(0, upright, h, 13, nullptr, 4);
      ASSERT_NE(mask, nullptr);
      EdgeList* edges = cache.Entry(0)->edges;
      // These give the full mask's corner in pixels relative to the glyph origin. Adding the ink
      // box's left and top puts our pixels in the same coordinates as FreeType's bitmap: with x0 =
      // 2 and left = 1, column 0 counts as pixel 3.
      const int x0 = GlyphRasteriser::FirstColumn(*edges, h);
      const int y0 = GlyphRasteriser::FirstRow(*edges, h);
      // The cached mask holds its ink box, at (left, top) of the full mask.
      Ink ours;
      // Dividing by 252 here and by 255 for FreeType brings both coverages to a scale where 1 is a
      // fully inked pixel.
      for (int j = 0; j < mask->height; ++j)
        for (int i = 0; i < mask->width; ++i)
          ours.Add(x0 + mask->left + i, y0 + mask->top + j,
                   mask->buffer[j * mask->width + i] / 252.0);
      ours.Finish();

      // The size is in 64ths of a point and 72 dpi makes a point one pixel, so 12.0 is passed as
      // 768 and gives 12 pixels per em.
      ASSERT_EQ(FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(h * 64), 72, 72), 0);
      FT_UInt index = FT_Get_Name_Index(face, name + 1);
      // Hinting would fit the outline to the pixel grid and move its ink away from the unhinted
      // shape drawn above.
      ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
      const FT_Bitmap& bm = face->glyph->bitmap;
      Ink theirs;
      // bitmap_top counts upwards from the baseline to the first row, so it is negated to match
      // rows that grow downwards. Rows are stepped by pitch, which can be larger than the width.
      for (unsigned j = 0; j < bm.rows; ++j)
        for (unsigned i = 0; i < bm.width; ++i)
          theirs.Add(face->glyph->bitmap_left + static_cast<int>(i),
                     -face->glyph->bitmap_top + static_cast<int>(j),
                     bm.buffer[j * bm.pitch + i] / 255.0);
      theirs.Finish();
      // Ink within 4% (a pixel for the smallest), centre within 0.15 px
      // across and 0.25 px down: sub-scanlines sample the top of their band,
      // which moves edges by up to half a band.
      EXPECT_NEAR(ours.total, theirs.total, std::max(1.0, theirs.total * 0.04));
      EXPECT_NEAR(ours.cx, theirs.cx, 0.15);
      EXPECT_NEAR(ours.cy, theirs.cy, 0.25);
      ++compared;
    }
  }
  // Seven glyphs at three sizes each.
  EXPECT_EQ(compared, 21);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

}  // namespace
