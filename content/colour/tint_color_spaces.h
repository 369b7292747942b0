// Separation and DeviceN colour: the tint components go through the tint
// transform, a PDF function, into the alternate space, which converts them.
#pragma once

#include <cstdint>

#include "content/colour/color_space.h"
#include "foundation/ref.h"

class PdfArray;
class PdfDict;
class PdfFunction;
class PdfName;

// What Separation and DeviceN share: the alternate, the tint transform and
// the conversions.
class TintColorSpace : public ColorSpace {
 public:
  // Colorants of one DeviceN space at most (the limit PDF sets).
  static constexpr int kMaxColorants = 32;

  ~TintColorSpace() override;

  int ConvertImageRow(std::uint8_t* row, int bitsPerComponent, int width, int decodeFlag) override;
  std::int16_t ConvertColor(const DoubleVector& input, DoubleVector& output, int mode) override;
  int ComponentCount() override;
  int OutputBitsPerPixel(int bitsPerComponent) override { return 8 * ComponentCount(); }
  ColorSpace* BaseSpace() override { return alternate_; }
  // Full tint: 1.0 for every colorant.
  void InitialColor(DoubleVector& components) override;

  PdfFunction* TintTransform() const { return tint_; }
  // Tint transform evaluations so far (image rows reuse results).
  std::int64_t Evaluations() const { return evaluations_; }

 protected:
  explicit TintColorSpace(int colorants);
  // Makes the alternate and keeps the tint transform when it takes the
  // colorants and gives what the alternate takes; the space is then usable.
  void Setup(PdfObject* alternate, PdfObject* tintTransform);

 private:
  // Evaluates the tint transform and writes its outputs as bytes, each kept
  // within 0..1 first.
  bool TintToBytes(const DoubleVector& tints, DoubleVector& outputs, std::uint8_t* out);

  ColorSpace* alternate_ = nullptr;
  PdfFunction* tint_ = nullptr;
  std::int64_t evaluations_ = 0;
  Vector<std::uint8_t> work_;  // one converted row, reused
  // One colorant at 8 bits or less has at most 256 tints: their results,
  // kept for every row of every image in the space (a long tint transform
  // then runs 256 times per image, not per row).
  int tableBits_ = 0;               // the sample depth the table is for
  Vector<std::uint8_t> tableMade_;  // 1 where an entry holds a result
  Vector<std::uint8_t> table_;      // the alternate's components per tint
};

class SeparationColorSpace : public TintColorSpace {
 public:
  SeparationColorSpace(PdfName* name, PdfObject* alternate, PdfObject* tintTransform);
  ~SeparationColorSpace() override;

  int Family() override { return kColorFamilySeparation; }
  PdfName* Colorant() const { return name_; }

 private:
  PdfName* name_ = nullptr;
};

class DeviceNColorSpace : public TintColorSpace {
 public:
  DeviceNColorSpace(PdfArray* names, PdfObject* alternate, PdfObject* tintTransform,
                    PdfDict* attributes);
  ~DeviceNColorSpace() override;

  int Family() override { return kColorFamilyDeviceN; }
  PdfArray* Colorants() const { return names_; }

 private:
  PdfArray* names_ = nullptr;
};
