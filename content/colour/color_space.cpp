/*
 * Turns a PDF object into a colour space and holds the three device spaces, which are shared
 * static objects. Create resolves the object: a device name yields a shared space with a reference
 * added, an array goes to CreateFromArray, which makes a new one. The caller releases the result
 * in either case. Null means nothing could be made, but a space that is returned may still be
 * unusable, so callers test IsValid as well. A count per thread limits how deeply arrays may nest.
 */
#include "content/colour/color_space.h"

#include "content/colour/cie_color_spaces.h"
#include "content/colour/icc_based_color_space.h"
#include "content/colour/indexed_color_space.h"
#include "content/colour/tint_color_spaces.h"
#include "content/function/pdf_function.h"
#include "foundation/ref.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_object.h"
#include "pdf/syntax/pdf_stream.h"

namespace {

// The highest index an Indexed space may have; 255 means 256 entries, as many as one byte can
// address.
constexpr int kMaxHival = 255;

// Spaces being made on this thread, one inside the other.
thread_local int gNesting = 0;

// The destructor lowers the count on every way out, exceptions included, so a failed space does
// not use up depth for later ones.
struct NestingScope {
  NestingScope() { ++gNesting; }
  ~NestingScope() { --gNesting; }
};

// A colour-space array: [/Family ...].
ColorSpace* CreateFromArray(PdfArray* array) {
  if (array->Count() < 2) return nullptr;
  PdfName* family = PdfObject::ResolveAsName(array->Item(0));
  if (family == nullptr) return nullptr;
  PdfObject* second = array->Item(1);
  if (family->Equals(&kNameCalGray) || family->Equals(&kNameCalRGB) || family->Equals(&kNameLab) ||
      family->Equals(&kNameICCBased)) {
    PdfDict* dict = PdfObject::ResolveAsDict(second);
    if (dict == nullptr) return nullptr;
    // A bad dictionary does not give null here: the constructor returns a space marked unusable,
    // for example when the white point is missing.
    if (family->Equals(&kNameCalGray)) return new CalGrayColorSpace(dict);
    if (family->Equals(&kNameCalRGB)) return new CalRGBColorSpace(dict);
    if (family->Equals(&kNameLab)) return new LabColorSpace(dict);
    return new ICCBasedColorSpace(dict);
  }
  // The remaining families read elements up to index 3, so shorter arrays end here.
  if (array->Count() < 4) return nullptr;
  // For Separation and DeviceN this is the alternate space; in an Indexed array the same place
  // holds the highest index, and this value goes unused.
  PdfObject* alternate = array->Item(2) != nullptr ? array->Item(2)->Resolve() : nullptr;
  if (family->Equals(&kNameSeparation)) {
    PdfName* name = PdfObject::ResolveAsName(second);
    if (name == nullptr || alternate == nullptr) return nullptr;
    Ref<PdfFunction> tint(PdfFunction::FromObject(array->Item(3)));
    if (!tint) return nullptr;
    return new SeparationColorSpace(name, alternate, tint.get());
  }
  if (family->Equals(&kNameDeviceN)) {
    PdfArray* names = PdfObject::ResolveAsArray(second);
    if (names == nullptr || alternate == nullptr) return nullptr;
    Ref<PdfFunction> tint(PdfFunction::FromObject(array->Item(3)));
    if (!tint) return nullptr;
    // The attributes are optional: the array may end after four elements, and a null result is
    // passed on rather than refused.
    PdfDict* attributes = PdfObject::ResolveAsDict(array->Item(4));
    return new DeviceNColorSpace(names, alternate, tint.get(), attributes);
  }
  if (family->Equals(&kNameIndexed)) {
    PdfObject* base = second != nullptr ? second->Resolve() : nullptr;
    PdfNumber* hival = PdfObject::ResolveAsNumber(array->Item(2));
    if (base == nullptr || hival == nullptr || !hival->IsInteger()) return nullptr;
    // 0 is allowed and means a table with a single entry.
    if (hival->IntValue() < 0 || hival->IntValue() > kMaxHival) return nullptr;
    PdfObject* lookup = array->Item(3);
    // The lookup table may be a stream or a string; anything else gives no space.
    if (PdfStream* stream = PdfStream::FromObject(lookup)) {
      return new IndexedColorSpace(base, hival->IntValue(), stream);
    }
    if (PdfString* text = PdfObject::ResolveAsString(lookup)) {
      return new IndexedColorSpace(base, hival->IntValue(), text);
    }
    return nullptr;
  }
  // /Pattern and families the system does not know.
  return nullptr;
}

}  // namespace

// Initialised at compile time, so the device spaces are ready even for code that runs during
// static initialisation.
constinit DeviceColorSpace DeviceGrayColorSpace(RefCounted::kStatic, 1, kColorFamilyDeviceGray);
constinit DeviceColorSpace DeviceRGBColorSpace(RefCounted::kStatic, 3, kColorFamilyDeviceRGB);
constinit DeviceColorSpace DeviceCMYKColorSpace(RefCounted::kStatic, 4, kColorFamilyDeviceCMYK);

// Spaces start out usable; a constructor that can fail clears valid_ first and sets it again at
// its end.
ColorSpace::ColorSpace(int inputComponents) : inputComponents_(inputComponents), valid_(-1) {}

ColorSpace::~ColorSpace() = default;

// Device samples are already in the device's terms, so the row stays as it is and success is
// reported.
int DeviceColorSpace::ConvertImageRow(std::uint8_t*, int, int, int) { return -1; }

std::int16_t DeviceColorSpace::ConvertColor(const DoubleVector& input, DoubleVector& output,
                                            int mode) {
  if (mode != 0 || input.Count() < inputComponents_) return 0;
  // Clearing the output would wipe the input when both are the same vector, and the values are
  // already in place.
  if (&input == &output) return -1;
  output.Clear();
  // Copies every value the input holds, even beyond the component count. If a Push fails, the
  // output is left partly filled and 0 is returned.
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
    // The added reference lets callers release a shared device space just like a newly made one.
    if (space != nullptr) space->AddRef();
    return space;
  }
  PdfArray* array = PdfObject::ResolveAsArray(resolved);
  if (array == nullptr) return nullptr;
  // Tested before the scope raises the count, so at most kMaxNesting arrays are open at once.
  // Names return earlier and do not count.
  if (gNesting >= kMaxNesting) {
    warnings::Report(WarningCode::kDepthLimit, "colour spaces nested too deep");
    return nullptr;
  }
  NestingScope scope;
  return CreateFromArray(array);
}

void DeviceColorSpace::InitialColor(DoubleVector& components) {
  ColorSpace::InitialColor(components);
  // Full black ink in the fourth component makes the initial colour black, where zero ink in all
  // four would be white.
  if (family_ == kColorFamilyDeviceCMYK && components.Count() == 4) components[3] = 1.0;
}
