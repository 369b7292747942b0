/*
 * Turns an image's rows into device pixels, or draws a crossed box in the image's place.
 * DrawPdfImage sets up a renderer from the matrix, then opens the image's rows, reads them one by
 * one into a shared buffer, closes them and paints. Colour rows go to the renderer as they are,
 * and stencil rows go in as 8-bit coverage. A stencil at a free rotation bypasses the renderer's
 * rows: its bits are gathered first, and each device pixel is then mapped back to a sample. Both
 * stencil paths end in a pixel map painted in the fill colour.
 */
#include "content/image/image_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "content/colour/color_space.h"
#include "content/image/pdf_image.h"
#include "content/page/progress.h"
#include "device/gdc.h"
#include "device/image_renderer.h"
#include "device/pixel_map.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/warnings.h"

namespace {

// Progress steps come at most this often (milliseconds).
constexpr std::int32_t kProgressInterval = 500;
// Images of more pixels than this report progress.
constexpr std::uint32_t kProgressPixels = 4000;
// Coverage of a painted stencil pixel.
constexpr std::uint8_t kPainted = 255;

// Narrows results of 64-bit arithmetic, so a coordinate far off the surface stops at the edge of
// the int range instead of wrapping.
std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Reports progress of the rows of one image.
class RowProgress {
 public:
  // Begin and End are paired by the object's lifetime, so leaving the row loop early still ends
  // the report. A null callback makes the whole object silent.
  RowProgress(ProgressCallback* callback, std::int32_t height) : callback_(callback), height_(height) {
    if (callback_ != nullptr) callback_->Begin();
  }
  ~RowProgress() {
    if (callback_ != nullptr) callback_->End();
  }
  void BeforeRow(std::int32_t i) {
    if (callback_ == nullptr) return;
    const std::uint32_t now = tick_clock::Now();
    // The difference is taken unsigned, so it stays right when the tick counter wraps: from
    // 4294967000 to 300 is 596 ms, enough for a step.
    if (static_cast<std::int32_t>(now - last_) <= kProgressInterval) return;
    // The last row gives 100: with 201 rows, row 50 gives 5000 / 200 = 25. The height must be
    // above 1, which ImageWantsProgress checks before a callback is passed in.
    const int p = static_cast<int>(static_cast<std::int64_t>(i) * 100 / (height_ - 1));
    // An unchanged percentage leaves last_ alone, so the next new value is reported without
    // another wait. The count starts at 0, so 0 itself is not reported.
    if (p == percentage_) return;
    callback_->Step(p);
    percentage_ = p;
    last_ = now;
  }

 private:
  ProgressCallback* callback_;
  std::int32_t height_;
  std::uint32_t last_ = 0;
  int percentage_ = 0;
};

// One-bit stencil samples (0 paints, after /Decode) as 8-bit coverage.
void StencilCoverage(const std::uint8_t* bits, std::int32_t width, std::uint8_t* out) {
  for (std::int32_t i = 0; i < width; ++i) {
    // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted down by 7 - 2 = 5.
    const bool clear = ((bits[i >> 3] >> (7 - (i & 7))) & 1) != 0;
    out[i] = clear ? 0 : kPainted;
  }
}

// Paints the coverage map in the fill colour over what the device shows.
void PaintCoverage(GDC& device, PixelMap& map, const Point& at) {
  map.foreground = device.FillColorRef();
  map.readBackground = -1;
  map.Draw(at, device);
}

// A stencil the renderer keeps upright (or quarter-turned): its resampled
// coverage becomes a pixel map in the fill colour.
void DrawUprightStencil(ImageRenderer& renderer, GDC& device) {
  // Rows that stopped early leave a line still gathering.
  renderer.FinishRows();
  const int w = renderer.DibWidth(), h = renderer.DibHeight();
  // An empty target has nothing to paint, and no map is made for it.
  if (w <= 0 || h <= 0) return;
  PixelMap* map = device.NewPixelMap(w, h);
  if (map == nullptr || map->IsValid() == 0) {
    delete map;
    warnings::Report(WarningCode::kImageNotDrawn, "no memory for an image mask");
    return;
  }
  // The coverage is the grey DIB's rows as they stand.
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = map->buffer + static_cast<std::int64_t>(y) * w;
    const std::uint8_t* dib = renderer.DibRow(y);
    // One byte per pixel can be copied whole. In other layouts the red part of the grey pixel
    // serves as its coverage.
    if (dib != nullptr && renderer.bytesPerTargetPixel == 1) {
      std::memcpy(row, dib, static_cast<std::size_t>(w));
    } else {
      for (int x = 0; x < w; ++x) row[x] = GetRValue(renderer.DibPixel(x, y));
    }
  }
  PaintCoverage(device, *map, renderer.DibOrigin());
  delete map;
}

// A stencil at any other rotation: every device pixel of the parallelogram
// (within the surface) maps back to its nearest mask sample.
void DrawRotatedStencil(const Vector<std::uint8_t>& bits, std::int32_t width,
                        std::int32_t height, std::int32_t rowBytes, const Matrix& m,
                        GDC& device) {
  // The determinant divides the inverse mapping below. A parallelogram collapsed to a line or
  // point has none, and the negated test also turns away a NaN.
  const double det = m.a * m.d - m.b * m.c;
  if (!(std::fabs(det) > 1e-12)) return;
  // The corners are the images of (0,0), (1,0), (0,1) and (1,1). Their bounding box, cut to the
  // surface, limits the pixels visited; x1 and y1 are exclusive.
  const double xs[4] = {m.e, m.a + m.e, m.c + m.e, m.a + m.c + m.e};
  const double ys[4] = {m.f, m.b + m.f, m.d + m.f, m.b + m.d + m.f};
  const Point size = device.GetSize();
  const std::int64_t x0 = std::max<std::int64_t>(0, Clamp32(std::floor(*std::min_element(xs, xs + 4))));
  const std::int64_t y0 = std::max<std::int64_t>(0, Clamp32(std::floor(*std::min_element(ys, ys + 4))));
  const std::int64_t x1 = std::min<std::int64_t>(size.x, Clamp32(std::ceil(*std::max_element(xs, xs + 4))));
  const std::int64_t y1 = std::min<std::int64_t>(size.y, Clamp32(std::ceil(*std::max_element(ys, ys + 4))));
  if (x1 <= x0 || y1 <= y0) return;
  if ((x1 - x0) * (y1 - y0) > ImageRenderer::kMaxPixels) {
    warnings::Report(WarningCode::kBudgetCap, "rotated image mask larger than the surface cap");
    return;
  }
  const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
  PixelMap* map = device.NewPixelMap(w, h);
  if (map == nullptr || map->IsValid() == 0) {
    delete map;
    return;
  }
  // Pixels of the box that lie outside the parallelogram are skipped below, so they must start
  // with no coverage.
  std::memset(map->buffer, 0, static_cast<std::size_t>(w) * h);
  for (int j = 0; j < h; ++j) {
    // Pixels are tested at their centres, hence the half added here and to dx.
    const double dy = static_cast<double>(y0 + j) + 0.5 - m.f;
    std::uint8_t* out = map->buffer + static_cast<std::int64_t>(j) * w;
    for (int i = 0; i < w; ++i) {
      const double dx = static_cast<double>(x0 + i) + 0.5 - m.e;
      // Inverts the matrix to find the point of the unit square under the pixel. With a=0, b=4,
      // c=-4, d=0, e=4, f=0 the determinant is 16; pixel (0,0) has dx=-3.5 and dy=0.5, giving u =
      // 2/16 = 0.125 and v = 14/16 = 0.875.
      const double u = (dx * m.d - dy * m.c) / det;
      const double v = (dy * m.a - dx * m.b) / det;
      // One edge in each direction is left out, so stencils that share an edge do not both paint a
      // pixel centred on it. NaN fails the test too.
      if (!(u >= 0.0 && u < 1.0 && v > 0.0 && v <= 1.0)) continue;
      // The minimum catches a product that rounds up to the full width; the row below is held in
      // the same way.
      const std::int64_t col = std::min<std::int64_t>(width - 1, static_cast<std::int64_t>(u * width));
      // Rows are stored from the top while v grows upwards, so v is flipped: at height 8, v =
      // 0.875 gives row 1.
      const std::int64_t row =
          std::min<std::int64_t>(height - 1, static_cast<std::int64_t>((1.0 - v) * height));
      const std::uint8_t byte = bits.Items()[row * rowBytes + (col >> 3)];
      if (((byte >> (7 - (col & 7))) & 1) == 0) out[i] = kPainted;
    }
  }
  PaintCoverage(device, *map, Point(static_cast<int>(x0), static_cast<int>(y0)));
  delete map;
}

}  // namespace

int ImageShowMode() {
  return GlobalSettings.GetNumber(SectionQuality, KeyImageShowMode, kImageShowPlaceholder);
}

bool ImageWantsProgress(std::int32_t width, std::int32_t height) {
  // The product leaves out one row: 100 x 41 gives 4000 and stays quiet, 100 x 42 gives 4100 and
  // reports. The height test also discards the wrapped product of a zero height.
  const std::uint32_t product =
      static_cast<std::uint32_t>(width) * (static_cast<std::uint32_t>(height) - 1u);
  return height > 1 && product > kProgressPixels;
}

ImageDrawStats DrawPdfImage(PdfImage& image, GDC& device, const Matrix& matrix,
                            ProgressCallback* progress) {
  ImageDrawStats stats;
  ColorSpace* space = image.Space();
  // The early returns before the row loop answer zero counts, and nothing has been drawn.
  if (space == nullptr || !image.IsUsable()) return stats;
  ImageRenderer* renderer = device.NewImage();
  if (renderer == nullptr) return stats;
  const bool stencil = image.IsImageMask();
  const int width = image.Width(), height = image.Height();
  int components = space->ComponentCount();
  // The depth passed on is that of the converted row: 24 output bits over 3 components make 8. A
  // space without components gives 0 rather than a division by zero.
  int bits = components > 0 ? space->OutputBitsPerPixel(image.SampleBits()) / components : 0;
  if (stencil) {
    // The renderer resamples coverage, one byte per pixel.
    components = 1;
    bits = 8;
  }
  if (renderer->Init(width, height, components, bits, 0, &matrix) == 0) {
    delete renderer;
    return stats;
  }
  // The rotation state is read after Init, which was given the matrix.
  const bool rotatedStencil = stencil && renderer->rotationState == ImageRenderer::kStateRotated;
  Vector<std::uint8_t> buffer(image.RowBufferSize());
  Vector<std::uint8_t> coverage(stencil ? width : 1);
  Vector<std::uint8_t> maskBits(1);
  const std::int64_t maskRowBytes = image.SampleBytesPerRow();
  // The mask's size is worked out in 64 bits and held against the cap before it is narrowed to int
  // for Resize.
  if (buffer.Resize(image.RowBufferSize()) == 0 || (stencil && coverage.Resize(width) == 0) ||
      (rotatedStencil &&
       (maskRowBytes * height > PdfInlineImage::kMaxStoredBytes ||
        maskBits.Resize(static_cast<int>(maskRowBytes * height)) == 0))) {
    warnings::Report(WarningCode::kImageNotDrawn, "no memory for an image's rows");
    delete renderer;
    return stats;
  }
  // A set bit does not paint, so rows that fail or never arrive leave the surface untouched.
  if (rotatedStencil) std::memset(maskBits.Items(), 0xFF, static_cast<std::size_t>(maskBits.Count()));
  if (image.BeginRows() != 0) {
    RowProgress report(progress != nullptr && ImageWantsProgress(width, height) ? progress
                                                                                 : nullptr,
                       height);
    for (std::int32_t i = 0; i < height; ++i) {
      report.BeforeRow(i);
      // Attempts are counted here, before the read; a row that fails adds to rowsRead but not to
      // rowsPut.
      ++stats.rowsRead;
      if (image.ReadRow(buffer.Items()) == 0) {
        // Once the data has ended no later row can come.
        if (image.DataEnded()) break;
        continue;
      }
      if (rotatedStencil) {
        // The row is placed by its index, not by the number of rows stored, so a failed row leaves
        // a gap and later rows keep their position.
        std::memcpy(maskBits.Items() + i * maskRowBytes, buffer.Items(),
                    static_cast<std::size_t>(maskRowBytes));
        ++stats.rowsPut;
        continue;
      }
      if (stencil) {
        StencilCoverage(buffer.Items(), width, coverage.Items());
        renderer->PutRow(i, coverage.Items(), width);
      } else {
        renderer->PutRow(i, buffer.Items(), image.OutputBytesPerRow());
      }
      ++stats.rowsPut;
    }
  }
  // The image is closed before painting, which needs only what the renderer or the mask bits have
  // gathered. Rows missing at the end do not stop the drawing.
  image.EndRows();
  if (rotatedStencil) {
    DrawRotatedStencil(maskBits, width, height, static_cast<std::int32_t>(maskRowBytes), matrix,
                       device);
  } else if (stencil) {
    DrawUprightStencil(*renderer, device);
  } else {
    renderer->Draw(Point(0, 0), device);
  }
  delete renderer;
  return stats;
}

void DrawImagePlaceholder(GDC& device, const Matrix& m, bool inlineImage) {
  DeviceColor* saved = device.NewColor();
  DeviceColor* black = device.NewColor();
  IntVector savedDash;
  // The dashes are copied and both colours allocated before the device is changed, so a failure
  // here leaves it as it was.
  if (saved == nullptr || black == nullptr || savedDash.Assign(device.GetLineStyle().dash) == 0) {
    delete saved;
    delete black;
    return;
  }
  device.GetStrokeColor(*saved);
  black->SetRGB(0, 0, 0);
  IntVector solid;
  device.SetDash(solid, 0);
  device.SetStrokeColor(*black);
  auto R = [](double v) { return RoundHalfAway(v); };
  if (inlineImage) {
    // Corners may come in either order: with X0 = 30 and X1 = 10 the box runs from L = 10 to Rt =
    // 30, so a mirrored matrix gives the same upright box.
    const std::int64_t X0 = R(m.e), Y0 = R(m.f);
    const std::int64_t X1 = R(m.a + m.c + m.e), Y1 = R(m.b + m.d + m.f);
    const std::int64_t L = std::min(X0, X1), T = std::min(Y0, Y1);
    const std::int64_t Rt = L + (X0 > X1 ? X0 - X1 : X1 - X0);
    const std::int64_t Bt = T + (Y0 > Y1 ? Y0 - Y1 : Y1 - Y0);
    const Point lt(Clamp32(L), Clamp32(T)), rt(Clamp32(Rt), Clamp32(T));
    const Point rb(Clamp32(Rt), Clamp32(Bt)), lb(Clamp32(L), Clamp32(Bt));
    device.Line(lt, rt);
    device.Line(rt, rb);
    device.Line(rb, lb);
    device.Line(lb, lt);
    device.Line(lt, rb);
    device.Line(rt, lb);
  } else {
    const Point p00(R(m.e), R(m.f));
    const Point p10(R(m.a + m.e), R(m.b + m.f));
    const Point p01(R(m.c + m.e), R(m.d + m.f));
    // The fourth corner is built from the three rounded ones, which keeps opposite sides exactly
    // parallel: (0,0), (3,1) and (1,4) give (4,5). Rounding it on its own could shift it by a
    // pixel.
    const Point p11(Clamp32(std::int64_t{p10.x} + p01.x - p00.x),
                    Clamp32(std::int64_t{p10.y} + p01.y - p00.y));
    device.Line(p00, p10);
    device.Line(p10, p11);
    device.Line(p11, p01);
    device.Line(p01, p00);
    device.Line(p00, p11);
    device.Line(p10, p01);
  }
  device.SetStrokeColor(*saved);
  device.SetDash(savedDash, 0);
  delete saved;
  delete black;
}
