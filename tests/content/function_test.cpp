// PDF functions: the sampled, exponential and stitching kinds, the calculator,
// and inputs built to make them loop, overflow or trap.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/function/pdf_calculator_function.h"
#include "content/function/pdf_function.h"
#include "foundation/ref.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/string_input_stream.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_document_parser.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_parser.h"
#include "pdf/syntax/pdf_stream.h"
#include "pdf/syntax/pdf_tokenizer.h"
#include "pdf/syntax/pdf_typed_factory.h"
#include "tests/content/content_test_util.h"

namespace {

// Eval returns this as a one-element vector, so a failing case goes through the same size and
// value comparison as a successful one. No table expects it as a real output.
constexpr double kNoValue = -12345.0;  // marks "evaluation fails" in tables

// Uses the plain parser, so a function dictionary comes back as an ordinary dictionary and the
// test itself decides when to turn it into a function. ParseTyped is the counterpart that makes
// functions while parsing.
Ref<PdfObject> ParsePlainObject(const std::string& text) {
  MemoryStream stream(text.data(), std::uint32_t(text.size()));
  PdfTokenizer tokenizer(&stream);
  PdfParser parser(&tokenizer);
  return Ref<PdfObject>(parser.ParseObject());
}

// A function from dictionary entries and, when `data` is given, a stream
// holding those bytes (the /Length is added).
Ref<PdfFunction> Make(const std::string& entries, const std::string* data = nullptr) {
  std::string text = "<< " + entries;
  if (data != nullptr) text += " /Length " + std::to_string(data->size());
  text += " >>";
  Ref<PdfObject> dict = ParsePlainObject(text);
  // Text that does not parse to a dictionary yields the same null as a refused function, so a
  // typing mistake in a "refused" table would pass unnoticed.
  if (!dict || dict->Type() != kPdfTypeDict) return Ref<PdfFunction>();
  // Without data the function gets a null stream. That is enough for types 2 and 3, while types 0
  // and 4 must refuse, as their tests check.
  if (data == nullptr) {
    return Ref<PdfFunction>(
        PdfFunction::Create(static_cast<PdfDict*>(dict.get()), nullptr, nullptr));
  }
  // This stream is gone when Make returns, but the function is evaluated afterwards. Samples or
  // program text therefore have to be taken in during Create.
  MemoryStream file(data->data(), std::uint32_t(data->size()));
  return Ref<PdfFunction>(PdfFunction::Create(static_cast<PdfDict*>(dict.get()), &file, nullptr));
}

// The data string is passed by address, so even an empty one would count as a stream rather than
// as a plain dictionary.
Ref<PdfFunction> MakeSampled(const std::string& entries, const std::string& data) {
  return Make("/FunctionType 0 " + entries, &data);
}

// Evaluates; kNoValue alone when the evaluation fails.
std::vector<double> Eval(const PdfFunction* f, std::vector<double> in) {
  DoubleVector inputs;
  for (double v : in) inputs.Push(v);
  DoubleVector outputs;
  // Evaluate answers 0 for failure. The outputs are not looked at then, so partial results never
  // reach a comparison.
  if (f->Evaluate(inputs, outputs) == 0) return {kNoValue};
  return std::vector<double>(outputs.Items(), outputs.Items() + outputs.Count());
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want,
                const std::string& what) {
  // The size check must be fatal, because the loop indexes both vectors by the size of the first.
  // It leaves only this helper, so the calling test goes on with its next case. The tolerance is
  // absolute: near 1e300 neighbouring doubles lie much further apart than 1e-9, so there the
  // values have to be equal.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 1e-9) << what << " #" << i;
}

// ---- type 2 ----

TEST(ExponentialFunction, TableOfEntriesAndInputs) {
  // The result is C0 + x^N * (C1 - C0) for each output, and the longer of /C0 and /C1 sets the
  // number of outputs. Missing or bad elements count as 0 in /C0 and 1 in /C1: [(a) 3] with [5]
  // becomes {0, 3} and {5, 1}, which at x = 1 gives {5, 1}. With /N 2 and /C1 [4], 0.5 gives 0.25
  // * 4 = 1.
  struct Case {
    const char* entries;
    double input;
    std::vector<double> want;
  } cases[] = {
      {"/Domain [0 1] /N 1", 0.25, {0.25}},
      {"/Domain [0 1] /N 1 /C0 [0] /C1 [1 0.5 0.25]", 1.0, {1, 0.5, 0.25}},
      {"/Domain [0 1] /N 1 /C0 [0] /C1 [1 0.5 0.25]", 0.0, {0, 0, 0}},
      {"/Domain [0 1] /N 1", 1.7, {1}},                           // input clipped
      {"/Domain [0 1] /N 2 /C1 [4]", 0.5, {1}},                   // x^N
      {"/Domain [0 1] /N 1 /C1 [2] /Range [0 1 0]", 1.0, {2}},    // odd range: no clipping
      {"/Domain [0 1] /N 1 /C1 [2] /Range [0 (x)]", 1.0, {2}},    // bad element: no clipping
      {"/Domain [0 1] /N 1 /C1 [2] /Range [0 0.5]", 1.0, {0.5}},  // output clipped
      {"/Domain [0 1] /N 1 /C0 [(a) 3] /C1 [5]", 1.0, {5, 1}},    // bad element takes its default
      {"/Domain [1 0] /N 1", 0.3, {0}},                           // lo > hi: every value becomes hi
  };
  for (const Case& c : cases) {
    Ref<PdfFunction> f = Make(std::string("/FunctionType 2 ") + c.entries);
    ASSERT_TRUE(f) << c.entries;
    ExpectNear(Eval(f.get(), {c.input}), c.want, c.entries);
  }
}

TEST(ExponentialFunction, RefusedDictionaries) {
  // In order: no /N, a domain for two inputs, a domain without a full pair, a string in the
  // domain, no domain, the types 1 and 5, and a type given as a name. The entries not named are
  // well formed, so each row tests a single refusal.
  for (const char* entries :
       {"/FunctionType 2 /Domain [0 1]", "/FunctionType 2 /Domain [0 1 0 1] /N 1",
        "/FunctionType 2 /Domain [0] /N 1", "/FunctionType 2 /Domain [0 (1)] /N 1",
        "/FunctionType 2 /N 1", "/FunctionType 1 /Domain [0 1] /N 1",
        "/FunctionType 5 /Domain [0 1] /N 1", "/FunctionType /Two /Domain [0 1] /N 1"}) {
    EXPECT_FALSE(Make(entries)) << entries;
  }
}

TEST(ExponentialFunction, AnswersFunctionKindAndItsClassType) {
  // The type is written as the real 2.0 on purpose: it must be accepted and still be reported as
  // the integer 2.
  Ref<PdfFunction> f = Make("/FunctionType 2.0 /Domain [0 1] /N 1");
  ASSERT_TRUE(f);
  // Type() keeps answering "dictionary" after the conversion, so code that handles dictionaries
  // still works on a function; Kind() is what tells them apart.
  EXPECT_EQ(f->Type(), kPdfTypeDict);
  EXPECT_EQ(f->Kind(), kPdfKindFunction);
  EXPECT_EQ(f->FunctionType(), 2);
  EXPECT_NE(f->Get(&kNameN), nullptr) << "the dictionary's entries stay readable";
  // One input is needed and none is given, so the evaluation has to fail rather than read a
  // missing value.
  EXPECT_EQ(Eval(f.get(), {}), std::vector<double>{kNoValue});
}

// ---- type 0 ----

TEST(SampledFunction, TableOfSamplesAndInputs) {
  // The length is given because the first byte is zero; built from the bare literal, the string
  // would end there and be empty.
  const std::string ramp("\x00\xff", 2);
  // An input is clipped to its domain, mapped through /Encode onto 0 to Size - 1 and rounded to
  // one sample, with no interpolation. For Size 2, 0.49 picks index 0 and 0.5 picks index 1.
  // /Encode [1 0] reverses the order, so input 0 reads the byte 255 and gives 1, while the
  // incomplete /Encode [1] is ignored and input 0 reads sample 0.
  struct Case {
    const char* entries;
    // Samples are packed from the high bit down and may cross bytes. The bytes AB CD EF at 12 bits
    // are ABC = 2748 and DEF = 3567. The byte 1B at 2 bits is 0, 1, 2, 3, and A5 at 1 bit is 1 0 1
    // 0 0 1 0 1, so index 2 reads 1 and index 3 reads 0.
    std::string data;
    std::vector<double> input;
    // A sample is scaled from its full bit range to /Decode, which defaults to /Range; the ranges
    // 65535, 4095 and 16777215 therefore show the raw sample. With Size [2 2] the index is x + 2 *
    // y: {1, 0} reads byte 1, which is 20, and {0, 1} reads byte 2, which is 30. With two outputs,
    // point 1 starts at sample 2 and gives {3, 4}.
    std::vector<double> want;
  } cases[] = {
      // nearest sample, halves up
      {"/Size [2] /Domain [0 1] /Range [0 1] /BitsPerSample 8", ramp, {0.49}, {0}},
      {"/Size [2] /Domain [0 1] /Range [0 1] /BitsPerSample 8", ramp, {0.5}, {1}},
      {"/Size [2] /Domain [0 1] /Range [0 1] /BitsPerSample 8", ramp, {-3}, {0}},
      {"/Size [2] /Domain [0 1] /Range [0 1] /BitsPerSample 8 /Encode [1 0]", ramp, {0}, {1}},
      {"/Size [2] /Domain [0 1] /Range [0 1] /BitsPerSample 8 /Encode [1]", ramp, {0}, {0}},
      {"/Size [2] /Domain [0 1] /Range [0 1] /BitsPerSample 8 /Decode [1 0]", ramp, {1}, {0}},
      {"/Size [2] /Domain [0 1] /Range [0 0.5] /BitsPerSample 8", ramp, {1}, {0.5}},
      // an empty domain pair always takes index 0
      {"/Size [2] /Domain [0 0] /Range [0 1] /BitsPerSample 8", ramp, {0}, {0}},
      {"/Size [1] /Domain [0 1] /Range [0 65535] /BitsPerSample 16", "\x12\x34", {0}, {4660}},
      {"/Size [2] /Domain [0 1] /Range [0 4095] /BitsPerSample 12", "\xAB\xCD\xEF", {0}, {2748}},
      {"/Size [2] /Domain [0 1] /Range [0 4095] /BitsPerSample 12", "\xAB\xCD\xEF", {1}, {3567}},
      {"/Size [1] /Domain [0 1] /Range [0 1] /BitsPerSample 32", "\xff\xff\xff\xff", {0}, {1}},
      {"/Size [1] /Domain [0 1] /Range [0 16777215] /BitsPerSample 24",
       "\x01\x02\x03",
       {0},
       {66051}},
      {"/Size [8] /Domain [0 7] /Range [0 1] /BitsPerSample 1", "\xA5", {2}, {1}},
      {"/Size [8] /Domain [0 7] /Range [0 1] /BitsPerSample 1", "\xA5", {3}, {0}},
      {"/Size [4] /Domain [0 3] /Range [0 3] /BitsPerSample 2", "\x1B", {2}, {2}},
      // the first input varies fastest; two outputs per point
      {"/Size [2 2] /Domain [0 1 0 1] /Range [0 255] /BitsPerSample 8",
       "\x0a\x14\x1e\x28",
       {1, 0},
       {20}},
      {"/Size [2 2] /Domain [0 1 0 1] /Range [0 255] /BitsPerSample 8",
       "\x0a\x14\x1e\x28",
       {0, 1},
       {30}},
      {"/Size [2] /Domain [0 1] /Range [0 255 0 255] /BitsPerSample 8",
       "\x01\x02\x03\x04",
       {1},
       {3, 4}},
      // wrong input count
      {"/Size [2] /Domain [0 1] /Range [0 1] /BitsPerSample 8", ramp, {0, 0}, {kNoValue}},
  };
  for (const Case& c : cases) {
    Ref<PdfFunction> f = MakeSampled(c.entries, c.data);
    ASSERT_TRUE(f) << c.entries;
    EXPECT_EQ(f->FunctionType(), 0);
    ExpectNear(Eval(f.get(), c.input), c.want, c.entries);
  }
}

TEST(SampledFunction, RefusedDictionaries) {
  const std::string two("\x00\xff", 2);
  // Unlike type 2, a sampled function cannot do without a correct /Range, since it sets the number
  // of outputs and so the amount of data. Two samples of 8 bits need 2 bytes, which is why the
  // first row with its single byte is short.
  struct Case {
    const char* entries;
    std::string data;
  } cases[] = {
      {"/Size [2] /Domain [0 1] /Range [0 1] /BitsPerSample 8", std::string("\x00", 1)},  // short
      {"/Size [2] /Domain [0 1] /Range [0 1 0] /BitsPerSample 8", two},  // odd range
      {"/Size [2] /Domain [0 1] /Range [0 (1)] /BitsPerSample 8", two},  // bad range element
      {"/Size [2] /Domain [0 1] /BitsPerSample 8", two},                 // no range
      {"/Size [2] /Domain [0 1] /Range [0 1] /BitsPerSample 3", two},
      {"/Size [2] /Domain [0 1] /Range [0 1]", two},
      {"/Size [2 2] /Domain [0 1] /Range [0 1] /BitsPerSample 8", two},  // m sizes wanted
      {"/Size [0] /Domain [0 1] /Range [0 1] /BitsPerSample 8", two},
      {"/Size [-4] /Domain [0 1] /Range [0 1] /BitsPerSample 8", two},
      {"/Size [2] /Range [0 1] /BitsPerSample 8", two},  // no domain
  };
  for (const Case& c : cases) EXPECT_FALSE(MakeSampled(c.entries, c.data)) << c.entries;
  EXPECT_FALSE(Make("/FunctionType 0 /Size [2] /Domain [0 1] /Range [0 1] /BitsPerSample 8"))
      << "a plain dictionary has no samples";
}

TEST(SampledFunction, HostileSizesAreRefusedBeforeAllocating) {
  // In 32 bits 65536 x 65537 would wrap to 65536 and look harmless, and 4096 x 4096 is 16777216
  // samples without any wrap. Both must stop at the cap. A million samples pass the cap and are
  // then refused by comparing them with the 2 bytes at hand, hence the other warning.
  struct Case {
    const char* entries;
    WarningCode warning;
  } cases[] = {
      // 65536 x 65537 overflows 32 bits: the product is taken in 64 bits
      {"/Size [65536 65537] /Domain [0 1 0 1] /Range [0 1]", WarningCode::kBudgetCap},
      {"/Size [4096 4096] /Domain [0 1 0 1] /Range [0 1]", WarningCode::kBudgetCap},
      {"/Size [2147483647] /Domain [0 1] /Range [0 1 0 1 0 1]", WarningCode::kBudgetCap},
      // below the cap, but unfiltered data of 2 bytes cannot hold a million samples
      {"/Size [1000000] /Domain [0 1] /Range [0 1]", WarningCode::kStreamTooLarge},
  };
  for (const Case& c : cases) {
    // A new collector for each case, so that a warning from one row cannot satisfy the check of
    // the next.
    WarningCollector warnings;
    EXPECT_FALSE(MakeSampled(std::string(c.entries) + " /BitsPerSample 8", "\x01\x02"))
        << c.entries;
    EXPECT_TRUE(warnings.Has(c.warning)) << c.entries;
  }
}

// ---- type 3 ----

// Parses through the document parser, which types nested dictionaries too.
Ref<PdfObject> ParseTyped(const std::string& text) {
  // Has to come before parsing: it is what makes the document parser turn function dictionaries
  // into PdfFunction objects.
  PdfFunction::RegisterWithParser();
  MemoryStream stream(text.data(), std::uint32_t(text.size()));
  PdfTokenizer tokenizer(&stream);
  PdfDocumentParser parser(nullptr, nullptr);
  parser.SetTokenizer(&tokenizer);
  PdfObject* o = parser.FirstObject();
  // Share adds a reference of the caller's own, where the plain constructor takes over one that
  // already exists. The object then outlives the local parser.
  return Ref<PdfObject>::Share(o);
}

// The two functions give results from 0 to 1 and from 10 to 11, so a result shows which of them
// was selected and what input it received.
const char* const kLow = "<< /FunctionType 2 /Domain [0 1] /N 1 /C0 [0] /C1 [1] >>";
const char* const kHigh = "<< /FunctionType 2 /Domain [0 1] /N 1 /C0 [10] /C1 [11] >>";

TEST(StitchingFunction, IntervalsAndEncoding) {
  Ref<PdfObject> o =
      ParseTyped(std::string("<< /FunctionType 3 /Domain [0 1] /Range [0 1] /Functions [") + kLow +
                 kHigh + "] /Bounds [0.5] /Encode [0 1 0 1] >>");
  ASSERT_TRUE(o);
  ASSERT_EQ(o->Kind(), kPdfKindFunction);
  auto* f = static_cast<PdfFunction*>(o.get());
  EXPECT_EQ(f->FunctionType(), 3);
  // The input is clipped to the domain, its interval is found, and its place there is mapped
  // through the /Encode pair. 0.4999 lies in [0 0.5) and becomes 0.4999 / 0.5 = 0.9998. 0.75 lies
  // in [0.5 1] and becomes 0.25 / 0.5 = 0.5, which the second function turns into 10 + 0.5 = 10.5.
  struct {
    double input;
    double want;
  } cases[] = {
      {0.4999, 0.9998},  // f0, 0.4999 mapped onto [0 1]
      {0.5, 10},         // an inner bound belongs to the interval above
      {0.75, 10.5},      // reaches f1 as 0.5
      {1.0, 11},         // the domain max lies in the last interval
      {7.0, 11},         // clipped first
      {-1.0, 0},
  };
  // No clipping to the stitching function's own /Range: 10.5 stays.
  for (const auto& c : cases) ExpectNear(Eval(f, {c.input}), {c.want}, std::to_string(c.input));
  // Item(0) is the array's own entry, so the test shares it instead of taking over the array's
  // reference.
  Ref<PdfObject> sub =
      Ref<PdfObject>::Share(PdfObject::ResolveAsArray(f->Get(&kNameFunctions))->Item(0));
  EXPECT_EQ(sub->Kind(), kPdfKindFunction) << "the nested dictionary was typed too";
}

TEST(StitchingFunction, RefusedAndFailingDictionaries) {
  // With k functions there must be k - 1 bounds and 2k encode numbers. The rows have two bounds
  // for two functions, three encode numbers instead of four, no functions at all, and a domain for
  // two inputs.
  for (const std::string& text :
       {std::string("<< /FunctionType 3 /Domain [0 1] /Functions [") + kLow + kHigh +
            "] /Bounds [0.5 0.7] /Encode [0 1 0 1] >>",
        std::string("<< /FunctionType 3 /Domain [0 1] /Functions [") + kLow + kHigh +
            "] /Bounds [0.5] /Encode [0 1 0] >>",
        std::string("<< /FunctionType 3 /Domain [0 1] /Functions [] /Bounds [] /Encode [] >>"),
        std::string("<< /FunctionType 3 /Domain [0 1 0 1] /Functions [") + kLow +
            "] /Bounds [] /Encode [0 1] >>"}) {
    Ref<PdfObject> o = ParseTyped(text);
    ASSERT_TRUE(o);
    // A refused function does not make the parse fail: the object stays in the document as a plain
    // dictionary.
    EXPECT_EQ(o->Kind(), kPdfKindPlain) << text;
  }
  // A /Functions element that did not become a function fails only its interval.
  Ref<PdfObject> o =
      ParseTyped(std::string("<< /FunctionType 3 /Domain [0 1] /Functions [") + kLow +
                 "<< /FunctionType 7 >> ] /Bounds [0.5] /Encode [0 1 0 1] >>");
  // The function is accepted although its second element has an unknown type; elements are judged
  // only when an input selects them. 0.25 is encoded to 0.5 for the first function and works,
  // while 0.75 selects the unusable one and fails.
  ASSERT_EQ(o->Kind(), kPdfKindFunction);
  auto* f = static_cast<PdfFunction*>(o.get());
  ExpectNear(Eval(f, {0.25}), {0.5}, "f0");
  EXPECT_EQ(Eval(f, {0.75}), std::vector<double>{kNoValue});
}

TEST(StitchingFunction, ReachingItselfStopsAtTheDepthLimit) {
  // The array is shared with the function's own dictionary: put the function
  // in it, so that every evaluation selects the function again.
  Ref<PdfObject> dict = ParsePlainObject(
      "<< /FunctionType 3 /Domain [0 1] /Functions [0] /Bounds [] /Encode [0 1] >>");
  // The 0 in /Functions only holds the place: one element is needed for the counts to fit, and it
  // is replaced before the first evaluation.
  Ref<PdfFunction> f(PdfFunction::Create(static_cast<PdfDict*>(dict.get()), nullptr, nullptr));
  ASSERT_TRUE(f);
  PdfArray* functions = PdfObject::ResolveAsArray(f->Get(&kNameFunctions));
  functions->Clear();
  // From here on the function holds itself through the array. There are no bounds and /Encode is
  // [0 1], so 0.5 is passed down unchanged at every level and nothing but the depth limit can end
  // the recursion.
  functions->Append(f.get());
  WarningCollector warnings;
  EXPECT_EQ(Eval(f.get(), {0.5}), std::vector<double>{kNoValue});
  EXPECT_EQ(warnings.Count(), 1u) << "one stop, reported once";
  EXPECT_TRUE(warnings.Has(WarningCode::kDepthLimit));
  functions->Clear();  // breaks the reference cycle
}

// ---- type 4 ----

Ref<PdfFunction> MakeCalculator(const std::string& program, const char* domain, const char* range) {
  // Creates the calculator directly from text, without a stream. Faulty programs are accepted here
  // too: a function is returned, and the fault shows only in the evaluation and its result code.
  Ref<PdfObject> dict = ParsePlainObject(std::string("<< /FunctionType 4 /Domain ") + domain +
                                         " /Range " + range + " >>");
  String text;
  // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into 0xFF80 and
  // above.
  for (char c : program) text.AppendChar(char16_t(static_cast<unsigned char>(c)));
  return Ref<PdfFunction>(
      PdfFunction::CreateCalculatorFromText(static_cast<PdfDict*>(dict.get()), text));
}

struct CalcCase {
  const char* program;
  const char* domain;
  const char* range;
  std::vector<double> input;
  std::vector<double> want;  // {kNoValue}: the evaluation fails
  // This is the code of the text outside the outer braces. A program in braces gives 2, level
  // ended, even if an operator inside its block stopped it. Other codes show only when the fault
  // lies outside the braces or in the braces themselves, as in "1 foo" (1) and "{ 1" (9).
  int code;                  // the first level's result code
};

constexpr const char* kD1 = "[0 1]";
// An odd /Range length gives the outputs without clipping.
constexpr const char* kWide = "[0 1 0]";

TEST(CalculatorFunction, TableOfPrograms) {
  // The number of outputs is the length of the range array divided by 2, rounded down: 5, 7 and 9
  // numbers give 2, 3 and 4 outputs. The odd number left over turns the clipping off.
  const char* w2 = "[0 1 0 1 0]";
  const char* w3 = "[0 1 0 1 0 1 0]";
  const char* w4 = "[0 1 0 1 0 1 0 1 0]";
  // The inputs lie on the stack before the program starts, and the outputs are the topmost entries
  // when it stops. "{ 2 3 add }" leaves 0.3 and 5 and returns 5. In "3 1 roll" the top of three
  // entries moves to the bottom, so 1 2 3 becomes 3 1 2, and -1 goes the other way to 2 3 1.
  // Integer division cuts toward zero, so -7 by 2 gives -3 with remainder -1, and round takes
  // halves away from zero.
  const CalcCase cases[] = {
      {"{ }", kD1, kD1, {0.3}, {0.3}, 2},
      {"{ 2 3 add }", kD1, kWide, {0.3}, {5}, 2},
      {"{ dup 0.5 gt { pop 1 } { pop 0 } ifelse }", kD1, kD1, {0.7}, {1}, 2},
      {"{ dup 0.5 gt { pop 1 } { pop 0 } ifelse }", kD1, kD1, {0.3}, {0}, 2},
      {"{ dup 0 lt { neg } if 2 mul }", "[-1 1]", kWide, {-0.5}, {1}, 2},
      {"{ dup 1 add }", "[0 10]", w2, {3}, {3, 4}, 2},
      {"{ 1 2 3 3 1 roll }", kD1, w3, {0}, {3, 1, 2}, 2},
      {"{ 1 2 3 3 -1 roll }", kD1, w3, {0}, {2, 3, 1}, 2},
      {"{ 1 2 3 2 index }", kD1, w4, {0}, {1, 2, 3, 1}, 2},
      {"{ 1 2 2 copy }", kD1, w4, {0}, {1, 2, 1, 2}, 2},
      {"{ 1 2 exch }", kD1, w2, {0}, {2, 1}, 2},
      {"{ 7 2 idiv }", kD1, kWide, {0}, {3}, 2},
      {"{ -7 2 idiv }", kD1, kWide, {0}, {-3}, 2},
      {"{ -7 2 mod }", kD1, kWide, {0}, {-1}, 2},
      {"{ 2.5 round }", kD1, kWide, {0}, {3}, 2},
      {"{ -2.5 round }", kD1, kWide, {0}, {-3}, 2},
      {"{ 2.7 floor -2.2 ceiling 2.7 truncate }", kD1, w3, {0}, {2, -2, 2}, 2},
      {"{ 90 sin }", kD1, kWide, {0}, {1}, 2},
      {"{ 1 atan }", kD1, kWide, {0}, {45}, 2},
      {"{ 100 log 4 sqrt }", kD1, w2, {0}, {2, 2}, 2},
      {"{ 2 10 exp }", kD1, kWide, {0}, {1024}, 2},
      {"{ 12 10 and 12 10 or 12 10 xor }", kD1, w3, {0}, {8, 14, 6}, 2},
      {"{ 1 3 bitshift -8 -1 bitshift }", kD1, w2, {0}, {8, -4}, 2},
      {"{ 0 not }", kD1, kWide, {0}, {-1}, 2},
      // numbers compare by value whatever their kind; inputs are reals
      {"{ 1 1.0 eq { 1 } { 0 } ifelse }", kD1, kD1, {0}, {1}, 2},
      {"{ 1 1 eq { 1 } { 0 } ifelse }", kD1, kD1, {0}, {1}, 2},
      {"{ 0 eq { 1 } { 0 } ifelse }", kD1, kD1, {0}, {1}, 2},
      {"{ 0 ne { 1 } { 0 } ifelse }", kD1, kD1, {0}, {0}, 2},
      {"{ STRUE SFALSE eq { 1 } { 0 } ifelse }", kD1, kD1, {0}, {0}, 2},
      // the Boolean literals, in both spellings
      {"{ STRUE { 1 } if }", kD1, kD1, {0}, {1}, 2},
      {"{ true { 1 } if }", kD1, kD1, {0}, {1}, 2},
      {"{ false { 1 } { 0.5 } ifelse }", kD1, kD1, {0}, {0.5}, 2},
      // a failure inside the block stops the program, not the evaluation
      {"{ 1 2 foo }", kD1, w2, {0}, {1, 2}, 2},
      {"{ 1 /x }", kD1, kD1, {0}, {1}, 2},
      {"{ 1 STRUE }", kD1, w2, {0}, {kNoValue}, 2},  // a Boolean among the outputs
      {"1 /x", kD1, kD1, {0}, {kNoValue}, 7},        // no outer braces
      {"1 foo", kD1, kD1, {0}, {kNoValue}, 1},
      {"{ 1", kD1, kD1, {0}, {kNoValue}, 9},
      {"{ 1 } { 2 } { 3 }", kD1, kD1, {0}, {kNoValue}, 8},
      {"1 2 add", kD1, kWide, {0}, {3}, 2},
      // clipping: inputs before, outputs after
      {"{ }", kD1, kD1, {5}, {1}, 2},
      {"{ 5 }", kD1, kD1, {0}, {1}, 2},
      {"{ -1 sqrt }", kD1, kD1, {0}, {0}, 2},           // not a number becomes the range's low end
      {"{ }", "[0 1 0 1]", kD1, {0.5}, {kNoValue}, 2},  // too few inputs: nothing runs
  };
  for (const CalcCase& c : cases) {
    Ref<PdfFunction> f = MakeCalculator(c.program, c.domain, c.range);
    ASSERT_TRUE(f) << c.program;
    EXPECT_EQ(f->FunctionType(), 4);
    ExpectNear(Eval(f.get(), c.input), c.want, c.program);
    // With too few inputs no program runs, and LastResult() would still hold the code of an
    // earlier case, so it is checked only when the program was started.
    if (c.input.size() >= std::size_t(f->InputCount())) {
      EXPECT_EQ(PdfCalculatorFunction::LastResult(), c.code) << c.program;
    }
  }
}

// One level run directly: the result code of the operator that stops it.
TEST(CalculatorFunction, ResultCodesOfOneLevel) {
  // These programs have no braces and start on an empty stack, so the code seen is that of the
  // failing operator itself. The count left shows which operands it had already taken: "1 2 5
  // copy" takes the 5, finds only two entries and leaves them, while "1 0 idiv" takes both numbers
  // before it finds the zero.
  struct {
    const char* program;
    int code;
    int left;  // entries left on the stack
  } cases[] = {
      {"1 2 add", kCalcLevelEnded, 1},
      {"1 2 foo", kCalcUnknownWord, 2},
      {"1 /x", kCalcBadToken, 1},
      {"(s)", kCalcBadToken, 0},
      {"[", kCalcBadToken, 0},
      {"STRUE 1 add", kCalcTypeError, 1},  // a wrong b is discarded
      {"1 STRUE add", kCalcTypeError, 1},  // wrong b discarded, a stays
      {"1.5 2 idiv", kCalcTypeError, 1},   // a real a stays, b discarded
      {"1.5 not", kCalcTypeError, 1},      // stays on the stack
      {"STRUE 1 gt", kCalcTypeError, 0},   // both discarded
      {"add", kCalcStackError, 0},
      {"1 add", kCalcStackError, 1},
      {"1 2 5 copy", kCalcStackError, 2},
      {"1 -1 copy", kCalcStackError, 1},
      {"1 2 2 index", kCalcStackError, 2},
      {"1 2 -1 index", kCalcTypeError, 2},
      {"1 2 3 1 roll", kCalcStackError, 2},
      {"STRUE", kCalcLevelEnded, 1},
      {"STRUE if", kCalcStackError, 1},
      {"{ 1 } if", kCalcStackError, 0},
      {"1 { 2 } if", kCalcTypeError, 0},
      {"STRUE { 2 } ifelse", kCalcStackError, 1},
      {"1 0 idiv", kCalcUndefinedResult, 0},
      {"1 0 mod", kCalcUndefinedResult, 0},
      {"{ 1", kCalcUnbalanced, 0},
      {"{ } { } { }", kCalcTooManyBlocks, 0},
  };
  for (const auto& c : cases) {
    String text;
    for (const char* p = c.program; *p != 0; ++p) text.AppendChar(char16_t(*p));
    StringInputStream stream(text);
    // A new stack per program, so entries left by one row do not count in the next.
    CalcStack stack;
    EXPECT_EQ(PdfCalculatorFunction::Run(stream, stack), c.code) << c.program;
    EXPECT_EQ(stack.Count(), c.left) << c.program;
  }
}

TEST(CalculatorFunction, IntegerEdgesNeitherTrapNorWrap) {
  const char* big = kWide;
  // The smallest 32-bit integer is built as -2147483647 - 1. Its quotient by -1, its absolute
  // value and its negation do not fit in 32 bits, so they are expected as the real 2147483648, and
  // the remainder as 0. A left shift may reach the sign bit: 1 by 31 gives -2147483648. Shifts of
  // 32 or more give 0, or -1 for a negative number shifted right. cvi goes to the nearest limit
  // for huge values and to 0 for a value that is not a number.
  const CalcCase cases[] = {
      {"{ -2147483647 1 sub -1 idiv }", kD1, big, {0}, {2147483648.0}, 2},
      {"{ -2147483647 1 sub -1 mod }", kD1, big, {0}, {0}, 2},
      {"{ -2147483647 1 sub abs }", kD1, big, {0}, {2147483648.0}, 2},
      {"{ -2147483647 1 sub neg }", kD1, big, {0}, {2147483648.0}, 2},
      {"{ 2147483647 1 add }", kD1, big, {0}, {2147483648.0}, 2},
      {"{ 1 31 bitshift }", kD1, big, {0}, {-2147483648.0}, 2},
      {"{ 1 40 bitshift -1 -40 bitshift 5 -2147483647 1 sub bitshift }",
       kD1,
       "[0 1 0 1 0 1 0]",
       {0},
       {0, -1, 0},
       2},
      {"{ 10 300 exp cvi 10 300 exp neg cvi 0 0 div cvi }",
       kD1,
       "[0 1 0 1 0 1 0]",
       {0},
       {2147483647.0, -2147483648.0, 0},
       2},
      {"{ 10 300 exp floor 10 300 exp neg round 10 300 exp ceiling 10 300 exp truncate }",
       kD1,
       "[0 1 0 1 0 1 0 1 0]",
       {0},
       {1e300, -1e300, 1e300, 1e300},
       2},
      {"{ 0 0 div round 0 0 div cvr }", kD1, "[-1 -1 -2 -2]", {0}, {-1, -2}, 2},
      // by zero: the operands go, the program stops, the input remains
      {"{ 1 0 idiv }", kD1, kD1, {0.5}, {0.5}, 2},
      {"{ 1 0 mod }", kD1, kD1, {0.5}, {0.5}, 2},
      {"{ 1 -2147483647 1 sub roll }", kD1, kD1, {0.5}, {0.5}, 2},
  };
  for (const CalcCase& c : cases) {
    Ref<PdfFunction> f = MakeCalculator(c.program, c.domain, c.range);
    ASSERT_TRUE(f) << c.program;
    // In the case with range [-1 -1 -2 -2] both results are not numbers, and each takes the low
    // end of its own pair; the differing pairs show that the outputs are not mixed up. After a
    // division by zero both operands are gone, so the topmost entry is the input 0.5.
    ExpectNear(Eval(f.get(), c.input), c.want, c.program);
  }
}

TEST(CalculatorFunction, OperandStackIsBounded) {
  // Each copy doubles the stack: 11, 21, 41, 81, then 161 would not fit.
  String text;
  for (const char* p = "1 2 3 4 5 6 7 8 9 10 10 copy 20 copy 40 copy 80 copy"; *p != 0; ++p) {
    text.AppendChar(char16_t(*p));
  }
  StringInputStream stream(text);
  CalcStack stack;
  // Stands for the function's input and is the one entry that makes the first count 11 instead of
  // 10.
  stack.Push(CalcValue::Real(0.5));
  EXPECT_EQ(PdfCalculatorFunction::Run(stream, stack), kCalcStackError);
  EXPECT_EQ(stack.Count(), 81) << "the refused count is taken off";

  // The same overflow seen from both sides. As a function, the block stops when the stack is full,
  // yet the evaluation succeeds and returns the topmost 1. Run directly, the level reports the
  // stack error.
  std::string many = "{";
  for (int i = 0; i < 150; ++i) many += " 1";
  many += " }";
  Ref<PdfFunction> f = MakeCalculator(many, kD1, kD1);
  ASSERT_TRUE(f);
  ExpectNear(Eval(f.get(), {0.5}), {1}, "150 pushes");
  String pushes;
  // The outer braces are cut off so that the pushes run on the level whose code Run returns;
  // inside a block the error would be hidden behind "level ended".
  for (char c : many.substr(1, many.size() - 2)) pushes.AppendChar(char16_t(c));
  StringInputStream pushStream(pushes);
  CalcStack full;
  EXPECT_EQ(PdfCalculatorFunction::Run(pushStream, full), kCalcStackError);
  // Filled exactly to the capacity: the push that does not fit changes nothing.
  EXPECT_EQ(full.Count(), CalcStack::kCapacity);
}

TEST(CalculatorFunction, DeepBlockNestingIsLimited) {
  // Gives, for depth 2, "{{ 0.25 }}". The number in the innermost block is returned only if every
  // level around it was entered.
  auto nested = [](int depth) {
    return std::string(std::size_t(depth), '{') + " 0.25 " + std::string(std::size_t(depth), '}');
  };
  Ref<PdfFunction> fine = MakeCalculator(nested(PdfCalculatorFunction::kMaxBlockDepth), kD1, kD1);
  ASSERT_TRUE(fine);
  ExpectNear(Eval(fine.get(), {0.5}), {0.25}, "at the limit");

  // Creation must survive 20000 levels as well as evaluation; following them all by recursion
  // could exhaust the thread's stack.
  Ref<PdfFunction> deep = MakeCalculator(nested(20000), kD1, kD1);
  ASSERT_TRUE(deep);
  // Placed after creation, so the single warning counted is the one the evaluation gives.
  WarningCollector warnings;
  EXPECT_EQ(Eval(deep.get(), {0.5}), std::vector<double>{kNoValue});
  EXPECT_EQ(PdfCalculatorFunction::LastResult(), kCalcTooDeep);
  EXPECT_EQ(warnings.Count(), 1u);
  EXPECT_TRUE(warnings.Has(WarningCode::kDepthLimit));
}

TEST(CalculatorFunction, BuiltFromItsStream) {
  const std::string program = "{ 2 mul }";
  Ref<PdfFunction> f = Make("/FunctionType 4 /Domain [0 1] /Range [0 10]", &program);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->FunctionType(), 4);
  ExpectNear(Eval(f.get(), {0.25}), {0.5}, program);
  // Odd /Range: n > 0, outputs unclipped.
  f = Make("/FunctionType 4 /Domain [0 1] /Range [0 1 0]", &program);
  ASSERT_TRUE(f);
  ExpectNear(Eval(f.get(), {1}), {2}, "odd range");
  EXPECT_FALSE(Make("/FunctionType 4 /Domain [0 1] /Range [0 1]")) << "no stream";
  EXPECT_FALSE(Make("/FunctionType 4 /Domain [0 1]", &program)) << "no range";
  EXPECT_FALSE(Make("/FunctionType 4 /Range [0 1]", &program)) << "no domain";
  // One number makes no pair, so there would be no outputs. An odd length is accepted only from
  // three numbers on.
  EXPECT_FALSE(MakeCalculator("{ }", kD1, "[0]")) << "range without a pair";
  WarningCollector warnings;
  // The program is blank apart from its braces, so it is refused for its length of 70002
  // characters and not for what it does.
  const std::string huge = "{" + std::string(70000, ' ') + "}";
  EXPECT_FALSE(Make("/FunctionType 4 /Domain [0 1] /Range [0 1]", &huge)) << "program too long";
  EXPECT_TRUE(warnings.Has(WarningCode::kBudgetCap));
}

// A program of about 8,000 operations, read once: evaluations run it without
// reading a token.
TEST(CalculatorFunction, ProgramIsReadOnceAndRunPerEvaluation) {
  std::string program = "{";
  for (int i = 0; i < 4000; ++i) program += " 1 mul";
  program += " 0.5 mul }";
  // The counter runs on through the whole process, so only differences between two readings mean
  // anything.
  const std::uint64_t tokensBefore = CalcProgram::TokensRead();
  Ref<PdfFunction> f = MakeCalculator(program, kD1, kD1);
  ASSERT_TRUE(f);
  const std::uint64_t tokensOfProgram = CalcProgram::TokensRead() - tokensBefore;
  // The loop adds 4000 times "1" and "mul". The 4 are the opening brace, 0.5, the last mul and the
  // closing brace, and the 1 is the end of the text.
  EXPECT_EQ(tokensOfProgram, 8000u + 4u + 1u) << "each token once, the end included";
  auto* calc = static_cast<PdfCalculatorFunction*>(f.get());
  EXPECT_EQ(calc->InstructionCount(), 8000 + 5);
  // The products with 1 change nothing and the last step halves: i = 500 puts in 0.5 and gets
  // 0.25. The inputs differ, so a result kept from an earlier call would be noticed.
  for (int i = 0; i < 1000; ++i) ExpectNear(Eval(f.get(), {i / 1000.0}), {i / 2000.0}, "x/2");
  EXPECT_EQ(CalcProgram::TokensRead() - tokensBefore, tokensOfProgram) << "no token read again";
  EXPECT_EQ(calc->Evaluations(), 1000u);
}

// Blocks that are passed over keep their faults to themselves, as they did
// when the text was read on every evaluation: an unknown word or a bad token
// in a branch not taken does not stop the program.
TEST(CalculatorFunction, FaultsStopOnlyWhenReached) {
  // With 0.75 the comparison is false, so foo is passed over and 2 mul gives 1.5. With 0.25 foo is
  // reached and stops the program, leaving the input as the result. Three blocks in a row stop the
  // fourth program with STRUE on top, and a Boolean is no valid output. The last column stays 2
  // because these faults lie inside the outer block.
  const CalcCase cases[] = {
      {"{ dup 0.5 lt { foo } { 2 mul } ifelse }", "[0 1]", kWide, {0.75}, {1.5}, 2},
      {"{ dup 0.5 lt { foo } { 2 mul } ifelse }", "[0 1]", kWide, {0.25}, {0.25}, 2},
      {"{ dup 0.5 lt { (s) } if 3 mul }", "[0 1]", kWide, {0.75}, {2.25}, 2},
      {"{ STRUE { 1 } { 2 } { 3 } }", kD1, kD1, {0.5}, {kNoValue}, 2},
      {"{ } } 7 foo", kD1, kD1, {0.25}, {0.25}, 2},  // a stray } ends the program
  };
  for (const CalcCase& c : cases) {
    Ref<PdfFunction> f = MakeCalculator(c.program, c.domain, c.range);
    ASSERT_TRUE(f) << c.program;
    ExpectNear(Eval(f.get(), c.input), c.want, c.program);
    EXPECT_EQ(PdfCalculatorFunction::LastResult(), c.code) << c.program;
  }
}

// ---- function streams ----

// Streams with /FunctionType read from a document stay streams; their
// functions are made from them once and kept with them.
TEST(FunctionStreams, StayStreamsAndServeTheirFunctions) {
  using namespace contenttest;
  PdfSpec spec;
  // The default spec has one content stream, object 4, so the calculator becomes object 5 and the
  // sampled function object 6.
  const int first = FirstExtraObject(spec);
  const std::string calc = std::to_string(first) + " 0 R";
  const std::string sampled = std::to_string(first + 1) + " 0 R";
  // The first two functions are references to streams, while the stitched one is a dictionary
  // written in place that uses the same two streams. So a /Functions array holding references to
  // streams is covered too.
  spec.pageExtra = "/Fns << /Calc " + calc + " /Sampled " + sampled +
                   " /Stitched << /FunctionType 3 /Domain [0 1] /Functions [" + calc + " " +
                   sampled + "] /Bounds [0.5] /Encode [0 1 0 1] >> >>";
  const std::string program = "{ 2 mul }";
  spec.extra = {"<< /FunctionType 4 /Domain [0 1] /Range [0 10] /Length " +
                    std::to_string(program.size()) + " >>\nstream\n" + program + "\nendstream",
                "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 "
                "/Length 2 >>\nstream\n" +
                    std::string("\x00\xff", 2) + "\nendstream"};
  MemoryDocument doc(BuildPdf(spec));
  ASSERT_TRUE(doc.Ok());
  Ref<PdfPage> page(doc.Page(1));
  ASSERT_TRUE(page);
  // The names include their leading slash. Each lookup makes a temporary name, which lives until
  // the Get call around it has returned.
  auto name = [](const char16_t* text) { return Ref<PdfName>(new PdfName(String(text, -1, 0))); };
  PdfDict* fns = PdfObject::ResolveAsDict(page->Get(name(u"/Fns").get()));
  ASSERT_NE(fns, nullptr);
  auto entry = [&](const char16_t* text) { return fns->Get(name(text).get()); };

  PdfObject* calcObject = entry(u"/Calc")->Resolve();
  ASSERT_NE(calcObject, nullptr);
  EXPECT_EQ(calcObject->Kind(), kPdfKindStream);
  PdfStream* stream = PdfStream::FromObject(calcObject);
  ASSERT_NE(stream, nullptr);
  // Open answers -1 for success here, and GetChar a negative value at the end of the data.
  ASSERT_EQ(stream->Open(), -1);
  std::string data;
  for (int c = stream->GetChar(); c >= 0; c = stream->GetChar()) data.push_back(char(c));
  stream->Close();
  EXPECT_EQ(data, program) << "the stream's data stay readable";

  // FromObject gives the caller a reference, which the Ref takes over; it accepts the reference
  // from the dictionary without a Resolve first.
  Ref<PdfFunction> f(PdfFunction::FromObject(entry(u"/Calc")));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->FunctionType(), 4);
  ExpectNear(Eval(f.get(), {0.25}), {0.5}, "calculator from its stream");
  Ref<PdfFunction> again(PdfFunction::FromObject(entry(u"/Calc")));
  EXPECT_EQ(again.get(), f.get()) << "made once, kept with the stream";

  EXPECT_EQ(entry(u"/Sampled")->Resolve()->Kind(), kPdfKindStream);
  Ref<PdfFunction> s(PdfFunction::FromObject(entry(u"/Sampled")));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->FunctionType(), 0);
  ExpectNear(Eval(s.get(), {1}), {1}, "sampled from its stream");

  Ref<PdfFunction> stitched(PdfFunction::FromObject(entry(u"/Stitched")));
  ASSERT_TRUE(stitched);
  // Input 0.25 is encoded to 0.5 and doubled to 1. Input 0.75 is encoded to 0.5 as well, which
  // rounds up to the second sample, 255, and also gives 1.
  ExpectNear(Eval(stitched.get(), {0.25}), {1}, "first interval: the calculator at 0.5");
  ExpectNear(Eval(stitched.get(), {0.75}), {1}, "second interval: the samples at 0.5");

  // A stream being read is not read again as a function.
  PdfStream* sampledStream = PdfStream::FromObject(entry(u"/Sampled"));
  ASSERT_NE(sampledStream, nullptr);
  // The sampled function was already made from this stream and kept with it. It has to be dropped
  // first, or FromObject could answer without reading the stream.
  sampledStream->FreeMemory(-1);
  ASSERT_EQ(sampledStream->Open(), -1);
  WarningCollector warnings;
  EXPECT_FALSE(Ref<PdfFunction>(PdfFunction::FromObject(sampledStream)));
  EXPECT_TRUE(warnings.Has(WarningCode::kNestingLimit));
  // Zero is the first of the two bytes, so the refused request consumed nothing from the open
  // stream.
  EXPECT_EQ(sampledStream->GetChar(), 0x00) << "the reader keeps its place";
  sampledStream->Close();
}

// A 300 x 300 DeviceN image of one colorant whose tint transform is a
// program of 8,000 operations: the program is read once, and each of the 256
// tints is evaluated once for the whole image, not once per row.
TEST(FunctionStreams, LongTintTransformOfAnImageRunsOncePerTint) {
  using namespace contenttest;
  constexpr int kSide = 300;
  std::string program = "{";
  for (int i = 0; i < 4000; ++i) program += " 1 mul";
  // The two dup turn the single tint into three equal outputs, one for each component of
  // DeviceRGB, so the picture is gray.
  program += " dup dup }";
  std::string samples(std::size_t(kSide) * kSide, '\0');
  for (int y = 0; y < kSide; ++y) {
    // The samples run diagonally through all 256 values, and a row of 300 contains each of them at
    // least once. Evaluating per row would take 300 * 256 = 76800 calls instead of 256.
    for (int x = 0; x < kSide; ++x) samples[std::size_t(y) * kSide + x] = char((x + y) % 256);
  }
  PdfSpec spec;
  const int first = FirstExtraObject(spec);
  spec.mediaBox = "[0 0 300 300]";
  // An image fills the unit square, so this matrix stretches it over the 300 x 300 page, one
  // sample to a pixel at 72 dpi.
  spec.contents = {"q 300 0 0 300 0 0 cm /Im Do Q"};
  spec.resources = "<< /XObject << /Im " + std::to_string(first) + " 0 R >> >>";
  // An extra page entry that lets the test reach the very function object the image's colour space
  // refers to, and so read its counter.
  spec.pageExtra = "/Tint " + std::to_string(first + 1) + " 0 R";
  spec.extra = {
      "<< /Type /XObject /Subtype /Image /Width 300 /Height 300 /BitsPerComponent 8 "
      "/ColorSpace [/DeviceN [/Spot] /DeviceRGB " +
          std::to_string(first + 1) + " 0 R] /Length " + std::to_string(samples.size()) +
          " >>\nstream\n" + samples + "\nendstream",
      "<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1] /Length " +
          std::to_string(program.size()) + " >>\nstream\n" + program + "\nendstream"};
  // Taken before the document is opened, so that reading the program is counted whenever it
  // happens.
  const std::uint64_t tokensBefore = CalcProgram::TokensRead();
  MemoryDocument doc(BuildPdf(spec));
  ASSERT_TRUE(doc.Ok());
  // The function stream stays loaded while the test holds it, so that the
  // image's colour space gets the same function.
  Ref<PdfPage> page(doc.Page(1));
  ASSERT_TRUE(page);
  Ref<PdfObject> tintStream = Ref<PdfObject>::Share(
      page->Get(Ref<PdfName>(new PdfName(String(u"/Tint", -1, 0))).get())->Resolve());
  Ref<PdfFunction> tint(PdfFunction::FromObject(tintStream.get()));
  ASSERT_TRUE(tint);
  auto* calc = static_cast<PdfCalculatorFunction*>(tint.get());
  // Creating the function must not evaluate it, or the 256 expected below would be off.
  EXPECT_EQ(calc->Evaluations(), 0u);

  // Images drawn as pictures, not as placeholders, for this test.
  // (A missing value reads as the placeholder mode, 1.)
  const int oldMode = GlobalSettings.GetNumber(SectionQuality, KeyImageShowMode, 1);
  GlobalSettings.SetInteger(SectionQuality, KeyImageShowMode, 2);
  Canvas canvas(kSide, kSide);
  WarningCollector warnings;
  const bool rendered = RenderFirstPage(doc, canvas);
  // The setting is global to the process. It is put back before the first fatal check, since a
  // failing ASSERT would leave the test with the changed mode.
  GlobalSettings.SetInteger(SectionQuality, KeyImageShowMode, oldMode);
  ASSERT_TRUE(rendered);
  EXPECT_TRUE(warnings.Empty());
  // 8000 tokens from the loop, 2 for the dup pair, and 3 for the two braces and the end of the
  // text.
  EXPECT_EQ(CalcProgram::TokensRead() - tokensBefore, 8000u + 2u + 3u)
      << "the program was read once";
  EXPECT_EQ(calc->Evaluations(), 256u) << "one evaluation per tint for the whole image";

  // The picture: gray levels from the tints (image row 0 at the top).
  for (const int y : {0, 100, 299}) {
    for (const int x : {0, 57, 299}) {
      // A sample v reaches the program as v / 255 and comes back unchanged, so the gray level is v
      // again; one level is allowed for rounding. At 299,299 the sum is 598, which leaves 86.
      const int want = (x + y) % 256;
      const COLORREF got = canvas.At(x, y);
      EXPECT_NEAR(GetRValue(got), want, 1) << x << "," << y;
      EXPECT_EQ(GetRValue(got), GetBValue(got)) << x << "," << y;
    }
  }
}

}  // namespace
