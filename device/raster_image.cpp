/*
 * Takes a picture from its stream to PutRow and supplies the sample, colour and rounding
 * arithmetic used along the way. Load recognises the format and reads the geometry, then ReadRows
 * calls Init to derive the orientation class, target size and steps from the placement matrix, and
 * passes the rows on in order. Load must come before ReadRows, since sourceKind, the size fields
 * and the decoder carry the state between them. LoadFrom runs the whole sequence on a pair of
 * streams and closes them. PutRow does nothing useful here: a concrete image overrides it.
 */
#include "device/raster_image.h"

#include <cmath>
#include <cstring>

#include "device/device_settings.h"
#include "foundation/settings_store.h"
#include "foundation/stream.h"
#include "foundation/sub_stream.h"

// ---------------------------------------------------------------------------
// Rounding

namespace {
// Converting a double outside the int range is undefined in C++, so the limits are tested before
// the cast. NaN is the one value unequal to itself and becomes 0.
int ClampToInt(double v) {
  if (v != v) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}
}  // namespace

// 2.5 gives 3 and -2.5 gives -3; 0 becomes -0.5, which truncates back to 0.
int RoundHalfAway(double x) { return ClampToInt(x > 0 ? x + 0.5 : x - 0.5); }

// ---------------------------------------------------------------------------
// SampleReader

SampleReader::~SampleReader() = default;

// Null data or a count that is not positive makes an empty reader, whose first Next reports
// exhaustion. The bytes are not copied, so they must outlive the reading.
void SampleReader::Init(int n, const std::uint8_t* data, std::int32_t count) {
  bytes = data;
  bytesLeft = data != nullptr && count > 0 ? count : 0;
  sampleWidth = n;
  bitPosition = 0;
  held = 0;
  exhausted = 0;
}

std::int16_t SampleReader::Next() {
  const int n = sampleWidth;
  // The bit count is formed in 64 bits because bytesLeft * 8 can exceed an int. A failed read
  // consumes nothing. A 16-bit sample of 0xFFFF also comes back as -1, so callers at that width
  // must look at exhausted.
  if (n < 1 || n > 16 || static_cast<std::int64_t>(bytesLeft) * 8 - bitPosition < n) {
    exhausted = 1;
    return -1;
  }
  exhausted = 0;
  int value;
  // Widths 1, 2, 4 and 8 divide a byte evenly, so from Init on a sample never straddles two bytes
  // and one shift and mask is enough.
  switch (n) {
    case 1:
      value = (*bytes >> (7 - bitPosition)) & 1;
      break;
    case 2:
      value = (*bytes >> (6 - bitPosition)) & 3;
      break;
    case 4:
      value = bitPosition == 0 ? *bytes >> 4 : *bytes & 0x0F;
      break;
    case 8:
      value = *bytes;
      break;
    default: {
      // General widths: take the bits one byte at a time.
      value = 0;
      int need = n;
      // With 12-bit samples over AB CD EF, the first read takes 8 bits of AB and the upper 4 of CD
      // for 0xABC; the second takes the remaining 4 and all of EF for 0xDEF.
      while (need > 0) {
        const int avail = 8 - bitPosition;
        const int take = need < avail ? need : avail;
        const int bits = (*bytes >> (avail - take)) & ((1 << take) - 1);
        value = (value << take) | bits;
        need -= take;
        bitPosition += take;
        if (bitPosition == 8) {
          ++bytes;
          --bytesLeft;
          bitPosition = 0;
        }
      }
      // After 0xABC above, four bits of CD are unread and held is 0xD0. The test on bytesLeft
      // keeps this from reading past the end of the data.
      held = bytesLeft > 0 ? static_cast<std::uint8_t>(*bytes << bitPosition) : 0;
      return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & ((1 << n) - 1)));
    }
  }
  bitPosition += n;
  if (bitPosition >= 8) {
    ++bytes;
    --bytesLeft;
    bitPosition = 0;
  }
  return static_cast<std::int16_t>(value);
}

// ---------------------------------------------------------------------------
// CMYK

namespace {
constexpr double kLinearMix[9] = {1.09, 0.14, 0.16, 0.49, 0.87, 0.21, 0.25, 0.65, 0.76};
constexpr double kExponents[9] = {-5.38, -0.48, -0.98, -3.71, -2.94, -0.58, -0.7, -3.29, -4.5};
constexpr double kColorimetricMix[9] = {0.9, 0.26, -0.16, -0.75, 1.71, 0.04, 0.04, -0.07, 1.03};

int Clamp255(std::int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
}  // namespace

void CmykToRgbByMethod(std::int32_t pixel[4], int method) {
  // All four inputs are copied out before any result is stored, because the results overwrite the
  // same array.
  const int cyan = Clamp255(pixel[0]), magenta = Clamp255(pixel[1]);
  const int yellow = Clamp255(pixel[2]), black = Clamp255(pixel[3]);
  if (method == 1 || method == 2) {
    const double k = black / 255.0;
    // Black is folded into the three inks, so full black makes each of them 1 whatever the others
    // were.
    const double cmy[3] = {cyan * (1 - k) / 255.0 + k, magenta * (1 - k) / 255.0 + k,
                           yellow * (1 - k) / 255.0 + k};
    for (int ch = 0; ch < 3; ++ch) {
      double v;
      if (method == 1) {
        // Each row of the table gives the ink darkening one output channel. Pure cyan yields 1.09
        // (clamped to 1), 0.49 and 0.25, hence red 0, green 130 and blue 191.
        const double* m = kLinearMix + 3 * ch;
        v = Clamp01(m[0] * cmy[0] + m[1] * cmy[1] + m[2] * cmy[2]);
        pixel[ch] = 255 - RoundHalfAway(v * 255);
      } else {
        double p[3];
        for (int i = 0; i < 3; ++i) {
          const double* e = kExponents + 3 * i;
          // Inks add up in the exponent, so their effects multiply. Without ink each p is 1, and
          // as each row of kColorimetricMix sums to 1, white stays 255, 255, 255.
          p[i] = std::pow(2.0, e[0] * cmy[0] + e[1] * cmy[1] + e[2] * cmy[2]);
        }
        const double* m = kColorimetricMix + 3 * ch;
        v = m[0] * p[0] + m[1] * p[1] + m[2] * p[2];
        // The mix has negative weights, so v can fall below 0, where pow with a fractional
        // exponent gives NaN. The straight segment takes those values and Clamp01 then brings them
        // to 0.
        v = v < 0.02 ? 4.5 * v : 1.1 * std::pow(v, 0.45) - 0.1;
        pixel[ch] = RoundHalfAway(Clamp01(v) * 255);
      }
    }
    return;
  }
  // Cyan 100 with black 50 leaves red 105; cyan 100 with black 200 would be -45 and is clamped to
  // 0.
  pixel[0] = Clamp255(255 - black - cyan);
  pixel[1] = Clamp255(255 - black - magenta);
  pixel[2] = Clamp255(255 - black - yellow);
}

void CmykToRgb(std::int32_t pixel[4]) { CmykToRgbByMethod(pixel, ImageCmykConversionSetting()); }

// ---------------------------------------------------------------------------
// RasterImage

RasterImage::RasterImage() { sampleReader.exhausted = -1; }

RasterImage::RasterImage(const RasterImage& other) : Drawable() {
  sampleReader.exhausted = -1;
  // Init runs with no matrix, so target size and steps are those of the picture at its own size.
  // It also overwrites matrix and orientation, which is why they are copied afterwards.
  RasterImage::Init(other.width, other.height, other.components, other.bitsPerComponent, 0,
                    nullptr);
  matrix = other.matrix;
  orientation = other.orientation;
}

RasterImage::~RasterImage() { DeleteDecoder(); }

int RasterImage::IsValid() { return pixels != nullptr ? 1 : 0; }

std::int64_t RasterImage::RowBytes(std::int64_t w, std::int64_t comps, std::int64_t bits) {
  // Capping components and bits at 64 keeps the product well inside 64 bits for any 32-bit width.
  // Ten pixels of 3 one-bit components are 30 bits, so 4 bytes.
  if (w <= 0 || comps <= 0 || bits <= 0 || comps > 64 || bits > 64) return -1;
  const std::int64_t total = w * comps * bits;
  const std::int64_t bytes = (total + 7) / 8;
  return bytes > 0x7FFFFFFF ? -1 : bytes;
}

int RasterImage::Classify(const Matrix& m) {
  // Zero counts as negative here. The tests below run in order and the first match wins: (200, 0,
  // 0, -100) is mirrored, (0, 100, -200, 0) a quarter turn, and a matrix of zeros a half turn.
  auto sign = [](double v) { return v > 0 ? 1 : -1; };
  if (m.a == 0 && m.d == 0 && sign(m.b) != sign(m.c)) return kQuarterTurn;
  if (m.b == 0 && m.c == 0 && m.a <= 0 && m.d <= 0) return kHalfTurn;
  if (m.b == 0 && m.c == 0 && sign(m.a) != sign(m.d)) return kMirrored;
  if (m.a == 0 && m.d == 0 && sign(m.b) == sign(m.c)) return kQuarterTurnMirrored;
  if (m.b != 0 || (m.c != 0 && m.a * m.c != -(m.d * m.b))) return kGeneral;
  return kUpright;
}

int RasterImage::Init(int w, int h, int comps, int bits, int, const Matrix* m) {
  FreeBuffers();
  width = w;
  height = h;
  components = comps;
  bitsPerComponent = bits;
  if (m != nullptr)
    matrix = *m;
  else
    matrix = Matrix(w, 0, 0, h, 0, 0);
  const std::int64_t rowBytes = RowBytes(w, comps, bits);
  bytesPerSourceRow = rowBytes > 0 ? static_cast<std::int32_t>(rowBytes) : 0;
  const SettingValue* rotation = ImageRotationModeSetting();
  // The translation is dropped; only the linear part of the placement is kept.
  matrix.e = matrix.f = 0;
  // Geometry and orientation are stored before the checks, so they hold the new values even when
  // the answer is 0.
  orientation = Classify(matrix);
  // Nothing can be placed without source pixels, or through a matrix that is
  // not a number.
  if (w <= 0 || h <= 0 || rowBytes < 0 || !std::isfinite(matrix.a) || !std::isfinite(matrix.b) ||
      !std::isfinite(matrix.c) || !std::isfinite(matrix.d))
    return 0;
  if (!IsRotatedClass(orientation)) {
    const double x = matrix.a + matrix.c, y = matrix.d + matrix.b;
    // Sizes round away from zero: 199.2 gives 200 and -199.2 gives -200, the sign marking a
    // mirrored axis.
    targetWidth = x > 0 ? CeilToInt(x) : FloorToInt(x);
    targetHeight = y > 0 ? CeilToInt(y) : FloorToInt(y);
  } else {
    if (rotation != nullptr && rotation->Number() == 0) return 0;
    // For turned pictures the size is the length of each side, so (0, 100, -200, 0) gives 100 x
    // 200. Rounding the entries first makes a side of 100.2 come out as 100, not 101.
    const double ra = RoundHalfAway(matrix.a), rb = RoundHalfAway(matrix.b);
    const double rc = RoundHalfAway(matrix.c), rd = RoundHalfAway(matrix.d);
    targetWidth = CeilToInt(std::sqrt(ra * ra + rb * rb));
    targetHeight = CeilToInt(std::sqrt(rc * rc + rd * rd));
  }
  const std::int64_t tw = targetWidth < 0 ? -static_cast<std::int64_t>(targetWidth) : targetWidth;
  const std::int64_t th =
      targetHeight < 0 ? -static_cast<std::int64_t>(targetHeight) : targetHeight;
  // 300 source pixels onto 200 give 200 * 1024 / 300 = 682. The division truncates, so the steps
  // may sum to slightly less than the target: here 204600 of 204800 units.
  horizontalStep = tw * kUnit / w;
  verticalStep = th * kUnit / h;
  return -1;
}

// Answering 0 makes ReadRows stop at the first row unless a subclass overrides this.
int RasterImage::PutRow(int, const std::uint8_t*, int) { return 0; }
int RasterImage::AllocBuffers() { return 0; }

void RasterImage::FreeBuffers() {
  DefaultFree(pixels);
  DefaultFree(rowBuffer);
  pixels = nullptr;
  rowBuffer = nullptr;
}

// --- Loading ---

int RasterImage::Load(InputStream* stream) {
  if (stream == nullptr || stream->IsOk() == 0) return 0;
  // The kind is told by the first bytes of the stream; a stream that cannot
  // seek back can only hold the text header.
  sourceKind = kSourceHeader;
  if (Seekable* seekable = dynamic_cast<Seekable*>(stream)) {
    // The probe looks at the very start of the stream, then goes back to where the caller had it,
    // so the header is read from that position.
    const std::uint32_t position = stream->Tell();
    std::uint8_t magic[4] = {0, 0, 0, 0};
    if (seekable->Seek(0) != 0) {
      const std::int32_t n = stream->Read(magic, 4);
      if (n >= 2 && magic[0] == 0x42 && magic[1] == 0x4D) sourceKind = kSourceBmp;
      if (n >= 2 && magic[0] == 0xFF && magic[1] == 0xD8) sourceKind = kSourceJpeg;
    }
    seekable->Seek(position);
  }
  DeleteDecoder();
  if (sourceKind != kSourceHeader) return StartDecoder(stream);
  return ReadHeaderText(stream);
}

int RasterImage::ReadHeaderText(InputStream* stream) {
  TokenReader reader(stream);
  if (reader.IsOk() == 0) return 0;
  // Parses text such as 640,480,3,8> straight into the members; a failure partway leaves the
  // earlier ones already changed.
  std::int32_t* fields[4] = {&width, &height, &components, &bitsPerComponent};
  for (int i = 0; i < 4; ++i) {
    const std::int32_t v = reader.ReadUnsigned();
    if (v < 0) return 0;
    *fields[i] = v;
    reader.SkipTo(i < 3 ? ',' : '>');
  }
  return -1;
}

int RasterImage::ReadRows(InputStream* stream, const Matrix* m) {
  std::int32_t rows = height;
  Matrix placed;
  const Matrix* use = m;
  if (sourceKind == kSourceBmp) {
    if (rows < 0) {
      // A top-down BMP file: its rows already come top first.
      rows = rows == INT32_MIN ? 0 : -rows;
    } else {
      // Ordinary BMP files store the bottom row first: the placement is
      // flipped so that the picture stands upright.
      placed = m != nullptr ? *m : Matrix(width, 0, 0, -static_cast<double>(rows), 0, rows);
      // Replaces y by 1 - y in the unit square: the origin moves along (c, d), then that axis is
      // reversed. The order matters, as e and f need the old c and d. With no matrix, a 100 x 50
      // picture goes from (100, 0, 0, -50, 0, 50) to (100, 0, 0, 50, 0, 0).
      placed.e += placed.c;
      placed.f += placed.d;
      placed.c = -placed.c;
      placed.d = -placed.d;
      use = &placed;
    }
  }
  int ok = Init(width, rows, components, bitsPerComponent, 0, use) != 0 ? -1 : 0;
  const std::int64_t rowBytes = RowBytes(width, components, bitsPerComponent);
  std::uint8_t* buffer = nullptr;
  if (ok != 0 && rowBytes > 0)
    buffer = static_cast<std::uint8_t*>(DefaultAlloc(static_cast<std::size_t>(rowBytes)));
  if (buffer == nullptr) ok = 0;
  if (sourceKind != kSourceHeader && decoder == nullptr) ok = 0;
  // One row buffer serves the whole picture, so PutRow has to use or copy the bytes before it
  // returns. A short read, a decoder failure or a refused row ends the loop.
  for (std::int32_t row = 0; ok != 0 && row < rows; ++row) {
    if (sourceKind == kSourceHeader) {
      if (stream == nullptr ||
          stream->Read(buffer, static_cast<std::int32_t>(rowBytes)) != rowBytes)
        ok = 0;
    } else if (!DecoderReadRow(buffer)) {
      ok = 0;
    }
    if (ok != 0 && PutRow(row, buffer, static_cast<int>(rowBytes)) == 0) ok = 0;
  }
  // Reached on success and failure alike, so the row buffer is freed and the decoder lets go of
  // its stream before a caller closes it.
  DefaultFree(buffer);
  FinishDecoder();
  return ok;
}

int RasterImage::LoadFrom(const StreamPair* pair) {
  if (pair == nullptr || pair->header == nullptr || pair->data == nullptr) return 0;
  if (pair->header->Rewind() == 0) return 0;
  // Both streams must rewind, even for BMP and JPEG, whose rows come from the decoder and not from
  // the data stream.
  if (pair->data->Rewind() == 0) {
    pair->header->Close();
    return 0;
  }
  if (Load(pair->header) == 0) {
    // ReadRows will not run on this path, so the decoder is finished here, before its source is
    // closed.
    FinishDecoder();
    pair->header->Close();
    pair->data->Close();
    return 0;
  }
  // The header stream stays open until this returns, because a BMP or JPEG decoder was started on
  // it.
  const int ok = ReadRows(pair->data, nullptr);
  pair->header->Close();
  pair->data->Close();
  return ok != 0 ? -1 : 0;
}
