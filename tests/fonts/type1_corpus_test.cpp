// Every embedded Type 1 program of the corpus: read by the Type 1 renderer
// through encodings that reach each of its glyphs and compared with
// FreeType's reading of the same bytes (no scaling, no hinting).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/contour.h"
#include "fonts/encoding/differences_list.h"
#include "fonts/font_request.h"
#include "fonts/manager/font_source_handlers.h"
#include "fonts/outline/type1_font_renderer.h"
#include "fonts/pdf/pdf_font_dict.h"
#include "foundation/file_stream.h"
#include "foundation/ref.h"
#include "foundation/string_input_stream.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_stream.h"
#include "tests/fonts/outline_oracle.h"
#include "tests/pdf/pdf_test_util.h"
#include "tests/support/test_support.h"

namespace {

namespace oo = outlineoracle;

// Going through unsigned char keeps bytes of 0x80 and above from being sign-extended, so 0xC1
// arrives as character 0xC1 and not as a negative value.
String S(const std::string& s) {
  String out;
  for (unsigned char c : s) out.AppendChar(c);
  return out;
}

// Decodes the whole stream through Open, Read and Close. A stream that does not open gives an
// empty string, which the corpus loop takes as a reason to pass the font over.
std::string StreamBytes(PdfStream* stream) {
  std::string out;
  if (stream->Open() == 0) return out;
  char buffer[4096];
  for (std::int32_t n; (n = stream->Read(buffer, sizeof(buffer))) > 0;) out.append(buffer, n);
  stream->Close();
  return out;
}

// Every compared glyph adds one to glyphs and one to exact, near or differ, so those three sum to
// glyphs.
struct Tally {
  int programs = 0, glyphs = 0, exact = 0, near = 0, differ = 0;
};

// Compares every glyph FreeType finds; answers false when ours fails to load.
void CompareProgram(const std::string& bytes, const std::string& what, Tally& tally) {
  // One scratch file serves every program and is overwritten each time. FreeType reads it from
  // disk while our renderer reads the same bytes from memory.
  const std::string path = testsupport::ScratchDir("type1_corpus") + "/program.pfb";
  ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));
  std::vector<oo::Glyph> want;
  std::string error;
  if (!oo::FreeTypeGlyphs(path, want, error) || want.empty()) return;  // FreeType refuses it too
  ++tally.programs;
  // A renderer maps at most 256 codes, so a larger program is read several times with other
  // Differences: 600 glyphs take three renderers, with 256, 256 and 88 glyphs.
  for (std::size_t chunk = 0; chunk < want.size(); chunk += 256) {
    Ref<Type1FontRequest> request(new Type1FontRequest);
    request->encodingName = S("WinAnsiEncoding");
    auto* differences = new DifferencesList;
    const std::size_t end = std::min(want.size(), chunk + 256);
    for (std::size_t g = chunk; g < end; ++g) {
      const String name = S("/" + want[g].name);
      // Codes start again at 0 in every chunk, so glyph 300 of the program is code 44 of the
      // second renderer.
      differences->Append(static_cast<int>(g - chunk), &name);
    }
    request->SetDifferences(differences);
    Type1FontRenderer renderer(*request, nullptr);
    MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // A fatal assertion leaves only this function, so the corpus loop still goes on to the next
    // program.
    ASSERT_NE(renderer.LoadFontProgram(&in), 0) << what;
    for (std::size_t g = chunk; g < end; ++g) {
      const int code = static_cast<int>(g - chunk);
      Contour* outline = renderer.GlyphOutline(code);
      ASSERT_NE(outline, nullptr) << what << " " << want[g].name;
      const auto got = oo::FromContour(*outline);
      const int distance = oo::Distance(got, want[g].subpaths);
      ++tally.glyphs;
      if (distance == 0) {
        ++tally.exact;
      } else if (distance > 0 && distance <= 1 && renderer.CodeUsedDivision(code)) {
        // One unit off is accepted only for a code whose charstring divided. Without a division
        // the same distance counts as differing, and so does a negative one.
        ++tally.near;
      } else {
        ++tally.differ;
        ADD_FAILURE() << what << " glyph " << want[g].name << " distance " << distance
                      << "\nours:\n"
                      << oo::Describe(got) << "FreeType:\n"
                      << oo::Describe(want[g].subpaths);
      }
      // A width given as a quotient loses its fraction.
      EXPECT_NEAR(outline->advanceX, want[g].advance, renderer.CodeUsedDivision(code) ? 1 : 0)
          << what << " " << want[g].name;
    }
  }
}

// Walks the PDFs by object number and not by page, so embedded fonts that no page uses are
// compared too.
TEST(Type1Corpus, EmbeddedProgramsMatchFreeType) {
  REQUIRE_CORPUS();
  Tally tally;
  for (const std::string& name : testsupport::CorpusPdfs()) {
    SCOPED_TRACE(name);
    WarningCollector warnings;
    FileInputStream stream(pdftest::Str(testsupport::CorpusFile(name)), 4096);
    PdfFile file(&stream, 0);
    if (!file.IsValid()) continue;
    // A file without a table counts zero objects, and the loop below does nothing.
    const int count = file.Table() != nullptr ? file.Table()->Count() : 0;
    for (int n = 0; n < count; ++n) {
      Ref<PdfObject> o(file.LoadObject(n));
      if (!o || o->Kind() != kPdfKindFontDict) continue;
      String key;
      Ref<FontRequest> r(MakeType1RequestFromPdf(
          FontDescription(FontDescriptionKind::kPdfFontDict, static_cast<PdfFontDict*>(o.get())),
          key));
      if (!r || r->Kind() != FontRequest::kType1) continue;
      auto* type1 = static_cast<Type1FontRequest*>(r.get());
      if (type1->embeddedStream == nullptr || type1->compactProgram) continue;
      const std::string bytes = StreamBytes(type1->embeddedStream);
      if (bytes.empty()) continue;
      CompareProgram(bytes, name + " object " + std::to_string(n), tally);
    }
  }
  RecordProperty("programs", tally.programs);
  RecordProperty("glyphs", tally.glyphs);
  RecordProperty("exact", tally.exact);
  std::printf("Type 1 corpus: %d programs, %d glyphs, %d exact, %d within 1 after division\n",
              tally.programs, tally.glyphs, tally.exact, tally.near);
  // Guards against an empty success: if the filters above let next to nothing through, differ
  // would be 0 without proving anything.
  EXPECT_GT(tally.programs, 10);
  EXPECT_EQ(tally.differ, 0);
}

}  // namespace
