// What the tests that run the viewer program share: the program, its output
// read by lines and fields, its PNG shots, and a fixture with a scratch folder
// and a private folder where running copies meet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace sessiontest {

// The viewer program as built.
std::string Program();

// The lines of an output that start with a prefix.
std::vector<std::string> Lines(const std::string& out, const std::string& prefix);
// A value of a state line: the text after " name=" up to a blank, or between
// the quotes when it is quoted; empty when the line has none.
std::string Field(const std::string& line, const std::string& name);
// The lines of the output in order; each may be a part of its line.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& lines);

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
// A PNG shot (a failed expectation when it cannot be read).
Picture Load(const std::string& path);
// Pixels that differ; -1 when the sizes differ.
int CountDifferent(const Picture& a, const Picture& b);

// dir_: the test's own scratch folder under `group`; registry_: a settings
// file in it; peer_: a short private folder where copies meet (a socket path
// must be short), removed after the test. Skipped without the program.
class SessionFixture : public ::testing::Test {
 protected:
  explicit SessionFixture(std::string group) : group_(std::move(group)) {}
  void SetUp() override;
  void TearDown() override;

  // Runs a shell command in the background (a session the test talks to);
  // what it started is stopped at the end of the test, however it ends.
  testsupport::BackgroundCommand& Background(const std::string& command);

  std::string dir_;
  std::string registry_;
  std::string peer_;

 private:
  std::string group_;
  std::vector<std::unique_ptr<testsupport::BackgroundCommand>> background_;
};

}  // namespace sessiontest
