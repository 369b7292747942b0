// Destinations, named destinations through /Dests and the /Names tree,
// actions, outlines and PDF dates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/document/pdf_action.h"
#include "pdf/document/pdf_date.h"
#include "pdf/document/pdf_destination.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/document/pdf_outline.h"
#include "pdf/document/pdf_page.h"
#include "pdf/syntax/pdf_reference.h"
#include "tests/pdf/pdf_test_util.h"

namespace {

using pdftest::MemoryStream;
using Objects = std::vector<std::pair<int, std::string>>;

// Opens a PDF built in memory. The default trailer names object 1 as the root, so each object list
// passed here without its own trailer has to hold the catalog as object 1.
struct Opened {
  explicit Opened(const Objects& objects, const std::string& trailer = "/Root 1 0 R")
      : stream(pdftest::BuildPdf(objects, trailer)), file(&stream, 0), document(&file) {}

  // Object n of the file (held by a reference that lives with this).
  PdfObject* Object(int n) { return Ref(n)->Resolve(); }
  // Makes a new generation 0 reference on each call and keeps it in refs. The raw pointer stays
  // good until this is destroyed: when the vector grows it moves the owners, not the references
  // they own.
  PdfObject* Ref(int n) {
    refs.emplace_back(new PdfReference(&file, n, 0));
    return refs.back().get();
  }

  // The order of these members matters. The file is given the address of the stream and the
  // document that of the file, so they have to be built in this order and torn down in reverse.
  MemoryStream stream;
  PdfFile file;
  PdfDocument document;
  // Deleter for refs: a reference is given up through Release(), not by delete.
  struct Drop {
    void operator()(PdfReference* r) const { r->Release(); }
  };
  // Declared last, so it is destroyed first and the references are released while the file they
  // point into still exists.
  std::vector<std::unique_ptr<PdfReference, Drop>> refs;
};

// A two-page document; 3 and 4 are the pages, 5 the catalog's /Dests, 6 the
// /Names dictionary, 7 the root of its /Dests tree.
Objects Navigable(const std::string& dests, const std::string& tree,
                  const Objects& more = Objects()) {
  // The catalog has both /Dests and /Names, so one document serves lookups by name and by string.
  // Objects 3 and 4 are pages number 1 and 2, the numbers that Dest::page expects.
  Objects o = {{1, "<< /Pages 2 0 R /Dests 5 0 R /Names 6 0 R >>"},
               {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
               {3, "<< /Type /Page /Parent 2 0 R >>"},
               {4, "<< /Type /Page /Parent 2 0 R >>"},
               {5, dests},
               {6, "<< /Dests 7 0 R >>"},
               {7, tree}};
  // Objects 1 to 7 are taken, so extra objects start at 8. By convention the object under test is
  // number 9, the one Check() reads.
  o.insert(o.end(), more.begin(), more.end());
  return o;
}

// What a destination should answer. The order here is not the one of the operands in the file:
// /FitR 0 0 100 200 gives left 0, bottom 0, right 100 and top 200, so its row reads 0, 200, 100,
// 0.
struct Dest {
  int kind;
  int page;  // number of the page, 0 for none
  double left, top, right, bottom, zoom;
  // False for an array that has the right length but an operand of the wrong type: a destination
  // is still made, with the values before the bad operand filled in.
  bool valid;
};
// Stands for a value the destination leaves open. Check() compares it with ==, so it has to be a
// number equal to itself, which NaN is not.
constexpr double U = kPdfDestUnspecified;

// The destination an object text leads to in the navigable document.
struct DestCase {
  const char* object;  // parsed as object 9 of the file
  bool found;
  Dest d;
};

// Resolves object 9 and compares each property with the row. It returns void because ASSERT_EQ
// needs that; a failed ASSERT_EQ leaves this function only, and the calling test goes on with its
// next row.
void Check(Opened& o, const DestCase& c, const std::string& what) {
  PdfDestination* d = PdfDestination::FromObject(&o.document, o.Object(9));
  ASSERT_EQ(d != nullptr, c.found) << what;
  // A row that expects nothing ends here, so the zeros in its empty Dest are not compared.
  if (d == nullptr) return;
  EXPECT_EQ(d->Kind(), kPdfKindDestination) << what;
  EXPECT_EQ(d->DestKind(), c.d.kind) << what;
  EXPECT_EQ(d->IsValid(), c.d.valid) << what;
  // Pages are compared by number. A destination whose first element is no page has to give 0 here.
  EXPECT_EQ(o.document.NumberOfPage(d->Page()), c.d.page) << what;
  EXPECT_EQ(d->Left(), c.d.left) << what;
  EXPECT_EQ(d->Top(), c.d.top) << what;
  EXPECT_EQ(d->Right(), c.d.right) << what;
  EXPECT_EQ(d->Bottom(), c.d.bottom) << what;
  EXPECT_EQ(d->Zoom(), c.d.zoom) << what;
  // FromObject() hands its caller a reference, given back here once the values are read.
  d->Release();
}

// The operand count has to be exact: three for /XYZ, one for /FitH, none for /Fit, four for /FitR;
// otherwise there is no destination at all. A null operand is accepted by /XYZ and /FitH, but
// makes /FitR invalid.
TEST(PdfDestination, ExplicitArrays) {
  // A zoom of 0 reads as unspecified. Reading stops at the first bad operand: /XYZ 10 (x) 2 keeps
  // left 10 but leaves zoom open although 2 was given. In the last row object 9 names itself as
  // its page, which still gives a valid destination, with page 0.
  const DestCase cases[] = {
      {"[3 0 R /XYZ null null null]", true, {kPdfDestXyz, 1, U, U, U, U, U, true}},
      {"[4 0 R /XYZ 10 20 0]", true, {kPdfDestXyz, 2, 10, 20, U, U, U, true}},
      {"[3 0 R /XYZ 10 20 1.5]", true, {kPdfDestXyz, 1, 10, 20, U, U, 1.5, true}},
      {"[3 0 R /XYZ 10 (x) 2]", true, {kPdfDestXyz, 1, 10, U, U, U, U, false}},
      {"[3 0 R /XYZ 10]", false, {}},
      {"[3 0 R /XYZ 1 2 3 4]", false, {}},
      {"[3 0 R /Fit]", true, {kPdfDestFit, 1, U, U, U, U, U, true}},
      {"[3 0 R /FitB]", true, {kPdfDestFitB, 1, U, U, U, U, U, true}},
      {"[3 0 R /FitH 700]", true, {kPdfDestFitH, 1, U, 700, U, U, U, true}},
      {"[3 0 R /FitH null]", true, {kPdfDestFitH, 1, U, U, U, U, U, true}},
      {"[3 0 R /FitH]", false, {}},
      {"[3 0 R /FitBH 5]", true, {kPdfDestFitBH, 1, U, 5, U, U, U, true}},
      {"[3 0 R /FitV 30]", true, {kPdfDestFitV, 1, 30, U, U, U, U, true}},
      {"[4 0 R /FitBV 30]", true, {kPdfDestFitBV, 2, 30, U, U, U, U, true}},
      {"[3 0 R /FitBV /x]", true, {kPdfDestFitBV, 1, U, U, U, U, U, false}},
      {"[3 0 R /FitR 0 0 100 200]", true, {kPdfDestFitR, 1, 0, 200, 100, 0, U, true}},
      {"[3 0 R /FitR 0 0 100 null]", true, {kPdfDestFitR, 1, 0, U, 100, 0, U, false}},
      {"[3 0 R /FitR 0 0 100]", false, {}},
      {"[3 0 R /Fit 1]", false, {}},
      {"[3 0 R /Zoom 1]", false, {}},
      {"[3 0 R 5]", false, {}},
      {"[0 /Fit]", false, {}},
      {"[3 0 R]", false, {}},
      {"<< /D [3 0 R /Fit] >>", false, {}},
      {"42", false, {}},
      {"[9 0 R /Fit]", true, {kPdfDestFit, 0, U, U, U, U, U, true}},  // not a page
  };
  // The text under test is part of the file itself, so each row needs a document of its own.
  for (const DestCase& c : cases) {
    Opened o(Navigable("<< >>", "<< >>", {{9, c.object}}));
    Check(o, c, c.object);
  }
  // No object, and a page given directly.
  Opened o(Navigable("<< >>", "<< >>"));
  EXPECT_EQ(PdfDestination::FromObject(&o.document, nullptr), nullptr);
}

// A name is looked up in /Dests first and then, by its text, in the name tree, so /m is found. A
// string goes to the tree alone, so (Intro) is not found although /Dests has /Intro.
TEST(PdfDestination, NamedDestinations) {
  // The values take different forms: an array, a dictionary with /D, a reference to an array and a
  // bare page. The bare page counts as /XYZ with everything left open.
  const char* dests =
      "<< /Intro [3 0 R /FitH 100] /Wrapped << /D [4 0 R /Fit] >> /Page 4 0 R "
      "/Name /Intro /Loop << /D /Loop >> /Bad << /X 1 >> /Ref 8 0 R >>";
  const char* tree = "<< /Kids [10 0 R 11 0 R] >>";  // [a .. c] and [m .. z]
  // The keys are sorted, as the search relies on /Limits and order. The key written x\000y holds a
  // zero byte, so keys cannot be handled as zero-terminated text.
  const Objects more = {
      {8, "[4 0 R /FitV 7]"},
      {10,
       "<< /Limits [(a) (c)] /Names [(a) 12 0 R (b) [4 0 R /XYZ 1 2 3] (c) << /D 13 0 R >>] >>"},
      {11,
       "<< /Limits [(m) (zz)] /Names [(m) [3 0 R /Fit] (x\\000y) [3 0 R /FitH 100] (zz) [4 0 R "
       "/Fit]] >>"},
      {12, "[3 0 R /FitB]"},
      {13, "[4 0 R /FitBH 9]"},
  };
  // (d) sorts after (c) and before (m), so it falls into the gap between the two kids; (zzz) sorts
  // after the last limit (zz).
  const DestCase cases[] = {
      {"/Intro", true, {kPdfDestFitH, 1, U, 100, U, U, U, true}},
      {"/Wrapped", true, {kPdfDestFit, 2, U, U, U, U, U, true}},
      {"/Page", true, {kPdfDestXyz, 2, U, U, U, U, U, true}},
      {"/Name", false, {}},  // a name as the value leads nowhere
      {"/Ref", true, {kPdfDestFitV, 2, 7, U, U, U, U, true}},
      {"/Loop", false, {}},
      {"/Bad", false, {}},
      {"/Missing", false, {}},
      // Strings go to the name tree; values may be direct there.
      {"(a)", true, {kPdfDestFitB, 1, U, U, U, U, U, true}},
      {"(b)", true, {kPdfDestXyz, 2, 1, 2, U, U, 3, true}},
      {"(c)", true, {kPdfDestFitBH, 2, U, 9, U, U, U, true}},
      {"(m)", true, {kPdfDestFit, 1, U, U, U, U, U, true}},
      {"(x\\000y)", true, {kPdfDestFitH, 1, U, 100, U, U, U, true}},
      {"(zz)", true, {kPdfDestFit, 2, U, U, U, U, U, true}},
      {"(zzz)", false, {}},  // beyond the last /Limits
      {"(d)", false, {}},
      {"(Intro)", false, {}},
      // A name not in /Dests is looked for in the tree by its text.
      {"/m", true, {kPdfDestFit, 1, U, U, U, U, U, true}},
  };
  for (const DestCase& c : cases) {
    // Copies the shared objects and adds this row's object 9, so that no row sees the object of
    // another.
    Opened o(Navigable(dests, tree, [&] {
      Objects m = more;
      m.push_back({9, c.object});
      return m;
    }()));
    Check(o, c, c.object);
  }
}

// The catalog has no /Dests here, and the root of the tree is a direct dictionary that holds
// /Names itself, without /Kids or /Limits.
TEST(PdfDestination, NamesThroughTheNamesDictionaryOnly) {
  // A document with a /Names tree whose /Dests entry the document wrapped.
  Opened o({{1, "<< /Pages 2 0 R /Names << /Dests << /Names [(one) [3 0 R /Fit]] >> >> >>"},
            {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
            {3, "<< /Type /Page /Parent 2 0 R >>"},
            {9, "(one)"}});
  Check(o, {"(one)", true, {kPdfDestFit, 1, U, U, U, U, U, true}}, "direct /Names");
}

TEST(PdfNameTree, LimitsPruneAndSortedLeavesStopEarly) {
  // Kid 21 covers a to f; the leaf below it (23) wrongly holds (g), which a
  // search that ignored /Limits would find. In leaf 22 one key is written as
  // a reference (object 25): the scan reaches it only for keys after (q).
  Opened o({{1, "<< /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
            {20, "<< /Kids [21 0 R 22 0 R] >>"},
            {21, "<< /Limits [(a) (f)] /Kids [23 0 R] >>"},
            {22, "<< /Limits [(g) (z)] /Names [(g) 1 (p) 2 (q) 3 25 0 R 4] >>"},
            {23, "<< /Names [(b) (bee) (g) (wrong)] >>"},
            {25, "(r)"}});
  PdfDict* root = PdfObject::ResolveAsDict(o.Object(20));
  ASSERT_NE(root, nullptr);
  // The keys are split in two because the lookups change what the file has cached. Those in the
  // first list need neither object 23 nor 25; in the second, r needs 25 and b needs 23. The key pp
  // is given up at (q), the first name after it, and the empty key sorts before both kids.
  struct Case {
    const char* key;
    const char* value;  // syntax, or "" for none
  } before[] = {{"g", "1"}, {"p", "2"}, {"q", "3"}, {"pp", ""}, {"", ""}},
    after[] = {{"r", "4"}, {"zz", ""}, {"b", "(bee)"}, {"c", ""}};
  for (const Case& c : before) {
    PdfObject* v = PdfNameTree::Lookup(root, pdftest::Str(c.key));
    EXPECT_EQ(v != nullptr ? pdftest::Syntax(v) : "", c.value) << c.key;
  }
  // The results alone would not show needless work, so the cache is asked: an object that was
  // never loaded is not in it. Both checks have to come before the second loop, which loads these
  // objects.
  EXPECT_EQ(o.file.GetCached(23), nullptr) << "a kid outside its limits is not entered";
  EXPECT_EQ(o.file.GetCached(25), nullptr) << "the scan stops at the first name after the key";
  for (const Case& c : after) {
    PdfObject* v = PdfNameTree::Lookup(root, pdftest::Str(c.key));
    EXPECT_EQ(v != nullptr ? pdftest::Syntax(v) : "", c.value) << c.key;
  }
}

// Compare() has to answer exactly -1, 0 or 1, and a prefix sorts before the longer key. Characters
// count as unsigned: \xe9 is 233 and sorts after z, 122, while as a signed byte it would be -23
// and sort before it.
TEST(PdfNameTree, Ordering) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {{"a", "b", -1}, {"b", "a", 1},    {"ab", "a", 1},   {"a", "ab", -1},
               {"", "", 0},    {"\xe9", "z", 1}, {"abc", "abc", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(PdfNameTree::Compare(pdftest::Str(c.a), pdftest::Str(c.b)), c.order)
        << c.a << " " << c.b;
  }
  // 0x100 is one more than 0xff. A comparison of the low bytes alone would see 0 against 255 and
  // answer -1.
  String wide(u"\x100", -1, 0);
  EXPECT_EQ(PdfNameTree::Compare(wide, pdftest::Str("\xff")), 1);
}

// No kid has /Limits, so nothing is pruned and the search has to notice by itself that it has been
// in a node before.
TEST(PdfNameTree, CyclesEnd) {
  Opened o({{1, "<< /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
            {20, "<< /Kids [21 0 R 20 0 R] >>"},
            {21, "<< /Kids [20 0 R 21 0 R 22 0 R] >>"},
            {22, "<< /Names [(k) (found)] >>"}});
  PdfDict* root = PdfObject::ResolveAsDict(o.Object(20));
  ASSERT_NE(root, nullptr);
  // A missing key comes first because it cannot end early on a hit: it has to get through the
  // whole cycle. The lookup of k then shows that nodes visited by one search are not closed to the
  // next.
  EXPECT_EQ(PdfNameTree::Lookup(root, pdftest::Str("x")), nullptr);
  PdfObject* v = PdfNameTree::Lookup(root, pdftest::Str("k"));
  EXPECT_EQ(pdftest::Syntax(v), "(found)");
}

TEST(PdfNameTree, ManyKidsNamingOneSubtreeAreSearchedOnce) {
  // Every level names the next one twice: walked naively, 2^40 visits.
  Objects objects = {{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] /Count 0 >>"}};
  // Builds objects 10 to 49, each naming the next one twice; the last of them names the leaf,
  // object 50.
  for (int level = 0; level < 40; ++level) {
    int n = 10 + level;
    objects.push_back(
        {n, "<< /Kids [" + std::to_string(n + 1) + " 0 R " + std::to_string(n + 1) + " 0 R] >>"});
  }
  objects.push_back({50, "<< /Names [(a) 1] >>"});
  Opened o(objects);
  PdfDict* root = PdfObject::ResolveAsDict(o.Object(10));
  // The missing key is the costly one, as no hit cuts the search short. If shared nodes were
  // entered again, this line would in practice not finish.
  EXPECT_EQ(PdfNameTree::Lookup(root, pdftest::Str("b")), nullptr);
  EXPECT_EQ(pdftest::Syntax(PdfNameTree::Lookup(root, pdftest::Str("a"))), "1");
}

TEST(PdfDestination, ChainsOfNamedDestinationsEnd) {
  // /A leads to a dictionary whose /D names /B, whose /D names /A again.
  Opened o(Navigable("<< /A << /D /B >> /B << /D /A >> >>", "<< >>", {{9, "/A"}}));
  EXPECT_EQ(PdfDestination::FromObject(&o.document, o.Object(9)), nullptr);
}

TEST(PdfDestination, BarePageAndText) {
  Opened o(Navigable("<< /P 3 0 R >>", "<< >>", {{9, "/P"}}));
  PdfDestination* d = PdfDestination::FromObject(&o.document, o.Object(9));
  ASSERT_NE(d, nullptr);
  // This destination comes from a bare page, with no array behind it, so it has no elements to
  // count.
  EXPECT_EQ(d->Count(), 0);
  EXPECT_EQ(d->Page()->Kind(), kPdfKindPage);
  // Only the first 13 characters are compared, the opening brace, the word and the space; what
  // follows for a bare page is left open.
  EXPECT_EQ(pdftest::TextOf(d).substr(0, 13), "{Destination ");
  d->Release();
  // The same page that /P leads to is refused when it is passed in directly: a bare page counts
  // only as the value of a name.
  PdfDestination* e = PdfDestination::FromObject(&o.document, o.Object(3));
  EXPECT_EQ(e, nullptr) << "a page itself is not a destination";
  Opened p(Navigable("<< >>", "<< >>", {{9, "[3 0 R /Fit]"}}));
  PdfDestination* f = PdfDestination::FromObject(&p.document, p.Object(9));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(pdftest::TextOf(f), "{Destination REF 3 }");
  f->Release();
}

// ---- actions ----

TEST(PdfAction, FromObject) {
  // created tells who owns the action: -1 for a new object the caller must release, 0 for one it
  // must not, as in the rows with /Type /Action. Without that /Type, /GoTo and /GoToR are still
  // accepted, but /URI or a missing /S is not. Types other than /GoTo answer kPdfActionAny.
  struct Case {
    const char* object;
    bool found;
    std::int16_t created;
    std::int32_t type;
  } cases[] = {
      {"<< /S /GoTo /D [3 0 R /Fit] >>", true, -1, kPdfActionGoTo},
      {"<< /S /GoToR /D [0 /Fit] /F (other.pdf) >>", true, -1, kPdfActionAny},
      {"<< /S /URI /URI (http://x) >>", false, 0, 0},
      {"<< /D [3 0 R /Fit] >>", false, 0, 0},
      {"<< /Type /Action /S /GoTo /D /Intro >>", true, 0, kPdfActionGoTo},
      {"<< /Type /Action /S /Launch >>", true, 0, kPdfActionAny},
      {"[/GoTo]", false, 0, 0},
  };
  for (const Case& c : cases) {
    Opened o(Navigable("<< >>", "<< >>", {{9, c.object}}));
    // Starts at a value no row expects, so the test fails if FromObject() leaves it unset, also
    // when it returns null.
    std::int16_t created = 5;
    PdfAction* a = PdfAction::FromObject(o.Object(9), &created);
    EXPECT_EQ(a != nullptr, c.found) << c.object;
    EXPECT_EQ(created, c.created) << c.object;
    if (a == nullptr) continue;
    EXPECT_EQ(a->Kind(), kPdfKindAction);
    EXPECT_EQ(a->ActionType(), c.type) << c.object;
    // The cast is valid only for this type. Destination() is not null even for /D /Intro, although
    // /Dests is empty here: it need not lead to a page.
    if (c.type == kPdfActionGoTo) {
      EXPECT_NE(static_cast<PdfGoToAction*>(a)->Destination(), nullptr);
    }
    // Releasing an action that was not created for the caller would give up a reference held
    // elsewhere.
    if (created != 0) a->Release();
  }
}

// ---- outlines ----

struct Item {
  std::string title;
  int depth;
};

// Runs a walk to its end and lists the items in the order they come, with depth 0 for the direct
// children of the root. An item without a readable title shows as "?".
std::vector<Item> Walk(PdfDict* root) {
  std::vector<Item> items;
  PdfOutlineWalk walk(root);
  PdfDict* item = nullptr;
  int depth = -1;
  while (walk.Next(&item, &depth)) {
    PdfString* t = PdfObject::ResolveAsString(item->Get(&kNameTitle));
    items.push_back({t != nullptr ? pdftest::Show(t->Str()) : "?", depth});
  }
  EXPECT_FALSE(walk.Next(&item, &depth)) << "a finished walk stays finished";
  return items;
}

// Puts the walk on one line with two spaces per level, so "A;  A1;    A1a;" means depths 0, 1 and
// 2 and a single comparison covers both order and nesting.
std::string Show(const std::vector<Item>& items) {
  std::string s;
  for (const Item& i : items) s += std::string(i.depth * 2, ' ') + i.title + ";";
  return s;
}

// ChildCount() covers the top level only: the first tree has seven items but three children. The
// number is counted, not read, as /Count 9 over a single item gives 1; a negative /Count gives 0
// and does not hinder the walk.
TEST(PdfOutline, WalksAndCounts) {
  struct Case {
    const char* what;
    Objects items;  // the outline root is object 5
    std::string walk;
    int children;
  } cases[] = {
      {"a tree",
       {{5, "<< /First 10 0 R /Count 3 >>"},
        {10, "<< /Title (A) /First 11 0 R /Next 13 0 R >>"},
        {11, "<< /Title (A1) /First 12 0 R >>"},
        {12, "<< /Title (A1a) >>"},
        {13, "<< /Title (B) /Next 14 0 R >>"},
        {14, "<< /Title (C) /First 15 0 R >>"},
        {15, "<< /Title (C1) /Next 16 0 R >>"},
        {16, "<< /Title (C2) >>"}},
       "A;  A1;    A1a;B;C;  C1;  C2;",
       3},
      {"a /Next cycle",
       {{5, "<< /First 10 0 R /Count 2 >>"},
        {10, "<< /Title (A) /Next 11 0 R >>"},
        {11, "<< /Title (B) /Next 10 0 R >>"}},
       "A;B;",
       2},
      {"a child naming its parent",
       {{5, "<< /First 10 0 R /Count 1 >>"},
        {10, "<< /Title (A) /First 11 0 R >>"},
        {11, "<< /Title (A1) /First 10 0 R /Next 5 0 R >>"}},
       "A;  A1;",
       1},
      {"closed root: no children counted, all walked",
       {{5, "<< /First 10 0 R /Count -1 >>"},
        {10, "<< /Title (A) /Next 11 0 R >>"},
        {11, "<< /Title (B) >>"}},
       "A;B;",
       0},
      {"an entry that is not a dictionary ends its chain",
       {{5, "<< /First 10 0 R /Count 9 >>"},
        {10, "<< /Title (A) /Next 11 0 R /First 7 >>"},
        {11, "(not an item)"}},
       "A;",
       1},
  };
  // In the case of the child naming its parent, /First leads back to an item already seen and
  // /Next to the outline root. Neither may show up again, so the walk has to end after A1.
  for (const Case& c : cases) {
    Objects objects = {{1, "<< /Pages 2 0 R /Outlines 5 0 R >>"},
                       {2, "<< /Type /Pages /Kids [] /Count 0 >>"}};
    objects.insert(objects.end(), c.items.begin(), c.items.end());
    Opened o(objects);
    ASSERT_NE(o.document.Outline(), nullptr) << c.what;
    EXPECT_EQ(o.document.Outline()->ChildCount(), c.children) << c.what;
    EXPECT_EQ(Show(Walk(o.document.Outline()->Root())), c.walk) << c.what;
  }
}

TEST(PdfOutline, DeepChainsAreWalkedWithoutRecursion) {
  // 3000 items, each the only child of the one before: the walk goes down
  // as far as its depth limit and stops there; a chain of 3000 siblings is
  // walked whole.
  Objects down = {{1, "<< /Pages 2 0 R /Outlines 5 0 R >>"},
                  {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                  {5, "<< /First 10 0 R /Count 1 >>"}};
  // Copied before any item is added, so both documents share the catalog, the page tree and the
  // outline root.
  Objects along = down;
  // Items are objects 10 to 3009. The last one names object 3010, which does not exist, so both
  // chains end at a reference to nothing.
  for (int i = 0; i < 3000; ++i) {
    std::string n = std::to_string(11 + i);
    down.push_back({10 + i, "<< /Title (x) /First " + n + " 0 R >>"});
    along.push_back({10 + i, "<< /Title (x) /Next " + n + " 0 R >>"});
  }
  Opened a(down), b(along);
  // This holds only while the chain is longer than kMaxDepth; with a limit above 3000 the walk
  // would return all 3000 items.
  EXPECT_EQ(Walk(a.document.Outline()->Root()).size(),
            static_cast<std::size_t>(PdfVisited::kMaxDepth));
  EXPECT_EQ(Walk(b.document.Outline()->Root()).size(), 3000u);
  // The root says /Count 1, yet all 3000 siblings are counted.
  EXPECT_EQ(b.document.Outline()->ChildCount(), 3000);
}

TEST(PdfOutline, AMemoryReleaseInTheMiddleOfAWalk) {
  // The viewer builds its outline pane while it walks; an allocation that
  // fails on the way makes the document drop what only references hold, the
  // items the walk stands in among them unless the walk holds them.
  Objects objects = {{1, "<< /Pages 2 0 R /Outlines 5 0 R >>"},
                     {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                     {5, "<< /First 10 0 R /Count 3 >>"},
                     {10, "<< /Title (A) /First 11 0 R /Next 13 0 R >>"},
                     {11, "<< /Title (A1) /Next 12 0 R >>"},
                     {12, "<< /Title (A2) >>"},
                     {13, "<< /Title (B) /First 14 0 R >>"},
                     {14, "<< /Title (B1) >>"}};
  Opened o(objects);
  PdfOutlineWalk walk(o.document.Outline()->Root());
  PdfDict* item = nullptr;
  int depth = 0;
  std::string seen;
  while (walk.Next(&item, &depth)) {
    // Called before the title is read, so the item just returned has to survive the release. After
    // A2 the walk must also still be able to go on to B, the sibling of A one level up.
    o.document.FreeMemory(-1);
    PdfString* t = PdfObject::ResolveAsString(item->Get(&kNameTitle));
    seen += std::string(depth * 2, ' ') + (t != nullptr ? pdftest::Show(t->Str()) : "?") + ";";
  }
  EXPECT_EQ(seen, "A;  A1;  A2;B;  B1;");
}

// ---- dates ----

TEST(PdfDate, Parses) {
  // A part that is not given stays 255, and the sign 0. A failed parse keeps what was read before
  // the bad part: D:202313 leaves the year 2023 and month 255. The year is taken whole or not at
  // all, so D:202 sets nothing.
  struct Case {
    const char* text;
    bool ok;
    int year, month, day, hour, minute, second, zh, zm;
    char sign;
  } cases[] = {
      {"D:20230415103059+01'00'", true, 2023, 4, 15, 10, 30, 59, 1, 0, '+'},
      {"D:20230415103059-05'30'", true, 2023, 4, 15, 10, 30, 59, 5, 30, '-'},
      {"D:20230415103059+10'00'", true, 2023, 4, 15, 10, 30, 59, 10, 0, '+'},
      {"D:20230415103059+01'00", true, 2023, 4, 15, 10, 30, 59, 1, 0, '+'},
      {"D:20230415103059Z", true, 2023, 4, 15, 10, 30, 59, 255, 255, 'Z'},
      {"D:20230415103059Z00'00'", true, 2023, 4, 15, 10, 30, 59, 0, 0, 'Z'},
      {"20230415", true, 2023, 4, 15, 255, 255, 255, 255, 255, 0},
      {"D:2023", true, 2023, 255, 255, 255, 255, 255, 255, 255, 0},
      {"D:2023-", false, 2023, 255, 255, 255, 255, 255, 255, 255, 0},
      {"D:202313", false, 2023, 255, 255, 255, 255, 255, 255, 255, 0},
      {"D:20231232", false, 2023, 12, 255, 255, 255, 255, 255, 255, 0},
      {"D:2023121224", false, 2023, 12, 12, 255, 255, 255, 255, 255, 0},
      {"D:202312122360", false, 2023, 12, 12, 23, 255, 255, 255, 255, 0},
      {"D:20231212235960", false, 2023, 12, 12, 23, 59, 255, 255, 255, 0},
      {"D:20231212235959X", false, 2023, 12, 12, 23, 59, 59, 255, 255, 0},
      {"D:20231212235959+24'00'", false, 2023, 12, 12, 23, 59, 59, 255, 255, '+'},
      {"D:20231212235959+01'60'", false, 2023, 12, 12, 23, 59, 59, 1, 255, '+'},
      {"D:20231212235959+01'00'x", false, 2023, 12, 12, 23, 59, 59, 1, 0, '+'},
      {"D:202", false, 255, 255, 255, 255, 255, 255, 255, 255, 0},
      {"D:20a3", false, 255, 255, 255, 255, 255, 255, 255, 255, 0},
      {"D", false, 255, 255, 255, 255, 255, 255, 255, 255, 0},
      {"", false, 255, 255, 255, 255, 255, 255, 255, 255, 0},
      {"D:20231x", false, 2023, 255, 255, 255, 255, 255, 255, 255, 0},
  };
  // The fields are compared for failing rows too, since the parts read before the error are part
  // of the result. The sign is kept apart from the zone: -05'30' gives 5, 30 and '-', and +24'00'
  // fails with the sign already stored.
  for (const Case& c : cases) {
    PdfDate d;
    EXPECT_EQ(ParsePdfDate(pdftest::Str(c.text), &d), c.ok) << c.text;
    EXPECT_EQ(d.year, c.year) << c.text;
    EXPECT_EQ(d.month, c.month) << c.text;
    EXPECT_EQ(d.day, c.day) << c.text;
    EXPECT_EQ(d.hour, c.hour) << c.text;
    EXPECT_EQ(d.minute, c.minute) << c.text;
    EXPECT_EQ(d.second, c.second) << c.text;
    EXPECT_EQ(d.zoneHours, c.zh) << c.text;
    EXPECT_EQ(d.zoneMinutes, c.zm) << c.text;
    EXPECT_EQ(d.zoneSign, c.sign) << c.text;
  }
}

}  // namespace
