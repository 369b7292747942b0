// Printing from the viewer in one process: every page of a document of mixed
// sizes and orientations printed to a PDF file and drawn again by pdftoppm
// against pdfprobe's render of each page fitted to the paper; the current
// page alone; the progress indicator's steps on the screen, without the
// dialog and without pauses; the settings the job changes and gives back;
// the failures a job can meet (a step the printer refuses, output that
// cannot be made, a page that cannot be had) and the documents that print
// nothing; messages handled while the printer takes the job; a close that
// stops a job.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/indicator.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "platform/win_commdlg.h"
#include "platform/win_print_host.h"
#include "tests/support/image_compare.h"
#include "tests/support/page_render.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "tests/viewer/settings_guard.h"
#include "tests/viewer/viewer_test_util.h"
#include "viewer/document_controller.h"
#include "viewer/engine_start.h"
#include "viewer/file_dialogs.h"
#include "viewer/lumeno_app.h"
#include "viewer/lumeno_progress_indicator.h"
#include "viewer/lumeno_view.h"
#include "viewer/main_window.h"

using viewertest::Wide;

namespace {

namespace fs = std::filesystem;

// The printer's resolution in these tests: A4 is 413 x 585 pixels.
constexpr int kDpi = 50;
constexpr int kA4Width = 413;
constexpr int kA4Height = 585;

const char* const kFont =
    "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

// Three pages of mixed sizes and orientations: a portrait page, a landscape
// page, and a page turned by /Rotate whose crop box leaves out a red frame
// drawn over the whole media box.
std::vector<viewertest::TestPage> MixedPages() {
  return {
      {"[0 0 300 420]",
       "0 0 1 rg 20 20 120 80 re f 1 0 0 RG 4 w 30 300 m 270 400 l S "
       "BT /F1 28 Tf 40 200 Td (Portrait) Tj ET",
       kFont},
      {"[0 0 560 280]",
       "0 0.6 0 rg 40 40 200 120 re f 0 0 0 RG 2 w 300 40 m 520 240 l S "
       "BT /F1 32 Tf 260 180 Td (Landscape) Tj ET",
       kFont},
      {"[0 0 400 300]",
       "1 0 0 rg 0 0 400 300 re f 1 1 1 rg 50 50 300 200 re f "
       "0 0 1 rg 80 80 100 60 re f BT /F1 24 Tf 0 g 90 180 Td (Turned) Tj ET",
       std::string(kFont) + " /Rotate 90 /CropBox [50 50 350 250]"},
  };
}

struct Part {
  HWND hwnd = nullptr;
  RECT rect = {};
  std::u16string text;
};

Part DialogPart(const std::u16string& text) {
  for (HWND h = GetWindow(GetActiveWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    char16_t buf[256] = {};
    GetWindowTextW(h, buf, 256);
    if (text == buf) {
      Part p;
      p.hwnd = h;
      GetWindowRect(h, &p.rect);
      p.text = buf;
      return p;
    }
  }
  return Part{};
}

class PrintTest : public tktest::ToolkitTest {
 protected:
  static void SetUpTestSuite() { StartDocumentEngine(viewertest::FontsDirectory()); }

  GApplication* MakeApplication() override { return new LumenoApp; }
  bool InitApplication() override { return false; }

  void SetUp() override {
    ToolkitTest::SetUp();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::canonical(testsupport::ScratchDir(std::string("viewer_print/") + info->name()))
               .string();
    out_ = dir_ + "/out";
    fs::create_directory(out_);
    target_ = out_ + "/printed.pdf";
    winhost::PrintSetup setup;
    setup.dpi = kDpi;
    setup.defaultFile = target_;
    setup.pendingFolder = dir_ + "/pending";
    winhost::SetPrintSetup(setup);
    winhost::SetPrintFaults(winhost::PrintFaults());
    winhost::ResetPrintChoices();
  }
  void TearDown() override {
    winhost::SetPrintSetup(winhost::PrintSetup());
    winhost::SetPrintFaults(winhost::PrintFaults());
    winhost::ResetPrintChoices();
    winhost::SetPrintPageObserver(nullptr);
    ToolkitTest::TearDown();
  }

  LumenoApp& Lumeno() { return static_cast<LumenoApp&>(App()); }
  LumenoView* View() { return Lumeno().MainFrame()->View(); }
  DocumentController* Controller() { return Lumeno().MainFrame()->Controller(); }

  void Start() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, GApplication::kSettingsKey, 0, nullptr, 0, 0,
                              nullptr, &key, &disposition),
              0);
    const char16_t off[] = u"0";
    RegSetValueExW(key, u"Show Splash", 0, REG_SZ, reinterpret_cast<const BYTE*>(off), 2);
    RegCloseKey(key);
    ASSERT_EQ(App().Init(nullptr), 1);
    ASSERT_NE(View(), nullptr);
  }

  std::string Write(const std::string& name, const std::vector<viewertest::TestPage>& pages) {
    viewertest::TestDocument doc;
    doc.pages = pages;
    return viewertest::WriteFile(dir_, name, viewertest::BuildPdf(doc));
  }

  int Open(const std::string& path) { return View()->OpenDocument(Wide(path)); }

  // Print with the dialog driven by the steps; the answer of Print.
  int PrintWith(std::vector<std::function<void()>> steps) {
    for (auto& s : steps) Host().AddStep(std::move(s));
    const int answer = View()->Print();
    EXPECT_EQ(Host().PendingSteps(), 0u) << "the dialog ended before its last step";
    return answer;
  }
  std::function<void()> Tap(const std::u16string& text) {
    return [this, text] {
      const Part p = DialogPart(text);
      ASSERT_NE(p.hwnd, nullptr) << testsupport::Utf8(text);
      Host().Tap((p.rect.left + p.rect.right) / 2, (p.rect.top + p.rect.bottom) / 2);
    };
  }
  std::function<void()> Key(int vk) {
    return [this, vk] { Host().Key(vk); };
  }

  // The settings a job changes, with values of their own before it.
  struct JobSettings {
    std::int32_t aaMethod;
    std::int32_t aaType;
    bool progress;
  };
  static JobSettings ReadSettings() {
    return {GlobalSettings.GetNumber(SectionFontSystem, KeyAAMethod, -1),
            GlobalSettings.GetNumber(SectionFontSystem, KeyAAType, -1),
            GlobalSettings.GetFlag(SectionInterface, KeyProgressIndicator, false)};
  }
  static void SetOwnSettings() {
    GlobalSettings.Set(SectionFontSystem, KeyAAMethod, SettingValue::OfInteger(2));
    GlobalSettings.Set(SectionFontSystem, KeyAAType, SettingValue::OfInteger(1));
    GlobalSettings.Set(SectionInterface, KeyProgressIndicator, SettingValue::OfBoolean(false));
  }
  static void ExpectOwnSettings() {
    const JobSettings s = ReadSettings();
    EXPECT_EQ(s.aaMethod, 2);
    EXPECT_EQ(s.aaType, 1);
    EXPECT_FALSE(s.progress);
  }

  // The printed file's pages, checked by qpdf, drawn by pdftoppm at the
  // printer's resolution.
  std::vector<testsupport::RgbImage> PrintedPages(const std::string& pdf) {
    return testsupport::PdfPagesDrawnBack(pdf, kDpi, dir_ + "/drawn");
  }

  // pdfprobe's render of a source page fitted to A4 by its own size (its box
  // turned by /Rotate), with the job's settings.
  testsupport::RgbImage ProbeFitted(const std::string& pdf, int page, double width, double height) {
    const double zoom = std::min(kA4Width / width, kA4Height / height);
    const std::string png = dir_ + "/probe-" + std::to_string(page) + ".png";
    char dpi[32];
    std::snprintf(dpi, sizeof dpi, "%.6f", zoom * 72.0);
    const testsupport::Ran ran = testsupport::RunCaptured(
        testsupport::ShellQuote(testsupport::PdfprobePath()) +
            " --set FontSystem:AAMethod=0 --set FontSystem:AAType=0 " +
            testsupport::ShellQuote(pdf) + " render " + std::to_string(page) + " " + dpi + " " +
            testsupport::ShellQuote(png),
        dir_);
    EXPECT_EQ(ran.status, 0) << ran.err;
    testsupport::RgbImage image;
    std::string error;
    EXPECT_TRUE(testsupport::LoadImage(png, &image, &error)) << error;
    return image;
  }

  // The printed page shows the probe's picture at its top left and nothing
  // beside or below it.
  void ExpectPrintedAs(const testsupport::RgbImage& printed, const testsupport::RgbImage& probe,
                       const std::string& name) {
    ASSERT_NEAR(printed.width, kA4Width, 1);
    ASSERT_NEAR(printed.height, kA4Height, 1);
    testsupport::RgbImage top = testsupport::MakeImage(probe.width, probe.height);
    for (int y = 0; y < probe.height && y < printed.height; ++y)
      for (int x = 0; x < probe.width && x < printed.width; ++x)
        std::copy(printed.At(x, y), printed.At(x, y) + 3, top.At(x, y));
    testsupport::RgbImage diff;
    const testsupport::ImageComparison c = testsupport::CompareImages(top, probe, {}, &diff);
    EXPECT_TRUE(c.same) << name << ": " << c.reason << " " << c.Figures();
    if (!c.same) testsupport::SaveImage(testsupport::PicturePath("viewer_print_" + name + "_diff"), diff);
    testsupport::SaveImage(testsupport::PicturePath("viewer_print_" + name), printed);
    long ink = 0;
    for (int y = 0; y < printed.height; ++y)
      for (int x = 0; x < printed.width; ++x) {
        if (x < probe.width + 1 && y < probe.height + 1) continue;
        const std::uint8_t* p = printed.At(x, y);
        ink += p[0] < 200 || p[1] < 200 || p[2] < 200;
      }
    EXPECT_EQ(ink, 0) << name << ": ink outside the page's box";
  }

  std::string dir_, out_, target_;
  viewertest::SettingsGuard guard_;
};

// Every page to a file: a three-page PDF that qpdf accepts, that the viewer
// opens, and whose pages are the source pages fitted to the paper. While the
// pages print the dialog is gone from the screen and the indicator shows 33,
// 66 and 100 there, the job's settings hold, and no pause is made (neither a
// Sleep nor a move of the virtual clock); the user's settings come back.
TEST_F(PrintTest, AllPagesToAFile) {
  if (!testsupport::HaveProgram("qpdf") || !testsupport::HaveProgram("pdftoppm") ||
      !testsupport::PdfprobeCanRender())
    GTEST_SKIP() << "qpdf, pdftoppm and pdfprobe are needed";
  Start();
  const std::string source = Write("mixed.pdf", MixedPages());
  ASSERT_EQ(Open(source), 1);
  View()->GoTo(2, -1, 0);
  SetOwnSettings();

  struct AtPage {
    int step;
    bool shown;
    JobSettings settings;
    DWORD tick;
    bool dialog;       // a window captioned "Print" exists
    int barPixels;     // the indicator's filled bar on the composed screen
    std::string shot;  // the screen as a picture
  };
  std::vector<AtPage> pages;
  LumenoProgressIndicator* indicator = View()->ProgressIndicator();
  const std::size_t sleeps = Host().Sleeps().size();
  winhost::SetPrintPageObserver([&](int page) {
    GCIndicator* bar = indicator->OuterBar();
    AtPage at{bar != nullptr ? bar->GetValue() : -1, indicator->IsShown() != 0, ReadSettings(),
              GetTickCount(), FindWindowW(nullptr, u"Print") != nullptr, 0, ""};
    // The bar's fill is the indicator's foreground, counted across its row
    // on the screen.
    if (bar != nullptr) {
      RECT r;
      GetWindowRect(bar->Handle(), &r);
      const std::uint32_t fill = tktest::ScreenColor(GCIndicator::kBarColor);
      for (int x = r.left; x < r.right; ++x)
        at.barPixels += Host().PixelAt(x, (r.top + r.bottom) / 2) == fill;
    }
    at.shot = testsupport::PicturePath("viewer_print_all_during_page" + std::to_string(page));
    Host().SavePng(at.shot);
    pages.push_back(at);
  });
  EXPECT_EQ(PrintWith({Tap(u"A&ll Pages"), Tap(u"Print")}), 1);

  ASSERT_EQ(pages.size(), 3u);
  const int steps[] = {33, 66, 100};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pages[i].step, steps[i]);
    EXPECT_TRUE(pages[i].shown);
    EXPECT_FALSE(pages[i].dialog);
    EXPECT_EQ(pages[i].settings.aaMethod, 0);
    EXPECT_EQ(pages[i].settings.aaType, 0);
    EXPECT_TRUE(pages[i].settings.progress);
    EXPECT_EQ(pages[i].tick, pages[0].tick);
    if (i > 0) {
      // The bar on the screen grows with the count.
      EXPECT_GT(pages[i].barPixels, pages[i - 1].barPixels) << pages[i].shot;
    }
  }
  EXPECT_GT(pages[0].barPixels, 0) << pages[0].shot;
  EXPECT_EQ(Host().Sleeps().size(), sleeps);
  EXPECT_EQ(indicator->IsShown(), 0);
  EXPECT_EQ(indicator->Level(), 0);
  ExpectOwnSettings();
  // The view shows the page it showed.
  EXPECT_EQ(Controller()->CurrentPage(), 2);
  EXPECT_EQ(fs::directory_iterator(out_)->path().filename(), "printed.pdf");

  const std::vector<testsupport::RgbImage> printed = PrintedPages(target_);
  ASSERT_EQ(printed.size(), 3u);
  // Page 3 is turned: its crop box is 300 x 200 points, shown 200 x 300.
  const double sizes[3][2] = {{300, 420}, {560, 280}, {200, 300}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    ExpectPrintedAs(printed[static_cast<std::size_t>(i)],
                    ProbeFitted(source, i + 1, sizes[i][0], sizes[i][1]),
                    "all_page" + std::to_string(i + 1));
  }
  // The printed file opens in the viewer.
  GlobalSettings.Set(SectionInterface, KeyProgressIndicator, SettingValue::OfBoolean(true));
  ASSERT_EQ(Open(target_), 1);
  EXPECT_EQ(Controller()->PageCount(), 3);
}

// The current page alone: page 2, one page, no indicator steps and no pause.
TEST_F(PrintTest, CurrentPageOnly) {
  if (!testsupport::HaveProgram("qpdf") || !testsupport::HaveProgram("pdftoppm") ||
      !testsupport::PdfprobeCanRender())
    GTEST_SKIP() << "qpdf, pdftoppm and pdfprobe are needed";
  Start();
  const std::string source = Write("mixed.pdf", MixedPages());
  ASSERT_EQ(Open(source), 1);
  View()->GoTo(2, -1, 0);
  SetOwnSettings();
  EXPECT_EQ(PrintWith({Tap(u"C&urrent Page"), Key(VK_RETURN)}), 1);
  EXPECT_TRUE(Host().Sleeps().empty());
  EXPECT_EQ(View()->ProgressIndicator()->IsShown(), 0);
  ExpectOwnSettings();
  const std::vector<testsupport::RgbImage> printed = PrintedPages(target_);
  ASSERT_EQ(printed.size(), 1u);
  ExpectPrintedAs(printed[0], ProbeFitted(source, 2, 560, 280), "current_page2");
}

// A printer that refuses EndPage on page 2 of 4: the job is aborted, the box
// says so, the indicator is gone, the settings are back, and the file that
// was there stays as it was.
TEST_F(PrintTest, PrintingErrorsAbortTheJob) {
  Start();
  std::vector<viewertest::TestPage> four(4, MixedPages()[0]);
  const std::string source = Write("four.pdf", four);
  // A document whose page tree names a page that is not there: the reader
  // passes over it, so the last page cannot be had.
  viewertest::TestDocument broken;
  broken.pages = std::vector<viewertest::TestPage>(3, MixedPages()[1]);
  std::string bytes = viewertest::BuildPdf(broken);
  const std::string kids = viewertest::PageRef(0) + " " + viewertest::PageRef(1);
  bytes.replace(bytes.find(kids), kids.size(), viewertest::PageRef(0) + " 99 0 R");
  const std::string missingPage = viewertest::WriteFile(dir_, "missing-page.pdf", bytes);

  struct Case {
    const char* name;
    std::string document;
    winhost::PrintFaults faults;
    bool allPages;
    int added;  // pages the job took before the failure
  };
  const std::vector<Case> cases = {
      {"EndPage refused on page 2 of 4", source, {0, 2, false, false}, true, 1},
      {"StartPage refused on page 3 of 4", source, {3, 0, false, false}, true, 2},
      {"EndDoc refused", source, {0, 0, true, false}, true, 4},
      {"EndPage refused on the current page", source, {0, 1, false, false}, false, 0},
      {"a page that cannot be had", missingPage, {}, true, 2},
  };
  int added = 0;
  winhost::SetPrintPageObserver([&](int) { ++added; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Open(c.document), 1);
    ASSERT_TRUE(testsupport::WriteFileBytes(target_, "precious"));
    SetOwnSettings();
    winhost::SetPrintFaults(c.faults);
    added = 0;
    Host().ScriptMessageBoxAnswer(IDYES);  // replace the file
    ExpectMessageBox(std::u16string(target_.begin(), target_.end()) +
                     u" already exists.\nDo you want to replace it?");
    ExpectMessageBox(u"Error");
    EXPECT_EQ(PrintWith({Tap(c.allPages ? u"A&ll Pages" : u"C&urrent Page"), Tap(u"Print")}), 1);
    CheckMessageBoxes();
    const winhost::MessageBoxRecord& box = Host().MessageBoxLog().back();
    EXPECT_EQ(box.caption, u"Fatal printing error");
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(View()->ProgressIndicator()->IsShown(), 0);
    EXPECT_EQ(View()->ProgressIndicator()->Level(), 0);
    ExpectOwnSettings();
    std::string content;
    ASSERT_TRUE(testsupport::ReadFileBytes(target_, &content));
    EXPECT_EQ(content, "precious");
    EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1);
    winhost::SetPrintFaults(winhost::PrintFaults());
  }
}

// Output that cannot be made (a folder without write permission) and a
// printer's page that cannot be made give the box; a cancelled dialog answers -7 and writes nothing; the open document
// is never the target.
TEST_F(PrintTest, OutputThatCannotBeMadeCancelAndTheOpenDocument) {
  Start();
  const std::string source = Write("doc.pdf", {MixedPages()[0]});
  ASSERT_EQ(Open(source), 1);

  const std::string locked = dir_ + "/locked";
  fs::create_directory(locked);
  chmod(locked.c_str(), 0555);
  // Root may write anywhere but in /proc.
  const std::string folder = access(locked.c_str(), W_OK) == 0 ? std::string("/proc") : locked;
  winhost::PrintSetup setup = winhost::CurrentPrintSetup();
  setup.defaultFile = folder + "/printed.pdf";
  winhost::SetPrintSetup(setup);
  winhost::ResetPrintChoices();
  ExpectMessageBox(u"Error");
  EXPECT_EQ(PrintWith({Key(VK_RETURN)}), 1);
  CheckMessageBoxes();
  EXPECT_EQ(Host().MessageBoxLog().back().caption, u"Fatal printing error");
  EXPECT_FALSE(fs::exists(folder + "/printed.pdf"));
  chmod(locked.c_str(), 0755);
  EXPECT_TRUE(fs::is_empty(locked));

  // The printer's page cannot be made after the user chose to print: the
  // dialog fails, Print answers -7 as for a cancel, but the box says that
  // nothing was printed.
  setup.defaultFile = target_;
  winhost::SetPrintSetup(setup);
  winhost::ResetPrintChoices();
  winhost::PrintFaults noPage;
  noPage.printerPage = true;
  winhost::SetPrintFaults(noPage);
  ExpectMessageBox(u"Error");
  EXPECT_EQ(PrintWith({Tap(u"Print")}), -7);
  CheckMessageBoxes();
  EXPECT_EQ(Host().MessageBoxLog().back().caption, u"Fatal printing error");
  EXPECT_TRUE(fs::is_empty(out_));
  winhost::SetPrintFaults(winhost::PrintFaults());

  // Cancelled, by Esc or the Cancel button.
  setup.defaultFile = target_;
  winhost::SetPrintSetup(setup);
  winhost::ResetPrintChoices();
  EXPECT_EQ(PrintWith({Key(VK_ESCAPE)}), -7);
  EXPECT_EQ(PrintWith({Tap(u"A&ll Pages"), Tap(u"Cancel")}), -7);
  EXPECT_TRUE(fs::is_empty(out_));
  // The range chosen in a cancelled dialog is not kept.
  EXPECT_EQ(PrintWith({[] { EXPECT_NE(DialogPart(u"C&urrent Page").hwnd, nullptr); },
                       Key(VK_ESCAPE)}),
            -7);

  // The document itself is refused as the target: the dialog says so and
  // stays; the file is unchanged.
  setup.defaultFile = source;
  winhost::SetPrintSetup(setup);
  winhost::ResetPrintChoices();
  std::string before;
  ASSERT_TRUE(testsupport::ReadFileBytes(source, &before));
  const std::size_t boxes = Host().MessageBoxLog().size();
  ExpectMessageBox(std::u16string(source.begin(), source.end()) +
                   u" is open in this program and cannot be printed to. Choose another name.");
  EXPECT_EQ(PrintWith({Key(VK_RETURN), Key(VK_ESCAPE)}), -7);
  ASSERT_EQ(Host().MessageBoxLog().size(), boxes + 1);
  EXPECT_NE(testsupport::Utf8(Host().MessageBoxLog().back().text).find("is open in this program"),
            std::string::npos);
  std::string after;
  ASSERT_TRUE(testsupport::ReadFileBytes(source, &after));
  EXPECT_EQ(after, before);
}

// Nothing prints without a document, nor from a document that forbids
// printing, by the menu or by Ctrl+P: no dialog comes.
TEST_F(PrintTest, NoDocumentOrNoPrintPermissionPrintsNothing) {
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf makes the encrypted fixture";
  Start();
  bool dialog = false;
  auto noDialog = [&] {
    dialog = true;
    Host().Key(VK_ESCAPE);
  };
  Host().AddStep(noDialog);
  EXPECT_EQ(View()->Print(), 1);
  EXPECT_FALSE(dialog);

  const std::string plain = Write("plain.pdf", {MixedPages()[0]});
  const std::string locked = dir_ + "/no-print.pdf";
  std::string out;
  // RC4 with 40-bit keys, which newer qpdf writes only when allowed to.
  const std::string encrypt = "--encrypt '' owner 40 --print=n -- " +
                              testsupport::ShellQuote(plain) + " " +
                              testsupport::ShellQuote(locked) + " 2>&1";
  ASSERT_EQ(testsupport::RunCommand("qpdf --allow-weak-crypto " + encrypt + " || qpdf " + encrypt,
                                    &out),
            0)
      << out;
  ASSERT_EQ(Open(locked), 1);
  EXPECT_EQ(View()->Print(), 1);
  EXPECT_FALSE(dialog);
  // Ctrl+P reaches Print all the same; it prints nothing.
  Host().KeyDown(VK_CONTROL);
  Host().Key('P');
  Host().KeyUp(VK_CONTROL);
  Flush();
  EXPECT_FALSE(dialog);
  EXPECT_TRUE(fs::is_empty(out_));
  // The plain document prints through Ctrl+P.
  ASSERT_EQ(Open(plain), 1);
  Host().KeyDown(VK_CONTROL);
  Host().Key('P');
  Host().KeyUp(VK_CONTROL);
  Flush();
  EXPECT_TRUE(dialog);
  EXPECT_TRUE(fs::is_empty(out_));  // cancelled
}

// A stand-in for the printer's program first on PATH: it takes the job only
// once `flag` exists (or gives up after a bound, refusing it) and records
// that it saw the flag.
std::string SlowPrinter(const std::string& bin, const std::string& flag) {
  fs::create_directories(bin);
  const std::string q = testsupport::ShellQuote(flag);
  testsupport::WriteFileBytes(bin + "/lp", "#!/bin/sh\ni=0\nwhile [ ! -e " + q +
                                               " ] && [ $i -lt 1000 ]; do sleep 0.02; "
                                               "i=$((i+1)); done\ntest -e " + q + " && echo took > " +
                                               q + ".seen\n");
  chmod((bin + "/lp").c_str(), 0755);
  return bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
}

// A message of the test's own window (the applications' range).
constexpr UINT kPing = 0x8001;

// While the printer's program takes the job the program goes on handling its
// messages: a message posted after the last page is handled (once) while the
// program still runs, and only that lets it end (counted, not timed). The
// job makes no pause of its own.
TEST_F(PrintTest, MessagesAreHandledWhileThePrinterTakesTheJob) {
  Start();
  const std::string source = Write("three.pdf", MixedPages());
  ASSERT_EQ(Open(source), 1);
  const std::string flag = dir_ + "/flag";
  testsupport::EnvScope path("PATH", SlowPrinter(dir_ + "/bin", flag));
  testsupport::EnvScope tmp("TMPDIR", out_);

  int handled = 0;
  bool printerRunning = false;
  HWND window = Top(0, 0, 10, 10, WS_POPUP);
  wintest::SetHandler(window, [&](HWND, UINT message, WPARAM, LPARAM, bool* done) -> LRESULT {
    if (message != kPing) return 0;
    *done = true;
    ++handled;
    printerRunning = !fs::exists(flag + ".seen");
    testsupport::WriteFileBytes(flag, "");
    return 0;
  });
  int pages = 0;
  winhost::SetPrintPageObserver([&](int page) {
    pages = page;
    if (page == 3) PostMessageW(window, kPing, 0, 0);
  });
  const std::size_t sleeps = Host().Sleeps().size();
  EXPECT_EQ(PrintWith({Tap(u"A&ll Pages"), Tap(u"&Printer"), Tap(u"Print")}), 1);
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(printerRunning);
  EXPECT_TRUE(fs::exists(flag + ".seen"));
  EXPECT_EQ(Host().Sleeps().size(), sleeps);
  // Nothing is left in the temporary folder.
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(out_)) files += e.is_regular_file();
  EXPECT_EQ(files, 0);
  EXPECT_EQ(View()->ProgressIndicator()->IsShown(), 0);
}

// A request to close (the main window's WM_CLOSE) during a job stops it: no
// error box, nothing left beside the target or in the temporary folder, the
// target as it was (or whole, when the close came after the job had
// finished its file), and the quit waits for the main loop, which then ends
// the program as any close does.
TEST_F(PrintTest, ACloseStopsTheJobAndLeavesNothing) {
  Start();
  const std::string source = Write("four.pdf", std::vector<viewertest::TestPage>(4, MixedPages()[0]));
  const std::string flag = dir_ + "/flag";
  testsupport::EnvScope path("PATH", SlowPrinter(dir_ + "/bin", flag));
  const std::string temporary = dir_ + "/tmp";
  fs::create_directory(temporary);
  testsupport::EnvScope tmp("TMPDIR", temporary);
  struct Case {
    const char* name;
    bool printer;
    bool allPages;
    int closeAfterPage;  // the page after which WM_CLOSE is posted
    int pagesTaken;      // the pages the job took
    bool printed;        // the target is the printed file
  };
  const Case cases[] = {
      {"between pages", false, true, 1, 1, false},
      {"after the second page", false, true, 2, 2, false},
      {"while the printer takes the job", true, true, 4, 4, false},
      {"while the printer takes the current page", true, false, 1, 1, false},
      // The file was whole before the close was looked at.
      {"after the last page to a file", false, true, 4, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Open(source), 1);
    fs::remove(flag);
    fs::remove(flag + ".seen");
    ASSERT_TRUE(testsupport::WriteFileBytes(target_, "precious"));
    if (!c.printer) Host().ScriptMessageBoxAnswer(IDYES);  // replace the file
    int taken = 0;
    HWND frame = Lumeno().MainFrame()->Handle();
    winhost::SetPrintPageObserver([&](int page) {
      taken = page;
      if (page == c.closeAfterPage) PostMessageW(frame, WM_CLOSE, 0, 0);
    });
    if (!c.printer)
      ExpectMessageBox(std::u16string(target_.begin(), target_.end()) +
                       u" already exists.\nDo you want to replace it?");
    std::vector<std::function<void()>> steps = {
        Tap(c.allPages ? u"A&ll Pages" : u"C&urrent Page"),
        Tap(c.printer ? u"&Printer" : u"PDF &file"), Tap(u"Print")};
    EXPECT_EQ(PrintWith(steps), 1);
    CheckMessageBoxes();  // no "Fatal printing error"
    EXPECT_EQ(taken, c.pagesTaken);
    EXPECT_FALSE(fs::exists(flag + ".seen"));
    // The quit waits for the main loop (a close that came after the job's
    // end: the close itself).
    MSG msg;
    if (c.printed)
      EXPECT_NE(PeekMessageW(&msg, frame, WM_CLOSE, WM_CLOSE, PM_REMOVE), 0);
    else
      EXPECT_NE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), 0);
    EXPECT_EQ(View()->ProgressIndicator()->IsShown(), 0);
    EXPECT_EQ(View()->ProgressIndicator()->Level(), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1);
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(temporary)) files += e.is_regular_file();
    EXPECT_EQ(files, 0);
    std::string content;
    ASSERT_TRUE(testsupport::ReadFileBytes(target_, &content));
    if (c.printed) {
      EXPECT_EQ(content.rfind("%PDF-1.4", 0), 0u);
      EXPECT_NE(content.find("/Count 4"), std::string::npos);
    } else {
      EXPECT_EQ(content, "precious");
    }
    winhost::SetPrintPageObserver(nullptr);
  }
}

}  // namespace
