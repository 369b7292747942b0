/*
 * Keeps a whole Type 1 program in memory and delivers it through layers: RawByte drops the segment
 * headers, and SlowGetChar on top of it joins hexadecimal digits and decrypts. NextOf and
 * ReadBytes take runs of bytes in one loop, but they must leave pos_, delivered_ and key_ as the
 * same number of GetChar calls would, since callers mix the three. The key runs on from one
 * ciphertext byte to the next, so after StartDecryption a byte skipped or read twice throws off
 * the decryption of what follows.
 */
#include "fonts/outline/type1_font_parser.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kSegmentMarker = 0x80;
constexpr int kSegmentEnd = 3;
constexpr int kReadChunk = 16384;

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0;
}

// The ciphertext byte, not the plain one, feeds the next key. The unsigned factor makes the
// product wrap instead of overflowing an int. With key 55665 a cipher byte 0 decrypts to 55665 >>
// 8 = 217 and leaves the key 56284.
std::uint16_t NextKey(int cipher, std::uint16_t key) {
  return static_cast<std::uint16_t>((cipher + key) * 52845u + 22719u);
}

}  // namespace

Type1FontParser::Type1FontParser(InputStream* source) {
  if (source == nullptr) return;
  std::uint8_t chunk[kReadChunk];
  while (true) {
    const std::int32_t n = source->Read(chunk, kReadChunk);
    if (n <= 0) break;
    // Cannot wrap below zero: the loop is left as soon as data_ reaches the limit.
    const std::size_t room = kMaxProgramBytes - data_.size();
    const std::size_t take = std::min<std::size_t>(room, static_cast<std::size_t>(n));
    data_.insert(data_.end(), chunk, chunk + take);
    if (take < static_cast<std::size_t>(n) || data_.size() >= kMaxProgramBytes) {
      // A source that ends exactly at the limit is not truncated, so one more byte is asked for to
      // tell the two cases apart.
      truncated_ = source->GetChar() >= 0 || take < static_cast<std::size_t>(n);
      break;
    }
  }
}

Type1FontParser::Type1FontParser(std::vector<std::uint8_t> program) : data_(std::move(program)) {
  if (data_.size() > kMaxProgramBytes) {
    truncated_ = true;
    data_.resize(kMaxProgramBytes);
  }
}

void Type1FontParser::Close() {
  data_.clear();
  pos_ = 0;
  ended_ = true;
  SimpleClose();
}

// Tries a read and takes it back, because bytes left in data_ may be no more than a header or the
// end segment. RawByte does not touch key_, which is why Position need not hold it.
int Type1FontParser::AtEnd() {
  if (ok_ == 0) return -1;
  if (pushedBack_ != 0) return 0;
  const Position p = Save();
  const int c = RawByte();
  Restore(p);
  return c < 0 ? 1 : 0;
}

void Type1FontParser::Restore(const Position& p) {
  pos_ = p.pos;
  segmentLength_ = p.segmentLength;
  delivered_ = p.delivered;
  mode_ = p.mode;
  ended_ = p.ended;
}

bool Type1FontParser::ReadSegmentHeader() {
  if (data_.size() - pos_ < 2) return false;
  const int marker = data_[pos_];
  const int type = data_[pos_ + 1];
  if (marker != kSegmentMarker || type == kSegmentEnd) return false;
  if (data_.size() - pos_ < 6) return false;
  // The length is stored low byte first: 10 02 00 00 (hex) gives 0x210 = 528 bytes. On a false
  // return pos_ has not moved.
  segmentLength_ = static_cast<std::uint32_t>(data_[pos_ + 2]) |
                   static_cast<std::uint32_t>(data_[pos_ + 3]) << 8 |
                   static_cast<std::uint32_t>(data_[pos_ + 4]) << 16 |
                   static_cast<std::uint32_t>(data_[pos_ + 5]) << 24;
  delivered_ = 0;
  pos_ += 6;
  return true;
}

int Type1FontParser::RawByte() {
  if (ended_) return -1;
  if (mode_ == Mode::kUndecided) {
    if (!data_.empty() && data_[0] == kSegmentMarker) {
      mode_ = Mode::kSegmented;
      // Both counts at 0 make the loop below read the first header before any byte is delivered.
      delivered_ = 0;
      segmentLength_ = 0;
    } else {
      mode_ = Mode::kPlain;
    }
  }
  if (mode_ == Mode::kSegmented) {
    // Each header takes six bytes, so empty segments cannot loop for ever.
    while (delivered_ >= segmentLength_) {
      if (!ReadSegmentHeader()) {
        ended_ = true;
        return -1;
      }
    }
  }
  // A segment may declare more bytes than the data holds; the data's end then wins.
  if (pos_ >= data_.size()) {
    ended_ = true;
    return -1;
  }
  ++delivered_;
  return data_[pos_++];
}

int Type1FontParser::SlowGetChar() {
  int byte;
  // A pushed-back byte was decrypted when first read, so it goes out before the cipher code and
  // leaves the key alone.
  if (TakePushedBack(&byte)) return byte;
  if (ok_ == 0) return -1;
  int cipher;
  if (!decrypting_) return RawByte();
  if (hex_) {
    int digits[2];
    // White space may stand between digits, even inside a pair: "4 F" gives 4 << 4 | 15 = 79.
    for (int& d : digits) {
      int c;
      do c = RawByte();
      while (c >= 0 && IsSpace(c));
      d = c < 0 ? -1 : HexValue(c);
      if (d < 0) {
        // Hexadecimal text ends at the first byte that is no digit.
        ended_ = true;
        return -1;
      }
    }
    cipher = digits[0] << 4 | digits[1];
  } else {
    cipher = RawByte();
    if (cipher < 0) return -1;
  }
  const int plain = cipher ^ (key_ >> 8);
  key_ = NextKey(cipher, key_);
  return plain;
}

int Type1FontParser::NextOf(int a, int b) {
  for (;;) {
    // Runs inside one segment's data are searched in one loop; the rest
    // byte by byte.
    if (pushedBack_ == 0 && ok_ != 0 && !ended_ && !hex_ && pos_ < data_.size() &&
        (mode_ == Mode::kPlain || (mode_ == Mode::kSegmented && delivered_ < segmentLength_))) {
      std::size_t end = data_.size();
      if (mode_ == Mode::kSegmented) end = std::min<std::size_t>(end, pos_ + (segmentLength_ - delivered_));
      const std::uint8_t* data = data_.data();
      std::size_t p = pos_;
      int found = -1;
      if (decrypting_) {
        std::uint16_t key = key_;
        while (p < end) {
          const int cipher = data[p++];
          const int plain = cipher ^ (key >> 8);
          key = NextKey(cipher, key);
          if (plain == a || plain == b) {
            found = plain;
            break;
          }
        }
        key_ = key;
      } else {
        while (p < end) {
          const int c = data[p++];
          if (c == a || c == b) {
            found = c;
            break;
          }
        }
      }
      // The byte that matched counts as delivered too. Without a match the loop goes round again,
      // and GetChar then crosses into the next segment or reports the end.
      delivered_ += static_cast<std::uint32_t>(p - pos_);
      pos_ = p;
      if (found >= 0) return found;
      continue;
    }
    const int c = GetChar();
    if (c < 0 || c == a || c == b) return c;
  }
}

std::size_t Type1FontParser::ReadBytes(std::uint8_t* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    // Runs inside one segment's data go in one step; the rest byte by byte.
    if (pushedBack_ == 0 && ok_ != 0 && !ended_ && !hex_ && pos_ < data_.size() &&
        (mode_ == Mode::kPlain || (mode_ == Mode::kSegmented && delivered_ < segmentLength_))) {
      std::size_t run = std::min(n - done, data_.size() - pos_);
      if (mode_ == Mode::kSegmented) run = std::min<std::size_t>(run, segmentLength_ - delivered_);
      const std::uint8_t* from = data_.data() + pos_;
      if (decrypting_) {
        std::uint16_t key = key_;
        for (std::size_t i = 0; i < run; ++i) {
          const int cipher = from[i];
          out[done + i] = static_cast<std::uint8_t>(cipher ^ (key >> 8));
          key = NextKey(cipher, key);
        }
        key_ = key;
      } else {
        std::copy(from, from + run, out + done);
      }
      pos_ += run;
      delivered_ += static_cast<std::uint32_t>(run);
      done += run;
      continue;
    }
    const int c = GetChar();
    if (c < 0) break;
    out[done++] = static_cast<std::uint8_t>(c);
  }
  return done;
}

void Type1FontParser::StartDecryption() {
  pushedBack_ = 0;
  int c;
  do c = RawByte();
  while (c >= 0 && c != '\r' && c != '\n');
  if (c == '\r') {
    // A CR LF pair is one line end; in the binary file format the LF must
    // still belong to the text segment (the next segment starts ciphertext).
    const bool boundary = mode_ == Mode::kSegmented && delivered_ >= segmentLength_;
    if (!boundary) {
      const Position p = Save();
      if (RawByte() != '\n') Restore(p);
    }
  }
  // A look ahead at four raw bytes; Restore also undoes a header crossed or an end reached on the
  // way.
  const Position p = Save();
  int hexDigits = 0;
  for (int i = 0; i < 4; ++i) {
    if (HexValue(RawByte()) < 0) break;
    ++hexDigits;
  }
  Restore(p);
  hex_ = hexDigits == 4;
  decrypting_ = true;
  // The random bytes that begin eexec data are delivered like the rest; a search for keywords
  // passes over them.
  key_ = kEexecKey;
}
