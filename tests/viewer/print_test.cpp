// Printing from the viewer in one process: every page of a document of mixed
// sizes and orientations printed to a PDF file and drawn again by pdftoppm
// against pdfprobe's render of each page fitted to the paper; the current
// page alone; the progress indicator's steps and the pauses on the virtual
// clock; the settings the job changes and gives back; the failures a job can
// meet (a step the printer refuses, output that cannot be made, a page that
// cannot be had) and the documents that print nothing.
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
    winhost::SetPrintSetup(setup);
    winhost::SetPrintFaults(winhost::PrintFaults());
    winhost::ResetPrintChoices();
  }
  void TearDown() override {
    winhost::SetPrintSetup(winhost::PrintSetup());
    winhost::SetPrintFaults(winhost::PrintFaults());
    winhost::ResetPrintChoices();
    Host().SetSleepObserver(nullptr);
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
// opens, and whose pages are the source pages fitted to the paper; the
// indicator steps to 33, 66 and 100 with a pause of 500 ms after each page,
// the job's settings hold meanwhile and the user's come back.
TEST_F(PrintTest, AllPagesToAFile) {
  if (!testsupport::HaveProgram("qpdf") || !testsupport::HaveProgram("pdftoppm") ||
      !testsupport::PdfprobeCanRender())
    GTEST_SKIP() << "qpdf, pdftoppm and pdfprobe are needed";
  Start();
  const std::string source = Write("mixed.pdf", MixedPages());
  ASSERT_EQ(Open(source), 1);
  View()->GoTo(2, -1, 0);
  SetOwnSettings();

  struct AtPause {
    DWORD ms;
    int step;
    bool shown;
    JobSettings settings;
  };
  std::vector<AtPause> pauses;
  LumenoProgressIndicator* indicator = View()->ProgressIndicator();
  Host().SetSleepObserver([&](DWORD ms) {
    GCIndicator* bar = indicator->OuterBar();
    pauses.push_back({ms, bar != nullptr ? bar->GetValue() : -1, indicator->IsShown() != 0,
                      ReadSettings()});
  });
  const DWORD before = GetTickCount();
  EXPECT_EQ(PrintWith({Tap(u"A&ll Pages"), Tap(u"Print")}), 1);
  EXPECT_GE(GetTickCount() - before, 1500u);

  ASSERT_EQ(pauses.size(), 3u);
  const int steps[] = {33, 66, 100};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pauses[i].ms, 500u);
    EXPECT_EQ(pauses[i].step, steps[i]);
    EXPECT_TRUE(pauses[i].shown);
    EXPECT_EQ(pauses[i].settings.aaMethod, 0);
    EXPECT_EQ(pauses[i].settings.aaType, 0);
    EXPECT_TRUE(pauses[i].settings.progress);
  }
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
    int pauses;  // pages rendered before the failure
  };
  const std::vector<Case> cases = {
      {"EndPage refused on page 2 of 4", source, {0, 2, false, false}, true, 2},
      {"StartPage refused on page 3 of 4", source, {3, 0, false, false}, true, 2},
      {"EndDoc refused", source, {0, 0, true, false}, true, 4},
      {"EndPage refused on the current page", source, {0, 1, false, false}, false, 0},
      {"a page that cannot be had", missingPage, {}, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Open(c.document), 1);
    ASSERT_TRUE(testsupport::WriteFileBytes(target_, "precious"));
    SetOwnSettings();
    winhost::SetPrintFaults(c.faults);
    const std::size_t sleeps = Host().Sleeps().size();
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
    EXPECT_EQ(Host().Sleeps().size() - sleeps, static_cast<std::size_t>(c.pauses));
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

}  // namespace
