/*
 * Reads codes of 9 to 12 bits and expands each into a string in output_, handed out from position_
 * up to length_. NextString fetches a code, Expand writes its string, and AddEntry defines a new
 * code from the previous string plus one byte; previous_, firstByte_, nextCode_ and codeWidth_
 * carry the state from code to code. RawGetChar and RawRead call NextString when a string is used
 * up, while GetChar and Read put pushed-back bytes and the predictor in front. SetParams must come
 * before reading, because it decides when codes widen.
 */
#include "pdf/filters/lzw_decode.h"

#include <cstring>

LzwDecodeStream::LzwDecodeStream(InputStream* source, FilterParamMap* params)
    : FilterStream(source, params) {
  if (ok_ == 0) return;
  bits_ = new BitReader(source);
  ok_ = bits_ != nullptr ? bits_->Ok() : 0;
  if (ok_ == 0) return;
  // Codes 0 to 255 stand for their own byte, and the prefix -1 marks the start of a string. They
  // are filled in once, since a clear leaves them untouched.
  for (int i = 0; i < 256; ++i) table_[i] = Entry{-1, static_cast<std::uint8_t>(i), 1};
  ResetTable();
  ApplyParams();
}

LzwDecodeStream::~LzwDecodeStream() { Close(); }

void LzwDecodeStream::Close() {
  delete bits_;
  // Set to null so that the destructor, which calls Close again, does not delete the reader twice.
  bits_ = nullptr;
  ok_ = 0;
}

void LzwDecodeStream::SetParams(FilterParamMap* params) {
  FilterStream::SetParams(params);
  if (ok_ != 0) ApplyParams();
}

void LzwDecodeStream::ApplyParams() {
  earlyChange_ = Param(u"/EarlyChange", 1) != 0 ? 1 : 0;
  // A 9-bit code stands for at most 4096 bytes: no row can be longer than
  // the data times that.
  const std::uint32_t encoded = source_ != nullptr ? source_->Size() : 0;
  const std::int64_t bound = encoded > 0 ? std::int64_t{encoded} * 4096 + 4096 : 0;
  if (predictor_.Setup(params_, bound) == Predictor::kInvalid) {
    Fail(predictor_.Refusal(), "LZW predictor parameters cannot be served");
  }
}

void LzwDecodeStream::PredictorFailed(WarningCode code, const char* text) { Fail(code, text); }

bool LzwDecodeStream::BadCode() {
  Fail(WarningCode::kStreamDecodeError, "LZW data hold a code that is not defined");
  return false;
}

void LzwDecodeStream::ResetTable() {
  // 256 clears the table and 257 ends the data, so strings start at 258. Old entries stay in
  // memory but are out of reach, because NextString refuses codes above nextCode_.
  nextCode_ = 258;
  codeWidth_ = 9;
}

void LzwDecodeStream::AddEntry(int prefix, std::uint8_t byte) {
  // A full table takes no new entries; decoding goes on with those it has until a clear code
  // comes.
  if (nextCode_ < kTableSize) {
    table_[nextCode_] = Entry{static_cast<std::int16_t>(prefix), byte,
                              static_cast<std::uint16_t>(table_[prefix].length + 1)};
    ++nextCode_;
  }
  // Early change widens the codes when the next code is one below the next
  // power of two; late change when it reaches it. Never beyond 12 bits.
  const int reach = nextCode_ + (earlyChange_ != 0 ? 1 : 0);
  if (codeWidth_ < 12 && reach >= (1 << codeWidth_)) ++codeWidth_;
}

void LzwDecodeStream::Expand(int code) {
  // Entries always point at lower codes, so the walk ends; strings fit the
  // buffer (at most 4096 - 257 bytes).
  const int n = table_[code].length;
  // Following the prefixes yields the last byte first, so the string is written backwards: a
  // length of 3 fills output_[2], then [1], then [0].
  int at = n;
  for (int c = code; c >= 0; c = table_[c].prefix) {
    output_[--at] = table_[c].last;
    if (at == 0) break;
  }
  firstByte_ = output_[0];
  length_ = static_cast<std::int16_t>(n);
  position_ = 0;
}

bool LzwDecodeStream::NextString() {
  int code = bits_->ReadBits(codeWidth_);
  if (code == -1 || code == 257) return false;
  if (code == 256) {
    ResetTable();
    // After a clear there is no earlier string to extend, so the next code adds no entry. It is
    // read with 9 bits, the width ResetTable has just restored.
    previous_ = -1;
    code = bits_->ReadBits(codeWidth_);
    if (code == -1 || code == 257) return false;
  }
  if (previous_ == -1) {
    // The first code of the data, or right after a clear: a single byte.
    if (code >= 256) return BadCode();
    previous_ = static_cast<std::int16_t>(code);
    firstByte_ = static_cast<std::uint8_t>(code);
    output_[0] = firstByte_;
    length_ = 1;
    position_ = 0;
    return true;
  }
  if (code > nextCode_ || code == 256 || code == 257) return BadCode();
  if (code == nextCode_) {
    // The code being defined right now: previous string + its first byte.
    if (nextCode_ >= kTableSize) return BadCode();
    // The entry must exist before it is expanded. If the previous code was 65 ("A") and 258
    // arrives while nextCode_ is 258, the new entry is "A" plus "A", and "AA" is delivered.
    AddEntry(previous_, firstByte_);
    Expand(code);
  } else {
    // Here Expand must run first, because it sets firstByte_ to the first byte of the current
    // string, which the new entry needs. After 65 and then 66, code 258 becomes "AB".
    Expand(code);
    AddEntry(previous_, firstByte_);
  }
  previous_ = static_cast<std::int16_t>(code);
  return true;
}

int LzwDecodeStream::RawGetChar() {
  if (position_ >= length_) {
    if (ended_ != 0) return -1;
    if (!NextString()) {
      // Latches the end, whether from the end code, exhausted input or a bad code, so that no
      // further bits are read.
      ended_ = -1;
      length_ = 0;
      position_ = 0;
      return -1;
    }
  }
  return output_[position_++];
}

std::int32_t LzwDecodeStream::RawRead(std::uint8_t* buffer, std::int32_t n) {
  std::int32_t stored = 0;
  while (stored < n) {
    if (position_ >= length_) {
      if (ended_ != 0) break;
      if (!NextString()) {
        ended_ = -1;
        length_ = 0;
        position_ = 0;
        break;
      }
    }
    std::int32_t take = length_ - position_;
    if (take > n - stored) take = n - stored;
    // As in the Flate decoder, a null buffer skips the bytes and still counts them.
    if (buffer != nullptr)
      std::memcpy(buffer + stored, output_ + position_, static_cast<std::size_t>(take));
    position_ = static_cast<std::int16_t>(position_ + take);
    stored += take;
  }
  return stored;
}

int LzwDecodeStream::GetChar() {
  if (ok_ == 0) return -1;
  int byte;
  if (TakePushedBack(&byte)) return byte;
  if (predictor_.Active()) return predictor_.GetChar(this);
  return RawGetChar();
}

std::int32_t LzwDecodeStream::Read(void* buffer, std::int32_t n) {
  if (ok_ == 0 || n <= 0) return 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int32_t stored = TakePushedBackInto(out);
  std::uint8_t* rest = out != nullptr ? out + stored : nullptr;
  if (predictor_.Active()) return stored + predictor_.Read(this, rest, n - stored);
  // Corrupt data show up here only as a short count, not as -1; Failed() tells them from a normal
  // end.
  return stored + RawRead(rest, n - stored);
}

int LzwDecodeStream::AtEnd() {
  if (ok_ == 0) return 1;
  if (pushedBack_ != 0) return 0;
  if (predictor_.Active()) return predictor_.AtEnd() ? 1 : 0;
  // Becomes non-zero only after a read has met the end, so 0 may be answered although no byte
  // follows.
  return (ended_ != 0 && position_ >= length_) ? 1 : 0;
}
