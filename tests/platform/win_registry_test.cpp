// The registry over the hive file: round trips, sizes, keys, and a damaged or
// missing file.
#include "platform/win_registry.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/system/registry_store.h"
#include "platform/system/system_state.h"
#include "platform/win_path.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Values go in through the registry functions and are checked by reading them back, by inspecting
// the hive file's bytes, or by loading that file with the store's own functions. The base fixture
// gives each test its own folder and hive path; the derived one adds a known sample and a reader
// for damaged files. Closing the open keys stands for a restart, after which only the file can
// answer. Other tests change the file, its path or its permissions between calls, so the order of
// steps within a test matters.
constexpr char16_t kAppKey[] = u"Software\\Kestu\\Lumeno2";

// Finds the folder to search for leftovers, which differs from the test's folder when a case moves
// the hive elsewhere.
std::string DirectoryOfFile(const std::string& path) {
  return fs::path(path).parent_path().string();
}

// Runs through A to Z again and again, so a text that comes back shortened or shifted does not
// compare equal. Index 26 is A again.
std::u16string LongText(std::size_t n) {
  std::u16string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char16_t>(u'A' + i % 26));
  return s;
}

class RegistryTest : public ::testing::Test {
 protected:
  // The folder takes the test's name, so tests do not see each other's hive. The reset must
  // follow, since it needs the new folder.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = testsupport::ScratchDir(std::string("win_registry/") + info->name());
    platform_test::ResetSystemState(dir_.c_str());
  }
  void TearDown() override { platform_test::ResetSystemState(dir_.c_str()); }

  // The hive path that holds after the reset. A test that sets another path must not expect its
  // data here.
  std::string File() const { return dir_ + "/registry"; }

  // Creates the key if it is missing, so it cannot be used to check that a key is absent. A
  // failure is recorded but does not stop the test, and the caller then gets whatever handle was
  // left, null by default. The caller closes the key.
  HKEY Open(const char16_t* path = kAppKey, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    DWORD d = 0;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, 0, nullptr, &key, &d),
              LONG(ERROR_SUCCESS));
    if (disposition != nullptr) *disposition = d;
    return key;
  }

  // The size is in bytes and includes the terminator: "3" is passed as (1 + 1) * 2 = 4. It comes
  // from the string's length, so a zero inside the text does not cut it.
  static LONG SetText(HKEY key, const char16_t* name, const std::u16string& text) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD((text.size() + 1) * 2));
  }

  // Reads a text value the careful way: size first, then the whole value.
  static LONG GetText(HKEY key, const char16_t* name, std::u16string* text) {
    DWORD type = 0;
    DWORD size = 0;
    LONG r = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    // A missing value ends here with the error handed on and the caller's text unchanged. Callers
    // use this to test for absence.
    if (r != LONG(ERROR_SUCCESS)) return r;
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size % 2, 0u);
    // Four units more than needed, filled with a mark, while the call is still told the exact
    // size. A terminator that was not written would show as a mark instead of a chance zero.
    std::vector<char16_t> buffer(size / 2 + 4, u'#');
    r = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                         &size);
    if (r != LONG(ERROR_SUCCESS)) return r;
    EXPECT_GE(size, 2u);
    EXPECT_EQ(buffer[size / 2 - 1], 0) << "not terminated";
    // Cuts the terminator off by length rather than stopping at the first zero, so a text with a
    // zero inside comes back whole.
    text->assign(buffer.data(), size / 2 - 1);
    return r;
  }

  std::string dir_;
};

TEST_F(RegistryTest, TextValuesRoundTripThroughTheFile) {
  // Each text strains the file format in its own way: empty, very long, with the tabs, line ends
  // and backslashes the format itself uses, with control characters, with characters outside the
  // basic plane, and with surrogate halves that have no valid UTF-8 form. The last needs its
  // length given, 8 + 1 + 4 = 13 units, or the string would end at its zero.
  const std::vector<std::u16string> texts = {
      u"",
      u"1",
      LongText(300),
      LongText(70000),
      u"C:\\My Documents\\Grüße €.pdf",
      u"tab\there\nnew line\r\\ back\\slash",
      u"\u0001\u001f\u007f\u0085 controls",
      u"\u4E2D\u6587 \U0001F600 \u03A9",
      std::u16string(u"lone \xD800 and \xDC00 halves"),
      std::u16string(u"embedded\0zero", 13),
  };
  HKEY key = Open();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::u16string name = u"Value" + std::u16string(1, char16_t(u'a' + i));
    ASSERT_EQ(SetText(key, name.c_str(), texts[i]), LONG(ERROR_SUCCESS)) << i;
  }
  // A fresh start: every handle gone, only the file remains.
  platform_system::CloseAllRegistryKeys();
  key = Open();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    // Written as "Valuea" and read as "VALUEA", so the lookup after the reload must ignore case
    // too.
    const std::u16string name = u"VALUE" + std::u16string(1, char16_t(u'A' + i));
    std::u16string back;
    ASSERT_EQ(GetText(key, name.c_str(), &back), LONG(ERROR_SUCCESS));
    EXPECT_EQ(back, texts[i]);
  }
  EXPECT_EQ(RegCloseKey(key), LONG(ERROR_SUCCESS));
}

TEST_F(RegistryTest, ShortBufferAnswersMoreDataAndTheSizeNeeded) {
  HKEY key = Open();
  const std::u16string text = LongText(300);
  ASSERT_EQ(SetText(key, u"RecentFile0", text), LONG(ERROR_SUCCESS));

  DWORD type = 0;
  DWORD size = 0;
  ASSERT_EQ(RegQueryValueExW(key, u"RecentFile0", nullptr, &type, nullptr, &size),
            LONG(ERROR_SUCCESS));
  EXPECT_EQ(type, REG_SZ);
  // 300 characters and a terminator, two bytes each: 301 * 2 = 602.
  EXPECT_EQ(size, 602u);

  // The 512-byte read of the application base.
  char16_t small[256];
  // The marks show whether the failed call touched the buffer. It must write one zero at the
  // front, so that a caller who ignores the error reads an empty text.
  std::fill(std::begin(small), std::end(small), u'#');
  size = sizeof(small);
  EXPECT_EQ(RegQueryValueExW(key, u"RecentFile0", nullptr, nullptr, reinterpret_cast<BYTE*>(small),
                             &size),
            LONG(ERROR_MORE_DATA));
  // The size is an output even on failure: 512 went in and 602 comes out, which is what the caller
  // needs to allocate for a second try.
  EXPECT_EQ(size, 602u);
  EXPECT_EQ(small[0], 0) << "a short buffer holds an empty text, never a part";

  std::vector<char16_t> whole(301, u'#');
  // An exact fit must succeed; no spare room may be demanded.
  size = 602;
  ASSERT_EQ(RegQueryValueExW(key, u"RecentFile0", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(whole.data()), &size),
            LONG(ERROR_SUCCESS));
  EXPECT_EQ(size, 602u);
  EXPECT_EQ(std::u16string(whole.data()), text);

  // One byte short is still short.
  size = 601;
  EXPECT_EQ(RegQueryValueExW(key, u"RecentFile0", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(whole.data()), &size),
            LONG(ERROR_MORE_DATA));
  RegCloseKey(key);
}

TEST_F(RegistryTest, TextIsStoredWithExactlyOneTerminator) {
  HKEY key = Open();
  // Three written zeros and the literal's own make seven units, 14 bytes in all, so the largest
  // case below still stays inside the array.
  const char16_t raw[] = u"abc\0\0\0";
  struct Case {
    DWORD bytes;
    DWORD expectedSize;
  };
  // Without its terminator, with one, with several, and with an odd last byte.
  const Case cases[] = {{6, 8}, {8, 8}, {14, 8}, {7, 8}, {0, 2}, {1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    ASSERT_EQ(RegSetValueExW(key, u"T", 0, REG_SZ, reinterpret_cast<const BYTE*>(raw), c.bytes),
              LONG(ERROR_SUCCESS));
    char16_t buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    DWORD size = sizeof(buffer);
    ASSERT_EQ(RegQueryValueExW(key, u"T", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(size, c.expectedSize);
    // Checks the last unit inside the reported size, where a leftover mark would mean the size was
    // right but the terminator missing.
    EXPECT_EQ(buffer[size / 2 - 1], 0);
  }
  RegCloseKey(key);
}

TEST_F(RegistryTest, KeyCreationDisposition) {
  HKEY hive = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, 0, &hive), LONG(ERROR_SUCCESS))
      << "the user's hive is there before any file";
  EXPECT_EQ(RegCloseKey(hive), LONG(ERROR_SUCCESS));
  // Opening the hive must not create the file. This has to be checked before the first key is made
  // below.
  EXPECT_FALSE(fs::exists(File()));
  DWORD disposition = 0;
  HKEY first = Open(kAppKey, &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  HKEY second = Open(u"SOFTWARE\\kestu\\LUMENO2", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY) << "names ignore case";
  // Two opens of one key give two handles, each to be closed by itself.
  EXPECT_NE(first, second);
  // The keys above were made with it; trailing and doubled separators are harmless.
  HKEY parent = Open(u"Software\\Kestu\\", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  HKEY child = nullptr;
  // The path is taken relative to the handle given, so this reaches the same key as the full path
  // does.
  EXPECT_EQ(RegCreateKeyExW(parent, u"Lumeno2", 0, nullptr, 0, 0, nullptr, &child, &disposition),
            LONG(ERROR_SUCCESS));
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

  // A value written through one handle is read through another.
  ASSERT_EQ(SetText(first, u"Quality", u"3"), LONG(ERROR_SUCCESS));
  std::u16string text;
  ASSERT_EQ(GetText(child, u"quality", &text), LONG(ERROR_SUCCESS));
  EXPECT_EQ(text, u"3");

  HKEY opened = nullptr;
  HKEY root = nullptr;
  // An empty path opens the hive itself, just as the null path did above.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"", 0, 0, &root), LONG(ERROR_SUCCESS));
  EXPECT_EQ(RegCloseKey(root), LONG(ERROR_SUCCESS));
  // Unlike creating, opening does not make a missing key, and the handle stays null.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Other", 0, 0, &opened),
            LONG(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(opened, nullptr);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, 0, &opened), LONG(ERROR_SUCCESS));

  HKEY bad = nullptr;
  // A leading separator is an error, although trailing ones are accepted. The next two calls check
  // that the machine-wide hive is not supported and that the place for the resulting handle is
  // required.
  EXPECT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, u"\\Software", 0, nullptr, 0, 0, nullptr, &bad, nullptr),
      LONG(ERROR_BAD_PATHNAME));
  EXPECT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, nullptr, 0, 0, nullptr, &bad, nullptr),
      LONG(ERROR_INVALID_HANDLE));
  EXPECT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, kAppKey, 0, nullptr, 0, 0, nullptr, nullptr, nullptr),
      LONG(ERROR_INVALID_PARAMETER));

  for (HKEY k : {first, second, parent, child, opened})
    EXPECT_EQ(RegCloseKey(k), LONG(ERROR_SUCCESS));
  // A closed handle never comes back to life, not even after new keys are opened.
  HKEY again = Open();
  // Handle values are not reused at once. If they were, a stale handle kept by a caller would
  // quietly reach the newly opened key instead of being refused.
  EXPECT_NE(again, first);
  EXPECT_EQ(RegCloseKey(first), LONG(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SetText(first, u"Quality", u"4"), LONG(ERROR_INVALID_HANDLE));
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(first, u"Quality", nullptr, nullptr, nullptr, &size),
            LONG(ERROR_INVALID_HANDLE));
  RegCloseKey(again);
}

TEST_F(RegistryTest, SeveralKeysAndValuesStayApart) {
  HKEY app = Open();
  HKEY other = Open(u"Software\\Kestu\\Other");
  ASSERT_EQ(SetText(app, u"Default page", u"12"), LONG(ERROR_SUCCESS));
  ASSERT_EQ(SetText(other, u"Default page", u"99"), LONG(ERROR_SUCCESS));
  // The null name means the key's default value. It is read back below with an empty name, so both
  // must lead to the same value.
  ASSERT_EQ(SetText(app, nullptr, u"default value"), LONG(ERROR_SUCCESS));
  ASSERT_EQ(SetText(app, u"Default PAGE", u"13"), LONG(ERROR_SUCCESS)) << "overwrites";
  const DWORD number = 0x12345678;
  ASSERT_EQ(RegSetValueExW(app, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
            LONG(ERROR_SUCCESS));
  const BYTE blob[] = {0, 1, 0xFE, 0xFF};
  ASSERT_EQ(RegSetValueExW(app, u"Blob", 0, REG_BINARY, blob, sizeof(blob)), LONG(ERROR_SUCCESS));
  // A number must be exactly 4 bytes, so 3 are refused. Null data is refused when the size says
  // there are 4 bytes to read.
  EXPECT_EQ(RegSetValueExW(app, u"Bad", 0, REG_DWORD, blob, 3), LONG(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RegSetValueExW(app, u"Bad", 0, REG_SZ, nullptr, 4), LONG(ERROR_INVALID_PARAMETER));

  // From here on the answers must come from the file, which shows that number and binary types
  // survive it as well as text.
  platform_system::CloseAllRegistryKeys();
  app = Open();
  other = Open(u"Software\\Kestu\\Other");
  std::u16string text;
  ASSERT_EQ(GetText(app, u"default page", &text), LONG(ERROR_SUCCESS));
  EXPECT_EQ(text, u"13");
  ASSERT_EQ(GetText(other, u"Default page", &text), LONG(ERROR_SUCCESS));
  EXPECT_EQ(text, u"99");
  ASSERT_EQ(GetText(app, u"", &text), LONG(ERROR_SUCCESS));
  EXPECT_EQ(text, u"default value");

  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  ASSERT_EQ(
      RegQueryValueExW(app, u"Number", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
      LONG(ERROR_SUCCESS));
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value, number);
  BYTE back[8] = {};
  // The whole buffer is offered, 8 bytes, and the call must lower this to the 4 that the value
  // has.
  size = sizeof(back);
  ASSERT_EQ(RegQueryValueExW(app, u"Blob", nullptr, &type, back, &size), LONG(ERROR_SUCCESS));
  EXPECT_EQ(type, REG_BINARY);
  ASSERT_EQ(size, 4u);
  EXPECT_EQ(std::vector<BYTE>(back, back + 4), std::vector<BYTE>(blob, blob + 4));

  // Missing values leave the caller's type and buffer alone.
  type = 77;
  // The size is set again because the previous read lowered it to 4.
  size = sizeof(back);
  EXPECT_EQ(RegQueryValueExW(other, u"Number", nullptr, &type, back, &size),
            LONG(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(type, 77u);
  EXPECT_EQ(RegDeleteValueW(app, u"NUMBER"), LONG(ERROR_SUCCESS));
  // The second delete finds nothing, which also shows that the first one matched the name despite
  // its different case.
  EXPECT_EQ(RegDeleteValueW(app, u"Number"), LONG(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegQueryValueExW(app, u"Number", nullptr, nullptr, nullptr, &size),
            LONG(ERROR_FILE_NOT_FOUND));
  RegCloseKey(app);
  RegCloseKey(other);
}

// What another running copy writes is read at once, without opening again.
TEST_F(RegistryTest, ReadsWhatAnotherCopyWrote) {
  HKEY key = Open();
  ASSERT_EQ(SetText(key, u"Show Splash", u"1"), LONG(ERROR_SUCCESS));
  // Goes round the registry functions and rewrites the file through the store, as a second process
  // would, while the key stays open.
  registry_store::Hive hive;
  ASSERT_EQ(registry_store::Load(File(), &hive), DWORD(ERROR_SUCCESS));
  registry_store::Value value;
  value.name = u"FileNameFromCMDLine";
  value.type = REG_SZ;
  const std::u16string path = u"/home/u/a.pdf";
  // Text is stored as UTF-16 with the low byte first: the slash, 0x2F, becomes 2F 00. The two zero
  // bytes after the loop are the terminator, which belongs to the data.
  for (char16_t c : path) {
    value.data.push_back(BYTE(c & 0xFF));
    value.data.push_back(BYTE(c >> 8));
  }
  value.data.push_back(0);
  value.data.push_back(0);
  // The maps are indexed by folded names, the key's path through the store's function and the
  // value's name written in capitals here. The spelling to be kept is in the value's own name
  // field.
  hive.keys[registry_store::Fold(kAppKey)].values[u"FILENAMEFROMCMDLINE"] = value;
  ASSERT_EQ(registry_store::Save(File(), hive), DWORD(ERROR_SUCCESS));
  std::u16string text;
  // Read through the handle opened before the rewrite, so the answer cannot come from contents
  // remembered at opening.
  ASSERT_EQ(GetText(key, u"FileNameFromCMDLine", &text), LONG(ERROR_SUCCESS));
  EXPECT_EQ(text, path);
  RegCloseKey(key);
}

// Several copies writing at once: each one's read-modify-write holds the file
// lock, so no copy's values are lost to another's rewrite.
TEST_F(RegistryTest, CopiesWritingAtOnceLoseNothing) {
  constexpr int kCopies = 4;
  constexpr int kValues = 12;
  std::vector<pid_t> children;
  for (int copy = 0; copy < kCopies; ++copy) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child reports by exit status alone. It must leave through _exit, or it would go on to
    // run the rest of the test program as a second copy.
    if (pid == 0) {
      HKEY key = nullptr;
      bool ok = RegCreateKeyExW(HKEY_CURRENT_USER, kAppKey, 0, nullptr, 0, 0, nullptr, &key,
                                nullptr) == LONG(ERROR_SUCCESS);
      // Every value is a write of its own, so the copies interleave many times rather than once.
      // The first failure ends the loop and becomes the exit status.
      for (int v = 0; v < kValues && ok; ++v) {
        const std::string name = "c" + std::to_string(copy) + "v" + std::to_string(v);
        ok = SetText(key, std::u16string(name.begin(), name.end()).c_str(), u"x") ==
             LONG(ERROR_SUCCESS);
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  // Waits for all copies before counting, since a value still being written would look lost.
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_TRUE(testsupport::WaitForChild(pid, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HKEY key = Open();
  int found = 0;
  for (int copy = 0; copy < kCopies; ++copy) {
    for (int v = 0; v < kValues; ++v) {
      const std::string name = "c" + std::to_string(copy) + "v" + std::to_string(v);
      std::u16string text;
      if (GetText(key, std::u16string(name.begin(), name.end()).c_str(), &text) ==
          LONG(ERROR_SUCCESS))
        ++found;
    }
  }
  // Names carry both numbers, "c0v0" to "c3v11", so no two writes share one: 4 * 12 = 48 must be
  // found. A lost update would lower the count without failing any child.
  EXPECT_EQ(found, kCopies * kValues);
  RegCloseKey(key);
}

// Adds a sample hive whose exact bytes are known and a way to see what survives after those bytes
// are changed.
class RegistryFileTest : public RegistryTest {
 protected:
  // A file with three values written through the functions.
  std::string WriteSample() {
    HKEY key = Open();
    EXPECT_EQ(SetText(key, u"Quality", u"3"), LONG(ERROR_SUCCESS));
    EXPECT_EQ(SetText(key, u"RecentFile0", u"/home/u/Grüße \u4E2D.pdf"), LONG(ERROR_SUCCESS));
    EXPECT_EQ(SetText(key, u"Zoom", u"150"), LONG(ERROR_SUCCESS));
    RegCloseKey(key);
    std::string text;
    // Returns the file's raw bytes, for tests to cut, extend or compare later.
    EXPECT_TRUE(testsupport::ReadFileBytes(File(), &text));
    return text;
  }

  // Value -> text of what loads from the file now ("" marks a missing value).
  std::map<std::u16string, std::u16string> Loaded() {
    std::map<std::u16string, std::u16string> out;
    HKEY key = nullptr;
    // Opens rather than creates, so that looking at a damaged file does not rewrite it. A key that
    // cannot be opened gives an empty map.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, 0, &key) != LONG(ERROR_SUCCESS)) return out;
    for (const char16_t* name : {u"Quality", u"RecentFile0", u"Zoom"}) {
      std::u16string text;
      // A value that cannot be read is left out of the map, so the map's size counts those that
      // loaded. Only these three names are asked for; others in the file go unnoticed.
      if (GetText(key, name, &text) == LONG(ERROR_SUCCESS)) out[name] = text;
    }
    RegCloseKey(key);
    return out;
  }
};

// Cut at every length, the file loads without a value ever coming back shortened.
TEST_F(RegistryFileTest, TruncatedFileLoadsWhatIsWhole) {
  const std::string text = WriteSample();
  const auto full = Loaded();
  ASSERT_EQ(full.size(), 3u);
  std::size_t lastCount = 0;
  // Runs from the empty file to the full length inclusive, so the last round must load all three
  // values.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    ASSERT_TRUE(testsupport::WriteFileBytes(File(), text.substr(0, cut)));
    const auto loaded = Loaded();
    for (const auto& [name, value] : loaded) {
      EXPECT_EQ(value, full.at(name)) << "cut at " << cut;
    }
    // Each added byte may complete a value but must not cost one that already loaded. Together
    // with the comparison above, this means a half-written line is dropped rather than read as a
    // shorter value.
    EXPECT_GE(loaded.size(), lastCount) << "a longer file never loads less";
    lastCount = loaded.size();
  }
  EXPECT_EQ(lastCount, 3u);
}

TEST_F(RegistryFileTest, GarbageLinesLoseOnlyThemselves) {
  const std::string text = WriteSample();
  const std::string garbage[] = {
      "complete nonsense\n",
      "V\tHKEY_CURRENT_USER\\\\Software\\\\Kestu\\\\Lumeno2\tBroken\t1\tbad \\q escape\n",
      "V\tHKEY_CURRENT_USER\\\\Software\\\\Kestu\\\\Lumeno2\tBroken\t1\tbad \xC3\x28 utf8\n",
      "V\tHKEY_CURRENT_USER\\\\Software\\\\Kestu\\\\Lumeno2\tBroken\t4\t123\n",
      "V\tHKEY_CURRENT_USER\\\\Software\\\\Kestu\\\\Lumeno2\tBroken\t4\t010203\n",
      "V\tHKEY_CURRENT_USER\\\\Software\\\\Kestu\\\\Lumeno2\tBroken\tx\tabc\n",
      "V\tHKEY_LOCAL_MACHINE\\\\Software\tBroken\t1\tabc\n",
      "V\tHKEY_CURRENT_USER\\\\\\\\Software\tBroken\t1\tabc\n",
      "V\tHKEY_CURRENT_USER\\\\Software\\\\Kestu\\\\Lumeno2\tBroken\t1\n",
      "V\tHKEY_CURRENT_USER\\\\Software\\\\Kestu\\\\Lumeno2\tBroken\t1\ta\tb\n",
      "V\tHKEY_CURRENT_USER\\\\Software\\\\Kestu\\\\Lumeno2\tBroken\t1\traw\x01"
      "control\n",
      "V\tHKEY_CURRENT_USER\\\\Software\\\\Kestu\\\\Lumeno2\tBroken\t1\tunit \\u12\n",
      std::string("\0\0\0\xFF\xFE\n", 6),
      "\n",
  };
  std::string damaged;
  for (const std::string& g : garbage) damaged += g;
  // Garbage before, between and after the good lines.
  std::size_t firstValue = text.find("\nV") + 1;
  // The split falls at the start of the first value line, so the good lines stay whole and only
  // their surroundings are damaged.
  damaged = garbage[0] + text.substr(0, firstValue) + damaged + text.substr(firstValue) + damaged;
  // A line written by hand in the documented form loads as well.
  damaged +=
      "V\tHKEY_CURRENT_USER\\\\software\\\\kestu\\\\lumeno2\tHand\t1\thand \\u00e9 \\\\ \xC3\xA9\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(File(), damaged));
  const auto loaded = Loaded();
  // Still three, although the handwritten line loads too, because the reader asks only for the
  // sample's names.
  EXPECT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded.at(u"Quality"), u"3");
  HKEY key = Open();
  std::u16string value;
  // Checked apart from the count, since a bad line that was accepted would appear under this name.
  EXPECT_EQ(GetText(key, u"Broken", &value), LONG(ERROR_FILE_NOT_FOUND));
  ASSERT_EQ(GetText(key, u"Hand", &value), LONG(ERROR_SUCCESS));
  // The same letter is written once as an escape and once as plain UTF-8, and both must read
  // alike. The doubled backslash gives one.
  EXPECT_EQ(value, u"hand \u00e9 \\ \u00e9");
  int skipped = 0;
  registry_store::Parse(damaged, &skipped);
  // The garbage has 14 entries, of which the blank line is not counted as skipped. It goes in
  // twice, with one extra nonsense line in front: 2 * 13 + 1 = 27.
  EXPECT_EQ(skipped, 2 * 13 + 1);

  // Writing again leaves a clean file.
  ASSERT_EQ(SetText(key, u"Zoom", u"200"), LONG(ERROR_SUCCESS));
  RegCloseKey(key);
  std::string rewritten;
  ASSERT_TRUE(testsupport::ReadFileBytes(File(), &rewritten));
  // Nothing skipped means that the write stored only what had been understood, not the bad lines.
  registry_store::Parse(rewritten, &skipped);
  EXPECT_EQ(skipped, 0);
  EXPECT_EQ(Loaded().at(u"Zoom"), u"200");
}

TEST_F(RegistryFileTest, UnreadableFilesReadAsEmpty) {
  // Random bytes, a huge line, and a directory where the file should be.
  std::string noise;
  // A fixed seed gives the same noise on each run, so a failure can be repeated. The top byte is
  // used because the low bits of such a generator repeat after few steps.
  std::uint32_t seed = 12345;
  for (int i = 0; i < 100000; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(seed >> 24));
  }
  ASSERT_TRUE(testsupport::WriteFileBytes(File(), noise));
  EXPECT_TRUE(Loaded().empty());
  HKEY key = Open();
  ASSERT_EQ(SetText(key, u"Quality", u"1"), LONG(ERROR_SUCCESS)) << "the noise is replaced";
  EXPECT_EQ(Loaded().at(u"Quality"), u"1");

  fs::remove(File());
  fs::create_directory(File());
  EXPECT_TRUE(Loaded().empty());
  // A write cannot replace a directory, and the caller must be told so. Reading the same path just
  // gives nothing.
  EXPECT_NE(SetText(key, u"Quality", u"2"), LONG(ERROR_SUCCESS));

  // A pipe nobody writes to must not hang the reader.
  fs::remove(File());
  // An ordinary blocking open of a pipe waits for a writer, so without care in the reader this
  // test would not return.
  ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
  EXPECT_TRUE(Loaded().empty());
  RegCloseKey(key);
}

TEST_F(RegistryFileTest, FailedWriteKeepsTheOldFile) {
  const std::string before = WriteSample();
  // The hive's directory is a plain file: nothing can be written there.
  const std::string blocked = dir_ + "/blocked";
  ASSERT_TRUE(testsupport::WriteFileBytes(blocked, "x"));
  // The path runs through a plain file, so the folder it needs can be neither found nor made.
  platform_system::SetRegistryFilePath(blocked + "/registry");
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kAppKey, 0, nullptr, 0, 0, nullptr, &key, nullptr),
            LONG(ERROR_CANTWRITE));
  // The user's root needs no opening, so the write can be tried although creating the key has just
  // failed.
  HKEY root = HKEY_CURRENT_USER;
  EXPECT_EQ(SetText(root, u"Quality", u"4"), LONG(ERROR_CANTWRITE));
  std::u16string text;
  // The value must not live on in memory after the failed write, or the program would believe in a
  // setting that is gone at the next start.
  EXPECT_EQ(GetText(root, u"Quality", &text), LONG(ERROR_FILE_NOT_FOUND)) << "not stored";

  platform_system::SetRegistryFilePath(File());
  std::string after;
  ASSERT_TRUE(testsupport::ReadFileBytes(File(), &after));
  // Compared byte for byte, since the failed attempts must not have touched the first path either.
  EXPECT_EQ(after, before);
  // No temporary files are left beside the hive.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2) << "registry and blocked only";
}

// The sample with CR LF line ends, as an editor on another system saves it,
// and a key of another program: every value loads, and a write keeps them all.
TEST_F(RegistryFileTest, CrLfLinesLoadAndAWriteKeepsEveryValue) {
  std::string text = WriteSample();
  // A key these tests do not write to through the functions. It shows whether a rewrite carries
  // along what the caller did not ask about.
  text += "V\tHKEY_CURRENT_USER\\\\Software\\\\Other\tKept\t1\tother program\n";
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  ASSERT_TRUE(testsupport::WriteFileBytes(File(), crlf));
  const auto loaded = Loaded();
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded.at(u"Quality"), u"3");
  EXPECT_EQ(loaded.at(u"RecentFile0"), u"/home/u/Grüße \u4E2D.pdf");
  // Starts at -1, so a zero afterwards can only have been set by the parser.
  int skipped = -1;
  registry_store::Parse(crlf, &skipped);
  EXPECT_EQ(skipped, 0);

  HKEY key = Open();
  ASSERT_EQ(SetText(key, u"Zoom", u"200"), LONG(ERROR_SUCCESS));
  RegCloseKey(key);
  const auto after = Loaded();
  EXPECT_EQ(after.at(u"Quality"), u"3");
  EXPECT_EQ(after.at(u"RecentFile0"), u"/home/u/Grüße \u4E2D.pdf");
  EXPECT_EQ(after.at(u"Zoom"), u"200");
  HKEY other = nullptr;
  // Opened after the write of another key. If a rewrite kept only the key being changed, this
  // would fail.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Other", 0, 0, &other),
            LONG(ERROR_SUCCESS));
  std::u16string kept;
  EXPECT_EQ(GetText(other, u"Kept", &kept), LONG(ERROR_SUCCESS));
  EXPECT_EQ(kept, u"other program");
  RegCloseKey(other);
  // A lone CR inside a line is not a line end: that line stays unread.
  registry_store::Parse("K\tHKEY_CURRENT_USER\\\\A\rB\n", &skipped);
  // The CR stays part of the key's name, where a raw control character is not allowed, so the line
  // counts as skipped.
  EXPECT_EQ(skipped, 1);
}

// Settings kept elsewhere and linked into place: a write replaces the link's
// target in the target's own folder, and the link stays a link.
TEST_F(RegistryFileTest, SymbolicLinkIsWrittenThrough) {
  const std::string before = WriteSample();
  struct Case {
    const char* label;
    std::string link;    // what the registry path is
    std::string target;  // the file the chain ends at
    std::string pointsTo;
  };
  fs::create_directories(dir_ + "/dotfiles/nested");
  // The third case goes through two links, the registry path to "hop" and "hop" to the file in the
  // nested folder. The last column is the text stored in the first link, which must be the same
  // after the write.
  const std::vector<Case> cases = {
      {"absolute", File(), dir_ + "/dotfiles/registry", dir_ + "/dotfiles/registry"},
      {"relative", File(), dir_ + "/dotfiles/registry", "dotfiles/registry"},
      {"two links", File(), dir_ + "/dotfiles/nested/registry", "dotfiles/hop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Removing a link leaves its target alone, so the link and the possible targets are removed
    // one by one. Names that do not exist are no error.
    fs::remove(File());
    fs::remove(dir_ + "/dotfiles/hop");
    fs::remove(dir_ + "/dotfiles/registry");
    fs::remove(dir_ + "/dotfiles/nested/registry");
    ASSERT_TRUE(testsupport::WriteFileBytes(c.target, before));
    // A relative link is resolved from the folder it lies in, so "nested/registry" inside
    // "dotfiles" means "dotfiles/nested/registry".
    if (c.pointsTo == "dotfiles/hop") fs::create_symlink("nested/registry", dir_ + "/dotfiles/hop");
    fs::create_symlink(c.pointsTo, File());
    EXPECT_EQ(Loaded().at(u"Quality"), u"3");

    HKEY key = Open();
    ASSERT_EQ(SetText(key, u"Quality", u"4"), LONG(ERROR_SUCCESS));
    RegCloseKey(key);
    // A write that renamed its new file over the registry path would leave a plain file here and
    // the settings in the linked folder out of date.
    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_EQ(fs::read_symlink(File()).string(), c.pointsTo);
    EXPECT_EQ(registry_store::FollowLinks(File()), c.target);
    std::string written;
    ASSERT_TRUE(testsupport::ReadFileBytes(c.target, &written));
    // The value's line ends in name, type and text, parted by tabs. Looking in the target itself
    // shows that the new value went there and not only to the path.
    EXPECT_NE(written.find("\tQuality\t1\t4\n"), std::string::npos) << written;
    EXPECT_NE(written.find("RecentFile0"), std::string::npos);
    // The target must end up readable and writable by its owner alone, even when reached through a
    // link.
    EXPECT_EQ(fs::status(c.target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // No temporary is left in either folder.
    for (const std::string& folder : {dir_, dir_ + "/dotfiles", dir_ + "/dotfiles/nested"})
      for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("registry."), std::string::npos)
            << entry.path();
  }
  // A link whose target is not there yet: the target is made.
  fs::remove(File());
  fs::remove(dir_ + "/dotfiles/registry");
  fs::create_symlink(dir_ + "/dotfiles/registry", File());
  HKEY key = Open();
  ASSERT_EQ(SetText(key, u"Quality", u"1"), LONG(ERROR_SUCCESS));
  RegCloseKey(key);
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_EQ(Loaded().at(u"Quality"), u"1");
}

// Runs the body in a child with an ordinary user's rights (nobody, when this
// process is root and would read any file); answers the child's exit status.
int AsOrdinaryUser(const std::function<int()>& body) {
  // A process that has given up root cannot take it back, so this happens in a child and the test
  // itself keeps its rights.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The user must change last: once root is gone, the groups could no longer be changed. When
    // already an ordinary user, nothing needs changing.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(98);
    ::_exit(body());
  }
  int status = 0;
  if (pid < 0 || !testsupport::WaitForChild(pid, &status)) return 97;
  // 96, 97 and 98 mark a child that was killed, one that could not be started or awaited, and
  // rights that could not be dropped. A body should answer with smaller numbers to stay distinct.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 96;
}

// A settings file that is there but cannot be read is never replaced: the
// key cannot be opened (the viewer says so once and runs on defaults) and
// every read and write answers why, the file's bytes untouched.
TEST_F(RegistryFileTest, FileThatCannotBeReadIsNeverReplaced) {
  // As root, the checks run as the ordinary user, who must reach the folder
  // whatever folder the checkout lies in.
  std::string ordinary;
  if (::geteuid() == 0) {
    ordinary = testsupport::OrdinaryUserDir("win_registry");
    ASSERT_FALSE(ordinary.empty());
    dir_ = ordinary;
    // The hive path has to be set again after the folder changes, or the sample would be written
    // in the old one.
    platform_test::ResetSystemState(dir_.c_str());
  }
  struct Cleanup {
    std::string dir;
    // A destructor, because a failed assertion returns from the test at once and would pass over a
    // cleanup at its end.
    ~Cleanup() { testsupport::RemoveOrdinaryUserDir(dir); }
  } cleanup{ordinary};
  const std::string sample = WriteSample();
  // The folder is the ordinary user's, so only the file's own state can stop
  // a replacement.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir_.c_str(), 65534, 65534), 0);
  }
  struct Case {
    const char* label;
    std::function<void()> make;
    DWORD error;
  };
  const std::vector<Case> cases = {
      {"mode 000",
       [&] {
         ASSERT_TRUE(testsupport::WriteFileBytes(File(), sample));
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(File().c_str(), 65534, 65534), 0);
         }
         // Taking the rights away comes after writing, since the owner could not open the file for
         // writing afterwards.
         ASSERT_EQ(::chmod(File().c_str(), 0), 0);
       },
       ERROR_ACCESS_DENIED},
      {"folder without access",
       [&] {
         fs::create_directory(dir_ + "/locked");
         platform_system::SetRegistryFilePath(dir_ + "/locked/registry");
         ASSERT_TRUE(testsupport::WriteFileBytes(dir_ + "/locked/registry", sample));
         ASSERT_EQ(::chmod((dir_ + "/locked").c_str(), 0), 0);
       },
       ERROR_ACCESS_DENIED},
      {"a directory", [&] { fs::create_directory(File()); }, ERROR_FILE_INVALID},
      {"a pipe",
       [&] {
         ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(File().c_str(), 65534, 65534), 0);
         }
       },
       ERROR_FILE_INVALID},
      {"larger than a hive",
       [&] {
         ASSERT_TRUE(testsupport::WriteFileBytes(File(), sample));
         // One byte over the limit. Growing the file adds zeros behind the sample and leaves its
         // start as it was, so the later comparison of the first bytes still holds.
         fs::resize_file(File(), registry_store::kMaxFileBytes + 1);
       },
       ERROR_FILE_TOO_LARGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each round starts from the usual path, because the locked-folder case points the hive
    // elsewhere.
    platform_system::SetRegistryFilePath(File());
    std::error_code ec;
    // The folder's rights must come back before its contents can be removed. Errors go into the
    // code and are ignored, since in most rounds there is no such folder.
    fs::permissions(dir_ + "/locked", fs::perms::owner_all, ec);
    fs::remove_all(dir_ + "/locked", ec);
    fs::remove_all(File(), ec);
    c.make();
    // Asked for only after the case is set up, which may have moved the path.
    const std::string file = platform_system::RegistryFilePath();
    struct stat st;
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    // The answer is the number of the first check that failed, 0 if none did: creating, writing,
    // deleting and querying, in that order. The root handle serves for the last three, as no key
    // could be opened.
    const int status = AsOrdinaryUser([&] {
      HKEY key = nullptr;
      if (RegCreateKeyExW(HKEY_CURRENT_USER, kAppKey, 0, nullptr, 0, 0, nullptr, &key, nullptr) !=
          LONG(c.error))
        return 1;
      if (SetText(HKEY_CURRENT_USER, u"Quality", u"4") != LONG(c.error)) return 2;
      if (RegDeleteValueW(HKEY_CURRENT_USER, u"Quality") != LONG(c.error)) return 3;
      DWORD size = 0;
      if (RegQueryValueExW(HKEY_CURRENT_USER, u"Quality", nullptr, nullptr, nullptr, &size) !=
          LONG(c.error))
        return 4;
      return 0;
    });
    EXPECT_EQ(status, 0);
    // Opens the folder again so that the parent can look inside it.
    fs::permissions(dir_ + "/locked", fs::perms::owner_all, ec);
    struct stat now;
    ASSERT_EQ(::lstat(file.c_str(), &now), 0);
    // A write that puts a new file in place by renaming would change the inode, even if the bytes
    // were equal.
    EXPECT_EQ(now.st_ino, st.st_ino) << "not replaced";
    EXPECT_EQ(now.st_mode, st.st_mode);
    // Only a regular file has bytes to compare; reading the pipe here would wait for a writer.
    if (S_ISREG(st.st_mode)) {
      ::chmod(file.c_str(), 0600);
      std::string bytes;
      ASSERT_TRUE(testsupport::ReadFileBytes(file, &bytes));
      EXPECT_EQ(bytes.substr(0, sample.size()), sample) << "bytes kept";
      EXPECT_EQ(bytes.size(), std::size_t(st.st_size));
    }
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(DirectoryOfFile(file))) {
      (void)entry;
      ++entries;
    }
    EXPECT_EQ(entries, 1u) << "no temporary beside it";
  }
  platform_system::SetRegistryFilePath(File());
}

TEST_F(RegistryTest, FileAndDirectoryArePrivate) {
  // Neither folder exists yet, so the first write has to make both, and their modes are its
  // choice.
  const std::string nested = dir_ + "/config/lumeno/registry";
  platform_system::SetRegistryFilePath(nested);
  // With no bits masked, the modes seen below are exactly those asked for when creating, and not
  // narrowed by the environment.
  const mode_t oldMask = ::umask(0);  // even a permissive umask gives a private file
  HKEY key = Open();
  ASSERT_EQ(SetText(key, u"Quality", u"2"), LONG(ERROR_SUCCESS));
  ::umask(oldMask);
  struct stat st;
  ASSERT_EQ(::stat(nested.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const std::string& d : {dir_ + "/config", dir_ + "/config/lumeno"}) {
    ASSERT_EQ(::stat(d.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
  }
  // A file left readable by others becomes private when next written.
  ASSERT_EQ(::chmod(nested.c_str(), 0644), 0);
  ASSERT_EQ(SetText(key, u"Quality", u"3"), LONG(ERROR_SUCCESS));
  ASSERT_EQ(::stat(nested.c_str(), &st), 0);
  // The rewrite must not copy the old file's 0644 but set its own mode again.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  RegCloseKey(key);
}

// Restores an environment variable when the test ends.
class EnvVar {
 public:
  // Remembers the value at construction, so the guard must be made before the test changes the
  // variable.
  explicit EnvVar(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    // Keeps "not set" apart from "set to nothing", as the two are restored differently.
    had_ = v != nullptr;
    // A copy is needed, since a later change of the environment may invalidate the pointer.
    if (had_) old_ = v;
  }
  ~EnvVar() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }
  void Set(const std::string& value) { ::setenv(name_, value.c_str(), 1); }
  void Unset() { ::unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the string literals used here
  // do.
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST_F(RegistryTest, FilePathFollowsOverrideThenEnvironment) {
  EnvVar registry("LUMENO_REGISTRY");
  EnvVar config("XDG_CONFIG_HOME");
  EnvVar home("HOME");
  // The path set by the fixture wins, whatever the environment holds.
  EXPECT_EQ(platform_system::RegistryFilePath(), File());

  // An empty path takes the override away. All three variables are then set at once and removed in
  // turn, so each step shows which one comes next.
  platform_system::SetRegistryFilePath("");
  registry.Set(dir_ + "/from-env");
  config.Set("/somewhere/config");
  home.Set("/home/someone");
  EXPECT_EQ(platform_system::RegistryFilePath(), dir_ + "/from-env");
  registry.Unset();
  EXPECT_EQ(platform_system::RegistryFilePath(), "/somewhere/config/lumeno/registry");
  config.Set("relative/config");  // not absolute: ignored
  EXPECT_EQ(platform_system::RegistryFilePath(), "/home/someone/.config/lumeno/registry");
  config.Unset();
  EXPECT_EQ(platform_system::RegistryFilePath(), "/home/someone/.config/lumeno/registry");

  // The environment's file is the one written.
  registry.Set(dir_ + "/from-env");
  HKEY key = Open();
  ASSERT_EQ(SetText(key, u"Quality", u"1"), LONG(ERROR_SUCCESS));
  RegCloseKey(key);
  EXPECT_TRUE(fs::exists(dir_ + "/from-env"));
  // Shows that the write followed the variable and did not fall back to the fixture's path.
  EXPECT_FALSE(fs::exists(File()));

  // The file's path as the program shows it, for a message that names it;
  // a name that is not UTF-8 comes as its carried bytes.
  const std::string latin = dir_ + "/caf\xe9 registry";
  platform_system::SetRegistryFilePath(latin);
  std::u16string expected;
  utf::PathFromNative(latin, &expected);
  // Without a buffer the answer is the size needed in characters, terminator included.
  const DWORD need = RegGetHiveFileW(0, nullptr);
  EXPECT_EQ(need, expected.size() + 1);
  std::vector<char16_t> small(need - 1, u'#');
  // One character short gives the needed size again and leaves the buffer alone. Success returns
  // the length without the terminator, need - 1, so a result below the size passed in means that
  // the path was copied.
  EXPECT_EQ(RegGetHiveFileW(need - 1, small.data()), need);
  EXPECT_EQ(small[0], u'#') << "nothing copied";
  std::vector<char16_t> buffer(need, u'#');
  EXPECT_EQ(RegGetHiveFileW(need, buffer.data()), need - 1);
  EXPECT_EQ(std::u16string(buffer.data()), expected);
  platform_system::SetRegistryFilePath(File());
}

}  // namespace
