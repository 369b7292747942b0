#include "content/colour/color_space.h"

#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_object.h"

constinit DeviceColorSpace DeviceGrayColorSpace(RefCounted::kStatic, 1, kColorFamilyDeviceGray);
constinit DeviceColorSpace DeviceRGBColorSpace(RefCounted::kStatic, 3, kColorFamilyDeviceRGB);
constinit DeviceColorSpace DeviceCMYKColorSpace(RefCounted::kStatic, 4, kColorFamilyDeviceCMYK);

ColorSpace::ColorSpace(int inputComponents) : inputComponents_(inputComponents), valid_(-1) {}

ColorSpace::~ColorSpace() = default;

int DeviceColorSpace::ConvertImageRow(std::uint8_t*, int, int, int) { return -1; }

std::int16_t DeviceColorSpace::ConvertColor(const DoubleVector& input, DoubleVector& output,
                                            int mode) {
  if (mode != 0 || input.Count() < inputComponents_) return 0;
  if (&input == &output) return -1;
  output.Clear();
  for (int i = 0; i < input.Count(); ++i) {
    if (!output.Push(input[i])) return 0;
  }
  return -1;
}

ColorSpace* ColorSpace::Create(PdfObject* object) {
  if (object == nullptr) return nullptr;
  PdfObject* resolved = object->Resolve();
  if (resolved == nullptr) return nullptr;
  if (PdfName* name = PdfObject::ResolveAsName(resolved)) {
    ColorSpace* space = nullptr;
    if (name->Equals(&kNameDeviceGray)) {
      space = &DeviceGrayColorSpace;
    } else if (name->Equals(&kNameDeviceRGB)) {
      space = &DeviceRGBColorSpace;
    } else if (name->Equals(&kNameDeviceCMYK)) {
      space = &DeviceCMYKColorSpace;
    }
    if (space != nullptr) space->AddRef();
    return space;
  }
  // Colour-space arrays (CIE-based, ICC-based, indexed, separation, DeviceN)
  // are not made yet.
  return nullptr;
}
