// The typed-object factory of the document parser turns dictionaries and
// streams into the classes of the layers above by /Type, /Subtype and
// /FunctionType: PDF function dictionaries and image XObjects (page content),
// font dictionaries and font descriptors (fonts). A function stream stays a
// stream (the function layer makes its function from it when asked). Those
// layers register their constructors here at start-up; until one is
// registered, such a dictionary stays a plain dictionary (or a plain stream).
//
// A maker builds a new object from a copy of the dictionary (the dictionary
// itself is not consumed) and answers it with one reference for the caller,
// or null. The factory keeps an object only when it is not null and its valid
// flag is not 0; otherwise it releases it and keeps the plain object.
#pragma once

#include <cstdint>

#include "foundation/stream.h"

class PdfDict;
class PdfObject;

// A maker for a stream dictionary (the file stream standing on the first data
// byte, the file key or null); the PDF function maker is called for plain
// dictionaries only, with no stream and no key.
using PdfStreamObjectMaker = PdfObject* (*)(PdfDict* dict, SeekableInputStream* stream,
                                            const std::uint8_t* fileKey);
using PdfDictObjectMaker = PdfObject* (*)(PdfDict* dict);

struct PdfTypedMakers {
  PdfStreamObjectMaker function = nullptr;      // PdfFunction::Create: every plain dictionary
  PdfStreamObjectMaker imageXObject = nullptr;  // PdfImageXObject::Create: /XObject /Image streams
  PdfDictObjectMaker fontDict = nullptr;        // PdfFontDict::Create: /Type /Font
  PdfDictObjectMaker fontDescriptor = nullptr;  // PdfFontDescriptor: /Type /FontDescriptor
};

// Each registration replaces the earlier one of its kind; null removes it.
void RegisterPdfFunctionMaker(PdfStreamObjectMaker maker);
void RegisterPdfImageXObjectMaker(PdfStreamObjectMaker maker);
void RegisterPdfFontDictMaker(PdfDictObjectMaker maker);
void RegisterPdfFontDescriptorMaker(PdfDictObjectMaker maker);

// The makers registered so far.
const PdfTypedMakers& RegisteredPdfTypedMakers();
