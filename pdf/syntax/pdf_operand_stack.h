// The operand stack of the content interpreter: a PDF object (type 13) that
// holds its operands on a Stack, one reference each. The page content layer
// builds its interpreter on it; this layer gives it its text and the typed
// pops.
#pragma once

#include <cstdint>

#include "foundation/stack.h"
#include "pdf/syntax/pdf_object.h"

class PdfOperandStack : public PdfObject {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfOperandStack, heap_)

  PdfOperandStack();
  // Releases every operand.
  ~PdfOperandStack() override;

  std::int16_t Type() const override;
  // "***stack***".
  String* ToText() const override;
  String* ToSyntax(const std::uint8_t* fileKey) const override;

  // Pushes the operand and takes a reference on it; false when memory is short.
  bool Push(PdfObject* operand);
  // The top operand with the stack's reference passed to the caller, or null.
  PdfObject* Pop();
  // The operand `depth` below the top (borrowed), or null.
  PdfObject* Peek(int depth) const { return operands_.Peek(depth); }
  int Count() const { return operands_.Count(); }
  // Releases every operand.
  void Clear();

  // The top operand when it resolves to a name (the caller gets the reference
  // the stack held); otherwise it is released and the answer is null.
  PdfName* PopName();
  // The top operand's integer or real value when it resolves to a number; 0,
  // reported as a warning, for an empty stack or another object. The operand
  // is released.
  std::int32_t PopInt();
  double PopReal();

 protected:
  Stack<PdfObject*> operands_;

 private:
  static HeapHandle heap_;
};
