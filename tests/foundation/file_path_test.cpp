// Paths taken apart and joined by the file system's rule, in the program's
// Strings and in native byte strings: '/' separates, '\' belongs to a name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/file_path.h"
#include "platform/win_path.h"
#include "tests/foundation/text_helpers.h"

namespace {

String W(const char16_t* text) { return String(text, -1, 0); }

// Each path with its last name and its folder, the same in UTF-16 and in
// native bytes.
struct Split {
  const char* path;
  const char* name;
  const char* folder;
};

const Split kSplits[] = {
    {"/docs/report.pdf", "report.pdf", "/docs"},
    {"/docs/report\\v2.pdf", "report\\v2.pdf", "/docs"},
    {"report\\v2.pdf", "report\\v2.pdf", ""},
    {"\\docs\\a.pdf", "\\docs\\a.pdf", ""},
    {"/a\\b/c.pdf", "c.pdf", "/a\\b"},
    {"/a.pdf", "a.pdf", "/"},
    {"a.pdf", "a.pdf", ""},
    {"docs/a.pdf", "a.pdf", "docs"},
    {"/docs/", "", "/docs"},
    {"/docs//a.pdf", "a.pdf", "/docs"},
    {"//a.pdf", "a.pdf", "/"},
    {"/", "", "/"},
    {"", "", ""},
};

std::u16string Wide(const char* ascii) { return std::u16string(ascii, ascii + std::strlen(ascii)); }

TEST(FilePath, NameAndFolder) {
  for (const Split& c : kSplits) {
    SCOPED_TRACE(c.path);
    const std::u16string wide = Wide(c.path);
    const String path = W(wide.c_str());
    const String name = PathFileName(path);
    const String folder = PathFolder(path);
    EXPECT_EQ(U8(name), c.name);
    EXPECT_EQ(U8(folder), c.folder);
    EXPECT_EQ(name.Text()[name.CharCount()], 0);
    // String::FileName answers the same.
    String out;
    path.FileName(out);
    EXPECT_EQ(U8(out), c.name);
    // Native paths follow the same rule.
    EXPECT_EQ(std::string(path_rule::FileName(std::string(c.path))), c.name);
    EXPECT_EQ(std::string(path_rule::Folder(std::string(c.path))), c.folder);
  }
}

TEST(FilePath, Join) {
  const struct {
    const char* folder;
    const char* name;
    const char* path;
  } cases[] = {
      {"/docs", "report\\v2.pdf", "/docs/report\\v2.pdf"},
      {"/docs/", "a.pdf", "/docs/a.pdf"},
      {"/", "a.pdf", "/a.pdf"},
      {"", "a.pdf", "a.pdf"},
      {"docs\\", "a.pdf", "docs\\/a.pdf"},
      {"/usr/bin", "", "/usr/bin/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
    const std::u16string folder = Wide(c.folder);
    const std::u16string name = Wide(c.name);
    EXPECT_EQ(U8(PathJoin(W(folder.c_str()), W(name.c_str()))), c.path);
    EXPECT_EQ(path_rule::Join(std::string(c.folder), std::string(c.name)), c.path);
  }
  // Taken apart and joined again, a path with a folder comes back whole.
  for (const Split& c : kSplits) {
    if (std::string(c.folder).empty() || std::string(c.name).empty()) continue;
    const std::string path(c.path);
    if (path.find("//") != std::string::npos) continue;
    EXPECT_EQ(path_rule::Join(path_rule::Folder(path), path_rule::FileName(path)), path);
  }
}

}  // namespace
