// Embedded TrueType programs: what they keep in memory (the bytes after the
// last table are not kept, and the programs of one document share a budget),
// and programs without a glyph outline, which give way to a system face with
// a warning.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "device/device_color.h"
#include "device/page_gdc.h"
#include "fonts/font_request.h"
#include "fonts/manager/font_engines.h"
#include "fonts/manager/font_source_handlers.h"
#include "fonts/pdf/pdf_font_dict.h"
#include "fonts/truetype/embedded_truetype_fonts.h"
#include "fonts/truetype/truetype_font_renderer.h"
#include "foundation/ref.h"
#include "foundation/warnings.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_program_budget.h"
#include "tests/device/canvas.h"
#include "tests/pdf/pdf_test_util.h"

namespace {

constexpr const char* kRegular = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t Get32(const std::string& s, std::size_t at) {
  return std::uint32_t(std::uint8_t(s[at])) << 24 | std::uint32_t(std::uint8_t(s[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(s[at + 2])) << 8 | std::uint8_t(s[at + 3]);
}

void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (24 - 8 * i));
}

// The directory record of a table: offset of the record in the program, or 0.
std::size_t RecordOf(const std::string& font, const char* tag) {
  const int n = (std::uint8_t(font[4]) << 8) | std::uint8_t(font[5]);
  for (int i = 0; i < n; ++i) {
    if (std::memcmp(font.data() + 12 + 16 * i, tag, 4) == 0) return 12 + 16 * std::size_t(i);
  }
  return 0;
}

// Where the last table ends.
std::size_t TablesEnd(const std::string& font) {
  const int n = (std::uint8_t(font[4]) << 8) | std::uint8_t(font[5]);
  std::size_t end = 12 + 16 * std::size_t(n);
  for (int i = 0; i < n; ++i) {
    const std::size_t r = 12 + 16 * std::size_t(i);
    end = std::max<std::size_t>(end, Get32(font, r + 8) + std::size_t(Get32(font, r + 12)));
  }
  return end;
}

std::string Deflated(const std::string& data) {
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                      reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), 9),
            Z_OK);
  out.resize(size);
  return out;
}

// A document of TrueType fonts, each embedding its program (Flate-encoded).
struct EmbeddingDocument {
  explicit EmbeddingDocument(const std::vector<std::string>& programs)
      : stream(Build(programs)), file(&stream, 0), document(&file) {}
  static std::string Build(const std::vector<std::string>& programs) {
    std::vector<std::pair<int, std::string>> objects;
    int n = 1;
    for (const std::string& program : programs) {
      const std::string data = Deflated(program);
      objects.push_back({n, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FontDescriptor " +
                                std::to_string(n + 1) + " 0 R >>"});
      objects.push_back({n + 1,
                         "<< /Type /FontDescriptor /FontName /Arial /Flags 32 /Ascent 905 "
                         "/Descent -212 /FontFile2 " +
                             std::to_string(n + 2) + " 0 R >>"});
      objects.push_back({n + 2, "<< /Length " + std::to_string(data.size()) +
                                    " /Filter /FlateDecode >>\nstream\n" + data + "\nendstream"});
      n += 3;
    }
    return pdftest::BuildPdf(objects, "");
  }
  Ref<TrueTypeFontRequest> RequestOf(int font) {
    objects.push_back(Ref<PdfObject>(file.LoadObject(1 + 3 * font)));
    auto* dict = static_cast<PdfFontDict*>(objects.back().get());
    String key;
    return Ref<TrueTypeFontRequest>(static_cast<TrueTypeFontRequest*>(
        MakeTrueTypeRequestFromPdf(FontDescription(FontDescriptionKind::kPdfFontDict, dict), key)));
  }
  PdfProgramBudget& Budget() { return *file.ProgramBudget(); }

  pdftest::MemoryStream stream;
  PdfFile file;
  PdfDocument document;
  std::vector<Ref<PdfObject>> objects;
};

class EmbeddedProgramTest : public testing::Test {
 protected:
  Canvas canvas{120, 80};
  PageGDC device{canvas.dc(), Point(120, 80)};
  EmbeddedProgramTest() { device.SetFillColor(DeviceColor(RGB(0, 0, 0))); }

  void SetUp() override {
    regular_ = ReadFile(kRegular);
    bold_ = ReadFile(kBold);
    ASSERT_FALSE(regular_.empty());
    ASSERT_FALSE(bold_.empty());
  }

  std::unique_ptr<TrueTypeFontRenderer> Make(const TrueTypeFontRequest& r) {
    FontRenderer* f = CreateTrueTypeRenderer(const_cast<TrueTypeFontRequest*>(&r), &device);
    return std::unique_ptr<TrueTypeFontRenderer>(static_cast<TrueTypeFontRenderer*>(f));
  }
  // Draws "Hm" and answers the inked pixels.
  std::size_t Ink(TrueTypeFontRenderer& f) {
    canvas.Fill(RGB(255, 255, 255));
    f.SetFontSize(40);
    f.SetTextMatrix(Matrix(1, 0, 0, -1, 10, 60), nullptr);
    f.ShowString(pdftest::Str("Hm"));
    return canvas.Inked().size();
  }
  // A program of this test alone: bytes after the last table make its digest
  // its own, so that no program installed by another test is shared.
  static std::string Own(const std::string& program, const std::string& tail) {
    std::string out = program;
    if (out.size() < TablesEnd(program)) out.resize(TablesEnd(program), '\0');
    return out + tail;
  }

  std::string regular_, bold_;
};

// A program followed by 32 MB of zeros (a few kilobytes compressed) is
// installed without them: the document holds the tables only.
TEST_F(EmbeddedProgramTest, BytesAfterTheLastTableAreNotKept) {
  const std::string padded = regular_ + std::string(std::size_t(32) << 20, '\0');
  EmbeddingDocument doc({padded});
  auto request = doc.RequestOf(0);
  ASSERT_NE(request->embeddedStream, nullptr);
  EXPECT_EQ(request->program.length, padded.size());
  const std::int64_t installs = EmbeddedTrueTypePrograms.Installs();
  WarningCollector warnings;
  auto font = Make(*request);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->Embedded());
  EXPECT_TRUE(warnings.Empty());
  EXPECT_EQ(EmbeddedTrueTypePrograms.Installs() - installs, 1);
  EXPECT_EQ(doc.Budget().Held(), TablesEnd(regular_));
  EXPECT_LT(doc.Budget().Held(), std::uint64_t{1} << 20);
  EXPECT_GT(Ink(*font), 100u);
  font.reset();
  EXPECT_EQ(doc.Budget().Held(), 0u) << "given back when the program goes";
}

// The programs one document holds at once are bounded together: past the
// budget a system face stands in, with a warning; a program that goes makes
// room again.
TEST_F(EmbeddedProgramTest, ProgramsOfADocumentShareOneBudget) {
  const std::string a = Own(regular_, "budget a"), b = Own(bold_, "budget b");
  EmbeddingDocument doc({a, b});
  doc.Budget().SetLimit(TablesEnd(regular_) + TablesEnd(bold_) / 2);
  auto ra = doc.RequestOf(0), rb = doc.RequestOf(1);
  auto first = Make(*ra);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Embedded());
  EXPECT_EQ(doc.Budget().Held(), TablesEnd(regular_));
  {
    WarningCollector warnings;
    auto second = Make(*rb);
    ASSERT_NE(second, nullptr) << "a system face stands in";
    EXPECT_FALSE(second->Embedded());
    EXPECT_TRUE(warnings.Has(WarningCode::kBudgetCap));
    EXPECT_EQ(doc.Budget().Refusals(), 1);
    EXPECT_EQ(doc.Budget().Held(), TablesEnd(regular_));
    EXPECT_GT(Ink(*second), 100u);
  }
  first.reset();
  EXPECT_EQ(doc.Budget().Held(), 0u);
  auto second = Make(*rb);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->Embedded());
  EXPECT_EQ(doc.Budget().Held(), TablesEnd(bold_));
}

// A program whose glyphs are all empty draws nothing: it is not installed, a
// system face draws the text, and a warning says so.
TEST_F(EmbeddedProgramTest, ProgramWithoutGlyphOutlinesGivesWayToASystemFace) {
  std::string noGlyf = Own(regular_, "empty glyf");
  const std::size_t glyf = RecordOf(noGlyf, "glyf");
  ASSERT_NE(glyf, 0u);
  Put32(noGlyf, glyf + 12, 0);  // a zero-length 'glyf'

  // Every 'loca' offset the same: each glyph empty, the 'glyf' table intact.
  std::string flatLoca = Own(regular_, "flat loca");
  const std::size_t loca = RecordOf(flatLoca, "loca");
  ASSERT_NE(loca, 0u);
  const std::size_t locaAt = Get32(flatLoca, loca + 8), locaLength = Get32(flatLoca, loca + 12);
  std::memset(flatLoca.data() + locaAt, 0, locaLength);

  struct Case {
    const char* what;
    std::string program;
    bool embedded;
  } cases[] = {
      {"zero-length glyf", noGlyf, false},
      {"every loca offset alike", flatLoca, false},
      {"sound program", Own(regular_, "sound"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmbeddingDocument doc({c.program});
    const std::int64_t installs = EmbeddedTrueTypePrograms.Installs();
    WarningCollector warnings;
    auto font = Make(*doc.RequestOf(0));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Embedded(), c.embedded);
    EXPECT_EQ(EmbeddedTrueTypePrograms.Installs() - installs, c.embedded ? 1 : 0);
    EXPECT_EQ(warnings.Has(WarningCode::kFontProgramDamaged), !c.embedded);
    EXPECT_GT(Ink(*font), 100u) << "the text is drawn";
    if (!c.embedded) {
      EXPECT_EQ(doc.Budget().Held(), 0u);
    }
  }
}

}  // namespace
