// The typed font dictionaries of a PDF document: one class per /Subtype, each
// knowing its font type, its widths and which engine to ask for a renderer;
// the font descriptor with the metrics, /Flags and the embedded program; the
// embedded program's stream with its kind. The document parser makes them
// through the makers this library registers at start-up.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "fonts/font_manager.h"
#include "fonts/font_request.h"
#include "foundation/ref.h"
#include "foundation/vector.h"
#include "pdf/syntax/pdf_dict.h"

class ContentInterpreter;
class DifferencesList;
class GDC;
class PdfEncodingDict;
class PdfStream;

// Font type codes, as PdfFontDict::FontTypeCode answers them.
enum : int {
  kPdfFontType0 = 0,
  kPdfFontType1 = 1,
  kPdfFontTrueType = 2,
  kPdfFontType3 = 3,
  kPdfFontMMType1 = 4,
  kPdfFontCIDType0 = 5,
  kPdfFontCIDType2 = 6,
};

// Font-file kinds.
enum : int {
  kFontFileNone = 0,
  kFontFileType1 = 1,      // /FontFile
  kFontFileTrueType = 2,   // /FontFile2
  kFontFileType1C = 3,     // /Subtype /Type1C
  kFontFileCIDType0C = 4,  // /Subtype /CIDFontType0C
};

// /Flags bits read into the request names.
enum : std::uint32_t {
  kFontFlagFixedPitch = 1,
  kFontFlagSerif = 2,
  kFontFlagSymbolic = 4,
  kFontFlagItalic = 0x40,
  kFontFlagAllCap = 0x10000,
  kFontFlagSmallCap = 0x20000,
};

// The embedded font program: the stream object of the descriptor's font file
// (one reference held) and its kind. The stream is read as it is, through its
// filter chain.
class PdfFontFileStream : public RefCounted {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  PdfFontFileStream(PdfStream* stream, int kind);
  ~PdfFontFileStream() override;

  PdfStream* Stream() const { return stream_; }
  int FileKind() const { return kind_; }
  // The program's content digest, read once: requests for the font are made
  // at every font selection and compare programs by it.
  const FontProgramDigest& Digest();
  // A Type 1 program's bytes as the digest decoded them, handed over once
  // (then empty): the first request's load needs no second decoding.
  std::vector<std::uint8_t> TakeDecoded() { return std::move(decoded_); }

 private:
  PdfStream* stream_;
  int kind_;
  bool digested_ = false;
  FontProgramDigest digest_;
  std::vector<std::uint8_t> decoded_;
};

class PdfFontDescriptor : public PdfDict {
 public:
  // Valid when the source is: a required number that is missing (/CapHeight
  // and /StemV often are) is taken as 0 with a warning, so that the font
  // keeps its descriptor and its embedded program.
  explicit PdfFontDescriptor(const PdfDict& source);
  ~PdfFontDescriptor() override;

  // The maker the document parser calls: a new descriptor, or null.
  static PdfObject* Create(PdfDict* source);

  std::int16_t Kind() const override { return kPdfKindFontDescriptor; }

  std::int32_t ascent = 0;
  std::int32_t capHeight = 0;
  std::int32_t descent = 0;
  std::int32_t flags = 0;
  std::int32_t italicAngle = 0;
  std::int32_t stemV = 0;
  std::int32_t avgWidth = 0;
  std::int32_t leading = 0;
  std::int32_t maxWidth = 0;
  std::int32_t missingWidth = 0;
  std::int32_t stemH = 0;
  std::int32_t xHeight = 0;

  // The embedded program, or null.
  PdfFontFileStream* FontFile() const { return fontFile_; }

 private:
  void ReadFontFile();

  PdfFontFileStream* fontFile_ = nullptr;
};

class PdfFontDict : public PdfDict {
 public:
  explicit PdfFontDict(const PdfDict& source);
  ~PdfFontDict() override;

  // The class of the dictionary's /Subtype, or null (any other subtype, or
  // none, or a copy that could not be made).
  static PdfFontDict* Create(PdfDict* source);
  // The maker the document parser calls.
  static PdfObject* Make(PdfDict* source) { return Create(source); }

  std::int16_t Kind() const override { return kPdfKindFontDict; }

  // A font for this dictionary from the global font manager, through the
  // engine of its type ("PDF" handlers, cache on); the renderer bound to the
  // device. The handle comes with the caller's reference in its holder.
  virtual Ref<FontHandle> RequestFont(GDC* device, ContentInterpreter* interpreter);
  virtual int FontTypeCode() const = 0;
  // The engine its fonts are asked from.
  virtual const String& EngineName() const;

  // -1 when /FontDescriptor resolves to a descriptor with a font file.
  int HasEmbeddedFont() const;
  // The descriptor, or null. A dictionary at /FontDescriptor without its
  // /Type (producers leave it out) is read as the descriptor it stands for.
  PdfFontDescriptor* Descriptor() const;

  // /Widths numbers in order (references resolved; other elements skipped).
  const Vector<std::int32_t>& Widths() const { return widths_; }
  std::uint16_t FirstChar() const { return firstChar_; }
  std::uint16_t LastChar() const { return lastChar_; }

 protected:
  Vector<std::int32_t> widths_;
  std::uint16_t firstChar_ = 0;
  std::uint16_t lastChar_ = 255;

 private:
  // Made from an untyped /FontDescriptor the first time it is asked for.
  mutable PdfFontDescriptor* untypedDescriptor_ = nullptr;
  mutable bool untypedRead_ = false;
};

class PdfType0FontDict : public PdfFontDict {
 public:
  using PdfFontDict::PdfFontDict;
  int FontTypeCode() const override { return kPdfFontType0; }
};

class PdfType1FontDict : public PdfFontDict {
 public:
  using PdfFontDict::PdfFontDict;
  int FontTypeCode() const override { return kPdfFontType1; }
};

class PdfTrueTypeFontDict : public PdfFontDict {
 public:
  using PdfFontDict::PdfFontDict;
  int FontTypeCode() const override { return kPdfFontTrueType; }
};

// Its fonts come from the Type 3 engine of the page content, through a
// request that carries the dictionary and the interpreter; the page content
// installs the maker of that request.
class PdfType3FontDict : public PdfFontDict {
 public:
  using PdfFontDict::PdfFontDict;
  int FontTypeCode() const override { return kPdfFontType3; }
  Ref<FontHandle> RequestFont(GDC* device, ContentInterpreter* interpreter) override;
};

class PdfMMType1FontDict : public PdfFontDict {
 public:
  using PdfFontDict::PdfFontDict;
  int FontTypeCode() const override { return kPdfFontMMType1; }
};

class PdfCIDFontType0Dict : public PdfFontDict {
 public:
  using PdfFontDict::PdfFontDict;
  int FontTypeCode() const override { return kPdfFontCIDType0; }
};

class PdfCIDFontType2Dict : public PdfFontDict {
 public:
  using PdfFontDict::PdfFontDict;
  int FontTypeCode() const override { return kPdfFontCIDType2; }
};

// Makes the Type 3 request (font dictionary, interpreter) -> new request or
// null. Installed by the page content; until then Type 3 fonts get none.
using Type3FontRequestMaker = FontRequest* (*)(PdfFontDict* font, ContentInterpreter* interpreter);
void SetType3FontRequestMaker(Type3FontRequestMaker maker);

// Replaces the key's text by the prefix of the font's type ("PDF_T1: " ...);
// an unexpected code leaves it.
void FontTypePrefix(const PdfFontDict& font, String& key);

// Installs the font dictionary and descriptor makers in the document parser's
// typed-object factory.
void RegisterPdfFontMakers();
