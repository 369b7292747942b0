// The write-ahead record of a save: a save stopped at any point of its
// update (a child process killed there) is brought by the next start of the
// program, or the next open of the file, to the file's old bytes and one
// whole update, or to a file that reads as before with what it had of the
// update made inert, which qpdf reads without complaint; an update found
// after another program's bytes is made inert and theirs kept; a file that
// changed otherwise, or is not the record's, is never touched; a save that
// runs through leaves no record and does the same work on the file.
// Records are the user's alone: none goes into a folder that is not, and
// none is run that another user could have written, that checks other bytes
// than the writer does, or whose file is not a PDF.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_stream.h"
#include "foundation/os_file.h"
#include "foundation/warnings.h"
#include "pdf/document/pdf_app_data.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_save_record.h"
#include "tests/pdf/inert_filler.h"
#include "tests/pdf/pdf_test_util.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

String Wide(const std::string& utf8) {
  std::u16string u(utf8.begin(), utf8.end());
  return String(u.c_str(), -1, 0);
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  testsupport::ReadFileBytes(path, &bytes);
  return bytes;
}

// The records go to the test's own folder while it runs.
class RecordFolder {
 public:
  explicit RecordFolder(const std::string& path) : path_(path) {
    PdfSaveRecord::SetFolder(Wide(path));
  }
  ~RecordFolder() { PdfSaveRecord::SetFolder(String()); }
  // The names of the records (and temporary records) in it.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(path_, ec)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

class Values : public AppDataRecord {
 public:
  Values(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}
  std::int16_t Save(AppDataWriter* writer) override {
    return writer->WriteString(Wide(name_), Wide(value_)) ? -1 : 0;
  }
  std::int16_t Load(AppDataReader* reader) override {
    String text;
    if (!reader->ReadString(Wide(name_), &text)) return 0;
    value_ = pdftest::Show(text);
    return -1;
  }
  const std::string& Value() const { return value_; }

 private:
  std::string name_;
  std::string value_;
};

// One group with one value, as the viewer's bookmark save writes it.
std::int16_t Store(const std::string& path, const std::string& value) {
  const String name = Wide(path);
  FileInputStream stream(name, 4096);
  PdfFile file(&stream, 0);
  PdfDocument document(&file);
  PdfAppDataWriter writer(&file, name);
  Values record("a", value);
  if (!writer.WriteGroup(Wide("G"), &record)) return -100;
  return writer.Commit();
}

std::string Stored(const std::string& path) {
  const String name = Wide(path);
  FileInputStream stream(name, 4096);
  PdfFile file(&stream, 0);
  PdfDocument document(&file);
  PdfAppDataReader reader(&file);
  Values record("a", "");
  return reader.ReadGroup(Wide("G"), &record) ? record.Value() : "<none>";
}

// A document with some bulk, so that the update is several pages long.
std::string Original() {
  std::string catalog = "<< /Type /Catalog /Pages 2 0 R /Filler (";
  catalog += std::string(3000, 'x') + ") >>";
  return pdftest::BuildPdf({{1, catalog},
                            {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                            {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"}},
                           "/Root 1 0 R");
}

// A value long enough to make the update span pages of the kernel's copy.
std::string LongValue() { return std::string(9000, 'b'); }

PdfSaveStage gStopAt;
std::string gOtherPath;

void KillHere(PdfSaveStage stage) {
  if (stage == gStopAt) raise(SIGKILL);
}

// Saves in a child process that is killed at the stage, after `bytes` of the
// update went out (-1: all of it); true when it died there.
bool SaveKilled(const std::string& path, PdfSaveStage stage, std::int64_t bytes) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    gStopAt = stage;
    PdfFile::SetSaveHook(KillHere);
    PdfFile::SetSaveWriteLimit(bytes);
    Store(path, LongValue());
    _exit(0);
  }
  int status = 0;
  if (!testsupport::WaitForChild(child, &status)) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

int QpdfCheck(const std::string& path) {
  if (!testsupport::HaveProgram("qpdf")) return 0;
  std::string out;
  return testsupport::RunCommand(
      "qpdf --check " + testsupport::ShellQuote(path) + " >/dev/null 2>&1", &out);
}

// "same" or where two files part, short enough to read in a failure.
std::string Compare(const std::string& got, const std::string& expected) {
  if (got == expected) return "same";
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return "differs at " + std::to_string(at) + " (" + std::to_string(got.size()) + " bytes, " +
         std::to_string(expected.size()) + " expected)";
}

// The file as it is after a save that ran through.
std::string SavedWhole(const std::string& dir, const std::string& original) {
  const std::string path = dir + "/reference.pdf";
  testsupport::WriteFileBytes(path, original);
  EXPECT_EQ(Store(path, LongValue()), kPdfSaveDone);
  return ReadAll(path);
}

TEST(PdfSaveRecord, ASaveKilledAnywhereIsWholeAfterRecovery) {
  const std::string dir = testsupport::ScratchDir("pdf_save_record_killed");
  RecordFolder records(dir + "/records");
  const std::string original = Original();
  const std::string whole = SavedWhole(dir, original);
  const auto n = static_cast<std::int64_t>(whole.size() - original.size());
  ASSERT_GT(n, 12000);
  struct Case {
    const char* what;
    PdfSaveStage stage;
    std::int64_t bytes;
    bool completed;  // else the old bytes
  } cases[] = {
      {"record written, nothing appended", PdfSaveStage::kRecorded, -1, false},
      {"no byte of the update out", PdfSaveStage::kAppended, 0, false},
      {"one byte out", PdfSaveStage::kAppended, 1, true},
      {"in the first object", PdfSaveStage::kAppended, 100, true},
      {"at a page of the kernel's copy", PdfSaveStage::kAppended, 4096, true},
      {"in the middle", PdfSaveStage::kAppended, n / 2, true},
      {"in the trailer", PdfSaveStage::kAppended, n - 30, true},
      {"one byte short", PdfSaveStage::kAppended, n - 1, true},
      {"all out, not flushed", PdfSaveStage::kAppended, -1, true},
      {"flushed, record not removed", PdfSaveStage::kFlushed, -1, true},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/killed.pdf";
    testsupport::WriteFileBytes(path, original);
    ASSERT_TRUE(SaveKilled(path, c.stage, c.bytes));
    // What a kill leaves: the old bytes and a first part of the update.
    const std::string left = ReadAll(path);
    const std::size_t part = c.bytes < 0 ? static_cast<std::size_t>(n) : c.bytes;
    ASSERT_EQ(Compare(left, whole.substr(0, original.size() +
                                                (c.stage == PdfSaveStage::kRecorded ? 0 : part))),
              "same");
    ASSERT_EQ(records.Names().size(), 1u);
    // Recovered at the next start, or at the next open of the file.
    WarningCollector collected;
    const PdfSaveRecord::Recovered r =
        index++ % 2 == 0 ? PdfSaveRecord::RecoverAll() : PdfSaveRecord::RecoverFile(Wide(path));
    const bool partial =
        part > 0 && part < static_cast<std::size_t>(n) && c.stage != PdfSaveStage::kRecorded;
    EXPECT_EQ(r.completed, partial ? 1 : 0);
    EXPECT_EQ(r.whole, partial ? 0 : 1);
    EXPECT_EQ(r.changed + r.kept + r.torn + r.takenBack, 0);
    EXPECT_EQ(collected.Has(WarningCode::kSaveRecovered), partial);
    EXPECT_EQ(Compare(ReadAll(path), c.completed ? whole : original), "same");
    EXPECT_TRUE(records.Names().empty());
    EXPECT_EQ(Stored(path), c.completed ? LongValue() : "<none>");
    EXPECT_EQ(QpdfCheck(path), 0);
    // And the file can be saved again.
    EXPECT_EQ(Store(path, "2"), kPdfSaveDone);
    EXPECT_EQ(Stored(path), "2");
  }
}

int gReadyPipe = -1;

void SayRecorded(PdfSaveStage stage) {
  if (stage != PdfSaveStage::kRecorded) return;
  const char ready = 'r';
  if (write(gReadyPipe, &ready, 1) != 1) _exit(3);
}

// A real SIGKILL from outside, at moments spread over the append of a large
// update (the child says when its record is on the disk; the parent waits
// a while and kills it): whatever the moment, recovery leaves the old bytes
// or the old bytes and the whole update.
TEST(PdfSaveRecord, ASaveKilledFromOutsideIsWholeAfterRecovery) {
  const std::string dir = testsupport::ScratchDir("pdf_save_record_signal");
  RecordFolder records(dir + "/records");
  const std::string original = Original();
  const std::string value(2 << 20, 'k');
  const std::string whole = [&] {
    const std::string reference = dir + "/reference.pdf";
    testsupport::WriteFileBytes(reference, original);
    EXPECT_EQ(Store(reference, value), kPdfSaveDone);
    return ReadAll(reference);
  }();
  const std::string path = dir + "/s.pdf";
  int torn = 0;
  for (int delayMicroseconds : {0, 50, 100, 200, 400, 800, 1600, 3200, 6400, 12800}) {
    SCOPED_TRACE(delayMicroseconds);
    testsupport::WriteFileBytes(path, original);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      gReadyPipe = ready[1];
      PdfFile::SetSaveHook(SayRecorded);
      Store(path, value);
      _exit(0);
    }
    close(ready[1]);
    // The save's record, or the child's end; a child stuck before either is
    // killed below all the same.
    char byte = 0;
    pollfd said = {ready[0], POLLIN, 0};
    const bool recorded = poll(&said, 1, testsupport::kCommandSeconds * 1000) == 1 &&
                          read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (recorded) usleep(static_cast<useconds_t>(delayMicroseconds));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_TRUE(testsupport::WaitForChild(child, &status));
    const std::string left = ReadAll(path);
    if (left.size() > original.size() && left.size() < whole.size()) ++torn;
    PdfSaveRecord::RecoverAll();
    const std::string after = ReadAll(path);
    EXPECT_TRUE(after == original || after == whole) << Compare(after, whole);
    EXPECT_TRUE(records.Names().empty());
    EXPECT_EQ(QpdfCheck(path), 0);
  }
  // How many kills landed inside the append (for the record of the run).
  std::printf("[ kills inside the append: %d of 10 ]\n", torn);
}

// A file killed in the middle of a save, then changed by someone else,
// moved, replaced or locked: recovery touches only the record's own file,
// with its bytes as the record left them.
TEST(PdfSaveRecord, RecoveryTouchesOnlyTheRecordsFile) {
  const std::string dir = testsupport::ScratchDir("pdf_save_record_others");
  RecordFolder records(dir + "/records");
  const std::string original = Original();
  const std::string whole = SavedWhole(dir, original);
  const std::string path = dir + "/f.pdf";
  const std::string moved = dir + "/moved.pdf";
  HANDLE lock = INVALID_HANDLE_VALUE;
  struct Case {
    const char* what;
    std::function<void()> change;
    int changed, kept;  // of RecoverAll, which leaves the file as the change left it
    std::function<PdfSaveRecord::Recovered()> then;  // run afterwards
    int completedThen;
  } cases[] = {
      {"another program appended after the cut-off part",
       [&] { testsupport::WriteFileBytes(path, ReadAll(path) + "%other\n"); }, 1, 0},
      {"the bytes before the old end rewritten",
       [&] {
         std::string b = ReadAll(path);
         b[original.size() - 8] = 'Z';
         testsupport::WriteFileBytes(path, b);
       },
       1, 0},
      {"cut below its old length",
       [&] { testsupport::WriteFileBytes(path, original.substr(0, original.size() - 10)); }, 1, 0},
      {"another file under the name",
       [&] {
         std::string b = ReadAll(path);
         testsupport::WriteFileBytes(path + ".new", b);
         fs::rename(path + ".new", path);
       },
       0, 1, [&] { return PdfSaveRecord::RecoverFile(Wide(path)); }, 0},
      {"renamed: found again when opened under its new name", [&] { fs::rename(path, moved); }, 0,
       1, [&] { return PdfSaveRecord::RecoverFile(Wide(moved)); }, 1},
      {"locked by another program until it lets go",
       [&] {
         lock = OsFileOpen(Wide(path).Text(), kOsOpenWrite | kOsOpenAppend);
         OsFileLock(lock);
       },
       0, 1,
       [&] {
         OsFileClose(lock);
         lock = INVALID_HANDLE_VALUE;
         return PdfSaveRecord::RecoverAll();
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(moved);
    fs::remove_all(records.Path());
    testsupport::WriteFileBytes(path, original);
    ASSERT_TRUE(SaveKilled(path, PdfSaveStage::kAppended, 5000));
    c.change();
    const std::string target = fs::exists(path) ? path : moved;
    const std::string before = ReadAll(target);
    const PdfSaveRecord::Recovered r = PdfSaveRecord::RecoverAll();
    EXPECT_EQ(r.changed, c.changed);
    EXPECT_EQ(r.kept, c.kept);
    EXPECT_EQ(r.completed, 0);
    EXPECT_EQ(Compare(ReadAll(target), before), "same");
    EXPECT_EQ(records.Names().size(), static_cast<std::size_t>(c.kept));
    if (!c.then) continue;
    const PdfSaveRecord::Recovered later = c.then();
    EXPECT_EQ(later.completed, c.completedThen);
    EXPECT_EQ(Compare(ReadAll(target), c.completedThen != 0 ? whole : before), "same");
    if (c.completedThen != 0) {
      EXPECT_TRUE(records.Names().empty());
      EXPECT_EQ(QpdfCheck(target), 0);
    }
  }
}

// A recovery that cannot write the rest (a file-size limit standing for a
// full disk, in a child process) takes the first part back instead, never
// cutting the file: the first part and the little of the rest that went
// out are made inert in place, the file reads as before the save, and the
// record goes.
TEST(PdfSaveRecord, WhenTheRestDoesNotFitWhatIsThereIsMadeInert) {
  const std::string dir = testsupport::ScratchDir("pdf_save_record_no_room");
  RecordFolder records(dir + "/records");
  const std::string original = Original();
  const long prev = inerttest::LastStartXref(original);
  const std::string path = dir + "/r.pdf";
  testsupport::WriteFileBytes(path, original);
  ASSERT_TRUE(SaveKilled(path, PdfSaveStage::kAppended, 2000));
  const std::size_t left = ReadAll(path).size();
  ASSERT_EQ(left, original.size() + 2000);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit = {left + 10, left + 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    const PdfSaveRecord::Recovered r = PdfSaveRecord::RecoverAll();
    _exit(r.takenBack == 1 && r.completed == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_TRUE(testsupport::WaitForChild(child, &status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Compare(ReadAll(path),
                    original + inerttest::Filler(2000, prev) + inerttest::Filler(10, prev)),
            "same");
  EXPECT_TRUE(records.Names().empty());
  EXPECT_EQ(Stored(path), "<none>");
  EXPECT_EQ(QpdfCheck(path), 0);
  // And the file can be saved again.
  EXPECT_EQ(Store(path, "2"), kPdfSaveDone);
  EXPECT_EQ(Stored(path), "2");
}

const char kOtherLine[] = "% another program was here\n";

void AppendThenKill(PdfSaveStage stage) {
  if (stage == PdfSaveStage::kChecked) {
    const int fd = open(gOtherPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 || write(fd, kOtherLine, sizeof kOtherLine - 1) < 0) _exit(3);
    close(fd);
  }
  if (stage == PdfSaveStage::kAppended) raise(SIGKILL);
}

// A save killed after its update landed behind another program's bytes
// (appended between the save's check and its write), before it could make
// the update inert: recovery finds the update, whole or as far as it went,
// after their bytes and makes it inert there; their bytes stay. Fewer than
// 64 bytes of it cannot be told from bytes of the other program's (and say
// nothing to a reader): they are left alone.
TEST(PdfSaveRecord, AnUpdateFoundAfterAnotherProgramsBytesIsMadeInert) {
  const std::string dir = testsupport::ScratchDir("pdf_save_record_elsewhere");
  RecordFolder records(dir + "/records");
  const std::string original = Original();
  const long prev = inerttest::LastStartXref(original);
  const std::string whole = SavedWhole(dir, original);
  const auto n = static_cast<std::size_t>(whole.size() - original.size());
  const std::string path = dir + "/e.pdf";
  const std::string other(kOtherLine);
  for (std::int64_t bytes : {std::int64_t{-1}, std::int64_t{3000}, std::int64_t{40}}) {
    SCOPED_TRACE(bytes);
    testsupport::WriteFileBytes(path, original);
    gOtherPath = path;
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PdfFile::SetSaveHook(AppendThenKill);
      PdfFile::SetSaveWriteLimit(bytes);
      Store(path, LongValue());
      _exit(0);
    }
    int status = 0;
    ASSERT_TRUE(testsupport::WaitForChild(child, &status));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::size_t part = bytes < 0 ? n : static_cast<std::size_t>(bytes);
    ASSERT_EQ(Compare(ReadAll(path), original + other + whole.substr(original.size(), part)),
              "same");
    ASSERT_EQ(records.Names().size(), 1u);
    WarningCollector collected;
    const PdfSaveRecord::Recovered r = PdfSaveRecord::RecoverFile(Wide(path));
    EXPECT_EQ(r.changed, 1);
    EXPECT_EQ(r.completed + r.whole + r.takenBack + r.kept, 0);
    const bool found = part >= 64;
    EXPECT_EQ(collected.Has(WarningCode::kSaveRecovered), found);
    EXPECT_EQ(Compare(ReadAll(path), original + other +
                                         (found ? inerttest::Filler(part, prev)
                                                : whole.substr(original.size(), part))),
              "same");
    EXPECT_TRUE(records.Names().empty());
    EXPECT_EQ(Stored(path), "<none>");
    EXPECT_EQ(QpdfCheck(path), 0);
  }
}

// Records cut off while they were written, or damaged on the disk: they go,
// and the file (which no append had reached) stays as it is.
TEST(PdfSaveRecord, TornRecordsAreDropped) {
  const std::string dir = testsupport::ScratchDir("pdf_save_record_torn");
  RecordFolder records(dir + "/records");
  const std::string original = Original();
  const std::string path = dir + "/t.pdf";
  struct Case {
    const char* what;
    std::function<void(const std::string& record)> damage;
  } cases[] = {
      {"cut short", [](const std::string& r) { fs::resize_file(r, fs::file_size(r) / 2); }},
      {"a byte changed",
       [](const std::string& r) {
         std::string b = ReadAll(r);
         b[b.size() / 2] ^= 0x20;
         testsupport::WriteFileBytes(r, b);
       }},
      {"zeros where the data should be",
       [](const std::string& r) {
         testsupport::WriteFileBytes(r, std::string(fs::file_size(r), '\0'));
       }},
      {"left under its temporary name",
       [](const std::string& r) { fs::rename(r, r.substr(0, r.size() - 4) + ".tmp"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::WriteFileBytes(path, original);
    ASSERT_TRUE(SaveKilled(path, PdfSaveStage::kRecorded, -1));
    ASSERT_EQ(records.Names().size(), 1u);
    c.damage(records.Path() + "/" + records.Names()[0]);
    const PdfSaveRecord::Recovered r = PdfSaveRecord::RecoverAll();
    EXPECT_EQ(r.torn, 1);
    EXPECT_EQ(r.completed + r.changed + r.kept + r.whole, 0);
    EXPECT_TRUE(records.Names().empty());
    EXPECT_EQ(Compare(ReadAll(path), original), "same");
  }
}

// Two files whose saves were both cut off: one start finishes both.
TEST(PdfSaveRecord, SeveralRecordsAreRecoveredTogether) {
  const std::string dir = testsupport::ScratchDir("pdf_save_record_two");
  RecordFolder records(dir + "/records");
  const std::string original = Original();
  const std::string whole = SavedWhole(dir, original);
  const std::string one = dir + "/one.pdf";
  const std::string two = dir + "/two.pdf";
  testsupport::WriteFileBytes(one, original);
  testsupport::WriteFileBytes(two, original);
  ASSERT_TRUE(SaveKilled(one, PdfSaveStage::kAppended, 300));
  ASSERT_TRUE(SaveKilled(two, PdfSaveStage::kAppended, 7000));
  EXPECT_EQ(records.Names().size(), 2u);
  const PdfSaveRecord::Recovered r = PdfSaveRecord::RecoverAll();
  EXPECT_EQ(r.completed, 2);
  EXPECT_EQ(Compare(ReadAll(one), whole), "same");
  EXPECT_EQ(Compare(ReadAll(two), whole), "same");
  EXPECT_TRUE(records.Names().empty());
  // Nothing is left to do at the next start.
  const PdfSaveRecord::Recovered again = PdfSaveRecord::RecoverAll();
  EXPECT_EQ(again.completed + again.whole + again.changed + again.kept + again.torn, 0);
}

// A save that runs through writes the file as before (one write, one flush)
// and its record once (one write, one flush, one sync of the folder), and
// leaves no record. Where no folder takes records the save still goes
// through, as before, and says so.
TEST(PdfSaveRecord, AnUninterruptedSaveWritesTheFileOnce) {
  const std::string dir = testsupport::ScratchDir("pdf_save_record_cost");
  testsupport::WriteFileBytes(dir + "/not-a-folder", "x");
  struct Case {
    const char* what;
    std::string folder;
    std::uint64_t writes, flushes, folderSyncs;
    bool unrecorded;
  } cases[] = {
      {"with a record", dir + "/records", 2, 2, 1, false},
      {"no folder for records", dir + "/not-a-folder/records", 1, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordFolder records(c.folder);
    const std::string path = dir + "/c.pdf";
    testsupport::WriteFileBytes(path, Original());
    WarningCollector collected;
    const OsFileCounts before = OsFileCounted();
    ASSERT_EQ(Store(path, LongValue()), kPdfSaveDone);
    const OsFileCounts after = OsFileCounted();
    EXPECT_EQ(after.writes - before.writes, c.writes);
    EXPECT_EQ(after.flushes - before.flushes, c.flushes);
    EXPECT_EQ(after.folderSyncs - before.folderSyncs, c.folderSyncs);
    EXPECT_EQ(collected.Has(WarningCode::kSaveUnrecorded), c.unrecorded);
    EXPECT_TRUE(records.Names().empty());
    EXPECT_EQ(Stored(path), LongValue());
  }
}

// The file's state on disk, as a save sees it.
OsFileStamp StampOf(const std::string& path) {
  OsFileStamp stamp;
  HANDLE file = OsFileOpen(Wide(path).Text(), kOsOpenRead);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
  if (file == INVALID_HANDLE_VALUE) return stamp;
  EXPECT_TRUE(OsFileGetStamp(file, &stamp));
  OsFileClose(file);
  return stamp;
}

// Leaves a record in the folder set, as a save cut off would: of an update
// to the file at path, whose first `base` bytes are the old ones, checking
// the tailLength bytes before them.
PdfSaveRecord::Begun LeaveRecord(const std::string& path, std::size_t base, std::int32_t tailLength,
                                 const std::string& update) {
  const std::string bytes = ReadAll(path);
  if (bytes.size() < base || base < static_cast<std::size_t>(tailLength)) {
    ADD_FAILURE() << "no such tail in " << path;
    return PdfSaveRecord::Begun::kFailed;
  }
  PdfSaveRecord record;
  return record.Begin(Wide(path), StampOf(path), base,
                      reinterpret_cast<const unsigned char*>(bytes.data() + base - tailLength),
                      tailLength, reinterpret_cast<const unsigned char*>(update.data()),
                      static_cast<std::int32_t>(update.size()));
}

struct StatOf {
  bool there = false;
  uid_t owner = 0;
  mode_t mode = 0;  // permission bits only
};

StatOf LstatOf(const std::string& path) {
  struct stat st;
  StatOf s;
  if (lstat(path.c_str(), &st) != 0) return s;
  s.there = true;
  s.owner = st.st_uid;
  s.mode = st.st_mode & 07777;
  return s;
}

// Gives a folder or file to the ordinary user where the tests may (as root);
// elsewhere opens it to others' writes instead. False when neither worked.
bool GiveAway(const std::string& path, mode_t fallbackMode) {
  if (geteuid() == 0) return chown(path.c_str(), 65534, 65534) == 0;
  return chmod(path.c_str(), fallbackMode) == 0;
}

bool HasWarning(const WarningCollector& collected, WarningCode code, const std::string& part) {
  for (const Warning& w : collected.Warnings()) {
    if (w.code == code && w.text.find(part) != std::string::npos) return true;
  }
  return false;
}

std::vector<StatOf> gSeenAtRecord;
std::string gRecordsSeen;  // the folder the hook looks into

// At the moment the record is on the disk: every file in the folder.
void StatRecords(PdfSaveStage stage) {
  if (stage != PdfSaveStage::kRecorded) return;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(gRecordsSeen, ec)) {
    gSeenAtRecord.push_back(LstatOf(entry.path().string()));
  }
}

// The mask of new files for one scope.
class MaskScope {
 public:
  explicit MaskScope(mode_t mask) : old_(umask(mask)) {}
  ~MaskScope() { umask(old_); }

 private:
  mode_t old_;
};

// A record is made for the user alone, whatever mask the program runs
// under, in a folder made for the user alone.
TEST(PdfSaveRecord, ANewRecordIsTheUsersAlone) {
  const std::string dir = testsupport::ScratchDir("pdf_save_record_mode");
  for (mode_t mask : {mode_t{022}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    const std::string folder = dir + "/records-" + std::to_string(mask);
    RecordFolder records(folder);
    const std::string path = dir + "/m.pdf";
    testsupport::WriteFileBytes(path, Original());
    gSeenAtRecord.clear();
    gRecordsSeen = folder;
    {
      MaskScope scope(mask);
      PdfFile::SetSaveHook(StatRecords);
      EXPECT_EQ(Store(path, "value"), kPdfSaveDone);
      PdfFile::SetSaveHook(nullptr);
    }
    ASSERT_EQ(gSeenAtRecord.size(), 1u);
    EXPECT_EQ(gSeenAtRecord[0].owner, geteuid());
    EXPECT_EQ(gSeenAtRecord[0].mode, 0600u);
    EXPECT_EQ(LstatOf(folder).mode, 0700u);
    EXPECT_TRUE(records.Names().empty());
  }
}

// A records folder that is a link, another user's or open to others takes
// no record: the save goes on without one and says why, and nothing is
// written into the folder (or through the link); what stands there is left
// as it was.
TEST(PdfSaveRecord, AFolderNotTheUsersAloneTakesNoRecord) {
  const std::string dir = testsupport::ScratchDir("pdf_save_record_folder");
  const std::string folder = dir + "/records";
  const std::string elsewhere = dir + "/elsewhere";
  struct Case {
    const char* what;
    std::function<bool()> make;  // false: cannot be set up here
    bool recorded;
  } cases[] = {
      {"the user's own",
       [&] { return fs::create_directory(folder) && chmod(folder.c_str(), 0700) == 0; }, true},
      {"a link to a folder of the user's",
       [&] {
         fs::create_directory(elsewhere);
         chmod(elsewhere.c_str(), 0700);
         fs::create_directory_symlink(elsewhere, folder);
         return true;
       },
       false},
      {"another user's (or, not as root, open to others' writes)",
       [&] {
         fs::create_directory(folder);
         chmod(folder.c_str(), 0700);
         return GiveAway(folder, 0777);
       },
       false},
      {"readable by others",
       [&] { return fs::create_directory(folder) && chmod(folder.c_str(), 0755) == 0; }, false},
      {"writable by the group",
       [&] { return fs::create_directory(folder) && chmod(folder.c_str(), 0770) == 0; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::remove_all(elsewhere);
    ASSERT_TRUE(c.make());
    const StatOf before = LstatOf(folder);
    RecordFolder records(folder);
    const std::string path = dir + "/f.pdf";
    testsupport::WriteFileBytes(path, Original());
    gSeenAtRecord.clear();
    gRecordsSeen = folder;
    WarningCollector collected;
    PdfFile::SetSaveHook(StatRecords);
    EXPECT_EQ(Store(path, LongValue()), kPdfSaveDone);
    PdfFile::SetSaveHook(nullptr);
    EXPECT_EQ(gSeenAtRecord.size(), c.recorded ? 1u : 0u);
    EXPECT_EQ(collected.Has(WarningCode::kSaveUnrecorded), !c.recorded);
    if (!c.recorded) {
      EXPECT_TRUE(HasWarning(collected, WarningCode::kSaveUnrecorded,
                             "the folder for records is a link, another user's, or open to "
                             "others"));
    }
    EXPECT_EQ(Stored(path), LongValue());
    const StatOf after = LstatOf(folder);
    EXPECT_EQ(after.owner, before.owner);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_TRUE(records.Names().empty());
    EXPECT_TRUE(!fs::exists(elsewhere) || fs::is_empty(elsewhere));
  }
  fs::remove_all(folder);
}

// A save cut off leaves its record; then the folder or the record is made
// one that another user could have written (or read): recovery, at the
// start and at an open, runs nothing from it and leaves the record where it
// is, and the file keeps its bytes.
TEST(PdfSaveRecord, RecordsNotTheUsersAloneAreNotRun) {
  const std::string dir = testsupport::ScratchDir("pdf_save_record_owner");
  const std::string folder = dir + "/records";
  const std::string moved = dir + "/moved";
  RecordFolder records(folder);
  const std::string original = Original();
  const std::string whole = SavedWhole(dir, original);
  const std::string path = dir + "/o.pdf";
  struct Case {
    const char* what;
    // Changes the folder or its one record; false: cannot be set up here.
    std::function<bool(const std::string& record)> change;
    bool folderRefused;  // else the record
  } cases[] = {
      {"the user's own", [](const std::string&) { return true; }, false},
      {"the folder another user's (or, not as root, open to others' writes)",
       [&](const std::string&) { return GiveAway(folder, 0777); }, true},
      {"the folder readable by others",
       [&](const std::string&) { return chmod(folder.c_str(), 0755) == 0; }, true},
      {"the folder a link to the user's own",
       [&](const std::string&) {
         fs::rename(folder, moved);
         fs::create_directory_symlink(moved, folder);
         return true;
       },
       true},
      {"the record another user's (or, not as root, open to others' writes)",
       [](const std::string& r) { return GiveAway(r, 0666); }, false},
      {"the record writable by the group",
       [](const std::string& r) { return chmod(r.c_str(), 0620) == 0; }, false},
      {"the record made 0644 by hand",
       [](const std::string& r) {
         const std::string bytes = ReadAll(r);
         MaskScope mask(022);
         return fs::remove(r) && testsupport::WriteFileBytes(r, bytes) && LstatOf(r).mode == 0644;
       },
       false},
      {"the record a link to a record of the user's",
       [&](const std::string& r) {
         fs::create_directory(moved);
         fs::rename(r, moved + "/r.rec");
         fs::create_symlink(moved + "/r.rec", r);
         return true;
       },
       false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::remove_all(moved);
    testsupport::WriteFileBytes(path, original);
    ASSERT_TRUE(SaveKilled(path, PdfSaveStage::kAppended, 5000));
    ASSERT_EQ(records.Names().size(), 1u);
    const std::string record = folder + "/" + records.Names()[0];
    ASSERT_TRUE(c.change(record));
    const bool own = index++ == 0;
    const std::string before = ReadAll(path);
    const std::vector<std::string> names = records.Names();
    WarningCollector collected;
    const PdfSaveRecord::Recovered atOpen = PdfSaveRecord::RecoverFile(Wide(path));
    const PdfSaveRecord::Recovered atStart = PdfSaveRecord::RecoverAll();
    EXPECT_EQ(atOpen.completed + atStart.completed, own ? 1 : 0);
    if (own) {
      EXPECT_EQ(Compare(ReadAll(path), whole), "same");
      EXPECT_TRUE(records.Names().empty());
      EXPECT_FALSE(collected.Has(WarningCode::kSaveRecordSkipped));
      continue;
    }
    EXPECT_EQ(Compare(ReadAll(path), before), "same");
    EXPECT_EQ(records.Names(), names);
    EXPECT_EQ(atOpen.changed + atOpen.torn + atOpen.whole + atOpen.takenBack, 0);
    EXPECT_EQ(atStart.changed + atStart.torn + atStart.whole + atStart.takenBack, 0);
    const bool linked = fs::is_symlink(record);  // not opened at all, so not looked at
    EXPECT_EQ(atOpen.refused, c.folderRefused || linked ? 0 : 1);
    EXPECT_EQ(atStart.refused, c.folderRefused || linked ? 0 : 1);
    EXPECT_EQ(collected.Has(WarningCode::kSaveRecordSkipped), !linked);
    if (c.folderRefused) {
      EXPECT_TRUE(HasWarning(collected, WarningCode::kSaveRecordSkipped,
                             "their folder is a link, another user's, or open to others"));
    }
  }
  fs::remove_all(folder);
  fs::remove_all(moved);
}

// Records of the user's own that no save of this program writes: one that
// checks no bytes, or fewer than the writer, before the old end of its file
// (which would match any file) is not run and goes; one whose file does not
// begin as a PDF ("%PDF-" within its first 1024 bytes) is not run, and
// nothing is appended to that file.
TEST(PdfSaveRecord, RecordsThatCheckOtherBytesOrNoPdfAreNotRun) {
  const std::string dir = testsupport::ScratchDir("pdf_save_record_tail");
  RecordFolder records(dir + "/records");
  const std::string original = Original();
  const std::string whole = SavedWhole(dir, original);
  const std::string update = whole.substr(original.size());
  const std::string profile = "export PATH=/usr/bin:/bin\n";
  const std::string taken = "echo taken\n";
  enum class Kind { kPdf, kText };
  constexpr std::int32_t kWriters = -1;  // min(4096, old length), as the writer checks
  struct Case {
    const char* what;
    Kind kind;
    std::size_t junk;  // PDF: bytes before its header; text: its old bytes
    std::int32_t tailLength;
    bool completed;
    int torn, kept;
  } cases[] = {
      {"the writer's tail before a PDF's old end", Kind::kPdf, 0, kWriters, true, 0, 0},
      {"no tail before a PDF's old end", Kind::kPdf, 0, 0, false, 1, 0},
      {"a shorter tail before a PDF's old end", Kind::kPdf, 0, 100, false, 1, 0},
      {"\"%PDF-\" ending at the 1024th byte", Kind::kPdf, 1019, kWriters, true, 0, 0},
      {"\"%PDF-\" past the first 1024 bytes", Kind::kPdf, 1020, kWriters, false, 0, 1},
      {"no tail, a text file the update's first part", Kind::kText, 0, 0, false, 0, 1},
      {"no tail before a text file's old end", Kind::kText, 10, 0, false, 1, 0},
      {"the writer's tail before a text file's old end", Kind::kText, 10, kWriters, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + (c.kind == Kind::kPdf ? "/t.pdf" : "/profile");
    std::string before, done;
    std::size_t base = 0;
    std::string rest;
    if (c.kind == Kind::kPdf) {
      const std::string junk(c.junk, '\n');
      base = junk.size() + original.size();
      before = junk + original + update.substr(0, 700);
      done = junk + whole;
      rest = update;
    } else {
      base = c.junk;
      before = profile;
      done = profile + taken;
      rest = profile.substr(base) + taken;
    }
    testsupport::WriteFileBytes(path, before);
    const std::int32_t tailLength =
        c.tailLength != kWriters
            ? c.tailLength
            : static_cast<std::int32_t>(std::min<std::size_t>(base, PdfSaveRecord::kTailBytes));
    ASSERT_EQ(LeaveRecord(path, base, tailLength, rest), PdfSaveRecord::Begun::kWritten);
    WarningCollector collected;
    const PdfSaveRecord::Recovered r = PdfSaveRecord::RecoverAll();
    EXPECT_EQ(r.completed, c.completed ? 1 : 0);
    EXPECT_EQ(r.torn, c.torn);
    EXPECT_EQ(r.kept, c.kept);
    EXPECT_EQ(r.changed + r.whole + r.takenBack + r.refused, 0);
    EXPECT_EQ(Compare(ReadAll(path), c.completed ? done : before), "same");
    EXPECT_EQ(collected.Has(WarningCode::kSaveRecordSkipped), !c.completed);
    EXPECT_EQ(records.Names().size(), static_cast<std::size_t>(c.kept));
    // A record kept is not run at an open either.
    if (c.kept != 0) {
      EXPECT_EQ(PdfSaveRecord::RecoverFile(Wide(path)).kept, 1);
      EXPECT_EQ(Compare(ReadAll(path), before), "same");
    }
    fs::remove_all(records.Path());
  }
}

}  // namespace
