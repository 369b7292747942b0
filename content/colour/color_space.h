// Colour spaces: turn the components a document gives (operands of the colour
// operators, image samples) into device components - one gray value, three RGB
// values or four CMYK values. Every family implements this interface; the three
// device families are immortal singletons. ColorSpace::Create makes a space
// from a PDF object; families other than the device ones are added beside them.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/ref_counted.h"
#include "foundation/vector.h"

class PdfObject;
class PdfDict;

// White and black point of a CIE-based space, as its dictionary gives them.
struct WhiteBlackPoint {
  double blackX = 0.0, blackY = 0.0, blackZ = 0.0;
  double whiteX = 0.0, whiteY = 0.0, whiteZ = 0.0;
  std::int16_t valid = 0;
};

// Family codes.
enum : int {
  kColorFamilyDeviceGray = 0,
  kColorFamilyDeviceRGB = 1,
  kColorFamilyDeviceCMYK = 2,
  kColorFamilyCalGray = 3,
  kColorFamilyCalRGB = 4,
  kColorFamilyLab = 5,
  kColorFamilySeparation = 6,
  kColorFamilyDeviceN = 7,
  kColorFamilyIndexed = 8,
  kColorFamilyICCBased = 9,
};

class ColorSpace : public RefCounted {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Spaces built on spaces (an indexed base, an alternate) nest at most this
  // deep, so that an array reaching itself ends.
  static constexpr int kMaxNesting = 8;

  // A new space with one reference for the caller, or null: device names,
  // and arrays of the families the system knows.
  static ColorSpace* Create(PdfObject* object);
  // Reads /WhitePoint and /BlackPoint; the record's valid flag says whether
  // they were acceptable.
  static void ReadWhiteBlackPoint(PdfDict* dict, WhiteBlackPoint& record);

  explicit ColorSpace(int inputComponents);
  ~ColorSpace() override;

  // Converts one decoded image row in place; the result is not looked at.
  virtual int ConvertImageRow(std::uint8_t* row, int bitsPerComponent, int width,
                              int decodeFlag) = 0;
  // Non-zero on success; output is emptied, then filled with device components.
  virtual std::int16_t ConvertColor(const DoubleVector& input, DoubleVector& output, int mode) = 0;
  // Components of a converted colour: 1 gray, 3 RGB, 4 CMYK.
  virtual int ComponentCount() = 0;
  // Bits of one converted image pixel.
  virtual int OutputBitsPerPixel(int bitsPerComponent) = 0;
  virtual int Family() = 0;
  // The space this one is built on, or null.
  virtual ColorSpace* BaseSpace() { return nullptr; }
  // The range of component `component` in the space's own units, which an
  // image's /Decode maps samples onto: 0..1 for most spaces, index units for
  // Indexed, L*a*b* units for Lab.
  virtual void DecodeRange(int component, int bitsPerComponent, double& low, double& high) {
    (void)component;
    (void)bitsPerComponent;
    low = 0.0;
    high = 1.0;
  }

  // The colour a space starts with when cs or CS selects it: every
  // component 0, brought into the space's range.
  virtual void InitialColor(DoubleVector& components) {
    components.Clear();
    for (int i = 0; i < inputComponents_; ++i) components.Push(0.0);
  }

  int InputComponents() const { return inputComponents_; }
  bool IsValid() const { return valid_ != 0; }

 protected:
  constexpr ColorSpace(StaticTag tag, int inputComponents)
      : RefCounted(tag), inputComponents_(inputComponents), valid_(-1) {}

  int inputComponents_;
  std::int16_t valid_;
};

// DeviceGray, DeviceRGB and DeviceCMYK: the components are the device's.
class DeviceColorSpace : public ColorSpace {
 public:
  constexpr DeviceColorSpace(StaticTag tag, int components, int family)
      : ColorSpace(tag, components), family_(family) {}

  int ConvertImageRow(std::uint8_t* row, int bitsPerComponent, int width, int decodeFlag) override;
  std::int16_t ConvertColor(const DoubleVector& input, DoubleVector& output, int mode) override;
  int ComponentCount() override { return inputComponents_; }
  int OutputBitsPerPixel(int bitsPerComponent) override {
    return bitsPerComponent * inputComponents_;
  }
  int Family() override { return family_; }
  // CMYK starts black: 0 0 0 1.
  void InitialColor(DoubleVector& components) override;

 private:
  int family_;
};

extern DeviceColorSpace DeviceGrayColorSpace;
extern DeviceColorSpace DeviceRGBColorSpace;
extern DeviceColorSpace DeviceCMYKColorSpace;
