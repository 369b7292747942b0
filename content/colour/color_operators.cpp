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

// Selects the target's colour on the device again.
void Reselect(ContentInterpreter& in, Target t) {
  if (in.device == nullptr || t.color == nullptr) return;
  if (t.fill) {
    in.device->SetFillColor(*t.color);
  } else {
    in.device->SetStrokeColor(*t.color);
  }
}

// The common tail: convert, make the device colour, select it. A colour
// that cannot be made leaves the last good one in force, in the state and on
// the device alike.
void UpdateColor(ContentInterpreter& in, Target t, const DoubleVector& input, int kind) {
  DoubleVector output(8);
  DeviceColor* color = nullptr;
  if (t.space != nullptr && t.space->ConvertColor(input, output, 0) != 0 && in.device != nullptr) {
    color = in.device->NewColor();
  }
  if (color == nullptr) {
    warnings::Report(WarningCode::kContentOperand, "colour not converted; the last one kept");
    Reselect(in, t);
    return;
  }
  color->SetFromComponents(output, kind);
  const int selected = t.fill ? in.device->SetFillColor(*color) : in.device->SetStrokeColor(*color);
  if (selected == 0) {
    delete color;
    Reselect(in, t);
    return;
  }
  delete t.color;
  t.color = color;
}

// Pops n numbers (top first) into the vector in operand order.
void PopComponents(ContentInterpreter& in, int n, DoubleVector& input) {
  input.Resize(n);
  for (int i = n - 1; i >= 0; --i) input.Set(i, in.operands.PopReal());
}

// True when the top n operands are numbers; otherwise the operator is
// reported as skipped.
bool ComponentsFit(ContentInterpreter& in, int n, const char* op) {
  if (in.operands.Count() < n) {
    warnings::Reportf(WarningCode::kContentOperand, "%s with %d of its %d operands skipped", op,
                      in.operands.Count(), n);
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (PdfObject::ResolveAsNumber(in.operands.Peek(i)) == nullptr) {
      warnings::Reportf(WarningCode::kContentOperand, "%s whose operand %d is no number skipped",
                        op, n - i);
      return false;
    }
  }
  return true;
}

// g, G, rg, RG, k, K (operands checked): the /Default space of the family
// when the resources have a usable one with the right number of components,
// else the device space.
void SetDeviceFamily(ContentInterpreter& in, Target t, int n, PdfName* defaultName,
                     PdfName* deviceName, int kind) {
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
  if (space == nullptr) return;  // no memory: the last colour stays
  SetSpace(t, space);
  UpdateColor(in, t, input, kind);
}

void SetComponents(ContentInterpreter& in, Target t, const char* op) {
  // A space that could not be set was reported by cs.
  if (t.space == nullptr || !t.space->IsValid()) return;
  const int n = t.space->InputComponents();
  if (!ComponentsFit(in, n, op)) return;
  DoubleVector input(8);
  PopComponents(in, n, input);
  UpdateColor(in, t, input, kColorByCount);
}

// scn and SCN: the components, then a pattern name when the space has one.
void SetComponentsN(ContentInterpreter& in, Target t, const char* op) {
  if (t.space == nullptr) return;
  const int n = t.space->InputComponents();
  if (n < 1) return;
  if (PdfObject::ResolveAsName(in.operands.Peek(0)) != nullptr) {
    // Patterns are not drawn: the components before the name set the colour.
    Ref<PdfObject> name(in.operands.Pop());
    if (!ComponentsFit(in, n, op)) return;
  } else if (!ComponentsFit(in, n, op)) {
    return;
  }
  DoubleVector input(8);
  PopComponents(in, n, input);
  UpdateColor(in, t, input, kColorByCount);
}

void SetSpaceByName(ContentInterpreter& in, Target t) {
  Ref<PdfName> name(in.operands.PopName());
  PdfObject* resource = in.FindResource(&kNameColorSpace, name.get());
  ColorSpace* space = ColorSpace::Create(resource != nullptr ? resource : name.get());
  if (space != nullptr && !space->IsValid()) {
    space->Release();
    space = nullptr;
  }
  SetSpace(t, space);
  if (space == nullptr) {
    warnings::Report(WarningCode::kResourceMissing, "colour space not usable");
    return;
  }
  // The space starts with its initial colour (black for most), as files
  // that paint right after cs expect.
  DoubleVector initial(8);
  space->InitialColor(initial);
  UpdateColor(in, t, initial, kColorByCount);
}

}  // namespace

void OpSetFillGray(ContentInterpreter& in) {
  SetDeviceFamily(in, FillTarget(in), 1, &kNameDefaultGray, &kNameDeviceGray, kColorGrey);
}
void OpSetStrokeGray(ContentInterpreter& in) {
  SetDeviceFamily(in, StrokeTarget(in), 1, &kNameDefaultGray, &kNameDeviceGray, kColorGrey);
}
void OpSetFillRGB(ContentInterpreter& in) {
  SetDeviceFamily(in, FillTarget(in), 3, &kNameDefaultRGB, &kNameDeviceRGB, kColorRgb);
}
void OpSetStrokeRGB(ContentInterpreter& in) {
  SetDeviceFamily(in, StrokeTarget(in), 3, &kNameDefaultRGB, &kNameDeviceRGB, kColorRgb);
}
void OpSetFillCMYK(ContentInterpreter& in) {
  SetDeviceFamily(in, FillTarget(in), 4, &kNameDefaultCMYK, &kNameDeviceCMYK, kColorCmyk);
}
void OpSetStrokeCMYK(ContentInterpreter& in) {
  SetDeviceFamily(in, StrokeTarget(in), 4, &kNameDefaultCMYK, &kNameDeviceCMYK, kColorCmyk);
}
void OpSetFillColor(ContentInterpreter& in) { SetComponents(in, FillTarget(in), "sc"); }
void OpSetStrokeColor(ContentInterpreter& in) { SetComponents(in, StrokeTarget(in), "SC"); }
void OpSetFillColorN(ContentInterpreter& in) { SetComponentsN(in, FillTarget(in), "scn"); }
void OpSetStrokeColorN(ContentInterpreter& in) { SetComponentsN(in, StrokeTarget(in), "SCN"); }
void OpSetFillColorSpace(ContentInterpreter& in) { SetSpaceByName(in, FillTarget(in)); }
void OpSetStrokeColorSpace(ContentInterpreter& in) { SetSpaceByName(in, StrokeTarget(in)); }
