// The font dictionaries of every corpus file against pdffonts: the class the
// parser made for each font pdffonts lists (by object number), whether its
// program is embedded, and requests from both "PDF" handlers for every font
// dictionary of the file, whose shapes must hold whatever the file holds.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/encoding/differences_list.h"
#include "fonts/font_request.h"
#include "fonts/manager/font_source_handlers.h"
#include "fonts/pdf/pdf_font_dict.h"
#include "foundation/file_stream.h"
#include "foundation/ref.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_file.h"
#include "tests/fonts/font_oracle.h"
#include "tests/pdf/pdf_test_util.h"
#include "tests/support/test_support.h"

namespace {

using fontoracle::Text;

struct ListedFont {
  std::string type;  // pdffonts' type column
  bool embedded;
};

// pdffonts rows by object number; the columns are cut at the header's dashes.
std::map<int, ListedFont> PdfFonts(const std::string& path) {
  std::map<int, ListedFont> fonts;
  std::string out;
  if (testsupport::RunCommand("pdffonts " + testsupport::ShellQuote(path) + " 2>/dev/null", &out) !=
      0) {
    return fonts;
  }
  std::istringstream lines(out);
  std::string header, dashes, line;
  std::getline(lines, header);
  std::getline(lines, dashes);
  std::vector<std::pair<size_t, size_t>> columns;
  for (size_t i = 0; i < dashes.size();) {
    size_t end = dashes.find(' ', i);
    if (end == std::string::npos) end = dashes.size();
    columns.push_back({i, end - i});
    i = end + 1;
  }
  if (columns.size() < 7) return fonts;
  auto cut = [&](const std::string& l, int c) {
    std::string s =
        l.size() > columns[c].first ? l.substr(columns[c].first, columns[c].second) : "";
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
  };
  while (std::getline(lines, line)) {
    const std::string id = line.size() > columns[6].first ? line.substr(columns[6].first) : "";
    const int number = std::atoi(id.c_str());
    if (number <= 0) continue;
    fonts[number] = {cut(line, 1), cut(line, 3) == "yes"};
  }
  return fonts;
}

// The type code pdffonts' type column stands for.
int ExpectedCode(const std::string& type) {
  if (type.rfind("CID", 0) == 0) return kPdfFontType0;  // listed under the Type 0 font
  if (type.rfind("Type 1", 0) == 0) return kPdfFontType1;
  if (type.rfind("TrueType", 0) == 0) return kPdfFontTrueType;
  if (type.rfind("Type 3", 0) == 0) return kPdfFontType3;
  return -1;
}

TEST(FontCorpus, FontDictionariesAgreeWithPdfFonts) {
  REQUIRE_CORPUS();
  if (!testsupport::HaveProgram("pdffonts")) GTEST_SKIP() << "pdffonts missing";
  int compared = 0, requests = 0;
  for (const std::string& name : testsupport::CorpusPdfs()) {
    SCOPED_TRACE(name);
    const std::string path = testsupport::CorpusFile(name);
    WarningCollector warnings;
    FileInputStream stream(pdftest::Str(path), 4096);
    PdfFile file(&stream, 0);
    if (!file.IsValid()) continue;  // encrypted or beyond repair: nothing typed
    const std::map<int, ListedFont> listed = PdfFonts(path);
    for (const auto& [number, font] : listed) {
      SCOPED_TRACE(number);
      Ref<PdfObject> o(file.LoadObject(number));
      ASSERT_TRUE(o);
      const int expected = ExpectedCode(font.type);
      // Files whose table poppler has to rebuild are not repaired here.
      if (expected < 0 || o->Type() != kPdfTypeDict) continue;
      ASSERT_EQ(o->Kind(), kPdfKindFontDict) << font.type;
      auto* dict = static_cast<PdfFontDict*>(o.get());
      if (dict->FontTypeCode() == kPdfFontMMType1) {
        EXPECT_EQ(expected, kPdfFontType1);
      } else {
        EXPECT_EQ(dict->FontTypeCode(), expected) << font.type;
      }
      if (expected == kPdfFontType1 || expected == kPdfFontTrueType) {
        EXPECT_EQ(dict->HasEmbeddedFont() != 0, font.embedded) << font.type;
      }
      ++compared;
    }
    // Every font dictionary of the file gives well-formed requests.
    const int count = file.Table() != nullptr ? file.Table()->Count() : 0;
    for (int n = 0; n < count; ++n) {
      Ref<PdfObject> o(file.LoadObject(n));
      if (!o || o->Kind() != kPdfKindFontDict) continue;
      auto* dict = static_cast<PdfFontDict*>(o.get());
      for (FontSourceHandler handler : {MakeType1RequestFromPdf, MakeTrueTypeRequestFromPdf}) {
        String key;
        Ref<FontRequest> r(handler(FontDescription(FontDescriptionKind::kPdfFontDict, dict), key));
        ASSERT_TRUE(r);
        ++requests;
        EXPECT_TRUE(r->Equals(*r));
        EXPECT_EQ(Text(key).rfind("PDF_", 0), 0u) << Text(key);
        const DoubleVector* widths = nullptr;
        const DifferencesList* differences = nullptr;
        if (r->Kind() == FontRequest::kType1) {
          widths = &static_cast<Type1FontRequest*>(r.get())->widths;
          differences = static_cast<Type1FontRequest*>(r.get())->differences;
        } else {
          widths = &static_cast<TrueTypeFontRequest*>(r.get())->widths;
          differences = static_cast<TrueTypeFontRequest*>(r.get())->differences;
        }
        EXPECT_TRUE(widths->Count() == 0 || widths->Count() == 256) << widths->Count();
        if (differences != nullptr) {
          EXPECT_LE(differences->Count(), 256);
          for (int i = 0; i < differences->Count(); ++i) {
            EXPECT_GE(differences->CodeAt(i), 0);
            EXPECT_LT(differences->CodeAt(i), 256);
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 100);
  EXPECT_GT(requests, 200);
}

}  // namespace
