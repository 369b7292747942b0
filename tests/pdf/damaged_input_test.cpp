// Damaged and hostile input: what is read is what was there, and the reader
// says where it degraded through the warning channel; the work and memory
// hostile input can cost stay bounded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter_test_util.h"
#include "foundation/file_stream.h"
#include "foundation/memory_meter.h"
#include "foundation/warnings.h"
#include "pdf/filters/flate_decode.h"
#include "pdf/filters/lzw_decode.h"
#include "pdf/filters/pdf_filter_chain.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_stream.h"
#include "tests/pdf/pdf_test_util.h"

using pdftest::MemoryStream;
using pdftest::Obj;
using pdftest::Syntax;

namespace {

std::string FixturePath(const std::string& name) {
  return std::string(LUMENO_PDF_FIXTURE_DIR) + "/" + name;
}

// The text the damaged stream fixtures carry (make_fixtures.py).
std::string DamagedData() {
  std::string s;
  for (int i = 0; i < 400; ++i) s += "line " + std::to_string(i) + " of the damaged stream\n";
  return s;
}

struct OpenedFixture {
  explicit OpenedFixture(const std::string& name)
      : stream(pdftest::Str(FixturePath(name)), 4096), file(&stream, 0) {}
  FileInputStream stream;
  PdfFile file;
};

// Every decoded byte of stream object n, and whether the stream failed.
std::string ReadStream(PdfFile* file, int n, bool* failed) {
  Obj object(file->LoadObject(n));
  PdfStream* stream = PdfStream::FromObject(object.get());
  if (stream == nullptr || stream->Open() == 0) return "<no stream>";
  std::string out;
  char buffer[300];
  for (std::int32_t got; (got = stream->Read(buffer, sizeof buffer)) > 0;) out.append(buffer, got);
  stream->Close();
  *failed = stream->Failed();
  return out;
}

}  // namespace

TEST(DamagedInput, StreamsCutShortDeliverWhatCameBeforeWithAWarning) {
  const std::string data = DamagedData();
  for (const char* name : {"flate_cut.pdf", "flate_predictor_cut.pdf"}) {
    SCOPED_TRACE(name);
    OpenedFixture f(name);
    ASSERT_TRUE(f.file.IsValid());
    WarningCollector collected;
    bool failed = false;
    const std::string out = ReadStream(&f.file, 3, &failed);
    // A good part of the data, exactly as it was, and nothing invented.
    EXPECT_GT(out.size(), data.size() / 4);
    EXPECT_LT(out.size(), data.size());
    EXPECT_EQ(out, data.substr(0, out.size()));
    EXPECT_TRUE(failed);
    EXPECT_TRUE(collected.Has(WarningCode::kStreamDecodeError));
    EXPECT_EQ(collected.Count(), 1u);
  }
}

TEST(DamagedInput, FileDamageIsReadAroundWithAWarning) {
  struct Case {
    const char* name;
    int object;            // what is looked up
    const char* expected;  // its syntax
    WarningCode code;      // the warning given (kNone: none)
    bool atOpen;           // given while opening (else while loading)
  } cases[] = {
      {"prev_unreadable.pdf", 4, "null", WarningCode::kXrefSectionUnreadable, true},
      {"prev_unreadable.pdf", 3, "(three)", WarningCode::kXrefSectionUnreadable, true},
      {"wrong_offset.pdf", 4, "null", WarningCode::kObjectNotFound, false},
      {"wrong_offset.pdf", 5, "36", WarningCode::kNone, false},
      {"basic.pdf", 5, "36", WarningCode::kNone, false},
      // A /Prev chain that comes back loses nothing: no warning.
      {"prev_loop.pdf", 5, "36", WarningCode::kNone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " object " + std::to_string(c.object));
    WarningCollector atOpen;
    OpenedFixture f(c.name);
    ASSERT_TRUE(f.file.IsValid());
    std::size_t openCount = atOpen.Count();
    WarningCollector atLoad;
    Obj o(f.file.LoadObject(c.object));
    EXPECT_EQ(Syntax(o.get()), c.expected);
    const WarningCollector& where = c.atOpen ? atOpen : atLoad;
    if (c.code == WarningCode::kNone) {
      EXPECT_EQ(openCount + atLoad.Count(), 0u);
    } else {
      EXPECT_TRUE(where.Has(c.code));
      EXPECT_EQ(where.Count(), 1u);
    }
  }
}

TEST(DamagedInput, FilesWithoutATableOrTrailerDoNotOpen) {
  struct Case {
    const char* name;
    PdfOpenStatus status;
  } cases[] = {
      {"no_startxref.pdf", PdfOpenStatus::kDamaged},
      {"subsection_negative_first.pdf", PdfOpenStatus::kDamaged},
      {"header_lowercase.pdf", PdfOpenStatus::kNoHeader},
      {"xref_stream.pdf", PdfOpenStatus::kXrefStream},
      {"basic.pdf", PdfOpenStatus::kOpened},
  };
  for (const Case& c : cases) {
    OpenedFixture f(c.name);
    EXPECT_EQ(f.file.OpenStatus(), c.status) << c.name;
    EXPECT_EQ(f.file.IsValid(), c.status == PdfOpenStatus::kOpened) << c.name;
  }
}

// ---- hostile input: the work and the memory counted ----

namespace {

// A file whose newest section heads a /Prev chain of `sections` sections,
// each listing object 1 again.
std::string PrevChain(int sections) {
  std::string out = "%PDF-1.4\n1 0 obj\n(one)\nendobj\n";
  const long object = 9;
  long previous = 0;
  char row[40];
  for (int i = 0; i < sections; ++i) {
    const long here = static_cast<long>(out.size());
    std::snprintf(row, sizeof row, "%010ld 00000 n\r\n", object);
    out += "xref\n1 1\n";
    out += row;
    out += "trailer\n<< /Size 2 /Root 1 0 R";
    if (previous > 0) out += " /Prev " + std::to_string(previous);
    out += " >>\n";
    previous = here;
  }
  out += "startxref\n" + std::to_string(previous) + "\n%%EOF\n";
  return out;
}

}  // namespace

TEST(HostileInput, LongPrevChainsOpenInLinearWork) {
  for (int sections : {10, 1000, 100000}) {
    SCOPED_TRACE(sections);
    MemoryStream stream(PrevChain(sections));
    PdfFile file(&stream, 0);
    ASSERT_TRUE(file.IsValid());
    EXPECT_EQ(file.SectionsRead(), sections);
    // A few probes per section, however long the chain.
    EXPECT_LE(file.SectionProbes(), 4 * std::int64_t{sections} + 16);
    Obj one(file.LoadObject(1));
    EXPECT_EQ(Syntax(one.get()), "(one)");
  }
}

namespace {

// `filters` Flate (or LZW) filters, each with a predictor whose rows claim
// `columns` bytes, over data that decode to a few bytes.
std::string PredictorBomb(int filters, const char* filter, std::int32_t columns) {
  std::string names, parms;
  for (int i = 0; i < filters; ++i) {
    names += std::string(" /") + filter;
    parms += " << /Predictor 12 /Columns " + std::to_string(columns) + " >>";
  }
  // Bytes that hardly compress, the first of them no PNG row type.
  std::string data = "x";
  for (unsigned v = 7; data.size() < 300; v = v * 1103515245u + 12345u) {
    data.push_back(static_cast<char>(v >> 16));
  }
  const std::string payload = filtertest::Deflate(data);
  return pdftest::BuildPdf(
      {{1, "<< /Type /Catalog >>"},
       {2, "<< /Length " + std::to_string(payload.size()) + " /Filter [" + names +
               " ] /DecodeParms [" + parms + " ] >>\nstream\n" + payload + "\nendstream"}});
}

}  // namespace

TEST(HostileInput, PredictorRowsLargerThanTheDataAreRefused) {
  struct Case {
    const char* name;
    int filters;
    const char* filter;
    std::int32_t columns;
    WarningCode code;
  } cases[] = {
      {"32 Flate filters, 128 MB rows", 32, "FlateDecode", 134217727, WarningCode::kStreamTooLarge},
      {"32 LZW filters, 128 MB rows", 32, "LZWDecode", 134217727, WarningCode::kStreamTooLarge},
      {"one Flate filter, 128 MB rows", 1, "FlateDecode", 134217727, WarningCode::kStreamTooLarge},
      // Rows the data could fill are taken, but only as far as bytes arrive.
      {"one Flate filter, 64 KB rows", 1, "FlateDecode", 65536, WarningCode::kStreamDecodeError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream stream(PredictorBomb(c.filters, c.filter, c.columns));
    PdfFile file(&stream, 0);
    ASSERT_TRUE(file.IsValid());
    WarningCollector collected;
    MemoryMeter meter;
    bool failed = false;
    ReadStream(&file, 2, &failed);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(collected.Has(c.code));
    // A chain of up to 32 decoders with their buffers and zlib's state, never
    // the rows the parameters claim.
    EXPECT_LT(meter.Peak(), 4 << 20);
  }
}

TEST(HostileInput, PredictorRowBuffersGrowWithTheData) {
  // 1 MB rows that the data do fill: the buffers reach the row, no further.
  const std::int32_t columns = 1 << 20;
  std::string rows;
  for (int r = 0; r < 2; ++r) rows += std::string(1, '\0') + std::string(columns, char('a' + r));
  filtertest::BytesStream source(filtertest::Deflate(rows));
  FlateDecodeStream decoder(&source, nullptr, 0);
  decoder.SetParams(filtertest::Params({{u"/Predictor", 12}, {u"/Columns", columns}}));
  MemoryMeter meter;
  const std::string out = filtertest::DrainByRead(&decoder, 4096);
  EXPECT_EQ(out, std::string(columns, 'a') + std::string(columns, 'b'));
  EXPECT_FALSE(decoder.Failed());
  EXPECT_LT(meter.Peak(), 3 * std::int64_t{columns} + (1 << 20));
}

TEST(HostileInput, AHugeLiteralStringIsHeldAboutOnce) {
  // 8 MB of text in one literal string, read as an object and written back.
  const std::size_t n = 8u << 20;
  std::string text(n, 'a');
  for (std::size_t i = 0; i < n; i += 97) text[i] = 'b';
  MemoryStream stream(pdftest::BuildPdf({{1, "<< /Type /Catalog >>"}, {2, "(" + text + ")"}}));
  PdfFile file(&stream, 0);
  ASSERT_TRUE(file.IsValid());
  MemoryMeter meter;
  {
    Obj big(file.LoadObject(2));
    ASSERT_EQ(big->Type(), kPdfTypeString);
    EXPECT_EQ(static_cast<PdfString*>(big.get())->CharCount(), static_cast<std::int32_t>(n));
    const std::int64_t loaded = meter.Peak();
    String* syntax = big->ToSyntax(nullptr);
    ASSERT_NE(syntax, nullptr);
    EXPECT_EQ(syntax->CharCount(), static_cast<std::int32_t>(n + 2));
    delete syntax;
    // Units are two bytes: the string once while read (the tokenizer's
    // buffer becomes the object's), once more for its syntax.
    EXPECT_LT(loaded, 2 * 2 * std::int64_t(n) + (1 << 20));
    EXPECT_LT(meter.Peak(), 3 * 2 * std::int64_t(n) + (1 << 20));
  }
}
