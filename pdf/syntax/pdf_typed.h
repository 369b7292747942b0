// The small typed objects the document parser's factory makes itself:
// rectangles (four-number arrays), annotations, border styles and encoding
// dictionaries. Each is built as a copy of the parsed array or dictionary.
#pragma once

#include <cstdint>

#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_dict.h"

// An array of exactly four numbers (/MediaBox, /Rect, /BBox, but also a
// four-number /Domain or /Decode).
class PdfRect : public PdfArray {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfRect, heap_)

  explicit PdfRect(const PdfArray& source);

  std::int16_t Kind() const override;
  // The array's text followed by "{R}".
  String* ToText() const override;

  // Element 0, 1, 2 or 3 resolved: a number's real value, anything else 0.0.
  double X1() const { return Element(0); }
  double Y1() const { return Element(1); }
  double X2() const { return Element(2); }
  double Y2() const { return Element(3); }

 private:
  double Element(std::int32_t i) const;
  static HeapHandle heap_;
};

// Annotation type codes, as PdfAnnot::AnnotType answers them.
enum : std::int16_t {
  kPdfAnnotOther = 0,
  kPdfAnnotText = 1,
  kPdfAnnotLink = 2,
  kPdfAnnotFreeText = 3,
  kPdfAnnotPopup = 4,
};

// An annotation dictionary (/Type /Annot). The class is chosen by /Subtype.
class PdfAnnot : public PdfDict {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfAnnot, heap_)

  // The annotation class for the subtype name (a general one for any other).
  static PdfAnnot* Make(const PdfDict& source, const PdfName* subtype);

  explicit PdfAnnot(const PdfDict& source);

  std::int16_t Kind() const override;
  virtual std::int16_t AnnotType() const;
  // -1 when /Open resolves to true; 0 otherwise and for every class but text
  // and popup annotations.
  virtual std::int16_t IsOpen() const;

 protected:
  std::int16_t OpenEntry() const;

 private:
  static HeapHandle heap_;
};

class PdfTextAnnot : public PdfAnnot {
 public:
  using PdfAnnot::PdfAnnot;
  std::int16_t AnnotType() const override { return kPdfAnnotText; }
  std::int16_t IsOpen() const override { return OpenEntry(); }
};

class PdfLinkAnnot : public PdfAnnot {
 public:
  using PdfAnnot::PdfAnnot;
  std::int16_t AnnotType() const override { return kPdfAnnotLink; }
};

class PdfFreeTextAnnot : public PdfAnnot {
 public:
  using PdfAnnot::PdfAnnot;
  std::int16_t AnnotType() const override { return kPdfAnnotFreeText; }
};

class PdfPopupAnnot : public PdfAnnot {
 public:
  using PdfAnnot::PdfAnnot;
  std::int16_t AnnotType() const override { return kPdfAnnotPopup; }
  std::int16_t IsOpen() const override { return OpenEntry(); }
};

// A border style dictionary (/Type /Border): the style from /S (1 /S, 2 /D,
// 3 /B, 4 /I, 5 /U, 0 otherwise) and the integer width from /W.
class PdfBorderStyle : public PdfDict {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfBorderStyle, heap_)

  explicit PdfBorderStyle(const PdfDict& source);

  std::int16_t Kind() const override;
  std::int32_t Style() const { return style_; }
  std::int32_t Width() const { return width_; }

 private:
  static HeapHandle heap_;
  std::int32_t style_;
  std::int32_t width_;
};

// An encoding dictionary (/Type /Encoding); the fonts read its /BaseEncoding
// and /Differences.
class PdfEncodingDict : public PdfDict {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfEncodingDict, heap_)

  explicit PdfEncodingDict(const PdfDict& source);

  std::int16_t Kind() const override;

  // The glyph name of a code (0..65535) from /Differences, or null: the
  // running code starts at 0, a number sets it, a name matches when it stands
  // at the code and steps it on; other elements are passed over.
  const PdfName* GlyphNameAt(std::int32_t code) const { return GlyphNameAt(*this, code); }
  // The same for any dictionary (an encoding dictionary without /Type).
  static const PdfName* GlyphNameAt(const PdfDict& encoding, std::int32_t code);

 private:
  static HeapHandle heap_;
};
