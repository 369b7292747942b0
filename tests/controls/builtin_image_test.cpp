// The built-in pictures: every entry loads through an image object, the same
// picture each time; the raw rows are exact and cut data fail; the two JPEG
// pictures decode at their sizes; the artwork fits its roles.
#include "controls/builtin_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/images/builtin_image_data.h"
#include "device/image_renderer.h"
#include "foundation/string_input_stream.h"
#include "pdf/filters/dct_decode.h"
#include "tests/support/test_support.h"

namespace {

struct Size {
  int width;
  int height;
};

// The size of every picture, by index.
Size ExpectedSize(int index) {
  if (index == BuiltinImage::kCheckMark) return {3, 3};
  if (index == BuiltinImage::kNoteIcon) return {15, 15};
  if (index >= BuiltinImage::kFontTrueType && index <= BuiltinImage::kFontType3) return {13, 13};
  if (index == BuiltinImage::kSplash) return {200, 200};
  if (index == BuiltinImage::kLogo) return {84, 40};
  return {10, 10};
}

bool IsJpeg(int index) { return index == BuiltinImage::kSplash || index == BuiltinImage::kLogo; }

// A loaded picture's pixels, row by row, as COLORREF values.
std::vector<COLORREF> Pixels(const ImageRenderer& image) {
  std::vector<COLORREF> out;
  for (int y = 0; y < image.DibHeight(); ++y)
    for (int x = 0; x < image.DibWidth(); ++x) out.push_back(image.DibPixel(x, y));
  return out;
}

std::string ReadAll(InputStream* s) {
  std::string out;
  for (int c = s->GetChar(); c >= 0; c = s->GetChar()) out.push_back(static_cast<char>(c));
  return out;
}

TEST(BuiltinImage, TheTableHasFortyOnePairsAtFixedAddresses) {
  EXPECT_EQ(GetBuiltinImage(-1), nullptr);
  EXPECT_EQ(GetBuiltinImage(BuiltinImage::kCount), nullptr);
  std::set<const InputStream*> streams;
  for (int i = 0; i < BuiltinImage::kCount; ++i) {
    SCOPED_TRACE(i);
    BuiltinImage* pair = GetBuiltinImage(i);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(GetBuiltinImage(i), pair);
    ASSERT_NE(pair->header, nullptr);
    ASSERT_NE(pair->data, nullptr);
    EXPECT_TRUE(streams.insert(pair->header).second);
    EXPECT_TRUE(streams.insert(pair->data).second);
  }
}

// Each header stream holds exactly "width,height,3,8>"; each raw data stream
// exactly width x height x 3 bytes.
TEST(BuiltinImage, HeadersAndRawDataHaveTheirExactSizes) {
  for (int i = 0; i < BuiltinImage::kCount; ++i) {
    SCOPED_TRACE(i);
    BuiltinImage* pair = GetBuiltinImage(i);
    const Size size = ExpectedSize(i);
    const std::string header =
        std::to_string(size.width) + "," + std::to_string(size.height) + ",3,8>";
    ASSERT_EQ(pair->header->Rewind(), -1);
    EXPECT_EQ(pair->header->Size(), header.size());
    EXPECT_EQ(ReadAll(pair->header), header);
    pair->header->Rewind();
    if (!IsJpeg(i)) {
      ASSERT_EQ(pair->data->Rewind(), -1);
      EXPECT_EQ(pair->data->Size(), static_cast<std::uint32_t>(size.width * size.height * 3));
      EXPECT_EQ(ReadAll(pair->data).size(), pair->data->Size());
      pair->data->Rewind();
    }
  }
}

// Loading an entry twice gives the same picture; a raw picture's pixels are
// its bytes.
TEST(BuiltinImage, EveryPictureLoadsTwiceAlike) {
  for (int i = 0; i < BuiltinImage::kCount; ++i) {
    SCOPED_TRACE(i);
    const Size size = ExpectedSize(i);
    ImageRenderer first;
    ASSERT_EQ(first.LoadFrom(GetBuiltinImage(i)), -1);
    EXPECT_EQ(first.IsValid(), 1);
    EXPECT_EQ(first.width, size.width);
    EXPECT_EQ(first.height, size.height);
    EXPECT_EQ(first.components, 3);
    EXPECT_EQ(first.bitsPerComponent, 8);
    ASSERT_EQ(first.DibWidth(), size.width);
    ASSERT_EQ(first.DibHeight(), size.height);
    ImageRenderer second;
    ASSERT_EQ(second.LoadFrom(GetBuiltinImage(i)), -1);
    EXPECT_EQ(Pixels(first), Pixels(second));
    if (!IsJpeg(i)) {
      const std::uint8_t* rows = builtin_image_data::kSources[i].rows;
      int differ = 0;
      for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
          const std::uint8_t* p = rows + (y * size.width + x) * 3;
          if (first.DibPixel(x, y) != RGB(p[0], p[1], p[2])) ++differ;
        }
      EXPECT_EQ(differ, 0);
    }
  }
}

// A consumer that read part of a pair and went away does not spoil the next
// load: every load starts both streams again.
TEST(BuiltinImage, APartlyReadPairLoadsWhole) {
  for (int i : {BuiltinImage::kNoteIcon, BuiltinImage::kSplash, BuiltinImage::kLogo}) {
    SCOPED_TRACE(i);
    ImageRenderer clean;
    ASSERT_EQ(clean.LoadFrom(GetBuiltinImage(i)), -1);
    BuiltinImage* pair = GetBuiltinImage(i);
    std::uint8_t row[600];
    ASSERT_EQ(pair->data->Rewind(), -1);
    pair->header->Skip(3);
    EXPECT_EQ(pair->data->Read(row, ExpectedSize(i).width * 3), ExpectedSize(i).width * 3);
    ImageRenderer after;
    ASSERT_EQ(after.LoadFrom(pair), -1);
    EXPECT_EQ(Pixels(after), Pixels(clean));
  }
}

// The raw rows of any picture, one byte short, fail the load; so does a
// header with a negative number or one that does not parse.
TEST(BuiltinImage, CutOrBrokenStreamsGiveNoPicture) {
  for (int i = 0; i < BuiltinImage::kCount; ++i) {
    if (IsJpeg(i)) continue;
    SCOPED_TRACE(i);
    const builtin_image_data::Source& s = builtin_image_data::kSources[i];
    MemoryStream header(s.header, s.headerSize);
    MemoryStream cut(s.rows, s.rowsSize - 1);
    StreamPair pair = {&header, &cut};
    ImageRenderer image;
    EXPECT_EQ(image.LoadFrom(&pair), 0);
    // The whole rows load from the same header.
    MemoryStream whole(s.rows, s.rowsSize);
    StreamPair good = {&header, &whole};
    ImageRenderer again;
    EXPECT_EQ(again.LoadFrom(&good), -1);
  }
  const builtin_image_data::Source& arrow = builtin_image_data::kSources[BuiltinImage::kArrowUp];
  for (const char* text :
       {"10,-10,3,8>", "-10,10,3,8>", "10,10,-3,8>", "10,10,3,-8>", "10;10;3;8>", "", "10,10"}) {
    SCOPED_TRACE(text);
    MemoryStream header(text, static_cast<std::uint32_t>(std::strlen(text)));
    MemoryStream rows(arrow.rows, arrow.rowsSize);
    StreamPair pair = {&header, &rows};
    ImageRenderer image;
    EXPECT_EQ(image.LoadFrom(&pair), 0);
    EXPECT_EQ(image.IsValid(), 0);
  }
  // A pair without a data stream, or a JPEG cut to half its length.
  ImageRenderer image;
  StreamPair noData = {GetBuiltinImage(0)->header, nullptr};
  EXPECT_EQ(image.LoadFrom(&noData), 0);
  for (int i : {BuiltinImage::kSplash, BuiltinImage::kLogo}) {
    SCOPED_TRACE(i);
    const unsigned char* bytes = i == BuiltinImage::kSplash ? builtin_image_data::kSplashJpeg
                                                            : builtin_image_data::kLogoJpeg;
    const std::uint32_t size = i == BuiltinImage::kSplash ? builtin_image_data::kSplashJpegSize
                                                          : builtin_image_data::kLogoJpegSize;
    MemoryStream header(builtin_image_data::kSources[i].header,
                        builtin_image_data::kSources[i].headerSize);
    MemoryStream file(bytes, size / 2);
    DctDecodeStream rows(&file, nullptr, 0);
    StreamPair pair = {&header, &rows};
    ImageRenderer cut;
    EXPECT_EQ(cut.LoadFrom(&pair), 0);
  }
}

// The two JPEG files: baseline, 8-bit, three components in a JFIF file, the
// same bytes as the files kept beside the generator, decoding at their sizes.
TEST(BuiltinImage, TheJpegPicturesAreBaselineJfifOfTheirSizes) {
  struct Case {
    int index;
    const unsigned char* bytes;
    std::uint32_t size;
    const char* file;
  };
  const Case cases[] = {
      {BuiltinImage::kSplash, builtin_image_data::kSplashJpeg, builtin_image_data::kSplashJpegSize,
       "splash.jpg"},
      {BuiltinImage::kLogo, builtin_image_data::kLogoJpeg, builtin_image_data::kLogoJpegSize,
       "logo.jpg"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    const std::string bytes(reinterpret_cast<const char*>(k.bytes), k.size);
    std::string onDisk;
    ASSERT_TRUE(testsupport::ReadFileBytes(testsupport::SourceDir() + "/controls/images/" + k.file,
                                           &onDisk));
    EXPECT_EQ(bytes, onDisk);
    ASSERT_GT(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xD8\xFF\xE0", 4));
    EXPECT_EQ(bytes.substr(6, 5), std::string("JFIF\0", 5));
    // The frame header: SOF0 (baseline), 8 bits, height, width, 3 components.
    const std::size_t sof = bytes.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    EXPECT_EQ(bytes.find("\xFF\xC2"), std::string::npos);
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[sof + i]); };
    const Size size = ExpectedSize(k.index);
    EXPECT_EQ(at(4), 8);
    EXPECT_EQ(at(5) * 256 + at(6), size.height);
    EXPECT_EQ(at(7) * 256 + at(8), size.width);
    EXPECT_EQ(at(9), 3);

    ImageRenderer image;
    ASSERT_EQ(image.LoadFrom(GetBuiltinImage(k.index)), -1);
    EXPECT_EQ(image.sourceKind, RasterImage::kSourceHeader);
    EXPECT_EQ(image.width, size.width);
    EXPECT_EQ(image.height, size.height);
    EXPECT_EQ(image.components, 3);
  }
}

// Artwork checks: what a user would notice if a picture were swapped or
// drawn the wrong way round.

// The dark pixels of a picture (the strokes of an arrow or a mark).
struct Ink {
  int width = 0, height = 0;
  std::vector<bool> dark;
  bool At(int x, int y) const { return dark[static_cast<size_t>(y * width + x)]; }
  int Row(int y) const {
    int n = 0;
    for (int x = 0; x < width; ++x) n += At(x, y);
    return n;
  }
  int Column(int x) const {
    int n = 0;
    for (int y = 0; y < height; ++y) n += At(x, y);
    return n;
  }
};

// Dark: luminance (0..255) below the threshold.
Ink InkOf(int index, int threshold = 100) {
  ImageRenderer image;
  EXPECT_EQ(image.LoadFrom(GetBuiltinImage(index)), -1);
  Ink ink;
  ink.width = image.DibWidth();
  ink.height = image.DibHeight();
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x) {
      const COLORREF c = image.DibPixel(x, y);
      ink.dark.push_back(GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11 <
                         100 * threshold);
    }
  return ink;
}

// An arrow is widest at its base: the first and last inked rows (or columns)
// tell where it points.
TEST(BuiltinImage, ArrowsPointTheirWay) {
  struct Case {
    int index;
    bool vertical;     // points up or down
    bool towardsZero;  // points up or left
  };
  const Case cases[] = {
      {BuiltinImage::kArrowUp, true, true},       {BuiltinImage::kArrowDown, true, false},
      {BuiltinImage::kArrowLeft, false, true},    {BuiltinImage::kArrowRight, false, false},
      {BuiltinImage::kTabBack, false, true},      {BuiltinImage::kTabForward, false, false},
      {BuiltinImage::kPreviousPage, false, true}, {BuiltinImage::kNextPage, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    const Ink ink = InkOf(k.index);
    const int n = k.vertical ? ink.height : ink.width;
    std::vector<int> counts;
    for (int i = 0; i < n; ++i) {
      const int c = k.vertical ? ink.Row(i) : ink.Column(i);
      if (c > 0) counts.push_back(c);
    }
    ASSERT_GE(counts.size(), 3u);
    if (k.towardsZero) {
      EXPECT_LT(counts.front(), counts.back());
    } else {
      EXPECT_GT(counts.front(), counts.back());
    }
  }
  // First and last page: the arrow's tip at a bar on the side it points to.
  const Ink first = InkOf(BuiltinImage::kFirstPage);
  const Ink last = InkOf(BuiltinImage::kLastPage);
  EXPECT_EQ(first.Column(1), 10);
  EXPECT_EQ(first.Column(4), 2);
  EXPECT_EQ(first.Column(8), 10);
  EXPECT_EQ(last.Column(8), 10);
  EXPECT_EQ(last.Column(5), 2);
  EXPECT_EQ(last.Column(1), 10);
}

// The check mark is a tick: a short stroke down to the bottom middle and a
// long one up to the top right, nothing at the top left.
TEST(BuiltinImage, TheCheckMarkIsATick) {
  const Ink tick = InkOf(BuiltinImage::kCheckMark);
  const bool expected[3][3] = {{false, false, true}, {true, false, true}, {false, true, false}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(tick.At(x, y), expected[y][x]) << x << "," << y;
}

// Every picture differs from every other one, except nothing: a toolbar
// would otherwise show two buttons alike.
TEST(BuiltinImage, AllPicturesAreDistinct) {
  std::vector<std::vector<COLORREF>> seen;
  for (int i = 0; i < BuiltinImage::kCount; ++i) {
    ImageRenderer image;
    ASSERT_EQ(image.LoadFrom(GetBuiltinImage(i)), -1);
    std::vector<COLORREF> p = Pixels(image);
    for (size_t j = 0; j < seen.size(); ++j) EXPECT_NE(p, seen[j]) << i << " and " << j;
    seen.push_back(std::move(p));
  }
}

// A toolbar button's second picture is its disabled look: only the face grey,
// a darker grey and white, and not the first picture itself.
TEST(BuiltinImage, SecondPicturesAreGreyedCopies) {
  const std::pair<int, int> pairs[] = {
      {BuiltinImage::kTabForward, BuiltinImage::kTabForwardDisabled},
      {BuiltinImage::kTabBack, BuiltinImage::kTabBackDisabled},
      {BuiltinImage::kInfoMenu, BuiltinImage::kInfoMenuDisabled},
      {BuiltinImage::kSidePane, BuiltinImage::kSidePaneDisabled},
      {BuiltinImage::kOptionsMenu, BuiltinImage::kOptionsMenuDisabled},
      {BuiltinImage::kFirstPage, BuiltinImage::kFirstPageDisabled},
      {BuiltinImage::kLastPage, BuiltinImage::kLastPageDisabled},
      {BuiltinImage::kNextPage, BuiltinImage::kNextPageDisabled},
      {BuiltinImage::kPreviousPage, BuiltinImage::kPreviousPageDisabled},
      {BuiltinImage::kZoomMenu, BuiltinImage::kZoomMenuDisabled},
      {BuiltinImage::kToolsMenu, BuiltinImage::kToolsMenuDisabled},
  };
  const std::set<COLORREF> greys = {RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 255, 255)};
  for (const auto& [normal, second] : pairs) {
    SCOPED_TRACE(normal);
    // The greying takes everything darker than the face (192) for a stroke.
    const Ink strokes = InkOf(normal, 150);
    ImageRenderer image;
    ASSERT_EQ(image.LoadFrom(GetBuiltinImage(second)), -1);
    int grey = 0;
    for (int y = 0; y < image.DibHeight(); ++y)
      for (int x = 0; x < image.DibWidth(); ++x) {
        const COLORREF c = image.DibPixel(x, y);
        EXPECT_TRUE(greys.count(c) != 0) << x << "," << y;
        // The grey is where the first picture's strokes are.
        EXPECT_EQ(c == RGB(128, 128, 128), strokes.At(x, y)) << x << "," << y;
        grey += c == RGB(128, 128, 128);
      }
    EXPECT_GT(grey, 4);
  }
}

}  // namespace
