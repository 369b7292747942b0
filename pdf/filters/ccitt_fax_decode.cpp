/*
 * Decodes CCITT fax data into packed rows, one at a time and only when a caller asks for bytes.
 * GetChar and Read drain rowBytes_; once it is used up, NextRow decodes a row into codingLine_, a
 * list of the columns where the colour changes, lets AfterRow look for row and block ends, and has
 * FillRowBytes paint the pixels. Two-dimensional rows are coded against the row before, so rows
 * can only be decoded in order. Codes are found by peeking a fixed number of bits with LookBits,
 * indexing a table, and consuming only the code's own length with EatBits.
 */
#include "pdf/filters/ccitt_fax_decode.h"

#include <cstring>

#include "foundation/heap_handle.h"

namespace {

constinit HeapHandle CcittHeap(kHeapGeneral, 0);

// ---- code tables ----

struct Code {
  const char* bits;
  std::int16_t value;
};

enum Mode : std::int16_t {
  kPass = 1,
  kHorizontal,
  kV0,
  kVR1,
  kVR2,
  kVR3,
  kVL1,
  kVL2,
  kVL3,
};

constexpr Code kModeCodes[] = {
    {"0001", kPass},   {"001", kHorizontal}, {"1", kV0},       {"011", kVR1},     {"000011", kVR2},
    {"0000011", kVR3}, {"010", kVL1},        {"000010", kVL2}, {"0000010", kVL3},
};

constexpr Code kWhiteCodes[] = {
    // terminating codes
    {"00110101", 0},
    {"000111", 1},
    {"0111", 2},
    {"1000", 3},
    {"1011", 4},
    {"1100", 5},
    {"1110", 6},
    {"1111", 7},
    {"10011", 8},
    {"10100", 9},
    {"00111", 10},
    {"01000", 11},
    {"001000", 12},
    {"000011", 13},
    {"110100", 14},
    {"110101", 15},
    {"101010", 16},
    {"101011", 17},
    {"0100111", 18},
    {"0001100", 19},
    {"0001000", 20},
    {"0010111", 21},
    {"0000011", 22},
    {"0000100", 23},
    {"0101000", 24},
    {"0101011", 25},
    {"0010011", 26},
    {"0100100", 27},
    {"0011000", 28},
    {"00000010", 29},
    {"00000011", 30},
    {"00011010", 31},
    {"00011011", 32},
    {"00010010", 33},
    {"00010011", 34},
    {"00010100", 35},
    {"00010101", 36},
    {"00010110", 37},
    {"00010111", 38},
    {"00101000", 39},
    {"00101001", 40},
    {"00101010", 41},
    {"00101011", 42},
    {"00101100", 43},
    {"00101101", 44},
    {"00000100", 45},
    {"00000101", 46},
    {"00001010", 47},
    {"00001011", 48},
    {"01010010", 49},
    {"01010011", 50},
    {"01010100", 51},
    {"01010101", 52},
    {"00100100", 53},
    {"00100101", 54},
    {"01011000", 55},
    {"01011001", 56},
    {"01011010", 57},
    {"01011011", 58},
    {"01001010", 59},
    {"01001011", 60},
    {"00110010", 61},
    {"00110011", 62},
    {"00110100", 63},
    // make-up codes
    {"11011", 64},
    {"10010", 128},
    {"010111", 192},
    {"0110111", 256},
    {"00110110", 320},
    {"00110111", 384},
    {"01100100", 448},
    {"01100101", 512},
    {"01101000", 576},
    {"01100111", 640},
    {"011001100", 704},
    {"011001101", 768},
    {"011010010", 832},
    {"011010011", 896},
    {"011010100", 960},
    {"011010101", 1024},
    {"011010110", 1088},
    {"011010111", 1152},
    {"011011000", 1216},
    {"011011001", 1280},
    {"011011010", 1344},
    {"011011011", 1408},
    {"010011000", 1472},
    {"010011001", 1536},
    {"010011010", 1600},
    {"011000", 1664},
    {"010011011", 1728},
};

constexpr Code kBlackCodes[] = {
    // terminating codes
    {"0000110111", 0},
    {"010", 1},
    {"11", 2},
    {"10", 3},
    {"011", 4},
    {"0011", 5},
    {"0010", 6},
    {"00011", 7},
    {"000101", 8},
    {"000100", 9},
    {"0000100", 10},
    {"0000101", 11},
    {"0000111", 12},
    {"00000100", 13},
    {"00000111", 14},
    {"000011000", 15},
    {"0000010111", 16},
    {"0000011000", 17},
    {"0000001000", 18},
    {"00001100111", 19},
    {"00001101000", 20},
    {"00001101100", 21},
    {"00000110111", 22},
    {"00000101000", 23},
    {"00000010111", 24},
    {"00000011000", 25},
    {"000011001010", 26},
    {"000011001011", 27},
    {"000011001100", 28},
    {"000011001101", 29},
    {"000001101000", 30},
    {"000001101001", 31},
    {"000001101010", 32},
    {"000001101011", 33},
    {"000011010010", 34},
    {"000011010011", 35},
    {"000011010100", 36},
    {"000011010101", 37},
    {"000011010110", 38},
    {"000011010111", 39},
    {"000001101100", 40},
    {"000001101101", 41},
    {"000011011010", 42},
    {"000011011011", 43},
    {"000001010100", 44},
    {"000001010101", 45},
    {"000001010110", 46},
    {"000001010111", 47},
    {"000001100100", 48},
    {"000001100101", 49},
    {"000001010010", 50},
    {"000001010011", 51},
    {"000000100100", 52},
    {"000000110111", 53},
    {"000000111000", 54},
    {"000000100111", 55},
    {"000000101000", 56},
    {"000001011000", 57},
    {"000001011001", 58},
    {"000000101011", 59},
    {"000000101100", 60},
    {"000001011010", 61},
    {"000001100110", 62},
    {"000001100111", 63},
    // make-up codes
    {"0000001111", 64},
    {"000011001000", 128},
    {"000011001001", 192},
    {"000001011011", 256},
    {"000000110011", 320},
    {"000000110100", 384},
    {"000000110101", 448},
    {"0000001101100", 512},
    {"0000001101101", 576},
    {"0000001001010", 640},
    {"0000001001011", 704},
    {"0000001001100", 768},
    {"0000001001101", 832},
    {"0000001110010", 896},
    {"0000001110011", 960},
    {"0000001110100", 1024},
    {"0000001110101", 1088},
    {"0000001110110", 1152},
    {"0000001110111", 1216},
    {"0000001010010", 1280},
    {"0000001010011", 1344},
    {"0000001010100", 1408},
    {"0000001010101", 1472},
    {"0000001011010", 1536},
    {"0000001011011", 1600},
    {"0000001100100", 1664},
    {"0000001100101", 1728},
};

// Additional make-up codes, the same for both colours.
constexpr Code kExtendedCodes[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

// Each width is the length of the longest code in its table. White needs 12 because of the
// extended codes; kWhiteCodes itself stops at 9 bits.
constexpr int kModeBits = 7;
constexpr int kWhiteBits = 12;
constexpr int kBlackBits = 13;
constexpr int kEndOfLine = 0x001;  // 000000000001

struct Slot {
  std::uint8_t length;  // 0: no code begins with these bits
  std::int16_t value;
};

struct Tables {
  Slot mode[1 << kModeBits];
  Slot white[1 << kWhiteBits];
  Slot black[1 << kBlackBits];
  bool consistent;
};

// Every slot whose leading bits are the code gets the code.
template <std::size_t N>
bool Fill(Slot* table, int width, const Code (&codes)[N]) {
  bool ok = true;
  for (const Code& code : codes) {
    int length = 0;
    int bits = 0;
    for (const char* p = code.bits; *p != 0; ++p) {
      bits = (bits << 1) | (*p == '1' ? 1 : 0);
      ++length;
    }
    // The free low bits are whatever follows the code, so one lookup finds it in any context. In
    // the 7-bit mode table "0001" leaves 3 free bits and fills slots 8 to 15.
    const int free = width - length;
    for (int suffix = 0; suffix < (1 << free); ++suffix) {
      Slot& slot = table[(bits << free) | suffix];
      // A slot already taken means that one code begins with another or that a code appears twice.
      if (slot.length != 0) ok = false;
      slot = Slot{static_cast<std::uint8_t>(length), code.value};
    }
  }
  return ok;
}

Tables BuildTables() {
  Tables t{};
  bool ok = Fill(t.mode, kModeBits, kModeCodes);
  // Fill stands left of && so that it runs even after an earlier conflict.
  ok = Fill(t.white, kWhiteBits, kWhiteCodes) && ok;
  ok = Fill(t.white, kWhiteBits, kExtendedCodes) && ok;
  ok = Fill(t.black, kBlackBits, kBlackCodes) && ok;
  ok = Fill(t.black, kBlackBits, kExtendedCodes) && ok;
  t.consistent = ok;
  return t;
}

const Tables& CodeTables() {
  static const Tables tables = BuildTables();
  return tables;
}

}  // namespace

bool CcittCodeTablesConsistent() { return CodeTables().consistent; }

// ---- construction and parameters ----

CcittFaxDecodeStream::CcittFaxDecodeStream(InputStream* source, FilterParamMap* params)
    : FilterStream(source, params) {
  if (ok_ == 0) return;
  rowCount_ = 0;
  ApplyParams();
}

CcittFaxDecodeStream::~CcittFaxDecodeStream() { Close(); }

void CcittFaxDecodeStream::FreeLines() {
  CcittHeap.Free(referenceLine_);
  CcittHeap.Free(codingLine_);
  CcittHeap.Free(rowBytes_);
  referenceLine_ = nullptr;
  codingLine_ = nullptr;
  rowBytes_ = nullptr;
  lineCapacity_ = 0;
}

void CcittFaxDecodeStream::Close() {
  FreeLines();
  ok_ = 0;
}

void CcittFaxDecodeStream::SetParams(FilterParamMap* params) {
  FilterStream::SetParams(params);
  // Replaces what the constructor applied: the buffers are allocated again for the new width and
  // the bit buffer is emptied, so bits already taken from the source would be lost.
  if (ok_ != 0) ApplyParams();
}

void CcittFaxDecodeStream::ApplyParams() {
  k_ = Param(u"/K", 0);
  columns_ = Param(u"/Columns", 1728);
  rows_ = Param(u"/Rows", 0);
  endOfLine_ = Param(u"/EndOfLine", 0) != 0 ? -1 : 0;
  byteAlign_ = Param(u"/EncodedByteAlign", 0) != 0 ? -1 : 0;
  endOfBlock_ = Param(u"/EndOfBlock", 1) != 0 ? -1 : 0;
  blackIs1_ = Param(u"/BlackIs1", 0) != 0 ? -1 : 0;
  damagedRows_ = Param(u"/DamagedRowsBeforeError", 0);

  FreeLines();
  if (columns_ < 1 || columns_ > kMaxColumns) {
    ok_ = 0;
    return;
  }
  // A row has at most Columns + 1 changing elements after entry 0; the
  // reference line adds two end marks.
  lineCapacity_ = columns_ + 4;
  const std::size_t lineBytes = sizeof(std::int32_t) * static_cast<std::size_t>(lineCapacity_);
  referenceLine_ = static_cast<std::int32_t*>(CcittHeap.Alloc(lineBytes));
  codingLine_ = static_cast<std::int32_t*>(CcittHeap.Alloc(lineBytes));
  rowLength_ = (columns_ + 7) / 8;
  rowBytes_ = static_cast<std::uint8_t*>(CcittHeap.Alloc(static_cast<std::size_t>(rowLength_)));
  if (referenceLine_ == nullptr || codingLine_ == nullptr || rowBytes_ == nullptr) {
    FreeLines();
    ok_ = 0;
    return;
  }

  // Start state: an all-white line above the first row. The data themselves
  // are looked at only when the first byte is asked for, so that parameters
  // arriving after construction find the input untouched.
  nextTwoDimensional_ = k_ < 0 ? -1 : 0;
  inputBits_ = 0;
  bitsHeld_ = 0;
  padBits_ = 0;
  // Entry 0 is column 0 and the first change lies at columns_, so no pixel is black.
  codingLine_[0] = 0;
  codingLine_[1] = columns_;
  referenceLine_[0] = 0;
  referenceLine_[1] = columns_;
  referenceLine_[2] = columns_;
  // Looks like a row already delivered, so the first read calls NextRow.
  rowPosition_ = rowLength_;
  end_ = 0;
  primed_ = false;
}

// ---- bit input ----

int CcittFaxDecodeStream::LookBits(int n) {
  // Bytes enter at the low end of inputBits_ and are used from the high end, so padding lies below
  // the real bits. With 5 real bits left, a request for 12 adds one zero byte: 13 bits are held, 8
  // of them padding, and the result is the 5 bits followed by 7 zeros.
  while (bitsHeld_ < n) {
    int c = -1;
    if (!sourceEnded_) {
      c = source_->GetChar();
      if (c == -1) sourceEnded_ = true;
    }
    if (c == -1) {
      // Equal counts mean that only padding is held. This also stops callers that loop, such as
      // TakeEndOfLine on trailing zeros.
      if (bitsHeld_ == padBits_) return -1;
      c = 0;
      padBits_ += 8;
    }
    inputBits_ = (inputBits_ << 8) | static_cast<std::uint64_t>(c);
    bitsHeld_ += 8;
  }
  if (bitsHeld_ == padBits_) return -1;
  return static_cast<int>((inputBits_ >> (bitsHeld_ - n)) & ((1u << n) - 1));
}

void CcittFaxDecodeStream::EatBits(int n) {
  // A code may reach into the padding, so padBits_ is cut back to what is still held. With 13 held
  // and 8 of them padding, eating 7 leaves 6, all padding, and the next LookBits answers -1.
  bitsHeld_ -= n;
  if (bitsHeld_ < 0) bitsHeld_ = 0;
  if (padBits_ > bitsHeld_) padBits_ = bitsHeld_;
}

std::int32_t CcittFaxDecodeStream::ReadRun(bool white) {
  const Tables& t = CodeTables();
  const int width = white ? kWhiteBits : kBlackBits;
  const Slot* table = white ? t.white : t.black;
  // Adds make-up codes, which are multiples of 64, until a code below 64 ends the run. A white run
  // of 200 is 010111 for 192 and then 10011 for 8; a run of exactly 64 still needs the code for 0
  // after it.
  std::int32_t run = 0;
  for (;;) {
    const int bits = LookBits(width);
    if (bits == -1) return -1;
    const Slot& slot = table[bits];
    if (slot.length == 0) return -1;  // no such code (an end-of-line included)
    EatBits(slot.length);
    // Runs beyond any row are cut; the caller clamps to the row.
    if (run < (1 << 24)) run += slot.value;
    if (slot.value < 64) return run;
  }
}

bool CcittFaxDecodeStream::TakeEndOfLine() {
  for (;;) {
    // Drops one zero bit at a time until the window holds eleven zeros and a 1: with 15 zeros
    // before the 1, four bits go before the code matches. Zeros skipped on the way stay skipped
    // even when the answer is false.
    const int bits = LookBits(12);
    if (bits == kEndOfLine) {
      EatBits(12);
      return true;
    }
    // Twelve zero bits begin no code of a row: they are fill before an
    // end-of-line code (or padding at the end of the data).
    if (bits != 0) return false;
    EatBits(1);
  }
}

void CcittFaxDecodeStream::ReadTagBit() {
  // A 1 bit announces a one-dimensional row, a 0 bit a two-dimensional one. Without data the flag
  // keeps its value, and the row decoder meets the end itself.
  const int bit = LookBits(1);
  if (bit == -1) return;
  EatBits(1);
  nextTwoDimensional_ = bit == 0 ? -1 : 0;
}

void CcittFaxDecodeStream::Prime() {
  primed_ = true;
  // The opening end-of-line code is optional, so its absence is no error. The tag bit follows it
  // and must be read second.
  TakeEndOfLine();
  if (k_ > 0) ReadTagBit();
}

// ---- rows ----

bool CcittFaxDecodeStream::DecodeTwoDimensional() {
  // Even entries of both lines start white runs and odd entries black ones, so the parity of a0
  // gives the current colour. b1 indexes the reference change that the next vertical code refers
  // to; it has the opposite parity to a0 and is searched in steps of two to keep it.
  const std::int32_t columns = columns_;
  const std::int32_t maxIndex = columns + 1;
  std::int32_t* ref = referenceLine_;
  std::int32_t* line = codingLine_;

  // The previous row becomes the reference line, ended by Columns twice.
  std::int32_t n = 0;
  // The copy has to come before line[0] is overwritten, since codingLine_ still holds the previous
  // row. The two end marks let b1 + 1 be read, and b1 step by two, without leaving the entries
  // that were set.
  for (std::int32_t i = 0; line[i] < columns && n < lineCapacity_ - 2; ++i) ref[n++] = line[i];
  ref[n] = columns;
  ref[n + 1] = columns;

  std::int32_t b1 = 1;
  std::int32_t a0 = 0;     // line index of the last changing element
  std::int32_t a0pos = 0;  // where coding continues
  line[0] = 0;
  const Tables& t = CodeTables();
  auto advanceB1 = [&] {
    while (ref[b1] <= line[a0] && ref[b1] < columns) b1 += 2;
  };
  auto clamp = [columns](std::int64_t v) {
    return static_cast<std::int32_t>(v > columns ? columns : v);
  };

  while (line[a0] < columns) {
    const int bits = LookBits(kModeBits);
    if (bits == -1) return false;
    const Slot& slot = t.mode[bits];
    if (slot.length == 0) return false;
    EatBits(slot.length);
    switch (slot.value) {
      case kPass:
        // Pass mode moves the coding position to the end of a reference run without a colour
        // change, so no entry is written. Only a0pos runs ahead of line[a0], and a following
        // horizontal code counts from there.
        if (ref[b1] < columns) {
          a0pos = ref[b1 + 1];
          b1 += 2;
        }
        break;
      case kHorizontal: {
        const bool white = (a0 & 1) == 0;
        const std::int32_t r1 = ReadRun(white);
        if (r1 < 0) return false;
        const std::int32_t r2 = ReadRun(!white);
        if (r2 < 0) return false;
        // Runs of length 0 add entries without moving along the row, so the index needs its own
        // limit besides the column.
        if (a0 + 2 > maxIndex) return false;
        // With a0pos 10, runs of 5 and 3 in a 16-column row give 15 and 16, the second cut at the
        // row's end.
        const std::int32_t c1 = clamp(std::int64_t{a0pos} + r1);
        const std::int32_t c2 = clamp(std::int64_t{c1} + r2);
        if (c1 < line[a0]) return false;
        line[a0 + 1] = c1;
        line[a0 + 2] = c2;
        a0 += 2;
        a0pos = c2;
        advanceB1();
        break;
      }
      default: {
        std::int32_t delta = 0;
        switch (slot.value) {
          case kVR1:
            delta = 1;
            break;
          case kVR2:
            delta = 2;
            break;
          case kVR3:
            delta = 3;
            break;
          case kVL1:
            delta = -1;
            break;
          case kVL2:
            delta = -2;
            break;
          case kVL3:
            delta = -3;
            break;
          default:
            break;
        }
        if (a0 + 1 > maxIndex) return false;
        const std::int64_t position = std::int64_t{ref[b1]} + delta;
        // Changing elements never go back along the row.
        if (position < line[a0]) return false;
        line[a0 + 1] = clamp(position);
        ++a0;
        a0pos = line[a0];
        // The colour has flipped, so b1 must change parity. After a shift to the left, the change
        // before b1 may still lie ahead: with reference changes 4, 10, 11 and b1 on 11, kVL3
        // writes 8 and the next b1 is 10, one entry back. Otherwise the search goes on from the
        // following entry. advanceB1 then passes changes that are not beyond the new position.
        if (delta < 0) {
          if (b1 > 0) --b1;
        } else if (ref[b1] < columns) {
          ++b1;
        }
        advanceB1();
        break;
      }
    }
  }
  return true;
}

bool CcittFaxDecodeStream::DecodeOneDimensional() {
  const std::int32_t columns = columns_;
  const std::int32_t maxIndex = columns + 1;
  std::int32_t* line = codingLine_;
  std::int32_t index = 0;
  line[0] = 0;
  bool white = true;
  // Runs alternate from white, so a row that begins black carries a white run of 0 first. In an
  // 8-column row, white 3 and black 5 give the entries 0, 3, 8.
  while (line[index] < columns) {
    const std::int32_t run = ReadRun(white);
    if (run < 0 || index + 1 > maxIndex) return false;
    const std::int64_t next = std::int64_t{line[index]} + run;
    line[index + 1] = static_cast<std::int32_t>(next > columns ? columns : next);
    ++index;
    white = !white;
  }
  return true;
}

void CcittFaxDecodeStream::AfterRow() {
  // Input arrives in whole bytes, so bitsHeld_ modulo 8 is the unread part of the current byte:
  // with 13 bits held, 5 are dropped.
  if (byteAlign_ != 0) EatBits(bitsHeld_ & 7);
  if (endOfBlock_ != 0) {
    if (TakeEndOfLine()) {
      if (k_ > 0) ReadTagBit();
      // A second end-of-line code in a row: the end-of-block pattern (T.6)
      // or the return to control (T.4); the data end here.
      if (TakeEndOfLine()) end_ = -1;
    } else if (LookBits(12) == -1) {
      // No real bit is left. Zero padding at the end of the data was already eaten by
      // TakeEndOfLine, so it is not taken for another row.
      end_ = -1;
    } else if (k_ > 0) {
      ReadTagBit();
    }
  } else {
    // NextRow raises rowCount_ only after this call, so the last of 10 rows arrives here with
    // rowCount_ 9. With rows_ 0 this branch sets no end, and decoding goes on until a row fails.
    if (rows_ > 0 && rowCount_ >= rows_ - 1) {
      end_ = -1;
    } else {
      TakeEndOfLine();
      if (k_ > 0) ReadTagBit();
    }
  }
}

void CcittFaxDecodeStream::FillRowBytes() {
  // 1 bits for white, 0 for black; bits past the row's last pixel are 0.
  std::uint8_t* out = rowBytes_;
  std::memset(out, 0, static_cast<std::size_t>(rowLength_));
  const std::int32_t columns = columns_;
  const std::int32_t* line = codingLine_;
  // White runs go from an even entry to the odd one after it. A run from 3 to 21 sets bits 3 to 7
  // one by one, fills byte 1 with 0xFF and sets bits 16 to 20, giving 1F FF F8.
  for (std::int32_t i = 0; line[i] < columns; i += 2) {
    const std::int32_t start = line[i];
    std::int32_t stop = line[i + 1];
    if (stop > columns) stop = columns;
    if (stop <= start) {
      if (line[i + 1] >= columns) break;
      continue;
    }
    std::int32_t x = start;
    while (x < stop && (x & 7) != 0) {
      out[x >> 3] = static_cast<std::uint8_t>(out[x >> 3] | (0x80 >> (x & 7)));
      ++x;
    }
    if (stop - x >= 8) {
      const std::int32_t whole = (stop - x) >> 3;
      std::memset(out + (x >> 3), 0xFF, static_cast<std::size_t>(whole));
      x += whole << 3;
    }
    while (x < stop) {
      out[x >> 3] = static_cast<std::uint8_t>(out[x >> 3] | (0x80 >> (x & 7)));
      ++x;
    }
    // Entries after the one that reaches columns are left from earlier rows or were never set, so
    // the loop must not step past it.
    if (line[i + 1] >= columns) break;
  }
  if (blackIs1_ != 0) {
    for (std::int32_t i = 0; i < rowLength_; ++i) out[i] = static_cast<std::uint8_t>(~out[i]);
  }
}

bool CcittFaxDecodeStream::NextRow() {
  if (!primed_) Prime();
  // AfterRow may have set end_ while the last good row was still to be delivered; delivery stops
  // only here, when another row is wanted.
  if (end_ != 0) return false;
  const bool ok = nextTwoDimensional_ != 0 ? DecodeTwoDimensional() : DecodeOneDimensional();
  if (!ok) {
    // The row in hand is dropped and nothing follows it.
    end_ = -1;
    codingLine_[0] = columns_;
    return false;
  }
  AfterRow();
  FillRowBytes();
  ++rowCount_;
  rowPosition_ = 0;
  return true;
}

// ---- delivery ----

int CcittFaxDecodeStream::GetChar() {
  if (ok_ == 0) return -1;
  int byte;
  if (TakePushedBack(&byte)) return byte;
  if (rowPosition_ >= rowLength_ && !NextRow()) return -1;
  return rowBytes_[rowPosition_++];
}

std::int32_t CcittFaxDecodeStream::Read(void* buffer, std::int32_t n) {
  if (ok_ == 0 || n <= 0) return 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int32_t stored = TakePushedBackInto(out);
  while (stored < n) {
    // Copies at most to the end of the row in each pass. With 216-byte rows, 200 bytes of one
    // delivered and n 100, it takes 16 and then 84 from the next. A null buffer drops the bytes
    // but still counts them.
    if (rowPosition_ >= rowLength_ && !NextRow()) break;
    std::int32_t take = rowLength_ - rowPosition_;
    if (take > n - stored) take = n - stored;
    if (out != nullptr)
      std::memcpy(out + stored, rowBytes_ + rowPosition_, static_cast<std::size_t>(take));
    rowPosition_ += take;
    stored += take;
  }
  return stored;
}

int CcittFaxDecodeStream::AtEnd() {
  if (ok_ == 0) return 1;
  if (pushedBack_ != 0) return 0;
  // end_ alone is not enough, because the last row may still be waiting in rowBytes_.
  return (end_ != 0 && rowPosition_ >= rowLength_) ? 1 : 0;
}
