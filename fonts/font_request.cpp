/*
 * Decides when two font requests may share one renderer, and condenses an embedded font program
 * into a digest so that this comparison needs no stream access. Each Equals first calls its base
 * version, which ends in the test of kind and name, and then compares its own fields. The requests
 * and the standard description own their Differences lists and replace or release them through
 * SetDifferences.
 */
#include "fonts/font_request.h"

#include <cstring>

#include "fonts/encoding/differences_list.h"
#include "fonts/font_names.h"
#include "pdf/security/md5.h"
#include "pdf/syntax/pdf_stream.h"

namespace {

// A font program larger than this after decoding is digested only this far;
// no real font comes near it, and a stream that inflates without end must
// not keep the reader busy.
constexpr std::uint32_t kMaxDigestBytes = 64u << 20;

}  // namespace

FontProgramDigest FontProgramDigest::Of(PdfStream* program, std::vector<std::uint8_t>* keep) {
  FontProgramDigest digest;
  if (keep != nullptr) keep->clear();
  if (program == nullptr) return digest;
  // Set before the stream is opened: a program that cannot be opened has length 0 but still
  // differs from having no program.
  digest.present = true;
  Md5 md5;
  if (program->Open() != 0) {
    std::uint8_t buffer[4096];
    bool whole = false;
    // The limit is tested before each read, so the length can pass it by less than one buffer and
    // stays far from 32-bit overflow.
    while (digest.length < kMaxDigestBytes) {
      const std::int32_t n = program->Read(buffer, sizeof buffer);
      if (n <= 0) {
        whole = true;
        break;
      }
      md5.Update(buffer, static_cast<std::size_t>(n));
      digest.length += static_cast<std::uint32_t>(n);
      if (keep == nullptr) continue;
      if (digest.length > kMaxKeptBytes) {
        keep->clear();
        keep->shrink_to_fit();
        // Dropping the pointer ends the copying only; the digest goes on over the remaining bytes.
        keep = nullptr;
      } else {
        keep->insert(keep->end(), buffer, buffer + n);
      }
    }
    if (!whole && keep != nullptr) keep->clear();
    program->Close();
  }
  md5.Final(digest.md5);
  return digest;
}

bool FontProgramDigest::operator==(const FontProgramDigest& other) const {
  if (present != other.present) return false;
  // Two absent programs are equal whatever the other fields hold.
  if (!present) return true;
  return length == other.length && std::memcmp(md5, other.md5, sizeof md5) == 0;
}

int FontRequest::IsItalic() const { return FontNameIsItalic(name); }
int FontRequest::IsUnderline() const { return FontNameIsUnderline(name); }
int FontRequest::IsStrikeOut() const { return FontNameIsStrikeOut(name); }
int FontRequest::IsSerif() const { return FontNameIsSerif(name); }
int FontRequest::IsMonospace() const { return FontNameIsMonospace(name); }
int FontRequest::Weight() const { return FontNameWeight(name); }

bool FontWidthsEqual(const DoubleVector& a, const DoubleVector& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i) {
    // The comparison is exact. A NaN width never equals itself, so such vectors compare unequal,
    // which costs a separate renderer instead of sharing a wrong one.
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Deletes the list, if there is one; the borrowed embeddedStream is left alone.
OutlineFontRequest::~OutlineFontRequest() { SetDifferences(nullptr); }

void OutlineFontRequest::SetDifferences(DifferencesList* list) {
  // Setting the list already held must not delete it.
  if (list == differences) return;
  delete differences;
  differences = list;
}

bool OutlineFontRequest::Equals(const FontRequest& other) const {
  if (!FontRequest::Equals(other)) return false;
  // Same kind, so the other is an outline request of the same class.
  const auto& o = static_cast<const OutlineFontRequest&>(other);
  return StringEquals(encodingName, o.encodingName) != 0 &&
         DifferencesList::Equal(differences, o.differences) && FontWidthsEqual(widths, o.widths) &&
         program == o.program;
}

bool Type1FontRequest::Equals(const FontRequest& other) const {
  if (!OutlineFontRequest::Equals(other)) return false;
  // The cast relies on the kind test made by the call above. decodedProgram takes no part, since
  // the digest already stands for the content.
  return compactProgram == static_cast<const Type1FontRequest&>(other).compactProgram;
}

TrueTypeFontRequest::~TrueTypeFontRequest() { SetDifferences(nullptr); }

void TrueTypeFontRequest::SetDifferences(DifferencesList* list) {
  if (list == differences) return;
  delete differences;
  differences = list;
}

bool TrueTypeFontRequest::Equals(const FontRequest& other) const {
  if (!FontRequest::Equals(other)) return false;
  const auto& o = static_cast<const TrueTypeFontRequest&>(other);
  // Metrics compare exactly, so two requests that both carry kUnknownMetric agree on that field.
  return averageWidth == o.averageWidth && maximumWidth == o.maximumWidth && ascent == o.ascent &&
         descent == o.descent && StringEquals(encodingName, o.encodingName) != 0 &&
         DifferencesList::Equal(differences, o.differences) && FontWidthsEqual(widths, o.widths) &&
         program == o.program;
}

// The base is default-constructed rather than copied, so the copy starts with its own reference
// count instead of inheriting the other's.
StandardFontDescription::StandardFontDescription(const StandardFontDescription& other)
    : RefCounted(),
      encodingName(other.encodingName),
      weight(other.weight),
      italic(other.italic),
      underline(other.underline),
      strikeout(other.strikeout),
      name(other.name) {
  // A new list is needed because both destructors delete theirs.
  if (other.differences != nullptr) differences = new DifferencesList(*other.differences);
}

StandardFontDescription::~StandardFontDescription() { SetDifferences(nullptr); }

void StandardFontDescription::SetDifferences(DifferencesList* list) {
  if (list == differences) return;
  delete differences;
  differences = list;
}

void AppendFontStyleWords(String& name, bool italic, bool underline, bool strikeout,
                          bool withStrikeout, std::int32_t weight) {
  // The order of the words matters, as the result is a name: italic with weight 700 appends
  // kStyleItalic and then kWeightBold.
  if (italic) name.Append(kStyleItalic);
  if (underline) name.Append(kStyleUnderline);
  if (strikeout && withStrikeout) name.Append(kStyleStrikeout);
  const String* word = nullptr;
  // Only exact values match; 650 adds no word, the same as 400.
  switch (weight) {
    case 100:
      word = &kWeightThin;
      break;
    case 200:
      word = &kWeightExtraLight;
      break;
    case 300:
      word = &kWeightLight;
      break;
    case 500:
      word = &kWeightMedium;
      break;
    case 600:
      word = &kWeightSemiBold;
      break;
    case 700:
      word = &kWeightBold;
      break;
    case 800:
      word = &kWeightExtraBold;
      break;
    case 900:
      word = &kWeightHeavy;
      break;
    default:
      break;
  }
  if (word != nullptr) name.Append(*word);
}
