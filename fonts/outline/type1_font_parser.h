// Type1FontParser: the byte stream a Type 1 program is read through. It takes
// the program whole (plain, or in the segments of the binary file format,
// whose headers it drops) and, once the private part starts, delivers its
// bytes eexec-decrypted, from binary or from hexadecimal text.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/stream.h"

class Type1FontParser final : public InputStream {
 public:
  // Programs beyond this are not read further (the rest counts as absent).
  static constexpr std::uint32_t kMaxProgramBytes = 32u << 20;
  static constexpr std::uint16_t kEexecKey = 55665;

  // Reads the source to its end (or the limit); the source stays open.
  explicit Type1FontParser(InputStream* source);
  // The program already read whole.
  explicit Type1FontParser(std::vector<std::uint8_t> program);
  ~Type1FontParser() override = default;

  // The common case (no pushed-back byte, inside a segment's data, not hex)
  // is inline: the keyword scanner and the charstring reader take every byte
  // of the program through here.
  int GetChar() override {
    if (pushedBack_ == 0 && ok_ != 0 && !ended_ && !hex_ && pos_ < data_.size() &&
        (mode_ == Mode::kPlain || (mode_ == Mode::kSegmented && delivered_ < segmentLength_))) {
      ++delivered_;
      const int raw = data_[pos_++];
      if (!decrypting_) return raw;
      const int plain = raw ^ (key_ >> 8);
      key_ = static_cast<std::uint16_t>((raw + key_) * 52845u + 22719u);
      return plain;
    }
    return SlowGetChar();
  }
  std::uint32_t Size() override { return static_cast<std::uint32_t>(data_.size()); }
  std::uint32_t Tell() override { return static_cast<std::uint32_t>(pos_); }
  int AtEnd() override;
  void Close() override;

  // Called after the "eexec" keyword: skips its line end (a CR LF pair as
  // one) and turns decryption on, reading hexadecimal digits when the next
  // four bytes are all hex digits.
  void StartDecryption();
  // The next byte that is a or b, the bytes before it consumed as GetChar
  // would; -1 at the end.
  int NextOf(int a, int b);
  // Up to n bytes as GetChar delivers them, into out; fewer only at the end.
  std::size_t ReadBytes(std::uint8_t* out, std::size_t n);
  bool Decrypting() const { return decrypting_; }
  bool HexEncrypted() const { return hex_; }
  // An upper bound on the bytes still to come: no count or length read from
  // the program can ask for more.
  std::uint32_t Remaining() const { return static_cast<std::uint32_t>(data_.size() - pos_); }
  bool Segmented() const { return mode_ == Mode::kSegmented; }
  // The source held more than the limit.
  bool Truncated() const { return truncated_; }

 private:
  enum class Mode : std::uint8_t { kUndecided, kPlain, kSegmented };
  struct Position {
    std::size_t pos;
    std::uint32_t segmentLength;
    std::uint32_t delivered;
    Mode mode;
    bool ended;
  };

  int SlowGetChar();
  // The next program byte with segment headers removed, not decrypted; -1 at
  // the end.
  int RawByte();
  // Reads a segment header (marker, type, length); false at the end of the
  // data or at the end-of-file segment.
  bool ReadSegmentHeader();
  Position Save() const { return {pos_, segmentLength_, delivered_, mode_, ended_}; }
  void Restore(const Position& p);

  std::vector<std::uint8_t> data_;
  std::size_t pos_ = 0;
  Mode mode_ = Mode::kUndecided;
  std::uint32_t segmentLength_ = 0;
  std::uint32_t delivered_ = 0;
  bool ended_ = false;
  bool decrypting_ = false;
  bool hex_ = false;
  bool truncated_ = false;
  std::uint16_t key_ = kEexecKey;
};
