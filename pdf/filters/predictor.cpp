/*
 * Undoes TIFF and PNG prediction one row at a time. Setup checks the parameters and works out the
 * row and pixel sizes; GetChar and Read then serve bytes from current_ and call NextRow when it is
 * used up. NextRow swaps the two row buffers, fills current_ from the source and undoes the
 * prediction in place, with previous_ as the row above. ended_ stops further rows, but the bytes
 * already decoded are still delivered.
 */
#include "pdf/filters/predictor.h"

#include <cstring>

#include "foundation/heap_handle.h"

namespace {

// Rows beyond this are refused rather than allocated (128 MB a row).
constexpr std::int64_t kMaxRowBytes = std::int64_t{1} << 27;
// The row buffers start this small and double while a row's bytes arrive.
constexpr std::int32_t kFirstRowCapacity = 4096;

// Reads until n bytes or the end; answers the count.
std::int32_t ReadFully(PredictorSource* source, std::uint8_t* buffer, std::int32_t n) {
  // RawRead may give fewer bytes than asked, so it is called again until it gives none. A count
  // below n therefore means the end of the data, which NextRow relies on.
  std::int32_t got = 0;
  while (got < n) {
    const std::int32_t r = source->RawRead(buffer + got, n - got);
    if (r <= 0) break;
    got += r;
  }
  return got;
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. Ties must go
// to a, then b, as PNG lays down. For 10, 20 and 12 the estimate is 18, the distances are 8, 2 and
// 6, and the answer is 20.
int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p;
  const int pb = p > b ? p - b : b - p;
  const int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

}  // namespace

void Predictor::Release() {
  DefaultFree(previous_);
  DefaultFree(current_);
  previous_ = nullptr;
  current_ = nullptr;
  capacity_ = 0;
}

bool Predictor::Reserve(std::int32_t n) {
  if (n <= capacity_) return true;
  // A row of 10000 bytes takes the capacity through 4096, 8192 and 10000. NextRow asks for at most
  // rowBytes_, so the cap below cannot cut the size under n.
  std::int64_t want =
      capacity_ < kFirstRowCapacity ? kFirstRowCapacity : std::int64_t{capacity_} * 2;
  if (want < n) want = n;
  if (want > rowBytes_) want = rowBytes_;
  const std::size_t bytes = static_cast<std::size_t>(want);
  // Each new pointer is stored at once, because a successful realloc has given up the old block.
  // If the second call fails, capacity_ keeps its old value, which both buffers still cover.
  auto* previous = static_cast<std::uint8_t*>(DefaultRealloc(previous_, bytes));
  if (previous == nullptr) return false;
  previous_ = previous;
  auto* current = static_cast<std::uint8_t*>(DefaultRealloc(current_, bytes));
  if (current == nullptr) return false;
  current_ = current;
  const std::size_t old = static_cast<std::size_t>(capacity_);
  // Only the added part is cleared: current_ already holds bytes of the row being read, and
  // previous_ needs zeros above the first row.
  std::memset(previous_ + old, 0, bytes - old);
  std::memset(current_ + old, 0, bytes - old);
  capacity_ = static_cast<std::int32_t>(want);
  return true;
}

Predictor::Mode Predictor::Setup(const FilterParamMap* params, std::int64_t maxBytes) {
  Release();
  refusal_ = WarningCode::kNone;
  position_ = 0;
  length_ = 0;
  ended_ = false;
  mode_ = kNone;
  const std::int32_t predictor = params != nullptr ? params->Lookup(u"/Predictor", 1) : 1;
  if (predictor <= 1) return mode_;
  if (predictor == 2) {
    // The values 10 to 15 are treated alike, since the type byte of each PNG row says how that row
    // is undone.
    mode_ = kTiff;
  } else if (predictor >= 10 && predictor <= 15) {
    mode_ = kPng;
  } else {
    mode_ = kInvalid;
  }
  colors_ = params->Lookup(u"/Colors", 1);
  bits_ = params->Lookup(u"/BitsPerComponent", 8);
  columns_ = params->Lookup(u"/Columns", 1);
  const bool bitsOk = bits_ == 1 || bits_ == 2 || bits_ == 4 || bits_ == 8 || bits_ == 16;
  if (colors_ < 1 || colors_ > 256 || !bitsOk || columns_ < 1) mode_ = kInvalid;
  if (mode_ == kInvalid) {
    refusal_ = WarningCode::kStreamDecodeError;
    ended_ = true;
    return mode_;
  }
  // Worked in 64 bits, as the product can pass 32 bits. 100 columns of 3 components at 8 bits make
  // 2400 bits, or 300 bytes; a last partial byte is rounded up.
  const std::int64_t rowBits = std::int64_t{columns_} * colors_ * bits_;
  const std::int64_t rowBytes = (rowBits + 7) / 8;
  // A PNG row also carries its type byte.
  const std::int64_t needed = rowBytes + (mode_ == kPng ? 1 : 0);
  if (rowBytes > kMaxRowBytes || (maxBytes > 0 && needed > maxBytes)) {
    refusal_ = WarningCode::kStreamTooLarge;
    mode_ = kInvalid;
    ended_ = true;
    return mode_;
  }
  rowBytes_ = static_cast<std::int32_t>(rowBytes);
  // PNG reaches back by whole bytes: 3 components of 4 bits are 12 bits, so 2 bytes; one component
  // of 1 bit still counts as 1.
  pixelBytes_ = (colors_ * bits_ + 7) / 8;
  if (pixelBytes_ < 1) pixelBytes_ = 1;
  // The row above the first is all zero: buffers grow zero-filled in NextRow.
  return mode_;
}

void Predictor::UndoTiff(std::int32_t length) {
  // Every component adds the same component of the pixel to its left.
  const std::int32_t samples = columns_ * colors_;
  if (bits_ == 8) {
    for (std::int32_t i = colors_; i < length; ++i) {
      current_[i] = static_cast<std::uint8_t>(current_[i] + current_[i - colors_]);
    }
    return;
  }
  if (bits_ == 16) {
    // Samples are big-endian and added as a whole so that the carry crosses bytes: 0x00ff plus
    // 0x0001 gives 0x0100. Half a sample at the end of a short row is left as it is.
    for (std::int32_t i = colors_; i < samples && 2 * i + 1 < length; ++i) {
      const std::int32_t at = 2 * i;
      const std::int32_t left = 2 * (i - colors_);
      const unsigned v = ((unsigned{current_[at]} << 8) | current_[at + 1]) +
                         ((unsigned{current_[left]} << 8) | current_[left + 1]);
      current_[at] = static_cast<std::uint8_t>(v >> 8);
      current_[at + 1] = static_cast<std::uint8_t>(v);
    }
    return;
  }
  // 1, 2 or 4 bits: samples packed most significant first.
  const unsigned mask = (1u << bits_) - 1;
  // A short row holds fewer samples than the parameters promise, and only those present are
  // undone.
  const std::int64_t available = std::int64_t{length} * 8 / bits_;
  const std::int32_t limit = available < samples ? static_cast<std::int32_t>(available) : samples;
  auto get = [&](std::int32_t i) {
    const std::int64_t bit = std::int64_t{i} * bits_;
    const int shift = 8 - bits_ - static_cast<int>(bit & 7);
    return (unsigned{current_[bit >> 3]} >> shift) & mask;
  };
  // Runs left to right because each sample needs its left neighbour already decoded. With one
  // 4-bit component, 0x35 becomes 0x38: 3 stays and 3 + 5 gives 8. The mask drops any carry, so it
  // cannot spill into the next sample.
  for (std::int32_t i = colors_; i < limit; ++i) {
    const unsigned v = (get(i) + get(i - colors_)) & mask;
    const std::int64_t bit = std::int64_t{i} * bits_;
    const int shift = 8 - bits_ - static_cast<int>(bit & 7);
    std::uint8_t& b = current_[bit >> 3];
    b = static_cast<std::uint8_t>((b & ~(mask << shift)) | (v << shift));
  }
}

bool Predictor::UndoPng(int type, std::int32_t length) {
  const std::int32_t bpp = pixelBytes_;
  switch (type) {
    case 0:  // none
      break;
    case 1:  // sub
      // The first pixel has nothing to its left and stays as it is.
      for (std::int32_t i = bpp; i < length; ++i) {
        current_[i] = static_cast<std::uint8_t>(current_[i] + current_[i - bpp]);
      }
      break;
    case 2:  // up
      for (std::int32_t i = 0; i < length; ++i) {
        current_[i] = static_cast<std::uint8_t>(current_[i] + previous_[i]);
      }
      break;
    case 3:  // average
      for (std::int32_t i = 0; i < length; ++i) {
        const int left = i >= bpp ? current_[i - bpp] : 0;
        // The sum is taken as an int, so it does not wrap before it is halved: 200 and 100 give
        // 150. Only the final addition wraps to a byte.
        current_[i] = static_cast<std::uint8_t>(current_[i] + ((left + previous_[i]) >> 1));
      }
      break;
    case 4:  // Paeth
      for (std::int32_t i = 0; i < length; ++i) {
        const int left = i >= bpp ? current_[i - bpp] : 0;
        const int upLeft = i >= bpp ? previous_[i - bpp] : 0;
        current_[i] = static_cast<std::uint8_t>(current_[i] + Paeth(left, previous_[i], upLeft));
      }
      break;
    default:  // not a PNG filter type: the data are not what they claim
      return false;
  }
  return true;
}

bool Predictor::NextRow(PredictorSource* source) {
  if (ended_ || mode_ == kNone || mode_ == kInvalid) return false;
  // The row just delivered becomes the row above.
  std::uint8_t* swap = previous_;
  // Must come before reading, which overwrites current_ in place.
  previous_ = current_;
  current_ = swap;
  position_ = 0;
  length_ = 0;
  int type = 0;
  if (mode_ == kPng) {
    std::uint8_t tag;
    if (ReadFully(source, &tag, 1) != 1) {
      ended_ = true;
      return false;
    }
    type = tag;
  }
  // The buffers grow only as far as the bytes that come fill them.
  std::int32_t got = 0;
  while (got < rowBytes_) {
    if (got >= capacity_ && !Reserve(got + 1)) {
      ended_ = true;
      source->PredictorFailed(WarningCode::kStreamTooLarge, "no memory for a predictor row");
      return false;
    }
    const std::int32_t limit = capacity_ < rowBytes_ ? capacity_ : rowBytes_;
    const std::int32_t r = ReadFully(source, current_ + got, limit - got);
    got += r;
    // Short of the limit means the source has ended, so growing the buffers further would be
    // pointless.
    if (got < limit) break;
  }
  if (got < rowBytes_) {
    // A row cut short still delivers the bytes it has; nothing follows it.
    ended_ = true;
    // After the swap, current_ still holds an older row, whose bytes are cleared behind a short
    // one.
    const std::int32_t clear = (capacity_ < rowBytes_ ? capacity_ : rowBytes_) - got;
    if (clear > 0) std::memset(current_ + got, 0, static_cast<std::size_t>(clear));
  }
  if (got == 0) return false;
  if (mode_ == kPng) {
    if (!UndoPng(type, got)) {
      ended_ = true;
      source->PredictorFailed(WarningCode::kStreamDecodeError, "unknown PNG predictor row type");
      return false;
    }
  } else {
    UndoTiff(got);
  }
  length_ = got;
  return true;
}

int Predictor::GetChar(PredictorSource* source) {
  if (position_ >= length_ && !NextRow(source)) return -1;
  return current_[position_++];
}

std::int32_t Predictor::Read(PredictorSource* source, std::uint8_t* buffer, std::int32_t n) {
  std::int32_t stored = 0;
  while (stored < n) {
    if (position_ >= length_ && !NextRow(source)) break;
    std::int32_t take = length_ - position_;
    if (take > n - stored) take = n - stored;
    // A null buffer skips the bytes, which still count as read.
    if (buffer != nullptr)
      std::memcpy(buffer + stored, current_ + position_, static_cast<std::size_t>(take));
    position_ += take;
    stored += take;
  }
  return stored;
}
