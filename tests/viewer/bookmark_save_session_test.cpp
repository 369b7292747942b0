// Saving the bookmarks in scripted runs of the program: what changes nothing
// writes nothing (byte for byte after the exit), a name typed in place is
// the name stored, and a file that another program holds or changed while
// the viewer had it open is said once, never in a loop, and is left as that
// program made it.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pdf/document/pdf_app_data.h"
#include "pdf/syntax/pdf_file.h"
#include "tests/support/test_support.h"
#include "tests/viewer/session_support.h"
#include "tests/viewer/viewer_test_util.h"
#include "viewer/bookmarks.h"
#include "viewer/document_controller.h"

namespace {

namespace fs = std::filesystem;
using sessiontest::Field;
using sessiontest::Lines;
using sessiontest::Program;
using testsupport::ShellQuote;

const char* const kPageContent = "0 0 1 rg 20 20 200 160 re f 1 0 0 rg 160 250 180 200 re f";

// The boxes' texts as the script prints them (line feeds as "\n").
const char* const kLockedAsking =
    "box: Error | Unable to save bookmarks.\\nProbably file has been locked.\\nPlease, close "
    "application using it and try again. -> 1";
const char* const kLockedSaid =
    "box: Error | Unable to save bookmarks.\\nProbably file has been locked.\\nThe file is left "
    "as it was. -> 1";
const char* const kChangedSaid =
    "box: Error | Unable to save bookmarks.\\nFile has been changed by another application "
    "since it was opened.\\nThe file is left as it was. -> 1";

std::string Tap(int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

// Portrait 240 x 320: the Pane button of the right-hand column, the
// "Bookmarks" tab, the pane's buttons and the tree's rows (0: the root).
const std::string kShowBookmarks = Tap(232, 130) + "wait 300\n" + Tap(146, 36) + "wait 300\n";
const std::string kAdd = Tap(16, 55);
const std::string kRename = Tap(55, 55);
const std::string kDel = Tap(96, 55) + "wait 300\n";
std::string Row(int r) { return Tap(31, 72 + 13 * r) + "wait 300\n"; }

// The Bookmark dialog's (or the in-place editor's) text replaced by `name`;
// `accept` ends with Enter.
std::string Typed(const std::string& name, bool accept = true) {
  std::string keys = "wait 300\nkey END\n";
  for (int i = 0; i < 20; ++i) keys += "key BACK\n";
  keys += "type " + name + "\n";
  if (accept) keys += "key RETURN\nwait 300\n";
  return keys;
}

std::string Read(const std::string& file) {
  std::string content;
  testsupport::ReadFileBytes(file, &content);
  return content;
}

bool WaitFor(const std::string& file, const std::string& text, int seconds = 90) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (Read(file).find(text) != std::string::npos) return true;
    testsupport::RunCommand("sleep 0.05", nullptr);
  }
  return false;
}

// Holds the whole file locked for writing as another program would; the
// lock goes with the object.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR)) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &lock) == 0;
  }
  ~HeldLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

// What another program does to the file while the viewer has it open.
enum class Change { kAppend, kTouch };
constexpr char kAppended[] = "%another program's line\n";

void ChangeFile(const std::string& path, Change change) {
  if (change == Change::kAppend) {
    testsupport::WriteFileBytes(path, Read(path) + kAppended);
  } else {
    // The time moves, the bytes stay.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(30));
  }
}

class BookmarkSaveSessionTest : public sessiontest::SessionFixture {
 protected:
  BookmarkSaveSessionTest() : SessionFixture("bookmark_save_session") {}

  // Two pages of 400 x 500 in the test's folder.
  std::string Document(const std::string& name) {
    viewertest::TestDocument doc;
    for (int i = 0; i < 2; ++i) doc.pages.push_back({"[0 0 400 500]", kPageContent, ""});
    return viewertest::WriteFile(dir_, name, viewertest::BuildPdf(doc));
  }

  std::string Script(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name + ".script";
    testsupport::WriteFileBytes(path, text);
    return path;
  }

  std::string Env(const std::string& script) const {
    return "env LUMENO_REGISTRY=" + ShellQuote(registry_) + " LUMENO_PEER_DIR=" +
           ShellQuote(peer_) + " LUMENO_SCRIPT=" + ShellQuote(script) +
           " LUMENO_SCREEN=240x320 ";
  }

  testsupport::Ran Run(const std::string& script, const std::string& file) {
    return testsupport::RunCaptured(
        "cd " + ShellQuote(dir_) + " && " + Env(script) + ShellQuote(Program()) + " " +
            ShellQuote(file),
        dir_);
  }

  // Runs the script on `file` while the test acts as another program: once
  // the run says "changed=1", `between` runs, then a second start hands
  // `handed` over (empty: hands nothing, which only ends the run's "peer"
  // step). Answers the run's output once it ended.
  std::string RunAround(const std::string& name, const std::string& script,
                        const std::string& file, const std::function<void()>& between,
                        const std::string& handed) {
    const std::string out = dir_ + "/" + name + ".out";
    const testsupport::BackgroundCommand& run =
        Background("cd " + ShellQuote(dir_) + " && exec " + Env(Script(name, script)) +
                   ShellQuote(Program()) + " " + ShellQuote(file) + " >" + ShellQuote(out) +
                   " 2>&1");
    if (!WaitFor(out, "changed=1")) {
      ADD_FAILURE() << "no change made: " << Read(out);
      run.Signal(SIGKILL);
      return Read(out);
    }
    between();
    const testsupport::Ran second = Run(Script(name + "_second", "state\n"), handed);
    EXPECT_EQ(second.status, 0) << second.out << second.err;
    if (!WaitFor(out, "exit: ")) {
      ADD_FAILURE() << "the run did not end: " << Read(out);
      run.Signal(SIGKILL);
    }
    return Read(out);
  }

  static std::string AppData(const std::string& file) {
    std::string out;
    testsupport::RunCommand(ShellQuote(testsupport::BuildDir() + "/tools/pdfprobe") + " " +
                                ShellQuote(file) + " appdata 2>&1",
                            &out);
    return out;
  }

  // The writer tells a file another program appended to since it was opened
  // (a retry cannot help) apart from one it cannot write now.
  bool WriterTellsAChangedFile() {
    const std::string path = Document("probe.pdf");
    DocumentController c;
    if (c.Open(viewertest::Wide(path)) != 1) return false;
    ChangeFile(path, Change::kAppend);
    std::unique_ptr<AppDataWriter> writer(c.OpenBookmarkWriter());
    if (writer == nullptr) return false;
    BookmarkList list;
    writer->WriteGroup(kBookmarksGroup, &list);
    return writer->Commit() == kPdfSaveFileChanged;
  }
};

// Del on the root (twice), Rename with the root selected and an Add
// cancelled change nothing: no change is marked after any of them, and the
// exit leaves the file byte for byte as it was.
TEST_F(BookmarkSaveSessionTest, WhatChangesNothingWritesNothing) {
  const std::string file = Document("untouched.pdf");
  const std::string before = Read(file);
  const struct {
    const char* what;
    std::string steps;
  } actions[] = {
      {"Del on the root", kDel},
      {"Del on the root again", kDel},
      {"Rename on the root", kRename + "wait 300\n"},
      {"Add cancelled", kAdd + Typed("never", false) + "key ESCAPE\nwait 300\n"},
  };
  std::string script = "wait 5200\n" + kShowBookmarks + "pane\n";
  for (const auto& a : actions) script += a.steps + "pane\n";
  script += "quit\n";
  const testsupport::Ran ran = Run(Script("nothing", script), file);
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  const std::vector<std::string> panes = Lines(ran.out, "pane:");
  ASSERT_EQ(panes.size(), std::size(actions) + 1) << ran.out;
  EXPECT_EQ(Field(panes[0], "bookmarks").substr(0, 10), "*Bookmarks") << panes[0];
  for (std::size_t i = 0; i < panes.size(); ++i) {
    SCOPED_TRACE(i == 0 ? "opened" : actions[i - 1].what);
    EXPECT_EQ(Field(panes[i], "changed"), "0") << panes[i];
    EXPECT_EQ(Field(panes[i], "bookmarks"), "*Bookmarks@18,72") << panes[i];
  }
  EXPECT_TRUE(Lines(ran.out, "box:").empty()) << ran.out;
  EXPECT_TRUE(Read(file) == before) << "the file was written: " << Read(file).size()
                                    << " bytes, were " << before.size();
}

// F2 on a bookmark's row edits its name in place: a name in use is refused
// with the message (pictured), a new one is shown and is the name stored.
TEST_F(BookmarkSaveSessionTest, ANameTypedInPlaceIsTheNameStored) {
  const std::string pdfprobe = testsupport::BuildDir() + "/tools/pdfprobe";
  if (!fs::exists(pdfprobe)) GTEST_SKIP() << "pdfprobe is not built";
  const std::string file = Document("renamed.pdf");
  const std::string inUse = dir_ + "/in_use.png";
  const std::string edited = dir_ + "/edited.png";
  const std::string script = "wait 5200\n" + kShowBookmarks + kAdd + Typed("alpha") + kAdd +
                             Typed("beta") + "pane\n" + Row(2) + "key F2\n" +
                             Typed("alpha", false) + "key RETURN\nwait 300\nshot " + inUse +
                             "\nkey RETURN\nwait 300\npane\nkey F2\n" + Typed("renamed", false) +
                             "shot " + edited + "\nkey RETURN\nwait 300\npane\nquit\n";
  const testsupport::Ran ran = Run(Script("in_place", script), file);
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  const std::vector<std::string> panes = Lines(ran.out, "pane:");
  ASSERT_EQ(panes.size(), 3u) << ran.out;
  EXPECT_EQ(Field(panes[0], "bookmarks"), "*Bookmarks@18,72|  alpha@31,85|  beta@31,98");
  // Refused: the old name stays, and nothing more is changed.
  EXPECT_EQ(Lines(ran.out, "box:"),
            std::vector<std::string>{"box: Error | Bookmark with this name already exists. -> 1"});
  EXPECT_EQ(Field(panes[1], "bookmarks"), "Bookmarks@18,72|  alpha@31,85|*  beta@31,98");
  EXPECT_EQ(Field(panes[2], "bookmarks"), "Bookmarks@18,72|  alpha@31,85|*  renamed@31,98");
  EXPECT_EQ(Field(panes[2], "changed"), "1");
  const std::string stored = AppData(file);
  EXPECT_NE(stored.find("Bookmarks/0/name = alpha\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("Bookmarks/1/name = renamed\n"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("beta"), std::string::npos) << stored;
  for (const std::string& shot : {inUse, edited})
    fs::copy_file(shot,
                  testsupport::PicturePath("lumeno_bookmark_" + fs::path(shot).stem().string()),
                  fs::copy_options::overwrite_existing);
}

// A file another program holds locked: while the program quits the save
// says so once and offers no retry; a box that asks (another file opened)
// and that the closing of the program answers is not run again. The file
// stays as it was.
TEST_F(BookmarkSaveSessionTest, ALockedFileIsSaidOnceWhileQuitting) {
  const std::string asking = dir_ + "/locked_asking.png";
  const struct {
    const char* what;
    std::string script;
    bool handOver;
    std::vector<std::string> boxes;
  } cases[] = {
      {"quit", "quit\n", false, {kLockedSaid}},
      {"the window closed under the asking box",
       "peer 60000\nshot " + asking + "\nclose\n", true, {kLockedAsking}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Document(std::string("locked_") + (c.handOver ? "open" : "quit") +
                                      ".pdf");
    const std::string other = Document("other.pdf");
    const std::string before = Read(file);
    HeldLock lock(file);
    ASSERT_TRUE(lock.Held());
    const std::string script =
        "wait 5200\n" + kShowBookmarks + kAdd + Typed("kept") + "pane\n" + c.script;
    std::string out;
    if (c.handOver) {
      out = RunAround("locked_open", script, file, [] {}, other);
    } else {
      const testsupport::Ran ran = Run(Script("locked_quit", script), file);
      EXPECT_EQ(ran.status, 0) << ran.err;
      out = ran.out;
    }
    EXPECT_EQ(Lines(out, "box:"), c.boxes) << out;
    EXPECT_TRUE(Read(file) == before) << out;
  }
  fs::copy_file(asking, testsupport::PicturePath("lumeno_bookmark_locked_asking"),
                fs::copy_options::overwrite_existing);
}

// Another program appends to the file or only touches it while the viewer
// has it open; the program then quits. One box at most, never a loop, and
// the other program's bytes stay the file's last ones. (Which box: the file
// changed, once the writer tells so; the locked file's before.)
TEST_F(BookmarkSaveSessionTest, AnotherProgramsChangeWhileQuittingGivesOneBoxAtMost) {
  const bool tells = WriterTellsAChangedFile();
  const struct {
    const char* what;
    Change change;
  } cases[] = {{"appended", Change::kAppend}, {"touched", Change::kTouch}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Document(std::string("changed_quit_") + c.what + ".pdf");
    const std::string script =
        "wait 5200\n" + kShowBookmarks + kAdd + Typed("mark") + "pane\npeer 60000\nquit\n";
    std::string changed;
    const std::string out = RunAround(
        std::string("quit_") + c.what, script, file,
        [&] {
          ChangeFile(file, c.change);
          changed = Read(file);
        },
        "");
    const std::vector<std::string> boxes = Lines(out, "box:");
    const std::string now = Read(file);
    if (c.change == Change::kAppend) {
      ASSERT_EQ(boxes.size(), 1u) << out;
      EXPECT_EQ(boxes[0], tells ? kChangedSaid : kLockedSaid);
      EXPECT_TRUE(now == changed) << out;
      EXPECT_EQ(now.substr(now.size() - std::strlen(kAppended)), kAppended);
    } else {
      // Saved, or said once and left alone.
      ASSERT_LE(boxes.size(), 1u) << out;
      if (boxes.empty()) {
        EXPECT_EQ(now.compare(0, changed.size(), changed), 0);
        EXPECT_NE(AppData(file).find("Bookmarks/0/name = mark"), std::string::npos);
      } else {
        EXPECT_TRUE(now == changed) << out;
      }
    }
  }
}

// The same while another file is opened (the user can still answer): the
// appended file gives one box that says the file changed, with nothing to
// try again; OK is not a retry. Needs the writer to tell a changed file
// apart from a locked one.
TEST_F(BookmarkSaveSessionTest, AnotherProgramsChangeIsSaidOnceWhenAnotherFileOpens) {
  if (!WriterTellsAChangedFile())
    GTEST_SKIP() << "the writer answers a file changed since it was opened as a locked one";
  const std::string shot = dir_ + "/changed.png";
  const struct {
    const char* what;
    Change change;
  } cases[] = {{"appended", Change::kAppend}, {"touched", Change::kTouch}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Document(std::string("changed_open_") + c.what + ".pdf");
    const std::string other = Document("other.pdf");
    const std::string script = "wait 5200\n" + kShowBookmarks + kAdd + Typed("mark") +
                               "pane\npeer 60000\nshot " + shot +
                               "\nkey RETURN\nwait 300\nstate\nquit\n";
    std::string changed;
    const std::string out = RunAround(
        std::string("open_") + c.what, script, file,
        [&] {
          ChangeFile(file, c.change);
          changed = Read(file);
        },
        other);
    const std::vector<std::string> boxes = Lines(out, "box:");
    const std::string now = Read(file);
    EXPECT_NE(out.find("title=\"Lumeno2 - other.pdf\""), std::string::npos) << out;
    if (c.change == Change::kAppend) {
      EXPECT_EQ(boxes, std::vector<std::string>{kChangedSaid}) << out;
      EXPECT_TRUE(now == changed) << out;
      EXPECT_EQ(now.substr(now.size() - std::strlen(kAppended)), kAppended);
      fs::copy_file(shot, testsupport::PicturePath("lumeno_bookmark_changed"),
                    fs::copy_options::overwrite_existing);
    } else {
      ASSERT_LE(boxes.size(), 1u) << out;
      if (!boxes.empty()) EXPECT_TRUE(now == changed) << out;
    }
  }
}

}  // namespace
