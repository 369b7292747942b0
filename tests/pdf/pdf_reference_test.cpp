#include "pdf/pdf_reference.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/pdf_array.h"
#include "pdf/pdf_dict.h"
#include "pdf/pdf_file.h"
#include "pdf/pdf_names.h"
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
