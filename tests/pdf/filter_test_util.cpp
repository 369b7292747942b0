/*
 * Supplies the decoder tests with encoded input and with ways to read and compare output. The
 * encoders are written to be undone by the decoders: LZW, PNG and TIFF prediction are worked out
 * here, while Deflate comes from zlib. Predicted bytes can be fed to Deflate or LzwEncode to form
 * a complete filter input. The drain functions collect what a stream yields, SameBytes reports
 * where two results part, and qpdf can serve as an independent decoder when it is installed.
 */
#include "filter_test_util.h"

#include <zlib.h>

namespace filtertest {

std::string DrainByChar(InputStream* s, std::size_t limit) {
  std::string out;
  while (out.size() < limit) {
    // Kept as an int until the test for -1, because as a char the byte FF could look like the end.
    int c = s->GetChar();
    if (c == -1) break;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// Reads pieces until a call gives nothing; a short piece does not end it. The limit is checked
// only between reads, so a limit of 10 with pieces of 4 can return 12 bytes. The piece must be
// greater than 0.
std::string DrainByRead(InputStream* s, std::int32_t piece, std::size_t limit) {
  std::string out;
  std::vector<char> buffer(static_cast<std::size_t>(piece));
  while (out.size() < limit) {
    std::int32_t got = s->Read(buffer.data(), piece);
    if (got <= 0) break;
    out.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return out;
}

// The caller owns the new map until it hands it to a decoder. If a key is listed twice, the later
// value stays.
FilterParamMap* Params(std::initializer_list<std::pair<const char16_t*, std::int32_t>> entries) {
  auto* map = new FilterParamMap();
  for (const auto& [key, value] : entries) map->Set(key, value);
  return map;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that bytes from 80 up do not give a negative index into the digits.
  for (unsigned char c : bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Skips everything that is not a hex digit, even between the two digits of a byte, so "4 1" gives
// 41. A digit left over at the end is dropped: "414" also gives 41.
std::string FromHex(const std::string& hex) {
  std::string out;
  int high = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

std::string Deflate(const std::string& data, int level) {
  // compressBound is the upper limit for the output. compress2 then stores the real length in
  // size, and the string is cut to it.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), level);
  out.resize(size);
  return out;
}

}  // namespace filtertest

#include <map>

namespace filtertest {

namespace {

// Packs codes of varying width into bytes, highest bit first. Between calls fewer than 8 bits wait
// in acc_. Put(256, 9) writes 80 and leaves one zero bit, which Flush turns into 00.
class BitWriter {
 public:
  void Put(int code, int width) {
    for (int i = width - 1; i >= 0; --i) {
      acc_ = (acc_ << 1) | ((code >> i) & 1);
      if (++bits_ == 8) {
        out.push_back(static_cast<char>(acc_));
        acc_ = 0;
        bits_ = 0;
      }
    }
  }
  void Flush() {
    // Fills the last byte with zero bits on the right; at a byte boundary nothing is added.
    if (bits_ > 0) out.push_back(static_cast<char>(acc_ << (8 - bits_)));
    acc_ = 0;
    bits_ = 0;
  }
  std::string out;

 private:
  unsigned acc_ = 0;
  int bits_ = 0;
};

}  // namespace

// Codes 0 to 255 are single bytes, 256 clears the table, 257 ends the data and new strings start
// at 258. "aaa" with a leading clear gives 256, 97, 258, 257, where 258 is used before the reader
// has completed that entry.
std::string LzwEncode(const std::string& data, bool early, bool clearWhenFull, bool leadingClear) {
  BitWriter w;
  std::map<std::string, int> table;
  int next = 258;
  // The width is the one the reader will use: its table runs one entry
  // behind the writer's, so the writer follows the reader's steps.
  int readerNext = 258;
  int readerWidth = 9;
  bool readerFirst = true;
  auto emit = [&](int code) {
    // Written at the current width first, because a change of width takes effect only for the next
    // code. A clear is thus still sent at the old width.
    w.Put(code, readerWidth);
    if (code == 256) {
      readerNext = 258;
      readerWidth = 9;
      readerFirst = true;
      return;
    }
    // The first code after a clear has no predecessor, so the reader adds no entry for it.
    if (readerFirst) {
      readerFirst = false;
      return;
    }
    if (readerNext < 4096) ++readerNext;
    // The early form widens one entry sooner. The change from 9 to 10 bits comes after 254 codes
    // since the clear when early, and after 255 otherwise.
    if (readerWidth < 12 && readerNext + (early ? 1 : 0) >= (1 << readerWidth)) ++readerWidth;
  };
  auto reset = [&] {
    table.clear();
    for (int i = 0; i < 256; ++i) table[std::string(1, static_cast<char>(i))] = i;
    next = 258;
  };
  reset();
  if (leadingClear) emit(256);
  std::string current;
  for (char c : data) {
    std::string extended = current + c;
    if (table.count(extended) != 0) {
      current = extended;
      continue;
    }
    emit(table[current]);
    // A full table stays as it is, and the coding goes on with the strings it has.
    if (next < 4096) table[extended] = next++;
    if (clearWhenFull && next >= 4093) {
      emit(256);
      reset();
    }
    // One byte is always in the table, even just after a reset, so the lookup in emit finds a real
    // code.
    current = std::string(1, c);
  }
  if (!current.empty()) emit(table[current]);
  w.Put(257, readerWidth);
  w.Flush();
  return w.out;
}

// Puts the type byte before each row, so a row grows by one byte. Types are used in turn and must
// not be empty; a rest shorter than a row is left out. Differences wrap at 256: 5 after 10 with
// type 1 becomes 251.
std::string PngPredict(const std::string& raw, int rowBytes, int pixelBytes,
                       const std::vector<int>& types) {
  std::string out;
  std::string previous(static_cast<std::size_t>(rowBytes), '\0');
  const std::size_t rows = raw.size() / static_cast<std::size_t>(rowBytes);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::string row = raw.substr(r * rowBytes, rowBytes);
    const int type = types[r % types.size()];
    out.push_back(static_cast<char>(type));
    for (int i = 0; i < rowBytes; ++i) {
      const int x = static_cast<unsigned char>(row[i]);
      const int a = i >= pixelBytes ? static_cast<unsigned char>(row[i - pixelBytes]) : 0;
      const int b = static_cast<unsigned char>(previous[i]);
      const int c = i >= pixelBytes ? static_cast<unsigned char>(previous[i - pixelBytes]) : 0;
      int predicted = 0;
      switch (type) {
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4: {
          // The neighbour closest to a + b - c wins, and ties go to a, then b. With a = 10, b = 20
          // and c = 15 the estimate is 15, so c is taken.
          const int p = a + b - c;
          const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          break;
        }
        default:
          break;
      }
      out.push_back(static_cast<char>((x - predicted) & 0xFF));
    }
    // The next row is predicted from the raw bytes, since those are what a decoder has restored by
    // then.
    previous = row;
  }
  return out;
}

std::string TiffPredict(const std::string& raw, int columns, int colors, int bits) {
  const int rowBytes = (columns * colors * bits + 7) / 8;
  const int samples = columns * colors;
  const unsigned mask = bits == 16 ? 0xFFFF : (1u << bits) - 1;
  std::string out = raw;
  const std::size_t rows = raw.size() / static_cast<std::size_t>(rowBytes);
  for (std::size_t r = 0; r < rows; ++r) {
    auto* row = reinterpret_cast<unsigned char*>(&out[r * rowBytes]);
    auto get = [&](int i) -> unsigned {
      if (bits == 16) return (unsigned{row[2 * i]} << 8) | row[2 * i + 1];
      if (bits == 8) return row[i];
      const int bit = i * bits;
      // Samples are packed from the high bit down. With 2 bits, sample 1 starts at bit 2 and is
      // shifted by 8 - 2 - 2 = 4. This needs samples that do not cross a byte.
      return (row[bit / 8] >> (8 - bits - bit % 8)) & mask;
    };
    auto set = [&](int i, unsigned v) {
      if (bits == 16) {
        row[2 * i] = static_cast<unsigned char>(v >> 8);
        row[2 * i + 1] = static_cast<unsigned char>(v);
      } else if (bits == 8) {
        row[i] = static_cast<unsigned char>(v);
      } else {
        const int bit = i * bits;
        const int shift = 8 - bits - bit % 8;
        // Clears only this sample's bits, so its neighbours in the byte survive.
        row[bit / 8] = static_cast<unsigned char>((row[bit / 8] & ~(mask << shift)) | (v << shift));
      }
    };
    // Goes from right to left so that the sample being subtracted is still raw. With one colour,
    // 10 12 15 becomes 10 2 3. The first pixel has no left neighbour and stays.
    for (int i = samples - 1; i >= colors; --i) set(i, (get(i) - get(i - colors)) & mask);
  }
  return out;
}

}  // namespace filtertest

#include "tests/support/test_support.h"

namespace filtertest {

// False means either that qpdf is not installed or that the command failed, so a caller who needs
// to tell them apart must check for the program first.
bool QpdfStreamData(const std::string& pdf, int object, bool decoded, std::string* out) {
  if (!testsupport::HaveProgram("qpdf")) return false;
  const std::string command = "qpdf --show-object=" + std::to_string(object) +
                              (decoded ? " --filtered-stream-data '" : " --raw-stream-data '") +
                              pdf + "'";
  return testsupport::RunCommand(command, out) == 0;
}

}  // namespace filtertest

namespace filtertest {

::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // Stops at the first difference or at the end of the shorter string. For "ab" against "abc" the
  // message names position 2 and "end vs 99".
  std::size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  auto at = [](const std::string& s, std::size_t i) {
    return i < s.size() ? std::to_string(static_cast<unsigned char>(s[i])) : std::string("end");
  };
  return ::testing::AssertionFailure() << "got " << actual.size() << " bytes, expected "
                                       << expected.size() << "; first difference at " << i << " ("
                                       << at(actual, i) << " vs " << at(expected, i) << ")";
}

}  // namespace filtertest
