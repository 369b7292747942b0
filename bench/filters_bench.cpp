// Throughput of the stream decoders on the data a page usually carries:
// Flate content streams (read in blocks and byte by byte), LZW, and a
// Group 4 fax page.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "foundation/string_input_stream.h"
#include "pdf/filters/ccitt_fax_decode.h"
#include "pdf/filters/flate_decode.h"
#include "pdf/filters/lzw_decode.h"

namespace {

std::string ContentLike(std::size_t n) {
  std::string s;
  // The fixed seed makes the text the same in every run, so timings stay comparable. The unsigned
  // arithmetic wraps on overflow by definition.
  unsigned x = 1;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    s += std::to_string((x >> 16) % 600) + " " + std::to_string((x >> 8) % 800) + " m\n";
    // The low three bits of x step through all eight values in turn, so a text line follows every
    // eighth "m" line, the first one after line eight.
    if ((x & 7) == 0) s += "BT /F1 12 Tf (Some text on the page) Tj ET\n";
  }
  // The loop overshoots by part of a line; cutting back gives exactly n bytes, which the byte
  // rates below rely on.
  s.resize(n);
  return s;
}

const std::string& Compressed() {
  // Built on the first call and then shared by both Flate benchmarks. They call this before their
  // loops, so compression is not timed.
  static const std::string z = [] {
    const std::string data = ContentLike(1 << 20);
    // size goes in as the worst-case capacity and compress2 overwrites it with the real length, to
    // which the buffer is then cut.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 6);
    out.resize(size);
    return out;
  }();
  return z;
}

void BM_FlateRead(benchmark::State& state) {
  const std::string& z = Compressed();
  std::vector<char> buffer(4096);
  for (auto _ : state) {
    // Reading uses up the stream, so each iteration needs a new source and decoder. The decoder is
    // declared second and is therefore destroyed before the source it points to.
    MemoryStream source(z.data(), static_cast<std::uint32_t>(z.size()));
    FlateDecodeStream decoder(&source, nullptr, 0);
    std::int64_t total = 0;
    for (std::int32_t got; (got = decoder.Read(buffer.data(), 4096)) > 0;) total += got;
    benchmark::DoNotOptimize(total);
  }
  // The rate counts decoded bytes (1 MB per iteration), not compressed ones.
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_FlateRead);

void BM_FlateGetChar(benchmark::State& state) {
  const std::string& z = Compressed();
  for (auto _ : state) {
    MemoryStream source(z.data(), static_cast<std::uint32_t>(z.size()));
    FlateDecodeStream decoder(&source, nullptr, 0);
    std::int64_t total = 0;
    while (decoder.GetChar() != -1) ++total;
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_FlateGetChar);

// LZW with a clear code every 3000 codes, 9- to 12-bit codes.
const std::string& LzwData(std::size_t* plain) {
  // Filled by the initialiser of codes on the first call. Later calls skip that initialiser but
  // still hand out the stored size.
  static std::size_t plainSize = 0;
  static const std::string codes = [] {
    const std::string data = ContentLike(1 << 19);
    plainSize = data.size();
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    // Packs codes with the highest bit first. Code 256 in 9 bits is 100000000: byte 0x80 goes out
    // and one 0 bit waits for the next code. At most 7 waiting bits plus 12 new ones matter, so
    // acc is wide enough; older bits above them are dropped by the cast.
    auto put = [&](int code, int width) {
      acc = (acc << width) | static_cast<unsigned>(code);
      bits += width;
      while (bits >= 8) {
        out.push_back(static_cast<char>(acc >> (bits - 8)));
        bits -= 8;
      }
    };
    // Literal codes only (each byte its own code): simple and decodable.
    std::size_t i = 0;
    int width = 9;
    while (i < data.size()) {
      put(256, width);  // the clear code goes out at the width in force
      // Mirrors the decoder's next free table entry: 256 is the clear code and 257 the end code,
      // so entries start at 258.
      int next = 258;
      width = 9;
      bool first = true;
      for (int n = 0; n < 3000 && i < data.size(); ++n, ++i) {
        put(static_cast<unsigned char>(data[i]), width);
        // The first code after a clear has no predecessor to form an entry with, so the table
        // grows only from the second code on.
        if (!first && next < 4096) ++next;
        first = false;
        // The width grows one entry early. next reaches 511 after the 254th literal of a block, so
        // the 255th is written with 10 bits; the later steps come at 1023 and 2047. An encoder out
        // of step with the decoder here would garble all that follows.
        if (width < 12 && next + 1 >= (1 << width)) ++width;
      }
    }
    put(257, width);
    // The leftover bits move to the top of the last byte, with zeros filling the rest.
    if (bits > 0) out.push_back(static_cast<char>(acc << (8 - bits)));
    return out;
  }();
  *plain = plainSize;
  return codes;
}

void BM_LzwRead(benchmark::State& state) {
  std::size_t plain = 0;
  const std::string& codes = LzwData(&plain);
  std::vector<char> buffer(4096);
  for (auto _ : state) {
    MemoryStream source(codes.data(), static_cast<std::uint32_t>(codes.size()));
    LzwDecodeStream decoder(&source, nullptr);
    std::int64_t total = 0;
    for (std::int32_t got; (got = decoder.Read(buffer.data(), 4096)) > 0;) total += got;
    // Guards the measurement: a decoder that stopped early would otherwise look fast.
    if (total != static_cast<std::int64_t>(plain)) state.SkipWithError("LZW data ended early");
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(plain));
}
BENCHMARK(BM_LzwRead);

// A Group 4 page of 2480 x 3504 white rows: one V0 code per row, then the
// end-of-block pattern.
void BM_CcittG4Page(benchmark::State& state) {
  // V0 is a single 1 bit, so 3504 rows take 438 bytes of 0xFF.
  std::string data(3504 / 8, '\xFF');
  // The explicit length is needed because the pattern begins with a zero byte, which would end a C
  // string at once.
  data += std::string("\x00\x10\x01", 3);
  // One decoded row: 2480 pixels at 8 to the byte are 310 bytes, so each Read asks for a single
  // row.
  std::vector<char> buffer(310);
  for (auto _ : state) {
    MemoryStream source(data.data(), static_cast<std::uint32_t>(data.size()));
    CcittFaxDecodeStream decoder(&source, nullptr);
    FilterParamMap* params = new FilterParamMap();
    // A negative /K selects Group 4. The column count has to be given because the format's default
    // width is 1728.
    params->Set(u"/K", -1);
    params->Set(u"/Columns", 2480);
    decoder.SetParams(params);
    std::int64_t total = 0;
    for (std::int32_t got; (got = decoder.Read(buffer.data(), 310)) > 0;) total += got;
    if (total != 310 * 3504) state.SkipWithError("fax page ended early");
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * 310 * 3504);
}
BENCHMARK(BM_CcittG4Page);

}  // namespace
