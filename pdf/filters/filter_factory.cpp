/*
 * Looks a filter name up in a table of full and short names and builds the matching decoder on top
 * of the given source. The decoders are constructed with null parameters and get the map
 * afterwards through SetParams, so Flate and LZW set up their predictor once with defaults and
 * again with the real values. On each path the map has one owner: the new decoder, or this code,
 * which deletes it when no decoder came.
 */
#include "pdf/filters/filter_factory.h"

#include "pdf/filters/ascii85_decode.h"
#include "pdf/filters/ascii_hex_decode.h"
#include "pdf/filters/ccitt_fax_decode.h"
#include "pdf/filters/dct_decode.h"
#include "pdf/filters/flate_decode.h"
#include "pdf/filters/lzw_decode.h"
#include "pdf/filters/run_length_decode.h"

namespace {

struct FilterName {
  const char16_t* full;
  const char16_t* abbreviation;
  FilterKind kind;
};

constexpr FilterName kFilterNames[] = {
    {u"ASCIIHexDecode", u"AHx", FilterKind::kAsciiHex},
    {u"ASCII85Decode", u"A85", FilterKind::kAscii85},
    {u"LZWDecode", u"LZW", FilterKind::kLzw},
    {u"FlateDecode", u"Fl", FilterKind::kFlate},
    {u"DCTDecode", u"DCT", FilterKind::kDct},
    {u"CCITTFaxDecode", u"CCF", FilterKind::kCcittFax},
    {u"RunLengthDecode", u"RL", FilterKind::kRunLength},
};

// The text a is counted by n while literal ends in a zero, so both ends are checked. For a = "Fl"
// and n = 2, the literal "F" fails inside the loop and "FlateDecode" fails at the last test,
// because literal[2] is not 0.
bool SameText(const char16_t* a, std::int32_t n, const char16_t* literal) {
  std::int32_t i = 0;
  for (; i < n; ++i) {
    if (literal[i] == 0 || literal[i] != a[i]) return false;
  }
  return literal[i] == 0;
}

}  // namespace

FilterKind FindFilterKind(const String& name) {
  const char16_t* text = name.Text();
  std::int32_t n = name.CharCount();
  // One slash at most is dropped. An empty name or a lone "/" leaves n = 0, which matches no entry
  // and ends as kUnknown.
  if (n > 0 && text[0] == u'/') {
    ++text;
    --n;
  }
  for (const FilterName& entry : kFilterNames) {
    if (SameText(text, n, entry.full) || SameText(text, n, entry.abbreviation)) return entry.kind;
  }
  return FilterKind::kUnknown;
}

FilterStream* CreateFilterDecoder(FilterKind kind, InputStream* source, FilterParamMap* params,
                                  std::int16_t exactRead) {
  FilterStream* decoder = nullptr;
  switch (kind) {
    case FilterKind::kAsciiHex:
      decoder = new AsciiHexDecodeStream(source, nullptr);
      break;
    case FilterKind::kAscii85:
      decoder = new Ascii85DecodeStream(source, nullptr);
      break;
    case FilterKind::kLzw:
      decoder = new LzwDecodeStream(source, nullptr);
      break;
    case FilterKind::kFlate:
      decoder = new FlateDecodeStream(source, nullptr, exactRead);
      break;
    case FilterKind::kDct:
      decoder = new DctDecodeStream(source, nullptr, exactRead);
      break;
    case FilterKind::kCcittFax:
      decoder = new CcittFaxDecodeStream(source, nullptr);
      break;
    case FilterKind::kRunLength:
      decoder = new RunLengthDecodeStream(source, nullptr);
      break;
    case FilterKind::kUnknown:
      break;
  }
  if (decoder == nullptr) {
    delete params;
    return nullptr;
  }
  // With null there is nothing to hand over: the decoder was already built without a map.
  if (params != nullptr) decoder->SetParams(params);
  return decoder;
}

FilterStream* CreateFilterDecoder(const String& name, InputStream* source, FilterParamMap* params,
                                  std::int16_t exactRead) {
  return CreateFilterDecoder(FindFilterKind(name), source, params, exactRead);
}
