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

// Pushes an ExtGState value and runs the operator on it, its operands
// checked as in content.
void RunWith(ContentInterpreter& in, int code, OperatorHandler handler, PdfObject* a,
             PdfObject* b = nullptr) {
  // Operands left from the content are dropped first, so the handler finds just the values pushed
  // here. The stack is empty again on return, whether or not the handler ran.
  in.operands.Clear();
  if (a == nullptr) return;
  in.operands.Push(a);
  if (b != nullptr) in.operands.Push(b);
  if (in.OperandsFit(code)) handler(in);
  in.operands.Clear();
}

}  // namespace

void OpIgnore(ContentInterpreter&) {}

void OpBeginCompatibility(ContentInterpreter& in) { in.BeginCompatibility(); }

void OpEndCompatibility(ContentInterpreter& in) { in.EndCompatibility(); }

void OpSaveState(ContentInterpreter& in) { in.SaveState(); }

void OpRestoreState(ContentInterpreter& in) { in.RestoreState(); }

void OpConcatMatrix(ContentInterpreter& in) {
  // The operands come off the stack last first, so f is read before a.
  const double f = in.operands.PopReal();
  const double e = in.operands.PopReal();
  const double d = in.operands.PopReal();
  const double c = in.operands.PopReal();
  const double b = in.operands.PopReal();
  const double a = in.operands.PopReal();
  Matrix m(a, b, c, d, e, f);
  m.Concat(in.graphics->ctm);
  // Finite operands can still overflow when multiplied: 1e200 scaled by 1e200 is infinite. The
  // product is built in a local, so refusing it leaves the current matrix as it was.
  if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d) ||
      !std::isfinite(m.e) || !std::isfinite(m.f)) {
    warnings::Report(WarningCode::kContentOperand, "cm giving a matrix out of range ignored");
    return;
  }
  in.graphics->ctm = m;
  // Path points are mapped through the device matrix, so it has to follow the new ctm before the
  // next operator runs.
  in.UpdateDeviceMatrix();
}

// The width goes into the graphics state alone; cap, join and miter limit are also passed to the
// device at once.
void OpSetLineWidth(ContentInterpreter& in) { in.graphics->lineWidth = in.operands.PopReal(); }

void OpSetLineCap(ContentInterpreter& in) {
  const std::int32_t cap = in.operands.PopInt();
  // Without a device the value is still recorded in the graphics state.
  if (in.device != nullptr) in.device->SetLineCap(cap);
  in.graphics->lineCap = cap;
}

void OpSetLineJoin(ContentInterpreter& in) {
  const std::int32_t join = in.operands.PopInt();
  if (in.device != nullptr) in.device->SetLineJoin(join);
  in.graphics->lineJoin = join;
}

void OpSetMiterLimit(ContentInterpreter& in) {
  const double limit = in.operands.PopReal();
  if (in.device != nullptr) in.device->SetMiterLimit(limit);
  in.graphics->miterLimit = limit;
}

void OpSetDash(ContentInterpreter& in) {
  const double phase = in.operands.PopReal();
  // The array has left the stack, so this reference keeps it alive while its items are read.
  Ref<PdfObject> held(in.operands.Pop());
  PdfArray* array = PdfObject::ResolveAsArray(held.get());
  DoubleVector& dash = in.graphics->dash;
  // The state's own list is refilled in place, so an empty array ends as no dashes, a solid line.
  dash.Clear();
  for (std::int32_t i = 0; i < array->Count(); ++i) {
    PdfNumber* n = PdfObject::ResolveAsNumber(array->Item(i));
    if (n == nullptr) {
      // A broken pattern draws solid lines rather than half a pattern.
      warnings::Report(WarningCode::kContentOperand, "d with a dash that is no number: solid");
      // Returning here keeps the earlier phase, which has no dashes left to shift.
      dash.Clear();
      return;
    }
    dash.Push(n->RealValue());
  }
  in.graphics->dashPhase = phase;
}

void OpSetFlatness(ContentInterpreter& in) {
  // Taken as unsigned, a negative value becomes a huge one, so a single test bounds both ends: 40
  // stays 40, while 250 and -1 both end as 100.
  std::uint32_t v = static_cast<std::uint32_t>(in.operands.PopInt());
  if (v > 100) v = 100;
  in.graphics->flatness = static_cast<std::int32_t>(v);
}

void OpSetExtGState(ContentInterpreter& in) {
  // The name is popped before any entry runs, because RunWith clears the operand stack.
  Ref<PdfName> name(in.operands.PopName());
  PdfObject* resource = in.FindResource(&kNameExtGState, name.get());
  PdfDict* dict = PdfObject::ResolveAsDict(resource);
  if (dict == nullptr) {
    warnings::Report(WarningCode::kResourceMissing, "gs names no ExtGState resource");
    return;
  }
  // Keep the dictionary while handlers run.
  Ref<PdfDict> hold = Ref<PdfDict>::Share(dict);
  if (PdfArray* font = PdfObject::ResolveAsArray(dict->Get(&kNameFont))) {
    // The standard entry is [font size] with an indirect font dictionary;
    // the font operator takes a resource name or a font dictionary.
    if (font->Count() >= 2) RunWith(in, kOp_Tf, OpSetFont, font->Item(0), font->Item(1));
  }
  // Entries run in the order written here, whatever their order in the dictionary, and an absent
  // entry leaves its parameter unchanged. Going through the operators gives these values the same
  // checks and device calls as operands in content.
  if (PdfObject* v = dict->Get(&kNameLW)) RunWith(in, kOp_w, OpSetLineWidth, v);
  if (PdfObject* v = dict->Get(&kNameLC)) RunWith(in, kOp_J, OpSetLineCap, v);
  if (PdfObject* v = dict->Get(&kNameLJ)) RunWith(in, kOp_j, OpSetLineJoin, v);
  if (PdfObject* v = dict->Get(&kNameML)) RunWith(in, kOp_M, OpSetMiterLimit, v);
  // The entry holds the dash array and then the phase, the order in which d takes them; a shorter
  // array is passed over.
  if (PdfArray* d = PdfObject::ResolveAsArray(dict->Get(&kNameD))) {
    if (d->Count() >= 2) RunWith(in, kOp_d, OpSetDash, d->Item(0), d->Item(1));
  }
  if (PdfObject* v = dict->Get(&kNameFL)) RunWith(in, kOp_i, OpSetFlatness, v);
}
