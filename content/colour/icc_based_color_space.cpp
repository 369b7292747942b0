#include "content/colour/icc_based_color_space.h"

#include "foundation/warnings.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_object.h"

namespace {

constexpr std::int16_t kUsable = -1;

// The device space of n components, or null for any other n.
ColorSpace* DeviceSpaceOf(int n) {
  ColorSpace* space = nullptr;
  switch (n) {
    case 1:
      space = &DeviceGrayColorSpace;
      break;
    case 3:
      space = &DeviceRGBColorSpace;
      break;
    case 4:
      space = &DeviceCMYKColorSpace;
      break;
    default:
      return nullptr;
  }
  space->AddRef();
  return space;
}

}  // namespace

ICCBasedColorSpace::ICCBasedColorSpace(PdfDict* dict) : ColorSpace(0) {
  valid_ = 0;
  if (dict == nullptr) return;
  PdfNumber* count = PdfObject::ResolveAsNumber(dict->Get(&kNameN));
  if (count == nullptr) return;
  inputComponents_ = count->IntValue();
  if (inputComponents_ < 1) return;
  // The data carry /N samples per pixel whatever the alternate says: an
  // alternate taking another count gives way to the device space of /N.
  PdfObject* alternate = dict->Get(&kNameAlternate);
  if (alternate != nullptr) {
    alternate_ = ColorSpace::Create(alternate);
    if (alternate_ != nullptr &&
        (!alternate_->IsValid() || alternate_->InputComponents() != inputComponents_)) {
      warnings::Reportf(WarningCode::kColorSpaceDamaged,
                        "ICC-based alternate does not take /N %d components", inputComponents_);
      alternate_->Release();
      alternate_ = nullptr;
    }
  }
  if (alternate_ == nullptr) alternate_ = DeviceSpaceOf(inputComponents_);
  if (alternate_ == nullptr) {
    warnings::Reportf(WarningCode::kColorSpaceDamaged,
                      "ICC-based space with /N %d has no space to convert through",
                      inputComponents_);
    return;
  }
  valid_ = kUsable;
}

ICCBasedColorSpace::~ICCBasedColorSpace() {
  if (alternate_ != nullptr) alternate_->Release();
}

int ICCBasedColorSpace::ConvertImageRow(std::uint8_t* row, int bitsPerComponent, int width,
                                        int decodeFlag) {
  if (alternate_ == nullptr) return 0;
  return alternate_->ConvertImageRow(row, bitsPerComponent, width, decodeFlag);
}

std::int16_t ICCBasedColorSpace::ConvertColor(const DoubleVector& input, DoubleVector& output,
                                              int mode) {
  if (alternate_ == nullptr) return 0;
  return alternate_->ConvertColor(input, output, mode);
}

// The alternate converts, so it says what comes out (for device and CIE
// alternates that is /N components at the sample depth).
int ICCBasedColorSpace::ComponentCount() {
  return alternate_ != nullptr ? alternate_->ComponentCount() : inputComponents_;
}

int ICCBasedColorSpace::OutputBitsPerPixel(int bitsPerComponent) {
  return alternate_ != nullptr ? alternate_->OutputBitsPerPixel(bitsPerComponent)
                               : bitsPerComponent * inputComponents_;
}

void ICCBasedColorSpace::DecodeRange(int component, int bitsPerComponent, double& low,
                                     double& high) {
  if (alternate_ != nullptr) {
    alternate_->DecodeRange(component, bitsPerComponent, low, high);
  } else {
    ColorSpace::DecodeRange(component, bitsPerComponent, low, high);
  }
}
