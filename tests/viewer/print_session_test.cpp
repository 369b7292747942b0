// The viewer program's print dialog, reached by Ctrl+P in a script: the
// range buttons renamed "A&ll Pages" and "C&urrent Page", pictured headless
// and, through SDL under Xvfb, as the same screenshots.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/tools/virtual_display.h"
#include "tests/viewer/session_support.h"
#include "tests/viewer/viewer_test_util.h"

namespace {

namespace fs = std::filesystem;
using sessiontest::CountDifferent;
using sessiontest::Load;
using sessiontest::Picture;
using sessiontest::Program;
using testsupport::ShellQuote;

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

}  // namespace
