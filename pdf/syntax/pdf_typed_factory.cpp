#include "pdf/syntax/pdf_typed_factory.h"

namespace {

// Constant-initialised, so that registrations from static initialisers of
// other libraries find it ready.
constinit PdfTypedMakers gMakers;

}  // namespace

void RegisterPdfFunctionMaker(PdfStreamObjectMaker maker) { gMakers.function = maker; }

void RegisterPdfImageXObjectMaker(PdfStreamObjectMaker maker) { gMakers.imageXObject = maker; }

void RegisterPdfFontDictMaker(PdfDictObjectMaker maker) { gMakers.fontDict = maker; }

void RegisterPdfFontDescriptorMaker(PdfDictObjectMaker maker) { gMakers.fontDescriptor = maker; }

const PdfTypedMakers& RegisteredPdfTypedMakers() { return gMakers; }
