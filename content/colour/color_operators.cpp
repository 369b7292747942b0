// g, G, rg, RG, k, K, sc, SC, scn, SCN, cs and CS.
#include "content/colour/color_space.h"
#include "content/interpreter/content_interpreter.h"
#include "content/interpreter/operators.h"
#include "device/device_color.h"
#include "device/gdc.h"
#include "foundation/ref.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_names.h"

namespace {

constexpr int kNoColorSpace = 10;

struct Target {
  ColorSpace*& space;
  DeviceColor*& color;
  bool fill;
};

Target FillTarget(ContentInterpreter& in) {
  return {in.graphics->fillSpace, in.graphics->fillColor, true};
}
Target StrokeTarget(ContentInterpreter& in) {
  return {in.graphics->strokeSpace, in.graphics->strokeColor, false};
}

void SetSpace(Target t, ColorSpace* space) {
  if (t.space != nullptr) t.space->Release();
  t.space = space;
}

// The common tail: convert, make the device colour, select it.
int UpdateColor(ContentInterpreter& in, Target t, const DoubleVector& input, int kind) {
  delete t.color;
  t.color = nullptr;
  DoubleVector output(8);
  if (t.space == nullptr || t.space->ConvertColor(input, output, 0) == 0) return 3;
  if (in.device == nullptr) return 3;
  DeviceColor* color = in.device->NewColor();
  if (color == nullptr) return 3;
  color->SetFromComponents(output, kind);
  const int selected = t.fill ? in.device->SetFillColor(*color) : in.device->SetStrokeColor(*color);
  if (selected == 0) {
    delete color;
    return 3;
  }
  t.color = color;
  return 0;
}

// Pops n numbers (top first) into the vector in operand order.
void PopComponents(ContentInterpreter& in, int n, DoubleVector& input) {
  input.Resize(n);
  for (int i = n - 1; i >= 0; --i) input.Set(i, in.operands.PopReal());
}

// g, G, rg, RG, k, K: the /Default space of the family when the resources
// have a usable one with the right number of components, else the device
// space.
int SetDeviceFamily(ContentInterpreter& in, Target t, int n, PdfName* defaultName,
                    PdfName* deviceName, int kind) {
  if (in.operands.Count() < n) return 4;
  DoubleVector input(8);
  PopComponents(in, n, input);
  ColorSpace* space = nullptr;
  if (PdfObject* resource = in.FindResource(&kNameColorSpace, defaultName)) {
    space = ColorSpace::Create(resource);
    if (space != nullptr && (!space->IsValid() || space->InputComponents() != n)) {
      space->Release();
      space = nullptr;
    }
  }
  if (space == nullptr) space = ColorSpace::Create(deviceName);
  SetSpace(t, space);
  if (space == nullptr) {
    delete t.color;
    t.color = nullptr;
    return 3;
  }
  return UpdateColor(in, t, input, kind);
}

int SetComponents(ContentInterpreter& in, Target t) {
  if (t.space == nullptr || !t.space->IsValid()) return kNoColorSpace;
  const int n = t.space->InputComponents();
  if (in.operands.Count() < n) return 4;
  DoubleVector input(8);
  PopComponents(in, n, input);
  return UpdateColor(in, t, input, kColorByCount);
}

int SetComponentsN(ContentInterpreter& in, Target t) {
  if (t.space == nullptr) return kNoColorSpace;
  const int n = t.space->InputComponents();
  if (in.operands.Count() < n || n < 1) return 4;
  PdfObject* top = in.operands.Pop();
  if (top == nullptr) return 4;
  Ref<PdfObject> held(top);
  DoubleVector input(8);
  if (PdfObject::ResolveAsName(top) != nullptr) {
    if (in.operands.Count() < n) return 4;
    PopComponents(in, n, input);
  } else if (PdfNumber* last = PdfObject::ResolveAsNumber(top)) {
    PopComponents(in, n - 1, input);
    input.Push(last->RealValue());
  } else {
    return 4;
  }
  return UpdateColor(in, t, input, kColorByCount);
}

int SetSpaceByName(ContentInterpreter& in, Target t) {
  if (in.operands.Count() < 1) return 4;
  PdfName* name = in.operands.PopName();
  if (name == nullptr) return 3;
  Ref<PdfName> held(name);
  PdfObject* resource = in.FindResource(&kNameColorSpace, name);
  ColorSpace* space = ColorSpace::Create(resource != nullptr ? resource : name);
  if (space != nullptr && !space->IsValid()) {
    space->Release();
    space = nullptr;
  }
  SetSpace(t, space);
  if (space == nullptr) {
    warnings::Report(WarningCode::kResourceMissing, "colour space not usable");
    return 3;
  }
  // The space starts with its initial colour (black for most), as files
  // that paint right after cs expect.
  DoubleVector initial(8);
  space->InitialColor(initial);
  UpdateColor(in, t, initial, kColorByCount);
  return 0;
}

}  // namespace

int OpSetFillGray(ContentInterpreter& in) {
  return SetDeviceFamily(in, FillTarget(in), 1, &kNameDefaultGray, &kNameDeviceGray, kColorGrey);
}
int OpSetStrokeGray(ContentInterpreter& in) {
  return SetDeviceFamily(in, StrokeTarget(in), 1, &kNameDefaultGray, &kNameDeviceGray, kColorGrey);
}
int OpSetFillRGB(ContentInterpreter& in) {
  return SetDeviceFamily(in, FillTarget(in), 3, &kNameDefaultRGB, &kNameDeviceRGB, kColorRgb);
}
int OpSetStrokeRGB(ContentInterpreter& in) {
  return SetDeviceFamily(in, StrokeTarget(in), 3, &kNameDefaultRGB, &kNameDeviceRGB, kColorRgb);
}
int OpSetFillCMYK(ContentInterpreter& in) {
  return SetDeviceFamily(in, FillTarget(in), 4, &kNameDefaultCMYK, &kNameDeviceCMYK, kColorCmyk);
}
int OpSetStrokeCMYK(ContentInterpreter& in) {
  return SetDeviceFamily(in, StrokeTarget(in), 4, &kNameDefaultCMYK, &kNameDeviceCMYK, kColorCmyk);
}
int OpSetFillColor(ContentInterpreter& in) { return SetComponents(in, FillTarget(in)); }
int OpSetStrokeColor(ContentInterpreter& in) { return SetComponents(in, StrokeTarget(in)); }
int OpSetFillColorN(ContentInterpreter& in) { return SetComponentsN(in, FillTarget(in)); }
int OpSetStrokeColorN(ContentInterpreter& in) { return SetComponentsN(in, StrokeTarget(in)); }
int OpSetFillColorSpace(ContentInterpreter& in) { return SetSpaceByName(in, FillTarget(in)); }
int OpSetStrokeColorSpace(ContentInterpreter& in) { return SetSpaceByName(in, StrokeTarget(in)); }
