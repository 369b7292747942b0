// Every corpus file the reader opens: each page found by number gives its
// number back, every page has a size, every outline item and its
// destination can be followed, and the document gives memory back and
// finds its pages again afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_stream.h"
#include "pdf/document/pdf_action.h"
#include "pdf/document/pdf_destination.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/document/pdf_outline.h"
#include "pdf/document/pdf_page.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

class CorpusPages : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusPages, NumbersSizesOutlines) {
  REQUIRE_CORPUS();
  std::string path = testsupport::CorpusFile(GetParam());
  std::u16string wide(path.begin(), path.end());
  String name(wide.c_str(), -1, 0);
  FileInputStream stream(name, 4096);
  ASSERT_NE(stream.Ok(), 0);
  auto file = std::make_unique<PdfFile>(&stream, 0);
  auto document = std::make_unique<PdfDocument>(file.get());
  if (document->IsValid() == 0) GTEST_SKIP() << "not opened by the reader";

  const std::int32_t count = document->PageCount();
  for (std::int32_t n = 1; n <= count; ++n) {
    PdfPage* page = document->PageAt(n);
    ASSERT_NE(page, nullptr) << "page " << n;
    PdfPage* same = document->PageNumberOf(page);
    EXPECT_EQ(same, page);
    EXPECT_EQ(document->LastPageNumber(), n);
    if (same != nullptr) same->Release();
    std::int32_t w = -1, h = -1;
    page->GetSize(&w, &h);
    EXPECT_GT(w, 0) << "page " << n;
    EXPECT_GT(h, 0) << "page " << n;
    page->Release();
  }
  EXPECT_EQ(document->PageAt(count + 1), nullptr);

  // Every outline item, with the page its destination or GoTo action leads
  // to (when it leads to one, the number is a page of the document).
  if (PdfOutlineNode* outline = document->Outline()) {
    PdfOutlineWalk walk(outline->Root());
    PdfDict* item = nullptr;
    int depth = 0;
    int items = 0;
    while (walk.Next(&item, &depth)) {
      ++items;
      PdfObject* target = item->Get(&kNameDest);
      std::int16_t created = 0;
      PdfAction* action = PdfAction::FromObject(item->Get(&kNameA), &created);
      if (target == nullptr && action != nullptr && action->ActionType() == kPdfActionGoTo) {
        target = static_cast<PdfGoToAction*>(action)->Destination();
      }
      if (PdfDestination* d = PdfDestination::FromObject(document.get(), target)) {
        std::int32_t number = document->NumberOfPage(d->Page());
        EXPECT_GE(number, 0);
        EXPECT_LE(number, count);
        d->Release();
      }
      if (created != 0) action->Release();
    }
    EXPECT_LT(items, 100000);
  }

  // Memory given back; the pages are found again.
  document->FreeMemory(-1);
  for (std::int32_t n = 1; n <= count; n += std::max(1, count / 5)) {
    PdfPage* page = document->PageAt(n);
    ASSERT_NE(page, nullptr) << "page " << n << " after freeing memory";
    EXPECT_EQ(document->NumberOfPage(page), n);
    page->Release();
  }
  document.reset();
  file.reset();
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusPages, ::testing::ValuesIn(testsupport::CorpusPdfs()),
                         testsupport::FileParamName());
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusPages);

}  // namespace
