#include "pdf/document/pdf_form.h"

#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_typed.h"

HeapHandle PdfForm::heap_(kHeapPool, sizeof(PdfForm));

namespace {

// The entry resolved, with a null value counting as missing.
PdfObject* Present(PdfObject* entry) {
  PdfObject* value = entry != nullptr ? entry->Resolve() : nullptr;
  return value != nullptr && value->Type() != kPdfTypeNull ? value : nullptr;
}

}  // namespace

PdfForm::PdfForm(const PdfDict& dict, SeekableInputStream* fileStream, const std::uint8_t* fileKey)
    : PdfStream(dict, fileStream, 0, fileKey),
      resources_(ResolveAsDict(Get(&kNameResources))),
      matrix_() {
  if (hasData_ == 0) return;
  hasData_ = 0;
  if (ResolveAsRect(Get(&kNameBBox)) == nullptr) return;
  // /FormType and /Matrix may be left out: they then mean 1 and the
  // identity. Present ones must be right.
  if (PdfObject* formType = Present(Get(&kNameFormType))) {
    if (formType->Type() != kPdfTypeNumber || static_cast<PdfNumber*>(formType)->IntValue() != 1) {
      return;
    }
  }
  if (PdfObject* matrix = Present(Get(&kNameMatrix))) {
    PdfArray* items = ResolveAsArray(matrix);
    if (items == nullptr || items->Count() != 6) return;
    double m[6];
    for (std::int32_t i = 0; i < 6; ++i) {
      PdfNumber* n = ResolveAsNumber(items->Item(i));
      if (n == nullptr) return;
      m[i] = n->RealValue();
    }
    matrix_.Set(m[0], m[1], m[2], m[3], m[4], m[5]);
  }
  hasData_ = -1;
}

PdfForm::~PdfForm() = default;

std::int16_t PdfForm::Kind() const { return kPdfKindForm; }
