/*
 * Gives parsed arrays and dictionaries typed views by copying them and reading selected entries.
 * Rectangle elements, an annotation's open state and glyph names are looked up at each call, while
 * a border style's values are taken once in its constructor. Missing or wrongly typed entries
 * yield zero or null instead of an error.
 */
#include "pdf/syntax/pdf_typed.h"

#include "pdf/syntax/pdf_names.h"

HeapHandle PdfRect::heap_(kHeapPool, sizeof(PdfRect));
// The annotation subclasses add no fields and declare no heap of their own; a field added to one
// would no longer fit this size.
HeapHandle PdfAnnot::heap_(kHeapPool, sizeof(PdfAnnot));
HeapHandle PdfBorderStyle::heap_(kHeapPool, sizeof(PdfBorderStyle));
HeapHandle PdfEncodingDict::heap_(kHeapPool, sizeof(PdfEncodingDict));

// ---- PdfRect ----

PdfRect::PdfRect(const PdfArray& source) : PdfArray(source) {}

std::int16_t PdfRect::Kind() const { return kPdfKindRect; }

String* PdfRect::ToText() const {
  // The base class's string is extended in place and handed on; null passes through.
  String* s = PdfArray::ToText();
  if (s != nullptr) s->AppendWStr(u"{R}");
  return s;
}

double PdfRect::Element(std::int32_t i) const {
  PdfNumber* n = ResolveAsNumber(Item(i));
  return n != nullptr ? n->RealValue() : 0.0;
}

// ---- PdfAnnot ----

PdfAnnot::PdfAnnot(const PdfDict& source) : PdfDict(source) {}

PdfAnnot* PdfAnnot::Make(const PdfDict& source, const PdfName* subtype) {
  if (subtype != nullptr) {
    if (subtype->Equals(&kNameText)) return new PdfTextAnnot(source);
    if (subtype->Equals(&kNameLink)) return new PdfLinkAnnot(source);
    if (subtype->Equals(&kNameFreeText)) return new PdfFreeTextAnnot(source);
    if (subtype->Equals(&kNamePopup)) return new PdfPopupAnnot(source);
  }
  return new PdfAnnot(source);
}

std::int16_t PdfAnnot::Kind() const { return kPdfKindAnnot; }

std::int16_t PdfAnnot::AnnotType() const { return kPdfAnnotOther; }

std::int16_t PdfAnnot::IsOpen() const { return 0; }

std::int16_t PdfAnnot::OpenEntry() const {
  PdfBoolean* open = ResolveAsBoolean(Get(&kNameOpen));
  return open != nullptr ? open->Value() : 0;
}

// ---- PdfBorderStyle ----

PdfBorderStyle::PdfBorderStyle(const PdfDict& source) : PdfDict(source), style_(0), width_(0) {
  // kNameS serves twice, as the key and as one of its values. Later changes to the dictionary do
  // not reach style_ or width_.
  if (PdfName* s = ResolveAsName(Get(&kNameS))) {
    if (s->Equals(&kNameS)) {
      style_ = 1;
    } else if (s->Equals(&kNameD)) {
      style_ = 2;
    } else if (s->Equals(&kNameB)) {
      style_ = 3;
    } else if (s->Equals(&kNameI)) {
      style_ = 4;
    } else if (s->Equals(&kNameU)) {
      style_ = 5;
    }
  }
  if (PdfNumber* w = ResolveAsNumber(Get(&kNameW))) width_ = w->IntValue();
}

std::int16_t PdfBorderStyle::Kind() const { return kPdfKindBorderStyle; }

// ---- PdfEncodingDict ----

PdfEncodingDict::PdfEncodingDict(const PdfDict& source) : PdfDict(source) {}

std::int16_t PdfEncodingDict::Kind() const { return kPdfKindEncodingDict; }

const PdfName* PdfEncodingDict::GlyphNameAt(const PdfDict& encoding, std::int32_t code) {
  PdfArray* differences = ResolveAsArray(encoding.Get(&kNameDifferences));
  if (differences == nullptr) return nullptr;
  std::int64_t running = 0;
  // With [65 /A /B 97 /a], code 66 passes /A at 65 and returns /B. The first match in array order
  // wins, so a later duplicate is not reached.
  for (std::int32_t i = 0; i < differences->Count(); ++i) {
    PdfObject* item = differences->Item(i);
    if (PdfNumber* number = ResolveAsNumber(item)) {
      // The range is tested before the cast because converting an out-of-range double is
      // undefined. Fractions are cut toward zero: 65.9 gives 65.
      const double v = number->IsInteger() ? number->IntValue() : number->RealValue();
      // NaN and values beyond any code end up matching nothing.
      running = !(v == v)  ? -1
                : v > 1e9  ? 1000000000
                : v < -1e9 ? -1
                           : static_cast<std::int64_t>(v);
      continue;
    }
    if (PdfName* name = ResolveAsName(item)) {
      if (running == code) return name;
      ++running;
    }
  }
  return nullptr;
}
