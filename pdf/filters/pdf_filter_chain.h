// PdfFilterChain: what stands between the raw bytes of a stream object and
// its reader. Over the length-limited view of the file come the RC4 stream
// (enciphered objects only) and one decoder per /Filter name, each reading
// from the one below it; the reader takes its bytes from the top stream.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/stream.h"
#include "foundation/vector.h"
#include "pdf/filters/filter_stream.h"
#include "pdf/syntax/pdf_array.h"

class PdfDict;
class Rc4DecryptStream;

class PdfFilterChain {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // More filters than this make the chain invalid: every decoder reads from
  // the one below through a nested call, and each holds buffers, so a hostile
  // list of thousands of names must not be built. Real files use one to three.
  static constexpr std::int32_t kMaxFilters = 32;

  // With a stream dictionary, reads /Filter (else /F) and /DecodeParms (else
  // /DP); the chain is valid when both are acceptable. Without one it is not
  // valid. The object key (16 bytes, borrowed) is given for enciphered
  // streams only.
  PdfFilterChain(const PdfDict* stream, std::int16_t exactRead, const std::uint8_t* objectKey);
  PdfFilterChain(const PdfFilterChain&) = delete;
  PdfFilterChain& operator=(const PdfFilterChain&) = delete;
  // Closes the chain and invalidates it.
  ~PdfFilterChain();

  // Builds the decoders over the sub-stream (not owned): -1 done, 0 failed.
  std::int16_t Open(InputStream* subStream);
  // Deletes the decoders (last made first) and the RC4 stream.
  void Close();

  // A new parameter map of the dictionary's number and Boolean entries (an
  // empty map for none); null when memory is short.
  static FilterParamMap* MakeParamMap(const PdfDict* dict);

  // The stream the reader takes its bytes from.
  InputStream* Top() const { return top_; }
  bool IsValid() const { return valid_ != 0; }
  bool IsOpen() const { return open_ != 0; }
  const PdfArray& FilterNames() const { return filterNames_; }
  const PdfArray& DecodeParms() const { return decodeParms_; }
  std::int32_t DecoderCount() const { return decoders_ != nullptr ? decoders_->Count() : 0; }
  FilterStream* Decoder(std::int32_t i) const {
    return decoders_ != nullptr && i >= 0 && i < decoders_->Count() ? (*decoders_)[i] : nullptr;
  }
  Rc4DecryptStream* Rc4Stream() const { return rc4_; }
  // True when a decoder of the open chain stopped on data it could not
  // decode: the bytes read are then only those before the failure.
  bool Failed() const;

 private:
  void ReadFilters();
  void ReadDecodeParms();
  bool BuildDecoders();
  // Deletes the decoders and the RC4 stream.
  void DeleteDecoders();

  InputStream* top_;
  std::int16_t valid_;
  std::int16_t open_;
  const std::uint8_t* objectKey_;
  std::int16_t exactRead_;
  const PdfDict* stream_;
  PdfArray filterNames_;
  PdfArray decodeParms_;
  Vector<FilterStream*>* decoders_;
  Rc4DecryptStream* rc4_;
};
