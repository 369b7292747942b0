#include "tests/support/test_support.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <zlib.h>

namespace fs = std::filesystem;

namespace testsupport {

std::string PdfFromObjects(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (std::size_t o : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string SourceDir() { return LUMENO_SOURCE_DIR; }
std::string BuildDir() { return LUMENO_BINARY_DIR; }

std::string CorpusDir() {
  std::error_code ec;
  if (const char* env = std::getenv("LUMENO_CORPUS")) {
    if (fs::is_directory(env, ec)) return env;
  }
  for (const std::string& candidate :
       {SourceDir() + "/../shared/corpus", std::string("/work/shared/corpus")}) {
    if (fs::is_directory(candidate, ec)) return fs::canonical(candidate, ec).string();
  }
  return "";
}

std::string CorpusFile(const std::string& name) {
  std::string dir = CorpusDir();
  return dir.empty() ? "" : dir + "/" + name;
}

std::vector<std::string> CorpusPdfs() {
  std::vector<std::string> names;
  std::string dir = CorpusDir();
  if (dir.empty()) return names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".pdf") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string IdentifierFrom(const std::string& text) {
  std::string n = text;
  for (char& c : n) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return n;
}

std::string FileParamName::BaseName(const std::string& path) {
  return fs::path(path).filename().string();
}

void AppendUtf8(std::string* out, unsigned long c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned long c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(&out, c);
  }
  return out;
}

std::string ShellQuote(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string ScratchDir(const std::string& name) {
  fs::path dir = fs::path(BuildDir()) / "test-scratch" / name;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  return dir.string();
}

bool ReadFileBytes(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *out = ss.str();
  return true;
}

bool WriteFileBytes(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

int RunCommand(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
  int status = pclose(pipe);
  if (output) *output = text;
  if (status == -1) return -1;
  // Wait status: low 7 bits are the terminating signal, the next byte the exit code.
  if ((status & 0x7f) != 0) return -1;
  return (status >> 8) & 0xff;
}

Ran RunCaptured(const std::string& command, const std::string& scratch) {
  Ran r;
  std::string errFile = scratch + "/stderr.txt";
  r.status = RunCommand(command + " 2>" + ShellQuote(errFile), &r.out);
  ReadFileBytes(errFile, &r.err);
  return r;
}

std::string Python() {
  std::error_code ec;
  if (fs::exists("/usr/bin/python3", ec)) return "/usr/bin/python3";
  return "python3";
}

bool HaveProgram(const std::string& name) {
  return RunCommand("command -v " + name + " >/dev/null 2>&1", nullptr) == 0;
}

namespace {

void PutBigEndian32(std::string* out, std::uint32_t v) {
  out->push_back(static_cast<char>(v >> 24));
  out->push_back(static_cast<char>(v >> 16));
  out->push_back(static_cast<char>(v >> 8));
  out->push_back(static_cast<char>(v));
}

void PutChunk(std::string* out, const char* type, const std::string& data) {
  PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  std::string body(type, 4);
  body += data;
  out->append(body);
  uLong crc =
      crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  PutBigEndian32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgb,
              std::size_t stride) {
  if (width <= 0 || height <= 0 || rgb == nullptr) return false;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  if (stride == 0) stride = rowBytes;
  // Each row is prefixed with filter type 0 (none).
  std::vector<unsigned char> raw;
  raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const std::uint8_t* row = rgb + stride * static_cast<std::size_t>(y);
    raw.insert(raw.end(), row, row + rowBytes);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                Z_BEST_SPEED) != Z_OK)
    return false;

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBigEndian32(&header, static_cast<std::uint32_t>(width));
  PutBigEndian32(&header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  PutChunk(&png, "IHDR", header);
  PutChunk(&png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
  PutChunk(&png, "IEND", std::string());
  return WriteFileBytes(path, png);
}

bool ReadRgbPng(const std::string& path, int* width, int* height,
                std::vector<std::uint32_t>* pixels) {
  std::string bytes;
  if (!ReadFileBytes(path, &bytes) || bytes.size() < 33 ||
      bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8))
    return false;
  auto be = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) |
           (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint8_t(bytes[at + 3]);
  };
  std::string idat;
  int w = 0, h = 0;
  std::size_t at = 8;
  while (at + 12 <= bytes.size()) {
    std::uint32_t len = be(at);
    if (len > bytes.size() - at - 12) return false;
    std::string type = bytes.substr(at + 4, 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), len + 4);
    if (crc != be(at + 8 + len)) return false;
    if (type == "IHDR") {
      if (len < 13) return false;
      w = static_cast<int>(be(at + 8));
      h = static_cast<int>(be(at + 12));
      if (bytes[at + 16] != 8 || bytes[at + 17] != 2 || bytes[at + 20] != 0) return false;
    } else if (type == "IDAT") {
      idat.append(bytes, at + 8, len);
    }
    at += 12 + len;
  }
  if (w <= 0 || h <= 0 || w > 1 << 14 || h > 1 << 14) return false;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(w * 3 + 1) * h);
  uLongf rawLen = raw.size();
  if (uncompress(raw.data(), &rawLen, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) !=
          Z_OK ||
      rawLen != raw.size())
    return false;
  pixels->clear();
  pixels->reserve(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = &raw[static_cast<std::size_t>(y) * (w * 3 + 1)];
    if (row[0] != 0) return false;
    for (int x = 0; x < w; ++x)
      pixels->push_back((std::uint32_t(row[1 + x * 3]) << 16) |
                        (std::uint32_t(row[2 + x * 3]) << 8) | row[3 + x * 3]);
  }
  *width = w;
  *height = h;
  return true;
}

std::string PicturePath(const std::string& name) {
  fs::path dir = fs::path(BuildDir()) / "test-pictures";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return (dir / (name + ".png")).string();
}

}  // namespace testsupport
