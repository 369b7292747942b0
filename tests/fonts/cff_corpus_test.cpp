// Every embedded CFF (Type1C) program of the corpus: read by the CFF renderer
// through encodings that reach each of its glyphs and compared with
// FreeType's reading of the same bytes (no scaling, no hinting).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/contour.h"
#include "fonts/encoding/differences_list.h"
#include "fonts/font_request.h"
#include "fonts/manager/font_source_handlers.h"
#include "fonts/outline/cff_font_renderer.h"
#include "fonts/pdf/pdf_font_dict.h"
#include "foundation/file_stream.h"
#include "foundation/ref.h"
#include "foundation/string_input_stream.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_stream.h"
#include "tests/fonts/ft_outline_oracle.h"
#include "tests/pdf/pdf_test_util.h"
#include "tests/support/test_support.h"

namespace {

// The loop variable is unsigned so that bytes above 127 reach AppendChar as 128 to 255 rather than
// as negative values.
String S(const std::string& s) {
  String out;
  for (unsigned char c : s) out.AppendChar(c);
  return out;
}

// Returns the stream's bytes as read through PdfStream, or an empty string if it cannot be opened;
// the caller skips empty programs.
std::string StreamBytes(PdfStream* stream) {
  std::string out;
  if (stream->Open() == 0) return out;
  char buffer[4096];
  // Read returns the number of bytes it delivered, so a short block is appended at its true
  // length, and zero or a negative value ends the loop.
  for (std::int32_t n; (n = stream->Read(buffer, sizeof(buffer))) > 0;) out.append(buffer, n);
  stream->Close();
  return out;
}

// Our outline in the oracle's shape (1/64 units).
ftoracle::Outline FromContour(const Contour& c) {
  ftoracle::Outline out;
  // sx, sy is where the next subpath will start, and cx, cy the last point reached.
  long sx = 0, sy = 0, cx = 0, cy = 0;
  bool open = false;
  const ContourItem* items = c.Items();
  // A subpath is added only when its first line or curve arrives, so a move that draws nothing
  // leaves no empty subpath to upset the count in Difference.
  auto start = [&] {
    if (open) return;
    out.push_back({});
    out.back().startX = sx * 64;
    out.back().startY = sy * 64;
    open = true;
  };
  for (int i = 0; i < c.ItemCount(); ++i) {
    const ContourItem& it = items[i];
    if (it.kind == kItemMove) {
      open = false;
      sx = cx = it.x;
      sy = cy = it.y;
    } else if (it.kind == kItemLine) {
      start();
      ftoracle::Segment s;
      // Contour coordinates are whole font units, so 10 becomes 640.
      s.x[0] = it.x * 64L, s.y[0] = it.y * 64L;
      out.back().segments.push_back(s);
      cx = it.x, cy = it.y;
    } else if (it.kind == kItemCurve && i + 2 < c.ItemCount()) {
      start();
      ftoracle::Segment s;
      s.curve = true;
      // A curve takes three items in a row, two control points and the end point. The condition
      // above makes sure that all three exist.
      for (int k = 0; k < 3; ++k) s.x[k] = items[i + k].x * 64L, s.y[k] = items[i + k].y * 64L;
      out.back().segments.push_back(s);
      cx = items[i + 2].x, cy = items[i + 2].y;
      // Skips the other two items of the curve; the loop's own increment takes the third step.
      i += 2;
    } else if (it.kind == kItemClose) {
      open = false;
      // Drawing that goes on after a close without a move starts from the last point drawn, not
      // from the start of the closed subpath.
      sx = cx, sy = cy;
    }
  }
  return out;
}

// Returns -1 when the outlines differ in shape: number of subpaths, number of segments, or line
// against curve. Otherwise it returns the largest gap on a single axis, so a point off by 64 in x
// and 128 in y gives 128, and 0 means identical.
long Difference(const ftoracle::Outline& a, const ftoracle::Outline& b) {
  if (a.size() != b.size()) return -1;
  long worst = 0;
  auto d = [&](long p, long q) { worst = std::max(worst, std::labs(p - q)); };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].segments.size() != b[i].segments.size()) return -1;
    d(a[i].startX, b[i].startX);
    d(a[i].startY, b[i].startY);
    for (std::size_t j = 0; j < a[i].segments.size(); ++j) {
      const auto &s = a[i].segments[j], &t = b[i].segments[j];
      if (s.curve != t.curve) return -1;
      // A line stores its end point at index 0 only, a curve uses all three.
      for (int k = 0; k < (s.curve ? 3 : 1); ++k) {
        d(s.x[k], t.x[k]);
        d(s.y[k], t.y[k]);
      }
    }
  }
  return worst;
}

// Text for failure messages only. It gives end points in whole units and drops fractions, 70/64
// printing as 1, so two outlines can read alike here and still differ.
std::string Describe(const ftoracle::Outline& o) {
  std::string out;
  for (const auto& sp : o) {
    out += "M" + std::to_string(sp.startX / 64) + "," + std::to_string(sp.startY / 64);
    for (const auto& s : sp.segments) {
      out += s.curve ? " C" : " L";
      out += std::to_string(s.x[s.curve ? 2 : 0] / 64) + "," +
             std::to_string(s.y[s.curve ? 2 : 0] / 64);
    }
    out += "\n";
  }
  return out;
}

// Each compared glyph counts once as exact, near or differ, so these three add up to glyphs. A
// program that was not loaded is also counted in programs.
struct Tally {
  int programs = 0, notLoaded = 0, glyphs = 0, exact = 0, near = 0, differ = 0;
};

// Where FreeType keeps fractions that our whole-number arithmetic drops, the
// points may lie up to this far apart (1/64 font units), a few units at most.
constexpr long kTolerance = 3 * 64;

void CompareProgram(const std::string& bytes, const std::string& what, Tally& tally) {
  const ftoracle::Font want = ftoracle::LoadOutlines(bytes);
  if (!want.ok || want.glyphs.empty()) return;  // FreeType refuses it too
  std::vector<std::string> names;
  for (const auto& [name, outline] : want.glyphs) names.push_back(name);
  ++tally.programs;
  // An encoding reaches the glyphs through codes 1 to 255, so a larger font is read in several
  // passes, each with its own request and renderer: 600 names make passes of 255, 255 and 90.
  for (std::size_t chunk = 0; chunk < names.size(); chunk += 255) {
    Ref<Type1FontRequest> request(new Type1FontRequest);
    auto* differences = new DifferencesList;
    const std::size_t end = std::min(names.size(), chunk + 255);
    for (std::size_t g = chunk; g < end; ++g) {
      const String name = S("/" + names[g]);
      // Codes start again at 1 in each pass: glyph 255, the first of the second pass, gets code 1.
      // GlyphOutline below must be asked with the same formula.
      differences->Append(static_cast<int>(g - chunk + 1), &name);
    }
    request->SetDifferences(differences);
    CffFontRenderer renderer(*request, nullptr);
    // A new stream for each pass, so that the renderer reads the program from its first byte.
    MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (renderer.LoadFontProgram(&in) == 0) {
      ++tally.notLoaded;  // CID-keyed: not read by this renderer
      std::printf("%s: not loaded\n", what.c_str());
      return;
    }
    for (std::size_t g = chunk; g < end; ++g) {
      const Contour* outline = renderer.GlyphOutline(static_cast<int>(g - chunk + 1));
      // A missing outline ends the comparison of this program only; the corpus loop goes on with
      // the next one.
      ASSERT_NE(outline, nullptr) << what << " " << names[g];
      // Both sides go through the same Normalise before they are compared.
      const long diff = Difference(ftoracle::Normalise(FromContour(*outline)),
                                   ftoracle::Normalise(want.glyphs.at(names[g])));
      ++tally.glyphs;
      if (diff == 0) {
        ++tally.exact;
      } else if (diff > 0 && diff <= kTolerance) {
        ++tally.near;
      } else {
        // Gaps above kTolerance, 192 or three font units, end up here, and so does the -1 for
        // outlines of different shape.
        ++tally.differ;
        ADD_FAILURE() << what << " glyph " << names[g] << " differs by " << diff << "\nours:\n"
                      << Describe(ftoracle::Normalise(FromContour(*outline))) << "FreeType:\n"
                      << Describe(ftoracle::Normalise(want.glyphs.at(names[g])));
      }
    }
  }
}

TEST(CffCorpus, EmbeddedProgramsMatchFreeType) {
  REQUIRE_CORPUS();
  Tally tally;
  for (const std::string& name : testsupport::CorpusPdfs()) {
    SCOPED_TRACE(name);
    WarningCollector warnings;
    FileInputStream stream(pdftest::Str(testsupport::CorpusFile(name)), 4096);
    PdfFile file(&stream, 0);
    if (!file.IsValid()) continue;
    // Without an object table the count is 0 and the file adds nothing.
    const int count = file.Table() != nullptr ? file.Table()->Count() : 0;
    for (int n = 0; n < count; ++n) {
      Ref<PdfObject> o(file.LoadObject(n));
      if (!o || o->Kind() != kPdfKindFontDict) continue;
      String key;
      Ref<FontRequest> r(MakeType1RequestFromPdf(
          FontDescription(FontDescriptionKind::kPdfFontDict, static_cast<PdfFontDict*>(o.get())),
          key));
      // The kind is checked first because the static_cast below is valid only for a Type 1
      // request.
      if (!r || r->Kind() != FontRequest::kType1) continue;
      auto* type1 = static_cast<Type1FontRequest*>(r.get());
      if (type1->embeddedStream == nullptr || !type1->compactProgram) continue;
      const std::string bytes = StreamBytes(type1->embeddedStream);
      if (bytes.empty()) continue;
      // Comparison is per font object, so a program shared by two font dictionaries is compared
      // and counted twice.
      CompareProgram(bytes, name + " object " + std::to_string(n), tally);
    }
  }
  std::printf("CFF corpus: %d programs (%d not loaded), %d glyphs, %d exact, %d within %ld/64\n",
              tally.programs, tally.notLoaded, tally.glyphs, tally.exact, tally.near, kTolerance);
  // Guards against a run that finds next to nothing to compare and would pass with zero
  // differences.
  EXPECT_GT(tally.programs, 3);
  EXPECT_EQ(tally.differ, 0);
}

}  // namespace
