#include "pdf/syntax/pdf_operand_stack.h"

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
  PdfObject* top = Pop();
  if (top == nullptr) return nullptr;
  PdfName* name = ResolveAsName(top);
  if (name == top) return name;
  if (name != nullptr) {
    // A reference to a name: the caller gets a reference on the name itself.
    name->AddRef();
  }
  top->Release();
  return name;
}

std::int32_t PdfOperandStack::PopInt() {
  PdfObject* top = Pop();
  if (top == nullptr) return 0;
  PdfNumber* n = ResolveAsNumber(top);
  std::int32_t value = n != nullptr ? n->IntValue() : 0;
  top->Release();
  return value;
}

double PdfOperandStack::PopReal() {
  PdfObject* top = Pop();
  if (top == nullptr) return 0.0;
  PdfNumber* n = ResolveAsNumber(top);
  double value = n != nullptr ? n->RealValue() : 0.0;
  top->Release();
  return value;
}
