/*
 * Holds operands with one counted reference each: Push adds it, Pop hands it to the caller, and
 * Clear, which the destructor also runs, gives back what is left. The typed pops build on Pop,
 * resolve the operand and release it before they return.
 */
#include "pdf/syntax/pdf_operand_stack.h"

#include "foundation/ref.h"
#include "foundation/warnings.h"

HeapHandle PdfOperandStack::heap_(kHeapPool, sizeof(PdfOperandStack));

PdfOperandStack::PdfOperandStack() { valid_ = -1; }

PdfOperandStack::~PdfOperandStack() { Clear(); }

std::int16_t PdfOperandStack::Type() const { return kPdfTypeOperandStack; }

String* PdfOperandStack::ToText() const {
  String* s = new String();
  if (s != nullptr) s->AppendWStr(u"***stack***");
  return s;
}

String* PdfOperandStack::ToSyntax(const std::uint8_t*) const { return ToText(); }

bool PdfOperandStack::Push(PdfObject* operand) {
  if (operand == nullptr || !operands_.Push(operand)) return false;
  // The reference is added only once the slot exists, so a refused push leaves the operand's count
  // as it was.
  operand->AddRef();
  return true;
}

PdfObject* PdfOperandStack::Pop() { return operands_.Pop(); }

void PdfOperandStack::Clear() {
  while (operands_.Count() > 0) operands_.Pop()->Release();
  operands_.Clear();
}

PdfName* PdfOperandStack::PopName() {
  // Share counts the name before `top` lets go of the operand, so the name outlives this call.
  Ref<PdfObject> top(Pop());
  // A reference to a name: the caller gets a reference on the name itself.
  return Ref<PdfName>::Share(ResolveAsName(top.get())).release();
}

namespace {

// Callers check their operands first: this is only the last guard.
void ReportNoNumber() {
  warnings::Report(WarningCode::kContentOperand, "a missing or non-number operand read as 0");
}

}  // namespace

std::int32_t PdfOperandStack::PopInt() {
  Ref<PdfObject> top(Pop());
  PdfNumber* n = ResolveAsNumber(top.get());
  if (n == nullptr) {
    ReportNoNumber();
    return 0;
  }
  // A real such as 2.7 answers 2, read while `top` still holds the number.
  return n->IntValue();
}

double PdfOperandStack::PopReal() {
  Ref<PdfObject> top(Pop());
  PdfNumber* n = ResolveAsNumber(top.get());
  if (n == nullptr) {
    ReportNoNumber();
    return 0.0;
  }
  return n->RealValue();
}
