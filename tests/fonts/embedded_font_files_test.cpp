// The table of embedded TrueType font files and the safety of the paths it
// builds from font names that come from PDFs.
#include "fonts/embedded_font_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "foundation/file_stream.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "tests/fonts/font_oracle.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using fontoracle::Text;

// The length is given explicitly instead of found at the first zero, so a name such as "ab\0cd"
// keeps all 5 units; the buffer gets 6, the last for the ending zero.
String Str(const std::u16string& s) {
  String out;
  out.SetLength(int(s.size()) + 1);  // units may include zeros
  for (size_t i = 0; i < s.size(); ++i) out.Data()[i] = s[i];
  out.Data()[s.size()] = 0;
  return out;
}

// Each byte becomes one unit, with no decoding of UTF-8, so the argument has to be ASCII.
String Str(const std::string& s) { return Str(std::u16string(s.begin(), s.end())); }

// A program path as the file system sees it: '\' also separates. The test
// paths are ASCII.
std::string Native(const String& s) {
  std::string out = Text(s);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

// The test keeps its own list of allowed characters. '.' and '~' are not in it: a dot may come
// only from ".ttf", and '~' only from an attempt number above 0.
bool IsKept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '+' || c == ',';
}

TEST(EmbeddedFontFileName, HostileNamesBecomePlainFileNames) {
  struct Case {
    const char* label;
    std::u16string name;
    const char* exact;  // the expected name, or nullptr where a hash is added
  };
  const Case cases[] = {
      {"plain", u"Arial", "Arial.ttf"},
      {"subset and style", u"ABCDEF+Arial,Bold", "ABCDEF+Arial,Bold.ttf"},
      {"kept punctuation", u"Times-Roman_x", "Times-Roman_x.ttf"},
      {"parent path", u"../../etc/passwd", nullptr},
      {"dots only", u"..", nullptr},
      {"slash", u"a/b", nullptr},
      {"backslash", u"a\\b", nullptr},
      {"drive", u"C:\\windows\\fonts\\x", nullptr},
      {"absolute", u"/tmp/x", nullptr},
      {"NUL inside", std::u16string(u"ab\0cd", 5), nullptr},
      {"controls", u"a\nb\tc\x1b[0m\x7f", nullptr},
      {"space", u"Times New Roman", nullptr},
      {"non-ASCII", u"Schrift\u20ac\u00e9", nullptr},
      {"surrogates", u"x\xd800y\xdc00", nullptr},
      {"empty", u"", nullptr},
      {"long", std::u16string(10000, u'A'), nullptr},
      {"long hostile", std::u16string(5000, u'/') + u"..", nullptr},
  };
  std::set<std::string> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    String out;
    EmbeddedFontFileName(Str(c.name), 0, out);
    const std::string name = Native(out);
    if (c.exact != nullptr) {
      EXPECT_EQ(name, c.exact);
    }
    // At least one character before the 4 of ".ttf". The test stops here on a shorter name,
    // because size() - 4 would wrap around below 4 characters and substr would throw.
    ASSERT_GE(name.size(), 5u);
    EXPECT_EQ(name.substr(name.size() - 4), ".ttf");
    const std::string stem = name.substr(0, name.size() - 4);
    for (char ch : stem) EXPECT_TRUE(IsKept(ch)) << "unit " << int(ch) << " in " << name;
    EXPECT_LE(stem.size(), size_t(kEmbeddedFontNameMax) + 9);
    EXPECT_NE(stem, "");
    EXPECT_TRUE(seen.insert(name).second) << "two names give " << name;
    // The same name always gives the same file name.
    String again;
    EmbeddedFontFileName(Str(c.name), 0, again);
    EXPECT_EQ(Native(again), name);
  }
}

// Turning each character outside the kept ones into '_' would make all six names "a_b.ttf"; the
// set has to end with six different file names.
TEST(EmbeddedFontFileName, NamesThatReduceAlikeStayApartAndAttemptsAreNumbered) {
  const char16_t* names[] = {u"a_b", u"a/b", u"a\\b", u"a.b", u"a b", u"a\nb"};
  std::set<std::string> files;
  for (const char16_t* n : names) {
    String out;
    EmbeddedFontFileName(Str(std::u16string(n)), 0, out);
    files.insert(Native(out));
  }
  EXPECT_EQ(files.size(), std::size(names));
  String out;
  // The attempt number goes between the stem and the extension. Its '~' is not a kept character,
  // so a numbered name cannot equal the first name of another font.
  EmbeddedFontFileName(Str(std::u16string(u"Arial")), 3, out);
  EXPECT_EQ(Native(out), "Arial~3.ttf");
}

// Each test gets a scratch directory of its own as TMPDIR and starts with no directory set, so the
// files go to a private directory under it unless the test sets another.
class EmbeddedFontFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    scratch_ = testsupport::ScratchDir(std::string("embedded_font_files/") + info->name());
    const char* old = std::getenv("TMPDIR");
    // The value is copied before setenv, which may invalidate the pointer that getenv gave.
    // hadTmp_ tells an unset variable from one set to an empty text.
    if (old != nullptr) oldTmp_ = old;
    hadTmp_ = old != nullptr;
    setenv("TMPDIR", scratch_.c_str(), 1);
    UnsetDirectorySetting();
  }
  void TearDown() override {
    // The environment and GlobalSettings outlive the test, so both are put back; a TMPDIR that was
    // not set is removed again rather than left empty.
    if (hadTmp_) {
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    UnsetDirectorySetting();
  }
  static void UnsetDirectorySetting() {
    GlobalSettings.Clear(SectionFontSystem, KeyDirToPlaceEmbeddedTT);
  }
  // The private directory the files go to when no directory is set.
  std::string PrivateDir() {
    // EmbeddedFontDirectory answers -1 for success and has made the directory by then. Its text
    // ends with a separator, so callers append a file name directly.
    String dir;
    EXPECT_EQ(EmbeddedFontDirectory(dir), -1);
    return Native(dir);
  }
  // Opens the face's file and writes data into a new one.
  int Open(EmbeddedFontFileTable& table, const std::u16string& face, std::string* path,
           const std::string& data = "font data") {
    String p;
    FileOutputStream* out = nullptr;
    const int result = table.OpenForFont(Str(face), p, &out);
    *path = Native(p);
    // A stream comes only with kCreated, and the caller owns it: it is closed and deleted here.
    // With any other result it has to stay null. The path is handed on in either case.
    if (result == EmbeddedFontFileTable::kCreated) {
      EXPECT_NE(out, nullptr);
      if (out != nullptr) {
        EXPECT_EQ(out->Write(data.data(), int(data.size())), int(data.size()));
        out->Close();
        delete out;
      }
    } else {
      EXPECT_EQ(out, nullptr);
    }
    return result;
  }
  static std::string Read(const std::string& path) {
    std::string data;
    testsupport::ReadFileBytes(path, &data);
    return data;
  }

  std::string scratch_;
  std::string oldTmp_;
  bool hadTmp_ = false;
};

TEST_F(EmbeddedFontFilesTest, FilesGoToAPrivateDirectoryOfTheUser) {
  const std::string dir = PrivateDir();
  ASSERT_EQ(dir.rfind(scratch_ + "/lumeno-", 0), 0u) << dir;
  ASSERT_EQ(dir.back(), '/');
  const fs::file_status st = fs::symlink_status(dir);
  EXPECT_EQ(st.type(), fs::file_type::directory);
  // The mask leaves the nine permission bits, which have to be 0700: nothing for the group or
  // others.
  EXPECT_EQ(st.permissions() & fs::perms::all, fs::perms::owner_all);

  EmbeddedFontFileTable table;
  std::string path;
  ASSERT_EQ(Open(table, u"Arial", &path), EmbeddedFontFileTable::kCreated);
  EXPECT_EQ(path, dir + "Arial.ttf");
  EXPECT_EQ(Read(path), "font data");
}

// The life of one file: created, counted by its users, deleted by the last.
TEST_F(EmbeddedFontFilesTest, UseCountsAndTheLastUserDeletesTheFile) {
  EmbeddedFontFileTable table;
  std::string path;
  ASSERT_EQ(Open(table, u"Arial", &path), EmbeddedFontFileTable::kCreated);
  const String p = Str(path);
  // Creating a file does not count as a use; a renderer adds its own with AddUse. Created answers
  // -1 for yes.
  EXPECT_EQ(table.UseCount(p), 0);
  EXPECT_EQ(table.Created(p), -1);
  EXPECT_EQ(table.AddUse(p), 1);

  // A second renderer of the same font shares the installed file.
  std::string second;
  // No new file and no stream: the second caller gets the path of the first and only adds its use.
  EXPECT_EQ(Open(table, u"Arial", &second), EmbeddedFontFileTable::kInstalled);
  EXPECT_EQ(second, path);
  EXPECT_EQ(table.AddUse(p), 2);

  EXPECT_EQ(table.RemoveUse(p), 1);
  EXPECT_TRUE(fs::exists(path));
  // Reaching 0 leaves the file in place. Deleting is a separate call, which answers -1 when it
  // removed the file.
  EXPECT_EQ(table.RemoveUse(p), 0);
  EXPECT_EQ(table.DeleteCreatedFile(p), -1);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(table.DeleteCreatedFile(p), 0);  // once only
  EXPECT_EQ(table.RemoveUse(p), 0);          // not below 0
  EXPECT_EQ(table.Count(), 1);               // the entry stays

  // The face can be written again later.
  std::string again;
  EXPECT_EQ(Open(table, u"Arial", &again), EmbeddedFontFileTable::kCreated);
  EXPECT_EQ(again, path);

  // For a path the table does not know the four calls answer 0, the same as for a known path with
  // no uses and no file.
  const String missing = Str(std::string("/nowhere/x.ttf"));
  EXPECT_EQ(table.UseCount(missing), 0);
  EXPECT_EQ(table.RemoveUse(missing), 0);
  EXPECT_EQ(table.Created(missing), 0);
  EXPECT_EQ(table.DeleteCreatedFile(missing), 0);
}

TEST_F(EmbeddedFontFilesTest, EntriesAreKeyedByTheirOwnCopy) {
  EmbeddedFontFileTable table;
  String path = Str(std::string("/some/dir/Font.ttf"));
  // AddUse makes an entry even for a path that was never opened. The entry must not follow the
  // caller's String: after the change the old text still finds the count 1, and the new text finds
  // nothing.
  EXPECT_EQ(table.AddUse(path), 1);
  path.AssignWStr(u"changed");
  EXPECT_EQ(table.UseCount(Str(std::string("/some/dir/Font.ttf"))), 1);
  EXPECT_EQ(table.UseCount(path), 0);
}

// Whatever the name, the file lands inside the directory and nowhere else.
TEST_F(EmbeddedFontFilesTest, HostileNamesStayInsideTheDirectory) {
  const std::string dir = PrivateDir();
  const std::u16string names[] = {u"../../escape",   u"../escape",
                                  u"/escape",        u"..\\..\\escape",
                                  u"sub/dir/escape", std::u16string(u"a\0/b", 4),
                                  u"\n\r\t",         std::u16string(3000, u'.')};
  EmbeddedFontFileTable table;
  for (const std::u16string& name : names) {
    std::string path;
    // Each name needs a file of its own. kInstalled would mean that two of them share one, though
    // "../../escape" and "..\..\escape" differ only in their separators.
    ASSERT_EQ(Open(table, name, &path), EmbeddedFontFileTable::kCreated) << Text(Str(name));
    EXPECT_EQ(fs::path(path).parent_path().string() + "/", dir) << path;
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
  }
  // The private directory lies directly in the scratch directory, so "../escape" taken literally
  // would land in the scratch directory, and "../../escape" one level higher.
  EXPECT_FALSE(fs::exists(scratch_ + "/escape"));
  EXPECT_FALSE(fs::exists(fs::path(scratch_).parent_path() / "escape"));
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, std::size(names));
}

// A link at the name is never followed: neither its target nor the link is
// written or deleted; the file goes to the next name.
TEST_F(EmbeddedFontFilesTest, ALinkAtTheNameIsNotFollowed) {
  const std::string dir = PrivateDir();
  const std::string victim = scratch_ + "/victim";
  ASSERT_TRUE(testsupport::WriteFileBytes(victim, "precious"));
  // The first two names are taken by links, one to a real file and one to nothing. exists()
  // follows links and answers false for the dangling one, so a check by it would take
  // "Arial~1.ttf" for free, and writing there could create not-there.
  fs::create_symlink(victim, dir + "Arial.ttf");
  fs::create_symlink(scratch_ + "/not-there", dir + "Arial~1.ttf");  // dangling
  std::string path;
  {
    EmbeddedFontFileTable table;
    ASSERT_EQ(Open(table, u"Arial", &path, "evil"), EmbeddedFontFileTable::kCreated);
    EXPECT_EQ(path, dir + "Arial~2.ttf");
    EXPECT_EQ(table.DeleteCreatedFile(Str(dir + "Arial.ttf")), 0);
  }
  EXPECT_EQ(Read(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(dir + "Arial.ttf"));
  EXPECT_TRUE(fs::is_symlink(dir + "Arial~1.ttf"));
  EXPECT_FALSE(fs::exists(scratch_ + "/not-there"));
  EXPECT_FALSE(fs::exists(path));  // the table's own file went with the table
}

// A file the program did not create is never replaced nor deleted.
TEST_F(EmbeddedFontFilesTest, FilesNotCreatedByTheTableAreNeverDeleted) {
  const std::string dir = PrivateDir();
  ASSERT_TRUE(testsupport::WriteFileBytes(dir + "Arial.ttf", "someone else's"));
  std::string path;
  {
    EmbeddedFontFileTable table;
    ASSERT_EQ(Open(table, u"Arial", &path), EmbeddedFontFileTable::kCreated);
    EXPECT_EQ(path, dir + "Arial~1.ttf");
    const String foreign = Str(dir + "Arial.ttf");
    EXPECT_EQ(table.AddUse(foreign), 1);  // counted, but not the table's file
    // Counting uses does not make the file the table's own: when the last use goes, Created and
    // DeleteCreatedFile still answer 0.
    EXPECT_EQ(table.RemoveUse(foreign), 0);
    EXPECT_EQ(table.Created(foreign), 0);
    EXPECT_EQ(table.DeleteCreatedFile(foreign), 0);
  }
  EXPECT_EQ(Read(dir + "Arial.ttf"), "someone else's");
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(EmbeddedFontFilesTest, GivesUpWhenEveryNameIsTaken) {
  const std::string dir = PrivateDir();
  // Takes the names one by one, "Arial.ttf" for attempt 0, then "Arial~1.ttf" and so on. They come
  // from EmbeddedFontFileName itself, so the test follows its numbering.
  for (int attempt = 0; attempt < kEmbeddedFontNameAttempts; ++attempt) {
    String name;
    EmbeddedFontFileName(Str(std::string("Arial")), attempt, name);
    ASSERT_TRUE(testsupport::WriteFileBytes(dir + Native(name), "taken"));
  }
  EmbeddedFontFileTable table;
  std::string path;
  EXPECT_EQ(Open(table, u"Arial", &path), EmbeddedFontFileTable::kFailed);
  EXPECT_EQ(table.Count(), 0);
}

TEST_F(EmbeddedFontFilesTest, TheDirectorySettingDecidesWhereFilesGo) {
  struct Case {
    std::string setting;   // appended to the scratch directory
    std::string expected;  // directory of the file, relative to the scratch directory
  };
  fs::create_directories(scratch_ + "/set");
  // With or without an ending separator in the setting, the result has exactly one. '\' counts as
  // a separator too; Native shows it as '/'.
  const Case cases[] = {{"/set", "/set/"}, {"/set/", "/set/"}, {"/set\\", "/set/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    GlobalSettings.SetText(SectionFontSystem, KeyDirToPlaceEmbeddedTT, Str(scratch_ + c.setting));
    String dir;
    ASSERT_EQ(EmbeddedFontDirectory(dir), -1);
    EXPECT_EQ(Native(dir), scratch_ + c.expected);
    EmbeddedFontFileTable table;
    std::string path;
    ASSERT_EQ(Open(table, u"../Arial", &path), EmbeddedFontFileTable::kCreated);
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(scratch_ + "/set"));
    EXPECT_TRUE(fs::is_regular_file(path));
  }
  // An empty setting counts as none.
  GlobalSettings.SetText(SectionFontSystem, KeyDirToPlaceEmbeddedTT, Str(std::string()));
  EXPECT_EQ(PrivateDir().rfind(scratch_ + "/lumeno-", 0), 0u);
  // A directory that is not there: no file.
  GlobalSettings.SetText(SectionFontSystem, KeyDirToPlaceEmbeddedTT, Str(scratch_ + "/missing/"));
  // A set directory that is missing is neither created nor replaced by the private one: the open
  // fails and leaves no entry.
  EmbeddedFontFileTable table;
  std::string path;
  EXPECT_EQ(Open(table, u"Arial", &path), EmbeddedFontFileTable::kFailed);
  EXPECT_EQ(table.Count(), 0);
}

// A link where the private directory belongs: nothing is written through it;
// the file goes to another private directory made beside it.
TEST_F(EmbeddedFontFilesTest, NoFileThroughALinkWhereThePrivateDirectoryBelongs) {
  const std::string dir = PrivateDir();
  // The link has to be made under the name without the ending '/'. The directory is still empty at
  // this point, so fs::remove can delete it.
  const std::string usual = dir.substr(0, dir.size() - 1);
  fs::remove(dir);
  fs::create_directories(scratch_ + "/elsewhere");
  fs::create_directory_symlink(scratch_ + "/elsewhere", usual);
  String out;
  ASSERT_EQ(EmbeddedFontDirectory(out), -1);
  EXPECT_EQ(Native(out).rfind(usual + "-", 0), 0u) << Native(out);
  EmbeddedFontFileTable table;
  std::string path;
  EXPECT_EQ(Open(table, u"Arial", &path), EmbeddedFontFileTable::kCreated);
  // The open has to arrive at the same substitute directory as the call above, not make one more.
  EXPECT_EQ(fs::path(path).parent_path().string() + "/", Native(out));
  EXPECT_TRUE(fs::is_empty(scratch_ + "/elsewhere"));
  EXPECT_TRUE(fs::is_symlink(usual));
}

TEST_F(EmbeddedFontFilesTest, DestructionDeletesOnlyTheTablesOwnFiles) {
  const std::string dir = PrivateDir();
  std::string a, b;
  {
    EmbeddedFontFileTable table;
    ASSERT_EQ(Open(table, u"A", &a), EmbeddedFontFileTable::kCreated);
    // A use count of 1 does not hold back the destructor: the file goes although nobody removed
    // the use.
    table.AddUse(Str(a));  // still in use at the end
    ASSERT_EQ(Open(table, u"B", &b), EmbeddedFontFileTable::kCreated);
    ASSERT_TRUE(testsupport::WriteFileBytes(dir + "C.ttf", "foreign"));
    table.AddUse(Str(dir + "C.ttf"));
    EXPECT_EQ(EmbeddedFontFileTable::LiveTables(), 2);  // this one and the program's
  }
  EXPECT_EQ(EmbeddedFontFileTable::LiveTables(), 1);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_EQ(Read(dir + "C.ttf"), "foreign");
}

}  // namespace
