/*
 * Turns a font description into the request a Type 1 or TrueType engine works from, and builds the
 * key text for it on the way. The standard form goes through one template, which copies the name,
 * encoding and differences and adds the style words. The PDF form first gathers what both engines
 * need into one facts record: name, font file, descriptor, widths and encoding. Each PDF handler
 * then picks from that record what suits its engine and takes over the differences list. A
 * description of the wrong form gives null before the key is touched.
 */
#include "fonts/manager/font_source_handlers.h"

#include "fonts/encoding/differences_list.h"
#include "fonts/font_names.h"
#include "fonts/font_request.h"
#include "fonts/pdf/pdf_font_dict.h"
#include "foundation/ref.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_stream.h"
#include "pdf/syntax/pdf_typed.h"

namespace {

constexpr int kCodeCount = 256;
constexpr double kThousandth = 0.001;

// ---- "Standard" ----

template <typename Request>
Request* FromStandard(const FontDescription& description, String& key) {
  // The kind test is As() itself: it yields null for another form, so the cast below is made on a
  // matching description.
  auto* standard =
      static_cast<StandardFontDescription*>(description.As(FontDescriptionKind::kStandard));
  if (standard == nullptr) return nullptr;
  auto* request = new Request;
  if (request == nullptr) return nullptr;
  request->encodingName.Assign(standard->encodingName);
  if (standard->differences != nullptr) {
    // The request gets its own copy of the list, because the description keeps the one it has.
    request->SetDifferences(new DifferencesList(*standard->differences));
  }
  request->name.Assign(standard->name);
  AppendFontStyleWords(request->name, standard->italic, standard->underline, standard->strikeout,
                       true, standard->weight);
  // The key takes the plain name, without the style words that were just added to the request's
  // name.
  key.AssignWStr(u"Standard: ");
  key.Append(standard->name);
  return request;
}

// ---- "PDF" ----

// What the two PDF handlers read alike.
struct PdfFontFacts {
  String name;  // /BaseFont without its solidus
  // Stays null without a descriptor, since the font file is reached through it.
  PdfFontFileStream* fontFile = nullptr;
  PdfFontDescriptor* descriptor = nullptr;
  // Set even when the name is not a known one. The TrueType handler then passes on the empty
  // encodingName instead of choosing a default.
  bool hasBaseEncoding = false;  // /Encoding, or the dictionary's /BaseEncoding, is a name
  String encodingName;           // empty for an unknown or missing name
  DifferencesList* differences = nullptr;  // owned until handed over
  DoubleVector widths;
  // Counts every entry of the width array, including those past code 255, to match widthSum when
  // the average is taken.
  int widthCount = 0;
  double widthSum = 0.0;

  // Frees the list when a handler leaves before handing it over, as it does when no request could
  // be made.
  ~PdfFontFacts() { delete differences; }
};

// The built-in encoding a PDF encoding name selects, or empty.
void EncodingOfName(const PdfName& name, String& out) {
  if (name.Equals(&kNameMacRomanEncoding)) {
    out.Assign(kEncodingMacRoman);
  } else if (name.Equals(&kNameWinAnsiEncoding)) {
    out.Assign(kEncodingWinAnsi);
  } else if (StringEquals(name.Str(), String(u"/StandardEncoding", -1, 1)) != 0) {
    out.Assign(kEncodingStandard);
  } else {
    out.Assign(String());
  }
}

// Leaves the facts as they were when /Encoding is missing or is neither a name nor a usable
// dictionary. A dictionary can supply a base encoding, differences, both or neither.
void ReadEncoding(PdfFontDict& font, PdfFontFacts& facts) {
  PdfObject* value = font.Get(&kNameEncoding);
  PdfObject* resolved = value != nullptr ? value->Resolve() : nullptr;
  if (resolved == nullptr) return;
  if (PdfName* name = PdfObject::ResolveAsName(resolved)) {
    facts.hasBaseEncoding = true;
    EncodingOfName(*name, facts.encodingName);
    return;
  }
  // An encoding dictionary: the typed one, or a plain dictionary standing as
  // a font's /Encoding - its /Type is optional, and a dictionary there can be
  // nothing else.
  if (resolved->Type() != kPdfTypeDict) return;
  const std::int16_t kind = resolved->Kind();
  if (kind != kPdfKindEncodingDict && kind != kPdfKindPlain) return;
  auto* encoding = static_cast<PdfDict*>(resolved);
  if (PdfName* base = PdfObject::ResolveAsName(encoding->Get(&kNameBaseEncoding))) {
    facts.hasBaseEncoding = true;
    EncodingOfName(*base, facts.encodingName);
  }
  if (PdfArray* array = PdfObject::ResolveAsArray(encoding->Get(&kNameDifferences))) {
    facts.differences = new DifferencesList;
    if (facts.differences != nullptr) facts.differences->ReadArray(array);
  }
}

// Builds a table indexed by character code. With FirstChar 32 and 95 widths it holds 32 zeros, the
// 95 widths, then 129 zeros, 256 in all.
void ReadWidths(const PdfFontDict& font, PdfFontFacts& facts) {
  const Vector<std::int32_t>& widths = font.Widths();
  facts.widthCount = widths.Count();
  // No widths leaves the vector empty, which differs from a table of 256 zeros.
  if (widths.Count() == 0) return;
  // Codes beyond the 256 of a simple font have no use; /FirstChar is held
  // within 0..256 by the dictionary, so the vector never outgrows the table.
  for (int code = 0; code < font.FirstChar() && code < kCodeCount; ++code) facts.widths.Push(0.0);
  for (int i = 0; i < widths.Count(); ++i) {
    const double w = widths[i] * kThousandth;
    // Summed before the table limit is checked, so that the sum covers the same entries as
    // widthCount.
    facts.widthSum += w;
    if (facts.widths.Count() < kCodeCount) facts.widths.Push(w);
  }
  while (facts.widths.Count() < kCodeCount) facts.widths.Push(0.0);
}

// Adds one word for each flag that is set, in table order, so equal flags give equal names. Flags
// of 0 add nothing.
void AppendStyleSuffixes(String& name, const PdfFontDescriptor* descriptor, char16_t separator) {
  if (descriptor == nullptr) return;
  const auto flags = static_cast<std::uint32_t>(descriptor->flags);
  struct Suffix {
    std::uint32_t flag;
    const char16_t* word;
  };
  static constexpr Suffix kSuffixes[] = {
      {kFontFlagSerif, u"serif"},       {kFontFlagItalic, u"italic"},
      {kFontFlagSymbolic, u"symbol"},   {kFontFlagAllCap, u"all_cap"},
      {kFontFlagSmallCap, u"smallcap"}, {kFontFlagFixedPitch, u"monospace"},
  };
  for (const Suffix& s : kSuffixes) {
    if ((flags & s.flag) == 0) continue;
    name.AppendChar(separator);
    name.AppendWStr(s.word);
  }
}

PdfFontDict* FontOf(const FontDescription& description) {
  return static_cast<PdfFontDict*>(description.As(FontDescriptionKind::kPdfFontDict));
}

// Fills the facts and the key together. Without a /BaseFont name the key is just the type prefix
// and facts.name stays empty.
void ReadFacts(PdfFontDict& font, PdfFontFacts& facts, String& key) {
  FontTypePrefix(font, key);
  if (PdfName* base = PdfObject::ResolveAsName(font.Get(&kNameBaseFont))) {
    const String& text = base->Str();
    // Starts at index 1 to drop the solidus, so "/Arial" with 6 characters yields the 5 from "A"
    // on.
    text.Mid(facts.name, 1, text.CharCount() - 1);
    key.Append(facts.name);
  }
  facts.descriptor = font.Descriptor();
  if (facts.descriptor != nullptr) facts.fontFile = facts.descriptor->FontFile();
  ReadWidths(font, facts);
  ReadEncoding(font, facts);
}

}  // namespace

FontRequest* MakeType1RequestFromStandard(const FontDescription& description, String& key) {
  return FromStandard<Type1FontRequest>(description, key);
}

FontRequest* MakeTrueTypeRequestFromStandard(const FontDescription& description, String& key) {
  return FromStandard<TrueTypeFontRequest>(description, key);
}

FontRequest* MakeType1RequestFromPdf(const FontDescription& description, String& key) {
  PdfFontDict* font = FontOf(description);
  if (font == nullptr) return nullptr;
  PdfFontFacts facts;
  ReadFacts(*font, facts, key);
  // The Ref owns the request until release() hands it to the caller at the end.
  Ref<Type1FontRequest> request(new Type1FontRequest);
  if (!request) return nullptr;
  request->name.Assign(facts.name);
  if (facts.fontFile != nullptr) {
    const int kind = facts.fontFile->FileKind();
    // A font file of another kind is passed over: the request then has no embedded program and
    // goes by its name, widths and encoding.
    if (kind == kFontFileType1C || kind == kFontFileType1) {
      request->compactProgram = kind == kFontFileType1C;
      request->embeddedStream = facts.fontFile->Stream();
      request->program = facts.fontFile->Digest();
      // Decoded data is taken over for the plain Type 1 kind alone; the compact kind is read from
      // its stream.
      if (kind == kFontFileType1) request->decodedProgram = facts.fontFile->TakeDecoded();
    }
  }
  request->widths.Assign(facts.widths);
  request->encodingName.Assign(facts.encodingName);
  request->SetDifferences(facts.differences);
  // The request owns the list now. Without this reset the destructor of facts would delete it a
  // second time.
  facts.differences = nullptr;
  AppendStyleSuffixes(request->name, facts.descriptor, u'-');
  // Lower-cased last, so that the suffixes and the base name get the same treatment.
  request->name.ToLower();
  return request.release();
}

FontRequest* MakeTrueTypeRequestFromPdf(const FontDescription& description, String& key) {
  PdfFontDict* font = FontOf(description);
  if (font == nullptr) return nullptr;
  PdfFontFacts facts;
  ReadFacts(*font, facts, key);
  Ref<TrueTypeFontRequest> request(new TrueTypeFontRequest);
  if (!request) return nullptr;
  request->name.Assign(facts.name);
  if (facts.fontFile != nullptr && facts.fontFile->FileKind() == kFontFileTrueType) {
    request->embeddedStream = facts.fontFile->Stream();
    request->program = facts.fontFile->Digest();
  }
  if (const PdfFontDescriptor* d = facts.descriptor) {
    request->averageWidth = d->avgWidth * kThousandth;
    request->maximumWidth = d->maxWidth * kThousandth;
    request->ascent = d->ascent * kThousandth;
    // The sign is turned: a descriptor value of -200 becomes 0.2, a distance below the baseline.
    request->descent = -d->descent * kThousandth;
  } else {
    request->averageWidth = 0.0;
    request->maximumWidth = 0.0;
    request->ascent = TrueTypeFontRequest::kUnknownMetric;
    request->descent = TrueTypeFontRequest::kUnknownMetric;
  }
  request->widths.Assign(facts.widths);
  // Steps in when there is no descriptor or its average is 0. Widths of 500 and 700 give 1.2 / 2 =
  // 0.6; the count test keeps out a division by zero.
  if (request->averageWidth == 0.0 && facts.widthCount > 0) {
    request->averageWidth = facts.widthSum / facts.widthCount;
  }
  // The default depends on the dictionary's own font type, not on the engine: a TrueType font gets
  // WinAnsi, another type handled here gets Standard.
  if (!facts.hasBaseEncoding) {
    request->encodingName.Assign(font->FontTypeCode() == kPdfFontTrueType ? kEncodingWinAnsi
                                                                          : kEncodingStandard);
  } else {
    request->encodingName.Assign(facts.encodingName);
  }
  request->SetDifferences(facts.differences);
  facts.differences = nullptr;
  AppendStyleSuffixes(request->name, facts.descriptor, u',');
  request->name.ToLower();
  return request.release();
}
