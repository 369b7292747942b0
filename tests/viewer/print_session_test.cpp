// The viewer program's print dialog, reached by Ctrl+P in a script: the
// range buttons renamed "A&ll Pages" and "C&urrent Page", pictured headless
// and, through SDL under Xvfb, as the same screenshots. A job of many pages
// shows its progress on the screen without the dialog, headless and on the
// X server's screen through SDL with real X input; a second start is
// answered while the printer's program takes a job; a close stops a job;
// a program killed in a job leaves no temporary after its next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/image_compare.h"
#include "tests/support/test_support.h"
#include "tests/tools/virtual_display.h"
#include "tests/viewer/session_support.h"
#include "tests/viewer/viewer_test_util.h"

namespace {

namespace fs = std::filesystem;
using sessiontest::CountDifferent;
using sessiontest::Field;
using sessiontest::Lines;
using sessiontest::Load;
using sessiontest::Picture;
using sessiontest::Program;
using testsupport::ShellQuote;

// The progress indicator's bar on the screen.
constexpr std::uint32_t kBarBlue = 0x0000FF;

std::string Read(const std::string& path) {
  std::string text;
  testsupport::ReadFileBytes(path, &text);
  return text;
}

// Looks at the file until it holds the text or the bound is reached (a
// bound only against a hang: ctest's timeout is the real one).
bool WaitForText(const std::string& path, const std::string& text, int seconds = 120) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (Read(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The process has ended (a zombie no one reaps counts as ended); bounded.
bool Gone(int pid) {
  for (int i = 0; i < 2400; ++i) {
    const std::string stat = Read("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t paren = stat.rfind(')');
    if (stat.empty() || (paren != std::string::npos && paren + 2 < stat.size() &&
                         stat[paren + 2] == 'Z'))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Blue pixels of the rows [top, bottom).
int BlueIn(const Picture& p, int top, int bottom) {
  int n = 0;
  for (int y = top; y < bottom && y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) n += p.At(x, y) == kBarBlue;
  return n;
}

// Pixels that differ outside the rows [top, bottom); -1 for other sizes.
int DifferentOutside(const Picture& a, const Picture& b, int top, int bottom) {
  if (a.width != b.width || a.height != b.height) return -1;
  int n = 0;
  for (int y = 0; y < a.height; ++y) {
    if (y >= top && y < bottom) continue;
    for (int x = 0; x < a.width; ++x) n += a.At(x, y) != b.At(x, y);
  }
  return n;
}

// A host window's picture scaled back to the virtual screen (each pixel of
// the screen is a square of `scale` pixels there).
Picture ScaledDown(const Picture& p, int scale) {
  Picture out;
  out.width = p.width / scale;
  out.height = p.height / scale;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.pixels.push_back(p.At(x * scale, y * scale));
  return out;
}

class PrintSession : public sessiontest::SessionFixture {
 protected:
  PrintSession() : SessionFixture("print_session") {}
  void SetUp() override {
    SessionFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    viewertest::TestDocument doc;
    for (int i = 0; i < 3; ++i)
      doc.pages.push_back({"[0 0 200 150]", "0 0 1 rg 20 20 100 60 re f", ""});
    document_ = viewertest::WriteFile(dir_, "shown.pdf", viewertest::BuildPdf(doc));
  }

  // Runs the program on the document with the script; `extra` goes into the
  // environment. The home folder (where the dialog offers its file) is the
  // test's own.
  testsupport::Ran Run(const std::string& name, const std::string& script,
                       const std::string& extra) {
    const std::string path = dir_ + "/" + name + ".script";
    testsupport::WriteFileBytes(path, script);
    fs::remove(dir_ + "/registry");
    return testsupport::RunCaptured(
        "cd " + ShellQuote(dir_) + " && env HOME=" + ShellQuote(dir_) +
            " LUMENO_REGISTRY=" + ShellQuote(dir_ + "/registry") +
            " LUMENO_PEER_DIR=" + ShellQuote(peer_) + " LUMENO_SCRIPT=" + ShellQuote(path) + " " +
            extra + " " + ShellQuote(Program()) + " " + ShellQuote(document_),
        dir_);
  }

  // Ctrl+P after the splash; the dialog as it opens (the current page
  // chosen), then with every page chosen; Esc cancels it.
  std::string Script(const std::string& suffix) {
    return "wait 5200\nctrl P\nwait 300\nshot " + dir_ + "/current" + suffix +
           ".png\nkey LEFT\nwait 300\nshot " + dir_ + "/all" + suffix + ".png\nkey ESCAPE\n";
  }

  std::string document_;
};

TEST_F(PrintSession, TheDialogHeadlessAndThroughSdlUnderXvfb) {
  const testsupport::Ran headless = Run("headless", Script("_headless"), "");
  ASSERT_EQ(headless.status, 0) << headless.out << headless.err;
  // Nothing was printed: the dialog was cancelled.
  EXPECT_FALSE(fs::exists(dir_ + "/Lumeno Document.pdf"));
  const Picture current = Load(dir_ + "/current_headless.png");
  const Picture all = Load(dir_ + "/all_headless.png");
  EXPECT_EQ(current.width, 240);
  // Choosing every page moved the mark.
  EXPECT_GT(CountDifferent(current, all), 10);
  for (const char* shot : {"current", "all"})
    fs::copy_file(dir_ + "/" + shot + "_headless.png",
                  testsupport::PicturePath(std::string("print_session_") + shot + "_headless"),
                  fs::copy_options::overwrite_existing);

  testsupport::VirtualDisplay display;
  if (!display.Ready()) GTEST_SKIP() << "Xvfb cannot start";
  const testsupport::Ran sdl =
      Run("sdl", Script("_sdl"),
          "LUMENO_HOST=sdl DISPLAY=" + display.Name() +
              " SDL_VIDEODRIVER=x11");
  ASSERT_EQ(sdl.status, 0) << sdl.out << sdl.err;
  for (const char* shot : {"current", "all"}) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(CountDifferent(Load(dir_ + "/" + shot + "_headless.png"),
                             Load(dir_ + "/" + shot + "_sdl.png")),
              0);
    fs::copy_file(dir_ + "/" + shot + "_sdl.png",
                  testsupport::PicturePath(std::string("print_session_") + shot + "_sdl"),
                  fs::copy_options::overwrite_existing);
  }
}


// The test's files: the document, an output folder holding the target, the
// program's output.
class PrintJobSession : public PrintSession {
 protected:
  void SetUp() override {
    PrintSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    out_ = dir_ + "/out";
    fs::create_directories(out_);
    // The file the dialog offers: in the home folder, which is the test's.
    target_ = dir_ + "/Lumeno Document.pdf";
  }

  // A background run of the program on `document` (stopped at the end of
  // the test); its pid.
  int Launch(const std::string& name, const std::string& script, const std::string& document,
             const std::string& extra = "") {
    testsupport::WriteFileBytes(dir_ + "/" + name + ".script", script);
    return Background("cd " + ShellQuote(dir_) + " && exec env HOME=" + ShellQuote(dir_) +
                      " LUMENO_REGISTRY=" + ShellQuote(registry_) +
                      " LUMENO_PEER_DIR=" + ShellQuote(peer_) + " LUMENO_SCRIPT=" +
                      ShellQuote(dir_ + "/" + name + ".script") + " " + extra + " " +
                      ShellQuote(Program()) + " " + ShellQuote(document) + " >" +
                      ShellQuote(dir_ + "/" + name + ".out") + " 2>&1")
        .Pid();
  }
  // Runs the program on `document` with the script to its end.
  testsupport::Ran RunOn(const std::string& name, const std::string& script,
                         const std::string& document, const std::string& extra = "") {
    testsupport::WriteFileBytes(dir_ + "/" + name + ".script", script);
    return testsupport::RunCaptured(
        "cd " + ShellQuote(dir_) + " && env HOME=" + ShellQuote(dir_) +
            " LUMENO_REGISTRY=" + ShellQuote(registry_) + " LUMENO_PEER_DIR=" + ShellQuote(peer_) +
            " LUMENO_SCRIPT=" + ShellQuote(dir_ + "/" + name + ".script") + " " + extra + " " +
            ShellQuote(Program()) + " " + ShellQuote(document),
        dir_);
  }

  // Ctrl+P, every page, the offered file (the target) replaced; then `rest`.
  std::string PrintAll(const std::string& rest) {
    return "wait 5200\nctrl P\nwait 300\nkey LEFT\nwait 300\nanswer YES\nkey RETURN\n" + rest;
  }

  // The target's hidden temporaries beside it.
  std::vector<std::string> Temporaries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(".Lumeno Document.pdf.", 0) == 0) names.push_back(name);
    }
    return names;
  }

  std::string out_, target_;
};

// A job of fourteen pages to a PDF file. Headless, shots taken at the job's
// polls show the page the view shows and no dialog, and the indicator's bar
// growing from 0 to 14, 57 and 92 percent. Through SDL under Xvfb, driven by
// real X input, the X server's own pictures of the host window taken while
// the job runs show the same: the dialog gone, the bar painted and growing.
TEST_F(PrintJobSession, ProgressShowsOnTheScreenHeadlessAndThroughSdl) {
  const std::string document = testsupport::CorpusFile("pdfjs__tracemonkey.pdf");
  if (document.empty() || !fs::exists(document)) GTEST_SKIP() << "the corpus is needed";
  testsupport::WriteFileBytes(target_, "precious");
  const std::string shots = dir_ + "/headless_";
  const testsupport::Ran headless = RunOn(
      "headless",
      "wait 5200\nctrl P\nwait 300\nkey LEFT\nwait 300\nshot " + shots + "dialog.png\n" +
          "answer YES\nkey RETURN\npoll shot " + shots + "p0.png\n" +
          "poll until 60000 progress=14 \npoll shot " + shots + "p14.png\n" +
          "poll until 60000 progress=57 \npoll shot " + shots + "p57.png\n" +
          "poll until 60000 progress=92 \npoll shot " + shots + "p92.png\n" +
          "view\nshot " + shots + "after.png\n",
      document);
  ASSERT_EQ(headless.status, 0) << headless.out << headless.err;
  EXPECT_TRUE(Lines(headless.out, "until:").empty()) << headless.out;
  EXPECT_TRUE(Lines(headless.out, "box: Fatal").empty()) << headless.out;
  ASSERT_EQ(Lines(headless.out, "view:").size(), 1u) << headless.out;
  EXPECT_EQ(Field(Lines(headless.out, "view:")[0], "progress"), "-");
  EXPECT_TRUE(Temporaries().empty());
  EXPECT_EQ(Read(target_).rfind("%PDF-1.4", 0), 0u);

  const Picture dialog = Load(shots + "dialog.png");
  const Picture after = Load(shots + "after.png");
  const char* names[] = {"p0", "p14", "p57", "p92"};
  // The indicator's rows: where the shots of the job differ from the end.
  int top = after.height, bottom = 0;
  std::vector<Picture> during;
  for (const char* name : names) {
    during.push_back(Load(shots + name + ".png"));
    const Picture& p = during.back();
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.At(x, y) != after.At(x, y)) {
          top = std::min(top, y);
          bottom = std::max(bottom, y + 1);
        }
    fs::copy_file(shots + name + ".png", testsupport::PicturePath(std::string("print_job_") + name),
                  fs::copy_options::overwrite_existing);
  }
  // A strip at the bottom, not the dialog's whole face.
  ASSERT_GT(bottom, top);
  EXPECT_LT(bottom - top, 40);
  EXPECT_GT(top, after.height / 2);
  EXPECT_GT(DifferentOutside(dialog, after, top, bottom), 10000);
  int bar = -1;
  for (std::size_t i = 0; i < during.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(DifferentOutside(during[i], after, top, bottom), 0);
    const int blue = BlueIn(during[i], top, bottom);
    if (i == 0) {
      EXPECT_EQ(blue, 0);
    } else {
      EXPECT_GT(blue, bar);
    }
    bar = blue;
  }

  // Through SDL: real keys by xdotool; the X server's pictures of the window
  // while the job runs.
  if (!testsupport::HaveProgram("xdotool") || !testsupport::HaveProgram("import"))
    GTEST_SKIP() << "xdotool and ImageMagick's import are needed";
  testsupport::VirtualDisplay display;
  if (!display.Ready()) GTEST_SKIP() << "Xvfb cannot start";
  testsupport::WriteFileBytes(target_, "precious");
  const std::string x = "DISPLAY=" + display.Name();
  // The splash is gone first ("view" says so); then the dialog is awaited.
  const int pid = Launch("sdl",
                         "wait 5500\nview\nuntil 60000 dialog=\"Print\"\nview\nanswer YES\n"
                         "until 180000 dialog=\"\"\nwait 500\nstate\n",
                         document, "LUMENO_HOST=sdl SDL_VIDEODRIVER=x11 " + x);
  ASSERT_GT(pid, 0);
  std::string window;
  testsupport::RunCommand(x + " timeout 60 xdotool search --sync --onlyvisible --name Lumeno "
                              "2>/dev/null | head -n 1",
                          &window);
  while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
  ASSERT_FALSE(window.empty());
  auto keys = [&](const std::string& what) {
    testsupport::RunCommand(x + " timeout 60 xdotool windowfocus --sync " + window + " " + what +
                                " >/dev/null 2>&1",
                            nullptr);
  };
  // After the splash; Ctrl+P again until the dialog is there.
  const std::string out = dir_ + "/sdl.out";
  ASSERT_TRUE(WaitForText(out, "view:")) << Read(out);
  for (int i = 0; i < 60 && Read(out).find("dialog=\"Print\"") == std::string::npos; ++i) {
    keys("key ctrl+p");
    WaitForText(out, "dialog=\"Print\"", 2);
  }
  ASSERT_NE(Read(out).find("dialog=\"Print\""), std::string::npos) << Read(out);
  keys("key Left");
  keys("key Return");
  std::vector<Picture> pictures;
  std::vector<std::string> files;
  for (int i = 0; i < 600 && Read(out).find("state:") == std::string::npos; ++i) {
    const std::string png = dir_ + "/x" + std::to_string(i) + ".png";
    // An import that hangs fails the test here rather than taking the run.
    ASSERT_NE(testsupport::ShootWindow(display.Name(), window, png), testsupport::kCommandTimedOut)
        << "import -window " << window << " did not return";
    testsupport::RgbImage image;
    std::string error;
    if (!testsupport::LoadImage(png, &image, &error) || image.width < after.width) continue;
    Picture p;
    p.width = image.width;
    p.height = image.height;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const std::uint8_t* rgb = image.At(x, y);
        p.pixels.push_back((std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | rgb[2]);
      }
    pictures.push_back(ScaledDown(p, p.width / after.width));
    files.push_back(png);
  }
  ASSERT_TRUE(WaitForText(out, "exit: 0")) << Read(out);
  EXPECT_EQ(Read(target_).rfind("%PDF-1.4", 0), 0u);
  // The pictures of the job: the bar painted, the rest the view's own.
  int counted = 0, lastBlue = 0, dialogAfterJob = 0;
  std::vector<int> blues;
  std::vector<std::size_t> jobPictures;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    const int blue = BlueIn(p, top, bottom);
    if (!jobPictures.empty() && CountDifferent(p, dialog) == 0) ++dialogAfterJob;
    if (blue > 0 && DifferentOutside(p, after, top, bottom) == 0) {
      jobPictures.push_back(i);
      if (blue != lastBlue) ++counted;
      lastBlue = blue;
      blues.push_back(blue);
    }
  }
  // The first and the last picture of the job, as the X server showed them.
  if (!jobPictures.empty()) {
    fs::copy_file(files[jobPictures.front()], testsupport::PicturePath("print_job_sdl_first"),
                  fs::copy_options::overwrite_existing);
    fs::copy_file(files[jobPictures.back()], testsupport::PicturePath("print_job_sdl_last"),
                  fs::copy_options::overwrite_existing);
  }
  std::string seen;
  for (int b : blues) seen += std::to_string(b) + " ";
  // At least two different lengths of the bar: it counts on the screen.
  EXPECT_GE(counted, 2) << pictures.size() << " pictures, bars: " << seen;
  EXPECT_EQ(dialogAfterJob, 0);
}

// A stand-in for the printer's program first on PATH that starts a second
// copy of the viewer on `other` while the job waits for it, and keeps that
// copy's output. The copy runs under a limit shorter than the job's wait for
// the printer, so that it never outlives the stand-in.
std::string SecondStartPrinter(const std::string& bin, const std::string& script,
                               const std::string& other, const std::string& record) {
  fs::create_directories(bin);
  testsupport::WriteFileBytes(
      bin + "/lp", "#!/bin/sh\nLUMENO_SCRIPT=" + ShellQuote(script) + " timeout --foreground 50 " +
                       ShellQuote(Program()) + " " + ShellQuote(other) + " > " + ShellQuote(record) +
                       " 2>&1\necho \"status $?\" >> " + ShellQuote(record) + "\n");
  chmod((bin + "/lp").c_str(), 0755);
  return bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
}

// A second start while the printer's program takes a job is answered by the
// running copy (which opens its file once the job is done); it does not run
// as a second copy of its own.
TEST_F(PrintJobSession, ASecondStartIsAnsweredWhileThePrinterTakesTheJob) {
  viewertest::TestDocument doc;
  doc.pages.push_back({"[0 0 200 150]", "1 0 0 rg 20 20 100 60 re f", ""});
  const std::string other = viewertest::WriteFile(dir_, "other.pdf", viewertest::BuildPdf(doc));
  const std::string record = dir_ + "/second.out";
  testsupport::WriteFileBytes(dir_ + "/second.script", "state\n");
  const std::string path =
      SecondStartPrinter(dir_ + "/bin", dir_ + "/second.script", other, record);
  // The current page to the printer (P chooses it), then the open of the
  // handed-over file is awaited.
  const testsupport::Ran ran =
      RunOn("first",
            "wait 5200\nctrl P\nwait 300\nkey P p\nwait 300\nkey RETURN\n"
            "until 60000 other.pdf\nstate\n",
            document_, "PATH=" + ShellQuote(path) + " TMPDIR=" + ShellQuote(out_));
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  const std::string second = Read(record);
  // Handed over: the second copy ran no script of its own, and ended well.
  EXPECT_NE(second.find("status 0"), std::string::npos) << second;
  EXPECT_TRUE(Lines(second, "state:").empty()) << second;
  EXPECT_TRUE(Lines(ran.out, "until:").empty()) << ran.out;
  const std::vector<std::string> states = Lines(ran.out, "state:");
  ASSERT_EQ(states.size(), 1u) << ran.out;
  EXPECT_EQ(Field(states[0], "title"), "Lumeno2 - other.pdf");
  EXPECT_EQ(Field(states[0], "handovers"), "1");
  EXPECT_TRUE(Lines(ran.out, "box:").empty()) << ran.out;
  // Nothing is left in the temporary folder.
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(out_)) files += e.is_regular_file();
  EXPECT_EQ(files, 0);
}

// A close during a job of fourteen pages (the host window's close, which
// also arrives while the program only polls): the job stops, no box comes,
// the file that was there stays as it was with nothing beside it, and the
// program ends well. A program killed with SIGKILL in a job leaves no
// temporary once it has started again.
TEST_F(PrintJobSession, ACloseStopsAJobAndAKilledJobLeavesNoTemporary) {
  const std::string document = testsupport::CorpusFile("pdfjs__tracemonkey.pdf");
  if (document.empty() || !fs::exists(document)) GTEST_SKIP() << "the corpus is needed";
  testsupport::WriteFileBytes(target_, "precious");
  const testsupport::Ran closed =
      RunOn("closed", PrintAll("poll until 60000 progress=21 \nclose\nstate\n"), document);
  EXPECT_EQ(closed.status, 0) << closed.out << closed.err;
  EXPECT_NE(closed.out.find("exit: 0"), std::string::npos) << closed.out;
  EXPECT_TRUE(Lines(closed.out, "until:").empty()) << closed.out;
  EXPECT_TRUE(Lines(closed.out, "box: Fatal").empty()) << closed.out;
  EXPECT_TRUE(Temporaries().empty());
  EXPECT_EQ(Read(target_), "precious");

  // Killed in the job; the next start (a run that only starts) removes what
  // the job left where its file system needed a named temporary.
  const int pid =
      Launch("killed", PrintAll("poll until 60000 progress=21 \npoll state\nuntil 60000 never\n"),
             document);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForText(dir_ + "/killed.out", "state:")) << Read(dir_ + "/killed.out");
  kill(pid, SIGKILL);
  ASSERT_TRUE(Gone(pid));
  EXPECT_EQ(Read(dir_ + "/killed.out").find("exit:"), std::string::npos);
  EXPECT_EQ(Read(target_), "precious");
  const testsupport::Ran next = RunOn("next", "state\n", document);
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_TRUE(Temporaries().empty());
  EXPECT_EQ(Read(target_), "precious");
  const std::string pending = dir_ + "/.local/state/lumeno/print-jobs";
  EXPECT_TRUE(!fs::exists(pending) || fs::is_empty(pending));
}

}  // namespace
