// Running tkdemo's self-test from a test: one page headless (its picture as
// pixels) or through SDL on an X server. A page's own checks go into a test
// file of its own (tests/tools/tkdemo_<page>_test.cpp) using these; the
// comparison of every page's SDL screenshot with its headless picture is in
// tkdemo_test.cpp and covers new pages by itself.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tkdemo_test {

constexpr int kNoDisplay = 77;
inline const char* const kFixedFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kFixedBoldFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Where a page's area starts on the screen (the frame's title bar is above).
constexpr int kAreaTop = 46;

// Both faces installed as "Tahoma", so that pictures do not depend on the
// fonts a machine has (bold titles included).
inline std::string Demo() {
  return std::string(TKDEMO_PATH) + " --ui-face " + kFixedFace + " --ui-face " + kFixedBoldFace;
}

inline std::vector<std::string> PageNames() {
  std::string out;
  std::vector<std::string> names;
  if (testsupport::RunCommand(std::string(TKDEMO_PATH) + " --list", &out) != 0) return names;
  std::istringstream lines(out);
  for (std::string name; std::getline(lines, name);)
    if (!name.empty()) names.push_back(name);
  return names;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Runs `tkdemo --page NAME [extra] --headless` writing the picture to
// <build>/test-pictures/tkdemo_<file>.png (file: the page's name when empty;
// tests that may run side by side use names of their own); the exit status, and the picture
// and standard output when it ran.
inline int RunHeadless(const std::string& page, Picture* picture, std::string* out = nullptr,
                       const std::string& extra = "", const std::string& file = "") {
  const std::string png = testsupport::PicturePath("tkdemo_" + (file.empty() ? page : file));
  std::string text;
  const int rc = testsupport::RunCommand(
      Demo() + " --page " + page + " " + extra + " --headless " + png, &text);
  if (out != nullptr) *out = text;
  if (rc == 0 && picture != nullptr &&
      !testsupport::ReadRgbPng(png, &picture->width, &picture->height, &picture->pixels))
    return -2;
  return rc;
}

// The number of screen pixels of the colour inside the rectangle.
inline int CountColor(const Picture& p, int x0, int y0, int w, int h, std::uint32_t color) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += p.At(x, y) == color;
  return n;
}

}  // namespace tkdemo_test
