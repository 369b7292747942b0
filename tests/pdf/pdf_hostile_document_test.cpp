// Hostile document structure built in memory: page counts the file cannot
// hold, very wide page trees and outlines, /Encrypt entries that are no
// dictionary. Each case counts the work the reader does and bounds it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/warnings.h"
#include "pdf/document/pdf_document.h"
#include "pdf/document/pdf_outline.h"
#include "pdf/document/pdf_page.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_typed.h"
#include "pdf/syntax/pdf_visited.h"
#include "tests/pdf/pdf_test_util.h"

namespace {

using pdftest::MemoryStream;
using Objects = std::vector<std::pair<int, std::string>>;

struct Opened {
  explicit Opened(const Objects& objects, const std::string& trailer = "/Root 1 0 R")
      : stream(pdftest::BuildPdf(objects, trailer)), file(&stream, 0), document(&file) {}

  MemoryStream stream;
  PdfFile file;
  PdfDocument document;
};

std::string R(int n) { return std::to_string(n) + " 0 R"; }

// A catalog (1), a root node (2) with the given /Count over `pages` pages
// (objects 3...), all kids of the root.
Objects FlatTree(int pages, const std::string& count) {
  Objects objects = {{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += R(3 + i) + " ";
  objects.push_back({2, "<< /Type /Pages /Kids [" + kids + "] /Count " + count + " >>"});
  for (int i = 0; i < pages; ++i) {
    objects.push_back({3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                                  std::to_string(100 + i) + " 100] >>"});
  }
  return objects;
}

// ---- page counts ----

struct CountCase {
  const char* name;
  Objects objects;
  std::int32_t pages;  // the count the document answers
  bool warned;         // kCountNotTrusted reported
};

TEST(HostilePageTree, CountsTheFileCannotHoldAreCountedInstead) {
  const CountCase cases[] = {
      {"trusted", FlatTree(3, "3"), 3, false},
      {"max int on one page", FlatTree(1, "2147483647"), 1, true},
      {"wraps past 32 bits", FlatTree(1, "99999999999"), 1, true},
      {"more than objects", FlatTree(2, "40"), 2, true},
      // The root among its own kids: counted once round.
      {"kids cycle",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 2 0 R 4 0 R] /Count 2147483647 >>"},
        {3, "<< /Type /Page /Parent 2 0 R >>"},
        {4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 2 0 R] /Count 1 >>"},
        {5, "<< /Type /Page /Parent 4 0 R >>"}},
       2,
       true},
  };
  for (const CountCase& c : cases) {
    WarningCollector warnings;
    Opened d(c.objects);
    ASSERT_NE(d.document.IsValid(), 0) << c.name;
    EXPECT_EQ(d.document.PageCount(), c.pages) << c.name;
    EXPECT_EQ(warnings.Has(WarningCode::kCountNotTrusted), c.warned) << c.name;
    // Counting walks each kid once.
    EXPECT_LE(d.document.PageTreeVisits(), 10) << c.name;
    std::unique_ptr<PdfPage, void (*)(PdfPage*)> first(d.document.PageAt(1), [](PdfPage* p) {
      if (p != nullptr) p->Release();
    });
    EXPECT_NE(first.get(), nullptr) << c.name;
  }
}

// ---- pages in order ----

TEST(HostilePageTree, HundredThousandKidsArePagedInLinearWork) {
  constexpr int kPages = 100000;
  Opened d(FlatTree(kPages, std::to_string(kPages)));
  ASSERT_EQ(d.document.PageCount(), kPages);
  for (std::int32_t n = 1; n <= kPages; ++n) {
    PdfPage* page = d.document.PageAt(n);
    ASSERT_NE(page, nullptr) << n;
    if (n == kPages) {
      EXPECT_EQ(page->MediaBox()->X2(), 100 + kPages - 1);
    }
    page->Release();
  }
  // One search from the root, then one kid per page.
  EXPECT_LE(d.document.PageTreeVisits(), 2 * kPages + 10);
  // Back to the start costs one search, not a walk past every page.
  std::int64_t before = d.document.PageTreeVisits();
  PdfPage* again = d.document.PageAt(2);
  ASSERT_NE(again, nullptr);
  again->Release();
  EXPECT_LE(d.document.PageTreeVisits() - before, 4);
}

// The pages found going on from the last one are those a search from the
// root finds, even where the counts do not add up.
TEST(HostilePageTree, CursorAgreesWithTheSearchFromTheRoot) {
  Objects objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      // Counts too small, too large and missing below the root.
      {2, "<< /Type /Pages /Kids [3 0 R 10 0 R 4 0 R 11 0 R 12 0 R] /Count 9 >>"},
      {3, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R 7 0 R] /Count 2 >>"},
      {4, "<< /Type /Pages /Parent 2 0 R /Kids [8 0 R 99 0 R 9 0 R] /Count 5 >>"},
      {5, "<< /Type /Page /Parent 3 0 R >>"},
      {6, "<< /Type /Page /Parent 3 0 R >>"},
      {7, "<< /Type /Page /Parent 3 0 R >>"},
      {8, "<< /Type /Page /Parent 4 0 R >>"},
      {9, "<< /Type /Page /Parent 4 0 R >>"},
      {10, "<< /Type /Page /Parent 2 0 R >>"},
      {11, "<< /Type /Page /Parent 2 0 R >>"},
      {12, "<< /Type /Pages /Parent 2 0 R /Kids [13 0 R] >>"},
      {13, "<< /Type /Page /Parent 12 0 R >>"},
  };
  Opened d(objects);
  ASSERT_NE(d.document.IsValid(), 0);
  for (std::int32_t n = 1; n <= 12; ++n) {
    PdfPage* cursor = d.document.PageAt(n);
    PdfPage* root = d.document.PageTreeRoot()->FindPage(n);
    EXPECT_EQ(cursor != nullptr ? cursor->ObjectNumber() : -1,
              root != nullptr ? root->ObjectNumber() : -1)
        << "page " << n;
    if (cursor != nullptr) cursor->Release();
    if (root != nullptr) root->Release();
  }
}

// ---- outlines ----

TEST(HostileOutline, HundredThousandTopLevelItemsOpenInLinearWork) {
  constexpr int kItems = 100000;
  Objects objects = {{1, "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>"},
                     {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                     {3, "<< /Type /Page /Parent 2 0 R >>"},
                     {4, "<< /Type /Outlines /First 5 0 R /Last " + R(4 + kItems) + " /Count " +
                             std::to_string(kItems) + " >>"}};
  for (int i = 0; i < kItems; ++i) {
    std::string body = "<< /Title (" + std::to_string(i) + ") /Parent 4 0 R";
    if (i + 1 < kItems) body += " /Next " + R(5 + i + 1);
    objects.push_back({5 + i, body + " >>"});
  }
  Opened d(objects);
  ASSERT_NE(d.document.Outline(), nullptr);
  EXPECT_EQ(d.document.Outline()->ChildCount(), kItems);
}

TEST(HostileOutline, VisitedSetGrowsInLinearWork) {
  for (int n : {1000, 100000, 1000000}) {
    PdfVisited visited;
    for (int i = 0; i < n; ++i) ASSERT_TRUE(visited.Enter(i * 7)) << i;
    EXPECT_FALSE(visited.Enter(7));
    // Each number moves to a larger table a few times at most.
    EXPECT_LE(visited.Rechained(), 2 * std::int64_t(n)) << n;
  }
}

// ---- /Encrypt that is no dictionary ----

TEST(HostileEncrypt, EncryptThatIsNoDictionaryIsDamaged) {
  struct Case {
    const char* entry;
    bool valid;
  };
  const Case cases[] = {
      {"/Encrypt 5", false},          // a number
      {"/Encrypt [1 2 3]", false},    // an array
      {"/Encrypt /Standard", false},  // a name
      {"/Encrypt 7 0 R", false},      // a reference that goes round
      {"/Encrypt 20 0 R", false},     // to no object
      {"/Encrypt null", true},        // the same as none
      {"", true},                     // none
  };
  Objects objects = FlatTree(1, "1");
  objects.push_back({7, "8 0 R"});
  objects.push_back({8, "7 0 R"});
  for (const Case& c : cases) {
    MemoryStream stream(pdftest::BuildPdf(
        objects, std::string("/Root 1 0 R ") + c.entry + " /ID [<0123456789abcdef> <00>]"));
    PdfFile file(&stream, 0);
    EXPECT_EQ(file.IsValid() != 0, c.valid) << c.entry;
    EXPECT_FALSE(file.IsEncrypted()) << c.entry;
    // Nothing of a damaged file is read as clear text.
    PdfDocument document(&file);
    EXPECT_EQ(document.IsValid() != 0, c.valid) << c.entry;
  }
}

}  // namespace
