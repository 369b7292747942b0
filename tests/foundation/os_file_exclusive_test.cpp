// Exclusive creation: a new file only, never over an existing one and never
// through a link.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/file_stream.h"
#include "foundation/os_file.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Each byte becomes one UTF-16 unit without any UTF-8 decoding, so the result is a correct path
// only for ASCII names.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEST(OsFileExclusive, CreatesOnlyNewFiles) {
  const std::string dir = testsupport::ScratchDir("os_file_exclusive");
  ASSERT_TRUE(testsupport::WriteFileBytes(dir + "/existing", "old"));
  ASSERT_TRUE(testsupport::WriteFileBytes(dir + "/target", "target"));
  fs::create_symlink(dir + "/target", dir + "/link");
  // Nothing exists at this link's target. An open that followed the link would create it, which
  // the last check on "nothing" would catch.
  fs::create_symlink(dir + "/nothing", dir + "/dangling");
  struct Case {
    const char* name;
    bool opens;
    DWORD error;
  };
  const Case cases[] = {
      {"missing", true, ERROR_SUCCESS},
      {"existing", false, ERROR_FILE_EXISTS},
      {"link", false, ERROR_FILE_EXISTS},
      {"dangling", false, ERROR_FILE_EXISTS},
  };
  const int flags = kOsOpenWrite | kOsOpenCreate | kOsOpenExclusive;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE h = OsFileOpen(Wide(dir + "/" + c.name).c_str(), flags);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_EQ(OsFileWrite(h, "new", 3), 3u);
      EXPECT_TRUE(OsFileClose(h));
    } else {
      // The error is read before any further OsFile call, since another call could replace it.
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  std::string data;
  ASSERT_TRUE(testsupport::ReadFileBytes(dir + "/missing", &data));
  EXPECT_EQ(data, "new");
  ASSERT_TRUE(testsupport::ReadFileBytes(dir + "/existing", &data));
  EXPECT_EQ(data, "old");
  ASSERT_TRUE(testsupport::ReadFileBytes(dir + "/target", &data));
  EXPECT_EQ(data, "target");
  EXPECT_FALSE(fs::exists(dir + "/nothing"));

  // The same through a file output stream.
  FileOutputStream again(String(Wide(dir + "/missing").c_str(), -1, 0), flags);
  // The loop above created "missing" through its first row, so the exclusive open behind the
  // stream now meets an existing file. Ok() answers 0 for a stream that did not open and -1 for
  // one that did.
  EXPECT_EQ(again.Ok(), 0);
  FileOutputStream fresh(String(Wide(dir + "/fresh").c_str(), -1, 0), flags);
  EXPECT_EQ(fresh.Ok(), -1);
}

}  // namespace
