/*
 * Inflates zlib data block by block from the source and delivers the bytes raw or through the
 * predictor. GetChar and Read serve a pushed-back byte first, then turn to the predictor if it is
 * active, which gets its input through RawRead; otherwise they take bytes from the output buffer,
 * which Refill fills again once it is used up. SetParams has to come before the first read, since
 * it sets the predictor up anew. Once ended_ is set Refill inflates no more, and after Close reads
 * deliver nothing.
 */
#include "pdf/filters/flate_decode.h"

#include <cstring>

#include "foundation/heap_handle.h"

namespace {

constinit HeapHandle FlateHeap(kHeapGeneral, 0);

voidpf FlateAlloc(voidpf, uInt items, uInt size) {
  const std::size_t bytes = std::size_t{items} * std::size_t{size};
  return DefaultAlloc(bytes);
}

void FlateFree(voidpf, voidpf address) { DefaultFree(address); }

}  // namespace

FlateDecodeStream::FlateDecodeStream(InputStream* source, FilterParamMap* params,
                                     std::int16_t exactRead)
    : FilterStream(source, params) {
  // Cleared even when the source is unusable, because Tell reads total_in without looking at ok_.
  std::memset(&zstream_, 0, sizeof zstream_);
  if (ok_ == 0) return;
  // The output buffer gets the same size as the input buffer, so with exact reading each
  // successful Refill brings a single byte.
  bufferSize_ = exactRead != 0 ? 1 : 512;
  input_ = static_cast<std::uint8_t*>(FlateHeap.Alloc(static_cast<std::size_t>(bufferSize_)));
  output_ = static_cast<std::uint8_t*>(FlateHeap.Alloc(static_cast<std::size_t>(bufferSize_)));
  if (input_ == nullptr || output_ == nullptr) {
    // With ok_ at 0 Close returns at once, so inflateEnd is not called for a stream that
    // inflateInit has not seen.
    ok_ = 0;
    return;
  }
  zstream_.next_in = input_;
  zstream_.avail_in = 0;
  zstream_.next_out = output_;
  zstream_.avail_out = static_cast<uInt>(bufferSize_);
  zstream_.zalloc = FlateAlloc;
  zstream_.zfree = FlateFree;
  zstream_.opaque = nullptr;
  // Without zlib's state nothing can be inflated: the data end at once.
  if (inflateInit(&zstream_) == Z_OK) {
    inflating_ = true;
  } else {
    ended_ = -1;
    Fail(WarningCode::kStreamDecodeError, "Flate data cannot be inflated");
  }
  SetupPredictor();
}

FlateDecodeStream::~FlateDecodeStream() {
  Close();
  FlateHeap.Free(input_);
  FlateHeap.Free(output_);
}

void FlateDecodeStream::Close() {
  // A second Close does nothing, so the destructor may follow an explicit Close.
  if (ok_ == 0) return;
  ok_ = 0;
  if (inflating_) inflateEnd(&zstream_);
  inflating_ = false;
}

void FlateDecodeStream::SetParams(FilterParamMap* params) {
  // The base must store the new map first, since SetupPredictor reads it from params_.
  FilterStream::SetParams(params);
  if (ok_ != 0) SetupPredictor();
}

void FlateDecodeStream::SetupPredictor() {
  // Deflate expands at most about 1032 to 1: no row can be longer than that.
  const std::uint32_t encoded = source_ != nullptr ? source_->Size() : 0;
  // For 100 encoded bytes the bound is 100 x 1032 + 1024 = 104224. The product is formed in 64
  // bits because a large source would overflow 32.
  const std::int64_t bound = encoded > 0 ? std::int64_t{encoded} * 1032 + 1024 : 0;
  if (predictor_.Setup(params_, bound) == Predictor::kInvalid) {
    Fail(predictor_.Refusal(), "Flate predictor parameters cannot be served");
  }
}

void FlateDecodeStream::PredictorFailed(WarningCode code, const char* text) { Fail(code, text); }

bool FlateDecodeStream::Refill() {
  outCount_ = 0;
  outPosition_ = 0;
  while (ended_ == 0) {
    zstream_.next_out = output_;
    zstream_.avail_out = static_cast<uInt>(bufferSize_);
    // Called before the source is read, because zlib may still have unused input or pending output
    // from the last round.
    int result = inflate(&zstream_, Z_SYNC_FLUSH);
    if (result == Z_BUF_ERROR && zstream_.avail_in == 0) {
      // No progress without more input: take the next block from the source.
      const std::int32_t got = source_->Read(input_, bufferSize_);
      zstream_.next_in = input_;
      zstream_.avail_in = got > 0 ? static_cast<uInt>(got) : 0;
      // If the source had nothing more, avail_in is 0 and this call answers Z_BUF_ERROR again,
      // which is then treated as data cut short.
      result = inflate(&zstream_, Z_SYNC_FLUSH);
    }
    const std::int32_t produced = bufferSize_ - static_cast<std::int32_t>(zstream_.avail_out);
    if (result != Z_OK) {
      // The end, or data that cannot go on (corrupt, cut off, a dictionary
      // request): what this call produced is still delivered first.
      ended_ = -1;
      if (result != Z_STREAM_END) {
        Fail(WarningCode::kStreamDecodeError, "Flate data corrupt or cut short");
      }
    }
    // Z_OK without output is normal, for instance while the zlib header is read in one-byte steps;
    // the loop then goes round for more input.
    if (produced > 0) {
      outCount_ = produced;
      return true;
    }
  }
  return false;
}

std::int32_t FlateDecodeStream::RawRead(std::uint8_t* buffer, std::int32_t n) {
  std::int32_t stored = 0;
  while (stored < n) {
    if (outPosition_ >= outCount_ && !Refill()) break;
    std::int32_t take = outCount_ - outPosition_;
    if (take > n - stored) take = n - stored;
    // A null buffer drops the bytes but still counts them, so the caller can skip data this way.
    if (buffer != nullptr)
      std::memcpy(buffer + stored, output_ + outPosition_, static_cast<std::size_t>(take));
    outPosition_ += take;
    stored += take;
  }
  return stored;
}

int FlateDecodeStream::GetChar() {
  if (ok_ == 0) return -1;
  int byte;
  if (TakePushedBack(&byte)) return byte;
  if (predictor_.Active()) return predictor_.GetChar(this);
  if (outPosition_ >= outCount_ && !Refill()) return -1;
  return output_[outPosition_++];
}

std::int32_t FlateDecodeStream::Read(void* buffer, std::int32_t n) {
  if (ok_ == 0 || n <= 0) return 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  // A pushed-back byte counts towards n: with n = 10 and one byte waiting, only 9 more are asked
  // for.
  std::int32_t stored = TakePushedBackInto(out);
  std::uint8_t* rest = out != nullptr ? out + stored : nullptr;
  if (predictor_.Active()) return stored + predictor_.Read(this, rest, n - stored);
  stored += RawRead(rest, n - stored);
  // Corrupt data are reported once, by the first call that has no byte left
  // to answer; bytes stored before the failure are never dropped.
  if (stored == 0 && failed_ && !errorReported_) {
    errorReported_ = true;
    return -1;
  }
  return stored;
}

// Counts what zlib has used; the source itself may already stand further on, by the input still
// waiting in the buffer.
std::uint32_t FlateDecodeStream::Tell() { return static_cast<std::uint32_t>(zstream_.total_in); }

int FlateDecodeStream::AtEnd() {
  if (ok_ == 0) return 1;
  if (pushedBack_ != 0) return 0;
  if (predictor_.Active()) return predictor_.AtEnd() ? 1 : 0;
  // The last block may still wait in the output buffer after ended_ is set. An answer of 0 does
  // not promise another byte, since the end is noticed only when Refill meets it.
  return (ended_ != 0 && outPosition_ >= outCount_) ? 1 : 0;
}
