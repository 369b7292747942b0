// A bookmark save cut off in the middle is finished by the viewer: when it
// next opens that file, and when the program next starts. The state a kill
// leaves (the file with a first part of the update, and the save's record)
// is taken aside by the save's test hook and put back after the save. Records
// that another user left beside settings kept in a shared folder are not run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "pdf/document/pdf_app_data.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_save_record.h"
#include "platform/system/system_state.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "tests/viewer/viewer_test_util.h"
#include "viewer/document_controller.h"
#include "viewer/engine_start.h"
#include "viewer/lumeno_app.h"

namespace fs = std::filesystem;
using viewertest::Wide;

namespace {

class Mark : public AppDataRecord {
 public:
  String value;
  std::int16_t Save(AppDataWriter* w) override { return w->WriteString(Wide("name"), value); }
  std::int16_t Load(AppDataReader* r) override { return r->ReadString(Wide("name"), &value); }
};

std::string ReadAll(const std::string& path) {
  std::string bytes;
  testsupport::ReadFileBytes(path, &bytes);
  return bytes;
}

// Where the hook copies the file and the records folder.
struct Aside {
  std::string file;
  std::string records;
  std::string into;
};
Aside gAside;

void TakeAside(PdfSaveStage stage) {
  if (stage != PdfSaveStage::kAppended) return;
  fs::copy_file(gAside.file, gAside.into + "/file.pdf", fs::copy_options::overwrite_existing);
  fs::remove_all(gAside.into + "/records");
  fs::copy(gAside.records, gAside.into + "/records", fs::copy_options::recursive);
}

// Saves a bookmark named "Chapter 2" through the controller's writer, stopped
// after `bytes` of the update; leaves the file and the records as a kill at
// that moment would. Answers the original bytes.
std::string CutOffSave(const std::string& path, const std::string& records, std::int64_t bytes) {
  const std::string original = ReadAll(path);
  gAside = {path, records, fs::path(path).parent_path().string() + "/aside"};
  fs::create_directories(gAside.into);
  {
    DocumentController c;
    EXPECT_EQ(c.Open(Wide(path)), 1);
    AppDataWriter* w = c.OpenBookmarkWriter();
    Mark mark;
    mark.value = Wide("Chapter 2");
    EXPECT_EQ(w->WriteGroup(Wide("Bookmarks"), &mark), -1);
    PdfFile::SetSaveWriteLimit(bytes);
    PdfFile::SetSaveHook(TakeAside);
    EXPECT_EQ(w->Commit(), kPdfSaveWriteFailed);
    PdfFile::SetSaveHook(nullptr);
    PdfFile::SetSaveWriteLimit(-1);
    delete w;
  }
  // Made inert by the save itself: the original bytes, then blanks.
  const std::string inert = ReadAll(path);
  EXPECT_EQ(inert.size(), original.size() + static_cast<std::size_t>(bytes));
  EXPECT_EQ(inert.compare(0, original.size(), original), 0);
  EXPECT_EQ(inert.find("obj", original.size()), std::string::npos);
  fs::copy_file(gAside.into + "/file.pdf", path, fs::copy_options::overwrite_existing);
  fs::copy(gAside.into + "/records", records,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  EXPECT_EQ(ReadAll(path).size(), original.size() + static_cast<std::size_t>(bytes));
  return original;
}

std::string BookmarkOf(const std::string& path) {
  DocumentController c;
  if (c.Open(Wide(path)) != 1) return "<not opened>";
  AppDataReader* r = c.OpenBookmarkReader();
  Mark mark;
  const bool read = r != nullptr && r->ReadGroup(Wide("Bookmarks"), &mark) != 0;
  delete r;
  return read ? testsupport::Utf8(std::u16string(mark.value.Text(), mark.value.CharCount()))
              : "<none>";
}

std::string OnePagePdf() {
  viewertest::TestDocument doc;
  doc.pages.resize(1);
  return viewertest::BuildPdf(doc);
}

class SaveRecoveryTest : public viewertest::ViewerTest {};

TEST_F(SaveRecoveryTest, OpeningTheFileFinishesASaveCutOff) {
  const std::string dir = Scratch();
  const std::string records = dir + "/records";
  PdfSaveRecord::SetFolder(Wide(records));
  const std::string path = viewertest::WriteFile(dir, "cut.pdf", OnePagePdf());
  const std::string original = CutOffSave(path, records, 60);
  EXPECT_EQ(BookmarkOf(path), "Chapter 2");
  EXPECT_EQ(ReadAll(path).compare(0, original.size(), original), 0);
  EXPECT_TRUE(fs::is_empty(records));
  PdfSaveRecord::SetFolder(String());
}

// The program's start, with the folder beside its settings.
class SaveRecoveryAppTest : public tktest::ToolkitTest {
 protected:
  static void SetUpTestSuite() { StartDocumentEngine(viewertest::FontsDirectory()); }
  GApplication* MakeApplication() override { return new LumenoApp; }
  bool InitApplication() override { return false; }
};

TEST_F(SaveRecoveryAppTest, TheProgramsStartFinishesASaveCutOff) {
  char16_t folder[1024];
  const std::int32_t n = OsSettingsFolder(folder, 1024);
  ASSERT_GT(n, 0);
  const std::string settings = testsupport::Utf8(std::u16string(folder, n));
  const std::string records = settings + "/save-records";
  const std::string dir = viewertest::TestScratch();
  const std::string path = viewertest::WriteFile(dir, "start.pdf", OnePagePdf());
  const std::string original = CutOffSave(path, records, 200);
  ASSERT_FALSE(fs::is_empty(records));
  ASSERT_EQ(App().Init(nullptr), 1);
  EXPECT_TRUE(fs::is_empty(records));
  EXPECT_EQ(ReadAll(path).compare(0, original.size(), original), 0);
  EXPECT_EQ(BookmarkOf(path), "Chapter 2");
}

// The settings file in a folder every user may write (sticky, as /tmp), where
// another user made the records folder first and left a record in it that
// would append lines to a shell start-up file of this user's: the start of
// the program leaves the file and the record as they were.
TEST_F(SaveRecoveryAppTest, TheProgramsStartLeavesAnotherUsersRecordAlone) {
  const std::string shared = testsupport::OrdinaryUserDir("save_records_shared");
  ASSERT_FALSE(shared.empty());
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string settingsFile = platform_system::RegistryFilePath();
  struct Restore {
    std::string settingsFile, shared;
    ~Restore() {
      platform_system::SetRegistryFilePath(settingsFile);
      testsupport::RemoveOrdinaryUserDir(shared);
    }
  } restore{settingsFile, shared};
  platform_system::SetRegistryFilePath(shared + "/registry");
  const std::string records = shared + "/save-records";

  const std::string profile = viewertest::TestScratch() + "/profile";
  const std::string lines = "export PATH=/usr/bin:/bin\n";
  const std::string added = "echo taken\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(profile, lines));
  {
    // The record as the other user writes it: the file's bytes are the
    // update's first part, and nothing before them is checked.
    HANDLE file = OsFileOpen(Wide(profile).Text(), kOsOpenRead);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    OsFileStamp stamp;
    ASSERT_TRUE(OsFileGetStamp(file, &stamp));
    OsFileClose(file);
    const std::string update = lines + added;
    PdfSaveRecord record;
    ASSERT_EQ(record.Begin(Wide(profile), stamp, 0, nullptr, 0,
                           reinterpret_cast<const unsigned char*>(update.data()),
                           static_cast<std::int32_t>(update.size())),
              PdfSaveRecord::Begun::kWritten);
  }
  ASSERT_EQ(std::distance(fs::directory_iterator(records), fs::directory_iterator()), 1);
  const std::string name = fs::directory_iterator(records)->path().string();
  // Another user's where the tests may make it so (as root); else open to
  // others' writes, as a folder and record made for everybody would be.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(records.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(name.c_str(), 65534, 65534), 0);
  } else {
    ASSERT_EQ(chmod(records.c_str(), 0777), 0);
    ASSERT_EQ(chmod(name.c_str(), 0666), 0);
  }

  ASSERT_EQ(App().Init(nullptr), 1);
  EXPECT_EQ(ReadAll(profile), lines);
  EXPECT_TRUE(fs::exists(name));
}

}  // namespace
