/*
 * Checks how the PDF object types compare, hash, print, copy and count references. Objects are
 * built by hand or read with ParsePlain and held in an Obj, which takes over the reference that
 * new gives. Two text forms are kept apart: TextOf gives a display text, while Syntax gives the
 * file form, which a table parses again and compares with the original object. The named constants
 * are shared by the whole test program, so a test that changes their counts has to restore them.
 */
#include "pdf/syntax/pdf_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/warnings.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_operand_stack.h"
#include "pdf/syntax/pdf_reference.h"
#include "tests/pdf/pdf_test_util.h"

using pdftest::Obj;
using pdftest::ParsePlain;
using pdftest::Syntax;
using pdftest::TextOf;

namespace {

// The new name carries one reference that the caller has to own, so wrap the result in an Obj.
PdfName* Name(const char* text) { return new PdfName(pdftest::Str(text)); }

TEST(PdfObjectModel, IntegerAndRealAreDifferentObjects) {
  Obj one(new PdfNumber(1));
  Obj oneReal(new PdfNumber(1.0));
  EXPECT_FALSE(one->Equals(oneReal.get()));
  EXPECT_NE(one->Hash(), oneReal->Hash());
  Obj other(new PdfNumber(1));
  EXPECT_TRUE(one->Equals(other.get()));
  EXPECT_EQ(one->Hash(), other->Hash());

  // Conversion to an integer cuts toward zero: -2.7 gives -2, where rounding down would give -3.
  PdfNumber negative(-2.7);
  EXPECT_EQ(negative.IntValue(), -2);
  EXPECT_DOUBLE_EQ(negative.RealValue(), -2.7);
  EXPECT_FALSE(negative.IsInteger());
  negative.MakeStatic();
}

// Characters beyond one byte are written as their UTF-8 bytes, each escaped;
// a surrogate pair is one character and a lone surrogate U+FFFD.
TEST(PdfObjectModel, WideNameCharactersWrittenAsEscapedUtf8) {
  // U+00E9 fits in one byte and is written as #E9, not as its UTF-8 pair C3 A9. The euro sign
  // becomes E2 82 AC, the surrogate pair F0 9F 98 80, and the lone D800 at the end EF BF BD.
  const std::u16string text = u"/A\u00e9\u20ac\U0001F600\xD800";
  Obj name(new PdfName(String(text.c_str(), static_cast<std::int32_t>(text.size()), 0)));
  EXPECT_EQ(Syntax(name.get()), "/A#E9#E2#82#AC#F0#9F#98#80#EF#BF#BD");
}

// Fixed hash values make a change of formula show up even if equal objects still hash alike. For
// null, the shift by 26 keeps six bits: -1 shifted left by 5 leaves 100000, the type adds 1, and
// 100001 moved up gives 0x84000000.
TEST(PdfObjectModel, HashFormulas) {
  // ((valid << 5) | type) << 26 with both sign-extended; a true hashes with
  // every bit set; numbers carry the integer flag in bits 25 to 31.
  EXPECT_EQ(PdfObject::BaseHash(-1, kPdfTypeNull), 0x84000000u);
  Obj yes(new PdfBoolean(-1));
  EXPECT_EQ(yes->Hash(), 0xFFFFFFFFu);
  Obj no(new PdfBoolean(0));
  EXPECT_EQ(no->Hash(), PdfObject::BaseHash(-1, kPdfTypeBoolean));
  // 0x12345 loses its 0x10000 bit and leaves 0x2345 in the low part, so a number's hash cannot
  // stand in for its value.
  Obj number(new PdfNumber(0x12345));
  EXPECT_EQ(number->Hash(), 0xFE000000u | 0x2345u);
  // A real lacks the integer flag and contributes its whole part, here 2.
  Obj real(new PdfNumber(2.5));
  EXPECT_EQ(real->Hash(), PdfObject::BaseHash(-1, kPdfTypeNumber) | 2u);
  // Strings and names: the String hash of the text in the low 15 bits.
  Obj name(Name("/A"));
  EXPECT_EQ(name->Hash(), PdfObject::BaseHash(-1, kPdfTypeName) | (String::HashOf(u"/A") & 0x7FFF));
  // A constant caches the same value.
  EXPECT_EQ(kNameType.Hash(), Obj(Name("/Type"))->Hash());
}

TEST(PdfObjectModel, EqualityByTypeAndValue) {
  Obj name(Name("/Type"));
  Obj string(new PdfString(pdftest::Str("/Type")));
  EXPECT_FALSE(name->Equals(string.get())) << "name and string differ by type";
  EXPECT_FALSE(string->Equals(name.get()));
  Obj r1(new PdfKeyword(pdftest::Str("R")));
  Obj r2(new PdfKeyword(pdftest::Str("R")));
  EXPECT_TRUE(r1->Equals(r2.get()));
  EXPECT_TRUE(r1->Equals(&kKeywordR));
  Obj null1(new PdfNull());
  Obj null2(new PdfNull());
  EXPECT_TRUE(null1->Equals(null2.get()));
  EXPECT_FALSE(null1->Equals(nullptr));

  // Zeros inside strings count: the texts differ after the zero unit.
  const char16_t a[] = {u'a', 0, u'b'};
  const char16_t b[] = {u'a', 0, u'c'};
  // The length is passed as 3 because a zero-terminated read would stop after the first unit and
  // find both texts equal.
  Obj sa(new PdfString(a, 3, false));
  Obj sb(new PdfString(b, 3, false));
  EXPECT_FALSE(sa->Equals(sb.get()));
}

TEST(PdfObjectModel, ContainerEquality) {
  Obj d1(new PdfDict());
  Obj d2(new PdfDict());
  EXPECT_TRUE(d1->Equals(d2.get())) << "two empty dictionaries are equal";
  Obj a1 = ParsePlain("[1 2]");
  Obj a2 = ParsePlain("[1 2 3]");
  Obj a3 = ParsePlain("[1 2]");
  EXPECT_FALSE(a1->Equals(a2.get()));
  EXPECT_TRUE(a1->Equals(a3.get()));

  // A copy has its entries in other places of its chains; it is still equal.
  Obj many = ParsePlain("<< /A 1 /B 2 /C 3 /D 4 /AA 5 /BB 6 /CC 7 /Aa 8 /aA 9 /Type /X >>");
  ASSERT_EQ(many->Type(), kPdfTypeDict);
  Obj copy(new PdfDict(*static_cast<PdfDict*>(many.get())));
  EXPECT_TRUE(copy->Equals(many.get()));
  EXPECT_TRUE(many->Equals(copy.get()));
  // Entry count and keys match those of many; only the value of /Type differs, so the comparison
  // has to reach the values.
  Obj other = ParsePlain("<< /A 1 /B 2 /C 3 /D 4 /AA 5 /BB 6 /CC 7 /Aa 8 /aA 9 /Type /Y >>");
  EXPECT_FALSE(other->Equals(many.get()));
}

// Display text is not file syntax: it capitalises Null and True, gives reals six decimals and
// separates with commas. The input "(a)b)" shows as "(a)" because the first unmatched parenthesis
// ends the string.
TEST(PdfObjectModel, DisplayText) {
  EXPECT_EQ(TextOf(Obj(new PdfNull()).get()), "Null");
  EXPECT_EQ(TextOf(Obj(new PdfBoolean(-1)).get()), "True");
  EXPECT_EQ(TextOf(Obj(new PdfNumber(0.5)).get()), "0.500000");
  EXPECT_EQ(TextOf(Obj(new PdfNumber(-17)).get()), "-17");
  EXPECT_EQ(TextOf(ParsePlain("(a)b)").get()), "(a)");
  EXPECT_EQ(TextOf(ParsePlain("[1 /N (s)]").get()), "[1, /N, (s)]");
  EXPECT_EQ(TextOf(ParsePlain("<< /K 1 >>").get()), "<</K, 1>>");
  Obj ref(new PdfReference(nullptr, 12, 0));
  EXPECT_EQ(TextOf(ref.get()), "REF 12");
  PdfOperandStack stack;
  stack.MakeStatic();
  EXPECT_EQ(TextOf(&stack), "***stack***");
}

struct SyntaxCase {
  std::string input;   // parsed with the plain parser
  std::string syntax;  // what ToSyntax writes
};

class ObjectSyntax : public ::testing::TestWithParam<SyntaxCase> {};

// Reading back guards the type as well as the text: a real written without its point would return
// as an integer, and the two are unequal objects.
TEST_P(ObjectSyntax, WritesAndReadsBack) {
  const SyntaxCase& c = GetParam();
  Obj o = ParsePlain(c.input);
  ASSERT_NE(o, nullptr);
  std::string written = Syntax(o.get());
  EXPECT_EQ(written, c.syntax) << "input: " << c.input;
  // What is written reads back as an equal object.
  Obj again = ParsePlain(written);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(o->Equals(again.get())) << written;
}

// Octal 777 is 0x01FF, too large for one byte, so that string is written as UTF-16 behind the FEFF
// mark. The bytes 376 377 000 A are FE FF 00 41, the same mark followed by an A. A slash inside a
// name has to stay #2F, since a bare one would start another name.
const SyntaxCase kSyntaxCases[] = {
    {"null", "null"},
    {"true", "true"},
    {"false", "false"},
    {"-17", "-17"},
    {"0.5", "0.5"},
    {"-0.5", "-0.5"},
    {"612.0", "612.0"},  // still a real
    {"3.", "3.0"},
    {"0.0000001", "0.0000001"},
    {"123456.789", "123456.789"},
    {"0.1", "0.1"},
    {"/Type", "/Type"},
    {"/A#20B#23C", "/A#20B#23C"},
    {"/A#2Fb", "/A#2Fb"},
    {"/x#80#FF", "/x#80#FF"},
    {"/A#28#29#3C#3E#5B#5D#7B#7D#25", "/A#28#29#3C#3E#5B#5D#7B#7D#25"},
    {"12abc", "12abc"},  // a malformed number keeps its form
    // Numbers beyond the 32-bit range go back exactly as they were written.
    {"2147483647", "2147483647"},
    {"-2147483648", "-2147483648"},
    {"3000000000", "3000000000"},
    {"+2147483648", "+2147483648"},
    {"[4294967296 9999999999]", "[ 4294967296 9999999999 ]"},
    {"3000000000.5", "3000000000.5"},
    {"-3000000000.50", "-3000000000.50"},
    {"340282346638528859811704183484516925440.0", "340282346638528859811704183484516925440.0"},
    {"(a\\nb\\))", "(a\\nb\\))"},
    {"(\\r\\t\\b\\f\\\\\\()", "(\\r\\t\\b\\f\\\\\\()"},
    {"(\\000\\001\\177\\200\\377)", "(\\000\\001\\177\\200\\377)"},
    {"<FEFF00410042263A>", "<FEFF00410042263A>"},  // read as UTF-16: written as UTF-16
    {"(\\376\\377\\000A)", "<FEFF0041>"},
    {"(\\777)", "<FEFF01FF>"},  // a unit above 255 is never cut to one byte
    {"<414243>", "(ABC)"},
    {"obj", "obj"},
    {"[0 0 612 792]", "[ 0 0 612 792 ]"},
    {"[]", "[ ]"},
    {"[[1] (x) << /A /B >>]", "[ [ 1 ] (x) <<\r/A /B \r>> ]"},
    {"<< >>", "<<\r\r>>"},
};

INSTANTIATE_TEST_SUITE_P(Table, ObjectSyntax, ::testing::ValuesIn(kSyntaxCases));

// The line break comes on top of the space after the item, not in its place, and sixteen items do
// not reach it.
TEST(PdfObjectModel, ArrayOf17NumbersBreaksAfterTheSeventeenth) {
  Obj a = ParsePlain("[0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16]");
  EXPECT_EQ(Syntax(a.get()), "[ 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 \r]");
  Obj b = ParsePlain("[0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15]");
  EXPECT_EQ(Syntax(b.get()).find('\r'), std::string::npos);
}

TEST(PdfObjectModel, DictionarySyntaxFollowsTheMapOrder) {
  // Built by hand: the plain parser does not fold references.
  PdfDict* dict = new PdfDict();
  Obj holder(dict);
  Obj two(new PdfReference(nullptr, 2, 0));
  Obj catalogName(Name("/Catalog"));
  dict->Put(&kNameType, catalogName.get());
  dict->Put(&kNamePages, two.get());
  // One carriage return follows the opening marks, one stands between entries and one precedes the
  // closing marks, which is why an empty dictionary has two in a row.
  EXPECT_EQ(Syntax(dict), "<<\r/Type /Catalog \r/Pages 2 0 R \r>>");
}

TEST(PdfObjectModel, ConstantsAreImmortal) {
  // A thousand releases would destroy an ordinary object, but a constant starts high enough, at
  // kStaticCount, to stay alive. The AddRef loop gives back what was taken, because other tests
  // share the same constant.
  std::uint32_t before = kNameType.RefCount();
  for (int i = 0; i < 1000; ++i) kNameType.Release();
  EXPECT_EQ(kNameType.RefCount(), before - 1000);
  for (int i = 0; i < 1000; ++i) kNameType.AddRef();
  EXPECT_EQ(pdftest::Show(kNameType), "/Type");

  {
    // Stored as a key in a new dictionary that then dies.
    Obj dict(new PdfDict());
    Obj value(new PdfNumber(1));
    static_cast<PdfDict*>(dict.get())->Put(&kNameCount, value.get());
    // Storing the key takes exactly one reference. The comparison holds only while nothing else in
    // the program keeps this constant.
    EXPECT_EQ(kNameCount.RefCount(), RefCounted::kStaticCount + 1);
  }
  EXPECT_EQ(kNameCount.RefCount(), RefCounted::kStaticCount);
  EXPECT_EQ(pdftest::Show(kNameCount), "/Count");
}

// The match is by exact text, case included: /Xobject does not equal /XObject. Changing one letter
// of a constant changes which keys it finds.
TEST(PdfObjectModel, ConstantsMatchOnlyTheirExactText) {
  struct {
    PdfName* constant;
    const char* text;
    const char* lookalike;
  } cases[] = {
      {&kNameMitterlimit, "/Mitterlimit", "/Miterlimit"},
      {&kNameFlateness, "/Flateness", "/Flatness"},
      {&kNameStandartEncoding, "/StandartEncoding", "/StandardEncoding"},
      {&kNameXobject, "/Xobject", "/XObject"},
      {&kNameInline, "/In-line", "/Inline"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pdftest::Show(*c.constant), c.text);
    Obj same(Name(c.text));
    Obj other(Name(c.lookalike));
    EXPECT_TRUE(c.constant->Equals(same.get())) << c.text;
    EXPECT_FALSE(c.constant->Equals(other.get())) << c.text;
  }
  EXPECT_EQ(pdftest::Show(kParamBisPerComponent), "/BisPerComponent");
  EXPECT_EQ(pdftest::Show(kKeywordStream), "stream");
  EXPECT_EQ(kKeywordR.Type(), kPdfTypeKeyword);
}

// The constant and the parsed key are separate objects, so lookup has to go by content and not by
// address.
TEST(PdfObjectModel, LookupWithAConstantFindsAParsedKey) {
  Obj dict = ParsePlain("<< /Type /Page /Count 3 >>");
  PdfDict* d = PdfObject::ResolveAsDict(dict.get());
  ASSERT_NE(d, nullptr);
  PdfName* type = PdfObject::ResolveAsName(d->Get(&kNameType));
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(type->Equals(&kNamePage));
  EXPECT_EQ(d->Get(&kNameKids), nullptr);
  // A key that is not a name is looked up like any other and finds nothing.
  Obj one(new PdfNumber(1));
  EXPECT_EQ(d->Get(one.get()), nullptr);
}

TEST(PdfObjectModel, PutTakesAndGivesReferences) {
  Obj dict(new PdfDict());
  PdfDict* d = static_cast<PdfDict*>(dict.get());
  Obj key(Name("/K"));
  Obj v1(new PdfNumber(1));
  Obj v2(new PdfNumber(2));
  ASSERT_TRUE(d->Put(key.get(), v1.get()));
  EXPECT_EQ(key->RefCount(), 2u);
  EXPECT_EQ(v1->RefCount(), 2u);
  Obj sameKey(Name("/K"));
  ASSERT_TRUE(d->Put(sameKey.get(), v2.get()));
  EXPECT_EQ(d->EntryCount(), 1);
  EXPECT_EQ(v1->RefCount(), 1u) << "the replaced value lost its reference";
  EXPECT_EQ(sameKey->RefCount(), 1u) << "the stored key stays";
  // Get lends the value without adding a reference: v2 is back at 1 after Remove although nothing
  // releases this result.
  EXPECT_EQ(d->Get(sameKey.get()), v2.get());
  EXPECT_TRUE(d->Remove(key.get()));
  EXPECT_EQ(key->RefCount(), 1u);
  EXPECT_EQ(v2->RefCount(), 1u);
  EXPECT_EQ(d->EntryCount(), 0);
}

TEST(PdfObjectModel, FreeMemoryEndsOnCycles) {
  // A node whose kids point back through /Parent, linked directly.
  PdfDict* parent = new PdfDict();
  PdfDict* kid = new PdfDict();
  PdfArray* kids = new PdfArray();
  // Once linked, each object has two references, its own from new and one from its holder: kids
  // holds kid, parent holds kids, and kid holds parent. FreeMemory has to get through this ring
  // without going round forever.
  kids->Append(kid);
  parent->Put(&kNameKids, kids);
  kid->Put(&kNameParent, parent);
  EXPECT_EQ(parent->FreeMemory(-1), 0);
  EXPECT_EQ(kid->FreeMemory(0), 0);
  // Break the cycle so that everything goes.
  kid->Remove(&kNameParent);
  // These calls drop the references from new. The last one brings parent to zero, which lets go of
  // kids and through it kid.
  kids->Release();
  kid->Release();
  parent->Release();
}

TEST(PdfObjectModel, SetIdStampsTreesButNotReferenceTargets) {
  Obj dict = ParsePlain("<< /A [1 (s)] /B << /C 2 >> >>");
  PdfDict* d = static_cast<PdfDict*>(dict.get());
  // A reference's object number is its target, here 9. Stamping it like the other children would
  // make it point to object 5.
  Obj ref(new PdfReference(nullptr, 9, 0));
  d->Put(&kNameRoot, ref.get());
  d->SetId(5, 1, true);
  EXPECT_EQ(d->ObjectNumber(), 5);
  PdfArray* a = PdfObject::ResolveAsArray(d->Get(Obj(Name("/A")).get()));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Item(1)->ObjectNumber(), 5);
  EXPECT_EQ(a->Item(1)->Generation(), 1);
  EXPECT_EQ(ref->ObjectNumber(), 9) << "a reference keeps the number it points to";
  d->SetId(6, 0, false);
  EXPECT_EQ(a->ObjectNumber(), 5) << "without the flag only the object itself";
}

// A cast returns the same pointer on a type match and null otherwise. A reference without a
// document resolves to nothing, so callers have to check for null.
TEST(PdfObjectModel, ResolvingCasts) {
  Obj number(new PdfNumber(3));
  EXPECT_EQ(PdfObject::ResolveAsNumber(number.get()), number.get());
  EXPECT_EQ(PdfObject::ResolveAsName(number.get()), nullptr);
  EXPECT_EQ(PdfObject::ResolveAsDict(nullptr), nullptr);
  Obj dangling(new PdfReference(nullptr, 4, 0));
  EXPECT_EQ(PdfObject::ResolveAsNumber(dangling.get()), nullptr);
  Obj unnumbered(new PdfReference(nullptr, -1, -1));
  EXPECT_EQ(unnumbered->Resolve(), nullptr);
}

TEST(PdfObjectModel, CopiesKeepIdAndText) {
  Obj s = ParsePlain("<FEFF0041>", 3, 0);
  PdfString copy(*static_cast<PdfString*>(s.get()));
  copy.MakeStatic();
  EXPECT_TRUE(copy.Equals(s.get()));
  EXPECT_TRUE(copy.IsUtf16());
  Obj arr = ParsePlain("[1 2]", 8, 0);
  PdfArray arrCopy(*static_cast<PdfArray*>(arr.get()));
  arrCopy.MakeStatic();
  EXPECT_EQ(arrCopy.ObjectNumber(), 8);
  // The array copy shares its items: Item(0) now has two holders, so a change to it would show in
  // both arrays. The source array itself gains no reference.
  EXPECT_EQ(arr->RefCount(), 1u);
  EXPECT_EQ(static_cast<PdfArray*>(arr.get())->Item(0)->RefCount(), 2u);
}

TEST(PdfOperandStack, TypedPops) {
  PdfOperandStack* stack = new PdfOperandStack();
  Obj holder(stack);
  {
    WarningCollector w;
    EXPECT_EQ(stack->PopInt(), 0);
    EXPECT_EQ(stack->PopReal(), 0.0);
    EXPECT_EQ(w.Count(), 2u) << "a missing number is never read as 0 in silence";
  }
  EXPECT_EQ(stack->PopName(), nullptr);
  Obj n(new PdfNumber(2.5));
  Obj name(Name("/F1"));
  // With n pushed twice, around the name, it has three references. PopInt takes the top one and
  // cuts 2.5 to 2.
  stack->Push(n.get());
  stack->Push(name.get());
  stack->Push(n.get());
  EXPECT_EQ(stack->PopInt(), 2);
  PdfName* popped = stack->PopName();
  ASSERT_EQ(popped, name.get());
  // PopName passes the stack's reference to the caller, who has to release it.
  popped->Release();
  EXPECT_EQ(stack->PopName(), nullptr) << "a number is no name; it is released";
  EXPECT_EQ(n->RefCount(), 1u);
  EXPECT_EQ(stack->Type(), kPdfTypeOperandStack);
}

}  // namespace
