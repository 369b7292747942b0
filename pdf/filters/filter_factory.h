// Builds a stream decoder by its filter name, for the filter chain of stream
// objects.
#pragma once

#include <cstdint>

#include "foundation/string.h"
#include "pdf/filters/filter_stream.h"

enum class FilterKind : std::int16_t {
  kUnknown = 0,
  kAsciiHex,   // /ASCIIHexDecode, /AHx
  kAscii85,    // /ASCII85Decode, /A85
  kLzw,        // /LZWDecode, /LZW
  kFlate,      // /FlateDecode, /Fl
  kDct,        // /DCTDecode, /DCT
  kCcittFax,   // /CCITTFaxDecode, /CCF
  kRunLength,  // /RunLengthDecode, /RL
};

// The decoder kind of a filter name, full or abbreviated, with or without its
// "/"; kUnknown for any other name (/Crypt, /JBIG2Decode, /JPXDecode ...).
FilterKind FindFilterKind(const String& name);

// A new decoder reading from source (not owned), or null for an unknown name
// (or when memory is short). The decoder owns params (which may be null) in
// every case, also when null is answered; they are handed over through
// SetParams, as the chain would. exactRead != 0 makes the Flate and DCT
// decoders take their input one byte at a time.
FilterStream* CreateFilterDecoder(FilterKind kind, InputStream* source, FilterParamMap* params,
                                  std::int16_t exactRead);
FilterStream* CreateFilterDecoder(const String& name, InputStream* source, FilterParamMap* params,
                                  std::int16_t exactRead);
