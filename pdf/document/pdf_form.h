// PdfForm: the typed stream of a form XObject (/Type /XObject /Subtype
// /Form): a stream object with its own resources holder and its form matrix.
// Its stream part can be opened only when the form is usable: /BBox must be a
// rectangle; /FormType, when present, must be 1 and /Matrix, when present,
// must be six numbers (missing ones mean 1 and the identity). A form that is
// not usable draws nothing.
#pragma once

#include <cstdint>

#include "foundation/matrix.h"
#include "pdf/document/pdf_page.h"
#include "pdf/syntax/pdf_stream.h"

class PdfForm : public PdfStream {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfForm, heap_)

  // The stream part over the dictionary (the file stream on the first data
  // byte, the file key or null), without exact reads; then the checks above.
  PdfForm(const PdfDict& dict, SeekableInputStream* fileStream, const std::uint8_t* fileKey);
  ~PdfForm() override;

  std::int16_t Kind() const override;

  PdfResources& Resources() { return resources_; }
  const Matrix& FormMatrix() const { return matrix_; }
  // True when the stream can be opened (the checks passed and it has data).
  bool IsUsable() const { return HasData(); }

 private:
  static HeapHandle heap_;
  PdfResources resources_;
  Matrix matrix_;
};
