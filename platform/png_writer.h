// The program's one PNG writer: 8-bit RGB, for screens, rendered pages and
// test pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace winhost {

// Fills the width * 3 bytes of row y; false stops the writing as failed.
using PngRowSource = std::function<bool(int y, std::uint8_t* rgb)>;

// Compression levels as zlib counts them: -1 its default (6), 0 to 9.
constexpr int kPngDefaultLevel = -1;

// Writes the rows as they come, deflated at `level`, so a picture of any size
// needs one row of memory. The file is written beside `path` and renamed over
// it when complete; false on a bad size, a failed row or a write error (the
// old file, if any, is then left as it was).
bool WritePngRows(const std::string& path, int width, int height, const PngRowSource& row,
                  int level = kPngDefaultLevel);

// Writes 32-bit 0x00RRGGBB pixels as an RGB PNG file; false on a write error.
bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
              int stride);

}  // namespace winhost
