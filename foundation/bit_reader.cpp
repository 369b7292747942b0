/*
 * Cuts numbers of up to 15 bits from a byte stream, keeping a partly used byte between calls.
 */
#include "foundation/bit_reader.h"

void BitReader::Attach(InputStream* source) {
  source_ = source;
  if (source == nullptr) {
    ok_ = 0;
    return;
  }
  currentByte_ = 0;
  bitsUsed_ = 0;
  ok_ = source->IsOk();
  endFlag_ = ok_ == 0 ? 1 : 0;
}

int BitReader::ReadBits(int n) {
  if (n < 0 || n >= 16 || ok_ == 0 || endFlag_ != 0) return -1;
  int value = 0;
  while (n > 0) {
    if (bitsUsed_ == 0) {
      int c = source_->GetChar();
      if (c == -1) return -1;
      currentByte_ = static_cast<std::uint16_t>(c & 0xFF);
    }
    int available = 8 - bitsUsed_;
    int take = n < available ? n : available;
    // With 3 bits used and 4 wanted, 5 are available: shift right by 1, mask with 15.
    int bits = (currentByte_ >> (available - take)) & ((1 << take) - 1);
    value = (value << take) | bits;
    bitsUsed_ = (bitsUsed_ + take) & 7;
    n -= take;
  }
  return value;
}
