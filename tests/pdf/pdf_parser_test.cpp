/*
 * Checks the two parsers that turn PDF tokens into objects. PdfParser builds plain objects and
 * leaves "1 0 R" as two numbers and a keyword, while PdfDocumentParser folds such runs into
 * references, four numbers into a rectangle, and dictionaries into streams or typed classes. A
 * test either sets up stream, tokenizer and parser by hand or uses ParsePlain and ParseDocument.
 * Makers for functions, fonts and font descriptors are registered globally, so one fixture
 * installs fakes before its tests and removes them afterwards.
 */
#include "pdf/syntax/pdf_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_document_parser.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_reference.h"
#include "pdf/syntax/pdf_stream.h"
#include "pdf/syntax/pdf_tokenizer.h"
#include "pdf/syntax/pdf_typed.h"
#include "pdf/syntax/pdf_typed_factory.h"
#include "tests/pdf/pdf_test_util.h"

using pdftest::MemoryStream;
using pdftest::Obj;
using pdftest::ParseDocument;
using pdftest::ParsePlain;
using pdftest::Syntax;
using pdftest::TextOf;

namespace {

// Types of an array's items, e.g. "int real name string bool null".
std::string ItemKinds(const PdfObject* o) {
  // The cast is unchecked, so callers have to pass an array.
  const PdfArray* a = static_cast<const PdfArray*>(o);
  std::string out;
  for (int i = 0; i < a->Count(); ++i) {
    const PdfObject* item = a->Item(i);
    if (!out.empty()) out += ' ';
    switch (item->Type()) {
      case kPdfTypeNull:
        out += "null";
        break;
      case kPdfTypeBoolean:
        out += "bool";
        break;
      case kPdfTypeNumber:
        out += static_cast<const PdfNumber*>(item)->IsInteger() ? "int" : "real";
        break;
      case kPdfTypeString:
        out += "string";
        break;
      case kPdfTypeName:
        out += "name";
        break;
      case kPdfTypeKeyword:
        out += "keyword";
        break;
      case kPdfTypeArray:
        // A rectangle reports the array type and a stream the dictionary type, so the kind is
        // needed to tell them from the plain forms.
        out += item->Kind() == kPdfKindRect ? "rect" : "array";
        break;
      case kPdfTypeDict:
        out += item->Kind() == kPdfKindStream ? "stream" : "dict";
        break;
      case kPdfTypeBase:
        out += item->Kind() == kPdfKindReference ? "ref" : "base";
        break;
      default:
        out += "?";
    }
  }
  return out;
}

// ---- the plain parser ----

TEST(PdfParser, ArrayOfEveryKind) {
  Obj a = ParsePlain("[1 2.5 /N (s) true null]");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->Type(), kPdfTypeArray);
  EXPECT_EQ(ItemKinds(a.get()), "int real name string bool null");
  EXPECT_EQ(Syntax(a.get()), "[ 1 2.5 /N (s) true null ]");
}

TEST(PdfParser, AnyTokenThatGivesNoObjectEndsTheLevel) {
  MemoryStream stream("[1 2 >> 3] << /A 1 ] /B");
  PdfTokenizer tokenizer(&stream);
  PdfParser parser(&tokenizer);
  Obj a(parser.ParseObject());
  EXPECT_EQ(Syntax(a.get()), "[ 1 2 ]");
  Obj three(parser.ParseObject());
  EXPECT_EQ(Syntax(three.get()), "3");
  // Null does not mean the end of the data here: parsing goes on with the dictionary that follows.
  // In the last check of this test it does.
  EXPECT_EQ(parser.ParseObject(), nullptr);  // the ]
  Obj d(parser.ParseObject());
  EXPECT_EQ(TextOf(d.get()), "<</A, 1>>");  // "]" ends a dictionary too
  Obj b(parser.ParseObject());
  EXPECT_EQ(TextOf(b.get()), "/B");
  EXPECT_EQ(parser.ParseObject(), nullptr);
}

struct DictCase {
  std::string input;
  std::string text;
};

class PdfParserDict : public ::testing::TestWithParam<DictCase> {};

TEST_P(PdfParserDict, Reads) {
  Obj d = ParsePlain(GetParam().input);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(TextOf(d.get()), GetParam().text) << GetParam().input;
}

// Data that ends early closes the open levels, so "<< /A [1 2" still gives a complete array inside
// a complete dictionary.
INSTANTIATE_TEST_SUITE_P(
    Table, PdfParserDict,
    ::testing::Values(DictCase{"<< /A >>", "<</A, Null>>"},
                      DictCase{"<< /A 1 /A 2 >>", "<</A, 2>>"},  // the later value wins
                      DictCase{"<< 1 2 >>", "<<1, 2>>"},         // any object can be a key
                      DictCase{"<<", "<<>>"}, DictCase{"<< /A [1 2", "<</A, [1, 2]>>"},
                      DictCase{"<< /K << /L (x) >> >>", "<</K, <</L, (x)>>>>"}));

TEST(PdfParser, LastKeyWithoutValueGetsNull) {
  Obj d = ParsePlain("<< /A 1 /B >>");
  PdfDict* dict = PdfObject::ResolveAsDict(d.get());
  ASSERT_NE(dict, nullptr);
  // The key without a value still counts as an entry. Get returns a PdfNull object for it, whereas
  // an absent key gives a null pointer.
  EXPECT_EQ(dict->EntryCount(), 2);
  Obj b(new PdfName(pdftest::Str("/B")));
  ASSERT_NE(dict->Get(b.get()), nullptr);
  EXPECT_EQ(dict->Get(b.get())->Type(), kPdfTypeNull);
}

TEST(PdfParser, ArrayAtTheEndOfTheData) {
  Obj a = ParsePlain("[1 (two) /three");
  EXPECT_EQ(ItemKinds(a.get()), "int string name");
}

TEST(PdfParser, KeywordsAreCaseSensitive) {
  EXPECT_EQ(ParsePlain("True")->Type(), kPdfTypeKeyword);
  EXPECT_EQ(ParsePlain("true")->Type(), kPdfTypeBoolean);
  EXPECT_EQ(ParsePlain("NULL")->Type(), kPdfTypeKeyword);
  // These characters give no object at all, unlike an unknown word, which becomes a keyword.
  EXPECT_EQ(ParsePlain("~"), nullptr);
  EXPECT_EQ(ParsePlain("{"), nullptr);
}

TEST(PdfParser, StampsTheCurrentId) {
  Obj d = ParsePlain("<< /A [1 /N kw << /B 2 >>] /S (text) >>", 7, 0);
  PdfDict* dict = static_cast<PdfDict*>(d.get());
  EXPECT_EQ(dict->ObjectNumber(), 7);
  EXPECT_EQ(dict->Generation(), 0);
  PdfArray* a = PdfObject::ResolveAsArray(dict->Get(Obj(new PdfName(pdftest::Str("/A"))).get()));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ObjectNumber(), 7);
  for (int i = 0; i < a->Count(); ++i) EXPECT_EQ(a->Item(i)->ObjectNumber(), 7) << i;
  PdfObject* s = dict->Get(Obj(new PdfName(pdftest::Str("/S"))).get());
  ASSERT_NE(s, nullptr);
  // The document parser differs here: it stamps strings too, as StringsCarryTheCurrentId checks.
  EXPECT_EQ(s->ObjectNumber(), -1) << "the plain parser leaves strings unstamped";
  EXPECT_EQ(s->Generation(), -1);
}

TEST(PdfParser, DropObjectsBeyondTheList) {
  MemoryStream stream("1 2 3");
  PdfTokenizer tokenizer(&stream);
  PdfParser parser(&tokenizer);
  parser.Next();
  parser.Next();
  EXPECT_EQ(parser.ObjectCount(), 2);
  // Dropping more than the list holds just empties it. FirstObject then finds no entry and reads
  // the next object itself, which is the 3 that the two Next calls left unread.
  parser.DropObjects(5);
  EXPECT_EQ(parser.ObjectCount(), 0);
  EXPECT_EQ(Syntax(parser.FirstObject()), "3");
}

TEST(PdfParser, NestedListsKeepTheOuterEntries) {
  MemoryStream stream("1 2");
  PdfTokenizer tokenizer(&stream);
  PdfParser parser(&tokenizer);
  parser.Next();
  // PushList sets the current list aside and starts an empty one. PopList discards the inner list
  // and brings the outer one back, so FirstObject gives 1 again and does not read further.
  ASSERT_TRUE(parser.PushList());
  EXPECT_EQ(parser.ObjectCount(), 0);
  parser.Next();
  EXPECT_EQ(Syntax(parser.FirstObject()), "2");
  parser.PopList();
  EXPECT_EQ(Syntax(parser.FirstObject()), "1");
  // Saved lists left behind are dropped with the parser.
  ASSERT_TRUE(parser.PushList());
  parser.Next();
}

TEST(PdfParser, NestingIsCapped) {
  // Far deeper than any file: parsing ends without exhausting the stack.
  const int depth = 50000;
  std::string deep = std::string(depth, '[') + "1" + std::string(depth, ']');
  MemoryStream stream(deep);
  PdfTokenizer tokenizer(&stream);
  PdfParser parser(&tokenizer);
  int objects = 0;
  for (;;) {
    PdfObject* o = parser.ParseObject();
    // Null also comes from a token that gives no object, such as a surplus "]", so the token kind
    // has to decide whether the data is over.
    if (o == nullptr) {
      if (tokenizer.Kind() == kPdfTokenEnd) break;
      continue;
    }
    ++objects;
    // No array holds more levels than the cap.
    int levels = 0;
    // Following the first item is enough, since each level of this input holds just the next array
    // or the 1.
    for (PdfObject* p = o; p != nullptr && p->Type() == kPdfTypeArray;
         p = static_cast<PdfArray*>(p)->Item(0)) {
      ++levels;
    }
    EXPECT_LE(levels, PdfParser::kMaxDepth);
    // ParseObject hands over a reference, and no Obj holds it here.
    o->Release();
  }
  EXPECT_GT(objects, 0);

  std::string dicts;
  // The dictionaries are never closed, so the end of the data has to finish those still open.
  for (int i = 0; i < depth; ++i) dicts += "<</A";
  Obj d = ParsePlain(dicts);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Type(), kPdfTypeDict);
}

// ---- the document parser ----

struct FoldCase {
  std::string input;
  std::string kinds;   // ItemKinds of the parsed array
  std::string syntax;  // its file syntax
};

class DocumentParserFolding : public ::testing::TestWithParam<FoldCase> {};

// Kinds and syntax are both checked because syntax alone proves little: "1 0 R" is written the
// same whether it is one reference or two numbers and a keyword, and a rectangle looks like a
// plain array.
TEST_P(DocumentParserFolding, Folds) {
  const FoldCase& c = GetParam();
  Obj a = ParseDocument(c.input);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->Type(), kPdfTypeArray) << c.input;
  EXPECT_EQ(ItemKinds(a.get()), c.kinds) << c.input;
  EXPECT_EQ(Syntax(a.get()), c.syntax) << c.input;
}

// In "[1 2 3 0 R]" the first two numbers stay numbers and only 3 0 R folds. A rectangle needs four
// direct numbers: three stay an array, and "[0 0 612 5 0 R]" has four items after folding, but the
// last is a reference. ItemKinds reports what is inside the outer array, so rectangles are tested
// one level down.
INSTANTIATE_TEST_SUITE_P(
    Table, DocumentParserFolding,
    ::testing::Values(FoldCase{"[1 0 R 2 0 R]", "ref ref", "[ 1 0 R 2 0 R ]"},
                      FoldCase{"[1 2 3 0 R]", "int int ref", "[ 1 2 3 0 R ]"},
                      FoldCase{"[1 0]", "int int", "[ 1 0 ]"},
                      FoldCase{"[1.5 0 R]", "real int keyword", "[ 1.5 0 R ]"},
                      // The look-ahead is folded too: a reference after a dictionary, and
                      // no reference to 3 from 3.5.
                      FoldCase{"[<< /A 1 >> 2 0 R]", "dict ref", "[ <<\r/A 1 \r>> 2 0 R ]"},
                      FoldCase{"[1 2 3.5 0 R]", "int int real int keyword", "[ 1 2 3.5 0 R ]"},
                      FoldCase{"[<< >> [0 0 1 1] 7 0 R]", "dict rect ref",
                               "[ <<\r\r>> [ 0 0 1 1 ] 7 0 R ]"},
                      FoldCase{"[1 [0 0 1 1]]", "int rect", "[ 1 [ 0 0 1 1 ] ]"},
                      FoldCase{"[1 2 [0 0 1 1]]", "int int rect", "[ 1 2 [ 0 0 1 1 ] ]"},
                      FoldCase{"[1 2 << >> 3 0 R]", "int int dict ref", "[ 1 2 <<\r\r>> 3 0 R ]"},
                      FoldCase{"[1 R]", "int keyword", "[ 1 R ]"},
                      FoldCase{"[0 0 612 792]", "int int int int", "[ 0 0 612 792 ]"},
                      FoldCase{"[[0 0 612 792]]", "rect", "[ [ 0 0 612 792 ] ]"},
                      FoldCase{"[[0 0 612 5 0 R]]", "array", "[ [ 0 0 612 5 0 R ] ]"},
                      FoldCase{"[[1 2 3]]", "array", "[ [ 1 2 3 ] ]"},
                      FoldCase{"[[1 2 3 4.5]]", "rect", "[ [ 1 2 3 4.5 ] ]"}));

TEST(DocumentParser, RectanglesAnswerTheirCorners) {
  Obj d = ParseDocument("<< /MediaBox [0 0 612.5 792] >>");
  PdfDict* dict = PdfObject::ResolveAsDict(d.get());
  ASSERT_NE(dict, nullptr);
  // The rectangle keeps the array type, so code that expects an array can still take it. The third
  // number is X2 and the fourth Y2.
  PdfRect* r = PdfObject::ResolveAsRect(dict->Get(&kNameMediaBox));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Kind(), kPdfKindRect);
  EXPECT_EQ(r->Type(), kPdfTypeArray);
  EXPECT_DOUBLE_EQ(r->X2(), 612.5);
  EXPECT_DOUBLE_EQ(r->Y2(), 792.0);
  EXPECT_EQ(TextOf(r), "[0, 0, 612.500000, 792]{R}");
}

// The /Subtype name picks the type, and /Square falls to kPdfAnnotOther. /Open counts for /Text
// and /Popup, with -1 for true; the link, free text and square rows also carry /Open true and
// still answer 0.
TEST(DocumentParser, Annotations) {
  struct {
    const char* input;
    int type;
    int open;
  } cases[] = {
      {"<< /Type /Annot /Subtype /Text /Open true >>", kPdfAnnotText, -1},
      {"<< /Type /Annot /Subtype /Text >>", kPdfAnnotText, 0},
      {"<< /Type /Annot /Subtype /Popup /Open true >>", kPdfAnnotPopup, -1},
      {"<< /Type /Annot /Subtype /Link /Open true >>", kPdfAnnotLink, 0},
      {"<< /Type /Annot /Subtype /FreeText /Open true >>", kPdfAnnotFreeText, 0},
      {"<< /Type /Annot /Subtype /Square /Open true >>", kPdfAnnotOther, 0},
  };
  for (const auto& c : cases) {
    Obj o = ParseDocument(c.input);
    PdfAnnot* annot = PdfObject::ResolveAsAnnot(o.get());
    ASSERT_NE(annot, nullptr) << c.input;
    EXPECT_EQ(annot->AnnotType(), c.type) << c.input;
    EXPECT_EQ(annot->IsOpen(), c.open) << c.input;
  }
  // Without a subtype name the dictionary stays plain.
  Obj plain = ParseDocument("<< /Type /Annot /Subtype 3 >>");
  EXPECT_EQ(plain->Kind(), kPdfKindPlain);
}

// /S picks the style: S is 1, D 2, B 3, I 4 and U 5. Another letter, or a string in place of the
// name, gives 0, but the dictionary is still a border style. The width is cut toward zero, -3.9 to
// -3, and is 0 when /W is missing or not a number.
TEST(DocumentParser, BorderStyles) {
  struct {
    const char* input;
    int style;
    int width;
  } cases[] = {
      {"<< /Type /Border /S /D /W 2.7 >>", 2, 2}, {"<< /Type /Border /S /S /W 1 >>", 1, 1},
      {"<< /Type /Border /S /B >>", 3, 0},        {"<< /Type /Border /S /I /W -3.9 >>", 4, -3},
      {"<< /Type /Border /S /U /W (2) >>", 5, 0}, {"<< /Type /Border /S /Q >>", 0, 0},
      {"<< /Type /Border /S (D) >>", 0, 0},
  };
  for (const auto& c : cases) {
    Obj o = ParseDocument(c.input);
    PdfBorderStyle* bs = PdfObject::ResolveAsBorderStyle(o.get());
    ASSERT_NE(bs, nullptr) << c.input;
    EXPECT_EQ(bs->Style(), c.style) << c.input;
    EXPECT_EQ(bs->Width(), c.width) << c.input;
  }
}

TEST(DocumentParser, PlainDictionariesStayPlain) {
  // The font and function rows stay plain because no makers are registered outside the
  // TypedFactory fixture. One left behind by another test could type them and break this test.
  for (const char* input :
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Size 3 /Root 1 0 R >>", "<< /Kids [] /Count 0 >>",
        "<< /Type /Font /Subtype /Type1 >>", "<< /Type 5 >>", "<< /S /GoTo /D [1 0 R /Fit] >>",
        "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"}) {
    Obj o = ParseDocument(input);
    ASSERT_NE(o, nullptr) << input;
    EXPECT_EQ(o->Type(), kPdfTypeDict) << input;
    EXPECT_EQ(o->Kind(), kPdfKindPlain) << input;
  }
  // Encodings are typed without a registered maker.
  Obj e = ParseDocument("<< /Type /Encoding /Differences [32 /space] >>");
  EXPECT_NE(PdfObject::ResolveAsEncodingDict(e.get()), nullptr);
}

// A stand-in for a typed class of an upper layer: a dictionary copy that
// answers a kind of its own and can be made invalid.
class FakeTyped : public PdfDict {
 public:
  // Copying d gives the typed object a dictionary of its own. valid_ is inherited from the base;
  // zero makes the factory drop the object and keep the plain dictionary.
  FakeTyped(const PdfDict& d, std::int16_t kind, bool valid) : PdfDict(d), kind_(kind) {
    if (!valid) valid_ = 0;
  }
  std::int16_t Kind() const override { return kind_; }

 private:
  std::int16_t kind_;
};

// Makers are registered as plain functions without state of their own, so the count has to be
// global.
int gMakerCalls = 0;

PdfObject* MakeFunction(PdfDict* d, SeekableInputStream*, const std::uint8_t*) {
  // Counted before the check, so the number tells how often the factory asked, not how often it
  // got an object.
  ++gMakerCalls;
  PdfNumber* type = PdfObject::ResolveAsNumber(d->Get(&kNameFunctionType));
  if (type == nullptr) return nullptr;
  // The type 99 is this test's own choice for an object marked invalid, so that refusal by null
  // and refusal by an invalid result are both covered.
  return new FakeTyped(*d, kPdfKindFunction, type->IntValue() != 99);
}

PdfObject* MakeFont(PdfDict* d) {
  PdfName* subtype = PdfObject::ResolveAsName(d->Get(&kNameSubtype));
  if (subtype == nullptr || !subtype->Equals(&kNameType1)) return nullptr;
  return new FakeTyped(*d, kPdfKindFontDict, true);
}

PdfObject* MakeDescriptor(PdfDict* d) {
  // An object is made in either case, but without /Flags it is marked invalid.
  return new FakeTyped(*d, kPdfKindFontDescriptor, d->Get(&kNameFlags) != nullptr);
}

class TypedFactory : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPdfFunctionMaker(MakeFunction);
    RegisterPdfFontDictMaker(MakeFont);
    RegisterPdfFontDescriptorMaker(MakeDescriptor);
    gMakerCalls = 0;
  }
  void TearDown() override {
    // Passing null takes a maker out again. Registration would otherwise outlive the fixture and
    // reach tests that expect plain dictionaries.
    RegisterPdfFunctionMaker(nullptr);
    RegisterPdfFontDictMaker(nullptr);
    RegisterPdfFontDescriptorMaker(nullptr);
  }
};

TEST_F(TypedFactory, RegisteredMakersTypeDictionaries) {
  struct {
    const char* input;
    int kind;
  } cases[] = {
      {"<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>", kPdfKindFunction},
      {"<< /FunctionType 99 >>", kPdfKindPlain},  // an invalid result is dropped
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", kPdfKindFontDict},
      {"<< /Type /Font /Subtype /Type42 >>", kPdfKindPlain},  // no result
      {"<< /Type /FontDescriptor /Flags 32 >>", kPdfKindFontDescriptor},
      {"<< /Type /FontDescriptor >>", kPdfKindPlain},  // invalid
      {"<< /Type /Catalog >>", kPdfKindPlain},
  };
  for (const auto& c : cases) {
    Obj o = ParseDocument(c.input);
    ASSERT_NE(o, nullptr) << c.input;
    EXPECT_EQ(o->Kind(), c.kind) << c.input;
    EXPECT_EQ(o->Type(), kPdfTypeDict) << c.input;
  }
  // The table has seven dictionaries and each one asks at least once, fonts and the catalog
  // included.
  EXPECT_GE(gMakerCalls, 7) << "the function maker is tried on every dictionary";
}

// A stream with /FunctionType stays a stream: the function maker is not asked,
// so that every caller that wants a stream gets one.
TEST_F(TypedFactory, FunctionStreamsStayStreams) {
  for (const char* input :
       {"<< /FunctionType 4 /Domain [0 1] /Range [0 1] /Length 9 >> stream\r\n{ 2 mul "
        "}\r\nendstream",
        "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 /Length 2 >> "
        "stream\r\nab\r\nendstream"}) {
    gMakerCalls = 0;
    Obj o = ParseDocument(input);
    ASSERT_NE(o, nullptr) << input;
    EXPECT_EQ(o->Kind(), kPdfKindStream) << input;
    EXPECT_NE(PdfStream::FromObject(o.get()), nullptr) << input;
    // Zero calls show that the parser knows a stream follows before it types the dictionary,
    // rather than dropping a function it made too early.
    EXPECT_EQ(gMakerCalls, 0) << input;
  }
}

TEST_F(TypedFactory, NestedDictionariesAreTypedAtEveryDepth) {
  Obj o = ParseDocument("[<< /Res << /F << /Type /Font /Subtype /Type1 >> >> >>]");
  PdfArray* a = PdfObject::ResolveAsArray(o.get());
  ASSERT_NE(a, nullptr);
  PdfDict* outer = PdfObject::ResolveAsDict(a->Item(0));
  // The temporary Obj owns the key until the end of the full expression, which is long enough
  // because the key serves only this lookup.
  PdfDict* res = PdfObject::ResolveAsDict(outer->Get(Obj(new PdfName(pdftest::Str("/Res"))).get()));
  ASSERT_NE(res, nullptr);
  PdfObject* font = res->Get(Obj(new PdfName(pdftest::Str("/F"))).get());
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Kind(), kPdfKindFontDict);
}

TEST(DocumentParser, StreamsWithoutAFileHaveNoData) {
  Obj o = ParseDocument("<< /Length 3 >> stream\r\nabc\r\nendstream");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->Kind(), kPdfKindStream);
  PdfStream* s = static_cast<PdfStream*>(o.get());
  EXPECT_FALSE(s->HasData());
  EXPECT_EQ(s->Open(), 0);
  EXPECT_EQ(TextOf(o.get()), "<</Length, 3>>stream");
  // File syntax covers the dictionary alone, while the display text marks the stream with a
  // trailing word.
  EXPECT_EQ(Syntax(o.get()), "<<\r/Length 3 \r>>");
}

TEST(DocumentParser, StringsCarryTheCurrentId) {
  MemoryStream stream("[(a) <FEFF0042>]");
  PdfTokenizer tokenizer(&stream);
  PdfDocumentParser parser(nullptr, nullptr);
  parser.SetTokenizer(&tokenizer);
  // Both have to be set before FirstObject, since objects are stamped while they are read.
  parser.currentNumber_ = 4;
  parser.currentGeneration_ = 2;
  // The parser keeps the object it returns here, so the test must not release it.
  PdfArray* a = PdfObject::ResolveAsArray(parser.FirstObject());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Item(0)->ObjectNumber(), 4);
  EXPECT_EQ(a->Item(0)->Generation(), 2);
  PdfString* utf16 = PdfObject::ResolveAsString(a->Item(1));
  ASSERT_NE(utf16, nullptr);
  EXPECT_TRUE(utf16->IsUtf16());
  // The FEFF mark tells the encoding and is not part of the text; 0042 remains, which is B.
  EXPECT_EQ(pdftest::Show(*utf16), "B");
}

TEST(DocumentParser, RunsOfNumbersFoldWhereTheyEnd) {
  // A long run of numbers, then references: each look-ahead is folded in turn.
  std::string input = "[";
  // The numbers 0 to 99 fill items 0 to 99 and two references follow, which makes 102. A number
  // may start a reference, so 99 5 0 has to be passed over before 5 0 R folds.
  for (int i = 0; i < 100; ++i) input += std::to_string(i) + " ";
  input += "5 0 R 6 0 R]";
  Obj a = ParseDocument(input);
  PdfArray* arr = PdfObject::ResolveAsArray(a.get());
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->Count(), 102);
  EXPECT_EQ(arr->Item(99)->Type(), kPdfTypeNumber);
  EXPECT_EQ(arr->Item(100)->Kind(), kPdfKindReference);
  EXPECT_EQ(arr->Item(100)->ObjectNumber(), 5);
  EXPECT_EQ(arr->Item(101)->ObjectNumber(), 6);
}

}  // namespace
