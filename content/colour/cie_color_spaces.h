// The CIE-based colour spaces: CalGray, CalRGB and Lab. They convert with
// this system's own gamma base (1.43), a fixed XYZ-to-RGB matrix and a
// display encoding; 8-bit image rows of CalGray and CalRGB go through tables
// built once per space.
#pragma once

#include <cstdint>

#include "content/colour/color_space.h"

class PdfDict;

// The fixed XYZ-to-RGB matrix applied to X Y Z, each channel then through
// the square root (no clamping). 0 when the input holds fewer than three values.
std::int16_t XyzToRgb(const DoubleVector& input, DoubleVector& output);

// One linear channel value to the display: 4.5 v below 0.02, else
// 1.1 v^0.45 - 0.1, kept within 0..1.
double DisplayEncode(double v);

class CalGrayColorSpace : public ColorSpace {
 public:
  explicit CalGrayColorSpace(PdfDict* dict);

  int ConvertImageRow(std::uint8_t* row, int bitsPerComponent, int width, int decodeFlag) override;
  std::int16_t ConvertColor(const DoubleVector& input, DoubleVector& output, int mode) override;
  int ComponentCount() override { return 1; }
  int OutputBitsPerPixel(int bitsPerComponent) override { return bitsPerComponent; }
  int Family() override { return kColorFamilyCalGray; }

  double Gamma() const { return gamma_; }
  std::uint8_t TableAt(int i) const { return table_[i]; }

 private:
  WhiteBlackPoint points_;
  double gamma_ = 1.0;
  std::uint8_t table_[256] = {};
};

class CalRGBColorSpace : public ColorSpace {
 public:
  explicit CalRGBColorSpace(PdfDict* dict);

  int ConvertImageRow(std::uint8_t* row, int bitsPerComponent, int width, int decodeFlag) override;
  std::int16_t ConvertColor(const DoubleVector& input, DoubleVector& output, int mode) override;
  int ComponentCount() override { return 3; }
  int OutputBitsPerPixel(int bitsPerComponent) override { return bitsPerComponent * 3; }
  int Family() override { return kColorFamilyCalRGB; }

  double Gamma(int channel) const { return gamma_[channel]; }
  double MatrixAt(int k) const { return matrix_[k]; }
  std::uint8_t TableAt(int channel, int i) const { return tables_[channel][i]; }

 private:
  // The full conversion of one colour through XYZ: R G B in 0..1.
  void FullConvert(double a1, double a2, double a3, double rgb[3]) const;

  WhiteBlackPoint points_;  // the white point holds 1/Xw, 1/Yw, 1/Zw
  double gamma_[3] = {1.0, 1.0, 1.0};
  double matrix_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::uint8_t tables_[3][256] = {};
};

class LabColorSpace : public ColorSpace {
 public:
  explicit LabColorSpace(PdfDict* dict);

  int ConvertImageRow(std::uint8_t* row, int bitsPerComponent, int width, int decodeFlag) override;
  std::int16_t ConvertColor(const DoubleVector& input, DoubleVector& output, int mode) override;
  int ComponentCount() override { return 3; }
  int OutputBitsPerPixel(int bitsPerComponent) override { return bitsPerComponent * 3; }
  int Family() override { return kColorFamilyLab; }
  // L* 0..100, a* amin..amax, b* bmin..bmax.
  void DecodeRange(int component, int bitsPerComponent, double& low, double& high) override;
  // L* 0, a* and b* 0 brought into their ranges.
  void InitialColor(DoubleVector& components) override;

  // L* a* b* to X Y Z with the space's white point.
  void LabToXyz(double l, double a, double b, double xyz[3]) const;

 private:
  WhiteBlackPoint points_;
  double amin_ = -100.0, amax_ = 100.0, bmin_ = -100.0, bmax_ = 100.0;
  double xw_ = 1.0, yw_ = 1.0, zw_ = 1.0;
};
