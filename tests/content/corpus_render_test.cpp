// Every page of every corpus file that opens renders at 72 dpi, within the
// default budget of work.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/page/page_bitmap.h"
#include "content/page/page_renderer.h"
#include "content/page/render_control.h"
#include "foundation/file_stream.h"
#include "pdf/document/pdf_document.h"
#include "pdf/document/pdf_page.h"
#include "pdf/syntax/pdf_file.h"
#include "tests/support/test_support.h"

namespace {

class CorpusRender : public testing::TestWithParam<std::string> {};

TEST_P(CorpusRender, EveryPageRenders) {
  REQUIRE_CORPUS();
  const std::string file8 = testsupport::CorpusFile(GetParam());
  // Each byte becomes one UTF-16 unit without decoding, which suits ASCII paths.
  std::u16string wide(file8.begin(), file8.end());
  String path(wide.c_str(), -1, 0);
  FileInputStream stream(path, 4096);
  if (stream.Ok() == 0) GTEST_SKIP() << "cannot read";
  PdfFile file(&stream, 0);
  if (!file.IsValid() || file.Trailer() == nullptr) GTEST_SKIP() << "does not open";
  PdfDocument* document = new PdfDocument(&file);
  ASSERT_NE(document, nullptr);
  InitEngineOnce();
  int rendered = 0;
  // Each maximum is kept separately, so the four recorded numbers may come from different pages.
  RenderWork most;
  // An invalid document renders nothing and is recorded with 0 pages; it does not fail the test.
  if (document->IsValid()) {
    for (std::int32_t n = 1; n <= document->PageCount(); ++n) {
      PdfPage* page = document->PageAt(n);
      if (page == nullptr) continue;
      PageBitmap bitmap;
      RenderControl control;
      if (RenderPageBitmap(*page, 72, &bitmap, nullptr, &control)) ++rendered;
      // A false result from RenderPageBitmap only lowers the page count. What fails the test is an
      // outcome other than kComplete, such as a page stopped before its end.
      EXPECT_EQ(control.outcome, RenderOutcome::kComplete) << "page " << n;
      page->Release();
      most.operators = std::max(most.operators, control.work.operators);
      most.forms = std::max(most.forms, control.work.forms);
      most.glyphProcedures = std::max(most.glyphProcedures, control.work.glyphProcedures);
      most.pathPoints = std::max(most.pathPoints, control.work.pathPoints);
    }
  }
  // Deleted by hand while the file and the stream below it, both locals of this test, still exist.
  delete document;
  RecordProperty("pages", rendered);
  // The most work one page of the file did.
  RecordProperty("operators", std::to_string(most.operators));
  // Narrowed to int for RecordProperty, while operators and path points are passed as text and
  // keep their full width.
  RecordProperty("forms", static_cast<int>(most.forms));
  RecordProperty("glyph_procedures", static_cast<int>(most.glyphProcedures));
  RecordProperty("path_points", std::to_string(most.pathPoints));
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRender, testing::ValuesIn(testsupport::CorpusPdfs()),
                         testsupport::FileParamName());
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusRender);

}  // namespace
