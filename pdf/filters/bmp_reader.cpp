/*
 * Turns an uncompressed BMP file into rows of red, green, blue bytes. Rewind must come first: it
 * checks the headers, loads the palette and, below 24 bits per pixel, creates the bit reader from
 * which ReadRow takes palette indices. 24-bit rows are read straight from the source and only
 * reordered. A bad header or a short read of pixels sets error_, after which ReadRow refuses and
 * AtEnd reports the end.
 */
#include "pdf/filters/bmp_reader.h"

#include <cstring>

#include "foundation/heap_handle.h"

namespace {

constinit HeapHandle BmpHeap(kHeapGeneral, 0);

// Puts the value together byte by byte, lowest first, so neither the machine's byte order nor the
// alignment of p matters: 36 00 00 00 gives 54.
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

BmpDecodeStream::BmpDecodeStream(InputStream* source, FilterParamMap* params)
    : ImageDecodeStream(source, params) {}

BmpDecodeStream::~BmpDecodeStream() { Close(); }

void BmpDecodeStream::Close() {
  // ok_ also marks the closed state, so the destructor's call after an explicit Close does
  // nothing.
  if (ok_ == 0) return;
  BmpHeap.Free(palette_);
  palette_ = nullptr;
  delete bitReader_;
  bitReader_ = nullptr;
  ok_ = 0;
}

std::int16_t BmpDecodeStream::Rewind() {
  if (started_ != 0) return -1;
  if (ok_ == 0) return 0;
  source_->Rewind();
  if (ReadHeader() == 0) {
    error_ = -1;
    return 0;
  }
  // The bit reader is made only after ReadHeader, because it has to begin at the first pixel byte.
  if (bits_ < 24) {
    bitReader_ = new BitReader(source_);
    ok_ = (bitReader_ != nullptr && bitReader_->Ok() != 0) ? -1 : 0;
    if (ok_ == 0) return 0;
  }
  error_ = 0;
  started_ = -1;
  return -1;
}

int BmpDecodeStream::ReadHeader() {
  std::uint8_t file[14];
  if (source_->Read(file, 14) != 14) return 0;
  if (Le32(file + 2) != source_->Size()) return 0;
  const std::uint32_t dataOffset = Le32(file + 10);

  std::uint8_t info[40];
  if (source_->Read(info, 40) != 40) return 0;
  if (Le32(info) != 40) return 0;
  const auto width = static_cast<std::int32_t>(Le32(info + 4));
  const auto height = static_cast<std::int32_t>(Le32(info + 8));
  const std::int32_t bits = Le16(info + 14);
  if (Le32(info + 16) != 0) return 0;  // compressed
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 24) return 0;
  // Sizes whose rows or whole picture would not fit the readers' arithmetic
  // are refused (a negative height is a top-down file).
  const std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
  if (!SizeAcceptable(width, rows)) return 0;
  width_ = width;
  height_ = height;
  bits_ = bits;

  std::uint32_t read = 14 + 40;
  if (bits < 24) {
    // The palette holds the colours used (all 2^bits when the count is 0 or
    // larger than that).
    const std::uint32_t full = 1u << bits;
    const std::uint32_t used = Le32(info + 32);
    paletteEntries_ = static_cast<std::int32_t>((used != 0 && used < full) ? used : full);
    // The table has room for every index the depth can carry, not only for the stored entries, and
    // starts zeroed. A 4-bit file with 10 colours gets 64 bytes and reads 40; pixels with index 10
    // to 15 come out black.
    const std::size_t bytes = 4 * static_cast<std::size_t>(full);
    palette_ = static_cast<std::uint8_t*>(BmpHeap.Alloc(bytes));
    if (palette_ == nullptr) return 0;
    std::memset(palette_, 0, bytes);
    const auto paletteBytes = static_cast<std::int32_t>(4 * paletteEntries_);
    if (source_->Read(palette_, paletteBytes) != paletteBytes) return 0;
    read += static_cast<std::uint32_t>(paletteBytes);
  }
  if (dataOffset < read) return 0;
  const std::uint32_t gap = dataOffset - read;
  if (gap > 0 && source_->Skip(static_cast<std::int32_t>(gap)) != static_cast<std::int32_t>(gap))
    return 0;
  return -1;
}

int BmpDecodeStream::ReadRow(std::uint8_t* buffer) {
  if (ok_ == 0 || started_ == 0 || error_ != 0 || buffer == nullptr) return 0;
  const std::int32_t width = width_;
  if (bits_ == 24) {
    const std::int32_t bytes = 3 * width;
    if (source_->Read(buffer, bytes) != bytes) {
      error_ = -1;
      return 0;
    }
    for (std::int32_t i = 0; i < bytes; i += 3) {
      const std::uint8_t blue = buffer[i];
      buffer[i] = buffer[i + 2];
      buffer[i + 2] = blue;
    }
    // Rows are stored in multiples of four bytes: 5 pixels take 15 bytes, rest is 3 and one byte
    // is skipped.
    const std::int32_t rest = bytes & 3;
    if (rest != 0) source_->Skip(4 - rest);
    return -1;
  }
  for (std::int32_t x = 0; x < width; ++x) {
    const int index = bitReader_->ReadBits(bits_);
    if (index == -1) {
      error_ = -1;
      return 0;
    }
    const std::uint8_t* entry = palette_ + 4 * index;
    buffer[3 * x] = entry[2];
    buffer[3 * x + 1] = entry[1];
    buffer[3 * x + 2] = entry[0];
  }
  // The rest of the row's last byte, then the padding to four bytes.
  const std::int64_t rowBits = std::int64_t{bits_} * width;
  // At 4 bits and 5 pixels a row has 20 bits: 4 spare bits finish the third byte, then one padding
  // byte makes four.
  const int spare = static_cast<int>((8 - rowBits % 8) % 8);
  if (spare != 0) bitReader_->ReadBits(spare);
  const std::int64_t rowBytes = (rowBits + 7) / 8;
  const int padding = static_cast<int>((4 - rowBytes % 4) % 4);
  for (int i = 0; i < padding; ++i) bitReader_->ReadBits(8);
  return -1;
}

int BmpDecodeStream::AtEnd() {
  if (error_ != 0) return 1;
  return source_ != nullptr && source_->AtEnd() != 0 ? 1 : 0;
}
