/*
 * Opens PDF files, some kept as fixtures on disk and some built as strings in memory, and checks
 * the header, cross-reference table, trailer and objects read from them. The two small holder
 * types differ only in where the bytes come from: both open the file while they are constructed,
 * so status and table can be checked at once and objects loaded after that. A loaded object
 * belongs to the caller and is put in an Obj, whereas one reached through a reference may come
 * from the file's cache. Many inputs are damaged on purpose; loading from them must end and give a
 * null object where nothing can be read.
 */
#include "pdf/syntax/pdf_file.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/file_stream.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_document_parser.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_reference.h"
#include "pdf/syntax/pdf_stream.h"
#include "pdf/syntax/pdf_typed.h"
#include "tests/pdf/pdf_test_util.h"
#include "tests/support/test_support.h"

using pdftest::MemoryStream;
using pdftest::Obj;
using pdftest::Syntax;

namespace {

std::string FixturePath(const std::string& name) {
  return std::string(LUMENO_PDF_FIXTURE_DIR) + "/" + name;
}

String PathString(const std::string& path) { return pdftest::Str(path); }

// A fixture opened through the file stream the viewer uses.
struct OpenedFixture {
  explicit OpenedFixture(const std::string& name)
      : stream(PathString(FixturePath(name)), 4096), file(&stream, 0) {}
  // Must stay above the file, which reads from it already during construction.
  FileInputStream stream;
  PdfFile file;

  // The caller owns the result and has to wrap it in an Obj.
  PdfObject* Load(int n) { return file.LoadObject(n); }
  // Loads, prints and releases in one go. An object that cannot be loaded comes back as a PDF
  // null, so it prints as "null".
  std::string SyntaxOf(int n) {
    Obj o(file.LoadObject(n));
    return Syntax(o.get());
  }
  // Two different failure values, so a failed check tells a missing trailer (-999) from a key that
  // is absent or not a number (-998).
  std::int32_t TrailerInt(PdfName& key) {
    if (file.Trailer() == nullptr) return -999;
    PdfNumber* n = PdfObject::ResolveAsNumber(file.Trailer()->Get(&key));
    return n != nullptr ? n->IntValue() : -998;
  }
};

// A file held in memory.
struct MemoryFile {
  explicit MemoryFile(const std::string& bytes) : stream(bytes), file(&stream, 0) {}
  MemoryStream stream;
  PdfFile file;
};

TEST(PdfFile, OpensAPlainFile) {
  OpenedFixture f("basic.pdf");
  ASSERT_TRUE(f.stream.Ok());
  ASSERT_TRUE(f.file.IsValid());
  EXPECT_DOUBLE_EQ(f.file.Header()->version, 1.4);
  ASSERT_NE(f.file.Trailer(), nullptr);
  // Entry 0, which is free, is counted too, so the objects in use end at 13.
  EXPECT_EQ(f.file.Table()->Count(), 14);
  EXPECT_EQ(f.TrailerInt(kNameSize), 14);
  EXPECT_EQ(f.file.Permissions(), 0xfffcu);
  EXPECT_EQ(pdftest::TextOf(f.file.Trailer()).substr(0, 2), "<<");
  std::string text = pdftest::TextOf(f.file.Trailer());
  // 13 is the length of " (14) trailer"; the number in it is the count of table entries.
  EXPECT_EQ(text.substr(text.size() - 13), " (14) trailer") << text;

  EXPECT_EQ(f.SyntaxOf(1), "<<\r/Type /Catalog \r/Pages 2 0 R \r>>");
  EXPECT_EQ(f.SyntaxOf(5), "36");
  EXPECT_EQ(f.SyntaxOf(8), "[ <<\r/A 1 \r>> 5 0 R ]");
  EXPECT_EQ(f.SyntaxOf(9), "[ 1 2 3.5 0 R ]");
  EXPECT_EQ(f.SyntaxOf(0), "null");   // free
  EXPECT_EQ(f.SyntaxOf(14), "null");  // beyond the table
  EXPECT_EQ(f.SyntaxOf(-3), "null");

  Obj rect(f.Load(10));
  EXPECT_EQ(rect->Kind(), kPdfKindRect);
  Obj annot(f.Load(11));
  ASSERT_NE(PdfObject::ResolveAsAnnot(annot.get()), nullptr);
  // -1 is true here, as with the other flags of these classes.
  EXPECT_EQ(static_cast<PdfAnnot*>(annot.get())->IsOpen(), -1);
  Obj border(f.Load(12));
  EXPECT_EQ(border->Kind(), kPdfKindBorderStyle);
  Obj encoding(f.Load(13));
  EXPECT_EQ(encoding->Kind(), kPdfKindEncodingDict);

  // Every object read carries the id of the object it was read from.
  Obj info(f.Load(7));
  EXPECT_EQ(info->ObjectNumber(), 7);
  EXPECT_EQ(info->Generation(), 0);
  PdfDict* d = PdfObject::ResolveAsDict(info.get());
  PdfString* title = PdfObject::ResolveAsString(d->Get(&kNameTitle));
  ASSERT_NE(title, nullptr);
  // The string sits inside the dictionary but carries the number of the enclosing object 7. In an
  // encrypted file that number goes into the string's key, so a wrong one would garble the text.
  EXPECT_EQ(title->ObjectNumber(), 7);
  EXPECT_EQ(pdftest::Show(*title), "A (paren) and a back\\u{5C}slash\\u{A}new line");
}

TEST(PdfFile, StreamObjectsKnowWhereTheirDataAre) {
  OpenedFixture f("basic.pdf");
  Obj o(f.Load(4));
  ASSERT_EQ(o->Kind(), kPdfKindStream);
  PdfStream* s = static_cast<PdfStream*>(o.get());
  EXPECT_EQ(s->Length(), 36) << "the indirect /Length is resolved";
  EXPECT_TRUE(s->HasData());
  // The data start right after "stream" and its CR LF.
  std::string bytes;
  ASSERT_TRUE(testsupport::ReadFileBytes(FixturePath("basic.pdf"), &bytes));
  // DataOffset counts from the start of the file, which is why it can index the raw bytes.
  EXPECT_EQ(bytes.substr(s->DataOffset(), 10), "BT /F1 24 ");
  EXPECT_EQ(bytes.substr(s->DataOffset() - 8, 8), "stream\r\n");
}

TEST(PdfFile, StreamDataStartAfterOneEndOfLine) {
  // At most one end of line is skipped: CR LF together, or a single LF or CR. In "\r\r" the second
  // CR already belongs to the data, and so does a space, which ends no line.
  struct {
    const char* eol;
    const char* first;
  } cases[] = {
      {"\r\n", "DATA"}, {"\n", "DATA"}, {"\r", "DATA"}, {" ", " DATA"}, {"\r\r", "\rDATA"}};
  for (const auto& c : cases) {
    std::string body = std::string("<< /Length 4 >>\nstream") + c.eol + "DATA\nendstream";
    std::string bytes = pdftest::BuildPdf({{1, body}});
    MemoryFile m(bytes);
    Obj o(m.file.LoadObject(1));
    ASSERT_EQ(o->Kind(), kPdfKindStream);
    PdfStream* s = static_cast<PdfStream*>(o.get());
    // Looks at the offset only and does not read through the stream, so the /Length of 4 has no
    // part in the result.
    EXPECT_EQ(bytes.substr(s->DataOffset(), std::string(c.first).size()), c.first)
        << "end of line of " << std::string(c.eol).size() << " bytes";
  }
}

TEST(PdfFile, TrailingGarbageAfterTheEnd) {
  OpenedFixture f("trailing_garbage.pdf");
  ASSERT_TRUE(f.file.IsValid());
  ASSERT_NE(f.file.Trailer(), nullptr);
  EXPECT_EQ(f.SyntaxOf(5), "36");
}

TEST(PdfFile, TheLastStartxrefWins) {
  OpenedFixture f("several_startxref.pdf");
  ASSERT_NE(f.file.Trailer(), nullptr);
  // The table comes from the section that the last startxref names.
  EXPECT_EQ(f.file.Table()->Count(), 7);
  EXPECT_EQ(f.SyntaxOf(5), "36");
}

TEST(PdfFile, IncrementalUpdate) {
  OpenedFixture f("incremental.pdf");
  ASSERT_NE(f.file.Trailer(), nullptr);
  EXPECT_EQ(f.TrailerInt(kNameSize), 8) << "the newest trailer is kept";
  EXPECT_EQ(f.file.Table()->Count(), 8);
  // The update's version wins; the freed object loads as null; the new one loads.
  Obj page(f.Load(3));
  PdfDict* d = PdfObject::ResolveAsDict(page.get());
  ASSERT_NE(d, nullptr);
  PdfRect* box = PdfObject::ResolveAsRect(d->Get(&kNameMediaBox));
  ASSERT_NE(box, nullptr);
  EXPECT_DOUBLE_EQ(box->X2(), 300.0);
  EXPECT_EQ(f.SyntaxOf(6), "null");
  EXPECT_EQ(f.SyntaxOf(7), "(new object)");
  EXPECT_EQ(f.SyntaxOf(1), "<<\r/Type /Catalog \r/Pages 2 0 R \r>>");
  // The free list: entry 0 names 6, which names nothing after it.
  EXPECT_EQ(f.file.Table()->Entry(0)->countOrNext, 6);
  EXPECT_EQ(f.file.Table()->Entry(6)->position, kXrefFree);
  EXPECT_EQ(f.file.Trailer()->XrefOffset() > 0, true);
}

TEST(PdfFile, ObjectAtTheWrongOffset) {
  OpenedFixture f("wrong_offset.pdf");
  ASSERT_NE(f.file.Trailer(), nullptr);
  // The number in the object's header is compared with the one asked for. Without that, object 5's
  // value would be returned as object 4.
  EXPECT_EQ(f.SyntaxOf(4), "null") << "the entry points at object 5's header";
  EXPECT_EQ(f.SyntaxOf(5), "36");
}

// A /Prev that leads back or is negative ends the chain without failing the file: what was read up
// to then is kept, and the objects load as usual.
TEST(PdfFile, PrevChainsThatComeBackEnd) {
  for (const char* name : {"prev_loop.pdf", "prev_self.pdf", "prev_negative.pdf"}) {
    OpenedFixture f(name);
    ASSERT_TRUE(f.file.IsValid()) << name;
    ASSERT_NE(f.file.Trailer(), nullptr) << name;
    EXPECT_EQ(f.file.Table()->Count(), 7) << name;
    EXPECT_EQ(f.SyntaxOf(1), "<<\r/Type /Catalog \r/Pages 2 0 R \r>>") << name;
    EXPECT_EQ(f.SyntaxOf(5), "36") << name;
  }
}

TEST(PdfFile, BrokenSubsections) {
  struct {
    // The outcome depends on whether the reader still gets to the trailer. A negative or
    // overflowing header stops it and the file does not open, while a count that is merely too
    // large is cut and reading goes on.
    const char* name;
    bool trailer;  // the chain step still succeeds
    int entries;   // table size afterwards
  } cases[] = {
      {"subsection_negative_first.pdf", false, 0}, {"subsection_negative_count.pdf", false, 0},
      {"subsection_overflow.pdf", false, 0},       {"subsection_huge_first.pdf", false, 0},
      {"subsection_huge_count.pdf", true, -1},  // cut to what the file can hold
      {"subsection_short.pdf", true, 9},        // ends at "trailer"
  };
  for (const auto& c : cases) {
    OpenedFixture f(c.name);
    // Without its trailer the file does not open.
    EXPECT_EQ(f.file.IsValid(), c.trailer) << c.name;
    EXPECT_EQ(f.file.Trailer() != nullptr, c.trailer) << c.name;
    // The table exists even when the file did not open, so it may be asked for its count.
    ASSERT_NE(f.file.Table(), nullptr) << c.name;
    if (c.entries >= 0) {
      EXPECT_EQ(f.file.Table()->Count(), c.entries) << c.name;
    } else {
      // The exact size depends on the length of the fixture, so only a bound is checked.
      EXPECT_LT(f.file.Table()->Count(), 1000) << c.name;
    }
    if (c.trailer) {
      EXPECT_EQ(f.SyntaxOf(5), "36") << c.name;
    }
  }
}

TEST(PdfFile, CrossReferenceStreamsAreNotReadAndSaySo) {
  OpenedFixture f("xref_stream.pdf");
  EXPECT_FALSE(f.file.IsValid());
  // A status of its own, so a caller can tell a file of an unsupported form from a damaged one.
  EXPECT_EQ(f.file.OpenStatus(), PdfOpenStatus::kXrefStream);
  EXPECT_EQ(f.file.Trailer(), nullptr);
  EXPECT_EQ(f.SyntaxOf(1), "null");
}

TEST(PdfFile, Headers) {
  {
    OpenedFixture f("header_letter.pdf");
    EXPECT_TRUE(f.file.IsValid());
    // A version that cannot be read as a number becomes 0.0 and does not keep the file from
    // opening.
    EXPECT_DOUBLE_EQ(f.file.Header()->version, 0.0);
    EXPECT_NE(f.file.Trailer(), nullptr);
  }
  {
    OpenedFixture f("header_lowercase.pdf");
    EXPECT_FALSE(f.file.IsValid());
    EXPECT_EQ(f.file.OpenStatus(), PdfOpenStatus::kNoHeader);
    EXPECT_EQ(f.file.Trailer(), nullptr);
  }
  {
    OpenedFixture f("empty.pdf");
    EXPECT_FALSE(f.file.IsValid());
  }
  {
    // A header but no table: nothing could be found in it.
    OpenedFixture f("no_startxref.pdf");
    EXPECT_FALSE(f.file.IsValid());
    EXPECT_EQ(f.file.OpenStatus(), PdfOpenStatus::kDamaged);
    EXPECT_EQ(f.file.Trailer(), nullptr);
  }
  {
    OpenedFixture f("does-not-exist.pdf");
    EXPECT_FALSE(f.stream.Ok());
    // The file object can be built on a stream that failed to open; it is then invalid and gives
    // null objects.
    EXPECT_FALSE(f.file.IsValid());
    EXPECT_EQ(f.SyntaxOf(1), "null");
  }
  {
    // A null stream is allowed as well, with the same result.
    PdfFile none(nullptr, 0);
    EXPECT_FALSE(none.IsValid());
    Obj o(none.LoadObject(1));
    EXPECT_EQ(o->Type(), kPdfTypeNull);
  }
  // The header alone is read, but without a table the file does not open.
  for (const char* text : {"%PDF-1.7\n", "%PDF-2.0", "%PDF-1.4.9 x"}) {
    MemoryFile m(text);
    EXPECT_FALSE(m.file.IsValid()) << text;
    EXPECT_EQ(m.file.OpenStatus(), PdfOpenStatus::kDamaged) << text;
    // The header has its own flag, which stays true although the file as a whole is not valid.
    EXPECT_EQ(m.file.Header()->valid, -1) << text;
  }
  MemoryFile seven("%PDF-1.7\n");
  EXPECT_DOUBLE_EQ(seven.file.Header()->version, 1.7);
  MemoryFile junk("junk%PDF-1.4");
  EXPECT_FALSE(junk.file.IsValid()) << "the header must stand at offset 0";
  EXPECT_EQ(junk.file.OpenStatus(), PdfOpenStatus::kNoHeader);
}

TEST(PdfFile, StreamLengthsThatComeBackToTheirStream) {
  OpenedFixture f("length_loop.pdf");
  ASSERT_NE(f.file.Trailer(), nullptr);
  for (int n : {7, 8, 9, 10, 59}) {
    Obj o(f.Load(n));
    ASSERT_EQ(o->Kind(), kPdfKindStream) << n;
    // -1 stands for a length that could not be found because /Length led back to its own stream.
    // Object 59 gets to a number in the end and has 5.
    std::int32_t expected = n == 59 ? 5 : -1;
    EXPECT_EQ(static_cast<PdfStream*>(o.get())->Length(), expected) << n;
  }
  // Through references: the cache ends up holding the stream itself, never
  // the null of the load that came back to it.
  PdfReference* r = new PdfReference(&f.file, 7, 0);
  // Takes over the reference made with new and releases it when the test ends.
  Obj holder(r);
  PdfObject* target = r->Resolve();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->Kind(), kPdfKindStream);
  EXPECT_EQ(f.file.GetCached(7), target);
}

TEST(PdfFile, DeeplyNestedObjects) {
  OpenedFixture f("deep_nesting.pdf");
  ASSERT_NE(f.file.Trailer(), nullptr);
  for (int n : {7, 8, 9}) {
    Obj o(f.Load(n));
    // What comes back is left open; the load only has to return an object instead of running out
    // of stack.
    ASSERT_NE(o, nullptr) << n;
  }
  // The trouble stays with the nested objects, and a later load from the same file works.
  EXPECT_EQ(f.SyntaxOf(10), "(still here)");
}

TEST(PdfFile, NestedLoadsKeepTheOuterObjectsId) {
  // Object 1's stream length is object 2; the strings after it in the same
  // array must still carry object 1's id.
  std::string bytes =
      pdftest::BuildPdf({{1, "[<< /Length 2 0 R >> (after)]"},
                         {2, "4"},
                         {3, "[<< /Length 2 0 R >>\nstream\nabcd\nendstream (x)]"}});
  MemoryFile m(bytes);
  ASSERT_NE(m.file.Trailer(), nullptr);
  Obj o(m.file.LoadObject(1));
  PdfArray* a = PdfObject::ResolveAsArray(o.get());
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->Count(), 2);
  EXPECT_EQ(a->Item(1)->ObjectNumber(), 1);
  Obj three(m.file.LoadObject(3));
  PdfArray* b = PdfObject::ResolveAsArray(three.get());
  ASSERT_NE(b, nullptr);
  // Only the first item is fixed here; what follows "endstream" inside the array is left open.
  ASSERT_GE(b->Count(), 1);
  ASSERT_EQ(b->Item(0)->Kind(), kPdfKindStream);
  EXPECT_EQ(static_cast<PdfStream*>(b->Item(0))->Length(), 4);
}

TEST(PdfFile, FractionalNumbersInSubsectionsAreTruncated) {
  std::string bytes = pdftest::BuildPdf({{1, "(one)"}, {2, "(two)"}});
  // Rewrite the subsection header "0 3" as "0.0 3.9".
  std::string::size_type at = bytes.find("xref\n0 3\n");
  // If BuildPdf laid the table out differently, the replacement below would have no place to go.
  ASSERT_NE(at, std::string::npos);
  // 9 is the length of "xref\n0 3\n". The new text is 4 bytes longer, but the objects lie before
  // it, so their offsets in the table still hold.
  bytes.replace(at, 9, "xref\n0.0 3.9\n");
  // The startxref offset is unchanged: the section starts before the edit.
  MemoryFile m(bytes);
  ASSERT_NE(m.file.Trailer(), nullptr);
  // 3.9 is cut to 3: entries 0, 1 and 2.
  EXPECT_EQ(m.file.Table()->Count(), 3);
  Obj two(m.file.LoadObject(2));
  EXPECT_EQ(Syntax(two.get()), "(two)");
}

TEST(PdfFile, PrevThatIsNoNumberEndsTheChain) {
  std::string bytes = pdftest::BuildPdf({{1, "(one)"}}, "/Root 1 0 R /Prev (12)");
  MemoryFile m(bytes);
  ASSERT_NE(m.file.Trailer(), nullptr);
  // 0 means that no earlier section is left to read.
  EXPECT_EQ(m.file.XrefOffset(), 0);
  Obj one(m.file.LoadObject(1));
  EXPECT_EQ(Syntax(one.get()), "(one)");
}

TEST(PdfFile, StartxrefOutsideTheFile) {
  // Past the end, negative, no number at all, and 0, which is inside the file but has the header
  // there and not a table.
  for (const char* bad : {"999999", "-5", "0", "abc"}) {
    std::string bytes = pdftest::BuildPdf({{1, "(one)"}});
    std::string::size_type sx = bytes.rfind("startxref\n");
    // Everything before the last startxref is kept, so the offset is the only thing wrong with the
    // file.
    bytes = bytes.substr(0, sx) + "startxref\n" + bad + "\n%%EOF\n";
    MemoryFile m(bytes);
    EXPECT_FALSE(m.file.IsValid()) << bad;
    // The header was found, so the status is kDamaged and not kNoHeader.
    EXPECT_EQ(m.file.OpenStatus(), PdfOpenStatus::kDamaged) << bad;
    EXPECT_EQ(m.file.Trailer(), nullptr) << bad;
  }
}

TEST(PdfFile, EncryptedFilesWaitForAPassword) {
  std::string bytes =
      pdftest::BuildPdf({{1, "<< /Type /Catalog >>"},
                         {2,
                          "<< /Filter /Standard /V 1 /R 2 /O (0123456789012345678901234567890123) "
                          "/U (0123456789012345678901234567890123) /P -4 >>"}},
                        "/Root 1 0 R /Encrypt 2 0 R /ID [(abc) (abc)]");
  MemoryFile m(bytes);
  EXPECT_FALSE(m.file.IsValid());
  // No rights until a password passes; the plain file above reports 0xfffc.
  EXPECT_EQ(m.file.Permissions(), 0u);
  // Unlike a damaged file, this one keeps its trailer while it is not valid.
  ASSERT_NE(m.file.Trailer(), nullptr);
  // Objects still load, and are not cached.
  PdfReference* r = new PdfReference(&m.file, 1, 0);
  Obj holder(r);
  ASSERT_NE(PdfObject::ResolveAsDict(r), nullptr);
  // Nothing loaded before the password passes stays behind, so later loads start afresh.
  EXPECT_EQ(m.file.GetCached(1), nullptr);
}

}  // namespace
