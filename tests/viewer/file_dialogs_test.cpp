// The viewer's wrappers over the platform's common dialogs: the Open dialog
// remembering the folder of the last file chosen, and the print dialog's
// record and the hook that renames its range buttons.
#include "viewer/file_dialogs.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/win_commdlg.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/support/toolkit_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8Of(const String& s) {
  return testsupport::Utf8(std::u16string(s.Text(), s.CharCount()));
}

String Of(const std::string& s) {
  const std::u16string u = fs::path(s).u16string();
  return String(u.c_str(), -1, 0);
}

void Touch(const std::string& path) { std::ofstream(path) << "%PDF-1.4\n"; }

// Runs with the working directory set for the test and puts it back.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& dir) : old_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~WorkingDirectory() { fs::current_path(old_); }

 private:
  fs::path old_;
};

class FileDialogsTest : public tktest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::canonical(testsupport::ScratchDir(std::string("viewer_file_dialogs/") + info->name()))
               .string();
  }
  // Each key is one idle step of the dialog.
  int Show(FileOpenChooser& chooser, const std::vector<int>& keys, String& path) {
    for (int k : keys) Host().AddStep([this, k] { Host().Key(k); });
    const int r = chooser.Show(nullptr, path);
    EXPECT_EQ(Host().PendingSteps(), 0u);
    return r;
  }
  std::string dir_;
};

TEST_F(FileDialogsTest, FolderOfAName) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      // '/' alone separates; a name without a folder, or in the root, leaves
      // the next dialog to start where the system chooses.
      {"/Docs/a.pdf", "/Docs"},   {"/a.pdf", ""},           {"a.pdf", ""},
      {"\\Docs\\a.pdf", ""},       {"/x\\y/z.pdf", "/x\\y"}, {"/x/y\\z.pdf", "/x"},
      {"/docs/report\\v2.pdf", "/docs"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8Of(FileOpenChooser::FolderOf(Of(c.path))), c.folder) << c.path;
}

TEST_F(FileDialogsTest, TheNextDialogStartsInTheLastFolder) {
  Touch(dir_ + "/a.pdf");
  fs::create_directory(dir_ + "/inner");
  Touch(dir_ + "/inner/b.pdf");
  Touch(dir_ + "/inner/c.txt");
  FileOpenChooser chooser;
  EXPECT_TRUE(chooser.LastDirectory().IsEmpty());
  String path;
  {
    // The first dialog has no initial folder: it starts in the working one.
    WorkingDirectory cwd(dir_);
    // inner/, a.pdf: into inner, then its only PDF file.
    ASSERT_EQ(Show(chooser, {VK_RETURN, VK_RETURN}, path), -1);
  }
  EXPECT_EQ(Utf8Of(path), dir_ + "/inner/b.pdf");
  EXPECT_EQ(Utf8Of(chooser.LastDirectory()), dir_ + "/inner");

  // Started elsewhere, the next dialog opens in inner again.
  {
    WorkingDirectory cwd("/");
    String again;
    ASSERT_EQ(Show(chooser, {VK_RETURN}, again), -1);
    EXPECT_EQ(Utf8Of(again), dir_ + "/inner/b.pdf");
  }

  // Cancel: nothing changes.
  String untouched(u"keep", -1, 0);
  EXPECT_EQ(Show(chooser, {VK_ESCAPE}, untouched), 0);
  EXPECT_EQ(Utf8Of(untouched), "keep");
  EXPECT_EQ(Utf8Of(chooser.LastDirectory()), dir_ + "/inner");
}

// The buffer holds the platform's longest path: a name past the handheld's
// 256 units is chosen; one past the system's own length cannot be opened
// and a box says so (the dialog does not end as a Cancel would).
TEST_F(FileDialogsTest, LongNamesAreChosenAndTooLongOnesSaidSo) {
  std::string deep = dir_;
  while (deep.size() < 280) {
    deep += "/" + std::string(40, 'd');
    fs::create_directory(deep);
  }
  Touch(deep + "/" + std::string(20, 'n') + ".pdf");
  FileOpenChooser chooser;
  {
    WorkingDirectory cwd(deep);
    String path(u"keep", -1, 0);
    EXPECT_EQ(Show(chooser, {VK_RETURN}, path), -1);
    EXPECT_EQ(Utf8Of(path), deep + "/" + std::string(20, 'n') + ".pdf");
    EXPECT_EQ(Utf8Of(chooser.LastDirectory()), deep);
  }
  // Only a name relative to its folder fits the system here.
  std::string deeper = dir_;
  while (deeper.size() < 3890) {
    deeper += "/" + std::string(std::min<std::size_t>(200, 3890 - deeper.size()), 'e');
    fs::create_directory(deeper);
  }
  const std::string name = std::string(246, 'n') + ".pdf";
  ASSERT_GT(deeper.size() + 1 + name.size(), std::size_t(MAX_PATH));
  WorkingDirectory cwd(deeper);
  Touch(name);
  ExpectMessageBox(u"The path of this file is too long to be opened.");
  FileOpenChooser fresh;  // starts in the working directory
  String path(u"keep", -1, 0);
  EXPECT_EQ(Show(fresh, {VK_RETURN}, path), 0);
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  EXPECT_EQ(Utf8Of(path), "keep");
  EXPECT_TRUE(fresh.LastDirectory().IsEmpty());
  ASSERT_FALSE(Host().MessageBoxLog().empty());
  EXPECT_EQ(Host().MessageBoxLog().back().caption, u"Cannot open the file");
}

TEST_F(FileDialogsTest, PrintRecordAndRangeHook) {
  PrintChooser record;
  EXPECT_EQ(record.GetFlags(), 0x4000u);
  EXPECT_EQ(record.AllPagesChosen(), 0u);
  EXPECT_EQ(record.GetPrinterDC(), nullptr);
  EXPECT_EQ(record.GetHook(), &PrintRangeHook);
  record.SetFlags(0x4001);
  EXPECT_NE(record.AllPagesChosen(), 0u);

  HWND dialog = Top(0, 0, 100, 100);
  const std::vector<std::pair<std::u16string, std::u16string>> buttons = {
      {u"A&ll", u"A&ll Pages"},     {u"&Selection", u"C&urrent Page"},
      {u"a&ll", u"a&ll"},           {u"All", u"All"},
      {u"A&ll ", u"A&ll "},         {u"&selection", u"&selection"},
      {u"&Selection!", u"&Selection!"}, {u"Pages", u"Pages"},
  };
  std::vector<HWND> children;
  for (const auto& b : buttons) {
    HWND child = Child(dialog, 0, 0, 10, 10);
    SetWindowTextW(child, b.first.c_str());
    children.push_back(child);
  }
  // Other messages change nothing.
  EXPECT_EQ(PrintRangeHook(dialog, WM_PAINT, 0, 0), 0u);
  char16_t text[64];
  GetWindowTextW(children[0], text, 64);
  EXPECT_EQ(std::u16string(text), u"A&ll");
  EXPECT_EQ(PrintRangeHook(dialog, 0x110, 0, 0), 0u);
  for (std::size_t i = 0; i < children.size(); ++i) {
    GetWindowTextW(children[i], text, 64);
    EXPECT_EQ(std::u16string(text), buttons[i].second) << i;
  }
  DestroyWindow(dialog);
}

}  // namespace
