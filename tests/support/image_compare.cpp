/*
 * Decodes PNG and binary PNM pictures to 8-bit RGB and measures how far two pictures differ while
 * tolerating small shifts and differences in edge smoothing. Decoding goes from LoadImage to the
 * decoder for the format, which hands over a picture only on success. CompareImages reduces both
 * pictures to grey, blurred grey and summed ink, runs its separate tests on them, and collects the
 * limits that were broken into one reason text. The optional difference picture is painted in
 * layers as the tests run, so their order decides which marks stay visible. PDF pages come in
 * through external tools and the same loader.
 */
#include "tests/support/image_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstdlib>

#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/support/test_support.h"

namespace testsupport {

namespace {

// Pictures larger than this many pixels are refused rather than allocated.
constexpr long long kMaxPixels = 1LL << 27;

// Colour type values as the PNG header stores them.
constexpr int kPngGrey = 0;
constexpr int kPngRgb = 2;
constexpr int kPngPalette = 3;
constexpr int kPngGreyAlpha = 4;
constexpr int kPngRgba = 6;

// Each byte goes through unsigned char first; a negative char would otherwise spread its sign bits
// over the higher bytes. The caller makes sure four bytes are there.
std::uint32_t BigEndian32(const std::string& data, size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 3]));
}

// Returns false so that a decoder can set the message and leave in one statement; a null error
// pointer is allowed.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Unpacks a zlib stream into a buffer of exactly the expected size. DecodePng caps the pixel count
// at 2^27, so the largest request is (4 + 1) * 2^27 = 671,088,640 bytes, which fits zlib's 32-bit
// counters.
bool Inflate(const std::string& packed, size_t expected, std::vector<std::uint8_t>* out) {
  out->assign(expected, 0);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = out->data();
  z.avail_out = static_cast<uInt>(expected);
  int rc = inflate(&z, Z_FINISH);
  size_t produced = expected - z.avail_out;
  inflateEnd(&z);
  // The byte count decides: a stream without a proper end is accepted if it filled the buffer,
  // while one that ends early fails.
  return (rc == Z_STREAM_END || rc == Z_BUF_ERROR || rc == Z_OK) && produced == expected;
}

// Picks whichever of left (a), above (b) and upper left (c) is closest to a + b - c. With 10, 20
// and 12 the estimate is 18, the distances are 8, 2 and 6, and 20 is returned. Ties go to a, then
// b, as PNG requires; another order would corrupt the rows that follow.
int Paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

// Undoes the per-row filters in place; `rows` holds a filter byte before each row.
bool Unfilter(std::vector<std::uint8_t>* rows, int height, size_t rowBytes, int bpp) {
  // Holds the row above after its filter was undone; for the first row it is all zeros.
  std::vector<std::uint8_t> prior(rowBytes, 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = rows->data() + static_cast<size_t>(y) * (rowBytes + 1);
    int filter = row[0];
    std::uint8_t* p = row + 1;
    for (size_t i = 0; i < rowBytes; ++i) {
      // The left neighbour is the same channel one pixel back, and zero for the first pixel. It
      // has already been restored, because the row is worked from left to right.
      int a = i >= static_cast<size_t>(bpp) ? p[i - bpp] : 0;
      int b = prior[i];
      int c = i >= static_cast<size_t>(bpp) ? prior[i - bpp] : 0;
      int add = 0;
      switch (filter) {
        case 0: add = 0; break;
        case 1: add = a; break;
        case 2: add = b; break;
        // The sum is taken in int, so it does not wrap before it is halved.
        case 3: add = (a + b) / 2; break;
        case 4: add = Paeth(a, b, c); break;
        default: return false;
      }
      // The cast keeps the sum modulo 256, as the filter demands: 250 + 10 becomes 4.
      p[i] = static_cast<std::uint8_t>(p[i] + add);
    }
    std::copy(p, p + rowBytes, prior.begin());
  }
  return true;
}

// Blends a channel over white, rounding to nearest. Black at alpha 128 gives (0 + 255 * 127 + 127)
// / 255 = 127; alpha 255 returns the value unchanged and alpha 0 returns 255.
std::uint8_t OnWhite(int value, int alpha) {
  return static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace

RgbImage MakeImage(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  RgbImage image;
  // A size of zero or less yields the empty picture instead of a huge allocation.
  if (width <= 0 || height <= 0) return image;
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < image.rgb.size(); i += 3) {
    image.rgb[i] = r;
    image.rgb[i + 1] = g;
    image.rgb[i + 2] = b;
  }
  return image;
}

// Walks the chunks first and checks the header values only afterwards, then inflates, unfilters
// and converts. The output is written at the very end, so a failure leaves the caller's picture as
// it was.
bool DecodePng(const std::string& data, RgbImage* out, std::string* error) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (data.size() < 8 || data.compare(0, 8, kSignature, 8) != 0)
    return Fail(error, "not a PNG file");
  size_t at = 8;
  int width = 0, height = 0, depth = 0, colourType = -1, interlace = 0;
  std::string packed;
  std::vector<std::uint8_t> palette;  // RGB triples
  std::vector<std::uint8_t> paletteAlpha;
  bool sawEnd = false;
  while (at + 8 <= data.size()) {
    std::uint32_t length = BigEndian32(data, at);
    std::string type = data.substr(at + 4, 4);
    // A chunk is 4 bytes of length, 4 of type, the body and 4 of checksum, hence 12 besides the
    // body. The first test rejects an enormous length before it enters the sum.
    if (length > data.size() || at + 12 + length > data.size())
      return Fail(error, "PNG chunk " + type + " runs past the end");
    const std::string body = data.substr(at + 8, length);
    at += 12 + length;
    if (type == "IHDR") {
      if (length != 13) return Fail(error, "bad IHDR");
      // Masking the top bit keeps the converted size from becoming negative.
      width = static_cast<int>(BigEndian32(body, 0) & 0x7fffffff);
      height = static_cast<int>(BigEndian32(body, 4) & 0x7fffffff);
      depth = static_cast<unsigned char>(body[8]);
      colourType = static_cast<unsigned char>(body[9]);
      interlace = static_cast<unsigned char>(body[12]);
    } else if (type == "PLTE") {
      palette.assign(body.begin(), body.end());
    } else if (type == "tRNS") {
      paletteAlpha.assign(body.begin(), body.end());
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks, so they are joined before
      // inflating.
      packed += body;
    } else if (type == "IEND") {
      sawEnd = true;
      break;
    }
  }
  // A missing end chunk is tolerated as long as some image data was found.
  if (!sawEnd && packed.empty()) return Fail(error, "PNG without image data");
  if (width <= 0 || height <= 0) return Fail(error, "PNG without a size");
  // Multiplied as long long, since two 31-bit sizes overflow an int. This must come before the
  // buffers are sized.
  if (static_cast<long long>(width) * height > kMaxPixels) return Fail(error, "PNG too large");
  if (depth != 8) return Fail(error, "PNG depth " + std::to_string(depth) + " not read");
  if (interlace != 0) return Fail(error, "interlaced PNG not read");
  int channels = 0;
  switch (colourType) {
    case kPngGrey: channels = 1; break;
    case kPngRgb: channels = 3; break;
    case kPngPalette: channels = 1; break;
    case kPngGreyAlpha: channels = 2; break;
    case kPngRgba: channels = 4; break;
    default: return Fail(error, "PNG colour type " + std::to_string(colourType) + " not read");
  }
  if (colourType == kPngPalette && palette.size() < 3) return Fail(error, "PNG without palette");
  // At depth 8 a channel is one byte, so this is exact and the channel count is also the filter's
  // pixel distance. Three RGB pixels take 9 bytes, or 10 with the filter byte.
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  std::vector<std::uint8_t> rows;
  if (!Inflate(packed, (rowBytes + 1) * static_cast<size_t>(height), &rows))
    return Fail(error, "PNG image data do not inflate to the picture's size");
  if (!Unfilter(&rows, height, rowBytes, channels)) return Fail(error, "bad PNG row filter");

  RgbImage image = MakeImage(width, height);
  for (int y = 0; y < height; ++y) {
    // The extra 1 skips the filter byte at the start of the row.
    const std::uint8_t* p = rows.data() + static_cast<size_t>(y) * (rowBytes + 1) + 1;
    for (int x = 0; x < width; ++x, p += channels) {
      std::uint8_t* d = image.At(x, y);
      switch (colourType) {
        case kPngGrey: d[0] = d[1] = d[2] = p[0]; break;
        case kPngRgb: d[0] = p[0]; d[1] = p[1]; d[2] = p[2]; break;
        case kPngGreyAlpha: d[0] = d[1] = d[2] = OnWhite(p[0], p[1]); break;
        case kPngRgba:
          for (int c = 0; c < 3; ++c) d[c] = OnWhite(p[c], p[3]);
          break;
        case kPngPalette: {
          size_t index = p[0];
          // All three bytes of the entry must exist: with a 6-byte palette, index 1 reads bytes 3
          // to 5 and index 2 is refused.
          if (index * 3 + 2 >= palette.size()) return Fail(error, "PNG palette index out of range");
          // The transparency table may be shorter than the palette; entries beyond it are opaque.
          int alpha = index < paletteAlpha.size() ? paletteAlpha[index] : 255;
          for (int c = 0; c < 3; ++c) d[c] = OnWhite(palette[index * 3 + c], alpha);
          break;
        }
      }
    }
  }
  *out = std::move(image);
  return true;
}

// Reads binary grey (P5) and colour (P6) pictures: width, height and maximum value as text, then
// raw samples. As in DecodePng, the output changes only on success.
bool DecodePnm(const std::string& data, RgbImage* out, std::string* error) {
  if (data.size() < 2 || data[0] != 'P' || (data[1] != '5' && data[1] != '6'))
    return Fail(error, "not a binary PNM file");
  const int channels = data[1] == '6' ? 3 : 1;
  size_t at = 2;
  long values[3] = {0, 0, 0};
  for (long& v : values) {
    // White space and comments before each number.
    while (at < data.size()) {
      // Stops on the line end, which the next round skips as white space.
      if (data[at] == '#') {
        while (at < data.size() && data[at] != '\n') ++at;
      } else if (std::isspace(static_cast<unsigned char>(data[at]))) {
        ++at;
      } else {
        break;
      }
    }
    if (at >= data.size() || !std::isdigit(static_cast<unsigned char>(data[at])))
      return Fail(error, "bad PNM header");
    v = 0;
    // Stopping at a million keeps a number to 9,999,999 at most, so a long run of digits cannot
    // overflow it.
    while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at])) && v < 1000000)
      v = v * 10 + (data[at++] - '0');
  }
  // Just one separator is taken off here. Skipping more would eat samples whose values happen to
  // be white-space codes, such as 10 or 32.
  if (at >= data.size() || !std::isspace(static_cast<unsigned char>(data[at])))
    return Fail(error, "bad PNM header");
  ++at;  // the single white-space byte before the samples
  const long width = values[0], height = values[1], maxval = values[2];
  if (width <= 0 || height <= 0 || width * height > kMaxPixels)
    return Fail(error, "bad PNM size");
  if (maxval != 255) return Fail(error, "PNM maxval other than 255 not read");
  const size_t need = static_cast<size_t>(width) * height * channels;
  // Bytes after the last needed sample are ignored.
  if (data.size() - at < need) return Fail(error, "PNM samples cut short");
  RgbImage image = MakeImage(static_cast<int>(width), static_cast<int>(height));
  const auto* p = reinterpret_cast<const std::uint8_t*>(data.data() + at);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    // A grey sample is copied to all three channels.
    for (int c = 0; c < 3; ++c) image.rgb[i * 3 + c] = p[i * channels + (channels == 3 ? c : 0)];
  }
  *out = std::move(image);
  return true;
}

bool LoadImage(const std::string& path, RgbImage* out, std::string* error) {
  std::string data;
  if (!ReadFileBytes(path, &data)) return Fail(error, "cannot read " + path);
  // The leading bytes choose the decoder, not the file name. Anything without the PNG mark goes to
  // the PNM decoder, whose message then describes the failure.
  bool ok = data.size() >= 8 && data.compare(0, 4, "\x89PNG", 4) == 0 ? DecodePng(data, out, error)
                                                                      : DecodePnm(data, out, error);
  if (!ok && error) *error = path + ": " + *error;
  return ok;
}

bool SaveImage(const std::string& path, const RgbImage& image) {
  if (image.Empty()) return false;
  return WritePng(path, image.width, image.height, image.rgb.data());
}

std::uint8_t GreyOf(const std::uint8_t* rgb) {
  // The weights add up to 1000, so white stays 255 and grey input keeps its value; 500 rounds to
  // nearest. Pure red gives (76245 + 500) / 1000 = 76.
  return static_cast<std::uint8_t>((299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2] + 500) / 1000);
}

namespace {

// Grey plane of the top-left width x height area.
std::vector<std::uint8_t> GreyPlane(const RgbImage& image, int width, int height) {
  // The area must lie inside the picture; CompareImages passes the smaller of the two sizes.
  std::vector<std::uint8_t> grey(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) grey[static_cast<size_t>(y) * width + x] = GreyOf(image.At(x, y));
  return grey;
}

// 3x3 box blur; pixels outside the picture repeat the border.
std::vector<std::uint8_t> BoxBlur(const std::vector<std::uint8_t>& grey, int width, int height) {
  std::vector<std::uint8_t> out(grey.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int sum = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        // Clamping the coordinates means nine values are summed at the borders too, so the divisor
        // below holds everywhere.
        int yy = std::clamp(y + dy, 0, height - 1);
        for (int dx = -1; dx <= 1; ++dx) {
          int xx = std::clamp(x + dx, 0, width - 1);
          sum += grey[static_cast<size_t>(yy) * width + xx];
        }
      }
      // Adding 4 rounds to nearest: a black pixel among eight white ones gives (2040 + 4) / 9 =
      // 227.
      out[static_cast<size_t>(y) * width + x] = static_cast<std::uint8_t>((sum + 4) / 9);
    }
  }
  return out;
}

// Lowest and highest value within `radius` pixels (a square) of each pixel.
void NeighbourRange(const std::vector<std::uint8_t>& plane, int width, int height, int radius,
                    std::vector<std::uint8_t>* low, std::vector<std::uint8_t>* high) {
  // Rows first, then columns: the square's extremes in two passes, on raw
  // rows (this runs on every page of the render comparisons).
  const size_t n = plane.size();
  std::vector<std::uint8_t> rowLow(n), rowHigh(n);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = plane.data() + static_cast<size_t>(y) * width;
    std::uint8_t* lo = rowLow.data() + static_cast<size_t>(y) * width;
    std::uint8_t* hi = rowHigh.data() + static_cast<size_t>(y) * width;
    std::copy(in, in + width, lo);
    std::copy(in, in + width, hi);
    // Each distance d is compared to the right, then to the left, always from the untouched input
    // row. For 5, 9, 1 and radius 1 the lows are 5, 1, 1 and the highs 9, 9, 9. Distances of a
    // full row or more have no partner.
    for (int d = 1; d <= radius && d < width; ++d) {
      for (int x = 0; x + d < width; ++x) {
        lo[x] = std::min(lo[x], in[x + d]);
        hi[x] = std::max(hi[x], in[x + d]);
      }
      for (int x = d; x < width; ++x) {
        lo[x] = std::min(lo[x], in[x - d]);
        hi[x] = std::max(hi[x], in[x - d]);
      }
    }
  }
  // Starts from the opposite extremes so that the first row merged in replaces them.
  low->assign(n, 255);
  high->assign(n, 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* lo = low->data() + static_cast<size_t>(y) * width;
    std::uint8_t* hi = high->data() + static_cast<size_t>(y) * width;
    const int y1 = std::min(height - 1, y + radius);
    for (int yy = std::max(0, y - radius); yy <= y1; ++yy) {
      const std::uint8_t* rl = rowLow.data() + static_cast<size_t>(yy) * width;
      const std::uint8_t* rh = rowHigh.data() + static_cast<size_t>(yy) * width;
      for (int x = 0; x < width; ++x) {
        lo[x] = std::min(lo[x], rl[x]);
        hi[x] = std::max(hi[x], rh[x]);
      }
    }
  }
}

// Sums of darkness (255 - grey) over rectangles, through a summed-area table.
class InkTable {
 public:
  // The table has an extra row and column of zeros, so an entry is the ink above and to the left
  // of its position and the first pixels need no special case.
  InkTable(const std::vector<std::uint8_t>& grey, int width, int height)
      : width_(width), height_(height), sums_(static_cast<size_t>(width + 1) * (height + 1), 0) {
    for (int y = 0; y < height; ++y) {
      long long row = 0;
      for (int x = 0; x < width; ++x) {
        row += 255 - grey[static_cast<size_t>(y) * width + x];
        // The running total of this row plus the entry above gives the whole rectangle from the
        // origin.
        sums_[Index(x + 1, y + 1)] = sums_[Index(x + 1, y)] + row;
      }
    }
  }
  // Darkness summed over [x0, x1) x [y0, y1), clipped to the picture, in 0..1 per pixel.
  double Sum(int x0, int y0, int x1, int y1) const {
    // Clipping lets callers pass windows that hang over the edge; the part outside counts as no
    // ink.
    x0 = std::clamp(x0, 0, width_);
    x1 = std::clamp(x1, 0, width_);
    y0 = std::clamp(y0, 0, height_);
    y1 = std::clamp(y1, 0, height_);
    if (x1 <= x0 || y1 <= y0) return 0;
    // Takes away the strips left of and above the rectangle, then adds back the corner removed
    // twice. Two by two black pixels give 1020 / 255 = 4.
    long long s = sums_[Index(x1, y1)] - sums_[Index(x0, y1)] - sums_[Index(x1, y0)] +
                  sums_[Index(x0, y0)];
    return static_cast<double>(s) / 255.0;
  }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * (width_ + 1) + x; }
  int width_, height_;
  std::vector<long long> sums_;
};

// Per pixel of the top-left width x height area: true when every pixel
// within two of it has its colour (within a few levels), i.e. inside a filled
// area, away from any edge and from thin lines, whose mixed edge colours
// differ between renderers. Each channel's extremes over the square come
// from NeighbourRange, so a pixel costs a few steps instead of 75.
std::vector<bool> FlatMask(const RgbImage& image, int width, int height) {
  constexpr int kFlatLevels = 6;
  constexpr int kFlatRadius = 2;
  std::vector<bool> flat(static_cast<size_t>(width) * height, true);
  std::vector<std::uint8_t> plane(flat.size()), low, high;
  // The channels are checked one after the other, and any of them can clear a pixel's flag but
  // none sets it again.
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) plane[static_cast<size_t>(y) * width + x] = image.At(x, y)[c];
    NeighbourRange(plane, width, height, kFlatRadius, &low, &high);
    for (size_t i = 0; i < plane.size(); ++i) {
      // A difference of 6 levels still counts as flat, 7 does not. At the picture's border only
      // neighbours inside it are considered.
      if (high[i] - plane[i] > kFlatLevels || plane[i] - low[i] > kFlatLevels) flat[i] = false;
    }
  }
  return flat;
}

// True when some pixel of `other` within `radius` of (x, y) has the colour
// `rgb` within `limit` levels in every channel.
bool ColourNearby(const std::uint8_t* rgb, const RgbImage& other, int width, int height, int x,
                  int y, int radius, int limit) {
  const auto near = [&](const std::uint8_t* o) {
    return std::abs(rgb[0] - o[0]) <= limit && std::abs(rgb[1] - o[1]) <= limit &&
           std::abs(rgb[2] - o[2]) <= limit;
  };
  if (near(other.At(x, y))) return true;  // most often, and the answer is the same
  // The square is cut to the shared area, not to the full size of the other picture.
  for (int yy = std::max(0, y - radius); yy <= std::min(height - 1, y + radius); ++yy) {
    for (int xx = std::max(0, x - radius); xx <= std::min(width - 1, x + radius); ++xx) {
      if (near(other.At(xx, yy))) return true;
    }
  }
  return false;
}

void Outline(RgbImage* image, int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g,
             std::uint8_t b) {
  // Points outside are dropped, because ink windows with their margin can start at negative
  // coordinates.
  auto put = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= image->width || y >= image->height) return;
    std::uint8_t* p = image->At(x, y);
    p[0] = r;
    p[1] = g;
    p[2] = b;
  };
  // The right and bottom bounds are exclusive, so the far edges are drawn at x1 - 1 and y1 - 1.
  for (int x = x0; x < x1; ++x) {
    put(x, y0);
    put(x, y1 - 1);
  }
  for (int y = y0; y < y1; ++y) {
    put(x0, y);
    put(x1 - 1, y);
  }
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

}  // namespace

// Gives the same blurred grey that CompareImages measures on, but for the whole picture.
std::vector<std::uint8_t> BlurredGrey(const RgbImage& image) {
  return BoxBlur(GreyPlane(image, image.width, image.height), image.width, image.height);
}

std::string ImageComparison::Figures() const {
  std::string s = "ours " + std::to_string(oursWidth) + "x" + std::to_string(oursHeight) +
                  ", reference " + std::to_string(refWidth) + "x" + std::to_string(refHeight) +
                  "; PSNR " + Fixed(psnr, 2) + " dB, far pixels " + Fixed(farShare * 100, 3) +
                  "%, mean difference " + Fixed(meanAbsDiff, 2) + ", tiles missing ink " +
                  std::to_string(missingInkTiles) + ", extra ink " + std::to_string(extraInkTiles) +
                  ", ink amount " + std::to_string(inkAmountTiles) +
                  ", colour far " + Fixed(colourShare * 100, 3) + "%";
  // A negative value means that no tile was found bad. The position is in pixels, not in tile
  // numbers.
  if (firstBadTileX >= 0)
    s += " (first bad tile at " + std::to_string(firstBadTileX) + "," +
         std::to_string(firstBadTileY) + ")";
  return s;
}

ImageComparison CompareImages(const RgbImage& ours, const RgbImage& reference,
                              const CompareLimits& limits, RgbImage* diff) {
  ImageComparison r;
  r.oursWidth = ours.width;
  r.oursHeight = ours.height;
  r.refWidth = reference.width;
  r.refHeight = reference.height;
  // Both early exits give a reason and skip all measuring, so the difference picture is left
  // untouched.
  if (ours.Empty() || reference.Empty()) {
    r.reason = "a picture is empty";
    return r;
  }
  if (std::abs(ours.width - reference.width) > limits.sizeSlack ||
      std::abs(ours.height - reference.height) > limits.sizeSlack) {
    r.reason = "sizes differ";
    return r;
  }
  // Sizes may differ within the slack; only the top-left area common to both is compared.
  const int w = std::min(ours.width, reference.width);
  const int h = std::min(ours.height, reference.height);
  r.width = w;
  r.height = h;
  const size_t n = static_cast<size_t>(w) * h;

  const std::vector<std::uint8_t> oursGrey = GreyPlane(ours, w, h);
  const std::vector<std::uint8_t> refGrey = GreyPlane(reference, w, h);
  const std::vector<std::uint8_t> oursBlur = BoxBlur(oursGrey, w, h);
  const std::vector<std::uint8_t> refBlur = BoxBlur(refGrey, w, h);

  // A pixel is far when neither picture has a value near the other's within
  // the shift tolerance: a pixel or so of displacement is then no fault.
  const int radius = std::max(0, limits.shiftTolerance);
  std::vector<std::uint8_t> oursLow, oursHigh, refLow, refHigh;
  // The ranges are taken from the blurred planes, the same ones the far test reads below.
  NeighbourRange(oursBlur, w, h, radius, &oursLow, &oursHigh);
  NeighbourRange(refBlur, w, h, radius, &refLow, &refHigh);
  std::vector<bool> farPixel(n, false);
  double squares = 0, absolute = 0;
  size_t far = 0;
  const int t = limits.farThreshold;
  for (size_t i = 0; i < n; ++i) {
    // The sign matters for the drawing further down, but PSNR and mean use plain pixel-to-pixel
    // differences without any shift tolerance.
    int d = static_cast<int>(oursBlur[i]) - refBlur[i];
    squares += static_cast<double>(d) * d;
    absolute += std::abs(d);
    // Each picture is tested against the range of the other. With a threshold of 40, a value of
    // 100 is far if the lowest value nearby in the other picture is 150, since 140 is still below
    // it. Testing one way only would miss a thin line that exists in just one picture.
    if (oursBlur[i] + t < refLow[i] || oursBlur[i] > refHigh[i] + t || refBlur[i] + t < oursLow[i] ||
        refBlur[i] > oursHigh[i] + t) {
      farPixel[i] = true;
      ++far;
    }
  }
  const double mse = squares / static_cast<double>(n);
  // Equal pictures have no error to divide by, so they get the ceiling of 99 dB. A mean square of
  // 65.025 gives 10 * log10(1000) = 30 dB.
  r.psnr = mse <= 0 ? 99.0 : std::min(99.0, 10.0 * std::log10(255.0 * 255.0 / mse));
  r.farShare = static_cast<double>(far) / static_cast<double>(n);
  r.meanAbsDiff = absolute / static_cast<double>(n);

  // This base layer replaces the whole picture, so it must be drawn before the outlines and colour
  // marks of the later tests.
  if (diff) {
    *diff = MakeImage(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        size_t i = static_cast<size_t>(y) * w + x;
        std::uint8_t* p = diff->At(x, y);
        // The reference shows through with a quarter of its ink: black becomes 255 - 63 = 192 and
        // white stays white.
        int faint = 255 - (255 - refGrey[i]) / 4;
        int d = static_cast<int>(oursBlur[i]) - refBlur[i];
        // Far pixels in full colour, smaller differences as a tint.
        int strength = farPixel[i] ? 255 : std::abs(d) > 16 ? std::min(255, 2 * std::abs(d)) / 2 : 0;
        // Differences of up to 16 levels on pixels that are not far leave the faint reference. A
        // difference of 20 tints with strength 20, and a far pixel gets the full 255.
        if (strength == 0) {
          p[0] = p[1] = p[2] = static_cast<std::uint8_t>(faint);
        } else if (d > 0) {  // ours lighter: ink missing
          p[0] = 255;
          p[1] = p[2] = static_cast<std::uint8_t>(255 - strength);
        } else {  // ours darker: extra ink
          p[2] = 255;
          p[0] = p[1] = static_cast<std::uint8_t>(255 - strength);
        }
      }
    }
  }

  // Ink is summed on the unblurred grey, so the blur's rounding does not enter the amounts.
  const InkTable oursInk(oursGrey, w, h);
  const InkTable refInk(refGrey, w, h);
  // At least 1, since a step of zero would never end the loops.
  const int tile = std::max(1, limits.tile);
  const int m = std::max(0, limits.tileMargin);
  for (int y0 = 0; y0 < h; y0 += tile) {
    for (int x0 = 0; x0 < w; x0 += tile) {
      const int x1 = std::min(w, x0 + tile), y1 = std::min(h, y0 + tile);
      // Tiles at the right and bottom edge can be smaller, so the real area is used.
      const double area = static_cast<double>(x1 - x0) * (y1 - y0);
      const double refHere = refInk.Sum(x0, y0, x1, y1) / area;
      const double oursHere = oursInk.Sum(x0, y0, x1, y1) / area;
      // The sum covers the tile with its margin but is still divided by the tile's own area. Ink
      // that only slid over the tile's edge therefore counts in full and the tile is not reported
      // as blank.
      const double refNear = refInk.Sum(x0 - m, y0 - m, x1 + m, y1 + m) / area;
      const double oursNear = oursInk.Sum(x0 - m, y0 - m, x1 + m, y1 + m) / area;
      bool bad = false;
      // A tile needs enough ink in one picture and almost none around it in the other. With a
      // blank fraction of 0.25 and reference ink of 0.2, ours must be below 0.05 to count as
      // missing.
      if (refHere >= limits.minTileInk && oursNear < limits.blankFraction * refHere) {
        ++r.missingInkTiles;
        bad = true;
        if (diff) Outline(diff, x0, y0, x1, y1, 255, 0, 0);
      } else if (oursHere >= limits.minTileInk && refNear < limits.blankFraction * oursHere) {
        ++r.extraInkTiles;
        bad = true;
        if (diff) Outline(diff, x0, y0, x1, y1, 0, 0, 255);
      }
      // Keeps the first hit in reading order; the ink windows further down fill this in only if no
      // tile did.
      if (bad && r.firstBadTileX < 0) {
        r.firstBadTileX = x0;
        r.firstBadTileY = y0;
      }
    }
  }

  // Colour inside filled areas (edges mix colours differently in every
  // renderer), with the same tolerance of shift as the grey test.
  {
    size_t colourFar = 0;
    const std::vector<bool> refFlat = FlatMask(reference, w, h);
    const std::vector<bool> oursFlat = FlatMask(ours, w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        // Both directions are needed: an area filled in the reference may lack its colour in ours,
        // and ours may have a filled area the reference does not know.
        const bool far =
            (refFlat[i] &&
             !ColourNearby(reference.At(x, y), ours, w, h, x, y, radius, limits.maxColourLevels)) ||
            (oursFlat[i] &&
             !ColourNearby(ours.At(x, y), reference, w, h, x, y, radius, limits.maxColourLevels));
        if (far) {
          ++colourFar;
          // Painted over whatever is there, so magenta also covers tile outlines.
          if (diff) {
            std::uint8_t* p = diff->At(x, y);
            p[0] = 255;
            p[1] = 0;
            p[2] = 255;
          }
        }
      }
    }
    r.colourShare = static_cast<double>(colourFar) / static_cast<double>(n);
  }

  // Amounts of ink, on windows half a tile apart so that a line lies wholly
  // inside some window wherever it falls.
  const int step = std::max(1, tile / 2);
  // The fixed allowance grows with the window's side. With a tile of 32 and a margin of 4, one
  // slack pixel allows 40 units, the ink of a black line one pixel thick across the window.
  const double slack = limits.inkSlackPixels * (tile + 2 * m);
  for (int y0 = 0; y0 < h; y0 += step) {
    for (int x0 = 0; x0 < w; x0 += step) {
      const double a = oursInk.Sum(x0 - m, y0 - m, x0 + tile + m, y0 + tile + m);
      const double b = refInk.Sum(x0 - m, y0 - m, x0 + tile + m, y0 + tile + m);
      // A share of the larger amount is added to the fixed slack. With slack 40 and share 0.1,
      // amounts of 300 and 200 differ by 100 against a limit of 70, so the window counts.
      if (std::abs(a - b) > slack + limits.inkShare * std::max(a, b)) {
        // Only the first such window is outlined, in orange; overlapping windows would otherwise
        // cover the picture with frames.
        if (r.inkAmountTiles == 0 && diff)
          Outline(diff, x0 - m, y0 - m, x0 + tile + m, y0 + tile + m, 255, 140, 0);
        ++r.inkAmountTiles;
        if (r.firstBadTileX < 0) {
          r.firstBadTileX = x0;
          r.firstBadTileY = y0;
        }
      }
    }
  }

  // All broken limits are listed, not just the first. A value exactly on its limit passes.
  std::string reasons;
  auto add = [&](const std::string& text) { reasons += (reasons.empty() ? "" : "; ") + text; };
  if (r.psnr < limits.minPsnr) add("PSNR below " + Fixed(limits.minPsnr, 1) + " dB");
  if (r.farShare > limits.maxFarShare)
    add("more than " + Fixed(limits.maxFarShare * 100, 3) + "% of pixels far apart");
  if (r.missingInkTiles > 0) add("ink missing in " + std::to_string(r.missingInkTiles) + " tiles");
  if (r.extraInkTiles > 0) add("extra ink in " + std::to_string(r.extraInkTiles) + " tiles");
  if (r.inkAmountTiles > 0)
    add("amount of ink differs in " + std::to_string(r.inkAmountTiles) + " windows");
  if (r.colourShare > limits.maxColourShare)
    add("colour differs at " + Fixed(r.colourShare * 100, 3) + "% of pixels");
  r.reason = reasons;
  // The verdict follows from the text alone, so a new test takes part simply by adding its reason.
  r.same = reasons.empty();
  return r;
}

// Checks a PDF with qpdf, has pdftoppm draw its pages to files that start with the prefix, and
// loads them in order. A failing tool is recorded as a test failure but does not stop the
// function, so the result may be empty.
std::vector<RgbImage> PdfPagesDrawnBack(const std::string& pdf, int dpi, const std::string& prefix) {
  std::vector<RgbImage> pages;
  std::string out;
  // Error output is merged into the captured text so that it appears in the failure message. A
  // file qpdf merely warns about fails too, as its exit code is then not zero.
  EXPECT_EQ(RunCommand("qpdf --check " + ShellQuote(pdf) + " 2>&1", &out), 0) << out;
  EXPECT_EQ(RunCommand("pdftoppm -r " + std::to_string(dpi) + " " + ShellQuote(pdf) + " " +
                           ShellQuote(prefix),
                       nullptr),
            0);
  for (int i = 1;; ++i) {
    RgbImage image;
    std::string error;
    // The first page that cannot be loaded ends the list; its error text is not reported.
    if (!LoadImage(prefix + "-" + std::to_string(i) + ".ppm", &image, &error)) break;
    pages.push_back(image);
  }
  return pages;
}

}  // namespace testsupport
