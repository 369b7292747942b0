// Print jobs on printer device contexts: the PDF of page images they write
// (checked by qpdf and drawn again by pdftoppm), the file without a name (or
// the recorded hidden temporary) that only a completed job names, the steps
// in a wrong order, the failure hooks, a file the program holds open, a
// folder nobody may write to, the printer's program started without a shell
// and waited for while the caller goes on, the abort procedure, and a program
// killed in a job.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// The entries of a folder that may not exist yet.
std::vector<std::string> EntriesIfAny(const std::string& dir) {
  return fs::exists(dir) ? Entries(dir) : std::vector<std::string>{};
}

class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string scratch =
        fs::canonical(testsupport::ScratchDir(std::string("print_job/") + info->name())).string();
    // The jobs' records of named temporaries stay out of the targets' folder.
    dir_ = scratch + "/out";
    pending_ = scratch + "/pending";
    fs::create_directory(dir_);
    winhost::PrintSetup setup;
    setup.pendingFolder = pending_;
    winhost::SetPrintSetup(setup);
    winhost::SetPrintFaults(winhost::PrintFaults());
  }
  void TearDown() override {
    winhost::SetPrintFaults(winhost::PrintFaults());
    winhost::SetPrintSetup(winhost::PrintSetup());
    winhost::SetPrintPageObserver(nullptr);
  }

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

  std::string dir_, pending_;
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

// The job's file has no name until the end (where the file system has no
// such files: a hidden temporary beside the target, recorded while it lives);
// a replaced target and a new one alike.
TEST_F(PrintJob, PagesBecomeAPdfOfImagesRenamedOntoTheTarget) {
  if (!testsupport::HaveProgram("qpdf") || !testsupport::HaveProgram("pdftoppm"))
    GTEST_SKIP() << "qpdf and pdftoppm are needed";
  const std::string target = dir_ + "/out.pdf";
  const struct {
    const char* name;
    bool named;
    bool replace;
  } kinds[] = {{"without a name", false, false},
               {"without a name, replacing", false, true},
               {"hidden temporary", true, false},
               {"hidden temporary, replacing", true, true}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    fs::remove(target);
    if (kind.replace) ASSERT_TRUE(testsupport::WriteFileBytes(target, "old"));
    winhost::PrintFaults faults;
    faults.noUnnamedFiles = kind.named;
    winhost::SetPrintFaults(faults);
    HDC hdc = Printer(target, kind.replace);
    ASSERT_NE(hdc, nullptr);
    int w = 0, h = 0;
    platform_print::PaperPixels(Paper::kA4, kDpi, &w, &h);
    EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), w);
    EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), h);
    EXPECT_EQ(GetDeviceCaps(hdc, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), kDpi);
    EXPECT_EQ(GetDeviceCaps(hdc, TECHNOLOGY), DT_RASPRINTER);

    ASSERT_GT(Start(hdc), 0);
    const std::vector<std::string> before =
        kind.replace ? std::vector<std::string>{"out.pdf"} : std::vector<std::string>{};
    std::vector<std::string> during = Entries(dir_);
    if (kind.named) {
      // Hidden beside the target, and recorded.
      ASSERT_EQ(during.size(), before.size() + 1);
      EXPECT_EQ(during[0].rfind(".out.pdf.", 0), 0u) << during[0];
      during.erase(during.begin());
      EXPECT_EQ(EntriesIfAny(pending_).size(), 1u);
    } else {
      EXPECT_TRUE(EntriesIfAny(pending_).empty());
    }
    EXPECT_EQ(during, before);
    ASSERT_TRUE(Page(hdc, kRed));
    ASSERT_TRUE(Page(hdc, kBlue));
    EXPECT_EQ(fs::exists(target), kind.replace);
    ASSERT_GT(EndDoc(hdc), 0);
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"out.pdf"});
    EXPECT_TRUE(EntriesIfAny(pending_).empty());
    EXPECT_TRUE(DeleteDC(hdc));
  }

  int w = 0, h = 0;
  platform_print::PaperPixels(Paper::kA4, kDpi, &w, &h);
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
  for (const bool named : {false, true})
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(named ? "hidden temporary" : "without a name");
    ASSERT_TRUE(testsupport::WriteFileBytes(target, "precious"));
    winhost::PrintFaults faults = c.faults;
    faults.noUnnamedFiles = named;
    winhost::SetPrintFaults(faults);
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
    EXPECT_TRUE(EntriesIfAny(pending_).empty());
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
// arguments; the file has no name anywhere (not in the temporary folder,
// whatever that folder's name holds) and the program reads it through the
// descriptor it inherits.
TEST_F(PrintJob, ThePrinterGetsTheFileThroughLpWithoutAShell) {
  const std::string bin = dir_ + "/bin";
  fs::create_directory(bin);
  const std::string record = dir_ + "/record";
  ASSERT_TRUE(testsupport::WriteFileBytes(
      bin + "/lp",
      "#!/bin/sh\n"
      "printf '%s\\0' \"$@\" > " + testsupport::ShellQuote(record) + "\n"
      "find \"$TMPDIR\" -type f | wc -l > " + testsupport::ShellQuote(record + ".files") + "\n"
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

  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "a named temporary made" : "without a name");
    winhost::PrintFaults faults;
    faults.noUnnamedFiles = named;
    winhost::SetPrintFaults(faults);
    fs::remove(record + ".pdf");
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
    EXPECT_EQ(list[3], "/dev/fd/3");
    std::string files;
    ASSERT_TRUE(testsupport::ReadFileBytes(record + ".files", &files));
    EXPECT_EQ(std::atoi(files.c_str()), 0);
    std::string pdf;
    ASSERT_TRUE(testsupport::ReadFileBytes(record + ".pdf", &pdf));
    EXPECT_EQ(pdf.rfind("%PDF-1.4", 0), 0u);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
    DeleteDC(hdc);
  }

  // The printer refuses: EndDoc says so, and nothing is left.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir_ + "/fail", ""));
  HDC hdc = Printer("", false, Destination::kPrinter);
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

// A child that ends only once a flag file exists, or after a long bound.
std::vector<std::string> WaitsForFlag(const std::string& flag) {
  return {"sh", "-c",
          "i=0; while [ ! -e \"$1\" ] && [ $i -lt 3000 ]; do sleep 0.02; i=$((i+1)); done; "
          "test -e \"$1\"",
          "sh", flag};
}

// While the program runs the caller keeps going: the child ends because the
// caller made its flag between looks; a caller that stops the wait has the
// child killed at once (counted, not timed).
TEST_F(PrintJob, TheWaitForTheProgramGoesOnBetweenLooksAndCanBeStopped) {
  const std::string flag = dir_ + "/flag";
  int calls = 0;
  EXPECT_EQ(platform_print::RunProgram(WaitsForFlag(flag), 120000,
                                       [&] {
                                         if (++calls == 3) testsupport::WriteFileBytes(flag, "");
                                         return true;
                                       }),
            0);
  EXPECT_GE(calls, 3);

  fs::remove(flag);
  calls = 0;
  EXPECT_EQ(platform_print::RunProgram(WaitsForFlag(flag), 120000, [&] { return ++calls < 2; }),
            platform_print::kProgramStopped);
  EXPECT_EQ(calls, 2);
}

int g_abortCalls = 0;
int g_abortAnswerFalseAt = 0;  // 0: never
int g_abortFlagAt = 0;         // the call that makes the flag; 0: none
std::string g_abortFlag;

BOOL CountingAbortProc(HDC, int) {
  ++g_abortCalls;
  if (g_abortCalls == g_abortFlagAt) testsupport::WriteFileBytes(g_abortFlag, "");
  return g_abortAnswerFalseAt != 0 && g_abortCalls >= g_abortAnswerFalseAt ? FALSE : TRUE;
}

// The abort procedure is called while a page is compressed and while the
// printer's program takes the job; its FALSE cancels the job there (the
// program stopped), which leaves nothing behind and replaces nothing.
TEST_F(PrintJob, TheAbortProcedureRunsWhileTheJobWorksAndCancelsIt) {
  const std::string bin = dir_ + "/bin";
  fs::create_directory(bin);
  const std::string flag = bin + "/flag";
  // The printer's stand-in takes the job only once the flag is there.
  ASSERT_TRUE(testsupport::WriteFileBytes(
      bin + "/lp", "#!/bin/sh\ni=0; while [ ! -e " + testsupport::ShellQuote(flag) +
                       " ] && [ $i -lt 3000 ]; do sleep 0.02; i=$((i+1)); done\n"
                       "test -e " + testsupport::ShellQuote(flag) + "\n"));
  chmod((bin + "/lp").c_str(), 0755);
  EnvScope path("PATH", bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
  const std::string temporary = dir_ + "/tmp";
  fs::create_directory(temporary);
  EnvScope tmp("TMPDIR", temporary);
  const std::string target = dir_ + "/kept.pdf";

  struct Case {
    const char* name;
    Destination destination;
    int falseAt;     // the call that answers FALSE; 0: none
    bool makeFlag;   // a call while the printer waits lets it take the job
    int endPage;     // EndPage's answer (1 or SP_APPABORT)
    int endDoc;      // EndDoc's answer (when EndPage went through)
  };
  const Case cases[] = {
      {"to a file", Destination::kFile, 0, false, 1, 1},
      {"cancelled while a page is compressed", Destination::kFile, 1, false, SP_APPABORT, 0},
      {"the printer takes it while messages are handled", Destination::kPrinter, 0, true, 1, 1},
      {"cancelled while the printer takes it", Destination::kPrinter, 0, false, 1, SP_APPABORT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(flag);
    ASSERT_TRUE(testsupport::WriteFileBytes(target, "precious"));
    g_abortCalls = 0;
    g_abortAnswerFalseAt = c.falseAt;
    g_abortFlagAt = 0;
    g_abortFlag = flag;
    HDC hdc = Printer(target, true, c.destination);
    ASSERT_NE(hdc, nullptr);
    EXPECT_GT(SetAbortProc(hdc, CountingAbortProc), 0);
    ASSERT_GT(Start(hdc), 0);
    ASSERT_GT(StartPage(hdc), 0);
    EXPECT_EQ(EndPage(hdc), c.endPage);
    // A page of the test's printer has a few bands of rows.
    const int pageCalls = g_abortCalls;
    EXPECT_GE(pageCalls, 1);
    if (c.endPage == 1) {
      if (c.endDoc == SP_APPABORT) g_abortAnswerFalseAt = pageCalls + 2;
      if (c.makeFlag) g_abortFlagAt = pageCalls + 3;
      EXPECT_EQ(EndDoc(hdc), c.endDoc);
      if (c.destination == Destination::kPrinter) EXPECT_GE(g_abortCalls - pageCalls, c.makeFlag ? 3 : 2);
    } else {
      EXPECT_EQ(EndDoc(hdc), SP_ERROR);  // no job any more
    }
    EXPECT_TRUE(DeleteDC(hdc));
    std::string content;
    ASSERT_TRUE(testsupport::ReadFileBytes(target, &content));
    EXPECT_EQ(content == "precious", !(c.destination == Destination::kFile && c.endDoc == 1));
    const std::string own = temporary + "/lumeno-" + std::to_string(geteuid());
    EXPECT_TRUE(!fs::exists(own) || fs::is_empty(own));
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"bin", "kept.pdf", "tmp"}));
  }
  g_abortFlagAt = 0;
  g_abortAnswerFalseAt = 0;
  // Only a printer's device context has one.
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SetAbortProc(memory, CountingAbortProc), SP_ERROR);
  DeleteDC(memory);
}

// A child process that starts a job of two pages on `target` and is killed
// with SIGKILL in it; true when it got there.
bool KilledInAJob(const std::string& target, bool named) {
  const pid_t child = fork();
  if (child == 0) {
    winhost::PrintFaults faults;
    faults.noUnnamedFiles = named;
    winhost::SetPrintFaults(faults);
    JobTarget t;
    t.file = target;
    t.replace = true;
    t.dpi = kDpi;
    HDC hdc = platform_print::MakePrinterDC(t);
    DOCINFOW info = {};
    info.cbSize = sizeof info;
    info.lpszDocName = u"Lumeno Document";
    if (hdc != nullptr && StartDocW(hdc, &info) > 0 && StartPage(hdc) > 0 && EndPage(hdc) > 0 &&
        StartPage(hdc) > 0)
      raise(SIGKILL);
    _exit(3);
  }
  int status = 0;
  if (child < 0 || !testsupport::WaitForChild(child, &status)) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// A program killed in a job: without a name its file is gone with it; a
// hidden temporary stays until the next start removes it (only a recorded
// one whose job no longer runs, and only while it is still the file the job
// made); the target is never touched.
TEST_F(PrintJob, AProgramKilledInAJobLeavesNoTemporaryAfterTheNextStart) {
  const std::string target = dir_ + "/kept.pdf";
  ASSERT_TRUE(testsupport::WriteFileBytes(target, "precious"));
  // A file of the user's that only looks like a temporary.
  const std::string lookalike = dir_ + "/.kept.pdf.Ab12Cd";
  ASSERT_TRUE(testsupport::WriteFileBytes(lookalike, "mine"));
  const std::vector<std::string> untouched = {".kept.pdf.Ab12Cd", "kept.pdf"};

  ASSERT_TRUE(KilledInAJob(target, false));
  EXPECT_EQ(Entries(dir_), untouched);
  EXPECT_TRUE(EntriesIfAny(pending_).empty());

  ASSERT_TRUE(KilledInAJob(target, true));
  std::vector<std::string> left = Entries(dir_);
  ASSERT_EQ(left.size(), 3u);
  ASSERT_EQ(EntriesIfAny(pending_).size(), 1u);
  std::string stale;
  for (const std::string& name : left)
    if (name != untouched[0] && name != untouched[1]) stale = name;
  EXPECT_EQ(stale.rfind(".kept.pdf.", 0), 0u) << stale;

  // A job of this program that runs meanwhile keeps its temporary.
  winhost::PrintFaults faults;
  faults.noUnnamedFiles = true;
  winhost::SetPrintFaults(faults);
  const std::string other = dir_ + "/other.pdf";
  HDC hdc = Printer(other);
  ASSERT_GT(Start(hdc), 0);
  ASSERT_EQ(EntriesIfAny(pending_).size(), 2u);

  winhost::RemoveStalePrintTemporaries();
  std::vector<std::string> after = Entries(dir_);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], untouched[0]);
  EXPECT_EQ(after[1].rfind(".other.pdf.", 0), 0u) << after[1];
  EXPECT_EQ(after[2], untouched[1]);
  EXPECT_EQ(EntriesIfAny(pending_).size(), 1u);
  ASSERT_TRUE(Page(hdc, kRed));
  ASSERT_GT(EndDoc(hdc), 0);
  DeleteDC(hdc);
  EXPECT_TRUE(EntriesIfAny(pending_).empty());
  std::string content;
  ASSERT_TRUE(testsupport::ReadFileBytes(target, &content));
  EXPECT_EQ(content, "precious");
  ASSERT_TRUE(testsupport::ReadFileBytes(lookalike, &content));
  EXPECT_EQ(content, "mine");

  // A killed job whose temporary was replaced since by another file (the
  // user's): that file stays; the record goes.
  ASSERT_TRUE(KilledInAJob(target, true));
  for (const std::string& name : Entries(dir_))
    if (name.rfind(".kept.pdf.", 0) == 0 && name != untouched[0]) {
      // Made before the temporary goes, so that it is another file.
      stale = dir_ + "/" + name;
      ASSERT_TRUE(testsupport::WriteFileBytes(stale + "-new", "replaced"));
      fs::rename(stale + "-new", stale);
    }
  winhost::RemoveStalePrintTemporaries();
  EXPECT_TRUE(fs::exists(stale));
  EXPECT_TRUE(EntriesIfAny(pending_).empty());
}

}  // namespace
