#include "tools/pdfprobe_render.h"

#include <zlib.h>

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

void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(std::uint8_t(x >> 24));
  v.push_back(std::uint8_t(x >> 16));
  v.push_back(std::uint8_t(x >> 8));
  v.push_back(std::uint8_t(x));
}

bool WriteChunk(std::FILE* f, const char* type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> head;
  Put32(head, static_cast<std::uint32_t>(data.size()));
  head.insert(head.end(), type, type + 4);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  std::vector<std::uint8_t> tail;
  Put32(tail, static_cast<std::uint32_t>(crc));
  return WriteAll(f, head.data(), head.size()) &&
         (data.empty() || WriteAll(f, data.data(), data.size())) &&
         WriteAll(f, tail.data(), tail.size());
}

bool WritePng(std::FILE* f, const PageBitmap& b) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!WriteAll(f, kSignature, 8)) return false;
  std::vector<std::uint8_t> ihdr;
  Put32(ihdr, static_cast<std::uint32_t>(b.Width()));
  Put32(ihdr, static_cast<std::uint32_t>(b.Height()));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  if (!WriteChunk(f, "IHDR", ihdr)) return false;
  // The rows are deflated one at a time into IDAT chunks of up to 1 MB.
  z_stream z = {};
  if (deflateInit(&z, 6) != Z_OK) return false;
  const std::size_t rowBytes = static_cast<std::size_t>(b.Width()) * 3;
  std::vector<std::uint8_t> row(rowBytes + 1);
  std::vector<std::uint8_t> chunk(1 << 20);
  bool ok = true;
  z.next_out = chunk.data();
  z.avail_out = static_cast<uInt>(chunk.size());
  auto flush = [&](bool all) {
    if (z.avail_out == 0 || (all && z.avail_out < chunk.size())) {
      std::vector<std::uint8_t> data(chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
      ok = ok && WriteChunk(f, "IDAT", data);
      z.next_out = chunk.data();
      z.avail_out = static_cast<uInt>(chunk.size());
    }
  };
  for (int y = 0; y <= b.Height() && ok; ++y) {
    const bool last = y == b.Height();
    if (!last) {
      row[0] = 0;
      b.CopyRowRgb(y, row.data() + 1);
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
      if (last ? r == Z_STREAM_END : z.avail_in == 0) break;
    }
  }
  flush(true);
  deflateEnd(&z);
  return ok && WriteChunk(f, "IEND", {});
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

}  // namespace

void InitFontEngines(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error || program.empty())
    program = fs::absolute(fs::path(argv0 != nullptr ? argv0 : ""), error);
  const std::string directory = (program.parent_path() / "fonts").string() + "/";
  StartEngine(Ascii(directory));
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
  char* end = nullptr;
  const long page = std::strtol(pageText, &end, 10);
  const std::int32_t pages = document->PageCount();
  if (*end != 0 || page < 1 || page > pages) {
    std::fprintf(stderr, "pdfprobe: no page %s: the document has %d page%s\n", pageText, pages,
                 pages == 1 ? "" : "s");
    return 1;
  }
  double dpi = 96;
  if (dpiText != nullptr) {
    end = nullptr;
    dpi = std::strtod(dpiText, &end);
    if (*end != 0 || !(dpi > 0) || dpi > 4800) {
      std::fprintf(stderr, "pdfprobe: bad resolution %s\n", dpiText);
      return 1;
    }
  }
  PdfPage* p = document->PageAt(static_cast<std::int32_t>(page));
  if (p == nullptr) {
    std::fprintf(stderr, "pdfprobe: page %ld cannot be read\n", page);
    return 2;
  }
  InitEngineOnce();
  PageBitmap bitmap;
  const bool made = RenderPageBitmap(*p, dpi, &bitmap);
  p->Release();
  if (!made) {
    std::fprintf(stderr, "pdfprobe: page %ld cannot be rendered at %g dpi\n", page, dpi);
    return 2;
  }
  std::FILE* f = std::fopen(out.c_str(), "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "pdfprobe: cannot write %s\n", out.c_str());
    return 2;
  }
  const bool ok = EndsWith(out, ".ppm") ? WritePpm(f, bitmap) : WritePng(f, bitmap);
  if (std::fclose(f) != 0 || !ok) {
    std::fprintf(stderr, "pdfprobe: cannot write %s\n", out.c_str());
    return 2;
  }
  return 0;
}
