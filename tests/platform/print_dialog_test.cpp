// The layer's print dialog driven headless by taps and keys: its children and
// the hook that sees them first, the range, paper and destination it hands
// back with a printer device context, cancelling, names it refuses or asks
// about, the printer offered only when lp is on PATH, the choices kept for
// the next dialog, and its pictures.
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/print/print_internal.h"
#include "platform/win_commdlg.h"
#include "platform/win_file.h"
#include "platform/win_handle.h"
#include "platform/win_print.h"
#include "platform/win_print_host.h"
#include "tests/platform/window_test_harness.h"
#include "tests/support/test_support.h"

namespace wintest {
namespace {

namespace fs = std::filesystem;
using testsupport::EnvScope;

// Calls PrintDlgW inside a headless host and checks the record, the device context and the files
// that come out. The call blocks until the dialog ends, so Run queues the taps and keys first and
// the host plays them while the dialog is open. Steps look children up by caption at the moment
// they run, through Parts and PartWith. The setup, faults and kept choices live outside the
// fixture, so SetUp resets them before each test, and a test that runs several dialogs hands the
// same record from one to the next.
constexpr int kDpi = 20;

// A snapshot of one child. A null hwnd means that no child matched; the rectangle is in screen
// coordinates, which Tap uses as they are.
struct Part {
  HWND hwnd = nullptr;
  RECT rect = {};
  std::u16string text;
};

// Walks the children of the active window, so it gives the dialog's parts only when called from a
// step, while the dialog is open. A caption longer than 255 characters is cut by the buffer.
std::vector<Part> Parts() {
  std::vector<Part> out;
  for (HWND h = GetWindow(GetActiveWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    Part p;
    p.hwnd = h;
    GetWindowRect(h, &p.rect);
    char16_t buf[256] = {};
    GetWindowTextW(h, buf, 256);
    p.text = buf;
    out.push_back(p);
  }
  return out;
}

// Compares the whole caption, ampersand included, and returns the first match. With the hook on,
// the range buttons must be asked for by their new captions, such as "A&ll Pages".
Part PartWith(const std::u16string& text) {
  for (const Part& p : Parts())
    if (p.text == text) return p;
  return Part{};
}

// The name field: the only child without a text.
Part Field() { return PartWith(u""); }

// What the test's hook saw, and its renaming of the range buttons as the
// viewer's hook does.
struct HookLog {
  int initDialogs = 0;
  int messages = 0;
  LPARAM initParam = 0;
  // Captions as they stood before the hook renamed them, since each is stored ahead of the
  // SetWindowTextW calls.
  std::vector<std::u16string> childrenAtInit;
};
// A global because the hook is a plain function pointer and gets no pointer to the fixture. Reset
// it before a run whose counts matter.
HookLog g_hook;

// Answers 0 to each message, which leaves the handling to the dialog. The count goes up before the
// message is looked at, so it covers more than WM_INITDIALOG.
UINT_PTR RenamingHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  ++g_hook.messages;
  if (message != WM_INITDIALOG) return 0;
  ++g_hook.initDialogs;
  g_hook.initParam = lParam;
  for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    char16_t buf[256] = {};
    GetWindowTextW(h, buf, 256);
    g_hook.childrenAtInit.push_back(buf);
    if (std::u16string(buf) == u"A&ll") SetWindowTextW(h, u"A&ll Pages");
    // The new caption moves the access letter from S to U, which the test choosing the current
    // page by its letter depends on.
    if (std::u16string(buf) == u"&Selection") SetWindowTextW(h, u"C&urrent Page");
  }
  return 0;
}

class PrintDialog : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder is named after the test, so tests do not share files. canonical makes the path
    // absolute, and throws if the folder does not exist.
    dir_ = fs::canonical(testsupport::ScratchDir(std::string("print_dialog/") + info->name()))
               .string();
    winhost::PrintSetup setup;
    setup.dpi = kDpi;
    setup.defaultFile = dir_ + "/first.pdf";
    winhost::SetPrintSetup(setup);
    winhost::SetPrintFaults(winhost::PrintFaults());
    // Without this, the paper or file name chosen in an earlier test would be the starting point
    // of this one.
    winhost::ResetPrintChoices();
    // No printer unless a test puts one on PATH.
    path_ = std::make_unique<EnvScope>("PATH", dir_ + "/no-printer");
    pd_ = PRINTDLGW{};
    pd_.cbStruct = sizeof pd_;
    pd_.dwFlags = PD_ENABLEPRINTHOOK;
    pd_.lpfnPrintHook = &RenamingHook;
    g_hook = HookLog();
  }
  // The PATH override ends first, then the shared print state goes back to its defaults, and the
  // base class closes down last.
  void TearDown() override {
    path_.reset();
    winhost::SetPrintSetup(winhost::PrintSetup());
    winhost::ResetPrintChoices();
    WindowTest::TearDown();
  }

  // Plays the steps in one dialog and returns PrintDlgW's answer. The record is reused as it
  // stands: flags written by one dialog are the input of the next unless the test sets them again.
  BOOL Run(const std::vector<std::function<void()>>& steps) {
    for (const auto& s : steps) Host().AddStep(s);
    // Frees the context of the previous dialog. Clearing the field also lets a cancelled run be
    // checked by a null hdc.
    if (pd_.hdc != nullptr) DeleteDC(pd_.hdc);
    pd_.hdc = nullptr;
    const BOOL answer = PrintDlgW(&pd_);
    // An expectation, because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_EQ(Host().PendingSteps(), 0u) << "the dialog ended before its last step";
    return answer;
  }
  // Builds a step and presses nothing yet. The arguments are captured by value because they are
  // gone by the time the step runs.
  std::function<void()> Key(int vk, const std::u16string& text = u"") {
    return [this, vk, text] { Host().Key(vk, text); };
  }
  std::function<void()> Type(const std::string& text) {
    return [this, text] {
      // Letters and digits on their keys, anything else as typed text.
      for (char c : text) {
        // For a lower-case letter the key is the code of its capital: 'x' is 120, so the key is
        // 88. A '/' goes out as 0xE5. The character itself travels as the text in each case,
        // widened byte by byte, so names must be ASCII.
        const int vk = c >= 'a' && c <= 'z' ? c - 32 : (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ? c : 0xE5;
        Host().Key(vk, std::u16string(1, static_cast<char16_t>(c)));
      }
    };
  }
  // Looks the child up when the step runs, since no child exists while the steps are being built.
  // An empty caption means the name field.
  std::function<void()> Tap(const std::u16string& text) {
    return [this, text] {
      Part p = text.empty() ? Field() : PartWith(text);
      // A failure here leaves only this step; the steps queued after it still run.
      ASSERT_NE(p.hwnd, nullptr) << testsupport::Utf8(text);
      Host().Tap((p.rect.left + p.rect.right) / 2, (p.rect.top + p.rect.bottom) / 2);
    };
  }
  // Replaces the name in the field by typing.
  std::function<void()> Name(const std::string& name) {
    // Calls the inner steps directly, so the whole replacement counts as one step for the host.
    // Back deletes to the left of the caret, hence End first, and 300 presses clear names up to
    // that length.
    return [this, name] {
      Tap(u"")();
      Host().Key(VK_END);
      for (int i = 0; i < 300; ++i) Host().Key(VK_BACK);
      Type(name)();
    };
  }

  // Prints one white page on the dialog's device context to its target.
  bool PrintOnePage() {
    DOCINFOW info = {};
    info.cbSize = sizeof info;
    info.lpszDocName = u"Test";
    if (StartDocW(pd_.hdc, &info) <= 0) return false;
    // The job is already open here, so a failed page must abort it; a failed StartDocW above has
    // nothing to abort.
    if (StartPage(pd_.hdc) <= 0 || EndPage(pd_.hdc) <= 0) {
      AbortDoc(pd_.hdc);
      return false;
    }
    return EndDoc(pd_.hdc) > 0;
  }

  std::string dir_;
  // The dialog gets the address of this very record, and the hook test compares it with the
  // parameter of WM_INITDIALOG.
  PRINTDLGW pd_ = {};
  // Held by pointer so that the override can begin in SetUp and end in TearDown rather than with
  // the fixture object.
  std::unique_ptr<EnvScope> path_;
};

TEST_F(PrintDialog, ChildrenAreWindowsTheHookSeesBeforeTheDialogShows) {
  bool shown = false;
  ASSERT_TRUE(Run({[&] {
                     std::vector<std::u16string> texts;
                     for (const Part& p : Parts()) texts.push_back(p.text);
                     // Sorted so that the check does not depend on the order of the children. The
                     // empty text that comes first is the name field.
                     std::sort(texts.begin(), texts.end());
                     EXPECT_EQ(texts, (std::vector<std::u16string>{
                                          u"", u"&Printer", u"A&4", u"A&ll Pages", u"C&urrent Page",
                                          u"Cancel", u"Le&tter", u"PDF &file", u"Paper", u"Print",
                                          u"Print range", u"Print to"}));
                     shown = IsWindowVisible(GetActiveWindow()) != 0;
                     // PATH names a folder without lp, so the printer cannot be chosen.
                     EXPECT_FALSE(IsWindowEnabled(PartWith(u"&Printer").hwnd));
                     char16_t title[32] = {};
                     GetWindowTextW(GetActiveWindow(), title, 32);
                     EXPECT_EQ(std::u16string(title), u"Print");
                   },
                   Tap(u"Print")}));
  EXPECT_TRUE(shown);
  EXPECT_EQ(g_hook.initDialogs, 1);
  EXPECT_EQ(g_hook.initParam, reinterpret_cast<LPARAM>(&pd_));
  EXPECT_EQ(g_hook.childrenAtInit.size(), 12u);
  // The old captions were seen at init while the step above found the new ones, so the renaming
  // took effect before the dialog was used.
  for (const char16_t* text : {u"A&ll", u"&Selection", u"Print", u"Cancel"})
    EXPECT_NE(std::find(g_hook.childrenAtInit.begin(), g_hook.childrenAtInit.end(), text),
              g_hook.childrenAtInit.end());
  EXPECT_GT(g_hook.messages, 1);

  // Without the flag the hook is never called.
  pd_.dwFlags = 0;
  g_hook = HookLog();
  // lpfnPrintHook is still set; finding "&Selection" under its own name shows that the flag alone
  // decides.
  ASSERT_TRUE(Run({[] { EXPECT_NE(PartWith(u"&Selection").hwnd, nullptr); }, Key(VK_RETURN)}));
  EXPECT_EQ(g_hook.messages, 0);
}

TEST_F(PrintDialog, RangeAndPaperComeBackWithAPrinterDeviceContext) {
  int a4w = 0, a4h = 0, lw = 0, lh = 0;
  platform_print::PaperPixels(platform_print::Paper::kA4, kDpi, &a4w, &a4h);
  platform_print::PaperPixels(platform_print::Paper::kLetter, kDpi, &lw, &lh);
  // At 20 dots per inch A4 is 210 / 25.4 * 20 = 165.4 by 297 / 25.4 * 20 = 233.9, rounded to 165
  // by 234. Letter is 8.5 * 20 = 170 by 11 * 20 = 220.
  EXPECT_EQ(a4w, 165);
  EXPECT_EQ(a4h, 234);
  EXPECT_EQ(lw, 170);
  EXPECT_EQ(lh, 220);
  struct Case {
    const char* name;
    DWORD flagsIn;
    std::vector<std::function<void()>> steps;
    bool allPages;
    int width, height;
  };
  // Without PD_ALLPAGES the dialog starts on the current page and on A4. In the last case Left
  // therefore moves to all pages, three Tabs reach the paper, Right moves to Letter, and one more
  // Tab lands on Print for Space to press.
  const std::vector<Case> cases = {
      {"the record's range, Enter", PD_ENABLEPRINTHOOK, {Key(VK_RETURN)}, false, a4w, a4h},
      {"all pages kept from the flags", PD_ENABLEPRINTHOOK | PD_ALLPAGES | 0x100,
       {Tap(u"Print")}, true, a4w, a4h},
      {"tap all pages and Letter", PD_ENABLEPRINTHOOK,
       {Tap(u"A&ll Pages"), Tap(u"Le&tter"), Tap(u"Print")}, true, lw, lh},
      {"the current page by its letter", PD_ENABLEPRINTHOOK | PD_ALLPAGES,
       {Key('U', u"u"), Key('4', u"4"), Key(VK_RETURN)}, false, a4w, a4h},
      {"arrows in the range, Tab to paper, Space on Print", PD_ENABLEPRINTHOOK,
       {Key(VK_LEFT), Key(VK_TAB), Key(VK_TAB), Key(VK_TAB), Key(VK_RIGHT), Key(VK_TAB),
        Key(VK_SPACE)},
       true, lw, lh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Otherwise the Letter paper picked in the third case would be where the fourth starts.
    winhost::ResetPrintChoices();
    pd_.dwFlags = c.flagsIn;
    ASSERT_TRUE(Run(c.steps));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ((pd_.dwFlags & PD_ALLPAGES) != 0, c.allPages);
    // PD_ALLPAGES is the one flag the dialog may change; the hook flag and the extra 0x100 must
    // come back as they went in.
    EXPECT_EQ(pd_.dwFlags & ~PD_ALLPAGES, c.flagsIn & ~PD_ALLPAGES) << "other flags stay";
    ASSERT_NE(pd_.hdc, nullptr);
    EXPECT_EQ(GetDeviceCaps(pd_.hdc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(pd_.hdc, HORZRES), c.width);
    EXPECT_EQ(GetDeviceCaps(pd_.hdc, VERTRES), c.height);
    EXPECT_EQ(GetDeviceCaps(pd_.hdc, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(pd_.hdc, LOGPIXELSY), kDpi);
  }
  // The offered file is where the job goes.
  ASSERT_TRUE(PrintOnePage());
  EXPECT_TRUE(fs::exists(dir_ + "/first.pdf"));
  DeleteDC(pd_.hdc);
  pd_.hdc = nullptr;
}

TEST_F(PrintDialog, CancelLeavesTheRecordAlone) {
  // The record's hwndOwner is left null, yet this window must be disabled while the dialog is open
  // and enabled again afterwards.
  HWND owner = Top(0, 0, 240, 320);
  struct Case {
    const char* name;
    std::function<void()> how;
  };
  // The quit case stands last because its message stays queued after the dialog, until
  // PeekMessageW takes it out below.
  const std::vector<Case> cases = {
      {"Esc", Key(VK_ESCAPE)},
      {"Cancel button", Tap(u"Cancel")},
      {"close box", [this] {
         RECT r;
         GetWindowRect(GetActiveWindow(), &r);
         Host().Tap(r.right - 12, r.top + 12);
       }},
      {"quit", [] { PostQuitMessage(3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pd_.dwFlags = PD_ENABLEPRINTHOOK;
    bool ownerBlocked = false;
    // A choice made and then cancelled changes nothing of the record.
    EXPECT_FALSE(Run({Tap(u"A&ll Pages"), [&] { ownerBlocked = !IsWindowEnabled(owner); }, c.how}));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd_.dwFlags, PD_ENABLEPRINTHOOK);
    EXPECT_EQ(pd_.hdc, nullptr);
    EXPECT_TRUE(ownerBlocked);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Each ended by itself, not by an empty script.
    EXPECT_EQ(Host().Deadlocks(), 0);
  }
  // The quit came back for the main loop.
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  // The offered first.pdf would lie in this folder, so cancelling must not create it.
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PrintDialog, NamesAreCheckedAndAFileIsReplacedOnlyWhenTheUserAgrees) {
  const std::string existing = dir_ + "/existing.pdf";
  ASSERT_TRUE(testsupport::WriteFileBytes(existing, "precious"));
  fs::create_directory(dir_ + "/folder");
  const std::string open = dir_ + "/open.pdf";
  ASSERT_TRUE(testsupport::WriteFileBytes(open, "the document"));
  const std::u16string wide = fs::path(open).u16string();
  // Keeps open.pdf open through the whole loop; the last refused name depends on this handle.
  HANDLE held = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  // Each name is refused with a box and the dialog stays, until Esc.
  struct Refused {
    std::string name;
    std::string says;
  };
  const std::vector<Refused> refused = {
      {"", "Type the name"},
      {dir_ + "/folder", "is not the name of a file"},
      {dir_ + "/folder/", "is not the name of a file"},
      {dir_ + "/missing/out.pdf", "does not exist"},
      {open, "is open in this program"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    const std::size_t boxes = Host().MessageBoxLog().size();
    // Enter brings up the box and Esc then ends the dialog. Had the name been accepted, the answer
    // would be TRUE and Esc would be left as a pending step.
    EXPECT_FALSE(Run({Name(r.name), Key(VK_RETURN), Key(VK_ESCAPE)}));
    // The log grows over the whole test, so boxes are counted from the size before the run.
    ASSERT_EQ(Host().MessageBoxLog().size(), boxes + 1);
    const winhost::MessageBoxRecord& box = Host().MessageBoxLog().back();
    EXPECT_EQ(box.caption, u"Print");
    EXPECT_NE(testsupport::Utf8(box.text).find(r.says), std::string::npos) << testsupport::Utf8(box.text);
  }
  CloseHandle(held);

  // An existing file: asked, No by default and when answered; Yes prints.
  std::size_t boxes = Host().MessageBoxLog().size();
  EXPECT_FALSE(Run({Name(existing), Key(VK_RETURN), Key(VK_ESCAPE)}));
  ASSERT_EQ(Host().MessageBoxLog().size(), boxes + 1);
  // The low four bits of the type hold the set of buttons; the other bits carry the icon and the
  // default button.
  EXPECT_EQ(Host().MessageBoxLog().back().type & 0xF, MB_YESNO);
  // No answer was scripted for this box, so this is the one the host gives by itself.
  EXPECT_EQ(Host().MessageBoxLog().back().answer, IDNO);
  Host().ScriptMessageBoxAnswer(IDNO);
  EXPECT_FALSE(Run({Name(existing), Key(VK_RETURN), Key(VK_ESCAPE)}));
  std::string content;
  ASSERT_TRUE(testsupport::ReadFileBytes(existing, &content));
  EXPECT_EQ(content, "precious");
  Host().ScriptMessageBoxAnswer(IDYES);
  ASSERT_TRUE(Run({Name(existing), Key(VK_RETURN)}));
  ASSERT_TRUE(PrintOnePage());
  ASSERT_TRUE(testsupport::ReadFileBytes(existing, &content));
  // rfind with position 0 matches only at the start, so this asks whether the file begins with the
  // PDF signature instead of the old text.
  EXPECT_EQ(content.rfind("%PDF-", 0), 0u);

  // A relative name lies in the working directory; a new file is not asked
  // about.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  boxes = Host().MessageBoxLog().size();
  ASSERT_TRUE(Run({Name("relative.pdf"), Tap(u"Print")}));
  // The directory is put back before printing, so the dialog must have turned the relative name
  // into a full path already; a name resolved at print time would miss dir_.
  fs::current_path(before);
  EXPECT_EQ(Host().MessageBoxLog().size(), boxes);
  ASSERT_TRUE(PrintOnePage());
  EXPECT_TRUE(fs::exists(dir_ + "/relative.pdf"));
  DeleteDC(pd_.hdc);
  pd_.hdc = nullptr;
}

// A double tap in the name field selects the whole name, as in the viewer's
// own fields: typing replaces it, Back takes it away.
TEST_F(PrintDialog, ADoubleTapSelectsTheWholeName) {
  // If the second tap did not select the name, the typed path would be inserted into the old one
  // and double.pdf would not appear at this place.
  ASSERT_TRUE(Run({Tap(u""), Tap(u""), Type(dir_ + "/double.pdf"), Key(VK_RETURN)}));
  ASSERT_TRUE(PrintOnePage());
  EXPECT_TRUE(fs::exists(dir_ + "/double.pdf"));
  DeleteDC(pd_.hdc);
  pd_.hdc = nullptr;
  const std::size_t boxes = Host().MessageBoxLog().size();
  EXPECT_FALSE(Run({Tap(u""), Tap(u""), Key(VK_BACK), Key(VK_RETURN), Key(VK_ESCAPE)}));
  ASSERT_EQ(Host().MessageBoxLog().size(), boxes + 1);
  EXPECT_NE(testsupport::Utf8(Host().MessageBoxLog().back().text).find("Type the name"),
            std::string::npos);
}

TEST_F(PrintDialog, ThePrinterIsOfferedWhenLpIsOnPath) {
  const std::string bin = dir_ + "/bin";
  fs::create_directory(bin);
  const std::string lp = bin + "/lp";
  const std::string record = dir_ + "/record";
  // This lp writes its arguments to the record file, one per line, so the test can read how it was
  // called.
  const std::string script =
      "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + testsupport::ShellQuote(record) + "\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(lp, script));
  // The script needs the execute bit to be run as a command.
  chmod(lp.c_str(), 0755);
  const std::string withLp = bin + ":/usr/bin:/bin";
  {
    // The scope also covers PrintOnePage, because lp is started by the job and not by the dialog.
    EnvScope path("PATH", withLp);
    // The name field is off while the printer is chosen.
    ASSERT_TRUE(Run({[] { EXPECT_TRUE(IsWindowEnabled(PartWith(u"&Printer").hwnd)); },
                     Tap(u"&Printer"), [] { EXPECT_FALSE(IsWindowEnabled(Field().hwnd)); },
                     Tap(u"Print")}));
    ASSERT_TRUE(PrintOnePage());
    std::string args;
    ASSERT_TRUE(testsupport::ReadFileBytes(record, &args));
    // The fixed part is 3 + 5 + 3 = 11 characters with its line ends. What follows is the path of
    // the printed file, which varies; the next check asks only that it is absolute.
    EXPECT_EQ(args, "-t\nTest\n--\n" + args.substr(11)) << args;
    EXPECT_EQ(args.rfind("-t\nTest\n--\n/", 0), 0u) << args;
    // A printer job must not touch the offered file. It also means that first.pdf, checked at the
    // end, can come only from the last dialog.
    EXPECT_FALSE(fs::exists(dir_ + "/first.pdf"));
    // The next dialog starts at the printer.
    EXPECT_FALSE(Run({[] { EXPECT_FALSE(IsWindowEnabled(Field().hwnd)); }, Key(VK_ESCAPE)}));
  }
  // Without lp the kept choice of the printer falls back to the file.
  EXPECT_FALSE(Run({[] {
                      EXPECT_FALSE(IsWindowEnabled(PartWith(u"&Printer").hwnd));
                      EXPECT_TRUE(IsWindowEnabled(Field().hwnd));
                    },
                    Key(VK_ESCAPE)}));
  {
    EnvScope path("PATH", withLp);
    // The printer goes away while the dialog is open: said, and the file is
    // chosen instead.
    const std::size_t boxes = Host().MessageBoxLog().size();
    // The first Enter finds lp gone and brings up one box while the dialog stays; the second Enter
    // accepts the file.
    ASSERT_TRUE(Run({Tap(u"&Printer"), [&] { fs::remove(lp); }, Key(VK_RETURN),
                     [] {
                       EXPECT_FALSE(IsWindowEnabled(PartWith(u"&Printer").hwnd));
                       EXPECT_TRUE(IsWindowEnabled(Field().hwnd));
                     },
                     Key(VK_RETURN)}));
    EXPECT_EQ(Host().MessageBoxLog().size(), boxes + 1);
    ASSERT_TRUE(PrintOnePage());
    EXPECT_TRUE(fs::exists(dir_ + "/first.pdf"));
  }
  DeleteDC(pd_.hdc);
  pd_.hdc = nullptr;
}

TEST_F(PrintDialog, ChoicesAreKeptForTheNextDialogOfTheRun) {
  ASSERT_TRUE(Run({Name(dir_ + "/second.pdf"), Tap(u"Le&tter"), Tap(u"Print")}));
  EXPECT_EQ(GetDeviceCaps(pd_.hdc, HORZRES), 170);
  // Enter alone must give Letter again, 170 wide, and the name typed in the dialog before.
  ASSERT_TRUE(Run({Key(VK_RETURN)}));
  EXPECT_EQ(GetDeviceCaps(pd_.hdc, HORZRES), 170);
  ASSERT_TRUE(PrintOnePage());
  EXPECT_TRUE(fs::exists(dir_ + "/second.pdf"));
  // Editing keys in the field: Home, Delete, Left, Right and text.
  ASSERT_TRUE(Run({Tap(u""), Key(VK_HOME), Key(VK_DELETE), Type("/"), Key(VK_END), Key(VK_LEFT),
                   Key(VK_LEFT), Key(VK_LEFT), Key(VK_LEFT), Type("xy"), Key(VK_BACK),
                   Key(VK_RIGHT), Key(VK_RETURN)}));
  ASSERT_TRUE(PrintOnePage());
  // Home and Delete take the leading slash away and "/" puts it back. End and four Lefts stop
  // before ".pdf", "xy" goes in and Back removes the y, which turns second.pdf into secondx.pdf.
  // The final Right only moves the caret.
  EXPECT_TRUE(fs::exists(dir_ + "/secondx.pdf"));
  winhost::ResetPrintChoices();
  ASSERT_TRUE(Run({Key(VK_RETURN)}));
  // After the reset the paper is A4 again, 165 wide.
  EXPECT_EQ(GetDeviceCaps(pd_.hdc, HORZRES), 165);
  DeleteDC(pd_.hdc);
  pd_.hdc = nullptr;
}

TEST_F(PrintDialog, FailuresAnswerZeroWithTheReason) {
  PRINTDLGW wrong = pd_;
  // The record is refused for its size before a dialog opens, so no steps are queued for this call
  // or for the null one.
  wrong.cbStruct = 68;
  EXPECT_FALSE(PrintDlgW(&wrong));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  EXPECT_FALSE(PrintDlgW(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  winhost::PrintFaults faults;
  // Enter accepts the dialog, but the printer context cannot be made, so the answer is FALSE with
  // an error code, unlike a cancel, whose code is 0.
  faults.printerPage = true;
  winhost::SetPrintFaults(faults);
  EXPECT_FALSE(Run({Key(VK_RETURN)}));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_MEMALLOCFAILURE);
  EXPECT_EQ(pd_.hdc, nullptr);
  winhost::SetPrintFaults(winhost::PrintFaults());
  // A dialog inside the dialog is refused.
  BOOL inner = TRUE;
  DWORD reason = 0;
  EXPECT_FALSE(Run({[&] {
                      PRINTDLGW second = pd_;
                      inner = PrintDlgW(&second);
                      // Read inside the step, because the end of the outer dialog sets the code
                      // anew.
                      reason = CommDlgExtendedError();
                    },
                    Key(VK_ESCAPE)}));
  EXPECT_FALSE(inner);
  EXPECT_EQ(reason, CDERR_DIALOGFAILURE);
  // Comes last, since no dialog can be opened in this test once the host has stopped.
  winhost::Stop();
  EXPECT_FALSE(PrintDlgW(&pd_));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
}

TEST_F(PrintDialog, Pictures) {
  // Esc ends the dialog, so FALSE is the expected answer. The second picture shows all pages
  // chosen and the focus moved on by two Tabs.
  ASSERT_TRUE(Run({[this] { ASSERT_TRUE(Host().SavePng(testsupport::PicturePath("print_dialog"))); },
                   Tap(u"A&ll Pages"), Key(VK_TAB), Key(VK_TAB),
                   [this] { ASSERT_TRUE(Host().SavePng(testsupport::PicturePath("print_dialog_all"))); },
                   Key(VK_ESCAPE)}) == FALSE);
}

}  // namespace
}  // namespace wintest
