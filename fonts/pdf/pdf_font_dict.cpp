/*
 * Turns plain PDF dictionaries into typed font objects and lets them ask the font manager for
 * renderers. The two Create functions copy the source dictionary, and the constructors read
 * numbers out of that copy; a copy that is not valid is released and answered as null. A font
 * reaches its metrics and embedded program through Descriptor, which accepts a typed descriptor or
 * builds one from a plain dictionary and keeps it. RequestFont then goes to the global font
 * manager under the engine name of the font type, with Type 3 taking its own route through an
 * installed maker. RegisterPdfFontMakers connects the Create functions to the document parser.
 */
#include "fonts/pdf/pdf_font_dict.h"

#include "fonts/font_names.h"
#include "fonts/font_request.h"
#include "fonts/pdf/pdf_values.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_stream.h"
#include "pdf/syntax/pdf_typed_factory.h"

namespace {

// Null until SetType3FontRequestMaker runs; PdfType3FontDict::RequestFont answers an empty handle
// as long as it is.
Type3FontRequestMaker gType3Maker = nullptr;

// Descriptor metrics are thousandths of the em: none means more than this.
constexpr std::int32_t kMaxDescriptorMetric = 32767;

// The code range of a simple font's tables: a code outside it has no slot.
constexpr std::int32_t kCodeCount = 256;

// A missing or non-numeric value gives the fallback without a warning. The result lies in 0..256,
// not 0..255: -5 becomes 0 and 300 becomes 256, so a /FirstChar past the table stays beyond every
// real code instead of landing on 255. The hold comes before the cast, which would otherwise wrap
// 65537 to 1.
std::uint16_t ReadCharBound(PdfObject* value, std::uint16_t fallback, const char* key) {
  std::int32_t v = 0;
  if (!pdffont::ReadInteger(value, &v)) return fallback;
  if (v < 0 || v >= kCodeCount) {
    warnings::Reportf(WarningCode::kFontDictDamaged, "%s %d outside 0..255", key, int(v));
    v = v < 0 ? 0 : kCodeCount;
  }
  return static_cast<std::uint16_t>(v);
}

}  // namespace

// ---- PdfFontFileStream ----

PdfFontFileStream::PdfFontFileStream(PdfStream* stream, int kind) : stream_(stream), kind_(kind) {
  if (stream_ != nullptr) stream_->AddRef();
}

PdfFontFileStream::~PdfFontFileStream() {
  if (stream_ != nullptr) stream_->Release();
}

// Only a Type 1 program has its decoded bytes kept, so TakeDecoded yields nothing for the other
// kinds, or before the first call here. The flag also keeps a later call from filling decoded_
// again after it was handed over.
const FontProgramDigest& PdfFontFileStream::Digest() {
  if (!digested_) {
    digest_ = FontProgramDigest::Of(stream_, kind_ == kFontFileType1 ? &decoded_ : nullptr);
    digested_ = true;
  }
  return digest_;
}

// ---- PdfFontDescriptor ----

PdfFontDescriptor::PdfFontDescriptor(const PdfDict& source) : PdfDict(source) {
  // A constructor cannot answer null, so a failed copy is marked through valid_ and Create turns
  // it into null. The fields keep their zeros and fontFile_ stays null, which the destructor
  // allows for.
  if (source.Valid() == 0 || valid_ == 0) {
    valid_ = 0;
    return;
  }
  struct Entry {
    PdfName* key;
    std::int32_t* field;
    const char* label;
  };
  // Each entry ties a key to the member it fills, so reading, warning and clamping can share the
  // same tables.
  const Entry required[] = {{&kNameAscent, &ascent, "/Ascent"},
                            {&kNameCapHeight, &capHeight, "/CapHeight"},
                            {&kNameDescent, &descent, "/Descent"},
                            {&kNameFlags, &flags, "/Flags"},
                            {&kNameItalicAngle, &italicAngle, "/ItalicAngle"},
                            {&kNameStemV, &stemV, "/StemV"}};
  for (const Entry& e : required) {
    if (!pdffont::ReadInteger(Get(e.key), e.field)) {
      // Producers leave out /CapHeight and /StemV all the time; the program
      // the descriptor carries is worth more than the number.
      warnings::Reportf(WarningCode::kFontDictDamaged, "font descriptor without %s; taken as 0",
                        e.label);
    }
  }
  const Entry optional[] = {{&kNameAvgWidth, &avgWidth, "/AvgWidth"},
                            {&kNameLeading, &leading, "/Leading"},
                            {&kNameMaxWidth, &maxWidth, "/MaxWidth"},
                            {&kNameMissingWidth, &missingWidth, "/MissingWidth"},
                            {&kNameStemH, &stemH, "/StemH"},
                            {&kNameXHeight, &xHeight, "/XHeight"}};
  // The result is ignored on purpose: ReadInteger leaves the field alone when the key is missing,
  // so it keeps its initial 0.
  for (const Entry& e : optional) pdffont::ReadInteger(Get(e.key), e.field);
  // The metrics are negated and scaled downstream: held within what a glyph
  // space can mean, so that no sum or negation leaves the int range. /Flags
  // is a set of bits and stays as it is.
  auto clamp = [this](const Entry& e) {
    // The entry is recognised by the address of its field, as both tables point into this object.
    if (e.field == &flags) return;
    // The range is symmetric: 40000 becomes 32767 and -40000 becomes -32767, so every held value
    // can be negated.
    if (*e.field > kMaxDescriptorMetric || *e.field < -kMaxDescriptorMetric) {
      warnings::Reportf(WarningCode::kFontDictDamaged,
                        "font descriptor %s %d out of range; held at %d", e.label, int(*e.field),
                        int(kMaxDescriptorMetric));
      *e.field = *e.field > 0 ? kMaxDescriptorMetric : -kMaxDescriptorMetric;
    }
  };
  for (const Entry& e : required) clamp(e);
  for (const Entry& e : optional) clamp(e);
  ReadFontFile();
}

PdfFontDescriptor::~PdfFontDescriptor() {
  if (fontFile_ != nullptr) fontFile_->Release();
}

// The first key that resolves to a stream wins, in the order of the table. A /FontFile2 stream
// whose /Subtype is /Type1C is therefore kept as Type 1C, while a /FontFile3 stream with neither
// known subtype leaves the descriptor without a program.
void PdfFontDescriptor::ReadFontFile() {
  struct Source {
    PdfName* key;
    int kind;
  };
  const Source sources[] = {{&kNameFontFile, kFontFileType1},
                            {&kNameFontFile2, kFontFileTrueType},
                            {&kNameFontFile3, kFontFileNone}};
  for (const Source& source : sources) {
    PdfStream* stream = PdfStream::FromObject(Get(source.key));
    if (stream == nullptr) continue;
    // The stream's own /Subtype decides first, whatever key it came from.
    int kind = source.kind;
    if (PdfName* subtype = ResolveAsName(stream->Get(&kNameSubtype))) {
      if (subtype->Equals(&kNameType1C)) {
        kind = kFontFileType1C;
      } else if (subtype->Equals(&kNameCIDFontType0C)) {
        kind = kFontFileCIDType0C;
      }
    }
    if (kind != kFontFileNone) fontFile_ = new PdfFontFileStream(stream, kind);
    return;
  }
}

PdfObject* PdfFontDescriptor::Create(PdfDict* source) {
  if (source == nullptr) return nullptr;
  auto* descriptor = new PdfFontDescriptor(*source);
  if (descriptor != nullptr && descriptor->Valid() == 0) {
    descriptor->Release();
    return nullptr;
  }
  return descriptor;
}

// ---- PdfFontDict ----

PdfFontDict::PdfFontDict(const PdfDict& source) : PdfDict(source) {
  // Skipped elements leave no gap: [500 /X 600] is stored as 500, 600, so an index into widths_
  // counts numbers, not array positions.
  if (PdfArray* widths = ResolveAsArray(Get(&kNameWidths))) {
    for (std::int32_t i = 0; i < widths->Count(); ++i) {
      std::int32_t w = 0;
      if (pdffont::ReadInteger(widths->Item(i), &w)) widths_.Push(w);
    }
  }
  firstChar_ = ReadCharBound(Get(&kNameFirstChar), 0, "/FirstChar");
  lastChar_ = ReadCharBound(Get(&kNameLastChar), 255, "/LastChar");
}

PdfFontDict* PdfFontDict::Create(PdfDict* source) {
  if (source == nullptr) return nullptr;
  PdfName* subtype = ResolveAsName(source->Get(&kNameSubtype));
  if (subtype == nullptr) return nullptr;
  PdfFontDict* font = nullptr;
  if (subtype->Equals(&kNameType1)) {
    font = new PdfType1FontDict(*source);
  } else if (subtype->Equals(&kNameTrueType)) {
    font = new PdfTrueTypeFontDict(*source);
  } else if (subtype->Equals(&kNameType3)) {
    font = new PdfType3FontDict(*source);
  } else if (subtype->Equals(&kNameType0)) {
    font = new PdfType0FontDict(*source);
  } else if (subtype->Equals(&kNameMMType1)) {
    font = new PdfMMType1FontDict(*source);
  } else if (subtype->Equals(&kNameCIDFontType0)) {
    font = new PdfCIDFontType0Dict(*source);
  } else if (subtype->Equals(&kNameCIDFontType2)) {
    font = new PdfCIDFontType2Dict(*source);
  }
  // An unlisted /Subtype arrives here as null and is returned as such; only a font whose copy
  // failed has to be released.
  if (font != nullptr && font->Valid() == 0) {
    font->Release();
    return nullptr;
  }
  return font;
}

// Type 0, MMType1 and both CID types fall to the default and ask under kFontEngineNone.
const String& PdfFontDict::EngineName() const {
  switch (FontTypeCode()) {
    case kPdfFontType1:
      return kFontEngineType1;
    case kPdfFontTrueType:
      return kFontEngineTrueType;
    case kPdfFontType3:
      return kFontEngineType3;
    default:
      return kFontEngineNone;
  }
}

PdfFontDict::~PdfFontDict() {
  // Only the descriptor built by Descriptor() is owned here; one found already typed is lent and
  // must not be released.
  if (untypedDescriptor_ != nullptr) untypedDescriptor_->Release();
}

PdfFontDescriptor* PdfFontDict::Descriptor() const {
  PdfObject* object = Get(&kNameFontDescriptor);
  PdfObject* resolved = object != nullptr ? object->Resolve() : nullptr;
  if (resolved == nullptr || resolved->Type() != kPdfTypeDict) return nullptr;
  if (resolved->Kind() == kPdfKindFontDescriptor) {
    return static_cast<PdfFontDescriptor*>(resolved);
  }
  // A dictionary already typed as something else is refused; only a plain one may be read as a
  // descriptor.
  if (resolved->Kind() != kPdfKindPlain) return nullptr;
  if (!untypedRead_) {
    // Set whatever Create answers, so a null is remembered too and the reading, with its warnings,
    // is not repeated at each call.
    untypedRead_ = true;
    untypedDescriptor_ =
        static_cast<PdfFontDescriptor*>(PdfFontDescriptor::Create(static_cast<PdfDict*>(resolved)));
  }
  return untypedDescriptor_;
}

int PdfFontDict::HasEmbeddedFont() const {
  const PdfFontDescriptor* descriptor = Descriptor();
  return descriptor != nullptr && descriptor->FontFile() != nullptr ? -1 : 0;
}

Ref<FontHandle> PdfFontDict::RequestFont(GDC* device, ContentInterpreter* interpreter) {
  return Ref<FontHandle>(GlobalFontManager.FindFont(
      EngineName(), kFontSourcePdf, FontDescription(FontDescriptionKind::kPdfFontDict, this),
      device, true));
}

Ref<FontHandle> PdfType3FontDict::RequestFont(GDC* device, ContentInterpreter* interpreter) {
  if (gType3Maker == nullptr) return Ref<FontHandle>();
  // The holder keeps the request alive across FindFont, which is given only a bare pointer to it.
  Ref<FontRequest> request(gType3Maker(this, interpreter));
  if (!request) return Ref<FontHandle>();
  return Ref<FontHandle>(GlobalFontManager.FindFont(
      EngineName(), kFontSourcePdf,
      FontDescription(FontDescriptionKind::kType3Request, request.get()), device, true));
}

void SetType3FontRequestMaker(Type3FontRequestMaker maker) { gType3Maker = maker; }

// The text is assigned, not appended, so this has to run before anything else is added to the key.
void FontTypePrefix(const PdfFontDict& font, String& key) {
  const char16_t* prefix = nullptr;
  switch (font.FontTypeCode()) {
    case kPdfFontType0:
      prefix = u"PDF_T0: ";
      break;
    case kPdfFontType1:
      prefix = u"PDF_T1: ";
      break;
    case kPdfFontTrueType:
      prefix = u"PDF_TT: ";
      break;
    case kPdfFontType3:
      prefix = u"PDF_T3: ";
      break;
    case kPdfFontMMType1:
      prefix = u"PDF_MMT1: ";
      break;
    case kPdfFontCIDType0:
      prefix = u"PDF_CID0: ";
      break;
    case kPdfFontCIDType2:
      prefix = u"PDF_CID2: ";
      break;
    default:
      return;
  }
  key.AssignWStr(prefix);
}

// Make stands in for Create because a pointer to a function returning PdfFontDict* does not
// convert to one returning PdfObject*.
void RegisterPdfFontMakers() {
  RegisterPdfFontDictMaker(&PdfFontDict::Make);
  RegisterPdfFontDescriptorMaker(&PdfFontDescriptor::Create);
}
