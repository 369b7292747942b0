/*
 * Turns the text output and PNG shots of a viewer run into values a test can compare, and gives
 * each test its own folders. Lines picks out the state lines and Field reads one value from such a
 * line. SetUp makes the folders, and TearDown stops the background commands before it removes the
 * one where copies meet.
 */
#include "tests/viewer/session_support.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "tests/support/test_support.h"

namespace sessiontest {

namespace fs = std::filesystem;

std::string Program() { return testsupport::BuildDir() + "/tools/lumeno"; }

std::vector<std::string> Lines(const std::string& out, const std::string& prefix) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string Field(const std::string& line, const std::string& name) {
  const std::size_t at = line.find(" " + name + "=");
  if (at == std::string::npos) return "";
  // Skips the blank, the name and the equals sign: in " page=3 zoom=2" the name page is found at 0
  // and its value starts at 6.
  const std::size_t start = at + name.size() + 2;
  if (start < line.size() && line[start] == '"')
    return line.substr(start + 1, line.find('"', start + 1) - start - 1);
  return line.substr(start, line.find(' ', start) - start);
}

void ExpectInOrder(const std::string& out, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  for (const std::string& line : lines) {
    const std::size_t found = out.find(line, at);
    EXPECT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << out;
    // A missing line leaves the position alone, so the lines after it are still looked for from
    // the last match.
    if (found != std::string::npos) at = found + line.size();
  }
}

Picture Load(const std::string& path) {
  Picture p;
  EXPECT_TRUE(testsupport::ReadRgbPng(path, &p.width, &p.height, &p.pixels)) << path;
  return p;
}

int CountDifferent(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int n = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

void SessionFixture::SetUp() {
  if (!fs::exists(Program())) GTEST_SKIP() << "lumeno is not built";
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir_ = fs::canonical(testsupport::ScratchDir(group_ + "/" + info->name())).string();
  registry_ = dir_ + "/registry";
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char peer[] = "/tmp/lumeno-peer-XXXXXX";
  ASSERT_NE(mkdtemp(peer), nullptr);
  peer_ = peer;
}

testsupport::BackgroundCommand& SessionFixture::Background(const std::string& command) {
  background_.push_back(std::make_unique<testsupport::BackgroundCommand>(command));
  return *background_.back();
}

void SessionFixture::TearDown() {
  background_.clear();
  // Empty when SetUp skipped or failed before the folder was made; TearDown runs then too.
  if (peer_.empty()) return;
  std::error_code ec;
  fs::remove_all(peer_, ec);
}

}  // namespace sessiontest
