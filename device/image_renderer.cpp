#include "device/image_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/device_color.h"
#include "device/device_settings.h"
#include "device/gdc.h"
#include "foundation/settings_store.h"
#include "foundation/warnings.h"

namespace {

constexpr std::int64_t kUnit = RasterImage::kUnit;
constexpr int kUnitShift = RasterImage::kUnitShift;
// A reduced row's sums are divided by the row's width through its reciprocal
// in this many bits: exact for every width a row can have (below 2^32), with
// the products in 64 bits.
constexpr int kSpanShift = 40;
// A gathered line's sums are divided by its weight (at most one line,
// 1024) through a reciprocal in this many bits, in 32-bit products.
constexpr int kWeightShift = 22;

std::int64_t Abs(std::int64_t v) { return v < 0 ? -v : v; }
int WalkSign(std::int64_t v) { return v < 0 ? -1 : 1; }
std::uint8_t Saturate(std::int64_t v) {
  return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
// Floor of a / b and the matching non-negative remainder, for b > 0.
std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
  const std::int64_t m = a % b;
  return m < 0 ? m + b : m;
}

// One variable of the multi-variable Bresenham walk of a rotated draw.
struct WalkVar {
  std::int64_t value;
  int sign;
  std::int64_t extent2;  // doubled extent
  std::int64_t error;
  // Moves when its error is not negative; answers whether it moved.
  bool Step(std::int64_t d) {
    if (extent2 <= 0 || error < 0) return false;
    value += sign;
    error -= d;
    return true;
  }
  void Grow() { error += extent2; }
};

// The inverse mapping of a rotated placement (see Blit).
struct InverseMap {
  double a1, a2, a3, a4;
  std::int64_t o, p, q, r, d;
  bool ok;
};

InverseMap MapBack(const Matrix& m, int w, int h, int tw, int th) {
  InverseMap im = {};
  const double det = m.a * m.d - m.c * m.b;
  if (det == 0 || !std::isfinite(det)) return im;
  im.a1 = (w - 1) * m.d / det;
  im.a2 = (1 - h) * m.b / det;
  im.a3 = (1 - w) * m.c / det;
  im.a4 = (h - 1) * m.a / det;
  const double lim = static_cast<double>(ImageRenderer::kMaxRotationSteps);
  const double eo = (tw - 1) * im.a1, ep = (tw - 1) * im.a2;
  const double eq = (th - 1) * im.a3, er = (th - 1) * im.a4;
  for (double v : {eo, ep, eq, er})
    if (!std::isfinite(v) || std::fabs(v) > lim) return im;
  im.o = RoundHalfAway(eo);
  im.p = RoundHalfAway(ep);
  im.q = RoundHalfAway(eq);
  im.r = RoundHalfAway(er);
  im.d = std::max({2 * static_cast<std::int64_t>(tw - 1), 2 * Abs(im.o), 2 * Abs(im.p),
                   2 * static_cast<std::int64_t>(th - 1), 2 * Abs(im.q), 2 * Abs(im.r)});
  im.ok = true;
  return im;
}

}  // namespace

ImageRenderer::ImageRenderer() = default;

ImageRenderer::ImageRenderer(const ImageRenderer& other) : RasterImage(other) {
  targetWidth = other.targetWidth;
  targetHeight = other.targetHeight;
  bytesPerSourceRow = other.bytesPerSourceRow;
  bitmapInfo = other.bitmapInfo;
  rotationMode = other.rotationMode;
  rotationState = other.rotationState;
  offset = other.offset;
  visibleArea_ = other.visibleArea_;
  windowX_ = other.windowX_;
  windowY_ = other.windowY_;
  if (other.dib_ == nullptr) return;
  bytesPerTargetPixel = other.bytesPerTargetPixel;
  bitsPerTargetSample = other.bitsPerTargetSample;
  void* bits = nullptr;
  dib_ = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&bitmapInfo), DIB_RGB_COLORS,
                          &bits, nullptr, 0);
  if (dib_ == nullptr) return;
  pixels = static_cast<std::uint8_t*>(bits);
  dibWidth_ = other.dibWidth_;
  dibHeight_ = other.dibHeight_;
  targetRowStride = other.targetRowStride;
  std::memcpy(pixels, other.pixels,
              static_cast<std::size_t>(targetRowStride) * static_cast<std::size_t>(dibHeight_));
  rowsPut_ = height;  // a copy takes no rows
}

ImageRenderer::~ImageRenderer() { ImageRenderer::FreeBuffers(); }

Drawable* ImageRenderer::Clone() {
  FinishRows();
  ImageRenderer* copy = new ImageRenderer(*this);
  if (copy == nullptr) return nullptr;
  if (dib_ != nullptr && copy->dib_ == nullptr) {
    delete copy;
    return nullptr;
  }
  return copy;
}

COLORREF ImageRenderer::DibPixel(int x, int y) const {
  if (pixels == nullptr || x < 0 || y < 0 || x >= dibWidth_ || y >= dibHeight_) return 0;
  const std::uint8_t* p = pixels + static_cast<std::int64_t>(y) * targetRowStride +
                          static_cast<std::int64_t>(x) * bytesPerTargetPixel;
  if (bytesPerTargetPixel == 1) return RGB(p[0], p[0], p[0]);
  return RGB(p[2], p[1], p[0]);
}

// ---------------------------------------------------------------------------
// Buffers

int ImageRenderer::AllocBuffers() {
  bytesPerTargetPixel = components == 4 ? 3 : components;
  bitsPerTargetSample = 8;
  BITMAPINFOHEADER& h = bitmapInfo.header;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = dibWidth_;
  h.biHeight = -dibHeight_;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(8 * bytesPerTargetPixel);
  h.biCompression = BI_RGB;
  h.biSizeImage = 0;
  h.biXPelsPerMeter = 100;
  h.biYPelsPerMeter = 100;
  h.biClrUsed = 0;
  h.biClrImportant = 0;
  for (int i = 0; i < 256; ++i) {
    const BYTE v = static_cast<BYTE>(i);
    bitmapInfo.colors[i] = RGBQUAD{v, v, v, 0};
  }
  targetRowStride = (bytesPerTargetPixel * dibWidth_ + 3) & ~3;
  if (static_cast<std::int64_t>(dibWidth_) * dibHeight_ > kMaxPixels) {
    warnings::Reportf(WarningCode::kBudgetCap, "an image of %d x %d pixels exceeds the bitmap cap",
                      dibWidth_, dibHeight_);
    return 0;
  }
  void* bits = nullptr;
  dib_ = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&bitmapInfo), DIB_RGB_COLORS,
                          &bits, nullptr, 0);
  if (dib_ == nullptr) return 0;
  // A new section's pixels start at 0 (black), as resampling needs: no
  // second pass over the whole picture to clear it.
  pixels = static_cast<std::uint8_t*>(bits);
  return 1;
}

void ImageRenderer::FreeBuffers() {
  if (dib_ != nullptr) DeleteObject(dib_);
  dib_ = nullptr;
  pixels = nullptr;
  DefaultFree(rowBuffer);
  rowBuffer = nullptr;
  DefaultFree(unpacked_);
  unpacked_ = nullptr;
  DefaultFree(padded_);
  padded_ = nullptr;
  DefaultFree(sums_);
  sums_ = nullptr;
  sumsLine_ = -1;
  gathered_ = 0;
  origin_ = nullptr;
}

bool ImageRenderer::Refuse() {
  FreeBuffers();
  dibWidth_ = dibHeight_ = 0;
  return false;
}

// ---------------------------------------------------------------------------
// Init

void ImageRenderer::PlanWindow() {
  const int tw = targetWidth, th = targetHeight;
  int x0 = 0, y0 = 0, x1 = tw, y1 = th;
  if (rotationState != kStateRotated && visibleArea_.x > 0 && visibleArea_.y > 0 &&
      static_cast<std::int64_t>(tw) * th > kWindowPixels) {
    // Only what lands on the surface when drawn at (0, 0) is kept; a picture
    // wholly off the surface keeps one pixel of itself, which shows nowhere.
    x0 = static_cast<int>(std::clamp<std::int64_t>(-static_cast<std::int64_t>(offset.x), 0, tw));
    y0 = static_cast<int>(std::clamp<std::int64_t>(-static_cast<std::int64_t>(offset.y), 0, th));
    x1 = static_cast<int>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(visibleArea_.x) - offset.x, 0, tw));
    y1 = static_cast<int>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(visibleArea_.y) - offset.y, 0, th));
    if (x1 <= x0 || y1 <= y0) {
      x0 = y0 = 0;
      x1 = y1 = 1;
    }
  }
  windowX_ = x0;
  windowY_ = y0;
  dibWidth_ = x1 - x0;
  dibHeight_ = y1 - y0;
}

void ImageRenderer::SetLineGeometry() {
  const std::int64_t bpp = bytesPerTargetPixel, stride = targetRowStride;
  const std::int64_t tw = targetWidth, th = targetHeight;
  const std::int64_t x0 = windowX_, x1 = windowX_ + dibWidth_;
  const std::int64_t y0 = windowY_, y1 = windowY_ + dibHeight_;
  std::int64_t firstX, firstY;  // full-bitmap position of the origin
  if (rotationState == kStateQuarterTurn) {
    // A source row runs down a column.
    samplesPerLine = static_cast<std::int32_t>(th);
    lineCount = static_cast<std::int32_t>(tw);
    const bool up = matrix.b<0, leftward = matrix.c> 0;
    pixelFirst_ = up ? th - y1 : y0;
    pixelEnd_ = up ? th - y0 : y1;
    lineFirst_ = leftward ? tw - x1 : x0;
    lineEnd_ = leftward ? tw - x0 : x1;
    pixelStep = up ? -stride : stride;
    lineStep = leftward ? -bpp : bpp;
    firstY = up ? th - 1 - pixelFirst_ : pixelFirst_;
    firstX = leftward ? tw - 1 - lineFirst_ : lineFirst_;
  } else {
    samplesPerLine = static_cast<std::int32_t>(tw);
    lineCount = static_cast<std::int32_t>(th);
    const bool rightToLeft = rotationState == kStateUpright && matrix.a < 0;
    const bool bottomUp = rotationState == kStateUpright && matrix.d > 0;
    pixelFirst_ = rightToLeft ? tw - x1 : x0;
    pixelEnd_ = rightToLeft ? tw - x0 : x1;
    lineFirst_ = bottomUp ? th - y1 : y0;
    lineEnd_ = bottomUp ? th - y0 : y1;
    pixelStep = rightToLeft ? -bpp : bpp;
    lineStep = bottomUp ? -stride : stride;
    firstX = rightToLeft ? tw - 1 - pixelFirst_ : pixelFirst_;
    firstY = bottomUp ? th - 1 - lineFirst_ : lineFirst_;
  }
  origin_ = pixels + (firstY - y0) * stride + (firstX - x0) * bpp;
}

bool ImageRenderer::RotationWalkFits() const {
  const std::int64_t m = RoundHalfAway(std::fabs(matrix.a) + std::fabs(matrix.c)) + 1;
  const std::int64_t n = RoundHalfAway(std::fabs(matrix.b) + std::fabs(matrix.d)) + 1;
  if (m <= 0 || n <= 0 || m > kMaxExtent || n > kMaxExtent) return false;
  const InverseMap im =
      MapBack(matrix, targetWidth, targetHeight, static_cast<int>(m), static_cast<int>(n));
  if (!im.ok) return false;
  // Every temporary row walks the whole doubled extent.
  return (im.d / 2 + 1) * (n + 1) <= kMaxRotationSteps;
}

int ImageRenderer::Init(int w, int h, int comps, int bits, int, const Matrix* m) {
  rotationMode = kModeQuarterTurns;
  if (const SettingValue* mode = ImageRotationModeSetting()) rotationMode = mode->Number();
  if (rotationMode > kModeQuarterTurns) {
    const SettingValue* limit = ImageSizeLimitSetting();
    if (limit != nullptr && limit->Number() == 0) rotationMode = kModeQuarterTurns;
  }
  matrix = m != nullptr ? *m : Matrix(w, 0, 0, -static_cast<double>(h), 0, h);
  FreeBuffers();
  width = w;
  height = h;
  components = comps;
  bitsPerComponent = bits;
  rowsPut_ = 0;
  converted_ = false;
  dibWidth_ = dibHeight_ = 0;
  targetWidth = targetHeight = 0;
  offset = Point(0, 0);

  // Geometry that cannot make a picture is refused: no source pixels, a
  // colour model other than grey, RGB and CMYK, rows beyond 31 bits.
  const std::int64_t rowBytes = RowBytes(w, comps, bits);
  if (w <= 0 || h <= 0 || rowBytes < 0 || (comps != 1 && comps != 3 && comps != 4)) return Refuse();
  bytesPerSourceRow = static_cast<std::int32_t>(rowBytes);
  const double a = matrix.a, b = matrix.b, c = matrix.c, d = matrix.d;
  const double lim = static_cast<double>(kMaxExtent);
  for (double v : {a, b, c, d})
    if (!std::isfinite(v) || std::fabs(v) > lim) return Refuse();
  if (!std::isfinite(matrix.e) || !std::isfinite(matrix.f)) return Refuse();

  const int ra = RoundHalfAway(a), rb = RoundHalfAway(b);
  const int rc = RoundHalfAway(c), rd = RoundHalfAway(d);
  const double ox = matrix.e + (ra < 0 ? a : 0) + (rc < 0 ? c : 0);
  const double oy = matrix.f + (rb < 0 ? b : 0) + (rd < 0 ? d : 0);
  if (std::fabs(ox) > static_cast<double>(kMaxOffset) ||
      std::fabs(oy) > static_cast<double>(kMaxOffset))
    return Refuse();
  offset = Point(RoundHalfAway(ox), RoundHalfAway(oy));

  std::int64_t tw, th;
  if (rb == 0 && rc == 0) {
    rotationState = kStateUpright;
    tw = Abs(ra);
    th = Abs(rd);
  } else if (ra == 0 && rd == 0) {
    rotationState = kStateQuarterTurn;
    tw = Abs(rc);
    th = Abs(rb);
  } else {
    rotationState = kStateRotated;
    tw = RoundHalfAway(std::sqrt(static_cast<double>(ra) * ra + static_cast<double>(rb) * rb));
    th = RoundHalfAway(std::sqrt(static_cast<double>(rc) * rc + static_cast<double>(rd) * rd));
    if (rotationMode < kModeArbitrary) {
      // Drawn upright at its edge lengths, centred in the rotated box.
      offset.x += static_cast<int>((Abs(ra) + Abs(rc) - tw) / 2);
      offset.y += static_cast<int>((Abs(rb) + Abs(rd) - th) / 2);
    }
  }
  targetWidth = static_cast<std::int32_t>(std::max<std::int64_t>(tw, 1));
  targetHeight = static_cast<std::int32_t>(std::max<std::int64_t>(th, 1));
  if (rotationState > rotationMode) rotationState = kStateUpright;
  // A rotation drawn by inverse mapping needs a matrix that can be inverted
  // within the step budget; a (nearly) singular one fails this picture.
  if (rotationState == kStateRotated && !RotationWalkFits()) {
    warnings::Report(WarningCode::kBudgetCap, "a rotated image exceeds the step budget");
    return Refuse();
  }

  PlanWindow();
  if (AllocBuffers() == 0) return Refuse();
  SetLineGeometry();

  const std::int64_t bpp = bytesPerTargetPixel;
  const std::int64_t kept = pixelEnd_ - pixelFirst_;
  rowBuffer = static_cast<std::uint8_t*>(DefaultAlloc(static_cast<std::size_t>(kept * bpp)));
  if (rowBuffer == nullptr) return Refuse();
  // Rows of a depth that is not converted show as black, never as whatever
  // the heap held.
  std::memset(rowBuffer, 0, static_cast<std::size_t>(kept * bpp));
  if (bits != 8 || comps == 4) {
    const std::int64_t channels = comps == 1 ? 1 : 3;
    unpacked_ = static_cast<std::uint8_t*>(DefaultAlloc(static_cast<std::size_t>(w * channels)));
    if (unpacked_ == nullptr) return Refuse();
  }

  const std::int64_t lines = lineCount, samples = samplesPerLine;
  if (lines != h) {
    // Lines that gather several rows (or parts of two) are summed here first.
    sums_ = static_cast<std::uint32_t*>(
        DefaultAlloc(static_cast<std::size_t>(kept * bpp) * sizeof(std::uint32_t)));
    if (sums_ == nullptr) return Refuse();
  }
  verticalStep = lines * kUnit / h;
  verticalPosition = 0;
  verticalRemainder = lines * kUnit - static_cast<std::int64_t>(h) * verticalStep;
  verticalError = h;
  horizontalStep = samples * kUnit / w;
  reciprocal = static_cast<std::int32_t>(1048576 / samples);
  spanReciprocal_ = ((std::int64_t{1} << kSpanShift) + w / 2) / w;
  currentLine = 0;
  matrix.e = matrix.f = 0;
  return -1;
}

// ---------------------------------------------------------------------------
// Row conversion

const std::uint8_t* ImageRenderer::UnpackRow() {
  const int bits = bitsPerComponent;
  const int comps = components;
  if (bits == 8 && comps != 4) return source_;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return nullptr;
  const std::int64_t w = width;
  std::uint8_t* out = unpacked_;
  if (comps == 4) {
    const int method = ImageCmykConversionSetting();
    const std::uint8_t* in = source_;
    if (bits == 8 && method != 1 && method != 2) {
      // The plain conversion, inline: 255 - black - each ink, at least 0.
      for (std::int64_t i = 0; i < w; ++i, in += 4, out += 3) {
        const int k = 255 - in[3];
        out[0] = static_cast<std::uint8_t>(std::max(0, k - in[0]));
        out[1] = static_cast<std::uint8_t>(std::max(0, k - in[1]));
        out[2] = static_cast<std::uint8_t>(std::max(0, k - in[2]));
      }
      return unpacked_;
    }
    const int maxSample = (1 << bits) - 1;
    sampleReader.Init(bits, source_, bytesPerSourceRow);
    for (std::int64_t i = 0; i < w; ++i) {
      std::int32_t v[4];
      for (int k = 0; k < 4; ++k) {
        int sample = bits == 8 ? in[i * 4 + k] : sampleReader.Next();
        if (sample < 0) sample = 0;
        v[k] = sample * 255 / maxSample;
      }
      CmykToRgbByMethod(v, method);
      *out++ = static_cast<std::uint8_t>(v[0]);
      *out++ = static_cast<std::uint8_t>(v[1]);
      *out++ = static_cast<std::uint8_t>(v[2]);
    }
    return unpacked_;
  }
  // 1, 2 or 4 bits: samples packed from the high bit, scaled to 0..255 by
  // sample x 255 / (2^bits - 1); a row is never read past its bytes.
  const int maxSample = (1 << bits) - 1;
  const std::int64_t samples = w * comps;
  const int perByte = 8 / bits;
  const std::int64_t available = static_cast<std::int64_t>(bytesPerSourceRow) * perByte;
  const std::int64_t n = std::min(samples, available);
  const std::uint8_t* in = source_;
  for (std::int64_t i = 0; i < n; ++i) {
    const int shift = 8 - bits - static_cast<int>((i % perByte) * bits);
    const int sample = (in[i / perByte] >> shift) & maxSample;
    out[i] = static_cast<std::uint8_t>(sample * 255 / maxSample);
  }
  if (n < samples) std::memset(out + n, 0, static_cast<std::size_t>(samples - n));
  return unpacked_;
}

namespace {

// The horizontal resampling of one row of NC-channel pixels (red, green,
// blue, or grey) into the target pixels [p0, p1) of a T-pixel line, stored
// blue, green, red. The arithmetic is the same for every colour model; the
// grey enlargement spreads the step's remainder instead of blending.
struct RowGeometry {
  std::int64_t W, T, p0, p1, step, spanRecip;
};

template <int NC>
inline void Store(std::uint8_t* t, const std::int64_t* v) {
  if constexpr (NC == 1) {
    t[0] = Saturate(v[0]);
  } else {
    t[0] = Saturate(v[2]);
    t[1] = Saturate(v[1]);
    t[2] = Saturate(v[0]);
  }
}

// A row reduced (W > T) by area averaging; K is W / T - 1 where it is fixed
// here, else -1.
//
// A target pixel spans W units, a source pixel T. A target pixel's samples,
// weighted by the units each has inside it, add up to W units, which are
// divided by W through its reciprocal. The sums are kept multiplied by it
// already: the pixels wholly inside a target pixel are summed as they are and
// scaled once; the one across its end leaves the units beyond it to the next
// target pixel.
//
// With W = qT + s, a target pixel holds q - 1 or q whole pixels: q when the s
// units it gains on the one before carry its start past a pixel's end.
// Counting them so keeps the loops free of branches on the data.
template <int NC, int K>
void ReduceRow(const std::uint8_t* src, std::uint8_t* out, const RowGeometry& g) {
  const std::int64_t W = g.W, T = g.T, p0 = g.p0, p1 = g.p1;
  const std::int64_t recip = g.spanRecip, scale = T * recip;
  const std::int64_t q = W / T, s = W % T;
  constexpr std::int64_t half = std::int64_t{1} << (kSpanShift - 1);
  std::int64_t carried[NC] = {};
  // Units of the last pixel taken that lie inside its target pixel.
  std::int64_t part = T;
  const std::uint8_t* in = src;
  const std::int64_t last = std::min(p1, T - 1);
  for (std::int64_t j = 0; j < last; ++j) {
    const std::int64_t gained = s + part;
    const bool more = gained >= T;
    part = more ? gained - T : gained;
    const std::int64_t beyond = (T - part) * recip;
    std::int64_t sum[NC] = {};
    if constexpr (K >= 0) {
      for (int n = 0; n < K; ++n, in += NC)
        for (int ch = 0; ch < NC; ++ch) sum[ch] += in[ch];
    } else {
      for (const std::uint8_t* end = in + (q - 1) * NC; in < end; in += NC)
        for (int ch = 0; ch < NC; ++ch) sum[ch] += in[ch];
    }
    for (int ch = 0; ch < NC; ++ch) sum[ch] += more ? in[ch] : 0;
    if (more) in += NC;
    // in: the pixel across the end of target j, part units of it inside.
    std::int64_t v[NC];
    for (int ch = 0; ch < NC; ++ch) {
      const std::int64_t p = in[ch];
      const std::int64_t next = p * beyond;
      v[ch] = ((sum[ch] + p) * scale - next + carried[ch] + half) >> kSpanShift;
      carried[ch] = next;
    }
    if (j >= p0) Store<NC>(out + (j - p0) * NC, v);
    in += NC;
  }
  if (last == T - 1 && last >= p0) {
    // The last target pixel takes the rest of the row.
    std::int64_t sum[NC] = {};
    for (const std::uint8_t* end = src + W * NC; in < end; in += NC)
      for (int ch = 0; ch < NC; ++ch) sum[ch] += in[ch];
    std::int64_t v[NC];
    for (int ch = 0; ch < NC; ++ch) v[ch] = (sum[ch] * scale + carried[ch] + half) >> kSpanShift;
    Store<NC>(out + (last - p0) * NC, v);
  }
}

template <int NC>
void ResampleRow(const std::uint8_t* src, std::uint8_t* out, const RowGeometry& g) {
  const std::int64_t W = g.W, T = g.T, p0 = g.p0, p1 = g.p1;
  if (W == T) {
    if constexpr (NC == 1) {
      std::memcpy(out, src + p0, static_cast<std::size_t>(p1 - p0));
    } else {
      const std::uint8_t* in = src + p0 * 3;
      for (std::int64_t j = p0; j < p1; ++j, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    }
    return;
  }

  if (W > T) {
    // Few whole pixels to a target pixel (the reductions a screen meets
    // most) are summed by loops of a fixed length.
    switch (W / T - 1) {
      case 0:
        return ReduceRow<NC, 0>(src, out, g);
      case 1:
        return ReduceRow<NC, 1>(src, out, g);
      case 2:
        return ReduceRow<NC, 2>(src, out, g);
      case 3:
        return ReduceRow<NC, 3>(src, out, g);
      default:
        return ReduceRow<NC, -1>(src, out, g);
    }
  }

  // Past the row's end the last pixel repeats.
  const auto at = [&](std::int64_t i) { return src + std::min(i, W - 1) * NC; };
  if constexpr (NC == 3) {
    // Enlargement: a target pixel that the next source pixel starts inside
    // is the blend of both, rounded as the reductions are. The walk starts at
    // the first kept pixel.
    std::int64_t d = T, s = 0;
    if (p0 > 0) {
      d = FloorMod(-p0 * W, T);
      s = (d - T + p0 * W) / T;
    }
    std::int64_t p[3];
    const std::uint8_t* first = at(s);
    for (int ch = 0; ch < 3; ++ch) p[ch] = first[ch];
    for (std::int64_t j = p0; j < p1; ++j, out += 3) {
      std::int64_t v[3] = {p[0], p[1], p[2]};
      d -= W;
      if (d < 0) {
        const std::int64_t t = ((d + W) * kUnit) / W;
        ++s;
        const std::uint8_t* next = at(s);
        for (int ch = 0; ch < 3; ++ch) {
          v[ch] = (v[ch] * t + next[ch] * (kUnit - t) + kUnit / 2) >> kUnitShift;
          p[ch] = next[ch];
        }
        d += T;
      }
      Store<3>(out, v);
    }
  } else {
    // Grey enlargement: the remainder of the step is spread one unit at a
    // time, so the row's samples cover exactly its target pixels.
    const std::int64_t q = g.step, r = T * kUnit - q * W;
    std::int64_t e = T, span = q, s = 0;
    if (p0 > 0) {
      const std::int64_t k = (p0 * r) / T;
      e = T - p0 * r + k * T;
      const std::int64_t u = q - p0 * kUnit + k;
      const std::int64_t advances = u >= 0 ? 0 : (-u + q - 1) / q;
      span = u + advances * q;
      s = advances;
    }
    std::int64_t sample = *at(s);
    for (std::int64_t j = p0; j < p1; ++j, ++out) {
      e -= r;
      std::int64_t v = sample;
      span -= kUnit;
      if (e <= 0) {
        span += 1;
        e += T;
      }
      if (span < 0) {
        ++s;
        const std::int64_t next = *at(s);
        v = (sample * (span + kUnit) + next * (-span) + kUnit / 2) >> kUnitShift;
        sample = next;
        span += q;
      }
      *out = Saturate(v);
    }
  }
}

}  // namespace

void ImageRenderer::ConvertRow() {
  converted_ = true;
  const std::uint8_t* src = UnpackRow();
  if (src == nullptr) return;  // not converted: the row buffer stays as it is
  const RowGeometry g = {width,     samplesPerLine, pixelFirst_,
                         pixelEnd_, horizontalStep, spanReciprocal_};
  if (components == 1) {
    ResampleRow<1>(src, rowBuffer, g);
  } else {
    ResampleRow<3>(src, rowBuffer, g);
  }
}

// ---------------------------------------------------------------------------
// Lines

std::uint8_t* ImageRenderer::LinePointer(std::int64_t line) const {
  return origin_ + (line - lineFirst_) * lineStep;
}

void ImageRenderer::CopyLine(std::uint8_t* line) {
  const std::int64_t n = pixelEnd_ - pixelFirst_;
  const std::uint8_t* from = rowBuffer;
  const std::int64_t bpp = bytesPerTargetPixel;
  if (pixelStep == bpp) {
    std::memcpy(line, from, static_cast<std::size_t>(n * bpp));
  } else if (bpp == 1) {
    for (std::int64_t k = 0; k < n; ++k, line += pixelStep) *line = *from++;
  } else {
    for (std::int64_t k = 0; k < n; ++k, line += pixelStep, from += 3) {
      line[0] = from[0];
      line[1] = from[1];
      line[2] = from[2];
    }
  }
}

void ImageRenderer::AccumulateRow(std::uint8_t* line, std::int64_t weight) {
  if (weight <= 0) return;
  const std::int64_t n = pixelEnd_ - pixelFirst_;
  const int bpp = bytesPerTargetPixel;
  const std::uint8_t* from = rowBuffer;
  if (pixelStep == bpp && weight <= kUnit) {
    // A line in memory order: one pass over its bytes, in 32 bits (a
    // sample times a weight of at most one unit fits).
    const std::uint32_t w = static_cast<std::uint32_t>(weight);
    const std::int64_t count = n * bpp;
    for (std::int64_t k = 0; k < count; ++k) {
      const std::uint32_t v = line[k] + ((from[k] * w) >> kUnitShift);
      line[k] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
    }
    return;
  }
  for (std::int64_t k = 0; k < n; ++k, line += pixelStep) {
    for (int b = 0; b < bpp; ++b) line[b] = Saturate(line[b] + ((*from++ * weight) >> kUnitShift));
  }
}

void ImageRenderer::AccumulatePixel(std::uint8_t* pixel, std::int64_t weight,
                                    const std::int32_t* values) {
  if (weight <= 0) return;
  if (bytesPerTargetPixel == 1) {
    pixel[0] = Saturate(pixel[0] + ((static_cast<std::int64_t>(values[0]) * weight) >> kUnitShift));
    return;
  }
  for (int ch = 0; ch < 3; ++ch)
    pixel[2 - ch] =
        Saturate(pixel[2 - ch] + ((static_cast<std::int64_t>(values[ch]) * weight) >> kUnitShift));
}

void ImageRenderer::Copy(std::int64_t line) {
  if (!LineKept(line)) return;
  if (!converted_) ConvertRow();
  CopyLine(LinePointer(line));
}

void ImageRenderer::Gather(std::int64_t line, std::int64_t weight) {
  if (!LineKept(line) || weight <= 0) return;
  if (!converted_) ConvertRow();
  const std::int64_t count = (pixelEnd_ - pixelFirst_) * bytesPerTargetPixel;
  const std::uint8_t* from = rowBuffer;
  const std::uint32_t w = static_cast<std::uint32_t>(weight);
  std::uint32_t* sums = sums_;
  if (line != sumsLine_) {
    FinishRows();
    sumsLine_ = line;
    for (std::int64_t k = 0; k < count; ++k) sums[k] = from[k] * w;
  } else {
    for (std::int64_t k = 0; k < count; ++k) sums[k] += from[k] * w;
  }
  gathered_ += weight;
}

void ImageRenderer::FinishRows() {
  if (sumsLine_ < 0) return;
  // Divided by the weight the line gathered, rounded: a line whose rows
  // stopped short of it still shows their tone.
  const std::uint32_t g = static_cast<std::uint32_t>(gathered_);
  const std::uint32_t recip = ((std::uint32_t{1} << kWeightShift) + g / 2) / g;
  constexpr std::uint32_t half = std::uint32_t{1} << (kWeightShift - 1);
  const std::int64_t n = pixelEnd_ - pixelFirst_;
  const std::int64_t bpp = bytesPerTargetPixel;
  const std::uint32_t* from = sums_;
  std::uint8_t* line = LinePointer(sumsLine_);
  sumsLine_ = -1;
  gathered_ = 0;
  if (pixelStep == bpp) {
    const std::int64_t count = n * bpp;
    for (std::int64_t k = 0; k < count; ++k)
      line[k] = static_cast<std::uint8_t>((from[k] * recip + half) >> kWeightShift);
    return;
  }
  for (std::int64_t k = 0; k < n; ++k, line += pixelStep)
    for (std::int64_t b = 0; b < bpp; ++b)
      line[b] = static_cast<std::uint8_t>((*from++ * recip + half) >> kWeightShift);
}

int ImageRenderer::PutRow(int, const std::uint8_t* bytes, int count) {
  if (pixels == nullptr || rowBuffer == nullptr || rowsPut_ >= height) return -1;
  ++rowsPut_;
  if (bytes == nullptr) count = 0;
  source_ = bytes;
  if (count < bytesPerSourceRow) {
    // A short row is read as if padded with zeros.
    if (padded_ == nullptr)
      padded_ =
          static_cast<std::uint8_t*>(DefaultAlloc(static_cast<std::size_t>(bytesPerSourceRow)));
    // No memory for the padded copy: the row is lost, and the caller told so.
    if (padded_ == nullptr) return 0;
    std::memset(padded_, 0, static_cast<std::size_t>(bytesPerSourceRow));
    if (count > 0) std::memcpy(padded_, bytes, static_cast<std::size_t>(count));
    source_ = padded_;
  }
  converted_ = false;

  // The row covers the vertical step in 1/1024 of a line, one unit more on
  // as many rows as the step's remainder counts, spread evenly: the rows
  // tile the lines exactly. It completes the line begun before it, copies
  // the lines it covers whole and begins the next.
  const std::int64_t H = height, L = lineCount;
  std::int64_t span = verticalStep;
  verticalError -= verticalRemainder;
  if (verticalError <= 0) {
    ++span;
    verticalError += H;
  }
  std::int64_t& gathered = verticalPosition;
  std::int64_t cur = currentLine;
  if (gathered > 0) {
    const std::int64_t part = std::min(span, kUnit - gathered);
    Gather(cur, part);
    gathered += part;
    span -= part;
    if (gathered == kUnit) {
      ++cur;
      gathered = 0;
    }
  }
  for (; span >= kUnit; span -= kUnit) Copy(cur++);
  if (span > 0) {
    Gather(cur, span);
    gathered = span;
  }
  currentLine = static_cast<std::int32_t>(std::min<std::int64_t>(cur, L));
  source_ = nullptr;
  if (rowsPut_ == height) FinishRows();
  return -1;
}

// ---------------------------------------------------------------------------
// Drawing

void ImageRenderer::MaskHiddenPixels(int x, int y, GDC& device) {
  const int bpp = bytesPerTargetPixel;
  for (int j = 0; j < dibHeight_; ++j) {
    const std::int64_t yy = static_cast<std::int64_t>(y) + j;
    if (yy < INT32_MIN || yy > INT32_MAX) continue;
    device.MoveTo(Point(x, static_cast<int>(yy)));
    device.HorizontalRun(dibWidth_);
    std::uint8_t* row = pixels + static_cast<std::int64_t>(j) * targetRowStride;
    for (int i = 0; i < dibWidth_; ++i) {
      const std::int64_t xx = static_cast<std::int64_t>(x) + i;
      if (xx < INT32_MIN || xx > INT32_MAX ||
          device.IsPointVisible(static_cast<int>(xx), static_cast<int>(yy)) == 0)
        std::memset(row + static_cast<std::int64_t>(i) * bpp, 0, static_cast<std::size_t>(bpp));
    }
  }
}

int ImageRenderer::Draw(const Point& point, GDC& device) {
  const int result = DrawOnce(point, device);
  if (result == 0) warnings::Report(WarningCode::kImageNotDrawn, "an image could not be drawn");
  return result;
}

int ImageRenderer::DrawOnce(const Point& point, GDC& device) {
  if (dib_ == nullptr) return 0;
  FinishRows();
  std::int64_t x = static_cast<std::int64_t>(offset.x) + point.x + windowX_;
  std::int64_t y = static_cast<std::int64_t>(offset.y) + point.y + windowY_;
  if (rotationState == kStateRotated) {
    if (device.ClipState() == 0) return -1;
    const double a = matrix.a, b = matrix.b, c = matrix.c, d = matrix.d;
    const int m = RoundHalfAway(std::fabs(a) + std::fabs(c)) + 1;
    const int n = RoundHalfAway(std::fabs(b) + std::fabs(d)) + 1;
    // The temporary is always in colour: it starts as a copy of the device
    // under the box, which must come back unchanged around the picture, also
    // around a grey one.
    ImageRenderer* temporary = new ImageRenderer();
    if (temporary != nullptr && temporary->Init(m, n, 3, 8, 0, nullptr) != 0) {
      const int drawn = Blit(point, *temporary, device);
      delete temporary;
      return drawn;
    }
    delete temporary;
    // No room for the rotated box: the upright picture, centred in it.
    x += (m - targetWidth) / 2;
    y += (n - targetHeight) / 2;
  }
  if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return -1;
  const int ix = static_cast<int>(x), iy = static_cast<int>(y);
  const int state = device.ClipState();
  if (state == 0) return -1;
  DWORD rop = SRCCOPY;
  if (state > 0) {
    const int right = static_cast<int>(std::min<std::int64_t>(x + dibWidth_, INT32_MAX));
    const int bottom = static_cast<int>(std::min<std::int64_t>(y + dibHeight_, INT32_MAX));
    const int visible = device.ClassifyRect(ix, iy, right, bottom, -1);
    if (visible < 0) return -1;
    if (visible == 0) {
      // Blacken the visible part on the device and clear the hidden part of
      // the picture: OR-ing the picture on then shows it exactly inside the
      // clip.
      DeviceColor* kept = device.NewColor();
      DeviceColor* black = device.NewColor();
      if (kept == nullptr || black == nullptr) {
        delete kept;
        delete black;
        return 0;
      }
      device.GetFillColor(*kept);
      black->SetRGB(0, 0, 0);
      device.SetFillColor(*black);
      device.BeginFill();
      MaskHiddenPixels(ix, iy, device);
      device.EndFill();
      device.SetFillColor(*kept);
      delete kept;
      delete black;
      rop = SRCPAINT;
    }
  }
  HDC dc = device.GetDC();
  HDC memory = CreateCompatibleDC(dc);
  if (memory == nullptr) return 0;
  HGDIOBJ old = SelectObject(memory, dib_);
  const BOOL result = BitBlt(dc, ix, iy, dibWidth_, dibHeight_, memory, 0, 0, rop);
  SelectObject(memory, old);
  DeleteDC(memory);
  return result;
}

int ImageRenderer::Blit(const Point& point, ImageRenderer& temporary, GDC& device) {
  const int W = dibWidth_, H = dibHeight_;
  const int M = temporary.dibWidth_, N = temporary.dibHeight_;
  const std::int64_t ox64 = static_cast<std::int64_t>(offset.x) + point.x;
  const std::int64_t oy64 = static_cast<std::int64_t>(offset.y) + point.y;
  if (ox64 < INT32_MIN || ox64 > INT32_MAX || oy64 < INT32_MIN || oy64 > INT32_MAX) return -1;
  const int ox = static_cast<int>(ox64), oy = static_cast<int>(oy64);
  if (temporary.pixels == nullptr || temporary.bytesPerTargetPixel != 3) return 0;

  // The temporary starts as what the device shows under the box.
  HDC memory = CreateCompatibleDC(device.GetDC());
  if (memory != nullptr) {
    HGDIOBJ old = SelectObject(memory, temporary.dib_);
    BitBlt(memory, 0, 0, M, N, device.GetDC(), ox, oy, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }

  const InverseMap im = MapBack(matrix, W, H, M, N);
  if (!im.ok) return 0;
  const int ra = RoundHalfAway(matrix.a), rb = RoundHalfAway(matrix.b);
  const int rc = RoundHalfAway(matrix.c), rd = RoundHalfAway(matrix.d);
  const double minX = std::min({0, rc, RoundHalfAway(matrix.a + matrix.c), ra});
  const double minY = std::min({0, rd, RoundHalfAway(matrix.b + matrix.d), rb});
  const std::int64_t i0 = RoundHalfAway(minY * im.a3 + minX * im.a1);
  const std::int64_t j0 = RoundHalfAway(minX * im.a2 + minY * im.a4);
  const std::int64_t D = im.d, h = D / 2;
  const int bpp = bytesPerTargetPixel;
  const std::int64_t stride = targetRowStride;
  const bool blend = rotationMode == kModeBlended;
  const std::int64_t F = D > 0 ? kUnit / D : 0;

  WalkVar rowI = {i0, WalkSign(im.q), 2 * Abs(im.q), -h};
  WalkVar rowJ = {j0, WalkSign(im.r), 2 * Abs(im.r), -h};
  WalkVar rows = {0, 1, 2 * static_cast<std::int64_t>(N - 1), -h};
  int produced = 0;
  for (std::int64_t step = 0; step <= h && produced < N; ++step) {
    rowI.Step(D);
    rowJ.Step(D);
    const bool next = rows.Step(D);
    if (step == 0 || next) {
      std::uint8_t* out =
          temporary.pixels + static_cast<std::int64_t>(produced) * temporary.targetRowStride;
      ++produced;
      WalkVar vi = {rowI.value, WalkSign(im.o), 2 * Abs(im.o),
                    WalkSign(im.o) == WalkSign(im.q) ? rowI.error : -rowI.error};
      WalkVar vj = {rowJ.value, WalkSign(im.p), 2 * Abs(im.p),
                    WalkSign(im.p) == WalkSign(im.r) ? rowJ.error : -rowJ.error};
      WalkVar cols = {0, 1, 2 * static_cast<std::int64_t>(M - 1), -h};
      int done = 0;
      std::int64_t weightError = vj.error;
      for (std::int64_t s = 0; s <= h && done < M; ++s) {
        vi.Step(D);
        vj.Step(D);
        const bool col = cols.Step(D);
        if (s == 0 || col) {
          const std::int64_t i = vi.value, j = vj.value;
          if (i >= 0 && i < W && j >= 0 && j < H) {
            const std::uint8_t* from = pixels + (H - 1 - j) * stride + i * bpp;
            const std::int64_t nj = j + vj.sign;
            std::uint8_t value[3];
            if (blend && nj > 0 && nj < H) {
              const std::uint8_t* neighbour = from - vj.sign * stride;
              const std::int64_t u = -weightError * F, w = kUnit + weightError * F;
              for (int b = 0; b < bpp; ++b)
                value[b] = Saturate((u * from[b] + w * neighbour[b]) >> kUnitShift);
            } else {
              for (int b = 0; b < bpp; ++b) value[b] = from[b];
            }
            if (bpp == 1) value[1] = value[2] = value[0];
            std::memcpy(out, value, 3);
          }
          out += 3;
          ++done;
        }
        vi.Grow();
        vj.Grow();
        cols.Grow();
        weightError = vj.error;
      }
    }
    rowI.Grow();
    rowJ.Grow();
    rows.Grow();
  }
  return temporary.DrawOnce(Point(ox, oy), device);
}
