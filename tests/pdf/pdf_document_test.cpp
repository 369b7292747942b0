// The catalog and the page tree, pages with their inherited attributes and
// sizes, form XObjects, and what the document parser types for them, on small
// files built in memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/document/pdf_action.h"
#include "pdf/document/pdf_destination.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/document/pdf_form.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/document/pdf_outline.h"
#include "pdf/document/pdf_page.h"
#include "pdf/syntax/pdf_reference.h"
#include "pdf/syntax/pdf_typed.h"
#include "tests/pdf/pdf_test_util.h"

namespace {

using pdftest::MemoryStream;
using Objects = std::vector<std::pair<int, std::string>>;

// A file built from the objects and opened with its document.
struct Opened {
  // Without a trailer of its own a test gets /Root 1 0 R, so object 1 must then be the catalog.
  // Tests that need /Info, /Encrypt or no root pass the whole trailer text.
  explicit Opened(const Objects& objects, const std::string& trailer = "/Root 1 0 R")
      : stream(pdftest::BuildPdf(objects, trailer)), file(&stream, 0), document(&file) {}

  // The order of these three matters: members are built from top to bottom and destroyed from
  // bottom to top. The file holds a pointer to the stream and the document one to the file, so
  // each must exist before, and outlast, the one below it.
  MemoryStream stream;
  PdfFile file;
  PdfDocument document;
};

// Releases a page (or any object) at the end of a scope.
struct PageRef {
  // Takes over the reference that a lookup returned and adds none. Declare it after the Opened it
  // came from, so that the page is released while the file and the document are still there.
  explicit PageRef(PdfPage* p) : page(p) {}
  // Lookups that find nothing are wrapped before the test looks at the pointer, so null has to
  // pass here.
  ~PageRef() {
    if (page != nullptr) page->Release();
  }
  PdfPage* operator->() const { return page; }
  PdfPage* page;
};

// Both arguments are pasted in as PDF text: Page("2 0 R", "/Tag 1") gives "<< /Type /Page /Parent
// 2 0 R /Tag 1 >>". The parent must therefore be a whole reference, not just a number.
std::string Page(const std::string& parent, const std::string& extra = "") {
  return "<< /Type /Page /Parent " + parent + " " + extra + " >>";
}

// ---- the catalog ----

TEST(PdfDocument, LoadsWhatTheCatalogHas) {
  // Object 7 holds one entry of each sort: /Dests is a reference to a dictionary, /Other a number
  // and /JavaScript a direct dictionary. That lets the checks below tell wrapped entries from
  // those left alone.
  Opened d({{1, "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /Dests 6 0 R /Names 7 0 R >>"},
            {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
            {3, Page("2 0 R", "/MediaBox [0 0 100 200]")},
            {4, "<< /Title (A title) >>"},
            {5, "<< /Type /Outlines /First 8 0 R /Last 8 0 R /Count 1 >>"},
            {6, "<< /Intro [3 0 R /Fit] >>"},
            {7, "<< /Dests 9 0 R /Other 5 /JavaScript << /Names [] >> >>"},
            {8, "<< /Title (Only) /Parent 5 0 R /Dest [3 0 R /Fit] >>"},
            {9, "<< /Names [(a) [3 0 R /Fit]] >>"}},
           "/Root 1 0 R /Info 4 0 R");
  // The flags of these classes are integers, -1 for true and 0 for false, so they are compared
  // with the exact value instead of being tested as a bool.
  ASSERT_EQ(d.document.IsValid(), -1);
  EXPECT_EQ(d.document.PageCount(), 1);
  ASSERT_NE(d.document.Information(), nullptr);
  EXPECT_EQ(pdftest::Syntax(d.document.Information()->Get(&kNameTitle)), "(A title)");
  ASSERT_NE(d.document.Outline(), nullptr);
  EXPECT_EQ(d.document.Outline()->ChildCount(), 1);
  ASSERT_NE(d.document.Destinations(), nullptr);
  // Object 6 is a plain dictionary in the file; the document hands it out wrapped as a name
  // dictionary.
  EXPECT_EQ(d.document.Destinations()->Kind(), kPdfKindNameDict);
  // The document's copy of /Names has its dictionary entries wrapped; other
  // entries stay as they are.
  PdfDict* names = d.document.Names();
  ASSERT_NE(names, nullptr);
  // A static local, so this key is built once and outlives the document it is used with.
  static PdfName other(PdfObject::kStatic, u"/Other");
  PdfName& dests = kNameDests;
  PdfName& js = kNameJavaScript;
  ASSERT_NE(names->Get(&dests), nullptr);
  EXPECT_EQ(names->Get(&dests)->Kind(), kPdfKindNameDict);
  EXPECT_EQ(names->Get(&js)->Kind(), kPdfKindNameDict);
  EXPECT_EQ(names->Get(&other)->Type(), kPdfTypeNumber);
  // The catalog's own /Names is left as the file has it: a save that writes
  // the catalog back must not inline the name trees.
  PdfDict* catalogNames = PdfObject::ResolveAsDict(d.document.Catalog()->Get(&kNameNames));
  // This goes through the catalog's reference to object 7 itself, while Names() above gave the
  // document's copy. Had the wrapping been done in place, /Dests would no longer be a reference
  // here and /JavaScript no longer plain.
  ASSERT_NE(catalogNames, nullptr);
  EXPECT_EQ(catalogNames->Get(&dests)->Kind(), kPdfKindReference);
  EXPECT_EQ(catalogNames->Get(&js)->Kind(), kPdfKindPlain);
}

// A document is valid when /Root is a reference to a dictionary whose /Pages leads to a dictionary
// with /Type /Pages. The catalog's own /Type is not required: the last case has none and passes.
// Bad optional entries do not count against the document; they are treated as absent.
TEST(PdfDocument, WhatMakesADocumentInvalid) {
  struct Case {
    const char* what;
    Objects objects;
    std::string trailer;
    std::int16_t valid;
  } cases[] = {
      {"no /Root", {{1, "<< /Type /Catalog /Pages 2 0 R >>"}}, "", 0},
      {"a direct /Root", {{1, "<< >>"}}, "/Root << /Pages 2 0 R >>", 0},
      {"/Root not a dictionary", {{1, "[1 2]"}}, "/Root 1 0 R", 0},
      {"/Pages missing", {{1, "<< /Type /Catalog >>"}}, "/Root 1 0 R", 0},
      {"/Pages root without /Type /Pages",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Kids [] /Count 0 >>"}},
       "/Root 1 0 R",
       0},
      {"a page as the root",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Page >>"}},
       "/Root 1 0 R",
       0},
      {"the smallest valid one",
       {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] /Count 0 >>"}},
       "/Root 1 0 R",
       -1},
      {"malformed optional parts",
       {{1, "<< /Pages 2 0 R /Outlines 5 /Dests [1] /Names (x) >>"},
        {2, "<< /Type /Pages /Kids [] /Count 0 >>"}},
       "/Root 1 0 R /Info 9 0 R",
       -1},
  };
  for (const Case& c : cases) {
    Opened d(c.objects, c.trailer);
    EXPECT_EQ(d.document.IsValid(), c.valid) << c.what;
    // These two are asked of the invalid documents too: the answers must be 0 and null, without a
    // page tree to look into.
    EXPECT_EQ(d.document.PageCount(), 0) << c.what;
    EXPECT_EQ(d.document.PageAt(1), nullptr) << c.what;
    // In the malformed case /Outlines is a number, /Dests an array, /Names a string, and /Info
    // names object 9, which is not among the objects. Each getter must answer null for its part.
    if (c.valid) {
      EXPECT_EQ(d.document.Outline(), nullptr) << c.what;
      EXPECT_EQ(d.document.Destinations(), nullptr) << c.what;
      EXPECT_EQ(d.document.Names(), nullptr) << c.what;
      EXPECT_EQ(d.document.Information(), nullptr) << c.what;
    }
  }
}

// A fraction is cut, so 2.9 gives 2; a negative count gives 0, and so does a /Count that is a
// string or a name.
TEST(PdfDocument, PageCountFromTheRoot) {
  struct Case {
    const char* count;
    std::int32_t expected;
  } cases[] = {{"0", 0}, {"3", 3}, {"(3)", 0}, {"/Three", 0}, {"-4", 0}, {"2.9", 2}};
  for (const Case& c : cases) {
    Opened d({{1, "<< /Pages 2 0 R >>"},
              {2, std::string("<< /Type /Pages /Kids [] /Count ") + c.count + " >>"}});
    ASSERT_EQ(d.document.IsValid(), -1) << c.count;
    EXPECT_EQ(d.document.PageCount(), c.expected) << c.count;
    // /Kids is empty whatever /Count says. With a count of 3, pages 1 to 3 are in range by number
    // and the search must still come back with nothing; 0 and 4 lie just outside.
    for (int n = 0; n <= 4; ++n) EXPECT_EQ(d.document.PageAt(n), nullptr) << c.count << " " << n;
  }
}

// ---- the page tree ----

// The root's kids: a node of 3 pages, a single page, a node of 2 pages; the
// first node is written without /Type /Pages.
Objects MixedTree() {
  // In reading order the pages are objects 4, 5, 6, 7, 9 and 10, tagged 1 to 6. The object number
  // is 3 above the tag up to object 7 and 4 above it after that, so an object number taken for a
  // page number would show.
  return {{1, "<< /Pages 2 0 R >>"},
          {2, "<< /Type /Pages /Kids [3 0 R 7 0 R 8 0 R] /Count 6 >>"},
          {3, "<< /Parent 2 0 R /Kids [4 0 R 5 0 R 6 0 R] /Count 3 >>"},
          {4, Page("3 0 R", "/Tag 1")},
          {5, Page("3 0 R", "/Tag 2")},
          {6, Page("3 0 R", "/Tag 3")},
          {7, Page("2 0 R", "/Tag 4")},
          {8, "<< /Type /Pages /Parent 2 0 R /Kids [9 0 R 10 0 R] /Count 2 >>"},
          {9, Page("8 0 R", "/Tag 5")},
          {10, Page("8 0 R", "/Tag 6")}};
}

// Needs a page that is not null. The tags in these files start at 1, so -1 can stand for a page
// whose /Tag is missing or not a number.
int Tag(PdfPage* page) {
  static PdfName tag(PdfObject::kStatic, u"/Tag");
  PdfNumber* n = PdfObject::ResolveAsNumber(page->Get(&tag));
  return n != nullptr ? n->IntValue() : -1;
}

// Goes both ways for each page: from number to page, then from the page and from a reference back
// to the number. Tag 4 lies directly under the root between two nodes, so a search has to step
// over the 3 pages before it.
TEST(PdfPageTree, PagesByNumberAndNumbersOfPages) {
  Opened d(MixedTree());
  ASSERT_EQ(d.document.IsValid(), -1);
  ASSERT_EQ(d.document.PageCount(), 6);
  for (int n = 1; n <= 6; ++n) {
    PageRef page(d.document.PageAt(n));
    ASSERT_NE(page.page, nullptr) << n;
    EXPECT_EQ(page->Kind(), kPdfKindPage);
    EXPECT_EQ(Tag(page.page), n);
    // The number of the page found, from the page and from a reference to it.
    PageRef again(d.document.PageNumberOf(page.page));
    EXPECT_EQ(again.page, page.page);
    // The number is left behind by the PageNumberOf call just above, which itself returns the
    // page. Read it before another lookup replaces it.
    EXPECT_EQ(d.document.LastPageNumber(), n);
    // The reference is a local variable and not a heap object, hence MakeStatic before it is
    // handed on.
    PdfReference ref(&d.file, page->ObjectNumber(), 0);
    ref.MakeStatic();
    // This form returns the number itself, so there is no page to release.
    EXPECT_EQ(d.document.NumberOfPage(&ref), n);
  }
  EXPECT_EQ(d.document.PageAt(7), nullptr);
  EXPECT_EQ(d.document.PageAt(0), nullptr);
  EXPECT_EQ(d.document.PageAt(-1), nullptr);
  // The page cache only records.
  PageRef cached(d.document.CachedPageAt(5));
  // CachedPageAt(5) has to update both halves of the record, the page and its number, so that they
  // describe the same page.
  EXPECT_EQ(d.document.LastPage(), cached.page);
  EXPECT_EQ(d.document.LastPageNumber(), 5);
  // Not a page: no page, and no number left from before.
  EXPECT_EQ(d.document.PageNumberOf(d.document.Catalog()), nullptr);
  EXPECT_EQ(d.document.LastPageNumber(), 0);
  EXPECT_EQ(d.document.NumberOfPage(nullptr), 0);
}

// Shows how far a search relies on /Count. In the first case the node lacks one, and neither the
// page below it nor the page after it can be found by number. In the last, numbers 2 and 3 are
// within the /Count of 5, but the only kid is used up by page 1.
TEST(PdfPageTree, CountsThatDoNotAddUp) {
  struct Case {
    const char* what;
    Objects objects;
    // The length of this list also sets how many page numbers are tried: two in the first case,
    // three in the last.
    std::vector<int> tags;  // the tag of pages 1, 2, ... (-1: none)
  } cases[] = {
      {"a node without /Count counts -1",
       {{1, "<< /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>"},
        {3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] >>"},
        {4, Page("3 0 R", "/Tag 1")},
        {5, Page("2 0 R", "/Tag 2")}},
       {-1, -1}},
      {"kids that are neither pages nor nodes are passed over",
       {{1, "<< /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [7 (text) 3 0 R 9 0 R] /Count 1 >>"},
        {3, Page("2 0 R", "/Tag 1")}},
       {1}},
      {"a /Kids that is not an array",
       {{1, "<< /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids 3 0 R /Count 1 >>"},
        {3, Page("2 0 R")}},
       {-1}},
      {"a /Count larger than the kids",
       {{1, "<< /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 5 >>"},
        {3, Page("2 0 R", "/Tag 1")}},
       {1, -1, -1}},
  };
  for (const Case& c : cases) {
    Opened d(c.objects);
    ASSERT_EQ(d.document.IsValid(), -1) << c.what;
    // Page numbers start at 1 and the list at 0, so tags[0] is compared with page 1.
    for (std::size_t i = 0; i < c.tags.size(); ++i) {
      PageRef page(d.document.PageAt(static_cast<int>(i) + 1));
      EXPECT_EQ(page.page != nullptr ? Tag(page.page) : -1, c.tags[i])
          << c.what << " page " << i + 1;
    }
  }
}

// Page trees that lead back into themselves: lookups end.
TEST(PdfPageTree, CyclesEnd) {
  // None of these trees contains a page, so null is the right answer for any number. What matters
  // is that the lookup returns at all.
  struct Case {
    const char* what;
    Objects objects;
  } cases[] = {
      {"a node that is its own kid",
       {{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [2 0 R] /Count 5 >>"}}},
      {"two nodes that are each other's kid",
       {{1, "<< /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 9 >>"},
        {3, "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 9 >>"}}},
      {"an untyped node naming the root",
       {{1, "<< /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 4 >>"},
        {3, "<< /Parent 2 0 R /Kids [3 0 R 2 0 R] /Count 4 >>"}}},
  };
  for (const Case& c : cases) {
    Opened d(c.objects);
    ASSERT_EQ(d.document.IsValid(), -1) << c.what;
    // The numbers stay below the root's /Count in each case (5, 9 and 4), so the answer cannot
    // come from a plain range check: the search has to enter the loop and leave it.
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(d.document.PageAt(n), nullptr) << c.what;
  }
}

TEST(PdfPageTree, ParentChainsThatComeBackGiveNoNumber) {
  // Page 3's parent 4 names 5 as its parent, and 5 names 4: no root is ever
  // reached, so there is no number, but the page itself is found.
  Opened d({{1, "<< /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"},
            {3, Page("4 0 R")},
            {4, "<< /Type /Pages /Parent 5 0 R /Kids [3 0 R] /Count 1 >>"},
            {5, "<< /Type /Pages /Parent 4 0 R /Kids [4 0 R] /Count 1 >>"}});
  // Finding a page goes down through /Kids, here 2, 4, 3, and that path has no loop. Only the
  // climb through /Parent, which numbering needs, goes round between 4 and 5.
  PageRef page(d.document.PageAt(1));
  ASSERT_NE(page.page, nullptr);
  // The page comes back even when no number could be worked out. A caller has to look at
  // LastPageNumber, where 0 means none; a returned page does not prove success.
  PageRef same(d.document.PageNumberOf(page.page));
  EXPECT_EQ(same.page, page.page);
  EXPECT_EQ(d.document.LastPageNumber(), 0);
  // Inherited attributes end as well.
  EXPECT_EQ(page->GetInherited(&kNameMediaBox, true), nullptr);
}

// A page's number is one more than the pages counted in the kids before it. In the first case node
// 5 brings its /Count of 3 and the page is 3 + 1 = 4. Node 5 has no kids, so the 3 can only come
// from its /Count.
TEST(PdfPageTree, NumbersFromKidsThatAreNotWhatTheyShouldBe) {
  struct Case {
    const char* what;
    std::string rootKids;
    // The expected number, where 0 means that none can be given.
    std::int32_t number;
  } cases[] = {
      {"the page after a node of 3", "[5 0 R 3 0 R]", 4},
      {"a kid that is a direct dictionary stops the count", "[<< /Count 2 >> 3 0 R]", 0},
      {"a kid that is not a dictionary stops the count", "[6 0 R 3 0 R]", 0},
      {"a page that is not among its parent's kids", "[5 0 R]", 0},
  };
  for (const Case& c : cases) {
    // Page 3 names object 2 as its parent in all four cases; only the root's /Kids change. The
    // last case therefore has a page whose parent does not list it.
    Opened d({{1, "<< /Pages 2 0 R >>"},
              {2, "<< /Type /Pages /Kids " + c.rootKids + " /Count 4 >>"},
              {3, Page("2 0 R")},
              {5, "<< /Type /Pages /Kids [] /Count 3 >>"},
              {6, "(text)"}});
    PdfReference ref(&d.file, 3, 0);
    ref.MakeStatic();
    EXPECT_EQ(d.document.NumberOfPage(&ref), c.number) << c.what;
  }
}

// Memory is freed by dropping loaded objects that nobody holds. Anything still in use must stay
// the same object, and the rest must load again on demand.
TEST(PdfDocument, FreeMemoryKeepsWhatIsHeld) {
  Opened d(MixedTree());
  PageRef held(d.document.PageAt(5));
  ASSERT_NE(held.page, nullptr);
  // Taken after a page lookup, so that the cache holds more than the page under test.
  std::int32_t loaded = d.file.Table()->CachedCount();
  EXPECT_GT(d.document.FreeMemory(0), 0);
  EXPECT_LT(d.file.Table()->CachedCount(), loaded);
  // The held page stays, and so do the catalog and the root the document
  // holds.
  EXPECT_EQ(Tag(held.page), 5);
  // Page 5 of the mixed tree is object 9, the one held above.
  EXPECT_NE(d.file.GetCached(9), nullptr);
  // Compares addresses. If the root had been dropped, the reference in the catalog would load a
  // second copy, and the document would then work on a different object from the one the file
  // knows.
  EXPECT_EQ(d.document.Catalog()->Get(&kNamePages)->Resolve(), d.document.PageTreeRoot());
  EXPECT_EQ(d.document.PageCount(), 6);
  // A second release finds nothing more to free.
  EXPECT_EQ(d.document.FreeMemory(-1), 0);
  // Pages load again.
  PageRef again(d.document.PageAt(2));
  ASSERT_NE(again.page, nullptr);
  EXPECT_EQ(Tag(again.page), 2);
}

// ---- pages: inherited attributes and sizes ----

TEST(PdfPage, InheritedAttributes) {
  // Three levels: the root gives /Rotate, /Resources and /MediaBox, the node below it /CropBox.
  // Page 4 has no such entries of its own, and page 5 overrides all but /Resources.
  Opened d({{1, "<< /Pages 2 0 R >>"},
            {2,
             "<< /Type /Pages /Kids [3 0 R] /Count 2 /Rotate 90 /Resources 6 0 R "
             "/MediaBox [0 0 500 700] >>"},
            {3,
             "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 /CropBox [10 10 "
             "400 600] >>"},
            {4, Page("3 0 R")},
            {5, Page("3 0 R", "/Rotate 0 /MediaBox [0 0 200 300] /CropBox null")},
            {6, "<< /ProcSet [/PDF] >>"}});
  PageRef first(d.document.PageAt(1));
  PageRef second(d.document.PageAt(2));
  ASSERT_NE(first.page, nullptr);
  ASSERT_NE(second.page, nullptr);
  // From the grandparent and the parent.
  EXPECT_EQ(pdftest::Syntax(first->GetInherited(&kNameMediaBox, true)), "[ 0 0 500 700 ]");
  EXPECT_EQ(pdftest::Syntax(first->GetInherited(&kNameCropBox, true)), "[ 10 10 400 600 ]");
  // With false only the page's own entries count, although the root has a /MediaBox.
  EXPECT_EQ(first->GetInherited(&kNameMediaBox, false), nullptr);
  EXPECT_EQ(first->Rotation(), 90);
  // The same object as in the file's cache, so inherited resources are shared and not copied for
  // the page.
  EXPECT_EQ(first->Resources().Dict(), PdfObject::ResolveAsDict(d.file.GetCached(6)));
  // The inherited /ProcSet has no say on the page's text flag.
  EXPECT_EQ(first->HasText(), -1);
  std::int32_t w = -1, h = -1;
  // The crop box goes before the media box: 400 - 10 = 390 wide and 600 - 10 = 590 high. The
  // inherited /Rotate 90 then swaps the two.
  first->GetSize(&w, &h);
  EXPECT_EQ(w, 590);  // the crop box 390 x 590, turned
  EXPECT_EQ(h, 390);
  // Own entries win; a null value counts as present.
  EXPECT_EQ(second->Rotation(), 0);
  // The search ends at the page's own null and does not go on to the parent's [10 10 400 600].
  // CropBox() then has no rectangle to give, and the size comes from the page's /MediaBox.
  EXPECT_EQ(second->GetInherited(&kNameCropBox, true)->Type(), kPdfTypeNull);
  EXPECT_EQ(second->CropBox(), nullptr);
  second->GetSize(&w, &h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 300);
}

// Sides are rounded to the nearest whole number, halves upwards: 612.5 gives 613 and 792.49 gives
// 792. Corners may come in either order. A box with a missing number, a wrong type or no area is
// passed over, from crop box to media box to Letter.
TEST(PdfPage, Sizes) {
  struct Case {
    const char* entries;
    std::int32_t width;  // -1: no size (outputs untouched)
    std::int32_t height;
    // The angle after being brought into 0 to 359: -90 becomes 270, 450 becomes 90 and -720
    // becomes 0. An odd angle such as 45 is kept, and width and height are swapped for it as for
    // 90.
    std::int32_t rotation;
  } cases[] = {
      {"/MediaBox [0 0 612.4 792.6]", 612, 793, 0},
      {"/MediaBox [0 0 612.5 792.49]", 613, 792, 0},
      {"/MediaBox [612 792 0 0]", 612, 792, 0},
      {"/MediaBox [0 0 612 792] /Rotate 90", 792, 612, 90},
      {"/MediaBox [0 0 612 792] /Rotate 180", 612, 792, 180},
      {"/MediaBox [0 0 612 792] /Rotate -90", 792, 612, 270},
      {"/MediaBox [0 0 612 792] /Rotate 450", 792, 612, 90},
      {"/MediaBox [0 0 612 792] /Rotate 45", 792, 612, 45},
      {"/MediaBox [0 0 612 792] /Rotate -720", 612, 792, 0},
      {"/MediaBox [0 0 612 792] /Rotate (90)", 612, 792, 0},
      {"/MediaBox [0 0 612 792] /CropBox [100 100 200 250]", 100, 150, 0},
      {"/MediaBox [0 0 612 792] /CropBox [1 2 3]", 612, 792, 0},
      // Without a usable box a page is US Letter.
      {"/MediaBox [0 0 612 /x]", 612, 792, 0},
      {"", 612, 792, 0},
      {"/MediaBox [0 0 0 0] /Rotate 90", 792, 612, 90},
      {"/MediaBox [0 0 300 200] /CropBox [0 0 0 0]", 300, 200, 0},
  };
  for (const Case& c : cases) {
    Opened d({{1, "<< /Pages 2 0 R >>"},
              {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
              {3, Page("2 0 R", c.entries)}});
    PageRef page(d.document.PageAt(1));
    ASSERT_NE(page.page, nullptr) << c.entries;
    // The table expects a positive size in each case, so a -1 that is still there afterwards shows
    // an output that GetSize did not write.
    std::int32_t w = -1, h = -1;
    page->GetSize(&w, &h);
    EXPECT_EQ(w, c.width) << c.entries;
    EXPECT_EQ(h, c.height) << c.entries;
    EXPECT_EQ(page->Rotation(), c.rotation) << c.entries;
  }
}

// The flag is 0 only if the page's own /Resources, direct or by reference, has a /ProcSet array
// without /Text. If there is no array to judge by, the page is taken to have text.
TEST(PdfPage, TextFlagFromTheOwnProcSet) {
  struct Case {
    const char* resources;
    std::int16_t hasText;
  } cases[] = {
      {"/Resources << /ProcSet [/PDF /ImageB] >>", 0},
      {"/Resources << /ProcSet [/PDF /Text] >>", -1},
      {"/Resources << /ProcSet /PDF >>", -1},
      {"/Resources << >>", -1},
      {"/Resources 4 0 R", 0},
      {"", -1},
  };
  for (const Case& c : cases) {
    // The root's /ProcSet lacks /Text. If inherited resources were consulted, the case without any
    // entries would give 0 instead of -1.
    Opened d({{1, "<< /Pages 2 0 R >>"},
              {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /ProcSet [/PDF] >> >>"},
              {3, Page("2 0 R", c.resources)},
              {4, "<< /ProcSet [/ImageC] >>"}});
    PageRef page(d.document.PageAt(1));
    ASSERT_NE(page.page, nullptr) << c.resources;
    EXPECT_EQ(page->HasText(), c.hasText) << c.resources;
    // The resources themselves are inherited even though the flag is not, so the page without its
    // own still has a dictionary.
    EXPECT_NE(page->Resources().Dict(), nullptr) << c.resources;
  }
}

// The registered deleter captures nothing, so its count is kept outside the test.
int gDeletedTextPages = 0;

TEST(PdfPage, TextPagesGoWithThePage) {
  // The registration outlives this test, which is why it is taken back at the end. It is made
  // before the first text page is set, as the deleter must be in place when one is dropped.
  RegisterPdfTextPageDeleter([](TextPage*) { ++gDeletedTextPages; });
  {
    Opened d({{1, "<< /Pages 2 0 R >>"},
              {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
              {3, Page("2 0 R")}});
    PageRef page(d.document.PageAt(1));
    int marker = 0;
    page->SetTextPage(reinterpret_cast<TextPage*>(&marker));
    // Setting the text page that is already there must not delete it, or the page would be left
    // with a dead pointer.
    page->SetTextPage(reinterpret_cast<TextPage*>(&marker));
    EXPECT_EQ(gDeletedTextPages, 0);
    // A different address, so the first text page is given up and the count goes to 1.
    page->SetTextPage(reinterpret_cast<TextPage*>(&marker + 1));
    EXPECT_EQ(gDeletedTextPages, 1);
  }
  // The inner scope has ended, and with it the page's last holder and the file. The second text
  // page went with them, which makes 2.
  EXPECT_EQ(gDeletedTextPages, 2);
  RegisterPdfTextPageDeleter(nullptr);
}

// ---- forms ----

TEST(PdfForm, UsableFormsAndTheirMatrix) {
  // A form is usable with a /BBox of four numbers, a /FormType that is 1, null or absent, and a
  // /Matrix that is null, absent or six numbers, also by reference. If /Matrix is bad, FormMatrix
  // gives the default matrix and not the numbers read so far.
  struct Case {
    const char* entries;
    bool usable;
    Matrix matrix;
  } cases[] = {
      {"/BBox [0 0 10 10] /FormType 1 /Matrix [2 0 0 3 4 5]", true, Matrix(2, 0, 0, 3, 4, 5)},
      {"/BBox [0 0 10 10]", true, Matrix()},
      {"/BBox [0 0 10 10] /Matrix [1 0 0 1 0.5 -7]", true, Matrix(1, 0, 0, 1, 0.5, -7)},
      {"/BBox [0 0 10 10] /FormType 1", true, Matrix()},
      {"/BBox [0 0 10 10] /FormType null /Matrix null", true, Matrix()},
      {"/BBox [0 0 10 10] /Matrix 9 0 R", true, Matrix(1, 2, 3, 4, 5, 6)},
      {"/BBox [0 0 10 10] /FormType 2", false, Matrix()},
      {"/BBox [0 0 10 10] /FormType /One", false, Matrix()},
      {"/BBox [0 0 10 10] /Matrix [1 0 0 1 0]", false, Matrix()},
      {"/BBox [0 0 10 10] /Matrix [1 0 0 1 0 /x]", false, Matrix()},
      {"/BBox [0 0 10]", false, Matrix()},
      {"", false, Matrix()},
  };
  for (const Case& c : cases) {
    // Each case runs with and without /Type, as /Subtype /Form alone must be enough to make the
    // stream a form.
    for (const char* type : {"/Type /XObject ", ""}) {
      std::string dict =
          std::string("<< ") + type + "/Subtype /Form /Length 3 " + c.entries + " >>";
      Opened d({{1, "<< /Pages 2 0 R >>"},
                {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                {8, dict + "\nstream\nq Q\nendstream"},
                {9, "[1 2 3 4 5 6]"}});
      PdfReference ref(&d.file, 8, 0);
      ref.MakeStatic();
      // What Resolve returns is used without a Release, unlike the pages that PageAt hands out.
      PdfObject* o = ref.Resolve();
      ASSERT_NE(o, nullptr) << dict;
      ASSERT_EQ(o->Kind(), kPdfKindForm) << dict;
      PdfForm* form = static_cast<PdfForm*>(o);
      EXPECT_EQ(form->IsUsable(), c.usable) << dict;
      EXPECT_EQ(form->FormMatrix(), c.matrix) << dict;
      // True for the unusable forms as well: IsValid and IsUsable answer different questions, and
      // only the second decides whether Open succeeds.
      EXPECT_TRUE(form->IsValid()) << dict;
      if (c.usable) {
        ASSERT_EQ(form->Open(), -1) << dict;
        // Zeroed and longer than the 3 bytes of data, so what Read leaves is a terminated string.
        char data[8] = {};
        EXPECT_EQ(form->Read(data, 8), 3);
        EXPECT_EQ(std::string(data), "q Q");
        form->Close();
      } else {
        // A failed Open needs no Close; only the successful branch has one.
        EXPECT_EQ(form->Open(), 0) << dict;
      }
    }
  }
}

// A form without /Resources gives a null dictionary, so code that draws forms has to allow for it;
// a page would look to its ancestors. Object 10 shows that an XObject of another subtype stays an
// ordinary stream.
TEST(PdfForm, OwnResourcesOnly) {
  Opened d({{1, "<< /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
            {8,
             "<< /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << >> >> /Length 0 "
             ">>\nstream\n\nendstream"},
            {9, "<< /Subtype /Form /BBox [0 0 1 1] /Length 0 >>\nstream\n\nendstream"},
            {10, "<< /Type /XObject /Subtype /PS /Length 0 >>\nstream\n\nendstream"}});
  PdfReference a(&d.file, 8, 0), b(&d.file, 9, 0), c(&d.file, 10, 0);
  a.MakeStatic();
  b.MakeStatic();
  c.MakeStatic();
  ASSERT_EQ(a.Resolve()->Kind(), kPdfKindForm);
  EXPECT_NE(static_cast<PdfForm*>(a.Resolve())->Resources().Dict(), nullptr);
  ASSERT_EQ(b.Resolve()->Kind(), kPdfKindForm);
  EXPECT_EQ(static_cast<PdfForm*>(b.Resolve())->Resources().Dict(), nullptr);
  EXPECT_EQ(c.Resolve()->Kind(), kPdfKindStream);
}

// ---- what the parser types ----

TEST(DocumentParser, TypesPagesNodesAndActions) {
  // The kind follows from /Type. Among the actions here only /GoTo gets a type of its own; /URI
  // and /GoToR share kPdfActionAny. The catalog gets no class of its own and stays a plain
  // dictionary.
  struct Case {
    const char* text;
    std::int16_t kind;
    std::int32_t actionType;  // for actions
  } cases[] = {
      {"<< /Type /Page >>", kPdfKindPage, 0},
      {"<< /Type /Pages /Kids [] /Count 0 >>", kPdfKindPageTreeNode, 0},
      {"<< /Type /Action /S /GoTo /D [1 0 R /Fit] >>", kPdfKindAction, kPdfActionGoTo},
      {"<< /Type /Action /S /URI /URI (x) >>", kPdfKindAction, kPdfActionAny},
      {"<< /Type /Action /S /GoToR /D [0 /Fit] /F (f.pdf) >>", kPdfKindAction, kPdfActionAny},
      {"<< /Type /Catalog /Pages 2 0 R >>", kPdfKindPlain, 0},
  };
  for (const Case& c : cases) {
    pdftest::Obj o = pdftest::ParseDocument(c.text);
    ASSERT_NE(o, nullptr) << c.text;
    EXPECT_EQ(o->Kind(), c.kind) << c.text;
    // Only after the kind has been checked is the cast to PdfAction allowed.
    if (c.kind == kPdfKindAction) {
      EXPECT_EQ(static_cast<PdfAction*>(o.get())->ActionType(), c.actionType) << c.text;
    }
  }
}

}  // namespace

namespace {

// A file that is not valid (encrypted, and the empty password does not pass)
// caches nothing: every reference loads a fresh copy of its object. Walks
// over page trees, name trees and outlines that come back must still end.
TEST(PdfWalks, EndWithoutTheCache) {
  // The entry has the full set of keys, but /O and /U are filler of 64 hex digits, 32 bytes each,
  // which the empty password does not match.
  std::string encrypt =
      "/Encrypt << /Filter /Standard /V 1 /R 2 /Length 40 /P -4 "
      "/O <" +
      std::string(64, '1') + "> /U <" + std::string(64, '2') + "> >> /ID [<00> <00>]";
  Opened d({{1, "<< /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [4 0 R 2 0 R] /Count 7 >>"},
            // The page's ancestors: 4, then 5, then 4 again.
            {3, Page("4 0 R")},
            {4, "<< /Type /Pages /Parent 5 0 R /Kids [2 0 R 4 0 R 3 0 R] /Count 7 >>"},
            {5, "<< /Type /Pages /Parent 4 0 R /Kids [4 0 R] /Count 7 >>"},
            {6, "<< /Kids [6 0 R 7 0 R] >>"},
            {7, "<< /Kids [6 0 R] /Limits [(a) (z)] >>"},
            {8, "<< /Title (A) /First 9 0 R /Next 9 0 R >>"},
            {9, "<< /Title (B) /First 8 0 R /Next 8 0 R >>"}},
           "/Root 1 0 R " + encrypt);
  // The rest depends on this: in a file that opened, the cache would return the same object each
  // time, and the walks would be tested under easier conditions.
  ASSERT_FALSE(d.file.IsValid());
  ASSERT_EQ(d.document.IsValid(), 0);

  // The document is not valid and gives out no pages, so the objects are reached through
  // references made here.
  PdfReference page(&d.file, 3, 0);
  page.MakeStatic();
  PdfObject* p = page.Resolve();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Kind(), kPdfKindPage);
  // Each step up loads a new copy, so a node met again has a new address. Comparing pointers with
  // those already visited cannot end this climb.
  EXPECT_EQ(static_cast<PdfPage*>(p)->GetInherited(&kNameMediaBox, true), nullptr);
  EXPECT_EQ(static_cast<PdfPage*>(p)->Rotation(), 0);

  PdfReference root(&d.file, 2, 0);
  root.MakeStatic();
  ASSERT_EQ(root.Resolve()->Kind(), kPdfKindPageTreeNode);
  // Node 4 does list a real page after its looping kids, so some numbers may find one. The result
  // is left open; only the return of each call counts.
  for (int n = 1; n <= 7; ++n) {
    PdfPage* found = static_cast<PdfPageTreeNode*>(root.Resolve())->FindPage(n);
    if (found != nullptr) found->Release();
  }

  PdfReference tree(&d.file, 6, 0);
  tree.MakeStatic();
  // "k" lies between the limits (a) and (z) of object 7, so the limits do not cut the search short
  // and it is led back to object 6.
  EXPECT_EQ(PdfNameTree::Lookup(PdfObject::ResolveAsDict(&tree), pdftest::Str("k")), nullptr);

  PdfReference outline(&d.file, 8, 0);
  outline.MakeStatic();
  // Items 8 and 9 name each other both as first child and as next sibling, so the walk can come
  // back by going deeper as well as by going on.
  PdfOutlineWalk walk(PdfObject::ResolveAsDict(&outline));
  PdfDict* item = nullptr;
  int depth = 0;
  int items = 0;
  while (walk.Next(&item, &depth)) ++items;
  // An upper bound, not an exact count: some repeats are accepted as long as the walk stops soon.
  EXPECT_LE(items, 4);
}

}  // namespace
