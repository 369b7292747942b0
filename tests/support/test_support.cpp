#include "tests/support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace testsupport {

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

bool HaveProgram(const std::string& name) {
  return RunCommand("command -v " + name + " >/dev/null 2>&1", nullptr) == 0;
}

}  // namespace testsupport
