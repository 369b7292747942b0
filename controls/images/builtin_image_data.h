// The constant bytes behind the built-in pictures: the raw pictures' text
// headers and RGB rows (builtin_image_art.cpp) and the two JPEG files
// (builtin_image_jpeg.cpp, written by make_jpegs.py).
#pragma once

#include <cstdint>

namespace builtin_image_data {

// One picture's bytes: its text header and, for a raw picture, rows of
// width x 3 bytes (red, green, blue) from the top. A JPEG picture has no rows
// here; its file is one of the arrays below.
struct Source {
  const char* header;  // "width,height,3,8>"; the terminator is not read
  std::uint32_t headerSize;
  const std::uint8_t* rows;  // null for a JPEG picture
  std::uint32_t rowsSize;
};

// The 41 pictures in index order; constant data, ready before any code runs.
inline constexpr int kCount = 41;
extern const Source kSources[kCount];

extern const unsigned char kSplashJpeg[];
extern const std::uint32_t kSplashJpegSize;
extern const unsigned char kLogoJpeg[];
extern const std::uint32_t kLogoJpegSize;

}  // namespace builtin_image_data
