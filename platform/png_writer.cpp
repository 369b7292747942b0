/*
 * Streams rows of RGB pixels into a PNG through zlib, holding one row and one output chunk in
 * memory. WritePng adapts a pixel array to a row source and hands it to WritePngRows, which checks
 * the arguments and writes signature, header, image data and end chunk in that order. Each step
 * runs only if the one before succeeded, and the combined result goes back to WriteFileReplacing.
 */
#include "platform/png_writer.h"

#include "platform/file_replace.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace winhost {

namespace {

void Put32(std::vector<std::uint8_t>* out, std::uint32_t v) {
  out->push_back(static_cast<std::uint8_t>(v >> 24));
  out->push_back(static_cast<std::uint8_t>(v >> 16));
  out->push_back(static_cast<std::uint8_t>(v >> 8));
  out->push_back(static_cast<std::uint8_t>(v));
}

// The length counts the data alone, while the checksum covers type and data. `type` must have at
// least four characters.
bool WriteChunk(std::FILE* f, const char* type, const std::uint8_t* data, std::size_t n) {
  std::vector<std::uint8_t> head;
  Put32(&head, static_cast<std::uint32_t>(n));
  head.insert(head.end(), type, type + 4);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  // An empty chunk has null data, for which crc32 would return its starting value and lose the
  // checksum of the type.
  if (n != 0) crc = crc32(crc, data, static_cast<uInt>(n));
  std::vector<std::uint8_t> tail;
  Put32(&tail, static_cast<std::uint32_t>(crc));
  return std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
         (n == 0 || std::fwrite(data, 1, n, f) == n) &&
         std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
}

// The rows as one zlib stream, in IDAT chunks of up to 1 MB.
bool WriteImageData(std::FILE* f, int width, int height, const PngRowSource& source, int level) {
  z_stream z = {};
  if (deflateInit(&z, level) != Z_OK) return false;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3 + 1);
  std::vector<std::uint8_t> chunk(1 << 20);
  bool ok = true;
  z.next_out = chunk.data();
  z.avail_out = static_cast<uInt>(chunk.size());
  const auto flush = [&](bool all) {
    // A chunk goes out when full, or at the end if it holds anything, so no empty IDAT is written.
    if (z.avail_out == 0 || (all && z.avail_out < chunk.size())) {
      ok = ok && WriteChunk(f, "IDAT", chunk.data(), chunk.size() - z.avail_out);
      z.next_out = chunk.data();
      z.avail_out = static_cast<uInt>(chunk.size());
    }
  };
  // One pass more than there are rows: the extra one supplies no input and only finishes the
  // stream.
  for (int y = 0; y <= height && ok; ++y) {
    const bool last = y == height;
    if (!last) {
      row[0] = 0;  // filter type none
      if (!source(y, row.data() + 1)) {
        ok = false;
        break;
      }
      z.next_in = row.data();
      z.avail_in = static_cast<uInt>(row.size());
    }
    for (;;) {
      const int r = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      if (r == Z_STREAM_ERROR) {
        ok = false;
        break;
      }
      flush(false);
      // A row is done when its input is used up, though zlib may still hold output for later
      // calls. The stream is done only at Z_STREAM_END, which can take several full chunks.
      if (last ? r == Z_STREAM_END : z.avail_in == 0) break;
    }
  }
  if (ok) flush(true);
  deflateEnd(&z);
  return ok;
}

}  // namespace

bool WritePngRows(const std::string& path, int width, int height, const PngRowSource& row,
                  int level) {
  // Row bytes and the chunk sizes stay well inside 32 bits.
  if (width <= 0 || height <= 0 || width > (1 << 24) || !row) return false;
  if (level < Z_DEFAULT_COMPRESSION || level > Z_BEST_COMPRESSION) level = Z_DEFAULT_COMPRESSION;
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  Put32(&header, static_cast<std::uint32_t>(width));
  Put32(&header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  return WriteFileReplacing(path, [&](std::FILE* f) {
    return std::fwrite(kSignature, 1, 8, f) == 8 &&
           WriteChunk(f, "IHDR", header.data(), header.size()) &&
           WriteImageData(f, width, height, row, level) && WriteChunk(f, "IEND", nullptr, 0);
  });
}

bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
              int stride) {
  if (!pixels) return false;
  return WritePngRows(path, width, height, [&](int y, std::uint8_t* rgb) {
    // `stride` counts pixels, not bytes.
    const std::uint32_t* from = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      rgb[3 * x] = static_cast<std::uint8_t>(from[x] >> 16);
      rgb[3 * x + 1] = static_cast<std::uint8_t>(from[x] >> 8);
      rgb[3 * x + 2] = static_cast<std::uint8_t>(from[x]);
    }
    return true;
  });
}

}  // namespace winhost
