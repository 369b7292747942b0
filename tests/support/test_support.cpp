#include "tests/support/test_support.h"

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <zlib.h>

#include "platform/png_writer.h"
#include "platform/win_path.h"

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
  utf::AppendUtf8(out, static_cast<char32_t>(c));
}

std::string Utf8(const std::u16string& text) {
  std::string out;
  utf::Utf16ToUtf8(text, &out);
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

bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgb,
              std::size_t stride) {
  if (rgb == nullptr) return false;
  const std::size_t rowBytes = static_cast<std::size_t>(std::max(width, 0)) * 3;
  if (stride == 0) stride = rowBytes;
  return winhost::WritePngRows(path, width, height, [&](int y, std::uint8_t* out) {
    std::copy_n(rgb + stride * static_cast<std::size_t>(y), rowBytes, out);
    return true;
  });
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

std::string OrdinaryUserDir(const std::string& name) {
  std::string pattern = "/tmp/lumeno-" + name + "-XXXXXX";
  for (char& c : pattern)
    if (c == ' ' || c == '\'') c = '_';
  if (mkdtemp(pattern.data()) == nullptr) return std::string();
  fs::permissions(pattern, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  return pattern;
}

void RemoveOrdinaryUserDir(const std::string& dir) {
  if (dir.rfind("/tmp/lumeno-", 0) != 0) return;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

EnvScope::EnvScope(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    had_ = true;
    old_ = old;
  }
  setenv(name, value.c_str(), 1);
}

EnvScope::~EnvScope() {
  if (had_) {
    setenv(name_, old_.c_str(), 1);
  } else {
    unsetenv(name_);
  }
}

StoppedProcess::StoppedProcess(int pid) : pid_(pid) {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

StoppedProcess::~StoppedProcess() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGCONT);
  if (!continued_) ::kill(pid_, SIGKILL);
}

void StoppedProcess::Continue() {
  continued_ = true;
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

}  // namespace testsupport
