// The base of every stream decoder and the decode parameters handed to it.
// A decoder reads encoded bytes from the stream below it (its source, which it
// never owns) and delivers decoded bytes through the InputStream operations.
// Bad or truncated data end the decoded data early (GetChar -1, a short
// Read); a decoder that stopped on bad data also keeps a failed state that
// stays set, so that its reader can tell an end from a failure.
#pragma once

#include <cstdint>

#include "foundation/hash_map.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/warnings.h"

// Decode parameters: the text of a key with its "/" ("/Columns") -> a 32-bit
// integer (numbers truncated toward zero, true 1, false 0). The map keeps its
// own copies of the keys.
class FilterParamMap : public StringHashMap<std::int32_t> {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  FilterParamMap() : StringHashMap<std::int32_t>(0, 64, 64, 0.75) {}
  ~FilterParamMap() override;

  // Stores the value under a copy of the key (an existing key takes the new
  // value): -1 done, 0 when memory is short (the map is unchanged).
  int Set(const String& key, std::int32_t value);
  int Set(const char16_t* key, std::int32_t value);
  // The value of the key, or fallback when the key is absent.
  std::int32_t Lookup(const char16_t* key, std::int32_t fallback) const;
  bool Has(const char16_t* key) const;
};

class FilterStream : public InputStream {
 public:
  // ok is copied from the source (0 without one). The decoder owns the
  // parameters from here on, whether it keeps them or not.
  FilterStream(InputStream* source, FilterParamMap* params);
  // Deletes the parameters; never touches the source. Each decoder closes
  // itself in its own destructor.
  ~FilterStream() override;

  // Decoders cannot restart: a stream is decoded again by a new decoder.
  std::int16_t Rewind() override { return 0; }
  // Size and position are the source's (encoded bytes).
  std::uint32_t Size() override;
  std::uint32_t Tell() override;
  // Replaces the parameters (the decoder owns the new map). Decoders that read
  // parameters replace this to take them in; it is called before anything is
  // read from the decoder.
  virtual void SetParams(FilterParamMap* params);

  InputStream* Source() const { return source_; }
  FilterParamMap* Params() const { return params_; }

  // True once the decoder stopped on data it could not decode (or refused
  // parameters it cannot serve); the bytes delivered before are kept. Stays
  // set until the decoder goes.
  bool Failed() const { return failed_; }

 protected:
  // Enters the failed state and reports it, once.
  void Fail(WarningCode code, const char* text);

  // Reads one parameter: fallback when there is no map or no such key.
  std::int32_t Param(const char16_t* key, std::int32_t fallback) const;

  InputStream* source_;
  FilterParamMap* params_;
  bool failed_ = false;
};

// Orders two texts unit by unit as unsigned 16-bit values: -1, 0 or 1; a text
// that is a prefix of the other sorts first.
int CompareStrings(const String& a, const String& b);
