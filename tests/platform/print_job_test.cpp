// Print jobs on printer device contexts: the PDF of page images they write
// (checked by qpdf and drawn again by pdftoppm), the temporary file beside
// the target that only a completed job renames, the steps in a wrong order,
// the failure hooks, a file the program holds open, a folder nobody may
// write to, and the printer's program started without a shell.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/print/pdf_image_writer.h"
#include "platform/print/print_internal.h"
#include "platform/win_file.h"
#include "platform/win_handle.h"
#include "platform/win_print.h"
#include "platform/win_print_host.h"
#include "tests/support/image_compare.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EnvScope;
using platform_print::Destination;
using platform_print::JobTarget;
using platform_print::Paper;

constexpr int kDpi = 20;
constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kBlue = 0x00FF0000;

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::canonical(testsupport::ScratchDir(std::string("print_job/") + info->name())).string();
    winhost::SetPrintFaults(winhost::PrintFaults());
  }
  void TearDown() override { winhost::SetPrintFaults(winhost::PrintFaults()); }

  HDC Printer(const std::string& file, bool replace = false,
              Destination destination = Destination::kFile) {
    JobTarget target;
    target.destination = destination;
    target.file = file;
    target.replace = replace;
    target.paper = Paper::kA4;
    target.dpi = kDpi;
    return platform_print::MakePrinterDC(target);
  }

  static int Start(HDC hdc, const char16_t* name = u"Lumeno Document") {
    DOCINFOW info = {};
    info.cbSize = sizeof info;
    info.lpszDocName = name;
    return StartDocW(hdc, &info);
  }

  // A page with a coloured block in its top left quarter.
  static bool Page(HDC hdc, COLORREF colour) {
    if (StartPage(hdc) <= 0) return false;
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r = {0, 0, GetDeviceCaps(hdc, HORZRES) / 2, GetDeviceCaps(hdc, VERTRES) / 2};
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
    return EndPage(hdc) > 0;
  }

  // qpdf's check and the pages drawn back at the printer's resolution.
  std::vector<testsupport::RgbImage> Pages(const std::string& pdf) {
    return testsupport::PdfPagesDrawnBack(pdf, kDpi, dir_ + "/drawn");
  }

  std::string dir_;
};

TEST(PdfNumberText, IsShortAndTheSameInEveryLocale) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0"},           {1.5, "1.5"},          {595.27559, "595.2756"},
               {-0.00001, "0"},    {2.00004, "2"},        {841.88976, "841.8898"},
               {-12.25, "-12.25"}, {std::nan(""), "0"},   {1e9, "1000000000"}};
  for (const auto& c : cases) EXPECT_EQ(platform_print::PdfNumber(c.value), c.text) << c.value;
}

// Saves ignore SIGXFSZ; a program started for printing gets the default back
// (an ignored signal would otherwise stay ignored across exec).
TEST(PrintSpawn, TheChildHasTheFileSizeSignalAtItsDefault) {
  struct sigaction ignore = {};
  struct sigaction before = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
  // The shell exits 1 when SIGXFSZ is in its ignored set.
  const std::string check =
      "mask=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/self/status); "
      "exit $(( (0x$mask >> (" + std::to_string(SIGXFSZ - 1) + ")) & 1 ))";
  EXPECT_EQ(platform_print::RunProgram({"sh", "-c", check}, 10000), 0);
  sigaction(SIGXFSZ, &before, nullptr);
  // The check itself sees an ignored signal: a shell started ignoring it
  // keeps it ignored.
  EXPECT_EQ(platform_print::RunProgram({"sh", "-c", "trap '' XFSZ; " + check}, 10000), 1);
}

TEST_F(PrintJob, PagesBecomeAPdfOfImagesRenamedOntoTheTarget) {
  if (!testsupport::HaveProgram("qpdf") || !testsupport::HaveProgram("pdftoppm"))
    GTEST_SKIP() << "qpdf and pdftoppm are needed";
  const std::string target = dir_ + "/out.pdf";
  HDC hdc = Printer(target);
  ASSERT_NE(hdc, nullptr);
  int w = 0, h = 0;
  platform_print::PaperPixels(Paper::kA4, kDpi, &w, &h);
  EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), w);
  EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), h);
  EXPECT_EQ(GetDeviceCaps(hdc, BITSPIXEL), 24);
  EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), kDpi);
  EXPECT_EQ(GetDeviceCaps(hdc, TECHNOLOGY), DT_RASPRINTER);

  ASSERT_GT(Start(hdc), 0);
  // The temporary file lies hidden beside the target until the end.
  const std::vector<std::string> during = Entries(dir_);
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0].rfind(".out.pdf.", 0), 0u) << during[0];
  ASSERT_TRUE(Page(hdc, kRed));
  ASSERT_TRUE(Page(hdc, kBlue));
  EXPECT_FALSE(fs::exists(target));
  ASSERT_GT(EndDoc(hdc), 0);
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"out.pdf"});
  EXPECT_TRUE(DeleteDC(hdc));

  const std::vector<testsupport::RgbImage> pages = Pages(target);
  ASSERT_EQ(pages.size(), 2u);
  const std::uint8_t expected[2][3] = {{255, 0, 0}, {0, 0, 255}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(pages[i].width, w, 1);
    EXPECT_NEAR(pages[i].height, h, 1);
    const std::uint8_t* inside = pages[i].At(w / 4, h / 4);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(inside[k], expected[i][k], 8);
    // StartPage gave each page a white paper again.
    const std::uint8_t* outside = pages[i].At(3 * w / 4, 3 * h / 4);
    for (int k = 0; k < 3; ++k) EXPECT_GE(outside[k], 247);
  }
  std::string pdf;
  ASSERT_TRUE(testsupport::ReadFileBytes(target, &pdf));
  // The job's name is the document's title (UTF-16, big-endian, in hex).
  EXPECT_NE(pdf.find("/Title <FEFF004C0075006D0065006E006F00200044006F00630075006D0065006E0074>"),
            std::string::npos);
}

// Whatever way a job ends other than a completed EndDoc, the temporary file
// goes and a file already at the target stays as it was.
TEST_F(PrintJob, AJobThatDoesNotEndWellLeavesNothingAndReplacesNothing) {
  const std::string target = dir_ + "/kept.pdf";
  const struct {
    const char* name;
    winhost::PrintFaults faults;
    bool replace;
    int pages;     // pages printed before the end
    int ending;    // 0 AbortDoc, 1 DeleteDC, 2 EndDoc
    bool stepRefused;
  } cases[] = {
      {"aborted after two pages", {}, true, 2, 0, false},
      {"deleted in a job", {}, true, 1, 1, false},
      {"EndPage refused on page 2", {0, 2, false, false}, true, 2, 0, true},
      {"StartPage refused on page 3", {3, 0, false, false}, true, 3, 0, true},
      {"EndDoc refused", {0, 0, true, false}, true, 1, 2, false},
      {"no page", {}, true, 0, 2, false},
      // The target was not there when the user chose it: one that appeared
      // since is not replaced.
      {"target appeared meanwhile", {}, false, 1, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(testsupport::WriteFileBytes(target, "precious"));
    winhost::SetPrintFaults(c.faults);
    HDC hdc = Printer(target, c.replace);
    ASSERT_NE(hdc, nullptr);
    ASSERT_GT(Start(hdc), 0);
    bool refused = false;
    for (int i = 0; i < c.pages && !refused; ++i) refused = !Page(hdc, kRed);
    EXPECT_EQ(refused, c.stepRefused);
    if (c.ending == 0) {
      EXPECT_GT(AbortDoc(hdc), 0);
    }
    if (c.ending == 2) {
      EXPECT_EQ(EndDoc(hdc), SP_ERROR);
    }
    EXPECT_TRUE(DeleteDC(hdc));
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"kept.pdf"});
    std::string content;
    ASSERT_TRUE(testsupport::ReadFileBytes(target, &content));
    EXPECT_EQ(content, "precious");
    winhost::SetPrintFaults(winhost::PrintFaults());
  }
}

TEST_F(PrintJob, StepsOutOfOrderAndForeignDeviceContextsAreRefused) {
  const std::string target = dir_ + "/order.pdf";
  HDC hdc = Printer(target);
  ASSERT_NE(hdc, nullptr);
  EXPECT_EQ(StartPage(hdc), SP_ERROR);  // no job
  EXPECT_EQ(EndPage(hdc), SP_ERROR);
  EXPECT_EQ(EndDoc(hdc), SP_ERROR);
  EXPECT_EQ(AbortDoc(hdc), SP_ERROR);
  DOCINFOW wrong = {};
  wrong.cbSize = 20;
  EXPECT_EQ(StartDocW(hdc, &wrong), SP_ERROR);
  EXPECT_EQ(StartDocW(hdc, nullptr), SP_ERROR);
  DOCINFOW output = {};
  output.cbSize = sizeof output;
  output.lpszOutput = u"/tmp/elsewhere.pdf";
  EXPECT_EQ(StartDocW(hdc, &output), SP_ERROR);
  ASSERT_GT(Start(hdc), 0);
  EXPECT_EQ(Start(hdc), SP_ERROR);  // one job at a time
  EXPECT_EQ(EndPage(hdc), SP_ERROR);  // no page started
  ASSERT_GT(StartPage(hdc), 0);
  EXPECT_EQ(StartPage(hdc), SP_ERROR);  // a page is open
  // EndDoc inside a page ends the job without output.
  EXPECT_EQ(EndDoc(hdc), SP_ERROR);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_empty(dir_));
  // A job again on the same device context.
  ASSERT_GT(Start(hdc), 0);
  ASSERT_TRUE(Page(hdc, kBlue));
  EXPECT_GT(EndDoc(hdc), 0);
  EXPECT_TRUE(fs::exists(target));
  EXPECT_TRUE(DeleteDC(hdc));

  // Device contexts that are no printer's of a print dialog.
  HDC memory = CreateCompatibleDC(nullptr);
  HDC bare = gdi::CreatePrinterDC(10, 10, kDpi);
  for (HDC other : {memory, bare, static_cast<HDC>(nullptr)}) {
    EXPECT_EQ(Start(other), SP_ERROR);
    EXPECT_EQ(StartPage(other), SP_ERROR);
    EXPECT_EQ(EndPage(other), SP_ERROR);
    EXPECT_EQ(EndDoc(other), SP_ERROR);
    EXPECT_EQ(AbortDoc(other), SP_ERROR);
  }
  DeleteDC(memory);
  DeleteDC(bare);
}

TEST_F(PrintJob, TheOutputCannotBeMadeOrIsAFileTheProgramHolds) {
  // A folder nobody may write to; root may write anywhere but in /proc.
  const std::string locked = dir_ + "/locked";
  fs::create_directory(locked);
  chmod(locked.c_str(), 0555);
  const bool writable = access(locked.c_str(), W_OK) == 0;
  const std::string folder = writable ? std::string("/proc") : locked;
  HDC hdc = Printer(folder + "/out.pdf");
  ASSERT_NE(hdc, nullptr);
  EXPECT_EQ(Start(hdc), SP_ERROR);
  EXPECT_FALSE(fs::exists(folder + "/out.pdf"));
  DeleteDC(hdc);
  chmod(locked.c_str(), 0755);

  // A document the program reads is never written over, also through a
  // second name.
  const std::string open = dir_ + "/open.pdf";
  ASSERT_TRUE(testsupport::WriteFileBytes(open, "the document"));
  fs::create_hard_link(open, dir_ + "/alias.pdf");
  const std::u16string wide = fs::path(open).u16string();
  HANDLE held = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  for (const char* name : {"/open.pdf", "/alias.pdf"}) {
    hdc = Printer(dir_ + name, true);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(Start(hdc), SP_ERROR) << name;
    DeleteDC(hdc);
  }
  // Opened after the job started: the rename at the end refuses.
  CloseHandle(held);
  hdc = Printer(open, true);
  ASSERT_GT(Start(hdc), 0);
  ASSERT_TRUE(Page(hdc, kRed));
  held = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(EndDoc(hdc), SP_ERROR);
  CloseHandle(held);
  DeleteDC(hdc);
  std::string content;
  ASSERT_TRUE(testsupport::ReadFileBytes(open, &content));
  EXPECT_EQ(content, "the document");
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"alias.pdf", "locked", "open.pdf"}));
}

// The printer's program, replaced by a stand-in first on PATH that records
// its arguments: the job's name, "--" and the file come as separate
// arguments, whatever the folder's name holds, and the file is gone after.
TEST_F(PrintJob, ThePrinterGetsTheFileThroughLpWithoutAShell) {
  const std::string bin = dir_ + "/bin";
  fs::create_directory(bin);
  const std::string record = dir_ + "/record";
  ASSERT_TRUE(testsupport::WriteFileBytes(
      bin + "/lp",
      "#!/bin/sh\n"
      "printf '%s\\0' \"$@\" > " + testsupport::ShellQuote(record) + "\n"
      "for last in \"$@\"; do :; done\n"
      "cp -- \"$last\" " + testsupport::ShellQuote(record + ".pdf") + "\n"
      "test ! -e " + testsupport::ShellQuote(dir_ + "/fail") + "\n"));
  chmod((bin + "/lp").c_str(), 0755);
  EnvScope path("PATH", bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
  // A temporary folder whose name a shell would split and run.
  const std::string odd = dir_ + "/a b'c\";d $(touch x)";
  fs::create_directory(odd);
  EnvScope tmp("TMPDIR", odd);
  EXPECT_TRUE(platform_print::ProgramOnPath("lp"));

  HDC hdc = Printer("", false, Destination::kPrinter);
  ASSERT_NE(hdc, nullptr);
  ASSERT_GT(Start(hdc, u"Lumeno Document"), 0);
  ASSERT_TRUE(Page(hdc, kRed));
  ASSERT_GT(EndDoc(hdc), 0);
  std::string args;
  ASSERT_TRUE(testsupport::ReadFileBytes(record, &args));
  std::vector<std::string> list;
  for (std::size_t start = 0; start < args.size();) {
    const std::size_t end = args.find('\0', start);
    list.push_back(args.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(list.size(), 4u) << args;
  EXPECT_EQ(list[0], "-t");
  EXPECT_EQ(list[1], "Lumeno Document");
  EXPECT_EQ(list[2], "--");
  EXPECT_EQ(list[3].rfind(odd + "/", 0), 0u) << list[3];
  EXPECT_FALSE(fs::exists(list[3]));
  std::string pdf;
  ASSERT_TRUE(testsupport::ReadFileBytes(record + ".pdf", &pdf));
  EXPECT_EQ(pdf.rfind("%PDF-1.4", 0), 0u);
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);

  // The printer refuses: EndDoc says so, and the file is gone all the same.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir_ + "/fail", ""));
  ASSERT_GT(Start(hdc), 0);
  ASSERT_TRUE(Page(hdc, kBlue));
  EXPECT_EQ(EndDoc(hdc), SP_ERROR);
  DeleteDC(hdc);
  int left = 0;
  for (const auto& e : fs::recursive_directory_iterator(odd)) left += e.is_regular_file();
  EXPECT_EQ(left, 0);

  // Without lp on PATH there is no printer.
  EnvScope bare("PATH", dir_ + "/nothing");
  EXPECT_FALSE(platform_print::ProgramOnPath("lp"));
  EXPECT_EQ(platform_print::RunProgram({"lp", "--"}, 1000), -1);
}

}  // namespace
