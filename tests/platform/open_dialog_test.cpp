// The layer's Open dialog driven headless by keys and taps over a folder of
// fixtures: choosing, moving through folders, filters, cancelling, a buffer
// too small, a file that vanished, the blocked owner, and its pictures.
#include "platform/win_commdlg.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/win_font.h"
#include "tests/platform/window_test_harness.h"
#include "tests/support/test_support.h"

namespace wintest {
namespace {

namespace fs = std::filesystem;

// Label and pattern alternate, each ended by a NUL. The literal's own terminator after the last
// explicit NUL supplies the double NUL that ends the list. Indexes count pairs from 1, so 1 is the
// PDF filter and 2 is all files.
constexpr char16_t kFilter[] = u"PDF Files (*.pdf)\0*.pdf\0All files (*.*)\0*.*\0";
// UTF-8 bytes written as hex escapes; the second escape stops at 'm', which is no hex digit, so
// the name needs no split literal.
const std::string kOmega = "\xCE\xA9mega.pdf";  // "Ωmega.pdf"

// The temporary stream is closed at the end of the statement, so the file is complete on disk
// before the dialog lists it. The folder must exist already.
void Touch(const std::string& path) { std::ofstream(path) << "%PDF-1.4\n"; }

// a.pdf, B.PDF, c.txt, Ωmega.pdf, .hidden.pdf, notes/inner.pdf, zeta/.
std::string MakeFixtures(const std::string& name) {
  // Null outside a running test. Within one, the test's name goes into the path, so that a test
  // that removes a fixture does not change what another test lists.
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string dir =
      testsupport::ScratchDir(info != nullptr ? name + "/" + info->name() : name);
  // B.PDF checks that the *.pdf pattern ignores case. .hidden.pdf fits the pattern too but must
  // stay out of the list, or the row numbers and key counts in the tests below would shift.
  for (const std::string& f : {std::string("a.pdf"), std::string("B.PDF"), std::string("c.txt"),
                               kOmega, std::string(".hidden.pdf")})
    Touch(dir + "/" + f);
  fs::create_directory(dir + "/notes");
  Touch(dir + "/notes/inner.pdf");
  fs::create_directory(dir + "/zeta");
  return dir;
}

std::u16string U(const std::string& s) { return fs::path(s).u16string(); }

// A snapshot of one child window. It is not updated afterwards, so a step that follows a change in
// the dialog has to look the part up again.
struct Part {
  HWND hwnd = nullptr;
  RECT rect = {};  // on the screen
  std::u16string text;
  std::u16string cls;
};

// The dialog's children, found from the active window.
std::vector<Part> Parts() {
  std::vector<Part> out;
  HWND dialog = GetActiveWindow();
  for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    Part c;
    c.hwnd = h;
    GetWindowRect(h, &c.rect);
    char16_t buf[512] = {};
    GetWindowTextW(h, buf, 512);
    c.text = buf;
    GetClassNameW(h, buf, 512);
    c.cls = buf;
    out.push_back(c);
  }
  return out;
}

// Matches the whole text, the class name or the start of the text, and the first child in window
// order wins. The prefix match lets "Type: " find the filter line whatever filter it shows, and
// "/" find the folder line. A null hwnd means no child matched.
Part PartWith(const std::u16string& textOrClass) {
  for (const Part& c : Parts())
    if (c.text == textOrClass || c.cls == textOrClass ||
        c.text.rfind(textOrClass, 0) == 0)
      return c;
  return Part{};
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Measures the list's row height instead of fixing it, with the font the rows are expected to use.
// TapRow and the scrolling test depend on this agreeing with the dialog: a text height of 14 gives
// rows of 18.
int RowHeight() {
  LOGFONTW lf = {};
  lf.lfHeight = -12;
  std::u16string face = u"Tahoma";
  // Copies no terminator; the zeroed LOGFONTW already supplies it.
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  // The old font goes back in first, because a font still selected into a device context must not
  // be deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  return tm.tmHeight + 4;
}

// Holds a ready request and the storage its pointers refer to: lpstrFile points into file_ and
// lpstrInitialDir into initial_. A test alters the fields it cares about and then calls Run, which
// may be done several times on the same request.
class OpenDialog : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    dir_ = MakeFixtures("open_dialog");
    ofn_ = OPENFILENAMEW{};
    ofn_.lStructSize = sizeof(OPENFILENAMEW);
    ofn_.lpstrFilter = kFilter;
    ofn_.lpstrFile = file_;
    // Counted in UTF-16 units, not bytes, and equal to the length of file_.
    ofn_.nMaxFile = 256;
    ofn_.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    initial_ = U(dir_);
    ofn_.lpstrInitialDir = initial_.c_str();
  }

  // Each step runs when the dialog waits; afterwards the call's answer. The
  // file buffer starts empty unless `keepFile`.
  BOOL Run(const std::vector<std::function<void()>>& steps, bool keepFile = false) {
    if (!keepFile) std::fill(std::begin(file_), std::end(file_), u'\0');
    // Queued before the call, since GetOpenFileNameW is modal and returns after the dialog has
    // ended; the steps are what end it.
    for (const auto& s : steps) Host().AddStep(s);
    BOOL answer = GetOpenFileNameW(&ofn_);
    // A step left in the queue would otherwise run in the next dialog and confuse that result.
    EXPECT_EQ(Host().PendingSteps(), 0u) << "the dialog ended before its last step";
    return answer;
  }
  std::function<void()> Key(int vk) {
    return [this, vk] { Host().Key(vk); };
  }
  // The part is looked up when the step runs, not when the list of steps is built, because the
  // dialog does not exist yet at that time.
  std::function<void()> Tap(const std::u16string& what) {
    return [this, what] {
      Part c = PartWith(what);
      ASSERT_NE(c.hwnd, nullptr) << testsupport::Utf8(what);
      POINT p = Centre(c.rect);
      Host().Tap(p.x, p.y);
    };
  }
  // A tap on a row of the list (0 the top row shown).
  std::function<void()> TapRow(int row) {
    return [this, row] {
      Part list = PartWith(u"_platformOpenList");
      ASSERT_NE(list.hwnd, nullptr);
      // Aims at the middle of the row, one pixel below the list's top edge. With rows of 18, row 3
      // is tapped at top + 1 + 54 + 9 = top + 64.
      Host().Tap(list.rect.left + 30, list.rect.top + 1 + row * RowHeight() + RowHeight() / 2);
    };
  }
  // Returns its argument unchanged; it marks a step that looks at the dialog rather than driving
  // it.
  std::function<void()> Check(std::function<void()> f) { return f; }
  std::function<void()> Shot(const std::string& name) {
    return [this, name] { ASSERT_TRUE(Host().SavePng(testsupport::PicturePath(name))); };
  }
  std::u16string Chosen() const { return file_; }

  // The path as the scratch helper gave it. Answers are compared with its canonical form, because
  // the dialog returns a resolved path.
  std::string dir_;
  std::u16string initial_;
  char16_t file_[256] = {};
  OPENFILENAMEW ofn_ = {};
};

TEST_F(OpenDialog, KeysChooseThroughFolders) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string chosen;  // below the fixtures folder
  };
  // Each case opens a new dialog with the first entry selected, so two downs reach index 2, a.pdf.
  // Folders come before files, and c.txt is filtered out.
  const Case cases[] = {
      // notes/, zeta/, a.pdf, B.PDF, Ωmega.pdf
      {"third entry", {VK_DOWN, VK_DOWN, VK_RETURN}, "a.pdf"},
      {"into a folder", {VK_RETURN, VK_RETURN}, "notes/inner.pdf"},
      {"up again selects the folder left", {VK_RETURN, VK_BACK, VK_DOWN, VK_DOWN, VK_RETURN},
       "a.pdf"},
      {"end", {VK_END, VK_RETURN}, kOmega},
      {"home after end", {VK_END, VK_HOME, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, "B.PDF"},
      {"moves stop at the ends", {VK_UP, VK_UP, VK_NEXT, VK_NEXT, VK_DOWN, VK_RETURN}, kOmega},
      {"a letter", {'B', VK_RETURN}, "B.PDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(std::begin(file_), std::end(file_), u'\0');
    std::vector<std::function<void()>> steps;
    for (int k : c.keys) steps.push_back(Key(k));
    ASSERT_TRUE(Run(steps));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    const std::u16string expected = U(fs::canonical(dir_).string() + "/" + c.chosen);
    EXPECT_EQ(Chosen(), expected);
    // Both offsets are zero-based positions in the full path. For "/x/a.pdf" the last slash is at
    // 2 and the dot at 4, giving 3 for the name and 5 for the extension.
    EXPECT_EQ(ofn_.nFileOffset, expected.rfind(u'/') + 1);
    EXPECT_EQ(ofn_.nFileExtension, expected.rfind(u'.') + 1);
    // The first case passes 0 in; the call writes back the filter really used, counted from 1.
    EXPECT_EQ(ofn_.nFilterIndex, 1u);
    EXPECT_EQ(Host().PendingSteps(), 0u);
  }
}

TEST_F(OpenDialog, TapsSelectAndASecondTapOpens) {
  char16_t title[16] = {};
  ofn_.lpstrFileTitle = title;
  ofn_.nMaxFileTitle = 4;  // cut to fit
  // Row 3 is B.PDF; the first tap selects, the second opens.
  ASSERT_TRUE(Run({TapRow(3), Shot("open_dialog_selected"), TapRow(3)}));
  EXPECT_EQ(Chosen(), U(fs::canonical(dir_).string() + "/B.PDF"));
  // Four units hold three characters and the terminator. A title that is cut does not fail the
  // call, unlike a path that does not fit lpstrFile.
  EXPECT_EQ(std::u16string(title), u"B.P");

  // Select zeta, then notes, open it with the button, and tap its only file,
  // selected already.
  ASSERT_TRUE(Run({TapRow(1), TapRow(0), Tap(u"Open"), TapRow(0)}));
  EXPECT_EQ(Chosen(), U(fs::canonical(dir_).string() + "/notes/inner.pdf"));
  EXPECT_EQ(Host().PendingSteps(), 0u);

  // Up with the button: the folder left is selected; Open opens it again.
  ASSERT_TRUE(Run({Key(VK_RETURN), Tap(u"Up"), Tap(u"Open"), Tap(u"Open")}));
  EXPECT_EQ(Chosen(), U(fs::canonical(dir_).string() + "/notes/inner.pdf"));
}

TEST_F(OpenDialog, FiltersChooseTheFilesShown) {
  // The second filter lists every file; c.txt comes between B.PDF and Ωmega.
  ofn_.nFilterIndex = 2;
  ASSERT_TRUE(Run({Key(VK_END), Key(VK_UP), Key(VK_RETURN)}));
  EXPECT_EQ(Chosen(), U(fs::canonical(dir_).string() + "/c.txt"));
  EXPECT_EQ(ofn_.nFilterIndex, 2u);
  // A tap on the type line goes to the next filter (and round).
  ofn_.nFilterIndex = 0;
  // Index 0 starts at the first filter, so one tap reaches the second, and the index written back
  // is 2.
  ASSERT_TRUE(Run({Tap(u"Type: PDF"), Check([] {
                     EXPECT_EQ(PartWith(u"Type: ").text, u"Type: All files (*.*)");
                   }),
                   Key(VK_END), Key(VK_UP), Key(VK_RETURN)}));
  EXPECT_EQ(Chosen(), U(fs::canonical(dir_).string() + "/c.txt"));
  EXPECT_EQ(ofn_.nFilterIndex, 2u);
  // No filter at all: every file, no type line.
  ofn_.lpstrFilter = nullptr;
  ASSERT_TRUE(Run({Check([] { EXPECT_EQ(PartWith(u"Type: ").hwnd, nullptr); }), Key(VK_END),
                   Key(VK_UP), Key(VK_RETURN)}));
  EXPECT_EQ(Chosen(), U(fs::canonical(dir_).string() + "/c.txt"));
}

TEST_F(OpenDialog, CancelLeavesTheBufferAlone) {
  const std::u16string before = u"untouched";
  struct Case {
    const char* name;
    std::function<void()> how;
  };
  std::vector<Case> cases = {{"Esc", Key(VK_ESCAPE)},
                             {"Cancel button", Tap(u"Cancel")},
                             {"close box", [this] {
                                RECT r;
                                GetWindowRect(GetActiveWindow(), &r);
                                // Twelve pixels in from the top right corner lands on the close
                                // box in the caption.
                                Host().Tap(r.right - 12, r.top + 12);
                              }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(std::begin(file_), std::end(file_), u'\0');
    std::copy(before.begin(), before.end(), file_);
    // The preset names no file or folder: the initial folder is used.
    EXPECT_FALSE(Run({c.how}, true));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(Chosen(), before);
    EXPECT_EQ(Host().PendingSteps(), 0u);
  }
}

TEST_F(OpenDialog, NameTooLongForTheBufferAnswersZero) {
  const std::u16string full = U(fs::canonical(dir_).string() + "/a.pdf");
  // The last size is the edge case: every character would fit but not the terminator.
  for (DWORD size : {DWORD(1), DWORD(10), static_cast<DWORD>(full.size())}) {
    SCOPED_TRACE(size);
    ofn_.nMaxFile = size;
    EXPECT_FALSE(Run({Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)}));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // On this failure the first unit of the buffer carries the size required, terminator included.
    // A path of 60 units reports 61, and the run below succeeds with exactly that size.
    EXPECT_EQ(file_[0], static_cast<char16_t>(full.size() + 1)) << "the units needed";
  }
  ofn_.nMaxFile = static_cast<DWORD>(full.size() + 1);
  EXPECT_TRUE(Run({Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)}));
  EXPECT_EQ(Chosen(), full);
}

TEST_F(OpenDialog, StartsAtAPresetFileOrTheWorkingDirectory) {
  // The ".." checks that the preset is resolved: the dialog opens in the parent folder with B.PDF
  // selected, so Return alone chooses it.
  const std::u16string preset = U(dir_ + "/notes/../B.PDF");
  std::copy(preset.begin(), preset.end(), file_);
  ASSERT_TRUE(Run({Key(VK_RETURN)}, true));
  EXPECT_EQ(Chosen(), U(fs::canonical(dir_).string() + "/B.PDF"));

  // A preset folder.
  std::fill(std::begin(file_), std::end(file_), u'\0');
  const std::u16string folder = U(dir_ + "/notes");
  std::copy(folder.begin(), folder.end(), file_);
  ASSERT_TRUE(Run({Key(VK_RETURN)}, true));
  EXPECT_EQ(Chosen(), U(fs::canonical(dir_).string() + "/notes/inner.pdf"));

  // Neither preset nor initial folder (or a missing one): the working
  // directory, shown in the folder line.
  for (LPCWSTR initial : {static_cast<LPCWSTR>(nullptr), u"/no/such/folder/anywhere"}) {
    std::fill(std::begin(file_), std::end(file_), u'\0');
    ofn_.lpstrInitialDir = initial;
    std::u16string shown;
    EXPECT_FALSE(Run({Check([&] { shown = PartWith(u"/").text; }), Key(VK_ESCAPE)}));
    // The folder line is found by its leading slash, as the shown path is absolute.
    EXPECT_EQ(shown, U(fs::current_path().string()));
  }
}

TEST_F(OpenDialog, FileThatVanishedIsReported) {
  // The file is removed after the dialog has listed and selected it, so the first Return meets a
  // missing file. The dialog reports that and stays open for the remaining keys.
  ASSERT_TRUE(Run({Key(VK_DOWN), Key(VK_DOWN), [this] { fs::remove(dir_ + "/a.pdf"); },
                   Key(VK_RETURN),
                   // The list was read again: a.pdf is gone, B.PDF is third.
                   Key(VK_HOME), Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)}));
  EXPECT_EQ(Chosen(), U(fs::canonical(dir_).string() + "/B.PDF"));
  ASSERT_EQ(Host().MessageBoxLog().size(), 1u);
  EXPECT_EQ(Host().MessageBoxLog()[0].caption, u"Open");
  EXPECT_EQ(Host().MessageBoxLog()[0].text, u"This file is no longer there.");
}

TEST_F(OpenDialog, OwnerIsBlockedAndGetsItsFocusBack) {
  HWND main = CreateWindowExW(0, kPlainClass, u"Main", WS_POPUP | WS_VISIBLE, 0, 26, 240, 294,
                              nullptr, nullptr, nullptr, nullptr);
  HWND child = Child(main, 10, 10, 50, 50);
  SetFocus(child);
  Pump();
  // The owner passed is a child, yet it is its top-level window that has to be disabled, and the
  // focus must come back to the child itself.
  ofn_.hwndOwner = child;
  bool blocked = false;
  HWND dialog = nullptr;
  ofn_.lpstrTitle = u"Open a PDF";
  ASSERT_FALSE(Run({Check([&] {
                      // Recorded while the dialog is up, because the owner is enabled again by the
                      // time the call returns.
                      blocked = !IsWindowEnabled(main);
                      dialog = GetActiveWindow();
                      EXPECT_EQ(GetWindowTextLengthW(dialog), 10);
                      EXPECT_NE(GetFocus(), child);
                    }),
                    Key(VK_ESCAPE)}));
  EXPECT_TRUE(blocked);
  EXPECT_NE(dialog, main);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetFocus(), child);
}

TEST_F(OpenDialog, QuitWhileOpenCancelsAndIsPostedAgain) {
  // The dialog's own loop takes the quit message. It must post it again with the same exit code,
  // or the caller's loop would go on running.
  ASSERT_FALSE(Run({[] { PostQuitMessage(7); }}));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  MSG msg;
  // GetMessageW answers 0 for WM_QUIT, hence the expected false.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(OpenDialog, BadRequestsFail) {
  ofn_.lStructSize = 76;
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  EXPECT_FALSE(GetOpenFileNameW(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  // Each fault is put right before the next is tried, so that an error code can come from one
  // cause alone.
  ofn_.lStructSize = sizeof(OPENFILENAMEW);
  ofn_.lpstrFile = nullptr;
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
  ofn_.lpstrFile = file_;
  ofn_.nMaxFile = 0;
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
  // A second dialog while one is open.
  ofn_.nMaxFile = 256;
  OPENFILENAMEW inner = ofn_;
  DWORD innerError = 0;
  // Starts as TRUE so that the check fails if the step never ran.
  BOOL innerResult = TRUE;
  EXPECT_FALSE(Run({[&] {
                      innerResult = GetOpenFileNameW(&inner);
                      // Read inside the step, before the outer dialog ends and sets an error code
                      // of its own.
                      innerError = CommDlgExtendedError();
                    },
                    Key(VK_ESCAPE)}));
  EXPECT_FALSE(innerResult);
  EXPECT_EQ(innerError, CDERR_DIALOGFAILURE);
  // Without the window system.
  winhost::Stop();
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
}

TEST_F(OpenDialog, LongListsScrollByKeysAndBar) {
  const std::string many = testsupport::ScratchDir("open_dialog_many");
  for (int i = 0; i < 40; ++i) {
    char name[32];
    // Two digits make name order equal number order, so with no folders present a file's number is
    // its index in the list.
    std::snprintf(name, sizeof(name), "file%02d.pdf", i);
    Touch(many + "/" + name);
  }
  initial_ = U(many);
  // Assigning initial_ may move its characters, so the pointer in the request has to be taken
  // again.
  ofn_.lpstrInitialDir = initial_.c_str();
  int rows = 0;
  auto countRows = Check([&] {
    RECT c;
    GetClientRect(PartWith(u"_platformOpenList").hwnd, &c);
    // Whole rows only; a partly visible last row is dropped by the division. It is measured while
    // the dialog is open, as the list is gone afterwards.
    rows = c.bottom / RowHeight();
  });
  auto name = [&](int i) {
    char n[32];
    std::snprintf(n, sizeof(n), "/file%02d.pdf", i);
    return U(fs::canonical(many).string() + n);
  };
  // A page moves by one row less than the list shows.
  ASSERT_TRUE(Run({countRows, Key(VK_NEXT), Key(VK_NEXT), Shot("open_dialog_scrolled"),
                   Key(VK_RETURN)}));
  ASSERT_GT(rows, 3);
  // With 10 rows a page moves 9, so two pages select file18.pdf. This holds while two pages stay
  // within the 40 files.
  EXPECT_EQ(Chosen(), name(2 * (rows - 1)));
  // A tap on the bar below its thumb pages down; the selection comes along
  // to the first row shown.
  ASSERT_TRUE(Run({[this] {
                     Part list = PartWith(u"_platformOpenList");
                     // Close to the bottom right corner: on the bar, and below the thumb because
                     // the list is still at its top.
                     Host().Tap(list.rect.right - 4, list.rect.bottom - 4);
                   },
                   Key(VK_RETURN)}));
  // The view moves down by rows - 1, so with 10 rows the first row shown, now selected, is
  // file09.pdf.
  EXPECT_EQ(Chosen(), name(rows - 1));
  ASSERT_TRUE(Run({Key(VK_END), Key(VK_RETURN)}));
  EXPECT_EQ(Chosen(), name(39));
}

}  // namespace
}  // namespace wintest
