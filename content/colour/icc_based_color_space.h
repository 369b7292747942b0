// ICC-based colour: the profile is never read; colours and image rows go
// through the alternate space, which must take the /N components the data
// carry (the device space of /N stands in for any other).
#pragma once

#include <cstdint>

#include "content/colour/color_space.h"

class ICCBasedColorSpace : public ColorSpace {
 public:
  explicit ICCBasedColorSpace(PdfDict* dict);
  ~ICCBasedColorSpace() override;

  int ConvertImageRow(std::uint8_t* row, int bitsPerComponent, int width, int decodeFlag) override;
  std::int16_t ConvertColor(const DoubleVector& input, DoubleVector& output, int mode) override;
  int ComponentCount() override;
  int OutputBitsPerPixel(int bitsPerComponent) override;
  int Family() override { return kColorFamilyICCBased; }
  ColorSpace* BaseSpace() override { return alternate_; }
  void DecodeRange(int component, int bitsPerComponent, double& low, double& high) override;

 private:
  ColorSpace* alternate_ = nullptr;
};
