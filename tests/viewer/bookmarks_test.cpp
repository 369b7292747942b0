// Bookmarks: the record and its label, the list and its name rules, the
// layout inside the PDF's application data (written on temporary copies and
// checked with qpdf), the loading rules for gaps and incomplete groups, the
// texts above U+00FF, and saving with its messages and real retries.
#include "viewer/bookmarks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "pdf/syntax/pdf_file.h"
#include "tests/support/page_render.h"
#include "tests/viewer/viewer_test_util.h"
#include "viewer/document_controller.h"

using viewertest::Wide;

namespace {

// The character count goes along with the pointer, so every character the String counts takes part
// in the comparison with the UTF-8 literals of the tests.
std::string Utf8Of(const String& s) {
  return testsupport::Utf8(std::u16string(s.Text(), s.CharCount()));
}

String U16(const std::u16string& text) { return String(text.c_str(), -1, 0); }

// A record of raw groups and strings, to store what the viewer itself would
// never write.
class RawGroup : public AppDataRecord {
 public:
  // A set group decides which half counts: Save then ignores value. Str leaves group null and
  // Group leaves value empty, so an entry never carries both.
  struct Entry {
    std::string name;
    std::string value;                // a string when no group
    std::shared_ptr<RawGroup> group;  // else a group
  };
  // Written in this order, and nothing merges or rejects entries of the same name; the caller
  // answers for the numbering of the groups.
  std::vector<Entry> entries;

  RawGroup& Str(const std::string& name, const std::string& value) {
    entries.push_back({name, value, nullptr});
    return *this;
  }
  // The entry shares ownership because Save hands the writer a bare pointer: the nested group has
  // to live at least as long as this record.
  RawGroup& Group(const std::string& name, std::shared_ptr<RawGroup> g) {
    entries.push_back({name, "", std::move(g)});
    return *this;
  }
  // Entries go out in order, and nested groups recurse through the writer rather than by a direct
  // call. The first 0 from the writer ends the loop and is passed up, so a failure deep inside
  // reaches the outermost WriteGroup; -1 stands for success.
  std::int16_t Save(AppDataWriter* writer) override {
    for (Entry& e : entries) {
      const std::int16_t r = e.group ? writer->WriteGroup(Wide(e.name), e.group.get())
                                     : writer->WriteString(Wide(e.name), Wide(e.value));
      if (r == 0) return 0;
    }
    return -1;
  }
  // These records are for writing only. What they stored is read back through a BookmarkList,
  // because the loading rules under test are there.
  std::int16_t Load(AppDataReader*) override { return 0; }
};

// Page and zoom are taken as text so that a test can store what no number would print, such as
// "12abc" or "junk". The place is fixed at 10, 20. With withDoc false the group lacks its sixth
// string, which makes it incomplete for the loader.
std::shared_ptr<RawGroup> Bookmark(const std::string& page, const std::string& zoom,
                                   const std::string& name, bool withDoc = true) {
  auto g = std::make_shared<RawGroup>();
  g->Str("pagenum", page).Str("zoom", zoom).Str("x", "10").Str("y", "20").Str("name", name);
  if (withDoc) g->Str("doc", "doc.pdf");
  return g;
}

// A writer whose commits answer a script of results, for the messages.
class ScriptedWriter : public AppDataWriter {
 public:
  explicit ScriptedWriter(std::int16_t result) : result_(result) {}
  // Runs the record's own Save against this same writer, so nested groups are counted too and a
  // record's failure comes back as the result of the group.
  std::int16_t WriteGroup(const String& name, AppDataRecord* record) override {
    ++groups;
    return record->Save(this);
  }
  std::int16_t WriteString(const String&, const String&) override { return -1; }
  // The scripted result is given once; a second commit on the same writer answers 0. A retry that
  // reused its writer would therefore end with 0 instead of the next result of the script, which
  // is how the tests notice it.
  std::int16_t Commit() override {
    if (committed_) return 0;
    committed_ = true;
    return result_;
  }
  int groups = 0;

 private:
  std::int16_t result_;
  bool committed_ = false;
};

// A read-only copy. Permissions do not bind the super-user, so for a test
// run as root the name is also taken by a directory while the file waits
// beside it (the same file, unchanged, comes back).
void MakeReadOnly(const std::string& path) {
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // Opening a directory for writing fails for root as well, so the save meets a real failure. An
  // ASSERT in here leaves this function alone; the calling test goes on.
  if (geteuid() == 0) {
    ASSERT_EQ(std::rename(path.c_str(), (path + ".away").c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  }
}

void MakeWritable(const std::string& path) {
  if (geteuid() == 0) {
    // The directory has to go first, since a file cannot be renamed over a directory. The mode is
    // set last, when the name belongs to the file again.
    rmdir(path.c_str());
    std::rename((path + ".away").c_str(), path.c_str());
  }
  chmod(path.c_str(), 0644);
}

// Each helper that touches the file opens a controller of its own and drops it on return. What
// Load finds has therefore come from the file and not from memory left by the save.
class BookmarksTest : public viewertest::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    dir_ = Scratch();
  }
  void TearDown() override {
    // The write limit is static and outlives the test. A test that stops early on an ASSERT would
    // otherwise leave its 10 bytes to the tests after it; -1 lifts the limit.
    PdfFile::SetSaveWriteLimit(-1);
    ViewerTest::TearDown();
  }

  // A two-page document on a temporary copy; /P -44 forbids changing it.
  std::string Document(const std::string& name, const std::string& extraTrailer = "") {
    viewertest::TestDocument doc;
    doc.pages = {viewertest::TestPage(), viewertest::TestPage()};
    doc.trailerExtra = extraTrailer;
    return viewertest::WriteFile(dir_, name, viewertest::BuildPdf(doc));
  }

  // Opens the file in a new controller (as a new run of the viewer would).
  std::unique_ptr<DocumentController> Open(const std::string& path) {
    auto c = std::make_unique<DocumentController>();
    // An EXPECT, because ASSERT cannot be used in a function that returns a value. The controller
    // is returned even when the open failed.
    EXPECT_EQ(c->Open(Wide(path)), 1) << path;
    return c;
  }

  // Stores raw groups under "Bookmarks" through the file's own writer.
  void StoreRaw(const std::string& path, std::shared_ptr<RawGroup> bookmarks) {
    auto c = Open(path);
    // Declared after the controller, so the writer is destroyed first and never outlives the
    // controller that made it.
    std::unique_ptr<AppDataWriter> w(c->OpenBookmarkWriter());
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->WriteGroup(kBookmarksGroup, bookmarks.get()), 0);
    ASSERT_EQ(w->Commit(), 1);
  }

  // The bookmarks a new run reads from the file.
  void Load(const std::string& path, BookmarkList* list) {
    auto c = Open(path);
    std::unique_ptr<AppDataReader> r(c->OpenBookmarkReader());
    ASSERT_NE(r, nullptr);
    // The result is dropped on purpose of the callers: several of them expect no bookmarks at all
    // and judge by the list's count.
    r->ReadGroup(kBookmarksGroup, list);
  }

  // Goes through the real save loop with one controller open for all attempts. The lambda runs
  // once per attempt, so writersMade tells how many attempts there were. The return value is that
  // of SaveBookmarkList: 1 for saved, negative for a failure.
  int Save(const std::string& path, BookmarkList& list, int* writersMade = nullptr) {
    auto c = Open(path);
    int made = 0;
    const int r = SaveBookmarkList(
        list,
        [&] {
          ++made;
          return c->OpenBookmarkWriter();
        },
        nullptr);
    if (writersMade != nullptr) *writersMade = made;
    return r;
  }

  static std::string QpdfCheck(const std::string& path) {
    // Not "ok", so on a machine without qpdf the tests that compare with "ok" fail visibly instead
    // of passing unchecked.
    if (!testsupport::HaveProgram("qpdf")) return "no qpdf";
    std::string out;
    const int status =
        testsupport::RunCommand("qpdf --check " + testsupport::ShellQuote(path) + " 2>&1", &out);
    // qpdf also exits with a non-zero status for mere warnings, so these count as failures here;
    // its messages become the returned text and show up in the failed comparison.
    return status == 0 ? "ok" : out;
  }

  static std::string Bytes(const std::string& path) {
    std::string bytes;
    testsupport::ReadFileBytes(path, &bytes);
    return bytes;
  }

  std::string dir_;
};

TEST_F(BookmarksTest, LabelsAndEquality) {
  BookmarkRecord r;
  r.pagenum = 12;
  r.zoom = 1.25;
  r.MakeLabel(0);
  EXPECT_EQ(Utf8Of(r.name), "Page 12--125%");
  const struct {
    int page;
    double zoom;
    int quality;
    const char* plain;
    const char* withQuality;
  } cases[] = {
      {3, 0.5, 4, "Page 3--50%", "Page 3--50%--Ultra"},
      {1, 0.333, 0, "Page 1--33%", "Page 1--33%--Draft"},
      {7, 4.0, 1, "Page 7--400%", "Page 7--400%--Low"},
      {2, 1.0, 3, "Page 2--100%", "Page 2--100%--High"},
      {9, 0.25, 77, "Page 9--25%", "Page 9--25%--Normal"},
  };
  // The argument of MakeLabel decides about the quality word: 0 leaves it out even when a quality
  // is set, 1 adds it. Both calls use one record, so the second label must replace the first and
  // not extend it. A zoom of 0.333 gives 33%, and the unknown quality 77 falls back to "Normal".
  for (const auto& c : cases) {
    BookmarkRecord b;
    b.pagenum = c.page;
    b.zoom = c.zoom;
    b.quality = c.quality;
    b.MakeLabel(0);
    EXPECT_EQ(Utf8Of(b.name), c.plain);
    b.MakeLabel(1);
    EXPECT_EQ(Utf8Of(b.name), c.withQuality);
  }

  BookmarkRecord a, b;
  // Page, zoom, document and quality agree at first while name and x differ, which still counts as
  // equal (-1). Changing the quality alone then turns the answer to 0.
  a.pagenum = b.pagenum = 4;
  a.zoom = b.zoom = 1.5;
  a.doc = Wide("x.pdf");
  b.doc = Wide("x.pdf");
  a.name = Wide("one");
  b.name = Wide("two");
  a.x = 5;
  EXPECT_EQ(a.Equals(b), -1);  // name and place are not compared
  b.quality = 3;
  EXPECT_EQ(a.Equals(b), 0);
  BookmarkRecord copy(a);
  EXPECT_EQ(copy.Equals(a), -1);
  EXPECT_EQ(Utf8Of(copy.name), "one");
  // Reset brings quality back to 2 and not to 0, since 0 is a quality of its own: the table above
  // labels it "Draft".
  copy.Reset();
  EXPECT_EQ(copy.pagenum, 0);
  EXPECT_TRUE(copy.name.IsEmpty());
  EXPECT_EQ(copy.quality, 2);
}

TEST_F(BookmarksTest, NamesAreCaseSensitiveAndRemovalKeepsTheRecord) {
  BookmarkList list;
  auto* first = new BookmarkRecord;
  first->name = Wide("Chapter");
  ASSERT_TRUE(list.Append(first));
  BookmarkRecord probe;
  probe.name = Wide("Chapter");
  // FindName answers -1 for a name in use and 0 for a free one, and it compares case: "chapter" is
  // free beside "Chapter".
  EXPECT_EQ(list.FindName(probe), -1);
  probe.name = Wide("chapter");
  EXPECT_EQ(list.FindName(probe), 0);
  // A bookmark's own name counts as used too.
  EXPECT_EQ(list.FindName(*first), -1);

  BookmarkRecord stranger;
  // Removal goes by the record's address. A record the list does not hold and a null pointer both
  // give -7 and leave the list as it was.
  EXPECT_EQ(list.Remove(&stranger), -7);
  EXPECT_EQ(list.Remove(nullptr), -7);
  EXPECT_EQ(list.Remove(first), 1);
  EXPECT_EQ(list.Count(), 0);
  // Remove only takes the record out of the list; from then on the caller owns it and has to
  // delete it.
  delete first;
}

TEST_F(BookmarksTest, SavedLayoutReadsBackInANewRun) {
  const std::string path = Document("layout.pdf");
  BookmarkList list;
  const struct {
    int page;
    double zoom;
    int x, y;
    std::u16string name;
  } records[] = {{1, 1.0, 50, 50, u"é"}, {2, 0.75, 10, 90, u"Ж"}, {2, 4.0, 0, 0, u"a+b"}};
  // The three names take different ways through the encoding: a Latin letter below U+0100, a
  // Cyrillic one above it, and plain ASCII with a plus sign. The zooms are exact both in binary
  // and in six decimals, so they can be compared with == after the round trip. Quality is set to 4
  // so that the 2 read back shows it was not stored.
  for (const auto& r : records) {
    auto* b = new BookmarkRecord;
    b->pagenum = r.page;
    b->zoom = r.zoom;
    b->x = r.x;
    b->y = r.y;
    b->name = U16(r.name);
    b->doc = U16(u"layout-Ж.pdf");
    b->quality = 4;
    ASSERT_TRUE(list.Append(b));
  }
  int writers = 0;
  ASSERT_EQ(Save(path, list, &writers), 1);
  EXPECT_EQ(writers, 1);
  EXPECT_EQ(QpdfCheck(path), "ok");

  // What another program sees: the six strings in order, names decoded.
  std::string out;
  // Read by a separate program, since a mistake made alike in the viewer's writing and loading
  // would cancel out in the round trip below.
  ASSERT_EQ(testsupport::RunCommand(testsupport::ShellQuote(testsupport::PdfprobePath()) + " " +
                                        testsupport::ShellQuote(path) + " appdata",
                                    &out),
            0);
  EXPECT_NE(out.find("Bookmarks/0/zoom = 1.000000"), std::string::npos) << out;
  EXPECT_NE(out.find("Bookmarks/1/name = Ж"), std::string::npos) << out;
  EXPECT_NE(out.find("Bookmarks/0/name = é"), std::string::npos) << out;
  EXPECT_NE(out.find("Bookmarks/2/name = a+b"), std::string::npos) << out;
  EXPECT_NE(out.find("Bookmarks/1/doc = layout-Ж.pdf"), std::string::npos) << out;

  BookmarkList back;
  Load(path, &back);
  ASSERT_EQ(back.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    BookmarkRecord* b = back.At(i);
    EXPECT_EQ(b->pagenum, records[i].page);
    EXPECT_EQ(b->zoom, records[i].zoom);
    EXPECT_EQ(b->x, records[i].x);
    EXPECT_EQ(b->y, records[i].y);
    EXPECT_EQ(std::u16string(b->name.Text(), b->name.CharCount()), records[i].name);
    EXPECT_EQ(Utf8Of(b->doc), "layout-Ж.pdf");
    EXPECT_EQ(b->quality, 2);  // never stored
  }
}

TEST_F(BookmarksTest, LatinTextStartingLikeAByteOrderMarkStaysItself) {
  const std::u16string tricky = u"\u00FE\u00FFab";
  // Stored as single bytes, þÿ would begin with FE FF, the mark of a UTF-16BE text string in PDF.
  // Such a text is therefore stored as UTF-16 itself: a mark of 2 bytes and 4 characters of 2
  // bytes make 10, where the plain form would have 4.
  const String stored = EncodeStoredText(U16(tricky));
  EXPECT_EQ(stored[0], 0xFE);
  EXPECT_EQ(stored.CharCount(), 2 + 2 * 4);
  // Nothing here is above U+00FF and no mark is imitated at the start, so the text is stored
  // unchanged.
  EXPECT_EQ(Utf8Of(EncodeStoredText(U16(u"plain é"))), "plain é");

  const std::string path = Document("bom.pdf");
  BookmarkList list;
  auto* b = new BookmarkRecord;
  b->name = U16(tricky);
  b->doc = U16(u"\u00FE\u00FF.pdf");
  list.Append(b);
  ASSERT_EQ(Save(path, list), 1);
  BookmarkList back;
  Load(path, &back);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(std::u16string(back.At(0)->name.Text(), back.At(0)->name.CharCount()), tricky);
  EXPECT_EQ(std::u16string(back.At(0)->doc.Text(), back.At(0)->doc.CharCount()),
            u"\u00FE\u00FF.pdf");
}

// Loading counts up from group "0" and ends at the first one that is missing or incomplete. In
// "gap" the missing "2" hides "3"; in "nodoc" group "1" has no document, so the complete "2" is
// not reached either; in "nozero" there is no "0" and the list stays empty.
TEST_F(BookmarksTest, LoadingStopsAtGapsAndIncompleteGroups) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::shared_ptr<RawGroup>>> groups;
    std::vector<std::string> loaded;
  } cases[] = {
      {"gap", {{"0", Bookmark("1", "1.0", "a")}, {"1", Bookmark("2", "1.0", "b")},
               {"3", Bookmark("1", "1.0", "d")}},
       {"a", "b"}},
      {"nodoc", {{"0", Bookmark("1", "1.0", "a")}, {"1", Bookmark("2", "1.0", "b", false)},
                 {"2", Bookmark("1", "1.0", "c")}},
       {"a"}},
      {"nozero", {{"1", Bookmark("1", "1.0", "a")}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Document(std::string(c.name) + ".pdf");
    auto root = std::make_shared<RawGroup>();
    for (const auto& g : c.groups) root->Group(g.first, g.second);
    StoreRaw(path, root);
    BookmarkList list;
    Load(path, &list);
    // An ASSERT, because the loop below indexes the expected names by the list's count.
    ASSERT_EQ(list.Count(), static_cast<int>(c.loaded.size()));
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(Utf8Of(list.At(i)->name), c.loaded[i]);
  }
}

TEST_F(BookmarksTest, NumbersParseLikeTheStoredTexts) {
  const std::string path = Document("numbers.pdf");
  auto root = std::make_shared<RawGroup>();
  root->Group("0", Bookmark("12abc", "1.5", "one"));
  root->Group("1", Bookmark(" -3", "0.3333333", "two"));
  root->Group("2", Bookmark("xyz", "junk", "three"));
  StoreRaw(path, root);
  BookmarkList list;
  Load(path, &list);
  // Unreadable numbers do not make a group incomplete: all three load. Digits are taken up to the
  // first other character (12 from "12abc"), a leading space is skipped and the sign kept, and
  // text without a number gives 0.
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(0)->pagenum, 12);
  EXPECT_EQ(list.At(0)->zoom, 1.5);
  EXPECT_EQ(list.At(1)->pagenum, -3);
  EXPECT_EQ(list.At(1)->zoom, 0.3333333);
  EXPECT_EQ(list.At(2)->pagenum, 0);
  EXPECT_EQ(list.At(2)->zoom, 0.0);

  // Written back with six decimals, into a fresh copy.
  const std::string copy = Document("numbers-copy.pdf");
  ASSERT_EQ(Save(copy, list), 1);
  std::string out;
  testsupport::RunCommand(testsupport::ShellQuote(testsupport::PdfprobePath()) + " " +
                              testsupport::ShellQuote(copy) + " appdata",
                          &out);
  EXPECT_NE(out.find("Bookmarks/0/zoom = 1.500000"), std::string::npos) << out;
  // The seventh digit of 0.3333333 is lost in the six decimals, so a zoom from elsewhere can
  // change slightly when it is first saved by the viewer.
  EXPECT_NE(out.find("Bookmarks/1/zoom = 0.333333"), std::string::npos) << out;
  EXPECT_NE(out.find("Bookmarks/0/pagenum = 12"), std::string::npos) << out;
  EXPECT_EQ(QpdfCheck(copy), "ok");
}

TEST_F(BookmarksTest, AnEmptyListRemovesTheStoredBookmarks) {
  const std::string path = Document("empty.pdf");
  auto root = std::make_shared<RawGroup>();
  root->Group("0", Bookmark("1", "1.0", "old"));
  StoreRaw(path, root);
  BookmarkList empty;
  // An empty list is still something to write: the commit answers 1, not 0, and takes away the
  // group stored before.
  ASSERT_EQ(Save(path, empty), 1);
  BookmarkList back;
  Load(path, &back);
  EXPECT_EQ(back.Count(), 0);
  EXPECT_EQ(QpdfCheck(path), "ok");
}

TEST_F(BookmarksTest, FailedCommitsAskAndRetryWithNewWriters) {
  const String locked = SaveFailureText(-1);
  EXPECT_EQ(Utf8Of(locked),
            "Unable to save bookmarks.\nProbably file has been locked.\n"
            "Please, close application using it and try again.");
  EXPECT_EQ(Utf8Of(SaveFailureText(-2)),
            "Unable to save bookmarks.\nProbably not enough disk space.\n"
            "Please, free some disk space and try again.");
  EXPECT_EQ(Utf8Of(SaveFailureText(-5)),
            "Unable to save bookmarks.\nProbably not enough memory.\n"
            "Please, close other applications and try again.");
  EXPECT_EQ(Utf8Of(SaveFailureText(-3)),
            "Unable to save bookmarks.\nThe file cannot be updated without changing what it "
            "says.\nThe file is left as it was.");
  EXPECT_EQ(Utf8Of(SaveFailureText(-4)),
            "Unable to save bookmarks.\nFile has been changed by another application since it "
            "was opened.\nThe file is left as it was.");
  // Said without a retry (while the program quits): what became of the file
  // in place of the advice to try again.
  EXPECT_EQ(Utf8Of(SaveFailureText(-1, false)),
            "Unable to save bookmarks.\nProbably file has been locked.\n"
            "The file is left as it was.");
  // The text for -4 gives no advice to try again, so it reads the same with and without a retry.
  EXPECT_EQ(Utf8Of(SaveFailureText(-4, false)), Utf8Of(SaveFailureText(-4)));
  EXPECT_TRUE(SaveFailureText(0).IsEmpty());
  EXPECT_TRUE(SaveFailureText(-6, false).IsEmpty());

  // The two ways of quitting reach the save differently: kQuitting is passed as its last argument,
  // while kQuitWaiting only leaves a WM_QUIT in the message queue, which the save has to notice
  // itself.
  enum Quit { kNo, kQuitting, kQuitWaiting };
  const struct {
    // Many rows hold one result more than should be used. A retry too many would take that 1 and
    // change both the result and the number of writers.
    std::vector<std::int16_t> commits;  // one per writer
    std::vector<int> answers;  // each taken by a box
    Quit quit;
    int result;
    int writers;
    std::vector<UINT> boxes;  // the type of each box shown
  } cases[] = {
      {{1}, {}, kNo, 1, 1, {}},
      {{0}, {}, kNo, 0, 1, {}},  // nothing to write: no message
      {{-1, 1}, {IDOK}, kNo, 1, 2, {MB_OKCANCEL}},  // OK tries again, with a new writer
      {{-2, -5, 1}, {IDOK, IDOK}, kNo, 1, 3, {MB_OKCANCEL, MB_OKCANCEL}},
      {{-1, 1}, {IDCANCEL}, kNo, -1, 1, {MB_OKCANCEL}},  // Cancel gives up
      {{-5}, {IDCANCEL}, kNo, -5, 1, {MB_OKCANCEL}},
      {{-3, 1}, {IDOK}, kNo, -3, 1, {MB_OK}},  // cannot be updated: said once, not retried
      // Changed by another program since it was opened: said once, never
      // retried, whatever the answer.
      {{-4, 1}, {IDOK}, kNo, -4, 1, {MB_OK}},
      {{-1, -4, 1}, {IDOK, IDOK}, kNo, -4, 2, {MB_OKCANCEL, MB_OK}},
      {{-6}, {}, kNo, -6, 1, {}},  // other failures end without a message
      // While the program quits no box offers a retry, and each save shows
      // one box at most.
      {{-1, 1}, {IDOK}, kQuitting, -1, 1, {MB_OK}},
      {{-2, 1}, {IDOK}, kQuitting, -2, 1, {MB_OK}},
      {{-4, 1}, {IDOK}, kQuitting, -4, 1, {MB_OK}},
      {{1}, {}, kQuitting, 1, 1, {}},
      {{-1, 1}, {IDOK}, kQuitWaiting, -1, 1, {MB_OK}},
      {{-5, 1}, {IDOK}, kQuitWaiting, -5, 1, {MB_OK}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "first commit " << c.commits.front() << ", quit "
                                      << c.quit << ", writers " << c.writers);
    // The log runs on through all rows, so each row looks only at the boxes added after this
    // point. Each row also has as many answers as boxes, so none is left over for the next.
    const std::size_t before = backend_.MessageBoxLog().size();
    for (int a : c.answers) backend_.ScriptMessageBoxAnswer(a);
    std::deque<std::int16_t> commits(c.commits.begin(), c.commits.end());
    BookmarkList list;
    list.Append(new BookmarkRecord);
    int made = 0;
    if (c.quit == kQuitWaiting) PostQuitMessage(0);
    // For the commits -1, -4, 1 with two OKs: the first writer fails with -1 and a box with OK and
    // Cancel, OK makes a second writer, its -4 shows a box with OK alone, and the save ends with
    // -4 after two writers. The last 1 stays unused.
    const int r = SaveBookmarkList(
        list,
        [&]() -> AppDataWriter* {
          // Ends an overlong run without calling front() on an empty deque; such a call is not
          // counted as a writer.
          if (commits.empty()) return nullptr;
          ++made;
          auto* w = new ScriptedWriter(commits.front());
          commits.pop_front();
          return w;
        },
        nullptr, c.quit == kQuitting);
    // The quit stays for the loop that ends the program.
    MSG msg;
    // Looks for the quit message alone and removes it, so a quit posted for one row cannot change
    // the boxes of the next.
    const bool quitLeft = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    EXPECT_EQ(quitLeft, c.quit == kQuitWaiting);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(made, c.writers);
    const auto& log = backend_.MessageBoxLog();
    std::vector<UINT> types;
    for (std::size_t i = before; i < log.size(); ++i) {
      EXPECT_EQ(testsupport::Utf8(log[i].caption), "Error");
      types.push_back(log[i].type);
    }
    EXPECT_EQ(types, c.boxes);
  }
}

// No answer is scripted here, and the boxes still lead to further attempts. Only the bound ends
// the loop, and the result of the last attempt is what comes back.
TEST_F(BookmarksTest, RetriesAreBoundedWhenNobodyAnswers) {
  BookmarkList list;
  int made = 0;
  const int r = SaveBookmarkList(
      list,
      [&]() -> AppDataWriter* {
        ++made;
        return new ScriptedWriter(-1);
      },
      nullptr);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(made, kMaxSaveAttempts);
}

TEST_F(BookmarksTest, ReadOnlyCopyCancelLeavesTheFileAndOkReallyRetries) {
  BookmarkList list;
  auto* b = new BookmarkRecord;
  b->pagenum = 2;
  b->zoom = 1.0;
  b->name = Wide("kept");
  list.Append(b);

  // Cancel: the locked text, and the file byte for byte as it was.
  const std::string cancelled = Document("locked-cancel.pdf");
  const std::string original = Bytes(cancelled);
  {
    // Opened while the file is still writable: the document itself must open, and just the save is
    // to meet the lock.
    auto c = Open(cancelled);
    MakeReadOnly(cancelled);
    backend_.ScriptMessageBoxAnswer(IDCANCEL);
    const std::size_t before = backend_.MessageBoxLog().size();
    EXPECT_EQ(SaveBookmarkList(list, [&] { return c->OpenBookmarkWriter(); }, nullptr), -1);
    ASSERT_EQ(backend_.MessageBoxLog().size(), before + 1);
    EXPECT_EQ(backend_.MessageBoxLog()[before].text,
              std::u16string(SaveFailureText(-1).Text(), SaveFailureText(-1).CharCount()));
  }
  // Has to come before the bytes are read, since for root the name belongs to a directory until
  // then.
  MakeWritable(cancelled);
  EXPECT_EQ(Bytes(cancelled), original);

  // OK: the user made the file writable meanwhile; the second attempt saves.
  const std::string retried = Document("locked-ok.pdf");
  {
    auto c = Open(retried);
    MakeReadOnly(retried);
    backend_.ScriptMessageBoxAnswer(IDOK);
    int made = 0;
    const int r = SaveBookmarkList(
        list,
        [&] {
          // The file becomes writable right before the second writer is opened, so the first
          // attempt fails on the real file and the second has to look at it afresh.
          if (++made == 2) MakeWritable(retried);
          return c->OpenBookmarkWriter();
        },
        nullptr);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(made, 2);
  }
  EXPECT_EQ(QpdfCheck(retried), "ok");
  BookmarkList back;
  Load(retried, &back);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(Utf8Of(back.At(0)->name), "kept");
}

TEST_F(BookmarksTest, FullDiskIsReportedAndTheFileReadsAsBefore) {
  const std::string path = Document("full.pdf");
  const std::string original = Bytes(path);
  BookmarkList list;
  list.Append(new BookmarkRecord);
  // The save may write 10 bytes and then fails as on a full disk, which leaves a partial write
  // behind to be dealt with.
  PdfFile::SetSaveWriteLimit(10);
  backend_.ScriptMessageBoxAnswer(IDCANCEL);
  const std::size_t before = backend_.MessageBoxLog().size();
  EXPECT_EQ(Save(path, list), -2);
  ASSERT_EQ(backend_.MessageBoxLog().size(), before + 1);
  EXPECT_EQ(testsupport::Utf8(backend_.MessageBoxLog()[before].text),
            Utf8Of(SaveFailureText(-2)));
  // The 10 bytes that went out were made inert, and the file reads as before.
  const std::string after = Bytes(path);
  // Nothing is cut off again: the old bytes stand unchanged in front, followed by exactly 10 bytes
  // that are spaces or carriage returns.
  EXPECT_EQ(after.size(), original.size() + 10);
  EXPECT_EQ(after.compare(0, original.size(), original), 0);
  EXPECT_EQ(after.find_first_not_of(" \r", original.size()), std::string::npos);
  EXPECT_EQ(QpdfCheck(path), "ok");
  BookmarkList back;
  Load(path, &back);
  EXPECT_EQ(back.Count(), 0);

  // "Free some disk space and try again": with room by the retry, the new
  // writer of the same opened file saves after the filler.
  const std::string retried = Document("full-retried.pdf");
  const std::string bytes = Bytes(retried);
  {
    auto c = Open(retried);
    PdfFile::SetSaveWriteLimit(10);
    backend_.ScriptMessageBoxAnswer(IDOK);
    int made = 0;
    const int r = SaveBookmarkList(
        list,
        [&] {
          // The limit is lifted between the two attempts, while the same controller stays open, so
          // the second writer must cope with a file that has grown by 10 bytes since it was
          // opened.
          if (++made == 2) PdfFile::SetSaveWriteLimit(-1);
          return c->OpenBookmarkWriter();
        },
        nullptr);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(made, 2);
  }
  const std::string saved = Bytes(retried);
  EXPECT_EQ(saved.compare(0, bytes.size(), bytes), 0);
  // The first byte that is not filler stands exactly 10 bytes after the old end: the retry
  // appended behind the remains of the failed attempt and did not write over them.
  EXPECT_EQ(saved.find_first_not_of(" \r", bytes.size()), bytes.size() + 10);
  EXPECT_EQ(QpdfCheck(retried), "ok");
  BookmarkList again;
  Load(retried, &again);
  EXPECT_EQ(again.Count(), 1);
}

}  // namespace
