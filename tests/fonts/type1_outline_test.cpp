// Every glyph of the URW base 35 Type 1 faces, read by the Type 1 renderer
// through encodings whose Differences reach every glyph, against FreeType's
// outlines of the same file (no scaling, no hinting): the same subpaths and
// segments, exactly, and the same advances.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "device/contour.h"
#include "fonts/encoding/differences_list.h"
#include "fonts/font_names.h"
#include "fonts/font_request.h"
#include "fonts/outline/type1_font_renderer.h"
#include "foundation/file_stream.h"
#include "foundation/ref.h"
#include "tests/fonts/outline_oracle.h"

namespace {

namespace oo = outlineoracle;

constexpr const char* kUrwDir = "/usr/share/fonts/type1/urw-base35";

// The loop variable is an unsigned char, so a byte above 127 is appended as 128 to 255 and never
// as a negative number.
String S(const std::string& s) {
  String out;
  for (unsigned char c : s) out.AppendChar(c);
  return out;
}

// Runs while the tests are being registered, so it must not throw: with the error code a missing
// folder simply gives an empty range. The "none" entry then keeps the suite from being empty, and
// its path does not exist, so the one test skips. Sorting is needed because directory order is
// unspecified.
std::vector<std::string> Faces() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(kUrwDir, ec)) {
    if (e.path().extension() == ".t1") out.push_back(e.path().stem().string());
  }
  std::sort(out.begin(), out.end());
  if (out.empty()) out.push_back("none");
  return out;
}

class UrwType1 : public ::testing::TestWithParam<std::string> {};

TEST_P(UrwType1, EveryGlyphMatchesFreeType) {
  const std::string path = std::string(kUrwDir) + "/" + GetParam() + ".t1";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "fonts-urw-base35 is not installed";
  std::vector<oo::Glyph> want;
  std::string error;
  ASSERT_TRUE(oo::FreeTypeGlyphs(path, want, error)) << error;
  // A floor on the glyph count, so that a face read almost empty cannot pass by comparing next to
  // nothing.
  ASSERT_GT(want.size(), 30u);

  int compared = 0, exact = 0, segments = 0;
  // 256 names per load: the request's built-in encoding keeps the program's
  // own out of the way, and its Differences name one glyph per code.
  for (std::size_t chunk = 0; chunk < want.size(); chunk += 256) {
    // A code is one byte, so a face of 600 glyphs takes three loads of 256, 256 and 88. Glyph 300
    // falls in the second load, at code 300 - 256 = 44.
    Ref<Type1FontRequest> request(new Type1FontRequest);
    request->name = S(GetParam());
    request->encodingName = S("WinAnsiEncoding");
    auto* differences = new DifferencesList;
    const std::size_t end = std::min(want.size(), chunk + 256);
    for (std::size_t g = chunk; g < end; ++g) {
      const String name = S("/" + want[g].name);
      differences->Append(static_cast<int>(g - chunk), &name);
    }
    request->SetDifferences(differences);
    Type1FontRenderer renderer(*request, nullptr);
    FileInputStream in(S(path), 4096);
    ASSERT_TRUE(in.IsOk());
    ASSERT_NE(renderer.LoadFontProgram(&in), 0);
    EXPECT_EQ(renderer.GlyphsDamaged(), 0);
    for (std::size_t g = chunk; g < end; ++g) {
      const int code = static_cast<int>(g - chunk);
      SCOPED_TRACE(want[g].name);
      Contour* outline = renderer.GlyphOutline(code);
      ASSERT_NE(outline, nullptr);
      EXPECT_EQ(outline->advanceX, want[g].advance);
      const std::vector<oo::Subpath> got = oo::FromContour(*outline);
      // A negative distance stops the test and prints both outlines. Zero is an exact match, and a
      // distance of 1 passes only where the renderer reports a division for that code.
      const int distance = oo::Distance(got, want[g].subpaths);
      ASSERT_GE(distance, 0) << "ours:\n"
                             << oo::Describe(got) << "FreeType:\n"
                             << oo::Describe(want[g].subpaths);
      if (renderer.CodeUsedDivision(code)) {
        EXPECT_LE(distance, 1);
      } else {
        EXPECT_EQ(distance, 0) << "ours:\n"
                               << oo::Describe(got) << "FreeType:\n"
                               << oo::Describe(want[g].subpaths);
      }
      ++compared;
      exact += distance == 0;
      for (const auto& s : got) segments += static_cast<int>(s.segments.size());
    }
  }
  // Shows that the chunks covered each glyph once. The segment check keeps a run of empty
  // outlines, equal on both sides, from passing.
  EXPECT_EQ(compared, static_cast<int>(want.size()));
  EXPECT_GT(segments, compared);
  RecordProperty("exact", exact);
}

INSTANTIATE_TEST_SUITE_P(Faces, UrwType1, ::testing::ValuesIn(Faces()), [](const auto& info) {
  std::string n = info.param;
  for (char& c : n) {
    // GoogleTest accepts only letters, digits and underscores in parameter names, so
    // NimbusSans-Bold becomes NimbusSans_Bold.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return n;
});

}  // namespace
