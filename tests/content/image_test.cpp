// Images of page content: /Decode, depths, short and hostile data, inline
// images in content, stencils, placeholders and image XObjects drawn by Do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content/colour/color_space.h"
#include "content/image/image_drawing.h"
#include "content/image/pdf_image.h"
#include "device/raster_image.h"
#include "foundation/ref.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/string_input_stream.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_names.h"
#include "tests/content/content_test_util.h"

namespace {

using contenttest::BuildPdf;
using contenttest::ContentRig;
using contenttest::kBlack;
using contenttest::kGreen;
using contenttest::kRed;
using contenttest::kWhite;
using contenttest::MemoryDocument;
using contenttest::PdfSpec;

// Sets "Quality"/"ImageShowMode" for one test and puts the old value back.
class ShowMode {
 public:
  explicit ShowMode(int mode) : had_(GlobalSettings.Get(SectionQuality, KeyImageShowMode) != nullptr) {
    old_ = GlobalSettings.GetNumber(SectionQuality, KeyImageShowMode, 1);
    GlobalSettings.SetInteger(SectionQuality, KeyImageShowMode, mode);
  }
  ~ShowMode() { GlobalSettings.SetInteger(SectionQuality, KeyImageShowMode, had_ ? old_ : 1); }

 private:
  bool had_;
  int old_ = 1;
};

Ref<PdfNumber> Int(int v) { return Ref<PdfNumber>(PdfNumber::NewInt(v)); }

struct InlineSpec {
  int width = 1, height = 1, bpc = 8;
  PdfObject* space = &kNameDeviceGray;
  std::vector<double> decode;
  bool mask = false;
  bool noBpc = false;
};

// An inline image over the data (as the bytes after "ID"), followed by EI or
// by the end of the content.
Ref<PdfInlineImage> MakeInline(const InlineSpec& s, const std::string& data, bool withEI = true) {
  Ref<PdfDict> d(new PdfDict());
  d->Put(&kNameWidth, Int(s.width).get());
  d->Put(&kNameHeight, Int(s.height).get());
  if (!s.noBpc) d->Put(&kNameBitsPerComponent, Int(s.bpc).get());
  if (s.mask) {
    Ref<PdfBoolean> t(new PdfBoolean(-1));
    d->Put(&kNameImageMask, t.get());
  } else if (s.space != nullptr) {
    d->Put(&kNameColorSpace, s.space);
  }
  if (!s.decode.empty()) {
    Ref<PdfArray> a(new PdfArray());
    for (double v : s.decode) a->Append(Ref<PdfNumber>(PdfNumber::NewReal(v)).get());
    d->Put(&kNameDecode, a.get());
  }
  const std::string bytes = " " + data + (withEI ? "\nEI" : "");
  MemoryStream contents(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  InlineDataStream in(&contents);
  Ref<PdfInlineImage> image(new PdfInlineImage(*d, &in));
  if (!image->IsUsable()) return Ref<PdfInlineImage>();
  return image;
}

// The first row, converted.
std::vector<int> FirstRow(PdfImage& image) {
  std::vector<std::uint8_t> buffer(static_cast<size_t>(image.RowBufferSize()));
  image.BeginRows();
  std::vector<int> out;
  if (image.ReadRow(buffer.data()) != 0) {
    for (int i = 0; i < image.OutputBytesPerRow(); ++i) out.push_back(buffer[i]);
  }
  image.EndRows();
  return out;
}

std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

struct DecodeCase {
  const char* name;
  InlineSpec spec;
  std::string data;
  std::vector<int> expected;  // empty: no row delivered
  bool withEI = true;
};

// /Decode maps samples at their own depth onto the space's unit range before
// the conversion: [1 0] on 8 bits gives 255 - s, index units for Indexed.
TEST(ImageDecode, CasesTable) {
  static constinit PdfName kIndexedName(PdfObject::kStatic, u"/Indexed");
  Ref<PdfArray> indexed(new PdfArray());
  indexed->Append(&kIndexedName);
  indexed->Append(&kNameDeviceGray);
  indexed->Append(Int(3).get());
  static const unsigned char kLookup[4] = {0x00, 0x55, 0xAA, 0xFF};
  Ref<PdfString> lookup(new PdfString(kLookup, 4));
  indexed->Append(lookup.get());

  const std::vector<DecodeCase> cases = {
      {"grey8 default", {4, 1, 8}, Bytes({0, 0x40, 0x80, 0xFF}), {0, 0x40, 0x80, 0xFF}},
      {"grey8 [0 1]", {4, 1, 8, &kNameDeviceGray, {0, 1}}, Bytes({0, 0x40, 0x80, 0xFF}),
       {0, 0x40, 0x80, 0xFF}},
      {"grey8 [1 0]", {4, 1, 8, &kNameDeviceGray, {1, 0}}, Bytes({0, 0x40, 0x80, 0xFF}),
       {0xFF, 0xBF, 0x7F, 0}},
      {"grey8 [0 0.5]", {3, 1, 8, &kNameDeviceGray, {0, 0.5}}, Bytes({0, 0x80, 0xFF}),
       {0, 0x40, 0x80}},
      {"grey8 [0 2] clamps", {3, 1, 8, &kNameDeviceGray, {0, 2}}, Bytes({0, 0x40, 0x80}),
       {0, 0x80, 0xFF}},
      {"grey1 [1 0]", {8, 1, 1, &kNameDeviceGray, {1, 0}}, Bytes({0xA0}), {0x5F}},
      {"grey2 [1 0]", {4, 1, 2, &kNameDeviceGray, {1, 0}}, Bytes({0x1B}), {0xE4}},
      {"grey2 [0 3] clamps in grey units", {4, 1, 2, &kNameDeviceGray, {0, 3}}, Bytes({0x1B}),
       {0x3F}},
      {"grey4 [1 0]", {2, 1, 4, &kNameDeviceGray, {1, 0}}, Bytes({0x1E}), {0xE1}},
      {"grey16 reduced", {2, 1, 16}, Bytes({0x12, 0x34, 0xFE, 0xDC}), {0x12, 0xFE}},
      {"grey16 [1 0]", {2, 1, 16, &kNameDeviceGray, {1, 0}}, Bytes({0x12, 0x34, 0xFE, 0xDC}),
       {0xED, 0x01}},
      {"rgb8 green inverted", {1, 1, 8, &kNameDeviceRGB, {0, 1, 1, 0, 0, 1}},
       Bytes({0x10, 0x20, 0x30}), {0x10, 0xDF, 0x30}},
      {"cmyk8 inverted", {1, 1, 8, &kNameDeviceCMYK, {1, 0, 1, 0, 1, 0, 1, 0}},
       Bytes({0, 0x10, 0x80, 0xFF}), {0xFF, 0xEF, 0x7F, 0}},
      {"indexed2 [0 3] unchanged", {4, 1, 2, indexed.get(), {0, 3}}, Bytes({0x1B}),
       {0, 0x55, 0xAA, 0xFF}},
      {"indexed2 [3 0] reversed", {4, 1, 2, indexed.get(), {3, 0}}, Bytes({0x1B}),
       {0xFF, 0xAA, 0x55, 0}},
      {"indexed8 [1 0] in index units", {3, 1, 8, indexed.get(), {1, 0}}, Bytes({0, 1, 255}),
       {0x55, 0x55, 0}},
      {"mask [1 0] complemented", {8, 1, 1, nullptr, {1, 0}, true}, Bytes({0xF0}), {0x0F}},
      {"mask without BPC is 1 bit", {8, 1, 0, nullptr, {}, true, true}, Bytes({0xF0}), {0xF0}},
      {"decode of wrong length", {2, 1, 8, &kNameDeviceGray, {1, 0, 1}}, Bytes({1, 2}), {}},
      {"short data reads as zero", {4, 1, 8}, Bytes({7, 8}), {7, 8, 0, 0}, false},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<PdfInlineImage> image = MakeInline(c.spec, c.data, c.withEI);
    ASSERT_TRUE(image);
    EXPECT_EQ(FirstRow(*image), c.expected);
  }
}

TEST(ImageDecode, MapSampleTruncates) {
  EXPECT_EQ(PdfImage::MapSample(2, 2, 0, 3), 2);
  EXPECT_EQ(PdfImage::MapSample(2, 2, 3, 0), 1);
  EXPECT_EQ(PdfImage::MapSample(255, 8, 0, 1), 1);
  EXPECT_EQ(PdfImage::MapSample(1, 8, 1e300, -1e300), INT32_MAX);
}

// Depths and sizes that cannot be read are refused, with a warning, before
// anything is allocated for them.
TEST(ImageLimits, RefusedParameters) {
  struct Case {
    const char* name;
    InlineSpec spec;
  };
  const std::vector<Case> cases = {
      {"3 bits", {2, 1, 3}},
      {"32 bits", {2, 1, 32}},
      {"0 bits", {2, 1, 0}},
      {"mask of 8 bits", {2, 1, 8, nullptr, {}, true}},
      {"grey without BPC", {2, 1, 8, &kNameDeviceGray, {}, false, true}},
      {"zero width", {0, 1, 8}},
      {"negative height", {1, -5, 8}},
      {"row bytes overflow", {0x40000000, 1, 16, &kNameDeviceCMYK}},
      {"pixel count overflow", {0x7FFFFFFF, 0x7FFFFFFF, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WarningCollector warnings;
    EXPECT_FALSE(MakeInline(c.spec, "abcd"));
  }
  WarningCollector warnings;
  EXPECT_FALSE(MakeInline({2, 1, 3}, "ab"));
  EXPECT_TRUE(warnings.Has(WarningCode::kImageRefused));
}

// A height that the data cannot fill costs only the rows that are there.
TEST(ImageLimits, HostileInlineHeightKeepsOnlyTheRowsPresent) {
  WarningCollector warnings;
  Ref<PdfInlineImage> image = MakeInline({4, 500000000, 8}, "abcdefghij", false);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->StoredRows(), 3);  // two whole rows, one short
  EXPECT_TRUE(warnings.Has(WarningCode::kImageRefused));
  ContentRig rig(20, 20);
  const ImageDrawStats stats =
      DrawPdfImage(*image, rig.device, Matrix(20, 0, 0, 20, 0, 0), nullptr);
  EXPECT_EQ(stats.rowsPut, 3);
  EXPECT_LE(stats.rowsRead, 4);
}

// Progress only for images of more than 4000 pixels (width x (height - 1)).
TEST(ImageProgress, Threshold) {
  EXPECT_FALSE(ImageWantsProgress(100, 41));
  EXPECT_TRUE(ImageWantsProgress(100, 42));
  EXPECT_FALSE(ImageWantsProgress(1000000, 1));
}

// ---- inline images in content ----

TEST(InlineImage, DrawnAndContentResumesAfterEI) {
  ShowMode show(2);
  ContentRig rig(40, 40);
  // Row 0 at the top: the unit square flipped onto (0,0)-(20,20).
  rig.Run("q 20 0 0 -20 0 20 cm BI /W 2 /H 2 /BPC 8 /CS /G ID " + Bytes({0, 0xFF, 0xFF, 0}) +
          "\nEI Q 1 0 0 rg 30 30 5 5 re f");
  EXPECT_EQ(rig.canvas.At(5, 5), kBlack);
  EXPECT_EQ(rig.canvas.At(15, 5), kWhite);
  EXPECT_EQ(rig.canvas.At(5, 15), kWhite);
  EXPECT_EQ(rig.canvas.At(15, 15), kBlack);
  EXPECT_EQ(rig.canvas.At(32, 32), kRed);
}

TEST(InlineImage, DataContainingEIIsReadByItsLength) {
  ShowMode show(2);
  ContentRig rig(40, 40);
  // The data " EI" would end the image early if it were searched for.
  rig.Run("q 30 0 0 -10 0 10 cm BI /W 3 /H 1 /BPC 8 /CS /RGB ID  EI" + Bytes({0, 0, 0xFF}) +
          Bytes({0xFF, 0, 0}) + "\nEI Q 0 1 0 rg 30 30 5 5 re f");
  // Three bytes a pixel: " EI", then blue, then red.
  EXPECT_EQ(rig.canvas.At(5, 5), RGB(0x20, 0x45, 0x49));
  EXPECT_EQ(rig.canvas.At(15, 5), RGB(0, 0, 0xFF));
  EXPECT_EQ(rig.canvas.At(25, 5), kRed);
  EXPECT_EQ(rig.canvas.At(32, 32), kGreen);
}

TEST(InlineImage, AbbreviationsAndFirstKeyWins) {
  ShowMode show(2);
  ContentRig rig(40, 40);
  rig.Run("q 20 0 0 -20 0 20 cm BI /W 1 /H 1 /W 7 /BPC 8 /CS /RGB /I true /D [1 0 0 1 0 1] ID " +
          Bytes({0xFF, 0xFF, 0}) + "\nEI Q");
  // /D [1 0 ...] inverts red: (255,255,0) becomes (0,255,0); one pixel wide.
  EXPECT_EQ(rig.canvas.At(10, 10), kGreen);
  EXPECT_EQ(rig.canvas.At(19, 10), kGreen);
}

TEST(InlineImage, IndexedWithAbbreviatedBase) {
  ShowMode show(2);
  ContentRig rig(40, 40);
  rig.Run("q 20 0 0 -20 0 20 cm BI /W 2 /H 1 /BPC 8 /CS [/I /RGB 1 <FF000000FF00>] ID " +
          Bytes({1, 0}) + "\nEI Q");
  EXPECT_EQ(rig.canvas.At(5, 10), kGreen);
  EXPECT_EQ(rig.canvas.At(15, 10), kRed);
}

// An image that cannot be built skips its data up to EI: a "(" in it must not
// swallow the content that follows.
TEST(InlineImage, RefusedImageSkipsItsData) {
  ShowMode show(2);
  for (const char* dict : {"/W 2 /H 1 /BPC 3 /CS /G", "/W 2 /H 1 /BPC 8 /CS /Nonsense",
                           "/W 2 /BPC 8 /CS /G"}) {
    SCOPED_TRACE(dict);
    ContentRig rig(40, 40);
    WarningCollector warnings;
    rig.Run(std::string("BI ") + dict + " ID (( EI 1 0 0 rg 30 30 5 5 re f");
    EXPECT_EQ(rig.canvas.At(32, 32), kRed);
    EXPECT_TRUE(warnings.Has(WarningCode::kImageRefused));
  }
}

TEST(InlineImage, SkippedModeStillConsumesTheData) {
  ShowMode show(0);
  ContentRig rig(40, 40);
  rig.Run("q 20 0 0 20 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /G ID ((\nEI Q 1 0 0 rg 30 30 5 5 re f");
  EXPECT_EQ(rig.canvas.At(5, 5), kWhite);
  EXPECT_EQ(rig.canvas.At(32, 32), kRed);
}

// ---- stencils ----

// An image mask paints the fill colour where its samples are 0 and leaves the
// page where they are 1.
TEST(ImageMask, StencilInTheFillColour) {
  ShowMode show(2);
  for (int rotation : {2, 3}) {
    SCOPED_TRACE(rotation);
    GlobalSettings.SetInteger(SectionQuality, KeyImageRotationMode, rotation);
    ContentRig rig(40, 40);
    rig.Run("0 1 0 rg 0 0 40 40 re f 1 0 0 rg q 20 0 0 -20 0 20 cm BI /W 2 /H 2 /IM true ID " +
            Bytes({0x40, 0x80}) + "\nEI Q");
    EXPECT_EQ(rig.canvas.At(5, 5), kRed);     // sample 0: painted
    EXPECT_EQ(rig.canvas.At(15, 5), kGreen);  // sample 1: clear
    EXPECT_EQ(rig.canvas.At(5, 15), kGreen);
    EXPECT_EQ(rig.canvas.At(15, 15), kRed);
    EXPECT_EQ(rig.canvas.At(30, 30), kGreen);
  }
  GlobalSettings.SetInteger(SectionQuality, KeyImageRotationMode, 2);
}

TEST(ImageMask, DecodeOneZeroPaintsTheOnes) {
  ShowMode show(2);
  ContentRig rig(40, 40);
  rig.Run("0 0 1 rg q 20 0 0 -20 0 20 cm BI /W 2 /H 1 /IM true /D [1 0] ID " + Bytes({0x40}) +
          "\nEI Q");
  EXPECT_EQ(rig.canvas.At(5, 10), kWhite);
  EXPECT_EQ(rig.canvas.At(15, 10), RGB(0, 0, 255));
}

TEST(ImageMask, RotatedStencilKeepsThePageAround) {
  ShowMode show(2);
  GlobalSettings.SetInteger(SectionQuality, KeyImageRotationMode, 3);
  ContentRig rig(60, 60);
  // A 45-degree turn around (30, 30): the all-painted mask is a diamond.
  rig.Run("0 1 0 rg 0 0 60 60 re f 1 0 0 rg q 1 0 0 1 30 10 cm 14.142 14.142 -14.142 14.142 0 0 cm "
          "BI /W 1 /H 1 /IM true ID " + Bytes({0x00}) + "\nEI Q");
  GlobalSettings.SetInteger(SectionQuality, KeyImageRotationMode, 2);
  EXPECT_EQ(rig.canvas.At(30, 25), kRed);    // inside the diamond
  EXPECT_EQ(rig.canvas.At(12, 12), kGreen);  // a corner of the bounding box
  EXPECT_EQ(rig.canvas.At(48, 12), kGreen);
}

// ---- tones ----

// Images of one colour, of 16 bits (read by their high bytes) and Indexed at
// every depth, drawn reduced, at their size and enlarged, upright, mirrored
// and turned: every pixel inside shows the colour, none is darkened by the
// resampling.
TEST(ImageTones, UniformImagesKeepTheirColourOnThePage) {
  ShowMode show(2);
  struct Tone {
    const char* name;
    int rgb[3];
  };
  const Tone tones[] = {{"white", {255, 255, 255}},
                        {"black", {0, 0, 0}},
                        {"grey 128", {128, 128, 128}},
                        {"colour A", {200, 30, 90}},
                        {"colour B", {17, 240, 128}}};
  struct Kind {
    const char* name;
    int bits;
    int components;  // 1 grey, 3 RGB, 4 CMYK, 0 Indexed over RGB
  };
  const Kind kinds[] = {{"16-bit grey", 16, 1},  {"16-bit RGB", 16, 3},   {"16-bit CMYK", 16, 4},
                        {"1-bit Indexed", 1, 0}, {"2-bit Indexed", 2, 0}, {"4-bit Indexed", 4, 0},
                        {"8-bit Indexed", 8, 0}};
  struct Placement {
    const char* name;
    int w, h;
    double a, b, c, d;  // the image's edges on the 60 x 60 canvas, y down
  };
  const Placement placements[] = {
      {"reduced 3.3 times", 37, 23, 11.2, 0, 0, 7},  {"at its size", 20, 13, 20, 0, 0, -13},
      {"enlarged 13 times", 3, 2, 40, 0, 0, 27},     {"mirrored, reduced", 50, 45, -17, 0, 0, -15},
      {"turned, enlarged", 4, 7, 0, 30.5, -21.3, 0},
  };
  // The image's top-left corner on the canvas.
  const double left = 7.4, top = 5.6;
  int inside = 0;
  for (const Kind& k : kinds) {
    for (const Tone& t : tones) {
      // The samples of one pixel, and the colour they must show.
      std::string pixel;
      std::string space;
      COLORREF want;
      if (k.components == 0) {
        // The tone at index 1 of a palette whose other entries are far from
        // it: any mixing with them shows.
        const int entries = 1 << k.bits;
        std::string lookup;
        for (int i = 0; i < entries; ++i)
          for (int ch = 0; ch < 3; ++ch)
            lookup += Bytes({i == 1 ? t.rgb[ch] : 255 - t.rgb[ch] / 2});
        std::string hex;
        for (unsigned char ch : lookup) {
          char two[3];
          std::snprintf(two, sizeof two, "%02X", ch);
          hex += two;
        }
        space = "[/I /RGB " + std::to_string(entries - 1) + " <" + hex + ">]";
        pixel = "\x01";  // index 1 at every depth, packed below
        want = RGB(t.rgb[0], t.rgb[1], t.rgb[2]);
      } else if (k.components == 1) {
        space = "/G";
        pixel = Bytes({t.rgb[1], 0x5A});
        want = RGB(t.rgb[1], t.rgb[1], t.rgb[1]);
      } else if (k.components == 3) {
        space = "/RGB";
        pixel = Bytes({t.rgb[0], 0xC3, t.rgb[1], 0x17, t.rgb[2], 0xFF});
        want = RGB(t.rgb[0], t.rgb[1], t.rgb[2]);
      } else {
        // Inks that make the tone by the plain conversion.
        space = "/CMYK";
        const int black = 255 - std::max({t.rgb[0], t.rgb[1], t.rgb[2]});
        std::int32_t v[4];
        for (int ch = 0; ch < 3; ++ch) v[ch] = 255 - black - t.rgb[ch];
        v[3] = black;
        pixel = Bytes({v[0], 0x80, v[1], 0x01, v[2], 0x7F, v[3], 0xEE});
        CmykToRgbByMethod(v, 0);
        want = RGB(v[0], v[1], v[2]);
      }
      for (const Placement& p : placements) {
        SCOPED_TRACE(std::string(k.name) + ", " + t.name + ", " + p.name);
        std::string data;
        if (k.components == 0) {
          // Index 1 in every sample of the row; rows start on whole bytes.
          const int perByte = 8 / k.bits;
          const int rowBytes = (p.w * k.bits + 7) / 8;
          std::string row(static_cast<size_t>(rowBytes), '\0');
          for (int x = 0; x < p.w; ++x)
            row[static_cast<size_t>(x / perByte)] |=
                static_cast<char>(1 << (8 - k.bits - (x % perByte) * k.bits));
          for (int y = 0; y < p.h; ++y) data += row;
        } else {
          for (int i = 0; i < p.w * p.h; ++i) data += pixel;
        }
        const double e = left - std::min({0.0, p.a, p.c, p.a + p.c});
        const double f = top - std::min({0.0, p.b, p.d, p.b + p.d});
        char cm[160];
        std::snprintf(cm, sizeof cm, "q %g %g %g %g %g %g cm ", p.a, p.b, p.c, p.d, e, f);
        ContentRig rig(60, 60);
        rig.Run("0.5 0 1 rg 0 0 60 60 re f " + std::string(cm) + "BI /W " + std::to_string(p.w) +
                " /H " + std::to_string(p.h) + " /BPC " + std::to_string(k.bits) + " /CS " + space +
                " ID " + data + "\nEI Q");
        // Pixels whose centres lie a pixel or more inside the image's box.
        const double right = left + std::fabs(p.a) + std::fabs(p.c);
        const double bottom = top + std::fabs(p.b) + std::fabs(p.d);
        int misses = 0;
        std::string first;
        for (int y = 0; y < 60; ++y)
          for (int x = 0; x < 60; ++x) {
            if (x + 0.5 < left + 1 || x + 0.5 > right - 1 || y + 0.5 < top + 1 ||
                y + 0.5 > bottom - 1)
              continue;
            ++inside;
            const COLORREF got = rig.canvas.At(x, y);
            if (got != want && misses++ == 0)
              first = std::to_string(x) + "," + std::to_string(y) + " is " +
                      std::to_string(GetRValue(got)) + "," + std::to_string(GetGValue(got)) + "," +
                      std::to_string(GetBValue(got));
          }
        ASSERT_EQ(misses, 0) << "expected " << int{GetRValue(want)} << "," << int{GetGValue(want)}
                             << "," << int{GetBValue(want)} << "; " << first;
      }
    }
  }
  EXPECT_GT(inside, 0);
}

// ---- placeholders ----

class LineRecorder : public PageGDC {
 public:
  using PageGDC::PageGDC;
  int Line(const Point& from, const Point& to) override {
    lines.push_back({from.x, from.y, to.x, to.y});
    return PageGDC::Line(from, to);
  }
  std::vector<std::vector<int>> lines;
};

TEST(ImagePlaceholder, Geometry) {
  struct Case {
    const char* name;
    Matrix m;
    bool inlineImage;
    std::vector<std::vector<int>> expected;
  };
  const double s = 10 * 0.70710678;  // 45 degrees, side 10
  const std::vector<Case> cases = {
      {"upright xobject", Matrix(10, 0, 0, 20, 2, 3), false,
       {{2, 3, 12, 3}, {12, 3, 12, 23}, {12, 23, 2, 23}, {2, 23, 2, 3}, {2, 3, 12, 23},
        {12, 3, 2, 23}}},
      {"flipped inline", Matrix(10, 0, 0, -20, 2, 23), true,
       {{2, 3, 12, 3}, {12, 3, 12, 23}, {12, 23, 2, 23}, {2, 23, 2, 3}, {2, 3, 12, 23},
        {12, 3, 2, 23}}},
      // Rotated: the parallelogram with its diagonals ...
      {"rotated xobject", Matrix(s, s, -s, s, 20, 5), false,
       {{20, 5, 27, 12}, {27, 12, 20, 19}, {20, 19, 13, 12}, {13, 12, 20, 5}, {20, 5, 20, 19},
        {27, 12, 13, 12}}},
      // ... and the upright box of the images of (0, 0) and (1, 1).
      {"rotated inline", Matrix(s, s, -s, s, 20, 5), true,
       {{20, 5, 20, 5}, {20, 5, 20, 19}, {20, 19, 20, 19}, {20, 19, 20, 5}, {20, 5, 20, 19},
        {20, 5, 20, 19}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(40, 40);
    LineRecorder device(canvas.dc(), Point(40, 40));
    DeviceColor red(RGB(255, 0, 0));
    device.SetStrokeColor(red);
    IntVector dash;
    dash.Push(3);
    dash.Push(2);
    device.SetDash(dash, 0);
    DrawImagePlaceholder(device, c.m, c.inlineImage);
    EXPECT_EQ(device.lines, c.expected);
    EXPECT_EQ(device.StrokeColorRef(), RGB(255, 0, 0));
    EXPECT_EQ(device.GetLineStyle().dash.Count(), 2);
  }
}

// By default every image shows as a crossed box in black.
TEST(ImagePlaceholder, DefaultModeDrawsTheBox) {
  GlobalSettings.SetInteger(SectionQuality, KeyImageShowMode, 1);
  ContentRig rig(40, 40);
  rig.Run("1 0 0 RG q 20 0 0 20 5 5 cm BI /W 1 /H 1 /BPC 8 /CS /G ID \xFF\nEI Q");
  EXPECT_EQ(rig.canvas.At(5, 15), kBlack);   // left edge
  EXPECT_EQ(rig.canvas.At(15, 15), kBlack);  // crossing of the diagonals
  EXPECT_EQ(rig.canvas.At(10, 7), kWhite);
}

// ---- image XObjects ----

std::string ImageObject(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

TEST(ImageXObject, TypedBySubtypeAloneAndDrawnByDo) {
  ShowMode show(2);
  for (const char* type : {"/Type /XObject ", ""}) {
    SCOPED_TRACE(type);
    PdfSpec spec;
    spec.resources = "<< /XObject << /Im 5 0 R >> >>";
    spec.contents = {"q 20 0 0 20 0 0 cm /Im Do Q"};
    spec.extra = {ImageObject(std::string(type) +
                                  "/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                                  "/ColorSpace /DeviceRGB",
                              Bytes({0xFF, 0, 0, 0, 0xFF, 0}))};
    MemoryDocument doc(BuildPdf(spec));
    ASSERT_TRUE(doc.Ok());
    Canvas canvas(40, 40);
    ASSERT_TRUE(contenttest::RenderFirstPage(doc, canvas));
    // The page's y axis points up: image row 0 at the top of the square.
    EXPECT_EQ(canvas.At(5, 30), kRed);
    EXPECT_EQ(canvas.At(15, 30), kGreen);
  }
}

TEST(ImageXObject, TruncatedDataAndHostileHeightStopAtTheEndOfData) {
  ShowMode show(2);
  PdfSpec spec;
  spec.resources = "<< /XObject << /Im 5 0 R >> >>";
  spec.contents = {"q 20 0 0 20 0 0 cm /Im Do Q 1 0 0 rg 30 30 5 5 re f"};
  spec.extra = {ImageObject("/Subtype /Image /Width 4 /Height 2000000000 /BitsPerComponent 8 "
                            "/ColorSpace /DeviceGray",
                            "abcdef")};
  MemoryDocument doc(BuildPdf(spec));
  ASSERT_TRUE(doc.Ok());
  Canvas canvas(40, 40);
  WarningCollector warnings;
  ASSERT_TRUE(contenttest::RenderFirstPage(doc, canvas));
  EXPECT_TRUE(warnings.Has(WarningCode::kImageRefused));
  EXPECT_EQ(canvas.At(32, 7), kRed);
}

TEST(ImageXObject, RefusedDepthStaysAPlainStream) {
  ShowMode show(2);
  PdfSpec spec;
  spec.resources = "<< /XObject << /Im 5 0 R >> >>";
  spec.contents = {"q 20 0 0 20 0 0 cm /Im Do Q"};
  spec.extra = {ImageObject("/Type /XObject /Subtype /Image /Width 2 /Height 1 "
                            "/BitsPerComponent 5 /ColorSpace /DeviceGray",
                            "ab")};
  WarningCollector warnings;
  MemoryDocument doc(BuildPdf(spec));
  ASSERT_TRUE(doc.Ok());
  Canvas canvas(40, 40);
  ASSERT_TRUE(contenttest::RenderFirstPage(doc, canvas));
  EXPECT_EQ(canvas.At(10, 30), kWhite);
}

}  // namespace
