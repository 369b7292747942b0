#include "content/interpreter/content_interpreter.h"

#include <cmath>

#include "content/graphics/font_resource_map.h"
#include "device/device_math.h"
#include "device/gdc.h"
#include "device/path.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_dict.h"

ContentInterpreter::ContentInterpreter(const OperatorTableSet* set, int initialState)
    : tableSet(set), graphicsStack(), textStack(), forms_(4) {
  operands.MakeStatic();
  SelectState(initialState);
  graphics = new GraphicsState();
  text = new TextState();
}

ContentInterpreter::~ContentInterpreter() {
  delete text;
  delete graphics;
  while (graphicsStack.Count() > 0) delete graphicsStack.Pop();
  while (textStack.Count() > 0) delete textStack.Pop();
  operands.Clear();
}

const OperatorTable* ContentInterpreter::SelectState(int s) {
  state = s;
  table = tableSet != nullptr ? tableSet->Get(s) : nullptr;
  return table;
}

void ContentInterpreter::SaveState() {
  if (graphicsStack.Count() >= kMaxSaveDepth) {
    if (skippedSaves_ == 0) {
      warnings::Report(WarningCode::kNestingLimit, "graphics states saved past their limit");
    }
    ++skippedSaves_;
    return;
  }
  GraphicsState* copy = new GraphicsState(*graphics);
  TextState* textCopy = new TextState(*text);
  if (copy == nullptr || textCopy == nullptr || !graphicsStack.Push(graphics)) {
    delete copy;
    delete textCopy;
    ++skippedSaves_;
    return;
  }
  if (!textStack.Push(text)) {
    graphicsStack.Pop();
    delete copy;
    delete textCopy;
    ++skippedSaves_;
    return;
  }
  graphics = copy;
  text = textCopy;
  UpdateDeviceMatrix();
  if (device != nullptr && device->IsAttached()) device->SaveClip();
}

void ContentInterpreter::RestoreState() {
  if (skippedSaves_ > 0) {
    --skippedSaves_;
    return;
  }
  if (graphicsStack.Count() <= saveFloor_ || textStack.Count() <= saveFloor_) {
    warnings::Report(WarningCode::kContentSyntax, "Q without a matching q ignored");
    return;
  }
  // The text position is no part of the graphics state: inside a text object
  // it survives "Q".
  const bool inText = state == kStateTextObject;
  const Matrix textMatrix = text->textMatrix;
  const Matrix lineMatrix = text->lineMatrix;
  delete graphics;
  delete text;
  graphics = graphicsStack.Pop();
  text = textStack.Pop();
  if (inText) {
    text->textMatrix = textMatrix;
    text->lineMatrix = lineMatrix;
  }
  UpdateDeviceMatrix();
  ApplyStateToDevice();
}

void ContentInterpreter::ApplyStateToDevice() {
  if (device != nullptr && device->IsAttached()) {
    if (graphics->fillColor != nullptr) device->SetFillColor(*graphics->fillColor);
    if (graphics->strokeColor != nullptr) device->SetStrokeColor(*graphics->strokeColor);
    SendLineAttributes();
    device->RestoreClip();
  }
  // The font renderer takes the text state once the text engine draws.
}

void ContentInterpreter::SetPageMatrix(const Matrix& matrix) {
  pageMatrix = matrix;
  UpdateDeviceMatrix();
}

void ContentInterpreter::UpdateDeviceMatrix() {
  deviceMatrix = Matrix(graphics->ctm).Concat(pageMatrix);
}

PdfObject* ContentInterpreter::FindResource(const PdfObject* category,
                                            const PdfObject* name) const {
  if (resources == nullptr || category == nullptr || name == nullptr) return nullptr;
  PdfDict* group = PdfObject::ResolveAsDict(resources->Get(category));
  if (group == nullptr) return nullptr;
  return group->Get(name);
}

void ContentInterpreter::AbandonPath() {
  graphics->DropPath();
  SelectState(returnState_);
}

bool ContentInterpreter::IsRunning(const PdfForm* form) const {
  for (int i = 0; i < forms_.Count(); ++i) {
    if (forms_[i] == form) return true;
  }
  return false;
}

bool ContentInterpreter::PushForm(PdfForm* form) { return forms_.Push(form) != 0; }

void ContentInterpreter::PopForm() {
  if (forms_.Count() > 0) forms_.Resize(forms_.Count() - 1);
}

double ContentInterpreter::LengthScale() const {
  const double det = deviceMatrix.a * deviceMatrix.d - deviceMatrix.b * deviceMatrix.c;
  const double s = std::sqrt(std::fabs(det));
  return std::isfinite(s) ? s : 0.0;
}

namespace {
// A device length from a user length; clamped so that no conversion is
// undefined.
double DeviceLength(double user, double scale) {
  const double v = user * scale;
  if (!(v > 0)) return 0;  // negative and NaN
  if (!std::isfinite(v)) return kDeviceCoordLimit;
  return v > kDeviceCoordLimit ? kDeviceCoordLimit : v;
}
}  // namespace

void ContentInterpreter::SendLineAttributes() {
  if (device == nullptr) return;
  device->SetLineCap(graphics->lineCap);
  device->SetLineJoin(graphics->lineJoin);
  device->SetMiterLimit(graphics->miterLimit);
  ApplyLineStyle();
}

void ContentInterpreter::ApplyLineStyle() {
  if (device == nullptr) return;
  const double scale = LengthScale();
  device->SetLineWidth(DeviceLength(graphics->lineWidth, scale));
  IntVector pattern(graphics->dash.Count() > 0 ? graphics->dash.Count() : 1);
  for (int i = 0; i < graphics->dash.Count(); ++i) {
    const double v = DeviceLength(graphics->dash[i], scale);
    // Dashes (even entries) round up so that short dashes stay visible; gaps
    // round to the nearest pixel.
    const int n = (i % 2 == 0) ? static_cast<int>(std::ceil(v)) : static_cast<int>(v + 0.5);
    pattern.Push(n);
  }
  const double phase = DeviceLength(graphics->dashPhase, scale);
  device->SetDash(pattern, static_cast<int>(phase + 0.5));
}
