// q, Q, cm, w, J, j, M, d, i, ri and gs.
#include <cmath>

#include "content/interpreter/content_interpreter.h"
#include "content/interpreter/operators.h"
#include "device/gdc.h"
#include "foundation/ref.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_names.h"

namespace {

constinit PdfName kNameLW(PdfObject::kStatic, u"/LW");
constinit PdfName kNameLC(PdfObject::kStatic, u"/LC");
constinit PdfName kNameLJ(PdfObject::kStatic, u"/LJ");
constinit PdfName kNameML(PdfObject::kStatic, u"/ML");
constinit PdfName kNameFL(PdfObject::kStatic, u"/FL");

// Pushes an ExtGState value and runs the operator's handler on it.
void RunWith(ContentInterpreter& in, OperatorHandler handler, PdfObject* a,
             PdfObject* b = nullptr) {
  in.operands.Clear();
  if (a == nullptr) return;
  in.operands.Push(a);
  if (b != nullptr) in.operands.Push(b);
  handler(in);
  in.operands.Clear();
}

}  // namespace

int ReturnZero(ContentInterpreter&) { return 0; }

int OpSaveState(ContentInterpreter& in) {
  in.SaveState();
  return 0;
}

int OpRestoreState(ContentInterpreter& in) {
  in.RestoreState();
  return 0;
}

int OpConcatMatrix(ContentInterpreter& in) {
  if (in.operands.Count() < 6) {
    warnings::Report(WarningCode::kContentOperand, "cm with too few operands ignored");
    return 4;
  }
  const double f = in.operands.PopReal();
  const double e = in.operands.PopReal();
  const double d = in.operands.PopReal();
  const double c = in.operands.PopReal();
  const double b = in.operands.PopReal();
  const double a = in.operands.PopReal();
  Matrix m(a, b, c, d, e, f);
  m.Concat(in.graphics->ctm);
  if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d) ||
      !std::isfinite(m.e) || !std::isfinite(m.f)) {
    warnings::Report(WarningCode::kContentOperand, "cm giving a matrix out of range ignored");
    return 3;
  }
  in.graphics->ctm = m;
  in.UpdateDeviceMatrix();
  return 0;
}

int OpSetLineWidth(ContentInterpreter& in) {
  in.graphics->lineWidth = in.operands.PopReal();
  return 0;
}

int OpSetLineCap(ContentInterpreter& in) {
  const std::int32_t cap = in.operands.PopInt();
  if (in.device != nullptr) in.device->SetLineCap(cap);
  in.graphics->lineCap = cap;
  return 0;
}

int OpSetLineJoin(ContentInterpreter& in) {
  const std::int32_t join = in.operands.PopInt();
  if (in.device != nullptr) in.device->SetLineJoin(join);
  in.graphics->lineJoin = join;
  return 0;
}

int OpSetMiterLimit(ContentInterpreter& in) {
  const double limit = in.operands.PopReal();
  if (in.device != nullptr) in.device->SetMiterLimit(limit);
  in.graphics->miterLimit = limit;
  return 0;
}

int OpSetDash(ContentInterpreter& in) {
  if (in.operands.Count() < 2) return 4;
  in.graphics->dashPhase = in.operands.PopReal();
  PdfObject* popped = in.operands.Pop();
  if (popped == nullptr) return 4;
  Ref<PdfObject> held(popped);
  PdfArray* array = PdfObject::ResolveAsArray(popped);
  if (array == nullptr) return 3;
  DoubleVector& dash = in.graphics->dash;
  dash.Clear();
  for (std::int32_t i = 0; i < array->Count(); ++i) {
    PdfNumber* n = PdfObject::ResolveAsNumber(array->Item(i));
    if (n == nullptr) return 3;
    dash.Push(n->RealValue());
  }
  return 0;
}

int OpSetFlatness(ContentInterpreter& in) {
  std::uint32_t v = static_cast<std::uint32_t>(in.operands.PopInt());
  if (v > 100) v = 100;
  in.graphics->flatness = static_cast<std::int32_t>(v);
  return 0;
}

int OpSetExtGState(ContentInterpreter& in) {
  PdfName* name = in.operands.PopName();
  if (name == nullptr) return 3;
  PdfObject* resource = in.FindResource(&kNameExtGState, name);
  name->Release();
  if (resource == nullptr) {
    warnings::Report(WarningCode::kResourceMissing, "gs names no ExtGState resource");
    return 3;
  }
  PdfDict* dict = PdfObject::ResolveAsDict(resource);
  if (dict == nullptr) return 3;
  // Keep the dictionary while handlers run.
  Ref<PdfDict> hold = Ref<PdfDict>::Share(dict);
  if (PdfArray* font = PdfObject::ResolveAsArray(dict->Get(&kNameFont))) {
    // The standard entry is [font size] with an indirect font dictionary;
    // the font operator takes a resource name or a font dictionary.
    if (font->Count() >= 2) RunWith(in, OpSetFont, font->Item(0), font->Item(1));
  }
  if (PdfObject* v = dict->Get(&kNameLW)) RunWith(in, OpSetLineWidth, v);
  if (PdfObject* v = dict->Get(&kNameLC)) RunWith(in, OpSetLineCap, v);
  if (PdfObject* v = dict->Get(&kNameLJ)) RunWith(in, OpSetLineJoin, v);
  if (PdfObject* v = dict->Get(&kNameML)) RunWith(in, OpSetMiterLimit, v);
  if (PdfArray* d = PdfObject::ResolveAsArray(dict->Get(&kNameD))) {
    if (d->Count() >= 2) RunWith(in, OpSetDash, d->Item(0), d->Item(1));
  }
  if (PdfObject* v = dict->Get(&kNameFL)) RunWith(in, OpSetFlatness, v);
  return 0;
}
