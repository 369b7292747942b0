#include "pdf/syntax/pdf_reference.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_names.h"
#include "tests/pdf/pdf_test_util.h"

using pdftest::MemoryStream;
using pdftest::Obj;
using pdftest::Syntax;

namespace {

// Object 1 a catalog, 2 a dictionary, 3 an array, 4 freed (listed free), 5 a
// number.
class References : public ::testing::Test {
 protected:
  References()
      : stream_(pdftest::BuildPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                   {2, "<< /Kids [3 0 R] /Count 1 >>"},
                                   {3, "[1 2 3]"},
                                   {5, "42"}})),
        file_(&stream_, 0) {}

  PdfReference* NewRef(int n, int gen = 0) { return new PdfReference(&file_, n, gen); }
  const PdfXrefEntry& Entry(int n) { return *file_.Table()->Entry(n); }

  MemoryStream stream_;
  PdfFile file_;
};

TEST_F(References, ResolvingTwiceLoadsOnce) {
  ASSERT_TRUE(file_.IsValid());
  Obj r(NewRef(3));
  PdfObject* first = r->Resolve();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Syntax(first), "[ 1 2 3 ]");
  std::size_t reads = stream_.ByteReads();
  EXPECT_EQ(r->Resolve(), first);
  EXPECT_EQ(stream_.ByteReads(), reads) << "no second load";
  EXPECT_EQ(Entry(3).cached, first);
  EXPECT_EQ(Entry(3).countOrNext, 1);
  EXPECT_EQ(r->GetId().number, 3);
}

TEST_F(References, TheCacheCountsAndForgets) {
  PdfReference* a = NewRef(3);
  PdfObject* loaded = a->Resolve();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(file_.Table()->CachedCount(), 1);

  // A second reference resolves from the cache: same object, count unchanged.
  std::size_t reads = stream_.ByteReads();
  PdfReference* b = NewRef(3);
  EXPECT_EQ(b->Resolve(), loaded);
  EXPECT_EQ(stream_.ByteReads(), reads);
  EXPECT_EQ(Entry(3).countOrNext, 1);
  EXPECT_EQ(loaded->RefCount(), 2u);

  // The first one goes: the cache forgets, the second still holds its target.
  a->Release();
  EXPECT_EQ(Entry(3).cached, nullptr);
  EXPECT_EQ(Entry(3).countOrNext, 0);
  EXPECT_EQ(b->Resolve(), loaded);
  EXPECT_EQ(loaded->RefCount(), 1u);

  // A third loads a fresh copy.
  PdfReference* c = NewRef(3);
  PdfObject* fresh = c->Resolve();
  EXPECT_NE(fresh, loaded);
  EXPECT_TRUE(fresh->Equals(loaded));
  EXPECT_EQ(Entry(3).cached, fresh);
  EXPECT_EQ(Entry(3).countOrNext, 1);

  // The second one goes: its count-down must not leave the cache pointing at
  // a dead object.
  b->Release();
  EXPECT_TRUE(Entry(3).cached == nullptr || Entry(3).cached == fresh);
  c->Release();
  EXPECT_EQ(Entry(3).cached, nullptr);
  EXPECT_EQ(file_.Table()->CachedCount(), 0);
}

TEST_F(References, FreedAndMissingObjectsResolveToNull) {
  for (int n : {4, 0, 6, 1000}) {
    Obj r(NewRef(n));
    PdfObject* t = r->Resolve();
    ASSERT_NE(t, nullptr) << n;
    EXPECT_EQ(t->Type(), kPdfTypeNull) << n;
  }
  // Nothing was cached on the free entries: the free list is as it was.
  EXPECT_EQ(Entry(4).position, kXrefFree);
  EXPECT_EQ(Entry(4).cached, nullptr);
  EXPECT_EQ(Entry(0).countOrNext, 0);
  Obj negative(NewRef(-5));
  EXPECT_EQ(negative->Resolve(), nullptr);
}

TEST_F(References, FreeMemory) {
  PdfReference* r = NewRef(1);
  Obj holder(r);
  EXPECT_EQ(r->FreeMemory(-1), 0) << "nothing loaded yet";
  PdfDict* catalog = PdfObject::ResolveAsDict(r);
  ASSERT_NE(catalog, nullptr);
  // Walk down: the catalog's /Pages reference loads object 2.
  PdfDict* pages = PdfObject::ResolveAsDict(catalog->Get(&kNamePages));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(file_.Table()->CachedCount(), 2);

  // Held elsewhere too: not dropped; the answer is the target's own.
  catalog->AddRef();
  int answer = r->FreeMemory(-1);
  EXPECT_EQ(answer, 1) << "the /Pages reference below dropped its target";
  EXPECT_EQ(r->Target(), catalog);
  EXPECT_EQ(Entry(2).cached, nullptr);
  catalog->Release();

  // Now the reference holds the only one: it drops it and loads it again later.
  EXPECT_EQ(r->FreeMemory(0), 1);
  EXPECT_EQ(r->Target(), nullptr);
  EXPECT_EQ(Entry(1).cached, nullptr);
  EXPECT_NE(PdfObject::ResolveAsDict(r), nullptr);
}

TEST_F(References, BindGivesNewNumbers) {
  // Object 4 is free and entry 0 names it as the head of the free list.
  std::string bytes = pdftest::BuildPdf({{1, "(one)"}, {3, "(three)"}});
  std::string::size_type at = bytes.find("0000000000 65535 f");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 18, "0000000002 65535 f");  // 0 -> 2 -> 0
  MemoryStream stream(bytes);
  PdfFile file(&stream, 0);
  ASSERT_TRUE(file.IsValid());
  ASSERT_EQ(file.Table()->Entry(2)->position, kXrefFree);

  PdfReference* r = new PdfReference(&file, -1, -1);
  Obj holder(r);
  EXPECT_FALSE(r->Bind(nullptr));
  PdfDict* dict = new PdfDict();
  ASSERT_TRUE(r->Bind(dict));  // takes over our reference
  EXPECT_EQ(r->ObjectNumber(), 2);
  EXPECT_EQ(r->Generation(), 0);
  EXPECT_EQ(dict->ObjectNumber(), 2);
  EXPECT_EQ(Syntax(r), "2 0 R");
  EXPECT_EQ(file.Table()->Entry(2)->position, kXrefNew);
  EXPECT_EQ(file.Table()->Entry(0)->position, kXrefNew);
  EXPECT_EQ(r->Resolve(), dict);

  // The free list is empty now: the next number is one past the last entry.
  PdfReference* r2 = new PdfReference(&file, -1, -1);
  Obj holder2(r2);
  int before = file.Table()->Count();
  ASSERT_TRUE(r2->Bind(new PdfArray()));
  EXPECT_EQ(r2->ObjectNumber(), before);
  EXPECT_EQ(file.Table()->Count(), before + 1);
  EXPECT_EQ(Syntax(r2), std::to_string(before) + " 0 R");

  // A numbered reference stamps an object that has no number yet, and
  // refuses one that has.
  PdfReference* r3 = new PdfReference(&file, 3, 0);
  Obj holder3(r3);
  PdfArray* a = new PdfArray();
  PdfNumber* inner = new PdfNumber(1);
  a->Append(inner);
  inner->Release();
  ASSERT_TRUE(r3->Bind(a));
  EXPECT_EQ(a->ObjectNumber(), 3);
  EXPECT_EQ(a->Item(0)->ObjectNumber(), 3);
  PdfNumber* numbered = new PdfNumber(5);
  numbered->SetId(9, 0, false);
  EXPECT_FALSE(r3->Bind(numbered));
  numbered->Release();
}

TEST_F(References, EqualityAndText) {
  Obj a(NewRef(7, 0));
  Obj b(NewRef(7, 3));
  Obj c(NewRef(8, 0));
  EXPECT_TRUE(a->Equals(b.get())) << "generations are not compared";
  EXPECT_FALSE(a->Equals(c.get()));
  EXPECT_EQ(a->Hash(), b->Hash());
  EXPECT_EQ(a->Type(), kPdfTypeBase);
  EXPECT_EQ(a->Kind(), kPdfKindReference);
  EXPECT_EQ(pdftest::TextOf(b.get()), "REF 7");
  EXPECT_EQ(Syntax(b.get()), "7 3 R");
  Obj seven(new PdfNumber(7));
  EXPECT_FALSE(a->Equals(seven.get()));
  // Stamping a container recursively leaves the numbers it points to alone.
  a->SetId(1, 0, true);
  EXPECT_EQ(a->ObjectNumber(), 7);
  a->SetId(1, 0, false);
  EXPECT_EQ(a->ObjectNumber(), 1);
}

TEST_F(References, InvalidFilesDoNotCache) {
  PdfFile none(nullptr, 0);
  Obj r(new PdfReference(&none, 1, 0));
  PdfObject* t = r->Resolve();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Type(), kPdfTypeNull);
  EXPECT_EQ(none.GetCached(1), nullptr);
}

}  // namespace

#include "pdf/syntax/pdf_typed_factory.h"

namespace {

// Dictionaries of /Type /Counted become objects that count themselves, so
// that a test can see every one of them go.
int gLive = 0;
// The lowest stack address seen by a destructor, to tell how deep deletions
// went.
const char* gLowestStack = nullptr;

class Counted : public PdfDict {
 public:
  explicit Counted(const PdfDict& d) : PdfDict(d) { ++gLive; }
  ~Counted() override {
    --gLive;
    char here = 0;
    const char* address = &here;
    if (gLowestStack == nullptr || address < gLowestStack) gLowestStack = address;
  }
};

PdfObject* MakeCounted(PdfDict* d) {
  PdfName* subtype = PdfObject::ResolveAsName(d->Get(&kNameSubtype));
  if (subtype == nullptr || !subtype->Equals(&kNameType1)) return nullptr;
  return new Counted(*d);
}

// Outline-like items: item i has /Parent 1, /Next i+1 and /Prev i-1; object 1
// is the root with /First and /Last. Every item counts itself.
std::string LinkedItems(int n) {
  std::vector<std::pair<int, std::string>> objects;
  objects.push_back({1, "<< /Type /Font /Subtype /Type1 /First 2 0 R /Last " +
                            std::to_string(n + 1) + " 0 R >>"});
  for (int i = 2; i <= n + 1; ++i) {
    std::string body = "<< /Type /Font /Subtype /Type1 /Parent 1 0 R";
    if (i > 2) body += " /Prev " + std::to_string(i - 1) + " 0 R";
    if (i <= n) body += " /Next " + std::to_string(i + 1) + " 0 R";
    objects.push_back({i, body + " >>"});
  }
  return pdftest::BuildPdf(objects);
}

// Resolves every item along /Next from the root, without recursion.
int ResolveChain(PdfReference* root) {
  int count = 0;
  PdfDict* d = PdfObject::ResolveAsDict(root);
  if (d == nullptr) return 0;
  d = PdfObject::ResolveAsDict(d->Get(&kNameFirst));
  while (d != nullptr) {
    ++count;
    PdfObject::ResolveAsDict(d->Get(&kNameParent));
    PdfObject::ResolveAsDict(d->Get(&kNamePrev));
    d = PdfObject::ResolveAsDict(d->Get(&kNameNext));
  }
  PdfObject::ResolveAsDict(static_cast<PdfDict*>(root->Resolve())->Get(&kNameLast));
  return count;
}

class ReferenceGraphs : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPdfFontDictMaker(MakeCounted);
    gLive = 0;
  }
  void TearDown() override { RegisterPdfFontDictMaker(nullptr); }
};

TEST_F(ReferenceGraphs, FreeMemoryWalksEachObjectOnce) {
  // Walking every path of a doubly linked list with back links would take
  // exponential time; one walk visits each object once.
  MemoryStream stream(LinkedItems(300));
  {
    PdfFile file(&stream, 0);
    PdfReference* root = new PdfReference(&file, 1, 0);
    ASSERT_EQ(ResolveChain(root), 300);
    EXPECT_EQ(gLive, 301);
    const std::uint64_t before = PdfFreeMemoryWalk::ContainersEntered();
    root->FreeMemory(-1);
    root->FreeMemory(0);
    // Each of the 301 dictionaries (and the arrays in none) entered once per
    // walk.
    EXPECT_LE(PdfFreeMemoryWalk::ContainersEntered() - before, 2u * 301);
    root->Release();
  }
  // The items held each other (/Next and /Prev, /Parent and /First): the file
  // broke those cycles when it closed.
  EXPECT_EQ(gLive, 0);
}

TEST_F(ReferenceGraphs, LongChainsGoWithoutDeepRecursion) {
  const int n = 3000;
  MemoryStream stream(LinkedItems(n));
  PdfFile file(&stream, 0);
  PdfReference* root = new PdfReference(&file, 1, 0);
  // Follow /Next only: a plain chain, each item owned by the one before.
  PdfDict* d = PdfObject::ResolveAsDict(root);
  ASSERT_NE(d, nullptr);
  int count = 0;
  for (d = PdfObject::ResolveAsDict(d->Get(&kNameFirst)); d != nullptr;
       d = PdfObject::ResolveAsDict(d->Get(&kNameNext))) {
    ++count;
  }
  EXPECT_EQ(count, n);
  EXPECT_EQ(gLive, n + 1);
  // Dropping the root deletes the whole chain, item after item, not each
  // inside the deletion of the one before.
  char top = 0;
  gLowestStack = nullptr;
  root->Release();
  EXPECT_EQ(gLive, 0);
  ASSERT_NE(gLowestStack, nullptr);
  EXPECT_LT(&top - gLowestStack, 64 * 1024) << "deletion recursed through the chain";
}

TEST_F(ReferenceGraphs, ObjectsKeptAfterTheFileForgetIt) {
  MemoryStream stream(LinkedItems(3));
  PdfReference* kept = nullptr;
  PdfObject* root = nullptr;
  {
    PdfFile file(&stream, 0);
    PdfReference* r = new PdfReference(&file, 1, 0);
    root = r->Resolve();
    root->AddRef();
    kept = static_cast<PdfReference*>(static_cast<PdfDict*>(root)->Get(&kNameFirst));
    EXPECT_NE(kept->Resolve(), nullptr);
    r->Release();
  }
  // The file dropped the reference's target and the reference forgot it.
  EXPECT_EQ(kept->File(), nullptr);
  EXPECT_EQ(kept->Target(), nullptr);
  EXPECT_EQ(kept->Resolve(), nullptr);
  root->Release();
  EXPECT_EQ(gLive, 0);
}

}  // namespace
