#include "tools/pdfprobe_render.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "content/page/engine.h"
#include "content/page/page_bitmap.h"
#include "content/page/page_renderer.h"
#include "foundation/settings_store.h"
#include "pdf/document/pdf_document.h"
#include "pdf/document/pdf_page.h"
#include "platform/file_replace.h"
#include "platform/png_writer.h"
#include "platform/win_path.h"

namespace {

String Ascii(const std::string& text) {
  std::u16string wide(text.begin(), text.end());
  return String(wide.c_str(), -1, 0);
}

// A whole number or a real in C syntax, nothing else.
bool ParseNumber(const std::string& text, bool* integer, long* i, double* d) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long li = std::strtol(text.c_str(), &end, 10);
  // Settings hold 32-bit integers: a wider number is kept as a real, not wrapped.
  if (*end == 0 && errno == 0 && li >= INT32_MIN && li <= INT32_MAX) {
    *integer = true;
    *i = li;
    return true;
  }
  end = nullptr;
  double dv = std::strtod(text.c_str(), &end);
  if (*end == 0) {
    *integer = false;
    *d = dv;
    return true;
  }
  return false;
}

bool WriteAll(std::FILE* f, const void* data, std::size_t n) {
  return std::fwrite(data, 1, n, f) == n;
}

bool WritePpm(std::FILE* f, const PageBitmap& b) {
  if (std::fprintf(f, "P6\n%d %d\n255\n", b.Width(), b.Height()) < 0) return false;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(b.Width()) * 3);
  for (int y = 0; y < b.Height(); ++y) {
    b.CopyRowRgb(y, row.data());
    if (!WriteAll(f, row.data(), row.size())) return false;
  }
  return true;
}

bool EndsWith(const std::string& s, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// "N" or "N-M" (1 <= N <= M <= pages), in decimal digits only.
bool ParsePageRange(const char* text, std::int32_t pages, std::int32_t* first,
                    std::int32_t* last) {
  const auto number = [&](const char** s, std::int32_t* value) {
    if (!std::isdigit(static_cast<unsigned char>(**s))) return false;
    long v = 0;
    for (; std::isdigit(static_cast<unsigned char>(**s)); ++*s) {
      v = v * 10 + (**s - '0');
      if (v > pages) return false;
    }
    *value = static_cast<std::int32_t>(v);
    return true;
  };
  const char* s = text;
  if (!number(&s, first)) return false;
  *last = *first;
  if (*s == '-') {
    ++s;
    if (!number(&s, last)) return false;
  }
  return *s == 0 && *first >= 1 && *first <= *last;
}

// Where the page number goes in an output name: the first "%d" or "%0Nd"
// (N from 1 to 9); npos when there is none. The name is never used as a
// format, so any other '%' stands for itself.
std::size_t PageNumberSlot(const std::string& name) {
  for (std::size_t at = name.find('%'); at != std::string::npos; at = name.find('%', at + 1)) {
    if (name.compare(at, 2, "%d") == 0) return at;
    if (at + 3 < name.size() && name[at + 1] == '0' && name[at + 2] >= '1' &&
        name[at + 2] <= '9' && name[at + 3] == 'd') {
      return at;
    }
  }
  return std::string::npos;
}

std::string PageFileName(const std::string& name, std::size_t slot, std::int32_t page) {
  if (slot == std::string::npos) return name;
  const bool padded = name[slot + 1] == '0';
  std::string number = std::to_string(page);
  if (padded) {
    const std::size_t width = static_cast<std::size_t>(name[slot + 2] - '0');
    if (number.size() < width) number.insert(0, width - number.size(), '0');
  }
  return name.substr(0, slot) + number + name.substr(slot + (padded ? 4 : 2));
}

// PNG compression of rendered pages: zlib's level 1 deflates a page in less
// time than drawing it takes (the default level takes about as long again),
// for files a fifth to a third larger.
constexpr int kPagePngLevel = 1;

// PPM when the name ends in ".ppm", PNG otherwise. Either is written to a new
// file beside the target and renamed over it when complete.
bool WritePicture(const std::string& path, const PageBitmap& b) {
  if (!EndsWith(path, ".ppm")) {
    return winhost::WritePngRows(
        path, b.Width(), b.Height(),
        [&](int y, std::uint8_t* rgb) {
          b.CopyRowRgb(y, rgb);
          return true;
        },
        kPagePngLevel);
  }
  return winhost::WriteFileReplacing(path, [&](std::FILE* f) { return WritePpm(f, b); });
}

}  // namespace

void InitFontEngines(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error || program.empty())
    program = fs::absolute(fs::path(argv0 != nullptr ? argv0 : ""), error);
  const std::string directory = (program.parent_path() / "fonts").string() + "/";
  std::u16string wide;
  utf::PathFromNative(directory, &wide);
  StartEngine(String(wide.c_str(), -1, 0));
}

bool ApplySettingOverride(const char* assignment) {
  const std::string text(assignment);
  const std::size_t colon = text.find(':');
  const std::size_t equals = text.find('=');
  if (colon == std::string::npos || equals == std::string::npos || colon == 0 ||
      equals < colon + 2) {
    return false;
  }
  const String section = Ascii(text.substr(0, colon));
  const String key = Ascii(text.substr(colon + 1, equals - colon - 1));
  const std::string value = text.substr(equals + 1);
  bool integer = false;
  long i = 0;
  double d = 0;
  if (value == "true" || value == "false") {
    GlobalSettings.SetBoolean(section, key, value == "true");
  } else if (ParseNumber(value, &integer, &i, &d)) {
    if (integer) {
      GlobalSettings.SetInteger(section, key, static_cast<std::int32_t>(i));
    } else {
      GlobalSettings.SetReal(section, key, d);
    }
  } else {
    GlobalSettings.SetText(section, key, Ascii(value));
  }
  return true;
}

int RenderCommand(PdfDocument* document, int count, char** args) {
  const char* pageText = args[0];
  const char* dpiText = count == 3 ? args[1] : nullptr;
  const std::string out = args[count - 1];
  const std::int32_t pages = document->PageCount();
  std::int32_t first = 0;
  std::int32_t last = 0;
  if (!ParsePageRange(pageText, pages, &first, &last)) {
    std::fprintf(stderr, "pdfprobe: no page %s: the document has %d page%s\n", pageText, pages,
                 pages == 1 ? "" : "s");
    return 1;
  }
  const std::size_t slot = PageNumberSlot(out);
  if (first != last && slot == std::string::npos) {
    std::fprintf(stderr, "pdfprobe: %s needs %%d for the page number of a range\n", out.c_str());
    return 1;
  }
  double dpi = 96;
  if (dpiText != nullptr) {
    char* end = nullptr;
    dpi = std::strtod(dpiText, &end);
    if (*end != 0 || !(dpi > 0) || dpi > 4800) {
      std::fprintf(stderr, "pdfprobe: bad resolution %s\n", dpiText);
      return 1;
    }
  }
  InitEngineOnce();
  // A page that fails is reported and the others still drawn.
  int status = 0;
  for (std::int32_t page = first; page <= last; ++page) {
    PdfPage* p = document->PageAt(page);
    if (p == nullptr) {
      std::fprintf(stderr, "pdfprobe: page %d cannot be read\n", page);
      status = 2;
      continue;
    }
    PageBitmap bitmap;
    const bool made = RenderPageBitmap(*p, dpi, &bitmap);
    p->Release();
    if (!made) {
      std::fprintf(stderr, "pdfprobe: page %d cannot be rendered at %g dpi\n", page, dpi);
      status = 2;
      continue;
    }
    const std::string path = PageFileName(out, slot, page);
    if (!WritePicture(path, bitmap)) {
      std::fprintf(stderr, "pdfprobe: cannot write %s\n", path.c_str());
      status = 2;
    }
  }
  return status;
}
