// Indexed colour: each index picks an entry of base-space components from a
// lookup table (one byte per component) that the colour-space array carries
// as a stream or a string.
#pragma once

#include <cstdint>

#include "content/colour/color_space.h"

class PdfStream;
class PdfString;

class IndexedColorSpace : public ColorSpace {
 public:
  // The lookup comes from the stream's decoded data or from the string's
  // units (low 8 bits each); exactly (hival + 1) entries are kept, missing
  // bytes reading as 0.
  IndexedColorSpace(PdfObject* base, int hival, PdfStream* lookup);
  IndexedColorSpace(PdfObject* base, int hival, PdfString* lookup);
  ~IndexedColorSpace() override;

  int ConvertImageRow(std::uint8_t* row, int bitsPerComponent, int width, int decodeFlag) override;
  std::int16_t ConvertColor(const DoubleVector& input, DoubleVector& output, int mode) override;
  int ComponentCount() override;
  int OutputBitsPerPixel(int bitsPerComponent) override { return 8 * ComponentCount(); }
  int Family() override { return kColorFamilyIndexed; }
  ColorSpace* BaseSpace() override { return base_; }
  // Index units: 0 .. 2^bpc - 1.
  void DecodeRange(int component, int bitsPerComponent, double& low, double& high) override;

  int Hival() const { return hival_; }
  const Vector<std::uint8_t>& Lookup() const { return lookup_; }

 private:
  // Makes the base space; false (and the space stays invalid) without one.
  bool Begin(PdfObject* base, int hival);
  // Pads or cuts the lookup to the entries hival names and marks the space usable.
  void Finish(bool shortData);
  // Bytes per entry: the base's input components.
  int EntrySize() const;

  ColorSpace* base_ = nullptr;
  int hival_ = 0;
  Vector<std::uint8_t> lookup_;
  Vector<std::uint8_t> work_;  // one converted row, reused
};
