#include "pdf/syntax/pdf_operand_stack.h"

#include "foundation/ref.h"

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
  operand->AddRef();
  return true;
}

PdfObject* PdfOperandStack::Pop() { return operands_.Pop(); }

void PdfOperandStack::Clear() {
  while (operands_.Count() > 0) operands_.Pop()->Release();
  operands_.Clear();
}

PdfName* PdfOperandStack::PopName() {
  Ref<PdfObject> top(Pop());
  // A reference to a name: the caller gets a reference on the name itself.
  return Ref<PdfName>::Share(ResolveAsName(top.get())).release();
}

std::int32_t PdfOperandStack::PopInt() {
  Ref<PdfObject> top(Pop());
  PdfNumber* n = ResolveAsNumber(top.get());
  return n != nullptr ? n->IntValue() : 0;
}

double PdfOperandStack::PopReal() {
  Ref<PdfObject> top(Pop());
  PdfNumber* n = ResolveAsNumber(top.get());
  return n != nullptr ? n->RealValue() : 0.0;
}
