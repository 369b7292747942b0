// Colour spaces: the device and CIE-based families with their own constants,
// the families built on another space, the factory, and the colour operators
// that use them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/colour/cie_color_spaces.h"
#include "content/colour/color_space.h"
#include "content/colour/icc_based_color_space.h"
#include "content/colour/indexed_color_space.h"
#include "content/colour/tint_color_spaces.h"
#include "content/function/pdf_function.h"
#include "foundation/ref.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/string_input_stream.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_document_parser.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_tokenizer.h"
#include "tests/content/content_test_util.h"

using namespace contenttest;

namespace {

constexpr double kFails = -12345.0;  // marks "conversion fails" in tables

// Parses through the document parser, so that function dictionaries are typed.
Ref<PdfObject> Parse(const std::string& text) {
  // Registration has to come before the tokenizer reads anything: a dictionary parsed without it
  // would not come out as the typed function object that the tint tests pass on to the factory.
  PdfFunction::RegisterWithParser();
  MemoryStream stream(text.data(), std::uint32_t(text.size()));
  PdfTokenizer tokenizer(&stream);
  PdfDocumentParser parser(nullptr, nullptr);
  parser.SetTokenizer(&tokenizer);
  return Ref<PdfObject>::Share(parser.FirstObject());
}

// Returns an empty Ref when the factory makes no space at all. That differs from a space that
// exists but answers false to IsValid, and the tests check the two outcomes separately. The parsed
// object is held only until this returns, so a space has to keep whatever it still needs.
Ref<ColorSpace> Make(const std::string& text) {
  Ref<PdfObject> o = Parse(text);
  return Ref<ColorSpace>(ColorSpace::Create(o.get()));
}

// Runs one colour through ConvertColor in mode 0. A return of 0 becomes the one-element vector
// {kFails}, so a table can list a failure in the same column as a normal result.
std::vector<double> Convert(ColorSpace* space, std::vector<double> in) {
  DoubleVector input, output;
  for (double v : in) input.Push(v);
  if (space->ConvertColor(input, output, 0) == 0) return {kFails};
  return std::vector<double>(output.Items(), output.Items() + output.Count());
}

// A fatal assertion in a void helper ends only the helper, so the calling test goes on. The size
// check comes first because the loop indexes both vectors by the size of the first. A tolerance of
// 0 demands exact equality.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance,
                const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i], want[i], tolerance) << what << " #" << i;
  }
}

// ConvertImageRow works in place, so one buffer has to hold the samples going in and the pixels
// coming out. The result is cut to exactly the output size, which lets tests compare whole
// vectors.
std::vector<std::uint8_t> ConvertRow(ColorSpace* space, std::vector<std::uint8_t> row, int bpc,
                                     int width, int decodeFlag = 0) {
  // Three pixels of an indexed space over RGB take 3 * 24 / 8 = 9 bytes, although their 8-bit
  // indices fill only 3.
  const std::size_t out = std::size_t(width) * space->OutputBitsPerPixel(bpc) / 8;
  // The buffer only grows here and never shrinks before the conversion, since the input may be the
  // longer side. The filler 0xEE makes an output byte that was not written stand out from a
  // plausible 0 or 255.
  if (row.size() < out) row.resize(out, 0xEE);
  space->ConvertImageRow(row.data(), bpc, width, decodeFlag);
  row.resize(out);
  return row;
}

// A document whose page resources hold colour spaces (and further objects
// numbered from FirstExtraObject), for spaces that need streams.
class SpaceDocument {
 public:
  SpaceDocument(const std::string& spaces, std::vector<std::string> extra,
                const std::string& content = "")
      : doc_(BuildPdf(Spec(spaces, std::move(extra), content))) {}

  // Static so that ExpectPainted can build the same page layout around its own content. The spaces
  // text is spliced into the /ColorSpace dictionary as it stands, so it must be a run of name and
  // value pairs.
  static PdfSpec Spec(const std::string& spaces, std::vector<std::string> extra,
                      const std::string& content) {
    PdfSpec spec;
    spec.contents = {content};
    spec.resources = "<< /ColorSpace << " + spaces + " >> >>";
    // Tests write references to these objects with the number FirstExtraObject gives for a default
    // PdfSpec. That number has to agree with the one the first extra object receives in this spec.
    spec.extra = std::move(extra);
    return spec;
  }

  // The space of the resource name (without its slash).
  Ref<ColorSpace> Space(const char* name) {
    Ref<PdfPage> page(doc_.Page(1));
    // A document without a first page yields an empty Ref, which fails the caller's ASSERT_TRUE
    // instead of crashing here.
    if (!page) return Ref<ColorSpace>();
    PdfDict* resources = PdfObject::ResolveAsDict(page->GetInherited(&kNameResources, true));
    PdfDict* spaces = PdfObject::ResolveAsDict(resources->Get(&kNameColorSpace));
    if (spaces == nullptr) return Ref<ColorSpace>();
    String text;
    // The text of a PdfName includes its slash, so "S" is looked up as "/S". The characters are
    // widened one at a time, which suits the plain ASCII names used here.
    text.AppendChar(u'/');
    for (const char* p = name; *p != 0; ++p) text.AppendChar(char16_t(*p));
    Ref<PdfName> key(new PdfName(text));
    return Ref<ColorSpace>(ColorSpace::Create(spaces->Get(key.get())));
  }

  MemoryDocument& Doc() { return doc_; }

 private:
  MemoryDocument doc_;
};

// With a white point of 1 1 1 a neutral colour has X = Y = Z, so the expected results can be
// worked out by hand.
const char* const kWhitePoint = "/WhitePoint [1 1 1]";

// A stream object with the /Length of its data.
std::string StreamObject(const std::string& entries, const std::string& data) {
  // /Length counts the data alone, not the line break before endstream. Taking the size from the
  // string lets binary data contain zero bytes, provided the caller builds the string with an
  // explicit length.
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// ---- device families ----

TEST(DeviceColorSpaces, ConvertCopyAndRefuse) {
  Ref<ColorSpace> rgb = Make("/DeviceRGB");
  ASSERT_TRUE(rgb);
  // The factory hands out the shared global object for a device name, not a new one, so comparing
  // addresses is meaningful.
  EXPECT_EQ(rgb.get(), &DeviceRGBColorSpace);
  EXPECT_EQ(Convert(rgb.get(), {0.1, 0.2}), std::vector<double>{kFails});
  // Too few components are refused, but surplus ones are copied through: five values in, five
  // values out.
  EXPECT_EQ(Convert(rgb.get(), {0.1, 0.2, 0.3, 0.4, 0.5}),
            (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5}));
  DoubleVector in, out;
  in.Push(0.5);
  EXPECT_EQ(DeviceGrayColorSpace.ConvertColor(in, out, 1), 0) << "only mode 0";
  EXPECT_EQ(ConvertRow(rgb.get(), {1, 2, 3}, 8, 1), (std::vector<std::uint8_t>{1, 2, 3}));
  DoubleVector initial;
  DeviceCMYKColorSpace.InitialColor(initial);
  ASSERT_EQ(initial.Count(), 4);
  EXPECT_EQ(initial[3], 1.0) << "CMYK starts black";
  // The same vector is passed again on purpose. A count of 3 rather than 7 shows that InitialColor
  // replaces the contents instead of appending.
  DeviceRGBColorSpace.InitialColor(initial);
  EXPECT_EQ(initial.Count(), 3);
  EXPECT_EQ(initial[0] + initial[1] + initial[2], 0.0);
}

// ---- white and black points ----

TEST(CieColorSpaces, WhiteAndBlackPointsDecideValidity) {
  struct Case {
    const char* entries;
    bool valid;
  } cases[] = {
      {"/WhitePoint [0.9505 1.0 1.089]", true},
      {"/WhitePoint [0.9505 0.99 1.089]", false},
      {"/WhitePoint [0.9505 1.0]", false},
      {"", false},
      {"/WhitePoint [0.9505 1.0 1.089] /BlackPoint [0 0 0]", true},
      {"/WhitePoint [0.9505 1.0 1.089] /BlackPoint [0.1 0.2 0.3]", true},
      {"/WhitePoint [0.9505 1.0 1.089] /BlackPoint [0 -0.1 0]", false},
      {"/WhitePoint [0.9505 1.0 1.089] /BlackPoint [-1 -1]", true},  // counts as absent
  };
  for (const Case& c : cases) {
    // The three CIE families share the same rules for these points, so each row is tried on each
    // of them. The Y of the white point has to be 1: 0.99 is refused.
    for (const char* family : {"/CalGray", "/CalRGB", "/Lab"}) {
      Ref<ColorSpace> space = Make(std::string("[") + family + " << " + c.entries + " >>]");
      // A bad white or black point does not stop the factory. The space is still made, and only
      // IsValid reports the problem.
      ASSERT_TRUE(space) << family << " " << c.entries;
      EXPECT_EQ(space->IsValid(), c.valid) << family << " " << c.entries;
    }
  }
}

// ---- CalGray and CalRGB tables ----

TEST(CieColorSpaces, CalGrayAndCalRGBTables) {
  struct Case {
    const char* space;
    int index;
    int want;
  } cases[] = {
      {"[/CalGray << /WhitePoint [1 1 1] /Gamma 1.0 >>]", 64, 35},
      {"[/CalGray << /WhitePoint [1 1 1] /Gamma 1.0 >>]", 128, 95},
      {"[/CalGray << /WhitePoint [1 1 1] /Gamma 1.0 >>]", 192, 169},
      {"[/CalGray << /WhitePoint [1 1 1] /Gamma 1.0 >>]", 254, 253},
      {"[/CalGray << /WhitePoint [1 1 1] /Gamma 1.0 >>]", 255, 255},
      {"[/CalGray << /WhitePoint [1 1 1] >>]", 192, 169},  // gamma defaults to 1
      {"[/CalGray << /WhitePoint [1 1 1] /Gamma 2.2 >>]", 1, 6},
      {"[/CalGray << /WhitePoint [1 1 1] /Gamma 2.2 >>]", 128, 162},
      {"[/CalRGB << /WhitePoint [1 1 1] /Gamma [1 1 1] >>]", 192, 170},  // rounded
      {"[/CalRGB << /WhitePoint [1 1 1] /Gamma [1 1 1] >>]", 254, 254},
      {"[/CalRGB << /WhitePoint [1 1 1] /Gamma [2.2 2.2 2.2] >>]", 1, 7},
      {"[/CalRGB << /WhitePoint [1 1 1] /Gamma [2.2 2.2 2.2] >>]", 128, 163},
  };
  // The wanted values follow 255 * (i / 255)^(1.43 / gamma), cut off for CalGray and rounded for
  // CalRGB. Index 192 at gamma 1 gives 0.753^1.43 = 0.666, or 169.9, hence 169 and 170. Index 1 at
  // gamma 2.2 gives 6.95, hence 6 and 7.
  for (const Case& c : cases) {
    Ref<ColorSpace> space = Make(c.space);
    ASSERT_TRUE(space && space->IsValid()) << c.space;
    const std::string what = std::string(c.space) + " [" + std::to_string(c.index) + "]";
    // The family decides the cast, because TableAt takes one argument for CalGray and a channel as
    // well for CalRGB. In both branches the table entry and the converted row must agree, since
    // image rows are expected to go through the table.
    if (space->Family() == kColorFamilyCalGray) {
      EXPECT_EQ(static_cast<CalGrayColorSpace*>(space.get())->TableAt(c.index), c.want) << what;
      EXPECT_EQ(ConvertRow(space.get(), {std::uint8_t(c.index)}, 8, 1)[0], c.want) << what;
    } else {
      auto* rgb = static_cast<CalRGBColorSpace*>(space.get());
      for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(rgb->TableAt(ch, c.index), c.want) << what;
      const std::uint8_t b = std::uint8_t(c.index);
      EXPECT_EQ(ConvertRow(space.get(), {b, b, b}, 8, 1),
                (std::vector<std::uint8_t>{std::uint8_t(c.want), std::uint8_t(c.want),
                                           std::uint8_t(c.want)}))
          << what;
    }
  }
}

TEST(CieColorSpaces, CalRGBEntriesOfTheWrongKind) {
  // A gamma element that is not a number reads as 0.0, and only negative gammas make the space
  // invalid.
  Ref<ColorSpace> space = Make("[/CalRGB << /WhitePoint [1 1 1] /Gamma [1 /x 1] >>]");
  ASSERT_TRUE(space);
  EXPECT_TRUE(space->IsValid()) << "a gamma of 0.0 is accepted";
  EXPECT_EQ(static_cast<CalRGBColorSpace*>(space.get())->Gamma(1), 0.0);
  EXPECT_FALSE(Make("[/CalRGB << /WhitePoint [1 1 1] /Gamma [1 -1 1] >>]")->IsValid());
  EXPECT_FALSE(Make("[/CalGray << /WhitePoint [1 1 1] /Gamma -2 >>]")->IsValid());

  // A matrix of the wrong length is dropped as a whole: with eight elements even the leading 2 is
  // ignored and the identity stands. With nine elements only the unusable one falls back to its
  // identity value.
  Ref<ColorSpace> eight = Make("[/CalRGB << /WhitePoint [1 1 1] /Matrix [2 0 0 0 2 0 0 0] >>]");
  Ref<ColorSpace> named = Make("[/CalRGB << /WhitePoint [1 1 1] /Matrix [2 3 4 5 /n 6 7 8 9] >>]");
  for (int k = 0; k < 9; ++k) {
    const double identity = (k == 0 || k == 4 || k == 8) ? 1.0 : 0.0;
    EXPECT_EQ(static_cast<CalRGBColorSpace*>(eight.get())->MatrixAt(k), identity) << k;
  }
  // Element 4 is the name /n and lies on the diagonal, so it becomes 1.0, while its neighbour 6 is
  // kept.
  EXPECT_EQ(static_cast<CalRGBColorSpace*>(named.get())->MatrixAt(4), 1.0);
  EXPECT_EQ(static_cast<CalRGBColorSpace*>(named.get())->MatrixAt(5), 6.0);
}

TEST(CieColorSpaces, ColoursWithTheSettingOff) {
  // The override is an object whose effect ends with its scope, so the setting is back to its
  // former state for later tests.
  SettingOverride off(SectionQuality, KeyFullColorPathConversion);
  struct Case {
    const char* space;
    std::vector<double> in, want;
  } cases[] = {
      {"[/CalRGB << /WhitePoint [1 1 1] >>]", {0.5, 0.5, 0.5}, {0.615871, 0.615871, 0.615871}},
      {"[/CalRGB << /WhitePoint [1 1 1] /Gamma [2.2 2.2 2.2] >>]",
       {0.5, 0.5, 0.5},
       {0.344252, 0.344252, 0.344252}},
      {"[/CalRGB << /WhitePoint [1 1 1] >>]", {0.5, 0.5}, {kFails}},
      {"[/CalGray << /WhitePoint [1 1 1] /Gamma 1.0 >>]", {0.5}, {0.371131}},
      {"[/CalGray << /WhitePoint [1 1 1] >>]", {}, {kFails}},
  };
  // CalRGB colours follow v^(gamma / 1.43): 0.5^(1 / 1.43) = 0.615871, and at gamma 2.2 the
  // exponent 1.538 gives 0.344252. CalGray follows v^(1.43 / gamma), so 0.5^1.43 = 0.371131.
  for (const Case& c : cases) {
    Ref<ColorSpace> space = Make(c.space);
    ExpectNear(Convert(space.get(), c.in), c.want, 1e-6, c.space);
  }
  // The image table of gamma 2.2 maps byte 128 to 163 (about 0.64), not 0.34.
  Ref<ColorSpace> g22 = Make("[/CalRGB << /WhitePoint [1 1 1] /Gamma [2.2 2.2 2.2] >>]");
  // Colours and image rows take different paths in CalRGB, so one input of about one half gives
  // two different results here. A change to one path should not be expected to show in the other.
  EXPECT_EQ(ConvertRow(g22.get(), {128, 128, 128}, 8, 1)[0], 163);
}

TEST(CieColorSpaces, FullConversionsThroughXyz) {
  // Declared outside the inner block so that image conversion is off again once the two inner
  // overrides have gone. The last check of this test depends on that nesting.
  SettingOverride imageOff(SectionQuality, KeyFullColorImageConversion);
  Ref<ColorSpace> space = Make("[/CalRGB << /WhitePoint [1 1 1] >>]");
  {
    SettingOverride path(SectionQuality, KeyFullColorPathConversion, SettingValue::OfInteger(1));
    // One setting is given as an integer and the other as text, so both forms of 1 have to switch
    // the conversion on.
    SettingOverride image(SectionQuality, KeyFullColorImageConversion, SettingValue::OfText(u"1"));
    // Identity matrix, white point 1: X = Y = Z = a, and each matrix row sums to 1.
    const double a = 0.5;
    // Each matrix row sums to 1, for example 0.9 + 0.26 - 0.16. Equal X, Y and Z of 0.5 therefore
    // stay 0.5 in each channel, and only the display encoding changes the value.
    const double want = DisplayEncode(a);
    ExpectNear(Convert(space.get(), {a, a, a}), {want, want, want}, 1e-12, "grey 0.5");
    // Pure red: X = 1 -> R 0.9, G -0.75 (kept at 0), B 0.04.
    ExpectNear(Convert(space.get(), {1, 0, 0}), {DisplayEncode(0.9), 0.0, DisplayEncode(0.04)},
               1e-12, "red");
    // Two pixels in one row, white and then pure red, so the red result also shows that the second
    // pixel does not depend on the first. Bytes are cut off, not rounded, hence the plain casts in
    // the expected values.
    const std::vector<std::uint8_t> row = ConvertRow(space.get(), {255, 255, 255, 255, 0, 0}, 8, 2);
    EXPECT_EQ(row, (std::vector<std::uint8_t>{255, 255, 255, std::uint8_t(DisplayEncode(0.9) * 255),
                                              0, std::uint8_t(DisplayEncode(0.04) * 255)}));
  }
  // Off again: the table.
  EXPECT_EQ(ConvertRow(space.get(), {192, 192, 192}, 8, 1)[0], 170);
}

TEST(CieColorSpaces, DisplayEncoding) {
  // Small values lie on a straight part, 4.5 * 0.01 = 0.045. Above it the curve takes over: 0.5
  // agrees with 1.1 * 0.5^0.45 - 0.1 = 0.70525.
  EXPECT_NEAR(DisplayEncode(0.01), 0.045, 1e-15);
  EXPECT_NEAR(DisplayEncode(0.5), 0.7052471327700941, 1e-15);
  EXPECT_EQ(DisplayEncode(1.0), 1.0);
  // Inputs outside 0 to 1 are brought to the nearest end. The matrix can produce them, as with the
  // -0.75 that pure red gives for G.
  EXPECT_EQ(DisplayEncode(4.0), 1.0);
  EXPECT_EQ(DisplayEncode(-1.0), 0.0);
}

// ---- Lab ----

TEST(CieColorSpaces, LabValues) {
  Ref<ColorSpace> lab = Make(std::string("[/Lab << ") + kWhitePoint + " >>]");
  ASSERT_TRUE(lab && lab->IsValid());
  auto* space = static_cast<LabColorSpace*>(lab.get());
  double xyz[3];
  // The cube alone would give (16 / 116)^3 = 0.0026 for L* 0, so an exact zero requires the
  // straight part of the Lab formula near black.
  space->LabToXyz(0, 0, 0, xyz);
  ExpectNear({xyz[0], xyz[1], xyz[2]}, {0, 0, 0}, 1e-15, "Lab 0 0 0 in XYZ");
  ExpectNear(Convert(lab.get(), {0, 0, 0}), {0, 0, 0}, 1e-15, "Lab 0 0 0");
  space->LabToXyz(100, 0, 0, xyz);
  ExpectNear({xyz[0], xyz[1], xyz[2]}, {1, 1, 1}, 1e-15, "Lab 100 0 0 in XYZ");
  ExpectNear(Convert(lab.get(), {100, 0, 0}), {1, 1, 1}, 1e-15, "Lab 100 0 0");
  // For L* 50 the cube is ((50 + 16) / 116)^3 = 0.568966^3 = 0.184187. The colour conversion then
  // takes the square root, 0.429170, because the three values are equal and the matrix leaves them
  // alone.
  space->LabToXyz(50, 0, 0, xyz);
  ExpectNear({xyz[0], xyz[1], xyz[2]}, {0.184187, 0.184187, 0.184187}, 1e-6, "Lab 50 in XYZ");
  ExpectNear(Convert(lab.get(), {50, 0, 0}), {0.429170, 0.429170, 0.429170}, 1e-6, "Lab 50");
  EXPECT_EQ(Convert(lab.get(), {50, 0}), std::vector<double>{kFails});

  // Validity of the range, and its defaults per element.
  EXPECT_FALSE(Make("[/Lab << /WhitePoint [1 1 1] /Range [10 -10 0 1] >>]")->IsValid());
  // A range whose minimum exceeds its maximum makes the space invalid, for b* just as for a*.
  EXPECT_FALSE(Make("[/Lab << /WhitePoint [1 1 1] /Range [0 1 10 -10] >>]")->IsValid());
  // Only the element /x takes its default, 100 as the upper end of a*. The other three keep the
  // values given.
  Ref<ColorSpace> partial = Make("[/Lab << /WhitePoint [1 1 1] /Range [-20 /x -30 30] >>]");
  double lo, hi;
  // Component 0 is L*, whose range is 0 to 100 whatever /Range says. The elements of /Range belong
  // to components 1 and 2.
  partial->DecodeRange(0, 8, lo, hi);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 100.0);
  partial->DecodeRange(1, 8, lo, hi);
  EXPECT_EQ(lo, -20.0);
  EXPECT_EQ(hi, 100.0);
  partial->DecodeRange(2, 8, lo, hi);
  EXPECT_EQ(lo, -30.0);
  EXPECT_EQ(hi, 30.0);
  Ref<ColorSpace> shifted = Make("[/Lab << /WhitePoint [1 1 1] /Range [10 20 -5 5] >>]");
  DoubleVector initial;
  // No tint or index is involved here: the start colour is 0 0 0 with a* and b* clamped. The range
  // 10 to 20 moves a* up to 10, while b* keeps 0 because -5 to 5 contains it.
  shifted->InitialColor(initial);
  ASSERT_EQ(initial.Count(), 3);
  EXPECT_EQ(initial[0], 0.0);
  EXPECT_EQ(initial[1], 10.0) << "a* 0 brought into its range";
  EXPECT_EQ(initial[2], 0.0);
}

// What a Lab row gives for L* a* b*: the matrix and the display encoding
// (not the square root of the colour conversion).
std::vector<std::uint8_t> LabRowWant(LabColorSpace* space, double l, double a, double b) {
  // Takes the XYZ values from the space itself, so this helper checks what a row does after
  // LabToXyz and not LabToXyz as such. LabValues covers that step with fixed numbers.
  double xyz[3];
  space->LabToXyz(l, a, b, xyz);
  const double m[9] = {0.9, 0.26, -0.16, -0.75, 1.71, 0.04, 0.04, -0.07, 1.03};
  std::vector<std::uint8_t> out;
  for (int r = 0; r < 3; ++r) {
    const double v =
        DisplayEncode(m[3 * r] * xyz[0] + m[3 * r + 1] * xyz[1] + m[3 * r + 2] * xyz[2]);
    // The cast cuts off the fraction, as the row conversion is expected to do. Rounding here would
    // put some expected bytes one too high.
    out.push_back(std::uint8_t(v * 255.0));
  }
  return out;
}

TEST(CieColorSpaces, LabImageRows) {
  Ref<ColorSpace> lab = Make("[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-80 90 -70 60] >>]");
  auto* space = static_cast<LabColorSpace*>(lab.get());
  // Byte 255 of L* is 100, bytes 0 and 255 of a* and b* their range ends.
  EXPECT_EQ(ConvertRow(lab.get(), {255, 0, 255}, 8, 1), LabRowWant(space, 100, -80, 60));
  EXPECT_EQ(ConvertRow(lab.get(), {0, 255, 0}, 8, 1), LabRowWant(space, 0, 90, -70));
  // With the decode flag the reader has mapped the samples: L* unsigned, a* b* signed.
  EXPECT_EQ(ConvertRow(lab.get(), {50, 0, 0xF6}, 8, 1, 1), LabRowWant(space, 50, 0, -10));
  // On this path nothing is scaled or clamped: L* 200 exceeds 100, and a* -128 and b* 127 lie
  // outside the /Range of this space, yet they reach the conversion as they are.
  EXPECT_EQ(ConvertRow(lab.get(), {200, 0x80, 0x7F}, 8, 1, 1), LabRowWant(space, 200, -128, 127));
}

TEST(CieColorSpaces, RowsBelowEightBitsPassUnchanged) {
  for (const char* text :
       {"[/CalGray << /WhitePoint [1 1 1] /Gamma 2.2 >>]",
        "[/CalRGB << /WhitePoint [1 1 1] /Gamma [2 2 2] >>]", "[/Lab << /WhitePoint [1 1 1] >>]"}) {
    Ref<ColorSpace> space = Make(text);
    for (int bpc : {1, 2, 4}) {
      // Six bytes are what the largest case needs: 4 pixels of 3 components at 4 bits make 48
      // bits. The smaller cases use only the front of the buffer, and the comparison also covers
      // the bytes behind them.
      std::vector<std::uint8_t> row = {0x5A, 0xC3, 0x81, 0x7E, 0x11, 0xFF};
      std::vector<std::uint8_t> before = row;
      // Called directly and not through ConvertRow, which would resize the row to the output size
      // and so blur the comparison of the whole buffer.
      space->ConvertImageRow(row.data(), bpc, 4, 0);
      EXPECT_EQ(row, before) << text << " at " << bpc << " bits";
    }
  }
}

// ---- Indexed ----

TEST(IndexedColorSpace, LookupFromAString) {
  Ref<ColorSpace> space = Make("[/Indexed /DeviceRGB 1 <FF000000FF00>]");
  ASSERT_TRUE(space && space->IsValid());
  EXPECT_EQ(space->Family(), kColorFamilyIndexed);
  // The count is that of the base space, not of the single index that goes in. The output depth is
  // 24 even for 1-bit samples, because a lookup gives 8 bits for each base component.
  EXPECT_EQ(space->ComponentCount(), 3);
  EXPECT_EQ(space->OutputBitsPerPixel(1), 24);
  struct Case {
    double index;
    std::vector<double> want;
  } cases[] = {
      {0, {1, 0, 0}},
      {1, {0, 1, 0}},
      {1.9, {0, 1, 0}},
      // Beyond the table: the nearest entry, as in images.
      {-0.5, {1, 0, 0}},
      {2, {0, 1, 0}},
      {-1, {1, 0, 0}},
      {1e300, {0, 1, 0}},
  };
  // The fraction of an index is cut off, so 1.9 selects entry 1. The row with 1e300 needs the
  // clamp to come before any conversion to an integer, since that value does not fit one and the
  // cast would be undefined.
  for (const Case& c : cases) {
    ExpectNear(Convert(space.get(), {c.index}), c.want, 1e-12, std::to_string(c.index));
  }
  double lo, hi;
  // The decode range is 0 to 2^bpc - 1, so samples become indices without scaling: 15 for 4 bits
  // and 255 for 8.
  space->DecodeRange(0, 4, lo, hi);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 15.0);
  space->DecodeRange(0, 8, lo, hi);
  EXPECT_EQ(hi, 255.0);
}

TEST(IndexedColorSpace, ShortAndLongLookups) {
  WarningCollector warnings;
  // With hival 2 the table needs 3 entries of 3 bytes, but only 5 bytes are given. The missing
  // bytes are zeros: entry 1 becomes 00 FF 00 and entry 2 becomes 00 00 00. The space stays valid
  // and only a warning tells of the damage.
  Ref<ColorSpace> shortOne = Make("[/Indexed /DeviceRGB 2 <FF000000FF>]");
  ASSERT_TRUE(shortOne && shortOne->IsValid());
  EXPECT_TRUE(warnings.Has(WarningCode::kColorSpaceDamaged));
  ExpectNear(Convert(shortOne.get(), {1}), {0, 1, 0}, 1e-12, "partly given");
  ExpectNear(Convert(shortOne.get(), {2}), {0, 0, 0}, 1e-12, "missing entry is black");
  EXPECT_EQ(static_cast<IndexedColorSpace*>(shortOne.get())->Lookup().Count(), 9);

  // With hival 1 and one gray component the table needs 2 bytes, so the remaining 4 are dropped.
  Ref<ColorSpace> longOne = Make("[/Indexed /DeviceGray 1 <102030405060>]");
  ASSERT_TRUE(longOne && longOne->IsValid());
  EXPECT_EQ(static_cast<IndexedColorSpace*>(longOne.get())->Lookup().Count(), 2)
      << "only the entries hival names";

  // A lookup stream, longer than hival needs.
  SpaceDocument doc(
      "/S [/Indexed /DeviceRGB 1 " + std::to_string(FirstExtraObject(PdfSpec())) + " 0 R]",
      {StreamObject("", std::string("\xff\0\0\0\0\xff\1\2\3\4\5\6", 12))});
  // The data string carries its length of 12 explicitly, because the zero bytes in it would
  // otherwise end it early. Hival 1 uses the first 6 bytes, and entry 1 is 00 00 FF, which is
  // blue.
  Ref<ColorSpace> streamed = doc.Space("S");
  ASSERT_TRUE(streamed && streamed->IsValid());
  EXPECT_EQ(static_cast<IndexedColorSpace*>(streamed.get())->Lookup().Count(), 6);
  ExpectNear(Convert(streamed.get(), {1}), {0, 0, 1}, 1e-12, "stream entry 1");
}

TEST(IndexedColorSpace, ImageRowsClampTheIndex) {
  // The output is far longer than the input in the same buffer: at 1 bit a single byte turns into
  // 9. The conversion must therefore not overwrite samples it has yet to read.
  Ref<ColorSpace> space = Make("[/Indexed /DeviceRGB 1 <FF000000FF00>]");
  // 8 bits: 0, 1, and 7 above hival (brought to 1).
  EXPECT_EQ(ConvertRow(space.get(), {0, 1, 7}, 8, 3),
            (std::vector<std::uint8_t>{255, 0, 0, 0, 255, 0, 0, 255, 0}));
  // 1 bit: 1 0 1.
  EXPECT_EQ(ConvertRow(space.get(), {0xA0}, 1, 3),
            (std::vector<std::uint8_t>{0, 255, 0, 255, 0, 0, 0, 255, 0}));
  // 4 bits: 1 and 15 (clamped).
  EXPECT_EQ(ConvertRow(space.get(), {0x1F}, 4, 2),
            (std::vector<std::uint8_t>{0, 255, 0, 0, 255, 0}));
}

TEST(IndexedColorSpace, BuiltOnBuiltSpaces) {
  // Over Lab: lookup bytes to Lab, then the Lab row conversion.
  Ref<ColorSpace> lab = Make("[/Lab << /WhitePoint [1 1 1] >>]");
  // White space inside a hexadecimal string is skipped, so the table holds the entries 00 80 80
  // and FF 80 80.
  Ref<ColorSpace> space = Make("[/Indexed [/Lab << /WhitePoint [1 1 1] >>] 1 <0080 80FF8080>]");
  ASSERT_TRUE(space && space->IsValid());
  std::vector<std::uint8_t> direct =
      ConvertRow(lab.get(), {0xFF, 0x80, 0x80, 0x00, 0x80, 0x80}, 8, 2);
  // The indices 1 and 0 select the entries in the reverse of their table order, which matches the
  // order of the bytes given to the plain Lab space above. Both ways must give the same pixels.
  EXPECT_EQ(ConvertRow(space.get(), {1, 0}, 8, 2), direct);
  // Over a separation: one byte per entry, converted to the alternate's three.
  Ref<ColorSpace> sep = Make(
      "[/Indexed [/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] "
      "/C1 [1 0 0] /N 1 >>] 1 <00FF>]");
  ASSERT_TRUE(sep && sep->IsValid());
  // Table byte 00 is tint 0.0 and gives /C0, white. Byte FF is tint 1.0 and gives /C1, red.
  EXPECT_EQ(ConvertRow(sep.get(), {0, 1}, 8, 2),
            (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0}));
  ExpectNear(Convert(sep.get(), {1}), {1, 0, 0}, 1e-12, "full tint");
}

// ---- ICCBased ----

TEST(ICCBasedColorSpace, AlternateAndN) {
  struct Case {
    const char* dict;
    bool valid;
    int family;  // of the space it converts through
    bool warns;
  } cases[] = {
      {"<< /N 3 >>", true, kColorFamilyDeviceRGB, false},
      {"<< /N 1 >>", true, kColorFamilyDeviceGray, false},
      {"<< /N 4 /Alternate /DeviceCMYK >>", true, kColorFamilyDeviceCMYK, false},
      {"<< /N 2 >>", false, -1, true},
      {"<< /N 5 /Alternate /DeviceCMYK >>", false, -1, true},
      {"<< >>", false, -1, false},
      {"<< /N 3 /Alternate /DeviceGray >>", true, kColorFamilyDeviceRGB, true},
      {"<< /N 1 /Alternate [/CalGray << /WhitePoint [1 1 1] >>] >>", true, kColorFamilyCalGray,
       false},
      {"<< /N 3 /Alternate [/Lab << /WhitePoint [1 1 1] >>] >>", true, kColorFamilyLab, false},
      {"<< /N 3 /Alternate /Pattern >>", true, kColorFamilyDeviceRGB, false},
  };
  // The component count in /N decides. Only 1, 3 and 4 are usable, even when an alternate is
  // present. An alternate whose count disagrees is replaced by the device space of that count with
  // a warning, while /Pattern, which makes no space, is replaced silently.
  for (const Case& c : cases) {
    // A fresh collector for each case, so that a warning from an earlier row cannot satisfy or
    // spoil a later one.
    WarningCollector warnings;
    Ref<ColorSpace> space = Make(std::string("[/ICCBased ") + c.dict + "]");
    ASSERT_TRUE(space) << c.dict;
    EXPECT_EQ(space->Family(), kColorFamilyICCBased);
    EXPECT_EQ(space->IsValid(), c.valid) << c.dict;
    EXPECT_EQ(warnings.Has(WarningCode::kColorSpaceDamaged), c.warns) << c.dict;
    // An invalid space need not have a base to look at, so the checks below are for valid ones
    // only.
    if (!c.valid) continue;
    ASSERT_NE(space->BaseSpace(), nullptr);
    EXPECT_EQ(space->BaseSpace()->Family(), c.family) << c.dict;
  }
  Ref<ColorSpace> rgb = Make("[/ICCBased << /N 3 >>]");
  // The tolerance of 0 shows that the values are handed on unchanged rather than converted.
  ExpectNear(Convert(rgb.get(), {0.2, 0.4, 0.6}), {0.2, 0.4, 0.6}, 0, "as DeviceRGB");
  Ref<ColorSpace> lab = Make("[/ICCBased << /N 3 /Alternate [/Lab << /WhitePoint [1 1 1] >>] >>]");
  double lo, hi;
  lab->DecodeRange(0, 8, lo, hi);
  EXPECT_EQ(hi, 100.0) << "an image is decoded in the alternate's units";
}

// ---- Separation and DeviceN ----

const char* const kTintToCmyk =
    "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>";
// Gives three outputs where CMYK needs four, which is what makes the space in the next test
// invalid.
const char* const kTintToCmy = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [0 1 1] /N 1 >>";

TEST(SeparationColorSpace, TintTransformShape) {
  // Taken before the inner block so that the spaces made there, the valid and the invalid one,
  // have been released when the count is compared again. A space that took or gave up one
  // reference too many would shift the count.
  const std::uint32_t before = DeviceCMYKColorSpace.RefCount();
  {
    Ref<ColorSpace> ok = Make(std::string("[/Separation /Spot /DeviceCMYK ") + kTintToCmyk + "]");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->IsValid());
    EXPECT_EQ(ok->Family(), kColorFamilySeparation);
    // The count is that of the alternate space, whereas the colour that goes in has a single tint,
    // as the initial colour below shows.
    EXPECT_EQ(ok->ComponentCount(), 4);
    EXPECT_EQ(ok->OutputBitsPerPixel(1), 32);
    // The exponential function with /N 1 is a straight line from /C0 to /C1, so tint 0.5 gives
    // half of 0 1 1 0.
    ExpectNear(Convert(ok.get(), {0.5}), {0, 0.5, 0.5, 0}, 1e-12, "half tint");
    EXPECT_EQ(Convert(ok.get(), {}), std::vector<double>{kFails});
    DoubleVector initial;
    ok->InitialColor(initial);
    ASSERT_EQ(initial.Count(), 1);
    EXPECT_EQ(initial[0], 1.0);

    WarningCollector warnings;
    Ref<ColorSpace> bad = Make(std::string("[/Separation /Spot /DeviceCMYK ") + kTintToCmy + "]");
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->IsValid());
    EXPECT_TRUE(warnings.Has(WarningCode::kColorSpaceDamaged));
  }
  EXPECT_EQ(DeviceCMYKColorSpace.RefCount(), before) << "the singleton is only released";

  for (const char* text : {"[/Separation /Spot /DeviceCMYK]", "[/Separation (Spot) /DeviceRGB 1]",
                           "[/Separation /Spot /DeviceCMYK 5]"}) {
    // Arrays of the wrong shape make no space at all: the function is missing, the colorant is a
    // string, or a number stands where the function belongs.
    EXPECT_FALSE(Make(text)) << text;
  }
  // The shape is right here but /Pattern gives no alternate space, so the result is an object that
  // is not valid, not an empty Ref.
  Ref<ColorSpace> noAlternate =
      Make(std::string("[/Separation /Spot /Pattern ") + kTintToCmy + "]");
  ASSERT_TRUE(noAlternate);
  EXPECT_FALSE(noAlternate->IsValid());
}

TEST(SeparationColorSpace, ImageRows) {
  Ref<ColorSpace> space = Make(
      "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0.5 1] "
      "/N 1 >>]");
  ASSERT_TRUE(space && space->IsValid());
  // 8 bits: 255 is tint 1.0, 0 tint 0.0.
  EXPECT_EQ(ConvertRow(space.get(), {255, 0, 255}, 8, 3),
            (std::vector<std::uint8_t>{0, 127, 255, 255, 255, 255, 0, 127, 255}));
  // 1 bit: 1 is tint 1.0.
  EXPECT_EQ(ConvertRow(space.get(), {0x40}, 1, 2),
            (std::vector<std::uint8_t>{255, 255, 255, 0, 127, 255}));
  // Each different sample of a row is evaluated once.
  auto* tint = static_cast<TintColorSpace*>(space.get());
  // The counter runs on over the life of the space, including the rows above, so only the
  // difference counts.
  const std::int64_t before = tint->Evaluations();
  std::vector<std::uint8_t> row(300);
  // The 100 samples take just the values 0 to 3, so 4 evaluations serve the whole row. The buffer
  // already has the 300 bytes of output that 100 RGB pixels need.
  for (std::size_t i = 0; i < 100; ++i) row[i] = std::uint8_t(i % 4);
  ConvertRow(space.get(), row, 8, 100);
  EXPECT_EQ(tint->Evaluations() - before, 4);
}

TEST(SeparationColorSpace, TintOutputsAboveOneDoNotWrap) {
  // No /Range: the outputs are not clipped, 1.01 and -0.2 come out.
  Ref<ColorSpace> space = Make(
      "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [-0.2 0 0] "
      "/C1 [1.01 1 0.5] /N 1 >>]");
  ASSERT_TRUE(space && space->IsValid());
  // 1.01 * 255 is 257, which would leave 1 if only its low byte were kept. The values have to be
  // clamped to 0 and 1 before they become bytes, which also turns -0.2 into 0.
  EXPECT_EQ(ConvertRow(space.get(), {255, 0}, 8, 2),
            (std::vector<std::uint8_t>{255, 255, 127, 0, 0, 0}));
}

TEST(DeviceNColorSpace, ShapeAndRows) {
  Ref<ColorSpace> ok =
      Make("[/DeviceN [/A /B] /DeviceRGB << /FunctionType 3 /Domain [0 1 0 1] >>]");
  EXPECT_FALSE(ok) << "a stitching function takes one input: no function of two";

  // Two inputs, three outputs, through a calculator program in a document.
  const int fn = FirstExtraObject(PdfSpec());
  SpaceDocument doc("/N2 [/DeviceN [/A /B] /DeviceRGB " + std::to_string(fn) +
                        " 0 R] /N2Bad [/DeviceN [/A /B] /DeviceCMYK " + std::to_string(fn) +
                        " 0 R] /N1 [/DeviceN [/A] /DeviceRGB " + std::to_string(fn) + " 0 R]",
                    {StreamObject("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]",
                                  "{ 2 copy add 2 div }")});
  // The program keeps both inputs and adds their mean: 1 0 becomes 1 0 0.5. The three spaces share
  // this one function, so they differ only in colorants and alternate.
  Ref<ColorSpace> space = doc.Space("N2");
  ASSERT_TRUE(space);
  ASSERT_TRUE(space->IsValid());
  EXPECT_EQ(space->Family(), kColorFamilyDeviceN);
  EXPECT_EQ(space->InputComponents(), 2);
  EXPECT_EQ(space->ComponentCount(), 3);
  ExpectNear(Convert(space.get(), {1, 0}), {1, 0, 0.5}, 1e-12, "a b (a+b)/2");
  EXPECT_EQ(Convert(space.get(), {1}), std::vector<double>{kFails});
  EXPECT_FALSE(doc.Space("N2Bad")->IsValid()) << "three outputs for CMYK";
  EXPECT_FALSE(doc.Space("N1")->IsValid()) << "two inputs for one colorant";
  // 8 bits, two samples per pixel; equal neighbours reuse the evaluation.
  auto* tint = static_cast<TintColorSpace*>(space.get());
  const std::int64_t before = tint->Evaluations();
  // The pixels are (255, 0) twice and then (0, 255), so two evaluations are enough for three
  // pixels. Six bytes of samples become nine bytes of RGB.
  EXPECT_EQ(ConvertRow(space.get(), {255, 0, 255, 0, 0, 255}, 8, 3),
            (std::vector<std::uint8_t>{255, 0, 127, 255, 0, 127, 0, 255, 127}));
  EXPECT_EQ(tint->Evaluations() - before, 2);
  // 4 bits: F0 -> a 1, b 0.
  EXPECT_EQ(ConvertRow(space.get(), {0xF0}, 4, 1), (std::vector<std::uint8_t>{255, 0, 127}));
}

// ---- the factory ----

TEST(ColorSpaceFactory, NamesAndArrays) {
  struct Case {
    const char* text;
    int family;  // -1: no space
  } cases[] = {
      {"/DeviceGray", kColorFamilyDeviceGray},
      {"/DeviceRGB", kColorFamilyDeviceRGB},
      {"/DeviceCMYK", kColorFamilyDeviceCMYK},
      {"/Pattern", -1},
      {"/CalRGB", -1},
      {"/G", -1},  // inline-image abbreviations are expanded elsewhere
      {"/DefaultRGB", -1},
      {"[/Pattern]", -1},
      {"[/Pattern /DeviceRGB]", -1},
      {"[/DeviceRGB]", -1},
      {"[/CalGray]", -1},
      {"[/CalGray /DeviceRGB]", -1},
      {"[(CalGray) << /WhitePoint [1 1 1] >>]", -1},
      {"[/CalGray << /WhitePoint [1 1 1] >>]", kColorFamilyCalGray},
      {"[/CalRGB << /WhitePoint [1 1 1] >>]", kColorFamilyCalRGB},
      {"[/Lab << /WhitePoint [1 1 1] >>]", kColorFamilyLab},
      {"[/ICCBased << /N 3 >>]", kColorFamilyICCBased},
      {"[/Indexed /DeviceRGB 0 <000000>]", kColorFamilyIndexed},
      {"[/Indexed /DeviceRGB 255 <000000>]", kColorFamilyIndexed},
      {"[/Indexed /DeviceRGB 256 <000000>]", -1},
      {"[/Indexed /DeviceRGB -1 <000000>]", -1},
      {"[/Indexed /DeviceRGB 2.0 <000000>]", -1},
      {"[/Indexed /DeviceRGB 1]", -1},
      {"[/Indexed /DeviceRGB 1 5]", -1},
      {"[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C1 [1 1 1] /N 1 >>]",
       kColorFamilySeparation},
      {"[/DeviceN [/A] /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 >>]", kColorFamilyDeviceN},
      {"[/DeviceN [/A] /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 >> << /Colorants << >> "
       ">>]",
       kColorFamilyDeviceN},
      {"[/DeviceN /A /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 >>]", -1},
      {"[/Foo /DeviceRGB]", -1},
      {"42", -1},
  };
  // A family of -1 requires an empty Ref, not merely an invalid space. The others must also be
  // valid, which includes the Indexed space with hival 255 and only three lookup bytes, since a
  // short table is filled up. Hival must be an integer from 0 to 255; 2.0 is refused.
  for (const Case& c : cases) {
    Ref<ColorSpace> space = Make(c.text);
    if (c.family < 0) {
      EXPECT_FALSE(space) << c.text;
      continue;
    }
    ASSERT_TRUE(space) << c.text;
    EXPECT_EQ(space->Family(), c.family) << c.text;
    EXPECT_TRUE(space->IsValid()) << c.text;
  }
  EXPECT_EQ(ColorSpace::Create(nullptr), nullptr);
}

TEST(ColorSpaceFactory, SpacesReachingThemselvesEnd) {
  // The two extra objects get consecutive numbers, so the second one is first + 1. The references
  // have to be known before the document is built, because the objects contain them.
  const int first = FirstExtraObject(PdfSpec());
  const std::string self = std::to_string(first) + " 0 R";
  const std::string next = std::to_string(first + 1) + " 0 R";
  WarningCollector warnings;
  SpaceDocument doc("/I " + self + " /C " + next,
                    {"[/Indexed " + self + " 1 <0000>]",
                     StreamObject("/N 3 /Alternate [/ICCBased " + next + "]", "")});
  // The base of this space is the object itself, so creation recurses until the nesting limit
  // stops it. An Indexed space has no substitute for a missing base, and the failure reaches the
  // outermost space.
  Ref<ColorSpace> indexed = doc.Space("I");
  ASSERT_TRUE(indexed);
  EXPECT_FALSE(indexed->IsValid());
  EXPECT_TRUE(warnings.Has(WarningCode::kDepthLimit));
  // The ICC stream's alternate is the ICC space again: at the limit the
  // device space of /N stands in, so the space still converts.
  SpaceDocument icc("/C [/ICCBased " + self + "]",
                    {StreamObject("/N 3 /Alternate [/ICCBased " + self + "]", "")});
  Ref<ColorSpace> space = icc.Space("C");
  ASSERT_TRUE(space);
  EXPECT_TRUE(space->IsValid());
  // Exact equality shows that the values pass down the whole chain of ICC spaces unchanged.
  ExpectNear(Convert(space.get(), {0.1, 0.2, 0.3}), {0.1, 0.2, 0.3}, 0, "through the chain");
  int depth = 0;
  // Follows the base spaces to the end, where BaseSpace is null. The bound allows one space more
  // than the nesting limit, and the loop itself would not end if the chain were a ring.
  for (ColorSpace* s = space.get(); s != nullptr; s = s->BaseSpace()) ++depth;
  EXPECT_LE(depth, ColorSpace::kMaxNesting + 1);
}

// ---- the colour operators ----

struct PaintCase {
  // Only the operators that choose a colour; ExpectPainted adds the rectangle and the fill.
  const char* content;
  COLORREF want;
};

// Builds and renders a new document for each case, so no colour state passes from one case to the
// next. A failed assertion ends this helper and with it the remaining cases.
void ExpectPainted(const std::string& spaces, const std::vector<std::string>& extra,
                   const std::vector<PaintCase>& cases) {
  for (const PaintCase& c : cases) {
    // The rectangle covers the whole 40 by 40 canvas, so the pixel at the centre shows the fill
    // colour away from any edge.
    PdfSpec spec = SpaceDocument::Spec(spaces, extra, std::string(c.content) + " 0 0 40 40 re f");
    InitEngineOnce();
    MemoryDocument doc(BuildPdf(spec));
    ASSERT_TRUE(doc.Ok());
    Canvas canvas(40, 40);
    ASSERT_TRUE(RenderFirstPage(doc, canvas));
    const COLORREF got = canvas.At(20, 20);
    // One step of difference is allowed for rounding, since half of 255 may come out as 127 or
    // 128.
    EXPECT_NEAR(GetRValue(got), GetRValue(c.want), 1) << c.content;
    EXPECT_NEAR(GetGValue(got), GetGValue(c.want), 1) << c.content;
    EXPECT_NEAR(GetBValue(got), GetBValue(c.want), 1) << c.content;
  }
}

TEST(ColorOperators, EveryFamilyThroughCsAndSc) {
  const int fn = FirstExtraObject(PdfSpec());
  const std::string spaces =
      "/Ix [/Indexed /DeviceRGB 1 <FF000000FF00>] "
      "/Sep [/Separation /Spot /DeviceRGB " +
      std::to_string(fn) +
      " 0 R] "
      "/ICC [/ICCBased << /N 3 >>] "
      "/Gr [/CalGray << /WhitePoint [1 1 1] >>] "
      "/Lab [/Lab << /WhitePoint [1 1 1] >>] "
      "/Pat /Pattern "
      "/DefaultGray [/CalGray << /WhitePoint [1 1 1] /Gamma 2.2 >>]";
  // Sep: tint t -> RGB (1, 1 - t, 1 - t), a red ink through a calculator.
  const std::vector<std::string> extra = {StreamObject(
      "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]", "{ 1 exch sub 1 exch dup }")};
  // The calculator turns t into 1 - t, then puts 1 beneath it and doubles the top, leaving 1, 1 -
  // t, 1 - t. Several cases first set another colour with rg, so that the pixel tells whether cs
  // reset the colour or left it alone.
  ExpectPainted(spaces, extra,
                {
                    {"/Ix cs 1 sc", kGreen},
                    {"/Ix cs 0 scn", kRed},
                    {"/Ix cs 5 sc", kGreen},  // index beyond hival: the last entry
                    {"/Sep cs 1 sc", kRed},
                    {"/Sep cs 0 sc", kWhite},
                    {"/Sep cs 0.5 /P scn", RGB(255, 128, 128)},
                    {"/Sep cs", kRed},  // the initial colour is the full tint
                    {"/ICC cs 0 0 1 sc", kBlue},
                    {"/ICC cs", kBlack},
                    {"/Gr cs 1 sc", kWhite},
                    {"/Lab cs 100 0 0 sc", kWhite},
                    {"/Lab cs 0 0 0 sc", kBlack},
                    {"0 1 0 rg /DeviceRGB cs", kBlack},  // cs sets the initial colour
                    {"0 1 0 rg /DeviceCMYK cs", kBlack},
                    {"0 1 0 rg /Ix cs", kRed},                  // index 0
                    {"0 0 1 rg /DeviceRGB cs 1 0 sc", kBlack},  // too few: initial kept
                    {"0 0 1 rg /Pat cs 1 scn", kBlue},          // no pattern space: colour kept
                    {"0 0 1 rg /Nothing cs", kBlue},            // unknown name
                    {"0.5 g", RGB(162, 162, 162)},  // through /DefaultGray: 0.5^(1.43/2.2)
                    {"1 g", kWhite},
                });
}

// A colour that cannot be converted keeps the last good one, in the state as
// on the device, and Q gives the device the colours of the state it restores.
TEST(ColorOperators, TheLastGoodColourHoldsAndQSendsColoursBack) {
  const int fn = FirstExtraObject(PdfSpec());
  // /Bad: a tint into RGB through a stitching function whose upper half
  // (tints from 0.5) is no function: those tints cannot be converted.
  const std::string spaces =
      "/Ix [/Indexed /DeviceRGB 1 <FF000000FF00>] "
      "/Bad [/Separation /Spot /DeviceRGB " +
      std::to_string(fn) + " 0 R]";
  const std::vector<std::string> extra = {
      "<< /FunctionType 3 /Domain [0 1] /Range [0 1 0 1 0 1] /Functions [<< /FunctionType 2 "
      "/Domain [0 1] /C0 [0 0 0] "
      "/C1 [1 1 1] /N 1 >> 5] /Bounds [0.5] /Encode [0 1 0 1] >>"};
  struct Case {
    const char* content;  // paints the left half, then the right half
    COLORREF left, right;
  };
  // In the second case the initial tint 1.0 and the tint 0.5 both fail, so red holds, is saved by
  // q and comes back with Q. The last case does the same for stroking: the 9 wide line at x = 30
  // covers 25.5 to 34.5, so the right sample shows the restored green.
  const Case cases[] = {
      {"/Ix cs 5 sc q 0 0 1 rg 0 0 20 40 re f Q 20 0 20 40 re f", kBlue, kGreen},
      {"1 0 0 rg /Bad cs 0.5 sc q 0 0 1 rg 0 0 20 40 re f Q 20 0 20 40 re f", kBlue, kRed},
      {"1 0 0 rg q /Bad cs 1 sc 0 0 20 40 re f Q 20 0 20 40 re f", kRed, kRed},
      {"0 1 0 RG 1 0 0 rg /Bad CS 1 SC q 0 0 1 RG Q 9 w 30 0 m 30 40 l S 0 0 20 40 re f", kRed,
       kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // The content is used as it stands, because each case paints both halves itself, with the
    // colour change between them.
    PdfSpec spec = SpaceDocument::Spec(spaces, extra, c.content);
    MemoryDocument doc(BuildPdf(spec));
    ASSERT_TRUE(doc.Ok());
    Canvas canvas(40, 40);
    // Created before rendering, because these warnings arise while the content runs.
    WarningCollector w;
    ASSERT_TRUE(RenderFirstPage(doc, canvas));
    EXPECT_EQ(canvas.At(10, 20), c.left);
    EXPECT_EQ(canvas.At(30, 20), c.right);
    // Only the cases that use /Bad must warn. An index beyond hival is clamped, so the /Ix case
    // converts normally.
    if (std::string(c.content).find("Bad") != std::string::npos) {
      EXPECT_TRUE(w.Has(WarningCode::kContentOperand));
    }
  }
}

TEST(ColorOperators, DeviceNWithACalculator) {
  // Two inks into CMYK: c = first, m = second.
  const int fn = FirstExtraObject(PdfSpec());
  // The program only pushes two zeros, so the inks c and m stay below them and the result is c m 0
  // 0. Ink 1 0 is plain cyan, and 1 1 is cyan with magenta, which shows as blue.
  ExpectPainted(
      "/DN [/DeviceN [/C /M] /DeviceCMYK " + std::to_string(fn) + " 0 R]",
      {StreamObject("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]", "{ 0 0 }")},
      {
          {"/DN cs 0 0 sc", kWhite},
          {"/DN cs 1 0 sc", RGB(0, 255, 255)},
          {"/DN cs 1 1 scn", kBlue},
          {"/DN cs 1 sc", kBlue},  // too few: the initial colour 1 1 stays
      });
}

}  // namespace
