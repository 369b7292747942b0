/*
 * Converts CalGray, CalRGB and Lab colours, and 8-bit image rows in place, to the values a device
 * takes. The constructors read the dictionary and leave valid_ at 0 when they give up, which makes
 * the row conversions return 0. CalGray rows, and CalRGB rows by default, are table lookups; Lab
 * rows, and CalRGB rows under a quality setting, go through XYZ, the fixed matrix and
 * DisplayEncode. Single colours take their own path through ConvertColor, and for CalRGB and Lab
 * its curve can differ from the one used for images.
 */
#include "content/colour/cie_color_spaces.h"

#include <cmath>
#include <limits>

#include "foundation/maths.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_names.h"

namespace {

// Success is -1 and failure 0, so callers compare with zero rather than with 1.
constexpr std::int16_t kUsable = -1;
constexpr double kInv255 = 1.0 / 255.0;       // 0.00392156862745098
constexpr double kLabLScale = 100.0 / 255.0;  // 0.3921568627450981
constexpr double kInv116 = 1.0 / 116.0;
constexpr double kSixTwentyNinths = 6.0 / 29.0;
constexpr double kFourTwentyNinths = 4.0 / 29.0;
constexpr double kLabLinearSlope = 0.12841854934601662;  // 3 (6/29)^2

// Row by row: R, G and B from X, Y and Z.
constexpr double kXyzToRgb[9] = {0.9, 0.26, -0.16, -0.75, 1.71, 0.04, 0.04, -0.07, 1.03};

// numerator / denominator, where a zero gamma gives an infinite exponent
// instead of a division by zero.
double Ratio(double numerator, double denominator) {
  // Negative zero compares equal to 0.0 too, so it also gives plus infinity.
  if (denominator == 0.0) return std::numeric_limits<double>::infinity();
  return numerator / denominator;
}

double NumberOr(PdfObject* object, double fallback) {
  PdfNumber* number = PdfObject::ResolveAsNumber(object);
  return number != nullptr ? number->RealValue() : fallback;
}

// An array of exactly three elements as numbers (0.0 for what is not a number).
bool ReadTriple(PdfObject* object, double& a, double& b, double& c) {
  // On false the three outputs are untouched, so the caller supplies the defaults. An element that
  // is no number still counts as read: a white point whose Y is a name arrives as Y = 0 and then
  // fails the test for 1.
  PdfArray* array = PdfObject::ResolveAsArray(object);
  if (array == nullptr || array->Count() != 3) return false;
  a = NumberOr(array->Item(0), 0.0);
  b = NumberOr(array->Item(1), 0.0);
  c = NumberOr(array->Item(2), 0.0);
  return true;
}

// A channel value 0..1 (or beyond, or not a number) as a byte: truncated
// toward zero, kept within 0..255.
std::uint8_t ToByte(double v) {
  const double scaled = v * 255.0;
  // Both bounds are tested before the cast, since converting a double outside the byte's range is
  // undefined. In between, 0.5 gives 127.5 and so 127.
  if (!(scaled > 0.0)) return 0;  // also NaN
  if (scaled >= 255.0) return 255;
  return static_cast<std::uint8_t>(scaled);
}

void ApplyXyzToRgb(const double xyz[3], double rgb[3]) {
  // Each row of the matrix sums to 1, so X = Y = Z = 1 gives R = G = B = 1. The two arrays must be
  // distinct, as rgb is written while xyz is still being read.
  for (int row = 0; row < 3; ++row) {
    rgb[row] = kXyzToRgb[3 * row] * xyz[0] + kXyzToRgb[3 * row + 1] * xyz[1] +
               kXyzToRgb[3 * row + 2] * xyz[2];
  }
}

bool FullImageConversion() {
  return GlobalSettings.GetNumericFlag(SectionQuality, KeyFullColorImageConversion, false);
}

bool FullPathConversion() {
  return GlobalSettings.GetNumericFlag(SectionQuality, KeyFullColorPathConversion, false);
}

}  // namespace

void ColorSpace::ReadWhiteBlackPoint(PdfDict* dict, WhiteBlackPoint& record) {
  record = WhiteBlackPoint();
  if (dict == nullptr) return;
  if (!ReadTriple(dict->Get(&kNameWhitePoint), record.whiteX, record.whiteY, record.whiteZ)) {
    return;
  }
  // The white point must have Y of exactly 1.0; anything else leaves the record not valid, and the
  // spaces refuse to be used.
  if (record.whiteY != 1.0) return;
  // A missing or malformed black point counts as 0 0 0, but a negative component in a well-formed
  // one makes the whole record unusable.
  if (!ReadTriple(dict->Get(&kNameBlackPoint), record.blackX, record.blackY, record.blackZ)) {
    record.blackX = record.blackY = record.blackZ = 0.0;
  }
  if (record.blackX >= 0.0 && record.blackY >= 0.0 && record.blackZ >= 0.0) record.valid = kUsable;
}

double DisplayEncode(double v) {
  // Negative values take the linear branch, so Pow gets no negative base: -0.1 becomes -0.45 and
  // is then raised to 0. NaN passes both limits unchanged, and ToByte later turns it into 0.
  const double e = v < 0.02 ? 4.5 * v : 1.1 * Pow(v, 0.45) - 0.1;
  if (e > 1.0) return 1.0;
  if (e < 0.0) return 0.0;
  return e;
}

std::int16_t XyzToRgb(const DoubleVector& input, DoubleVector& output) {
  if (input.Count() < 3) return 0;
  // The input is copied before the output is cleared, so both may be the same vector. X = Y = Z =
  // 0.25 comes out as 0.5 in each channel.
  const double xyz[3] = {input[0], input[1], input[2]};
  double rgb[3];
  ApplyXyzToRgb(xyz, rgb);
  output.Clear();
  for (double c : rgb) output.Push(Sqrt(c));
  return kUsable;
}

// ---- CalGray ----

CalGrayColorSpace::CalGrayColorSpace(PdfDict* dict) : ColorSpace(1) {
  // The base constructor marks the space usable; clearing that first makes every early return
  // below leave it unusable.
  valid_ = 0;
  ReadWhiteBlackPoint(dict, points_);
  if (points_.valid == 0) return;
  gamma_ = NumberOr(dict->Get(&kNameGamma), 1.0);
  // Written as a negation so that NaN is refused as well. A gamma of 0 passes and gets an infinite
  // exponent from Ratio.
  if (!(gamma_ >= 0.0)) return;
  const double exponent = Ratio(GammaBase(), gamma_);
  for (int i = 0; i < 256; ++i) {
    const double v = 255.0 * Pow(i * kInv255, exponent);
    table_[i] = static_cast<std::uint8_t>(TruncToInt(v) & 0xFF);
  }
  valid_ = kUsable;
}

int CalGrayColorSpace::ConvertImageRow(std::uint8_t* row, int bitsPerComponent, int width, int) {
  if (row == nullptr || bitsPerComponent < 8 || valid_ == 0) return 0;
  // One byte per pixel, replaced in place; running the same row twice would apply the curve twice.
  for (int i = 0; i < width; ++i) row[i] = table_[row[i]];
  return -1;
}

std::int16_t CalGrayColorSpace::ConvertColor(const DoubleVector& input, DoubleVector& output,
                                             int mode) {
  if (mode != 0 || input.Count() < 1) return 0;
  // The same exponent as the table's, but without rounding to a byte or clamping. The input is
  // read before the output is cleared, so one vector can serve as both.
  const double v = Pow(input[0], Ratio(GammaBase(), gamma_));
  output.Clear();
  output.Push(v);
  return kUsable;
}

// ---- CalRGB ----

CalRGBColorSpace::CalRGBColorSpace(PdfDict* dict) : ColorSpace(3) {
  valid_ = 0;
  ReadWhiteBlackPoint(dict, points_);
  if (points_.valid == 0) return;
  if (!ReadTriple(dict->Get(&kNameGamma), gamma_[0], gamma_[1], gamma_[2])) {
    gamma_[0] = gamma_[1] = gamma_[2] = 1.0;
  }
  if (!(gamma_[0] >= 0.0 && gamma_[1] >= 0.0 && gamma_[2] >= 0.0)) return;
  // The white point is kept as its reciprocals, which the conversion multiplies by.
  PdfArray* white = PdfObject::ResolveAsArray(dict->Get(&kNameWhitePoint));
  // A valid record means WhitePoint is an array of three, so white is not null here. The
  // reciprocals overwrite the values just read: an X of 0.8 is stored as 1.25. An element that is
  // no number keeps the 0.0 it was read as.
  double* reciprocal[3] = {&points_.whiteX, &points_.whiteY, &points_.whiteZ};
  for (int k = 0; k < 3; ++k) {
    if (PdfNumber* n = PdfObject::ResolveAsNumber(white->Item(k))) {
      *reciprocal[k] = Ratio(1.0, n->RealValue());
    }
  }
  // A matrix of any length but nine is ignored and the identity stays. Within a matrix of nine, an
  // element that is no number takes the identity's value at that place.
  PdfArray* matrix = PdfObject::ResolveAsArray(dict->Get(&kNameMatrix));
  if (matrix != nullptr && matrix->Count() == 9) {
    for (int k = 0; k < 9; ++k) {
      const double identity = (k == 0 || k == 4 || k == 8) ? 1.0 : 0.0;
      matrix_[k] = NumberOr(matrix->Item(k), identity);
    }
  }
  for (int c = 0; c < 3; ++c) {
    // Each table depends on its own channel's gamma alone; the matrix and the white point play no
    // part, which is what separates the table path from FullConvert.
    const double exponent = Ratio(GammaBase(), gamma_[c]);
    for (int i = 0; i < 256; ++i) {
      const double v = 255.0 * Pow(i * kInv255, exponent);
      // Rounded half away from zero, where CalGray truncates.
      int rounded = v > 0.0 ? TruncToInt(v + 0.5) : TruncToInt(v - 0.5);
      if (rounded > 255) rounded = 255;
      if (rounded < 0) rounded = 0;
      tables_[c][i] = static_cast<std::uint8_t>(rounded);
    }
  }
  valid_ = kUsable;
}

void CalRGBColorSpace::FullConvert(double a1, double a2, double a3, double rgb[3]) const {
  // The plain gamma is the exponent here, without the gamma base that the tables and the short
  // path of ConvertColor use.
  const double a[3] = {Pow(a1, gamma_[0]), Pow(a2, gamma_[1]), Pow(a3, gamma_[2])};
  // The matrix is stored by component: elements 0 to 2 are the X, Y and Z of the first one. When
  // the three triples add up to the white point, input 1 1 1 gives the white point, the
  // reciprocals scale it to 1 1 1, and the result is 1 1 1.
  const double* m = matrix_;
  const double xyz[3] = {
      (m[0] * a[0] + m[3] * a[1] + m[6] * a[2]) * points_.whiteX,
      (m[1] * a[0] + m[4] * a[1] + m[7] * a[2]) * points_.whiteY,
      (m[2] * a[0] + m[5] * a[1] + m[8] * a[2]) * points_.whiteZ,
  };
  ApplyXyzToRgb(xyz, rgb);
  for (int c = 0; c < 3; ++c) rgb[c] = DisplayEncode(rgb[c]);
}

int CalRGBColorSpace::ConvertImageRow(std::uint8_t* row, int bitsPerComponent, int width, int) {
  if (row == nullptr || bitsPerComponent < 8 || valid_ == 0) return 0;
  // The setting is read once per row and is off by default, so rows normally take the tables.
  if (!FullImageConversion()) {
    for (int i = 0; i < width; ++i) {
      // Widened before it is added, so that three times the index cannot overflow an int on a very
      // wide row.
      std::uint8_t* p = row + 3 * static_cast<std::int64_t>(i);
      p[0] = tables_[0][p[0]];
      p[1] = tables_[1][p[1]];
      p[2] = tables_[2][p[2]];
    }
    return -1;
  }
  for (int i = 0; i < width; ++i) {
    std::uint8_t* p = row + 3 * static_cast<std::int64_t>(i);
    double rgb[3];
    // Every output channel depends on all three inputs, so the result is collected in rgb before
    // any byte of the pixel is overwritten.
    FullConvert(p[0] * kInv255, p[1] * kInv255, p[2] * kInv255, rgb);
    for (int c = 0; c < 3; ++c) p[c] = ToByte(rgb[c]);
  }
  return -1;
}

std::int16_t CalRGBColorSpace::ConvertColor(const DoubleVector& input, DoubleVector& output,
                                            int mode) {
  if (mode != 0 || input.Count() < 3) return 0;
  double rgb[3];
  // Governed by a setting separate from the one for images, so one can be on while the other is
  // off.
  if (FullPathConversion()) {
    FullConvert(input[0], input[1], input[2], rgb);
  } else {
    // The reciprocal of the tables' exponent: colours and images of the same
    // values come out differently, as they always have.
    for (int c = 0; c < 3; ++c) rgb[c] = Pow(input[c], gamma_[c] / GammaBase());
  }
  output.Clear();
  for (double v : rgb) output.Push(v);
  return kUsable;
}

// ---- Lab ----

LabColorSpace::LabColorSpace(PdfDict* dict) : ColorSpace(3) {
  valid_ = 0;
  ReadWhiteBlackPoint(dict, points_);
  if (points_.valid == 0) return;
  PdfArray* range = PdfObject::ResolveAsArray(dict->Get(&kNameRange));
  // A range of any other length is ignored and -100 to 100 stays for both axes; a single element
  // that is no number keeps its own default.
  if (range != nullptr && range->Count() == 4) {
    amin_ = NumberOr(range->Item(0), amin_);
    amax_ = NumberOr(range->Item(1), amax_);
    bmin_ = NumberOr(range->Item(2), bmin_);
    bmax_ = NumberOr(range->Item(3), bmax_);
  }
  PdfArray* white = PdfObject::ResolveAsArray(dict->Get(&kNameWhitePoint));
  xw_ = NumberOr(white->Item(0), 1.0);
  yw_ = NumberOr(white->Item(1), 1.0);
  zw_ = NumberOr(white->Item(2), 1.0);
  // A reversed range makes the space unusable. The clamp in InitialColor relies on low not
  // exceeding high.
  if (amin_ <= amax_ && bmin_ <= bmax_) valid_ = kUsable;
}

void LabColorSpace::LabToXyz(double l, double a, double b, double xyz[3]) const {
  // L* 100 gives m = 1, so with a* and b* 0 the result is the white point; L* 0 gives m = 4/29,
  // which the linear branch turns into 0.
  const double m = (l + 16.0) * kInv116;
  const double f[3] = {m + a * 0.002, m, m - b * 0.005};
  const double w[3] = {xw_, yw_, zw_};
  for (int k = 0; k < 3; ++k) {
    // The two branches meet at 6/29, where both give 216/24389 of the white value, about 0.00886.
    // Changing one constant alone would put a step in dark colours.
    xyz[k] = f[k] < kSixTwentyNinths ? (f[k] - kFourTwentyNinths) * w[k] * kLabLinearSlope
                                     : w[k] * f[k] * f[k] * f[k];
  }
}

void LabColorSpace::DecodeRange(int component, int, double& low, double& high) {
  switch (component) {
    case 0:
      low = 0.0;
      high = 100.0;
      break;
    case 1:
      low = amin_;
      high = amax_;
      break;
    // Component 2, and any other index, gets the b* range.
    default:
      low = bmin_;
      high = bmax_;
      break;
  }
}

void LabColorSpace::InitialColor(DoubleVector& components) {
  auto clamp = [](double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); };
  components.Clear();
  components.Push(0.0);
  // Zero may lie outside the range: with a* from 20 to 80 the initial a* is 20.
  components.Push(clamp(0.0, amin_, amax_));
  components.Push(clamp(0.0, bmin_, bmax_));
}

int LabColorSpace::ConvertImageRow(std::uint8_t* row, int bitsPerComponent, int width,
                                   int decodeFlag) {
  if (row == nullptr || bitsPerComponent < 8 || valid_ == 0) return 0;
  for (int i = 0; i < width; ++i) {
    std::uint8_t* p = row + 3 * static_cast<std::int64_t>(i);
    double l, a, b;
    if (decodeFlag != 0) {
      // The image reader already mapped the samples: L* unsigned, a* b* signed.
      l = p[0];
      // The byte is reread as two's complement: 200 becomes -56.
      a = static_cast<std::int8_t>(p[1]);
      b = static_cast<std::int8_t>(p[2]);
    } else {
      l = p[0] * kLabLScale;
      // Byte 0 maps to the low end and 255 to the high end. With the default range, byte 128 gives
      // about 0.39, so no byte hits a neutral 0 exactly.
      a = amin_ + (amax_ - amin_) * (p[1] * kInv255);
      b = bmin_ + (bmax_ - bmin_) * (p[2] * kInv255);
    }
    double xyz[3], rgb[3];
    LabToXyz(l, a, b, xyz);
    ApplyXyzToRgb(xyz, rgb);
    for (int c = 0; c < 3; ++c) p[c] = ToByte(DisplayEncode(rgb[c]));
  }
  return -1;
}

std::int16_t LabColorSpace::ConvertColor(const DoubleVector& input, DoubleVector& output,
                                         int mode) {
  if (mode != 0 || input.Count() < 3) return 0;
  double xyz[3];
  LabToXyz(input[0], input[1], input[2], xyz);
  DoubleVector xyzVector(3);
  for (double v : xyz) xyzVector.Push(v);
  // XyzToRgb ends in a square root, where the image rows use DisplayEncode, so a fill and an image
  // of the same L*a*b* can differ slightly.
  XyzToRgb(xyzVector, output);
  return kUsable;
}
