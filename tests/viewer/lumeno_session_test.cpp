// The viewer program itself, run headless by scripts: a table of sessions
// (start with a file, without one, bad inputs, a resize) checked by their
// output and pictures, the page area against pdfprobe's render, recent
// files across runs, two copies handing files over, a killed run, and the
// same scripts through SDL under Xvfb giving the same pictures.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/registry_codec.h"
#include "platform/win_host.h"
#include "tests/support/page_render.h"
#include "tests/support/test_support.h"
#include "tests/tools/virtual_display.h"
#include "tests/viewer/session_support.h"
#include "tests/viewer/viewer_test_util.h"

namespace {

namespace fs = std::filesystem;
using sessiontest::CountDifferent;
using sessiontest::ExpectInOrder;
using sessiontest::Lines;
using sessiontest::Load;
using sessiontest::Picture;
using sessiontest::Program;
using testsupport::ShellQuote;

// The toolbar unit and the task bar of the virtual screen.
constexpr int kUnit = 16;
constexpr int kTaskBar = 26;

// Screen points of the portrait column's buttons (File, Info, Options, ...).
int ColumnButtonY(int index) { return kTaskBar + kUnit + index * kUnit + kUnit / 2; }
constexpr int kColumnX = 240 - kUnit / 2;

// A tap on a column button; the button's menu opens.
std::string ColumnTap(int index) {
  return "tap " + std::to_string(kColumnX) + " " + std::to_string(ColumnButtonY(index)) + "\n";
}
// The first entry of a column button's menu chosen by keys: "Open" of File,
// "General Options" of Options.
std::string FirstMenuEntry(int index) { return ColumnTap(index) + "key DOWN\nkey RETURN\n"; }

const char* const kFontResources =
    "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
const char* const kDrawing =
    "1 0 0 rg 10 10 60 40 re f "
    "0 0 1 RG 3 w 20 130 m 80 60 120 140 180 20 c S "
    "0 0.6 0 rg 150 100 40 40 re f "
    "[6 3] 0 d 0 g 1 w 5 5 m 195 145 l S "
    "BT /F1 18 Tf 30 90 Td (Hello) Tj ET";

class SessionTest : public sessiontest::SessionFixture {
 protected:
  SessionTest() : SessionFixture("lumeno_session") {}
  void SetUp() override {
    SessionFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directory(dir_ + "/docs");
  }

  std::string Document(const std::string& name, int pages = 3,
                       const std::string& mediaBox = "[0 0 200 150]") {
    viewertest::TestDocument doc;
    for (int i = 0; i < pages; ++i) doc.pages.push_back({mediaBox, kDrawing, kFontResources});
    return viewertest::WriteFile(dir_ + "/docs", name, viewertest::BuildPdf(doc));
  }

  std::string Script(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name + ".script";
    testsupport::WriteFileBytes(path, text);
    return path;
  }

  // The environment of every run: this test's registry and meeting place.
  std::string Env(const std::string& script, const std::string& extra = "") const {
    return "env LUMENO_REGISTRY=" + ShellQuote(registry_) + " LUMENO_PEER_DIR=" +
           ShellQuote(peer_) + " LUMENO_SCRIPT=" + ShellQuote(script) + " " + extra + " ";
  }

  // Runs the program to its end; the argument is left out when null. As an
  // ordinary user, a run started by root takes the rights of nobody.
  testsupport::Ran Run(const std::string& script, const char* argument,
                       const std::string& cwd = "", const std::string& extra = "",
                       bool asOrdinaryUser = false) {
    const std::string user = asOrdinaryUser && RunsAsRoot()
                                 ? "setpriv --reuid=65534 --regid=65534 --clear-groups "
                                 : "";
    const std::string program = program_.empty() ? Program() : program_;
    std::string command = "cd " + ShellQuote(cwd.empty() ? dir_ + "/docs" : cwd) + " && " +
                          user + Env(script, extra) + ShellQuote(program);
    if (argument != nullptr) command += " " + ShellQuote(argument);
    return testsupport::RunCaptured(command, dir_);
  }

  // Starts the program in the background (stopped at the end of the test);
  // its output goes to `out` and its exit status to `out`.status.
  void Spawn(const std::string& script, const char* argument, const std::string& out) {
    std::string command = "cd " + ShellQuote(dir_ + "/docs") + " && (" + Env(script) +
                          ShellQuote(Program());
    if (argument != nullptr) command += " " + ShellQuote(argument);
    command += " >" + ShellQuote(out) + " 2>&1; echo $? >" + ShellQuote(out + ".status") +
               ") >/dev/null 2>&1";
    Background(command);
  }

  // Starts the program in the background as Spawn does, but answers the
  // program's own process id, so that a signal reaches the program itself;
  // `out`.status then holds the status as the shell tells it (128 + the
  // signal for a run a signal ended).
  int SpawnProgram(const std::string& script, const char* argument, const std::string& out,
                   const std::string& extra = "") {
    std::string command =
        "cd " + ShellQuote(dir_ + "/docs") + " && (" + Env(script, extra) + ShellQuote(Program());
    if (argument != nullptr) command += " " + ShellQuote(argument);
    command += " >" + ShellQuote(out) + " 2>&1 & echo $! >" + ShellQuote(out + ".pid") +
               "; wait $!; echo $? >" + ShellQuote(out + ".status") + ") >/dev/null 2>&1";
    Background(command);
    if (!WaitFor(out + ".pid", "\n")) return 0;
    return std::atoi(Read(out + ".pid").c_str());
  }

  // Runs the program to its end under a time limit.
  testsupport::Ran RunLimited(const std::string& script, const char* argument,
                              const std::string& extra = "") {
    std::string command = "cd " + ShellQuote(dir_ + "/docs") + " && " + Env(script, extra) +
                          "timeout 120 " + ShellQuote(Program());
    if (argument != nullptr) command += " " + ShellQuote(argument);
    return testsupport::RunCaptured(command, dir_);
  }

  // The sockets of the copies in the meeting place, by their names (each
  // copy's process id).
  std::vector<std::string> PeerSockets() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(peer_, ec))
      if (e.path().extension() == ".sock") names.push_back(e.path().stem().string());
    return names;
  }

  // Starts the program in the background under a time limit; its output
  // goes to `out` and its exit status to `out`.status. Answers the
  // program's own process id (not the time limit's), read from the socket
  // it makes in the meeting place; 0 when none came.
  int SpawnLimited(const std::string& script, const char* argument, const std::string& out,
                   const std::string& extra = "") {
    const std::vector<std::string> before = PeerSockets();
    std::string command = "cd " + ShellQuote(dir_ + "/docs") + " && (" + Env(script, extra) +
                          "timeout 120 " + ShellQuote(Program());
    if (argument != nullptr) command += " " + ShellQuote(argument);
    command += " >" + ShellQuote(out) + " 2>&1; echo $? >" + ShellQuote(out + ".status") +
               ") >/dev/null 2>&1";
    Background(command);
    for (int i = 0; i < 1200; ++i) {
      for (const std::string& name : PeerSockets())
        if (std::find(before.begin(), before.end(), name) == before.end())
          return std::atoi(name.c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

  static void Signal(int pid, const std::string& name) {
    Kill("kill -" + name + " " + std::to_string(pid));
  }
  // Runs the kill commands in one shell, one right after the other.
  static void Kill(const std::string& commands) {
    testsupport::RunCommand("timeout -k 5 20 sh -c " + ShellQuote(commands), nullptr);
  }

  // Waits (real time, bounded) until the file holds the text.
  static bool WaitFor(const std::string& file, const std::string& text, int seconds = 60) {
    for (int i = 0; i < seconds * 20; ++i) {
      std::string content;
      if (testsupport::ReadFileBytes(file, &content) && content.find(text) != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  static std::string Read(const std::string& file) {
    std::string content;
    testsupport::ReadFileBytes(file, &content);
    return content;
  }

  // Reads a file whatever its mode (this process may be root).
  static std::string ReadAsRoot(const std::string& file) {
    std::error_code ec;
    const fs::perms mode = fs::status(file, ec).permissions();
    fs::permissions(file, mode | fs::perms::owner_read, ec);
    const std::string content = Read(file);
    fs::permissions(file, mode, ec);
    return content;
  }

  static bool RunsAsRoot() { return testsupport::RunCommand("test \"$(id -u)\" = 0", nullptr) == 0; }

  // Hands paths to the ordinary user nobody, or back to root.
  static void GiveToNobody(const std::vector<std::string>& paths,
                           const std::vector<std::string>& back = {}) {
    for (const std::string& p : paths)
      testsupport::RunCommand("chown -h 65534:65534 " + ShellQuote(p), nullptr);
    for (const std::string& p : back)
      testsupport::RunCommand("chown -h 0:0 " + ShellQuote(p) + " 2>/dev/null", nullptr);
  }

  // As root, the test's files and a copy of the program move to a folder the
  // ordinary user can reach whatever folder the checkout lies in.
  void MoveWithinReachOfNobody() {
    if (!RunsAsRoot()) return;
    ordinary_ = testsupport::OrdinaryUserDir("lumeno_session");
    ASSERT_FALSE(ordinary_.empty());
    dir_ = ordinary_;
    registry_ = dir_ + "/registry";
    fs::create_directory(dir_ + "/docs");
    program_ = dir_ + "/lumeno";
    fs::copy_file(Program(), program_);
  }
  void TearDown() override {
    SessionFixture::TearDown();
    testsupport::RemoveOrdinaryUserDir(ordinary_);
  }

  std::string program_;   // the program run by Run, when not the one built
  std::string ordinary_;  // the folder of MoveWithinReachOfNobody

};

// ---- sessions in a table ----

TEST_F(SessionTest, SessionsTable) {
  const std::string fixture = Document("fixture.pdf", 3);
  const std::string damaged = viewertest::WriteFile(dir_ + "/docs", "damaged.pdf", "%PDF-1.4\nno\n");
  const std::string huge = Document("huge.pdf", 1, "[0 0 200000 200000]");
  // The largest page PDF allows: its memory can be asked for, its bitmap not.
  const std::string largest = Document("largest.pdf", 1, "[0 0 14400 14400]");
  // Pages without a usable box: no area, three numbers, a box that refers to
  // itself. Each shows as US Letter at "1 of 1"; three pages down, the
  // drawing at its foot is in view, and the page number has not moved.
  const std::string zeroBox = Document("zerobox.pdf", 1, "[0 0 0 0]");
  const std::string threeNumbers = Document("threenumbers.pdf", 1, "[0 0 612]");
  viewertest::TestDocument selfDoc;
  const std::string self = std::to_string(viewertest::FirstExtraObject(1)) + " 0 R";
  selfDoc.pages.push_back({self, kDrawing, kFontResources});
  selfDoc.extra.push_back(self);
  const std::string selfBox =
      viewertest::WriteFile(dir_ + "/docs", "selfbox.pdf", viewertest::BuildPdf(selfDoc));
  const std::string xref = testsupport::CorpusFile("opf__text_only_fontsEmbeddedSubset.pdf");
  const std::string aes = testsupport::CorpusFile("qpdf__V4-aes.pdf");
  const std::string rc4 = testsupport::CorpusFile("pdfium__encrypted_hello_world_r2.pdf");
  struct Row {
    std::string name;
    std::string argument;  // "-": none
    std::string script;
    std::vector<std::string> expected;  // lines, in order
    std::string picture;                // a shot to keep
  };
  const std::string optionsTap = FirstMenuEntry(2);
  const std::string fileTap = FirstMenuEntry(0);
  std::vector<Row> rows = {
      {"start", fixture, "wait 5000\nstate\nshot start.png\n",
       {"state: title=\"Lumeno2 - fixture.pdf\" page=\"1 of 3\" zoom=\"100%\" open=1 current=1/3",
        "shot: start.png", "exit: 0"},
       "start.png"},
      {"paging", fixture, "wait 5000\nctrl NEXT\nctrl END\nstate\nctrl HOME\nstate\n",
       {"state: title=\"Lumeno2 - fixture.pdf\" page=\"3 of 3\"",
        "state: title=\"Lumeno2 - fixture.pdf\" page=\"1 of 3\"", "exit: 0"},
       ""},
      {"no file: the Open dialog, choose", "-",
       "shot open.png\nkey DOWN\nkey RETURN\nwait 5000\nstate\n",
       {"shot: open.png", "state: title=\"Lumeno2 - fixture.pdf\"", "exit: 0"},
       "open.png"},
      {"no file: cancel, then File, Options and Help work", "-",
       "key ESCAPE\nwait 5000\nstate\nshot empty.png\n" + ColumnTap(0) +
           "shot filemenu.png\nkey DOWN\nkey RETURN\nshot file.png\nkey ESCAPE\n" +
           optionsTap + "shot options.png\nkey ESCAPE\n" + ColumnTap(4) +
           "key DOWN\nkey DOWN\nkey RETURN\nshot about.png\nkey RETURN\nstate\n",
       {"state: title=\"Lumeno2\" page=\"0 of 0\" zoom=\"100%\" open=0", "shot: empty.png",
        "shot: filemenu.png", "shot: file.png", "shot: options.png", "shot: about.png",
        "state: title=\"Lumeno2\"", "exit: 0"},
       "about.png"},
      {"missing file", "missing.pdf", "wait 5000\nkey RETURN\nstate\n",
       {"box: Cannot open the file | No such file -> 1", "state: title=\"Lumeno2 \"", "exit: 0"},
       ""},
      {"damaged file", damaged, "wait 5000\nkey RETURN\nstate\n",
       {"box: Cannot open the file | This file may be corrupted\\n", "state: title=\"Lumeno2 \"",
        "exit: 0"},
       ""},
      // The message, and the view stays on the page: never "0 of 1".
      {"page too large", huge, "wait 5000\nkey RETURN\nstate\n",
       {"box: Lumeno | The page is too large to be shown at this zoom. -> 1",
        "state: title=\"Lumeno2 - huge.pdf\" page=\"1 of 1\"", "exit: 0"},
       ""},
      {"largest page", largest, "wait 5000\nkey RETURN\nstate\nview\n",
       {"box: Lumeno | The page is too large to be shown at this zoom. -> 1",
        "state: title=\"Lumeno2 - largest.pdf\" page=\"1 of 1\"", "content=0x0", "exit: 0"},
       ""},
      {"a box of no area", zeroBox, "wait 5000\nstate\nkey NEXT\nkey NEXT\nkey NEXT\nshot zerobox.png\nstate\n",
       {"state: title=\"Lumeno2 - zerobox.pdf\" page=\"1 of 1\" zoom=\"100%\" open=1 current=1/1",
        "shot: zerobox.png", "exit: 0"},
       "zerobox.png"},
      {"a box of three numbers", threeNumbers, "wait 5000\nstate\nkey NEXT\nkey NEXT\nkey NEXT\nshot threenumbers.png\nstate\n",
       {"state: title=\"Lumeno2 - threenumbers.pdf\" page=\"1 of 1\" zoom=\"100%\" open=1 "
        "current=1/1",
        "shot: threenumbers.png", "exit: 0"},
       "threenumbers.png"},
      {"a box that refers to itself", selfBox, "wait 5000\nstate\nkey NEXT\nkey NEXT\nkey NEXT\nshot selfbox.png\nstate\n",
       {"state: title=\"Lumeno2 - selfbox.pdf\" page=\"1 of 1\" zoom=\"100%\" open=1 current=1/1",
        "shot: selfbox.png", "exit: 0"},
       "selfbox.png"},
      // A hold that is met at once, then one that runs out of time.
      {"until", fixture,
       "wait 5000\nuntil 1000 page=\"1 of 3\"\nctrl END\nuntil 2000 page=\"1 of 3\"\nstate\n",
       {"until: timed out after 2000 ms: page=\"1 of 3\"",
        "state: title=\"Lumeno2 - fixture.pdf\" page=\"3 of 3\"", "exit: 0"},
       ""},
      {"resize", fixture, "wait 5000\nresize 200 250\nshot resized.png\nstate\n",
       {"shot: resized.png", "state: title=\"Lumeno2 - fixture.pdf\" page=\"1 of 3\"", "exit: 0"},
       "resized.png"},
  };
  if (!xref.empty())
    rows.push_back({"cross-reference stream", xref, "wait 5000\nkey RETURN\nstate\n",
                    {"box: Cannot open the file | This file keeps its cross-reference in a stream,\\nwhich is not supported -> 1",
                     "state: title=\"Lumeno2 \"", "exit: 0"},
                    ""});
  if (!aes.empty())
    rows.push_back({"unsupported encryption", aes, "wait 5000\nkey RETURN\nstate\n",
                    {"box: Cannot open the file | This document is encrypted with a method\\nthat is not supported -> 1",
                     "state: title=\"Lumeno2 \"", "exit: 0"}, ""});
  if (!rc4.empty())
    rows.push_back({"password frame, Esc", rc4, "shot password.png\nkey ESCAPE\nwait 5000\nstate\n",
                    {"shot: password.png", "state: title=\"Lumeno2 \"", "exit: 0"},
                    "password.png"});

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(registry_);
    const std::string script = Script("session", row.script);
    const testsupport::Ran ran =
        Run(script, row.argument == "-" ? nullptr : row.argument.c_str());
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    std::size_t at = 0;
    for (const std::string& line : row.expected) {
      const std::size_t found = ran.out.find(line, at);
      EXPECT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << ran.out;
      if (found != std::string::npos) at = found + line.size();
    }
    // Boxes only where the table names them.
    const bool expectsBox = row.script.find("box") != std::string::npos ||
                            std::any_of(row.expected.begin(), row.expected.end(),
                                        [](const std::string& l) { return l.rfind("box:", 0) == 0; });
    if (!expectsBox) {
      EXPECT_TRUE(Lines(ran.out, "box:").empty()) << ran.out;
    }
    if (!row.picture.empty()) {
      const std::string shot = dir_ + "/docs/" + row.picture;
      ASSERT_TRUE(fs::exists(shot)) << shot;
      fs::copy_file(shot, testsupport::PicturePath("lumeno_session_" + row.picture.substr(0, row.picture.size() - 4)),
                    fs::copy_options::overwrite_existing);
    }
  }
}

// The page area of the composed screen is pdfprobe's render of the page at
// the same zoom, pixel for pixel (no registry: the default presets).
TEST_F(SessionTest, PageAreaIsPdfprobesRender) {
  if (!testsupport::PdfprobeCanRender()) GTEST_SKIP() << "pdfprobe cannot render";
  const std::string fixture = Document("page.pdf", 1);
  const std::string script = Script("page", "wait 5000\nshot page.png\n");
  const testsupport::Ran ran = Run(script, fixture.c_str());
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  const std::string reference = dir_ + "/reference.png";
  const testsupport::Ran probe = testsupport::RenderWithPdfprobe(fixture, 1, 72, reference, dir_);
  ASSERT_EQ(probe.status, 0) << probe.err;
  const Picture screen = Load(dir_ + "/docs/page.png");
  const Picture page = Load(reference);
  ASSERT_EQ(page.width, 200);
  ASSERT_EQ(page.height, 150);
  // The page is centred above the bottom row; the vertical bar's room is
  // kept only for a page taller than the view.
  const int areaWidth = screen.width;
  const int areaHeight = screen.height - kTaskBar - kUnit;
  const int x0 = (areaWidth - page.width) / 2;
  const int y0 = kTaskBar + (areaHeight - page.height) / 2;
  int different = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) different += screen.At(x0 + x, y0 + y) != page.At(x, y);
  EXPECT_EQ(different, 0);
  // Around the page the view's own background.
  EXPECT_NE(screen.At(x0 - 1, y0 + 10), page.At(0, 10));
}

// ---- passwords, options and help through the dialogs ----

// The corpus file whose user password is "hôtel", typed as keys.
TEST_F(SessionTest, PasswordSessions) {
  const std::string rc4 = testsupport::CorpusFile("pdfium__encrypted_hello_world_r2.pdf");
  if (rc4.empty()) GTEST_SKIP() << "corpus directory not found";
  const std::string wrong = "box: Error | Password is incorrect. -> 1";
  const std::string opened =
      "state: title=\"Lumeno2 - pdfium__encrypted_hello_world_r2.pdf\" page=\"1 of 1\" "
      "zoom=\"100%\" open=1 current=1/1";
  const struct {
    const char* name;
    std::string script;
    std::vector<std::string> expected;
    int boxes;
  } rows[] = {
      // Each wrong password's box is answered by Enter.
      {"three wrong",
       "type hotel\nkey RETURN\nkey RETURN\ntype h\xC3\xB4tel!\nkey RETURN\nkey RETURN\n"
       "type H\xC3\xB4TEL\nkey RETURN\nkey RETURN\nwait 5000\nstate\n",
       {wrong, wrong, wrong, "state: title=\"Lumeno2 \" page=\"0 of 0\"", "exit: 0"}, 3},
      {"right on the second try",
       "type a-b.c,d;e\nkey RETURN\nkey RETURN\nshot password_again.png\ntype h\xC3\xB4tel\n"
       "key RETURN\nwait 5000\nstate\nshot password_opened.png\n",
       {wrong, "shot: password_again.png", opened, "shot: password_opened.png", "exit: 0"}, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(registry_);
    const testsupport::Ran ran = Run(Script("password", row.script), rc4.c_str());
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    ExpectInOrder(ran.out, row.expected);
    EXPECT_EQ(Lines(ran.out, "box:").size(), static_cast<std::size_t>(row.boxes)) << ran.out;
  }
  for (const char* shot : {"password_again", "password_opened"})
    fs::copy_file(dir_ + "/docs/" + shot + ".png",
                  testsupport::PicturePath(std::string("lumeno_session_") + shot),
                  fs::copy_options::overwrite_existing);
}

// ---- the information dialogs ----

// The portrait screen's work area, under the task bar.
constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;
// A dialog's frame: one-pixel border and a 24-pixel caption whose close box
// is its rightmost 24 pixels; the dialog is centred in the work area.
std::string CloseBoxTap(int clientWidth, int clientHeight) {
  constexpr int kBorder = 1, kCaption = 24;
  const int w = clientWidth + 2 * kBorder, h = clientHeight + kCaption + 2 * kBorder;
  const int left = (kScreenWidth - w) / 2;
  const int top = kTaskBar + (kScreenHeight - kTaskBar - h) / 2;
  return "tap " + std::to_string(left + w - kBorder - kCaption / 2) + " " +
         std::to_string(top + kBorder + kCaption / 2) + "\n";
}

// Entry k of a column button's menu, chosen by keys.
std::string MenuEntry(int button, int k) {
  std::string keys = ColumnTap(button);
  for (int i = 0; i <= k; ++i) keys += "key DOWN\n";
  return keys + "key RETURN\nwait 300\n";
}
constexpr int kInfoButton = 1;
constexpr int kHelpButton = 4;

// The fixture of the information sessions: fonts of every listed kind, an
// /Info dictionary, and RC4 from qpdf with printing and copying forbidden
// (user "user", owner "owner"). Empty when it cannot be made.
std::string LockedInfoDocument(const std::string& dir) {
  if (!testsupport::HaveProgram("qpdf")) return "";
  const std::string plain = viewertest::FontsDocument(
      "<< /Title "
      "<FEFF0049006E0066006F002020130020007200E900730075006D00E9002C0020006E006100EF00760065> "
      "/Subject (The four dialogs) /Author (Ann Author) /Keywords (fonts, dates) "
      "/Creator (Lumeno tests) /Producer (qpdf) /CreationDate (D:20260105093000+01'00') "
      "/ModDate (D:20261217101500Z) >>");
  if (plain.empty()) return "";
  const std::string in = viewertest::WriteFile(dir, "info_plain.pdf", plain);
  const std::string out = dir + "/info.pdf";
  if (testsupport::RunCommand("qpdf --allow-weak-crypto --encrypt user owner 40 --print=n "
                              "--extract=n -- " +
                                  ShellQuote(in) + " " + ShellQuote(out),
                              nullptr) != 0)
    return "";
  return out;
}

// Each information dialog opened from its menu and closed with Esc, the
// close box and Enter (the screen afterwards is the page again); Enter in
// Security Info leads to the owner-password attempts, where the user
// password is refused and the owner's gives owner access.
TEST_F(SessionTest, InfoDialogsFromTheirMenus) {
  const std::string fixture = LockedInfoDocument(dir_ + "/docs");
  if (fixture.empty()) GTEST_SKIP() << "qpdf or a TrueType file missing";
  struct Dialog {
    const char* name;
    int button, entry, width, height;
  };
  const Dialog dialogs[] = {{"font_info", kInfoButton, 0, 220, 190},
                            {"general_info", kInfoButton, 1, 224, 181},
                            {"about", kHelpButton, 1, 200, 186},
                            {"security_info", kInfoButton, 2, 220, 195}};
  // The splash goes first.
  std::string script = "wait 5200\ntype user\nkey RETURN\nwait 500\nshot base.png\n";
  std::vector<std::string> afters;
  auto after = [&] {
    const std::string name = "after_" + std::to_string(afters.size()) + ".png";
    afters.push_back(name);
    return "wait 300\nshot " + name + "\n";
  };
  for (const Dialog& d : dialogs) {
    const std::string open = MenuEntry(d.button, d.entry);
    script += open + "shot " + d.name + ".png\nkey ESCAPE\n" + after();
    script += open + CloseBoxTap(d.width, d.height) + after();
    if (std::string(d.name) != "security_info") script += open + "key RETURN\n" + after();
  }
  // Enter accepts Security Info like its button: the password dialog comes;
  // the user password is no owner's, the owner's opens everything.
  script += MenuEntry(kInfoButton, 2) + "key RETURN\nwait 300\nshot security_password.png\n" +
            "type user\nkey RETURN\nwait 300\nkey RETURN\ntype owner\nkey RETURN\n" + after();
  script += MenuEntry(kInfoButton, 2) + "shot security_info_owner.png\nkey RETURN\n" + after();
  const testsupport::Ran ran = Run(Script("info", script), fixture.c_str());
  EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_EQ(Lines(ran.out, "box:"),
            std::vector<std::string>{"box: Error | Password is incorrect. -> 1"})
      << ran.out;
  const std::string docs = dir_ + "/docs/";
  const Picture base = Load(docs + "base.png");
  for (const std::string& name : afters) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CountDifferent(Load(docs + name), base), 0);
  }
  for (const char* shot : {"font_info", "general_info", "about", "security_info",
                           "security_password", "security_info_owner"}) {
    SCOPED_TRACE(shot);
    EXPECT_GT(CountDifferent(Load(docs + shot + ".png"), base), 1000);
    fs::copy_file(docs + shot + ".png",
                  testsupport::PicturePath(std::string("lumeno_session_") + shot),
                  fs::copy_options::overwrite_existing);
  }
  // Owner access shows: the two pictures differ where the fields do.
  EXPECT_GT(
      CountDifferent(Load(docs + "security_info.png"), Load(docs + "security_info_owner.png")), 20);
}

// A registry value's line in the settings file, its text encoded as the
// application writes it.
std::string RegistryLine(const std::string& name, const std::string& value) {
  String text = viewertest::Wide(value);
  EncodeRegistryText(text);
  return "\\Lumeno2\t" + name + "\t1\t" +
         testsupport::Utf8(std::u16string(text.Text(), text.CharCount())) + "\n";
}

// General Options accepted without a change still writes "Default page",
// "Default zoom" and "IsGoto"; ticking "Pop-up 'Go To' on Open" makes the
// next run show Go To Page after opening, and the page typed there opens.
TEST_F(SessionTest, GeneralOptionsAndTheGoToPopUpAcrossRuns) {
  const std::string fixture = Document("popup.pdf", 3);
  const std::string general = "key ESCAPE\nwait 6000\n" + FirstMenuEntry(2);
  fs::remove(registry_);
  const testsupport::Ran unchanged =
      Run(Script("unchanged", general + "shot general.png\nkey RETURN\n"), nullptr);
  ASSERT_EQ(unchanged.status, 0) << unchanged.out << unchanged.err;
  std::string registry = Read(registry_);
  for (const std::string& line : {RegistryLine("Default page", "1"),
                                  RegistryLine("Default zoom", "100"),
                                  RegistryLine("IsGoto", "0")})
    EXPECT_NE(registry.find(line), std::string::npos) << line << "\n" << registry;

  // The go-to box is third in the Tab order, the page field three on; the
  // default page becomes 2.
  const testsupport::Ran ticked =
      Run(Script("ticked", general + "key TAB\nkey TAB\nkey SPACE\nkey TAB\nkey TAB\nkey TAB\n"
                                     "type 2\nshot ticked.png\nkey RETURN\n"),
          nullptr);
  ASSERT_EQ(ticked.status, 0) << ticked.out << ticked.err;
  registry = Read(registry_);
  for (const std::string& line : {RegistryLine("Default page", "2"), RegistryLine("IsGoto", "1")})
    EXPECT_NE(registry.find(line), std::string::npos) << line << "\n" << registry;

  // The next run opens the file and asks where to go: page 3.
  const testsupport::Ran popup =
      Run(Script("popup", "shot goto.png\ntype 3\nkey RETURN\nwait 5000\nstate\n"),
          fixture.c_str());
  ASSERT_EQ(popup.status, 0) << popup.out << popup.err;
  ExpectInOrder(popup.out, {"shot: goto.png",
                            "state: title=\"Lumeno2 - popup.pdf\" page=\"3 of 3\" zoom=\"100%\" "
                            "open=1 current=3/3",
                            "exit: 0"});
  // Cancelled, the default page opens.
  const testsupport::Ran cancelled =
      Run(Script("cancelled", "key ESCAPE\nwait 5000\nstate\n"), fixture.c_str());
  ExpectInOrder(cancelled.out, {"current=2/3", "exit: 0"});
  EXPECT_TRUE(Lines(popup.out + cancelled.out, "box:").empty());
  for (const char* shot : {"general", "ticked", "goto"})
    fs::copy_file(dir_ + "/docs/" + shot + ".png",
                  testsupport::PicturePath(std::string("lumeno_session_options_") + shot),
                  fs::copy_options::overwrite_existing);
}

// Options, Display Quality, Draft (two steps left): the page is drawn again
// and equals pdfprobe's render with the Draft settings.
TEST_F(SessionTest, DisplayQualityDraftRendersThePageAgain) {
  if (!testsupport::PdfprobeCanRender()) GTEST_SKIP() << "pdfprobe cannot render";
  const std::string fixture = Document("draft.pdf", 1);
  const std::string quality = ColumnTap(2) + "key DOWN\nkey DOWN\nkey RETURN\n";
  const std::string memory = ColumnTap(2) + "key DOWN\nkey DOWN\nkey DOWN\nkey RETURN\n";
  const testsupport::Ran ran =
      Run(Script("draft", "wait 5000\nshot normal.png\n" + quality +
                              "shot quality.png\nkey LEFT\nkey LEFT\nkey RETURN\nwait 5000\n"
                              "shot draft.png\n" + memory + "shot memory.png\nkey RIGHT\n"
                              "key RETURN\nwait 5000\nshot after_memory.png\n"),
          fixture.c_str());
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_TRUE(Lines(ran.out, "box:").empty()) << ran.out;
  // Draft as the quality table gives it (anti-aliasing left as it was).
  const std::vector<std::string> draftSettings = {
      "FontSystem:CalculateTTExactWidth=false", "FontSystem:UseTTCache=false",
      "FontSystem:UseOwnT1=false",              "FontSystem:UseEmbeddedT1=false",
      "FontSystem:SubstTTWithT1=false",         "Quality:ImageShowMode=1",
      "Quality:ImageRotationMode=0",            "Quality:ImageStretchMode=0",
      "Quality:GDCClipMode=0",                  "Quality:FullColorImageConversion=0",
      "Quality:FullColorPathConversion=0"};
  const std::string reference = dir_ + "/draft_reference.png";
  const testsupport::Ran probe =
      testsupport::RenderWithPdfprobe(fixture, 1, 72, reference, dir_, draftSettings);
  ASSERT_EQ(probe.status, 0) << probe.err;
  const Picture page = Load(reference);
  const Picture normal = Load(dir_ + "/docs/normal.png");
  const Picture draft = Load(dir_ + "/docs/draft.png");
  const Picture afterMemory = Load(dir_ + "/docs/after_memory.png");
  ASSERT_EQ(page.width, 200);
  const int x0 = (draft.width - page.width) / 2;
  const int y0 = kTaskBar + (draft.height - kTaskBar - kUnit - page.height) / 2;
  auto differing = [&](const Picture& screen) {
    int n = 0;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) n += screen.At(x0 + x, y0 + y) != page.At(x, y);
    return n;
  };
  EXPECT_EQ(differing(draft), 0);
  // The Normal page differed: Draft was really drawn again.
  EXPECT_GT(differing(normal), 0);
  // Memory Usage leaves the page as drawn.
  EXPECT_EQ(CountDifferent(afterMemory, draft), 0);
  for (const char* shot : {"quality", "draft", "memory"})
    fs::copy_file(dir_ + "/docs/" + shot + ".png",
                  testsupport::PicturePath(std::string("lumeno_session_options_") + shot),
                  fs::copy_options::overwrite_existing);
}

// Help, Help opens the help page beside the program, in both screen shapes.
TEST_F(SessionTest, HelpOpensTheHelpPageBesideTheProgram) {
  const std::string page = testsupport::BuildDir() + "/tools/lumeno-help.html";
  ASSERT_TRUE(fs::exists(page)) << page;
  const std::string expected = "shell: " + fs::canonical(page).string();
  // Portrait: the Help button in the column; landscape: fifth in the bottom row.
  const std::string portrait = ColumnTap(4) + "key DOWN\nkey RETURN\n";
  const std::string landscape = "tap " + std::to_string(4 * kUnit + kUnit / 2) + " " +
                                std::to_string(240 - kUnit / 2) + "\nkey DOWN\nkey RETURN\n";
  // The splash goes after five seconds.
  const std::string start = "key ESCAPE\nwait 6000\n";
  const testsupport::Ran tall = Run(Script("help", start + portrait), nullptr);
  EXPECT_EQ(tall.status, 0) << tall.err;
  EXPECT_EQ(Lines(tall.out, "shell:"), std::vector<std::string>{expected}) << tall.out;
  const testsupport::Ran wide =
      Run(Script("help", start + landscape), nullptr, "", "LUMENO_SCREEN=landscape");
  EXPECT_EQ(wide.status, 0) << wide.err;
  EXPECT_EQ(Lines(wide.out, "shell:"), std::vector<std::string>{expected}) << wide.out;
  // The page names the keys and the stylus actions, and says what the viewer
  // does: the first tap on a tree's entry chooses it, the greyed commands.
  std::string html;
  ASSERT_TRUE(testsupport::ReadFileBytes(page, &html));
  for (const char* text : {"Ctrl</kbd>+<kbd>O", "Ctrl</kbd>+<kbd>Page Down", "Zoom Box",
                           "Select Text", "Tap on a link", "A second tap on the chosen entry",
                           "greyed until\n  Options, General Options, \"Enable Find and Copy\""})
    EXPECT_NE(html.find(text), std::string::npos) << text;
}

TEST_F(SessionTest, FiveOpensKeepFourRecentFilesAcrossARestart) {
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf"}) Document(name, 1);
  const std::string fileTap = FirstMenuEntry(0);
  // The start's Open dialog lists a.pdf to e.pdf (huge.pdf is not there);
  // then File opens it again in the same folder.
  std::string text = "key RETURN\nwait 5000\n";
  for (int i = 1; i < 5; ++i) {
    text += fileTap + "key HOME\n";
    for (int k = 0; k < i; ++k) text += "key DOWN\n";
    text += "key RETURN\n";
  }
  // c.pdf again: to the top, no duplicate.
  text += fileTap + "key HOME\nkey DOWN\nkey DOWN\nkey RETURN\nstate\n";
  const testsupport::Ran first = Run(Script("opens", text), nullptr);
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const std::string docs = dir_ + "/docs/";
  const std::string expected = "recent=\"" + docs + "c.pdf|" + docs + "e.pdf|" + docs + "d.pdf|" +
                               docs + "b.pdf\"";
  EXPECT_NE(first.out.find(expected), std::string::npos) << first.out;
  // A new run reads them back.
  const testsupport::Ran second = Run(Script("again", "key ESCAPE\nstate\n"), nullptr);
  EXPECT_NE(second.out.find(expected), std::string::npos) << second.out;
}

// ---- two copies ----

TEST_F(SessionTest, SecondStartHandsItsRelativePathOver) {
  Document("first.pdf");
  fs::create_directories(dir_ + "/docs/elsewhere");
  viewertest::WriteFile(dir_ + "/docs/elsewhere", "second.pdf",
                        Read(Document("second-source.pdf")));
  const std::string out = dir_ + "/first.out";
  Spawn(Script("first", "state\npeer 30000\nwait 300\nstate\n"), "first.pdf", out);
  ASSERT_TRUE(WaitFor(out, "state:")) << Read(out);
  // Started in another folder, with a path relative to it.
  const testsupport::Ran second =
      Run(Script("second", "state\nshot second.png\n"), "second.pdf", dir_ + "/docs/elsewhere");
  EXPECT_EQ(second.status, 0);
  // No window and no loop: none of its script ran.
  EXPECT_EQ(second.out, "exit: 0\n");
  ASSERT_TRUE(WaitFor(out + ".status", "\n")) << Read(out);
  const std::string first = Read(out);
  EXPECT_NE(first.find("peer: handover"), std::string::npos) << first;
  EXPECT_NE(first.find("state: title=\"Lumeno2 - second.pdf\""), std::string::npos) << first;
  EXPECT_NE(first.find("handovers=1"), std::string::npos) << first;
}

TEST_F(SessionTest, HandOverDuringAModalDialogIsOpenedAfterwardsOnce) {
  Document("first.pdf");
  Document("second.pdf");
  const std::string optionsTap = FirstMenuEntry(2);
  const std::string out = dir_ + "/first.out";
  Spawn(Script("first", "wait 5000\n" + optionsTap +
                            "state\npeer 30000\nwait 300\nstate\nkey ESCAPE\nwait 300\nstate\n"),
        "first.pdf", out);
  ASSERT_TRUE(WaitFor(out, "state:")) << Read(out);
  const testsupport::Ran second = Run(Script("second", "state\n"), "second.pdf");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, "exit: 0\n");
  ASSERT_TRUE(WaitFor(out + ".status", "\n")) << Read(out);
  const std::vector<std::string> states = Lines(Read(out), "state:");
  ASSERT_EQ(states.size(), 3u) << Read(out);
  EXPECT_NE(states[1].find("first.pdf"), std::string::npos);  // kept while modal
  EXPECT_NE(states[1].find("handovers=0"), std::string::npos);
  EXPECT_NE(states[2].find("second.pdf"), std::string::npos);
  EXPECT_NE(states[2].find("handovers=1"), std::string::npos);
}

TEST_F(SessionTest, HandOverDuringTheStartsOpenDialogAndALongPath) {
  Document("first.pdf");
  // A relative path that is over 200 characters once made absolute.
  std::string folder = "deep";
  while ((dir_ + "/docs/" + folder).size() < 200) folder += "/" + std::string(30, 'x');
  fs::create_directories(dir_ + "/docs/" + folder);
  viewertest::WriteFile(dir_ + "/docs/" + folder, "long.pdf", Read(Document("long-source.pdf")));
  const std::string relative = folder + "/long.pdf";
  ASSERT_GT((dir_ + "/docs/" + relative).size(), 200u);

  const std::string out = dir_ + "/first.out";
  // No file: the Open dialog runs; the hand-over waits for it and for the
  // open the dialog leads to.
  Spawn(Script("first", "state\npeer 30000\nstate\nkey END\nkey RETURN\nwait 300\nstate\n"), nullptr,
        out);
  ASSERT_TRUE(WaitFor(out, "state:")) << Read(out);
  const testsupport::Ran second = Run(Script("second", "state\n"), relative.c_str());
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, "exit: 0\n");
  ASSERT_TRUE(WaitFor(out + ".status", "\n")) << Read(out);
  const std::vector<std::string> states = Lines(Read(out), "state:");
  ASSERT_EQ(states.size(), 3u) << Read(out);
  EXPECT_NE(states[1].find("handovers=0"), std::string::npos) << states[1];
  EXPECT_NE(states[2].find("title=\"Lumeno2 - long.pdf\""), std::string::npos) << states[2];
  EXPECT_NE(states[2].find("handovers=1"), std::string::npos) << states[2];
}

// A second start hands its file over while the first renders a slow page:
// the first keeps it until the render is done, then opens it, and shows the
// new file's title, page and pages (not the new title over the old file).
TEST_F(SessionTest, HandOverDuringARenderIsOpenedAfterIt) {
  std::string slow;
  for (int i = 0; i < 1000; ++i) slow += "0 0 1 rg 10 10 20 20 re f ";
  viewertest::TestDocument doc;
  doc.pages.push_back({"[0 0 200 150]", kDrawing, kFontResources});
  doc.pages.push_back({"[0 0 200 150]", slow, ""});
  viewertest::WriteFile(dir_ + "/docs", "first.pdf", viewertest::BuildPdf(doc));
  Document("second.pdf", 3);
  const std::string out = dir_ + "/first.out";
  // Ctrl+Page Down renders page 2; the render's first poll prints the state
  // and answers the second start.
  Spawn(Script("first", "wait 300\nctrl NEXT\npoll state\npoll peer 30000\nstate\nwait 300\nstate\n"),
        "first.pdf", out);
  ASSERT_TRUE(WaitFor(out, "state:")) << Read(out);
  const testsupport::Ran second = Run(Script("second", "state\n"), "second.pdf");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, "exit: 0\n");
  ASSERT_TRUE(WaitFor(out + ".status", "\n")) << Read(out);
  const std::string first = Read(out);
  EXPECT_EQ(Read(out + ".status"), "0\n") << first;
  const std::vector<std::string> states = Lines(first, "state:");
  ASSERT_EQ(states.size(), 3u) << first;
  // In the render: page 2 being drawn, the field not yet told.
  EXPECT_NE(states[0].find("title=\"Lumeno2 - first.pdf\""), std::string::npos) << states[0];
  EXPECT_NE(states[0].find("current=2/2"), std::string::npos) << states[0];
  EXPECT_NE(first.find("peer: handover"), std::string::npos) << first;
  // The render done: the first file still, on the page it drew.
  EXPECT_NE(states[1].find("title=\"Lumeno2 - first.pdf\""), std::string::npos) << states[1];
  EXPECT_NE(states[1].find("page=\"2 of 2\""), std::string::npos) << states[1];
  EXPECT_NE(states[1].find("current=2/2"), std::string::npos) << states[1];
  EXPECT_NE(states[1].find("handovers=0"), std::string::npos) << states[1];
  // Then the second file, whole: title, page field and the document.
  EXPECT_NE(states[2].find("title=\"Lumeno2 - second.pdf\""), std::string::npos) << states[2];
  EXPECT_NE(states[2].find("page=\"1 of 3\""), std::string::npos) << states[2];
  EXPECT_NE(states[2].find("current=1/3"), std::string::npos) << states[2];
  EXPECT_NE(states[2].find("handovers=1"), std::string::npos) << states[2];
  EXPECT_TRUE(Lines(first, "box:").empty()) << first;
}

// The wheel turned while page 2 renders (at the render's first poll) is
// dropped with the other input: the page does not move, while the render
// goes on (the state polled once the render has taken its input) or after
// it. Turned once the render is done, the same wheel scrolls page 2.
TEST_F(SessionTest, WheelDuringARenderScrollsNothing) {
  std::string slow;
  for (int i = 0; i < 1000; ++i) slow += "0 0 1 rg 10 10 20 20 re f ";
  viewertest::TestDocument doc;
  doc.pages.push_back({"[0 0 200 1000]", kDrawing, kFontResources});
  doc.pages.push_back({"[0 0 200 1000]", slow, ""});
  const std::string file =
      viewertest::WriteFile(dir_ + "/docs", "tall.pdf", viewertest::BuildPdf(doc));
  const struct {
    const char* name;
    std::string script;
    bool scrolled;
  } cases[] = {
      {"during the render", "wait 5200\nctrl NEXT\npoll wheel 100 150 -3\npoll state\n", false},
      {"after it", "wait 5200\nctrl NEXT\nwheel 100 150 -3\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(registry_);
    const testsupport::Ran ran =
        Run(Script("wheel_render", c.script + "wait 300\nstate\nview\n"), file.c_str());
    ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
    const std::vector<std::string> states = Lines(ran.out, "state:");
    ASSERT_EQ(states.size(), c.scrolled ? 1u : 2u) << ran.out;
    // The polled state came from inside the render: page 2 being drawn, the
    // view still on page 1 where it stood.
    if (!c.scrolled) {
      EXPECT_NE(states[0].find("current=2/2"), std::string::npos) << states[0];
      EXPECT_NE(states[0].find("page=\"1 of 2\""), std::string::npos) << states[0];
      EXPECT_EQ(sessiontest::Field(states[0], "scroll"), "0,0") << ran.out;
    }
    const std::string& after = states.back();
    EXPECT_NE(after.find("page=\"2 of 2\""), std::string::npos) << after;
    const std::string scroll = sessiontest::Field(after, "scroll");
    EXPECT_EQ(scroll != "0,0", c.scrolled) << ran.out;
  }
}

// Two starts at the same moment, as a file manager opening two files makes
// them: one becomes the running copy, the other hands its file over to it
// and ends without a window. Round after round, never two running copies.
TEST_F(SessionTest, TwoStartsAtOnceMakeOneRunningCopy) {
  Document("a.pdf");
  Document("b.pdf");
  // The running copy waits for the other's file, then shows what it has;
  // the copy that hands over runs no step.
  const std::string script = Script("both", "peer 20000\nwait 300\nstate\n");
  constexpr int kRounds = 20;
  int aRan = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string a = dir_ + "/a.out", b = dir_ + "/b.out";
    auto start = [&](const std::string& file, const std::string& out) {
      return "(" + Env(script) + ShellQuote(Program()) + " " + file + " >" + ShellQuote(out) +
             " 2>&1; echo $? >" + ShellQuote(out + ".status") + ") & ";
    };
    testsupport::RunCommand("cd " + ShellQuote(dir_ + "/docs") + " && { " + start("a.pdf", a) +
                                start("b.pdf", b) + "wait; }",
                            nullptr);
    const std::string outA = Read(a), outB = Read(b);
    EXPECT_EQ(Read(a + ".status"), "0\n") << outA;
    EXPECT_EQ(Read(b + ".status"), "0\n") << outB;
    const bool aRuns = outA.find("state:") != std::string::npos;
    const bool bRuns = outB.find("state:") != std::string::npos;
    ASSERT_NE(aRuns, bRuns) << "exactly one runs\n" << outA << "\n" << outB;
    aRan += aRuns ? 1 : 0;
    const std::string& running = aRuns ? outA : outB;
    const std::string& handing = aRuns ? outB : outA;
    EXPECT_EQ(handing, "exit: 0\n");
    EXPECT_NE(running.find("peer: handover"), std::string::npos) << running;
    // The other's file reached it and is shown.
    EXPECT_NE(
        running.find(std::string("state: title=\"Lumeno2 - ") + (aRuns ? "b" : "a") + ".pdf\""),
        std::string::npos)
        << running;
    EXPECT_NE(running.find("handovers=1"), std::string::npos) << running;
  }
  RecordProperty("RoundsTheFirstRan", aRan);
}

// A running copy stopped in its terminal (Ctrl+Z) is still the running
// copy: a second start does not run beside it. Stopped past the limit
// (shortened here to 5 s, still past the 3 s after which a silent copy used
// to be passed over), the start says that the running copy does not answer
// and ends without a window; a start that a signal ends while it waits ends
// without a word; continued within the limit (after 4 s), the copy is
// handed the file as usual. Each time exactly one copy runs: one socket in
// the meeting place, one output with a state.
TEST_F(SessionTest, StoppedCopyGetsNoSecondCopyBesideIt) {
  Document("first.pdf");
  Document("second.pdf");
  Document("third.pdf");
  const std::string out = dir_ + "/first.out";
  const int first =
      SpawnLimited(Script("first", "state\npeer 60000\nwait 300\nstate\n"), "first.pdf", out);
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitFor(out, "state:")) << Read(out);
  {
    testsupport::StoppedProcess stopped(first);
    // Enter answers the box; a copy of its own would show its state.
    const testsupport::Ran second = RunLimited(Script("second", "key RETURN\nstate\n"),
                                               "second.pdf", "LUMENO_PEER_ANSWER_MS=5000");
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out,
              "box: Lumeno2 | Lumeno2 is already running but does not answer. Try again when it "
              "responds, or end it. -> 1\nexit: 0\n");
    EXPECT_EQ(PeerSockets(), std::vector<std::string>{std::to_string(first)});
    stopped.Continue();
  }
  // A start that waits is ended by its own termination signal at once,
  // without a box.
  {
    testsupport::StoppedProcess stopped(first);
    const std::string ended = dir_ + "/ended.out";
    const int start = SpawnLimited(Script("ended", "state\n"), "second.pdf", ended);
    ASSERT_GT(start, 0);
    Signal(start, "TERM");
    ASSERT_TRUE(WaitFor(ended + ".status", "\n")) << Read(ended);
    EXPECT_EQ(Read(ended), "exit: 0\n");
    EXPECT_EQ(Read(ended + ".status"), "0\n");
    stopped.Continue();
  }
  const std::string third = dir_ + "/third.out";
  {
    testsupport::StoppedProcess stopped(first);
    ASSERT_GT(SpawnLimited(Script("third", "state\n"), "third.pdf", third), 0);
    // Past the old 3 s: it neither runs nor gives up.
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    EXPECT_EQ(Read(third).find("state:"), std::string::npos) << Read(third);
    EXPECT_FALSE(fs::exists(third + ".status")) << Read(third);
    stopped.Continue();
    ASSERT_TRUE(WaitFor(third + ".status", "\n")) << Read(third);
  }
  EXPECT_EQ(Read(third), "exit: 0\n");
  EXPECT_EQ(Read(third + ".status"), "0\n");
  ASSERT_TRUE(WaitFor(out + ".status", "\n")) << Read(out);
  const std::string ran = Read(out);
  EXPECT_EQ(Read(out + ".status"), "0\n") << ran;
  EXPECT_EQ(Lines(ran, "peer:"), std::vector<std::string>{"peer: handover"}) << ran;
  const std::vector<std::string> states = Lines(ran, "state:");
  ASSERT_EQ(states.size(), 2u) << ran;
  EXPECT_NE(states[1].find("title=\"Lumeno2 - third.pdf\""), std::string::npos) << states[1];
  EXPECT_NE(states[1].find("handovers=1"), std::string::npos) << states[1];
  EXPECT_TRUE(Lines(ran, "box:").empty()) << ran;
  EXPECT_TRUE(PeerSockets().empty());
}

// Three starts at once while busy loops load the machine, round after
// round: one becomes the running copy and is handed both other files; the
// others end without a window, and none says that a copy does not answer.
// Copies are counted by their output (a state line) and by the sockets left
// in the meeting place once every start has ended.
TEST_F(SessionTest, StartsAtOnceUnderLoadMakeOneRunningCopy) {
  const std::vector<std::string> files = {"a", "b", "c"};
  for (const std::string& f : files) Document(f + ".pdf");
  const std::string script = Script("all", "peer 30000\npeer 30000\nwait 300\nstate\n");
  // Busy loops that load the machine while the test runs; each has a time
  // limit of its own should the test program itself be killed.
  for (int i = 0; i < 4; ++i) Background("exec timeout 600 sh -c 'while :; do :; done'");
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string starts;
    for (const std::string& f : files) {
      const std::string out = dir_ + "/" + f + ".out";
      starts += "(" + Env(script) + "timeout 120 " + ShellQuote(Program()) + " " + f + ".pdf >" +
                ShellQuote(out) + " 2>&1; echo $? >" + ShellQuote(out + ".status") + ") & ";
    }
    testsupport::RunCommand("cd " + ShellQuote(dir_ + "/docs") + " && { " + starts + "wait; }",
                            nullptr);
    int copies = 0;
    std::string running, all;
    for (const std::string& f : files) {
      const std::string out = Read(dir_ + "/" + f + ".out");
      all += f + ": " + out + "\n";
      EXPECT_EQ(Read(dir_ + "/" + f + ".out.status"), "0\n") << out;
      EXPECT_TRUE(Lines(out, "box:").empty()) << out;
      if (out.find("state:") != std::string::npos) {
        ++copies;
        running = out;
      } else {
        EXPECT_EQ(out, "exit: 0\n");
      }
    }
    ASSERT_EQ(copies, 1) << all;
    EXPECT_EQ(Lines(running, "peer:"),
              (std::vector<std::string>{"peer: handover", "peer: handover"}))
        << running;
    EXPECT_NE(running.find("handovers=2"), std::string::npos) << running;
    EXPECT_TRUE(PeerSockets().empty()) << all;
  }
}

// What a local program writes into the running copy's socket is answered
// only when it is a second start's request: an accelerator (Ctrl+O, Ctrl+P,
// Ctrl+C) or a close posted from outside does nothing, and a real second
// start still hands its file over.
TEST_F(SessionTest, ChannelCarriesOnlyTheHandOver) {
  Document("first.pdf");
  Document("second.pdf");
  const std::string out = dir_ + "/first.out";
  Spawn(Script("first", "state\npeer 30000\nwait 300\nstate\nview\n"), "first.pdf", out);
  ASSERT_TRUE(WaitFor(out, "state:")) << Read(out);
  std::string socketPath;
  for (const auto& e : fs::directory_iterator(peer_))
    if (e.path().extension() == ".sock") socketPath = e.path().string();
  ASSERT_FALSE(socketPath.empty());
  // The channel's request: 40 bytes, then the class name's units.
  struct Request {
    std::uint32_t magic = 0x4C4D5043, op = 2, message = 0, classUnits = 0, titleUnits = 0,
                  hasTitle = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
  };
  static_assert(sizeof(Request) == 40);
  const std::u16string cls = u"_classLumenoWnd";
  struct Case {
    const char* label;
    std::uint32_t message;
    std::uint64_t wParam;
    std::int64_t lParam;
  };
  constexpr std::uint32_t kAccelerator = 0x474, kControl = 0x11, kClose = 0x10;
  const Case cases[] = {{"Ctrl+O", kAccelerator, kControl, 'O'},
                        {"Ctrl+P", kAccelerator, kControl, 'P'},
                        {"Ctrl+C", kAccelerator, kControl, 'C'},
                        {"a close", kClose, 0, 0},
                        {"the hand-over's number without a file", 1201, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Request q;
    q.message = c.message;
    q.classUnits = static_cast<std::uint32_t>(cls.size());
    q.wParam = c.wParam;
    q.lParam = c.lParam;
    std::string bytes(reinterpret_cast<const char*>(&q), sizeof(q));
    bytes.append(reinterpret_cast<const char*>(cls.data()), cls.size() * 2);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    std::uint32_t reply[2] = {0, 99};
    timeval limit = {10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    EXPECT_EQ(::recv(fd, reply, sizeof(reply), MSG_WAITALL), ssize_t(sizeof(reply)));
    EXPECT_EQ(reply[1], 0u) << "refused";
    ::close(fd);
  }
  const testsupport::Ran second = Run(Script("second", "state\n"), "second.pdf");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, "exit: 0\n");
  ASSERT_TRUE(WaitFor(out + ".status", "\n")) << Read(out);
  const std::string first = Read(out);
  EXPECT_EQ(Read(out + ".status"), "0\n") << first;
  EXPECT_NE(first.find("peer: handover"), std::string::npos) << first;
  const std::vector<std::string> states = Lines(first, "state:");
  ASSERT_EQ(states.size(), 2u) << first;
  EXPECT_NE(states[1].find("title=\"Lumeno2 - second.pdf\""), std::string::npos) << states[1];
  EXPECT_NE(states[1].find("handovers=1"), std::string::npos) << states[1];
  // No Open dialog, print dialog or anything else came up, and the running
  // copy was not closed.
  EXPECT_EQ(sessiontest::Field(Lines(first, "view:").at(0), "dialog"), "") << first;
  EXPECT_TRUE(Lines(first, "box:").empty()) << first;
}

// Two second starts at once, one with a file that is there and one with a
// file that is not: each hands over its own path (not the one the other
// wrote into the registry last). The missing one's error shows and leaves
// the document shown; the other is opened.
TEST_F(SessionTest, NearSimultaneousHandOversEachDeliverTheirOwnFile) {
  Document("first.pdf");
  Document("second.pdf", 5);
  const std::string out = dir_ + "/first.out";
  Spawn(Script("first", "answer OK\nstate\npeer 30000\npeer 30000\nwait 300\nstate\n"), "first.pdf",
        out);
  ASSERT_TRUE(WaitFor(out, "state:")) << Read(out);
  const std::string quiet = Script("quiet", "state\n");
  const std::string two = dir_ + "/two.out", gone = dir_ + "/gone.out";
  auto start = [&](const std::string& file, const std::string& where) {
    return "(" + Env(quiet) + ShellQuote(Program()) + " " + file + " >" + ShellQuote(where) +
           " 2>&1; echo $? >" + ShellQuote(where + ".status") + ") & ";
  };
  testsupport::RunCommand("cd " + ShellQuote(dir_ + "/docs") + " && { " + start("second.pdf", two) +
                              start("gone.pdf", gone) + "wait; }",
                          nullptr);
  EXPECT_EQ(Read(two), "exit: 0\n");
  EXPECT_EQ(Read(gone), "exit: 0\n");
  ASSERT_TRUE(WaitFor(out + ".status", "\n")) << Read(out);
  const std::string first = Read(out);
  EXPECT_EQ(Lines(first, "peer:"), (std::vector<std::string>{"peer: handover", "peer: handover"}))
      << first;
  EXPECT_EQ(Lines(first, "box:"),
            std::vector<std::string>{"box: Cannot open the file | No such file -> 1"});
  const std::vector<std::string> states = Lines(first, "state:");
  ASSERT_EQ(states.size(), 2u) << first;
  EXPECT_NE(states[1].find("title=\"Lumeno2 - second.pdf\" page=\"1 of 5\""), std::string::npos)
      << states[1];
  EXPECT_NE(states[1].find("handovers=2"), std::string::npos) << states[1];
}

// ---- the end of a run ----

// A termination signal (kill, a closed terminal, a logout) ends the run as
// its close box would, from whatever it was doing: the bookmarks added are
// in the file, the settings are written, and the exit status is 0. The
// scripts wait for other copies in real time ("peer"), where the signal
// finds them.
TEST_F(SessionTest, SignalsEndTheRunTheOrdinaryWay) {
  // A page that renders long enough to pump.
  std::string slow;
  for (int i = 0; i < 60000; ++i) slow += "0 0 1 rg 10 10 20 20 re f ";
  viewertest::TestDocument doc;
  doc.pages.push_back({"[0 0 200 150]", kDrawing, kFontResources});
  doc.pages.push_back({"[0 0 200 150]", slow, ""});
  viewertest::WriteFile(dir_ + "/docs", "slow.pdf", viewertest::BuildPdf(doc));
  const std::string marked = Document("marked.pdf", 4);
  Document("dialog.pdf");
  // The Tools menu's Add Bookmark, then its name.
  std::string name;
  for (int i = 0; i < 30; ++i) name += "key BACK\n";
  name += "type kept by the close\nkey RETURN\nwait 300\n";
  // The print dialog offers its file in the home folder.
  const std::string home = dir_ + "/home";
  fs::create_directory(home);
  struct Case {
    const char* label;
    const char* signal;
    const char* argument;
    std::string script;  // up to the line the signal waits for
    std::string ready;
  };
  const Case cases[] = {
      {"a bookmark added, then SIGTERM", "TERM", "marked.pdf",
       "wait 5200\nctrl NEXT\nwait 300\n" + ColumnTap(3) +
           "key DOWN\nkey DOWN\nkey DOWN\nkey RETURN\nwait 300\nkey END\n" + name +
           "state\npeer 60000\n",
       "bookmarks=1"},
      {"SIGINT in a dialog", "INT", "dialog.pdf",
       "wait 5200\n" + FirstMenuEntry(2) + "view\npeer 60000\n", "dialog=\"General Options\""},
      {"SIGHUP in a render's pump", "HUP", "slow.pdf",
       "wait 5200\nctrl NEXT\npoll state\npoll peer 60000\n", "state:"},
      {"SIGTERM in a message box", "TERM", "gone.pdf", "state\npeer 60000\n", "state:"},
      // Every page printed into a file: the slow one's render pumps.
      {"SIGTERM in a print's pump", "TERM", "slow.pdf",
       "wait 5200\nctrl P\nwait 300\nkey LEFT\nkey RETURN\npoll state\npoll peer 60000\n",
       "state:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(registry_);
    const std::string out = dir_ + "/signal.out";
    fs::remove(out);
    fs::remove(out + ".status");
    fs::remove(out + ".pid");
    const int pid =
        SpawnProgram(Script("signal", c.script), c.argument, out, "HOME=" + ShellQuote(home));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor(out, c.ready)) << Read(out);
    Signal(pid, c.signal);
    ASSERT_TRUE(WaitFor(out + ".status", "\n")) << Read(out);
    const std::string ran = Read(out);
    EXPECT_EQ(Read(out + ".status"), "0\n") << ran;
    EXPECT_NE(ran.find("peer: closing\n"), std::string::npos) << ran;
    EXPECT_NE(ran.find("exit: 0\n"), std::string::npos) << ran;
    // The settings written at the end are there.
    EXPECT_NE(Read(registry_).find("\tQuality\t"), std::string::npos) << Read(registry_);
    // A print stopped half-way leaves no file behind.
    EXPECT_TRUE(fs::is_empty(home)) << fs::directory_iterator(home)->path();
  }
  // The bookmark is in the file: the next run lists it.
  const testsupport::Ran next =
      Run(Script("next", "wait 5200\n" + ColumnTap(5) + "wait 300\npane\n"), "marked.pdf");
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_NE(next.out.find("kept by the close@"), std::string::npos) << next.out;
}

// A termination signal often comes twice within a moment: timeout sends it to
// the program and then to its group, a closed terminal's hangup comes from
// the kernel and again from the shell, kill may name the program twice. It
// is one close request: each session keeps the bookmark it added and ends
// with 0. The sessions of a case run at once, since the fault is a race.
TEST_F(SessionTest, RepeatedSignalIsOneCloseRequest) {
  constexpr int kRuns = 8;
  const std::string marked = Document("marked.pdf", 4);
  std::string name;
  for (int i = 0; i < 30; ++i) name += "key BACK\n";
  const std::string script =
      Script("repeat", "wait 5200\nctrl NEXT\nwait 300\n" + ColumnTap(3) +
                           "key DOWN\nkey DOWN\nkey DOWN\nkey RETURN\nwait 300\nkey END\n" +
                           name + "type kept by the close\nkey RETURN\nwait 300\n" +
                           "state\npeer 60000\n");
  const std::string next = Script("next", "wait 5200\n" + ColumnTap(5) + "wait 300\npane\n");
  struct Case {
    const char* label;
    bool toTimeout;  // the signals go to timeout, else to the program
    std::vector<const char*> signals;
  };
  const Case cases[] = {
      // The time limit runs out now: timeout's alarm, after which it sends
      // SIGTERM to the program and then to its process group.
      {"timeout -s TERM", true, {"ALRM"}},
      {"two SIGHUPs", false, {"HUP", "HUP"}},
      {"SIGTERM and SIGINT", false, {"TERM", "INT"}},
  };
  // Every session has its own file, settings and meeting place, so that the
  // copies do not meet.
  const auto env = [&](const std::string& run, const std::string& peer, const std::string& steps) {
    return "env LUMENO_REGISTRY=" + ShellQuote(run + "/registry") +
           " LUMENO_PEER_DIR=" + ShellQuote(peer) + " LUMENO_SCRIPT=" + ShellQuote(steps) + " ";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> runs;
    std::string start;
    for (int i = 0; i < kRuns; ++i) {
      const std::string run = dir_ + "/run" + std::to_string(i);
      fs::remove_all(run);
      fs::create_directory(run);
      fs::copy_file(marked, run + "/marked.pdf");
      const std::string peer = peer_ + "/" + std::to_string(i);
      fs::remove_all(peer);
      runs.push_back(run);
      // The program under a time limit that sends SIGTERM; it tells its own
      // pid before it becomes the program.
      start += "cd " + ShellQuote(run) + " && (" + env(run, peer, script) +
               "timeout --preserve-status -s TERM -k 30 120 sh -c 'echo $$ >pid; exec \"$0\" "
               "marked.pdf' " +
               ShellQuote(Program()) +
               " >out 2>&1 & echo $! >limit; wait $!; echo $? >out.status) >/dev/null 2>&1 &\n";
    }
    testsupport::RunCommand(start, nullptr);
    std::string kills;
    for (const std::string& run : runs) {
      ASSERT_TRUE(WaitFor(run + "/out", "bookmarks=1")) << Read(run + "/out");
      ASSERT_TRUE(WaitFor(run + "/pid", "\n"));
      ASSERT_TRUE(WaitFor(run + "/limit", "\n"));
      const int target = std::atoi(Read(run + (c.toTimeout ? "/limit" : "/pid")).c_str());
      for (const char* signal : c.signals)
        kills += "kill -" + std::string(signal) + " " + std::to_string(target) + "\n";
    }
    Kill(kills);
    for (const std::string& run : runs) {
      ASSERT_TRUE(WaitFor(run + "/out.status", "\n")) << Read(run + "/out");
      const std::string ran = Read(run + "/out");
      EXPECT_EQ(Read(run + "/out.status"), "0\n") << ran;
      EXPECT_NE(ran.find("peer: closing\n"), std::string::npos) << ran;
      EXPECT_NE(ran.find("exit: 0\n"), std::string::npos) << ran;
      EXPECT_NE(Read(run + "/registry").find("\tQuality\t"), std::string::npos) << run;
    }
    // The bookmark is in each file: the next runs list it.
    std::string nexts;
    for (int i = 0; i < kRuns; ++i)
      nexts += "(cd " + ShellQuote(runs[i]) + " && " +
               env(runs[i], peer_ + "/next" + std::to_string(i), next) + "timeout -s KILL 120 " +
               ShellQuote(Program()) + " marked.pdf >next.out 2>&1) &\n";
    testsupport::RunCommand(nexts + "wait\n", nullptr);
    int kept = 0;
    for (const std::string& run : runs)
      if (Read(run + "/next.out").find("kept by the close@") != std::string::npos) ++kept;
    EXPECT_EQ(kept, kRuns);
  }
}

// Asked again clearly later while the close runs (the bookmarks' save waits
// for an answer: the file cannot be written), the program ends at once, as
// the signal ends a program that does not catch it.
TEST_F(SessionTest, SecondSignalDuringTheCloseEndsAtOnce) {
  const std::string file = Document("locked.pdf", 3);
  std::string name;
  for (int i = 0; i < 30; ++i) name += "key BACK\n";
  name += "type mark\nkey RETURN\nwait 300\n";
  const std::string script = "wait 5200\nctrl NEXT\nwait 300\n" + ColumnTap(3) +
                             "key DOWN\nkey DOWN\nkey DOWN\nkey RETURN\nwait 300\nkey END\n" +
                             name + "state\npeer 60000\nstate\npeer 60000\n";
  const std::string out = dir_ + "/locked.out";
  const int pid = SpawnProgram(Script("locked", script), "locked.pdf", out);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitFor(out, "bookmarks=1")) << Read(out);
  // The file cannot be written now (root writes any file: a folder takes its
  // place).
  const bool root = RunsAsRoot();
  if (root) {
    fs::rename(file, file + ".away");
    fs::create_directory(file);
  } else {
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  Signal(pid, "TERM");
  // The close asks what to do about the save; the script goes on inside
  // that question, where the second signal finds it.
  ASSERT_TRUE(WaitFor(out, "peer: closing\nstate:")) << Read(out);
  // Past the moment in which a repeated signal is the same request.
  std::this_thread::sleep_for(std::chrono::milliseconds(winhost::kSameCloseRequestMs + 1000));
  Signal(pid, "TERM");
  ASSERT_TRUE(WaitFor(out + ".status", "\n")) << Read(out);
  const std::string ran = Read(out);
  EXPECT_EQ(Read(out + ".status"), "143\n") << ran;
  EXPECT_EQ(ran.find("exit:"), std::string::npos) << ran;
  if (root) {
    fs::remove(file);
    fs::rename(file + ".away", file);
  }
}

TEST_F(SessionTest, KilledRunLeavesARegistryThatLoads) {
  const std::string a = Document("a.pdf");
  Document("b.pdf");
  // A full run writes its values and recent file at the end.
  const std::string fileTap = FirstMenuEntry(0);
  ASSERT_EQ(Run(Script("one", "key RETURN\nwait 5000\n"), nullptr).status, 0);
  // A run killed in the middle.
  const std::string out = dir_ + "/killed.out";
  const std::string script = Script("two", "key HOME\nkey DOWN\nkey RETURN\nstate\npeer 60000\n");
  testsupport::BackgroundCommand& run =
      Background("cd " + ShellQuote(dir_ + "/docs") + " && exec " + Env(script) +
                 ShellQuote(Program()) + " >" + ShellQuote(out) + " 2>&1");
  ASSERT_TRUE(WaitFor(out, "state:")) << Read(out);
  run.Signal(SIGKILL);
  // The next run loads the registry as the first run left it.
  const testsupport::Ran third = Run(Script("three", "key ESCAPE\nstate\n"), nullptr);
  EXPECT_EQ(third.status, 0);
  EXPECT_TRUE(Lines(third.out, "box:").empty()) << third.out;
  EXPECT_NE(third.out.find("recent=\"" + a + "\""), std::string::npos) << third.out;
}

TEST_F(SessionTest, ClosingDuringAModalDialogEndsTheNormalWay) {
  const std::string fixture = Document("closing.pdf");
  const std::string optionsTap = FirstMenuEntry(2);
  const std::string opened = Script("open", "key RETURN\nwait 5000\n" + optionsTap + "close\n");
  const testsupport::Ran ran = Run(opened, nullptr);
  EXPECT_EQ(ran.status, 0) << ran.out;
  // The end wrote the recent file: the next run shows it.
  const testsupport::Ran next = Run(Script("next", "key ESCAPE\nstate\n"), nullptr);
  EXPECT_NE(next.out.find("recent=\"" + fixture + "\""), std::string::npos) << next.out;
}

// The host window closed while a page renders: the render's pump takes the
// close, the render stops at once and the program ends as it always does.
TEST_F(SessionTest, ClosingDuringARenderEndsTheNormalWay) {
  // One page of 180,000 operators: the render pumps first after 1,024 of
  // them, so the close is taken far from the end.
  std::string content;
  for (int i = 0; i < 60000; ++i) content += "0 0 1 rg 10 10 20 20 re f ";
  viewertest::TestDocument doc;
  doc.pages.push_back({"[0 0 200 150]", content, ""});
  const std::string busy =
      viewertest::WriteFile(dir_ + "/docs", "busy.pdf", viewertest::BuildPdf(doc));
  // The start's Open dialog opens it; the render follows without the
  // program waiting for input, so only a poll can take the close.
  const testsupport::Ran ran = Run(Script("close", "key RETURN\nclose\n"), nullptr);
  EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_NE(ran.out.find("close: busy rendering page 1/1\nexit: 0\n"), std::string::npos)
      << ran.out;
  EXPECT_TRUE(Lines(ran.out, "box:").empty()) << ran.out;
  // The settings and the recent file written at the end are there, and the
  // next run loads them.
  const std::string registry = Read(registry_);
  for (const char* value : {"\tQuality\t", "\tProgress Indicator\t", "\tRecentFile0\t"})
    EXPECT_NE(registry.find(value), std::string::npos) << value << "\n" << registry;
  const testsupport::Ran next = Run(Script("next", "key ESCAPE\nstate\n"), nullptr);
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_NE(next.out.find("recent=\"" + busy + "\""), std::string::npos) << next.out;
}

// ---- the settings file is never replaced by defaults ----

// The registry values of the file's text, one "name=text" a line, for the
// messages of a failed check.
std::string Values(const std::string& file) {
  std::string out;
  for (const std::string& line : Lines(file, "V\t")) out += line + "\n";
  return out;
}

// A settings file that another editor saved with CR LF, one kept elsewhere
// behind a symbolic link, and one that cannot be read: after a session each
// still holds what it held (the first two with the session's changes, the
// third byte for byte), and each file's bytes are kept for the record.
TEST_F(SessionTest, SettingsFileSurvivesASession) {
  MoveWithinReachOfNobody();
  if (HasFatalFailure()) return;
  const std::string a = Document("a.pdf", 1);
  const std::string b = Document("b.pdf", 1);
  const std::string other = "V\tHKEY_CURRENT_USER\\\\Software\\\\Other\tKept\t1\tanother program\n";
  struct Case {
    const char* name;
    std::function<void()> prepare;  // turns the first session's file into the case
    bool readable;
  };
  const std::vector<Case> cases = {
      {"crlf",
       [&] {
         std::string text = Read(registry_) + other;
         std::string crlf;
         for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
         testsupport::WriteFileBytes(registry_, crlf);
       },
       true},
      {"symlink",
       [&] {
         fs::create_directories(dir_ + "/dotfiles");
         testsupport::WriteFileBytes(dir_ + "/dotfiles/lumeno", Read(registry_) + other);
         fs::remove(registry_);
         fs::create_symlink("dotfiles/lumeno", registry_);
       },
       true},
      {"mode-000",
       [&] {
         testsupport::WriteFileBytes(registry_, Read(registry_) + other);
         // The folder, the file and the meeting place become the ordinary
         // user's: only the file's mode can keep it from being replaced.
         if (RunsAsRoot()) GiveToNobody({dir_, registry_, peer_});
         fs::permissions(registry_, fs::perms::none);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(registry_);
    std::error_code ec;
    fs::remove_all(dir_ + "/dotfiles", ec);
    // The first session leaves settings and a recent file (a.pdf, chosen
    // in the Open dialog); the second chooses b.pdf.
    ASSERT_EQ(Run(Script("first", "key HOME\nkey RETURN\nwait 5000\n"), nullptr).status, 0);
    c.prepare();
    const bool wasLink = fs::is_symlink(registry_);
    const std::string target = wasLink ? dir_ + "/dotfiles/lumeno" : registry_;
    // A second name of the file tells whether it was replaced.
    fs::remove(dir_ + "/witness", ec);
    fs::create_hard_link(target, dir_ + "/witness");
    const std::string bytesBefore = ReadAsRoot(target);
    // Where the file cannot be read, a box says so first and is answered.
    const std::string answer = c.readable ? "" : "key RETURN\n";
    const testsupport::Ran ran = Run(Script("second", answer + "key END\nkey RETURN\nwait 5000\nstate\n"),
                                     nullptr, "", "", /*asOrdinaryUser=*/!c.readable);
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    const std::string after = ReadAsRoot(target);
    // Kept beside the test's files for whoever looks.
    testsupport::WriteFileBytes(dir_ + "/" + c.name + ".after", after);
    if (c.readable) {
      // What the file held was read: the first session's file is the second
      // recent one, and the other program's key is still there.
      EXPECT_NE(ran.out.find("recent=\"" + b + "|" + a + "\""), std::string::npos) << ran.out;
      EXPECT_TRUE(Lines(ran.out, "box:").empty()) << ran.out;
      EXPECT_NE(after.find(other), std::string::npos) << Values(after);
      EXPECT_NE(after.find("\tRecentFile1\t"), std::string::npos) << Values(after);
      EXPECT_EQ(after.find('\r'), std::string::npos) << "written back with LF";
    } else {
      // One box naming the file, no settings read, nothing written.
      EXPECT_EQ(Lines(ran.out, "box:"),
                std::vector<std::string>{"box: 5 | Can't open key\\nThe settings file\\n" +
                                         registry_ +
                                         "\\nmay not be read or written.\\nThe program starts "
                                         "with its default settings and writes nothing there. -> 1"})
          << ran.out;
      EXPECT_NE(ran.out.find("recent=\"" + b + "\""), std::string::npos) << ran.out;
      EXPECT_EQ(after, bytesBefore);
    }
    EXPECT_EQ(fs::is_symlink(registry_), wasLink) << "a link stays a link";
    if (!c.readable) {
      EXPECT_TRUE(fs::equivalent(registry_, dir_ + "/witness")) << "not replaced";
      EXPECT_EQ(fs::status(registry_).permissions() & fs::perms::all, fs::perms::none);
    }
    fs::remove(dir_ + "/witness", ec);
    if (RunsAsRoot()) GiveToNobody({}, /*back=*/{dir_, registry_, peer_});
    fs::permissions(registry_, fs::perms::owner_read | fs::perms::owner_write, ec);
  }
}

// ---- names and paths ----

// A file named in Latin-1 opens from the command line, from the Open dialog
// and by a second start's hand-over, and shows readably; a backslash in a
// name is part of the name.
TEST_F(SessionTest, NamesThatAreNotUtf8Open) {
  const std::string bytes = Read(Document("source.pdf", 3));
  fs::create_directories(dir_ + "/docs/latin");
  const std::string latin = dir_ + "/docs/latin/caf\xe9.pdf";
  testsupport::WriteFileBytes(latin, bytes);
  testsupport::WriteFileBytes(dir_ + "/docs/latin/a\\b.pdf", bytes);
  const std::string shown = "Lumeno2 - caf\xc3\xa9.pdf";
  const std::string folder = dir_ + "/docs/latin";

  const testsupport::Ran command = Run(Script("command", "wait 5000\nstate\n"), "caf\xe9.pdf",
                                       folder);
  EXPECT_EQ(command.status, 0) << command.out << command.err;
  EXPECT_NE(command.out.find("state: title=\"" + shown + "\" page=\"1 of 3\""), std::string::npos)
      << command.out;
  EXPECT_TRUE(Lines(command.out, "box:").empty()) << command.out;

  // The dialog lists "a\b.pdf" first, then "café.pdf".
  const testsupport::Ran dialog =
      Run(Script("dialog", "shot latin_dialog.png\nkey END\nkey RETURN\nwait 5000\nstate\n"
                           "shot latin_open.png\n"),
          nullptr, folder);
  EXPECT_EQ(dialog.status, 0) << dialog.out << dialog.err;
  EXPECT_NE(dialog.out.find("state: title=\"" + shown + "\" page=\"1 of 3\""), std::string::npos)
      << dialog.out;
  // The recent file kept its bytes: the next run reopens it from the list.
  EXPECT_NE(dialog.out.find("recent=\"" + folder + "/caf\xc3\xa9.pdf"), std::string::npos)
      << dialog.out;
  for (const char* shot : {"latin_dialog.png", "latin_open.png"})
    fs::copy_file(folder + "/" + shot,
                  testsupport::PicturePath(std::string("lumeno_") +
                                           std::string(shot).substr(0, std::strlen(shot) - 4)),
                  fs::copy_options::overwrite_existing);

  const testsupport::Ran backslash =
      Run(Script("backslash", "wait 5000\nstate\n"), "a\\b.pdf", folder);
  EXPECT_EQ(backslash.status, 0);
  EXPECT_NE(backslash.out.find("open=1 current=1/3"), std::string::npos) << backslash.out;
  EXPECT_TRUE(Lines(backslash.out, "box:").empty()) << backslash.out;

  // A second start hands the Latin-1 name over.
  Document("first.pdf");
  const std::string out = dir_ + "/first.out";
  Spawn(Script("first", "state\npeer 30000\nwait 300\nstate\n"), "first.pdf", out);
  ASSERT_TRUE(WaitFor(out, "state:")) << Read(out);
  const testsupport::Ran second = Run(Script("second", "state\n"), "caf\xe9.pdf", folder);
  EXPECT_EQ(second.out, "exit: 0\n");
  ASSERT_TRUE(WaitFor(out + ".status", "\n")) << Read(out);
  EXPECT_NE(Read(out).find("state: title=\"" + shown + "\""), std::string::npos) << Read(out);
}

// A path of 300 characters opens from the Open dialog; one longer than the
// system takes is said to be too long instead of ending the dialog silently.
TEST_F(SessionTest, LongPathsFromTheOpenDialog) {
  const std::string bytes = Read(Document("source.pdf", 1));
  std::string deep = dir_ + "/docs/deep";
  while (deep.size() < 290) deep += "/" + std::string(40, 'd');
  fs::create_directories(deep);
  testsupport::WriteFileBytes(deep + "/long.pdf", bytes);
  ASSERT_GE((deep + "/long.pdf").size(), 300u);
  const testsupport::Ran ran =
      Run(Script("long", "key RETURN\nwait 5000\nstate\n"), nullptr, deep);
  EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_NE(ran.out.find("state: title=\"Lumeno2 - long.pdf\" page=\"1 of 1\""),
            std::string::npos)
      << ran.out;
  EXPECT_NE(ran.out.find("recent=\"" + deep + "/long.pdf\""), std::string::npos) << ran.out;

  // A folder of nearly the system's path length holding a file whose full
  // name is past it (made from inside the folder, as only a relative name fits).
  std::string deeper = dir_ + "/docs/deeper";
  while (deeper.size() < 3890)
    deeper += "/" + std::string(std::min<std::size_t>(200, 3890 - deeper.size()), 'e');
  fs::create_directories(deeper);
  const std::string name = std::string(246, 'n') + ".pdf";
  ASSERT_GT(deeper.size() + 1 + name.size(), 4096u);
  ASSERT_EQ(testsupport::RunCommand("cd " + ShellQuote(deeper) + " && cp " +
                                        ShellQuote(dir_ + "/docs/source.pdf") + " " +
                                        ShellQuote(name),
                                    nullptr),
            0);
  const testsupport::Ran tooLong =
      Run(Script("toolong", "key RETURN\nwait 5000\nstate\n"), nullptr, deeper);
  EXPECT_EQ(tooLong.status, 0) << tooLong.out << tooLong.err;
  EXPECT_EQ(Lines(tooLong.out, "box:"),
            std::vector<std::string>{
                "box: Cannot open the file | The path of this file is too long to be opened. -> 1"})
      << tooLong.out;
  EXPECT_NE(tooLong.out.find("open=0"), std::string::npos) << tooLong.out;
}

// ---- the single copy holds ----

// Sixteen clients that connect and send a byte every 0.9 s, again and again,
// while a second start hands its file over: the hand-over succeeds.
TEST_F(SessionTest, SecondStartHandsOverWhileSixteenSlowClientsHangOn) {
  Document("first.pdf");
  Document("second.pdf");
  const std::string out = dir_ + "/first.out";
  Spawn(Script("first", "state\npeer 30000\nwait 300\nstate\n"), "first.pdf", out);
  ASSERT_TRUE(WaitFor(out, "state:")) << Read(out);
  std::string socket;
  for (const auto& e : fs::directory_iterator(peer_))
    if (e.path().extension() == ".sock") socket = e.path().string();
  ASSERT_FALSE(socket.empty());
  const std::string slow = dir_ + "/slow.py";
  testsupport::WriteFileBytes(slow, R"(import socket, sys, threading, time
path, count, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
end = time.time() + seconds
connections = [0]
def client():
    while time.time() < end:
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            s.connect(path)
            connections[0] += 1
            while time.time() < end:
                s.send(b"C")  # one byte of a request that never completes
                time.sleep(0.9)
        except OSError:
            time.sleep(0.05)
        finally:
            s.close()
threads = [threading.Thread(target=client) for _ in range(count)]
for t in threads: t.start()
time.sleep(1.5)  # every one of them connected and sending
print("hanging on", connections[0], flush=True)
for t in threads: t.join()
print("connections", connections[0], flush=True)
)");
  const std::string slowOut = dir_ + "/slow.out";
  Background(testsupport::Python() + " " + ShellQuote(slow) + " " + ShellQuote(socket) +
             " 16 8 >" + ShellQuote(slowOut) + " 2>&1");
  ASSERT_TRUE(WaitFor(slowOut, "hanging on")) << Read(slowOut);
  const testsupport::Ran second = Run(Script("second", "state\n"), "second.pdf");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, "exit: 0\n") << "the second start ran as a copy of its own";
  ASSERT_TRUE(WaitFor(out + ".status", "\n")) << Read(out);
  const std::string first = Read(out);
  EXPECT_NE(first.find("peer: handover"), std::string::npos) << first;
  EXPECT_NE(first.find("state: title=\"Lumeno2 - second.pdf\""), std::string::npos) << first;
  ASSERT_TRUE(WaitFor(slowOut, "connections")) << Read(slowOut);
  // Every slow client was connected while the hand-over went through.
  const std::string counted = Read(slowOut);
  EXPECT_GE(std::atoi(counted.substr(counted.rfind(' ') + 1).c_str()), 16) << counted;
}

// ---- sizes no surface can be made for ----

TEST_F(SessionTest, ImpossibleWindowSizesAreRefused) {
  const std::string fixture = Document("sizes.pdf", 3);
  const testsupport::Ran ran =
      Run(Script("sizes", "wait 5000\nshot before.png\nresize 20000 20000\nshot huge.png\n"
                          "resize 1 1\nshot tiny.png\nresize 20000 20000\nshot again.png\nstate\n"),
          fixture.c_str());
  EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_NE(ran.out.find("page=\"1 of 3\""), std::string::npos) << ran.out;
  const std::string docs = dir_ + "/docs/";
  EXPECT_EQ(CountDifferent(Load(docs + "before.png"), Load(docs + "huge.png")), 0)
      << "the window kept its size";
  EXPECT_EQ(CountDifferent(Load(docs + "tiny.png"), Load(docs + "again.png")), 0);
}

// ---- SDL under Xvfb gives the headless pictures ----

// scripts/run, the way a user starts the viewer, shows through SDL on the
// X display what the headless run composes: the page, the side pane and a
// menu in each screen shape.
TEST_F(SessionTest, XvfbScreenshotsEqualTheHeadlessShots) {
  testsupport::VirtualDisplay display;
  if (!display.Ready()) GTEST_SKIP() << "Xvfb cannot start";
  const std::string fixture = Document("shown.pdf", 3);
  const std::string run = ShellQuote(testsupport::SourceDir() + "/scripts/run");
  struct Screen {
    const char* name;
    const char* option;
    int paneX, paneY, fileX, fileY;  // the Pane and File buttons
  };
  const Screen screens[] = {{"portrait", "--portrait", kColumnX, ColumnButtonY(5), kColumnX,
                             ColumnButtonY(0)},
                            {"landscape", "--landscape", 5 * kUnit + kUnit / 2, 240 - kUnit / 2,
                             kUnit / 2, 240 - kUnit / 2}};
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    const std::string name = std::string("xvfb_") + screen.name;
    auto body = [&](const std::string& suffix) {
      auto tap = [](int x, int y) {
        return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
      };
      return "wait 5200\nctrl NEXT\nwait 300\nshot " + dir_ + "/" + name + "_page" + suffix +
             ".png\n" + tap(screen.paneX, screen.paneY) + "wait 300\nshot " + dir_ + "/" + name +
             "_pane" + suffix + ".png\n" + tap(screen.paneX, screen.paneY) +
             tap(screen.fileX, screen.fileY) + "wait 300\nshot " + dir_ + "/" + name + "_menu" +
             suffix + ".png\nkey ESCAPE\n";
    };
    fs::remove(registry_);
    const std::string headlessScript = Script(name + "_h", body("_headless"));
    const testsupport::Ran headless = testsupport::RunCaptured(
        "cd " + ShellQuote(dir_ + "/docs") + " && " + Env(headlessScript) +
            "LUMENO_BUILD_DIR=" + ShellQuote(testsupport::BuildDir()) + " " + run + " " +
            screen.option + " " + ShellQuote(fixture),
        dir_);
    ASSERT_EQ(headless.status, 0) << headless.out << headless.err;
    fs::remove(registry_);
    const std::string sdlScript = Script(name + "_s", body("_sdl"));
    const testsupport::Ran sdl = testsupport::RunCaptured(
        "cd " + ShellQuote(dir_ + "/docs") + " && " +
            Env(sdlScript, "LUMENO_HOST=sdl DISPLAY=" + display.Name() + " SDL_VIDEODRIVER=x11") +
            "LUMENO_BUILD_DIR=" + ShellQuote(testsupport::BuildDir()) + " " + run + " " +
            screen.option + " " + ShellQuote(fixture),
        dir_);
    ASSERT_EQ(sdl.status, 0) << sdl.out << sdl.err;
    for (const char* shot : {"_page", "_pane", "_menu"}) {
      SCOPED_TRACE(shot);
      const Picture a = Load(dir_ + "/" + name + shot + "_headless.png");
      const Picture b = Load(dir_ + "/" + name + shot + "_sdl.png");
      EXPECT_EQ(a.width, std::string(screen.name) == "portrait" ? 240 : 320);
      EXPECT_EQ(CountDifferent(a, b), 0);
      fs::copy_file(dir_ + "/" + name + shot + "_sdl.png",
                    testsupport::PicturePath("lumeno_" + name + shot),
                    fs::copy_options::overwrite_existing);
    }
    // The pane and the menu changed the picture.
    EXPECT_GT(CountDifferent(Load(dir_ + "/" + name + "_page_sdl.png"),
                             Load(dir_ + "/" + name + "_pane_sdl.png")),
              1000);
    EXPECT_GT(CountDifferent(Load(dir_ + "/" + name + "_page_sdl.png"),
                             Load(dir_ + "/" + name + "_menu_sdl.png")),
              200);
  }
}

// About and Font Info shown through SDL on an X display equal the headless
// pictures.
TEST_F(SessionTest, XvfbAboutAndFontInfoEqualTheHeadlessShots) {
  testsupport::VirtualDisplay display;
  if (!display.Ready()) GTEST_SKIP() << "Xvfb cannot start";
  const std::string fixture = LockedInfoDocument(dir_ + "/docs");
  if (fixture.empty()) GTEST_SKIP() << "qpdf or a TrueType file missing";
  const std::string run = ShellQuote(testsupport::SourceDir() + "/scripts/run");
  auto body = [&](const std::string& suffix) {
    return "wait 5200\ntype user\nkey RETURN\nwait 500\n" + MenuEntry(kHelpButton, 1) + "shot " +
           dir_ + "/about" + suffix + ".png\nkey ESCAPE\nwait 300\n" + MenuEntry(kInfoButton, 0) +
           "shot " + dir_ + "/font_info" + suffix + ".png\nkey ESCAPE\n";
  };
  for (const char* host : {"headless", "sdl"}) {
    SCOPED_TRACE(host);
    const bool sdl = std::string(host) == "sdl";
    fs::remove(registry_);
    const std::string script =
        Script(std::string("xvfb_info_") + host, body(std::string("_") + host));
    const testsupport::Ran ran = testsupport::RunCaptured(
        "cd " + ShellQuote(dir_ + "/docs") + " && " +
            Env(script, sdl ? "LUMENO_HOST=sdl DISPLAY=" + display.Name() +
                                  " SDL_VIDEODRIVER=x11"
                            : "") +
            "LUMENO_BUILD_DIR=" + ShellQuote(testsupport::BuildDir()) + " " + run + " --portrait " +
            ShellQuote(fixture),
        dir_);
    ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  }
  for (const char* shot : {"about", "font_info"}) {
    SCOPED_TRACE(shot);
    const Picture a = Load(dir_ + "/" + shot + "_headless.png");
    const Picture b = Load(dir_ + "/" + shot + "_sdl.png");
    EXPECT_EQ(a.width, kScreenWidth);
    EXPECT_EQ(CountDifferent(a, b), 0);
    fs::copy_file(dir_ + "/" + shot + "_sdl.png",
                  testsupport::PicturePath(std::string("lumeno_xvfb_") + shot),
                  fs::copy_options::overwrite_existing);
  }
}


// ---- real X input, message boxes and private scripted runs under Xvfb ----

// The host window of the program on the display, found by xdotool.
std::string XWindow(const testsupport::VirtualDisplay& display) {
  std::string out;
  testsupport::RunCommand("DISPLAY=" + display.Name() +
                              " timeout 60 xdotool search --sync --onlyvisible --name Lumeno 2>/dev/null"
                              " | head -n 1",
                          &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Runs xdotool with real input through the X server (XTEST) into the window,
// once the window has the focus.
void XInput(const testsupport::VirtualDisplay& display, const std::string& window,
            const std::string& actions) {
  testsupport::RunCommand("DISPLAY=" + display.Name() + " timeout 60 xdotool windowfocus --sync " +
                              window + " " + actions + " >/dev/null 2>&1",
                          nullptr);
}

class XSessionTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (IsSkipped()) return;
    if (!testsupport::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is missing";
    display_ = std::make_unique<testsupport::VirtualDisplay>();
    if (!display_->Ready()) GTEST_SKIP() << "Xvfb cannot start";
  }
  // SDL runs keep leak detection on (SDL's own leaks are suppressed by name).
  std::string Sdl() const {
    return "LUMENO_HOST=sdl DISPLAY=" + display_->Name() + " SDL_VIDEODRIVER=x11";
  }
  // The same script headless and through SDL; both outputs.
  std::pair<testsupport::Ran, testsupport::Ran> Both(const std::string& name,
                                                     const std::string& body,
                                                     const char* argument) {
    fs::remove(registry_);
    auto script = [&](const std::string& suffix) {
      std::string text = body;
      for (std::size_t at = text.find("@"); at != std::string::npos; at = text.find("@", at))
        text.replace(at, 1, dir_ + "/" + name + suffix + "_");
      return Script(name + suffix, text);
    };
    const testsupport::Ran headless = Run(script("_headless"), argument);
    fs::remove(registry_);
    const testsupport::Ran sdl = Run(script("_sdl"), argument, "", Sdl());
    return {headless, sdl};
  }
  std::unique_ptr<testsupport::VirtualDisplay> display_;
};

// Message boxes are drawn on the virtual screen: through SDL as headless,
// answered by a tap and by Enter.
TEST_F(XSessionTest, MessageBoxesOnTheScreenAnsweredByTapAndEnter) {
  const std::string rc4 = testsupport::CorpusFile("pdfminer__rc4-40.pdf");
  struct Case {
    std::string name;
    std::string argument;
    std::string before;  // up to the box
    std::string box;     // the line printed once answered
  };
  std::vector<Case> cases = {{"missing", "missing.pdf", "wait 5200\n",
                              "box: Cannot open the file | No such file -> 1"}};
  // The password frame's OK with no password: the password is wrong.
  if (!rc4.empty())
    cases.push_back({"password", rc4, "wait 5200\nkey RETURN\nwait 300\n",
                     "box: Error | Password is incorrect. -> 1"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // First the box is shot and answered by Enter (headless), to find its
    // OK button in the picture; then both runs answer it by a tap there.
    const auto first = Both(c.name + "_enter", c.before + "shot @box.png\nkey RETURN\nwait 300\nkey ESCAPE\nstate\n",
                            c.argument.c_str());
    ASSERT_EQ(first.first.status, 0) << first.first.out << first.first.err;
    ASSERT_EQ(first.second.status, 0) << first.second.out << first.second.err;
    for (const testsupport::Ran* ran : {&first.first, &first.second})
      EXPECT_NE(ran->out.find(c.box), std::string::npos) << ran->out;
    const Picture headless = Load(dir_ + "/" + c.name + "_enter_headless_box.png");
    const Picture sdl = Load(dir_ + "/" + c.name + "_enter_sdl_box.png");
    EXPECT_EQ(CountDifferent(headless, sdl), 0);
    fs::copy_file(dir_ + "/" + c.name + "_enter_sdl_box.png",
                  testsupport::PicturePath("lumeno_box_" + c.name), fs::copy_options::overwrite_existing);
    // The OK button: up the middle column from above the toolbar row, past
    // the box's bottom edge, the next dark row is the button's.
    const std::uint32_t frame = 0x000000;
    int y = headless.height - 2 * kUnit;
    while (y > 0 && headless.At(headless.width / 2, y) != frame) --y;
    --y;
    while (y > 0 && headless.At(headless.width / 2, y) != frame) --y;
    ASSERT_GT(y, 40);
    const std::string tap =
        "tap " + std::to_string(headless.width / 2) + " " + std::to_string(y - 8) + "\n";
    const auto second = Both(c.name + "_tap", c.before + tap + "wait 300\nkey ESCAPE\nstate\n",
                             c.argument.c_str());
    for (const testsupport::Ran* ran : {&second.first, &second.second}) {
      EXPECT_EQ(ran->status, 0) << ran->out << ran->err;
      EXPECT_NE(ran->out.find(c.box), std::string::npos) << ran->out;
      EXPECT_NE(ran->out.find("state: title=\"Lumeno2 \""), std::string::npos) << ran->out;
    }
  }
}

// Typed with real X key events into the zoom field of the running viewer,
// and read back; the same through the headless script.
TEST_F(XSessionTest, KeysTypedThroughXReachAnEditField) {
  const std::string fixture = Document("typing.pdf", 1);
  const std::string tapZoom = "tap 128 312\nkey END\n";
  const std::string typed = "a.b%+-/_";
  const testsupport::Ran headless =
      Run(Script("typed_h", "wait 5200\n" + tapZoom + "type " + typed + "\nstate\n"), fixture.c_str());
  ASSERT_EQ(headless.status, 0) << headless.out << headless.err;
  EXPECT_NE(headless.out.find("zoom=\"100%" + typed + "\""), std::string::npos) << headless.out;

  struct Case {
    std::string text;    // what xdotool types
    std::string shown;   // what the field then holds after "100%"
    std::string layout;  // the X keyboard's layout for it (empty: as it is)
  };
  // A character that the keyboard's layout lacks is typed by xdotool through
  // a key it binds for a moment and unbinds again, which a slow program
  // reads after the unbinding (nothing then): French has é on a key of its own.
  // The layout's change reaches xdotool through the X server; on a machine
  // under load a run whose key came before the program could read it is
  // tried again, in a new run, up to three times.
  // A character outside the Basic Multilingual Plane has no key in any
  // layout: xdotool binds one for it the same way.
  const Case cases[] = {{typed, typed, ""}, {"\u00e9", "\u00e9", "fr"},
                        {"A\U0001F600B\U0001D11EC", "A\U0001F600B\U0001D11EC", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (!c.layout.empty()) {
      ASSERT_EQ(testsupport::RunCommand("setxkbmap -display " + display_->Name() + " " + c.layout +
                                            " >/dev/null 2>&1",
                                        nullptr, testsupport::kToolSeconds),
                0);
    }
    const std::string shown = "zoom=\"100%" + c.shown + "\"";
    const bool onKeys = c.layout.empty() &&
                        std::all_of(c.text.begin(), c.text.end(),
                                    [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    const int attempts = onKeys ? 1 : 3;
    std::string last;
    bool arrived = false;
    for (int attempt = 0; attempt < attempts && !arrived; ++attempt) {
      fs::remove(registry_);
      const std::string out = dir_ + "/typing.out";
      fs::remove(out);
      fs::remove(out + ".status");
      // The run holds (real time, bounded) until the field shows the text:
      // the X input comes when it comes.
      const std::string script =
          Script("typed_x", "wait 5200\n" + tapZoom + "state\nuntil 30000 " + shown + "\nstate\n");
      const std::string command =
          "cd " + ShellQuote(dir_ + "/docs") + " && (" + Env(script, Sdl()) +
          ShellQuote(Program()) + " " + ShellQuote(fixture) + " >" + ShellQuote(out) +
          " 2>&1; echo $? >" + ShellQuote(out + ".status") + ") >/dev/null 2>&1";
      Background(command);
      ASSERT_TRUE(WaitFor(out, "state:")) << Read(out);
      const std::string window = XWindow(*display_);
      ASSERT_FALSE(window.empty());
      XInput(*display_, window, "type --delay 60 " + ShellQuote(c.text));
      ASSERT_TRUE(WaitFor(out + ".status", "\n", 120)) << Read(out);
      EXPECT_EQ(Read(out + ".status"), "0\n") << Read(out);
      last = Read(out);
      const std::vector<std::string> states = Lines(last, "state:");
      ASSERT_EQ(states.size(), 2u) << last;
      arrived = states[1].find(shown) != std::string::npos;
    }
    EXPECT_TRUE(arrived) << last;
  }
}

// The wheel through real X input scrolls the page as the headless script's
// wheel does, and back; a page that fits has no bar and does not move.
TEST_F(XSessionTest, WheelThroughXScrollsThePage) {
  // A tall page with its drawing at the top, so that scrolling moves it.
  const std::string tall = Document("tall.pdf", 1, "[0 -550 200 150]");
  // Headless first: where three notches towards the user take the page.
  const testsupport::Ran headless =
      Run(Script("wheel_h", "wait 5200\nwheel 100 150 -3\nwait 300\nstate\nshot " + dir_ +
                                "/wheel_headless.png\nwheel 100 150 3\nwait 300\nshot " + dir_ +
                                "/wheel_back.png\n"),
          tall.c_str());
  ASSERT_EQ(headless.status, 0) << headless.out << headless.err;
  const std::vector<std::string> scrolled = Lines(headless.out, "state:");
  ASSERT_EQ(scrolled.size(), 1u) << headless.out;
  const std::size_t at = scrolled[0].find(" scroll=");
  ASSERT_NE(at, std::string::npos) << scrolled[0];
  const std::string scroll = scrolled[0].substr(at + 1);
  EXPECT_NE(scroll, "scroll=0,0");

  // Through SDL the run holds until the X input has scrolled the page as far.
  fs::remove(registry_);
  const std::string out = dir_ + "/wheel.out";
  const std::string script =
      Script("wheel_x", "wait 5200\nshot " + dir_ + "/wheel_before.png\nstate\nuntil 60000 " +
                            scroll + "\nwait 300\nshot " + dir_ + "/wheel_sdl.png\n");
  const std::string command = "cd " + ShellQuote(dir_ + "/docs") + " && (" + Env(script, Sdl()) +
                              ShellQuote(Program()) + " " + ShellQuote(tall) + " >" + ShellQuote(out) +
                              " 2>&1; echo $? >" + ShellQuote(out + ".status") + ") >/dev/null 2>&1";
  Background(command);
  ASSERT_TRUE(WaitFor(out, "state:")) << Read(out);
  const std::string window = XWindow(*display_);
  ASSERT_FALSE(window.empty());
  // Three notches towards the user (button 5), the pointer over the page.
  XInput(*display_, window,
         "mousemove --sync --window " + window + " 200 300 click --repeat 3 --delay 80 5");
  ASSERT_TRUE(WaitFor(out + ".status", "\n", 120)) << Read(out);
  EXPECT_EQ(Read(out + ".status"), "0\n") << Read(out);
  EXPECT_EQ(Read(out).find("until: timed out"), std::string::npos) << Read(out);
  const Picture before = Load(dir_ + "/wheel_before.png");
  const Picture sdl = Load(dir_ + "/wheel_sdl.png");
  EXPECT_GT(CountDifferent(before, sdl), 500);
  EXPECT_EQ(CountDifferent(sdl, Load(dir_ + "/wheel_headless.png")), 0);
  EXPECT_EQ(CountDifferent(before, Load(dir_ + "/wheel_back.png")), 0);
  fs::copy_file(dir_ + "/wheel_sdl.png", testsupport::PicturePath("lumeno_wheel"),
                fs::copy_options::overwrite_existing);
  // A page that fits: the wheel changes nothing.
  const std::string small = Document("small.pdf", 1);
  const testsupport::Ran fits = Run(
      Script("wheel_fits", "wait 5200\nshot " + dir_ + "/fits_a.png\nwheel 100 150 -3\nwait 300\nshot " +
                               dir_ + "/fits_b.png\n"),
      small.c_str());
  ASSERT_EQ(fits.status, 0) << fits.out;
  EXPECT_EQ(CountDifferent(Load(dir_ + "/fits_a.png"), Load(dir_ + "/fits_b.png")), 0);
}

// Font Info and Security Info in landscape, where they are taller than the
// work area: each is cut to it, below the task bar, and closed by a tap on
// its close box. Headless with the scripted taps; through SDL under Xvfb
// with real clicks (xdotool) on the close box while the run holds until the
// dialog has gone; the pictures are the same.
TEST_F(XSessionTest, InfoDialogsInLandscapeCloseByTheirBoxThroughX) {
  const std::string file = Document("info.pdf", 1);
  // Landscape: Info is the second button of the bottom row; Font Info its
  // first entry, Security Info its third. Both dialogs are 222 wide and
  // cut to the 214 pixels of the work area: centred across, at its top.
  const std::string info = "tap 24 232\n";
  const std::string fontInfo = info + "key DOWN\nkey RETURN\nwait 300\n";
  const std::string securityInfo = info + "key DOWN\nkey DOWN\nkey DOWN\nkey RETURN\nwait 300\n";
  const int closeX = 49 + 222 - 1 - 12, closeY = 26 + 1 + 12;
  const std::string close =
      "tap " + std::to_string(closeX) + " " + std::to_string(closeY) + "\nwait 300\n";
  auto body = [&](const std::string& suffix, const std::string& closing) {
    return "wait 5200\n" + fontInfo + "view\nshot " + dir_ + "/font_info" + suffix + ".png\n" +
           closing + "view\n" + securityInfo + "view\nshot " + dir_ + "/security_info" + suffix +
           ".png\n" + closing + "view\n";
  };
  const std::string landscape = "LUMENO_SCREEN=320x240";
  const testsupport::Ran headless =
      Run(Script("landscape_info_headless", body("_headless", close)), file.c_str(), "", landscape);
  ASSERT_EQ(headless.status, 0) << headless.out << headless.err;
  ExpectInOrder(headless.out, {"dialog=\"Font Info\"", "dialog=\"\"", "dialog=\"Security Info\"",
                               "dialog=\"\"", "exit: 0"});

  fs::remove(registry_);
  const std::string out = dir_ + "/landscape_info.out";
  const std::string script =
      Script("landscape_info_sdl", body("_sdl", "until 60000 dialog=\"\"\nwait 300\n"));
  const std::string command = "cd " + ShellQuote(dir_ + "/docs") + " && (" +
                              Env(script, Sdl() + " " + landscape) + ShellQuote(Program()) + " " +
                              ShellQuote(file) + " >" + ShellQuote(out) + " 2>&1; echo $? >" +
                              ShellQuote(out + ".status") + ") >/dev/null 2>&1";
  Background(command);
  for (const char* shot : {"font_info_sdl.png", "security_info_sdl.png"}) {
    SCOPED_TRACE(shot);
    ASSERT_TRUE(WaitFor(out, shot)) << Read(out);
    const std::string window = XWindow(*display_);
    ASSERT_FALSE(window.empty());
    // The host window shows the screen at twice its size.
    XInput(*display_, window,
           "mousemove --window " + window + " " + std::to_string(2 * closeX + 1) + " " +
               std::to_string(2 * closeY + 1) + " click 1");
  }
  ASSERT_TRUE(WaitFor(out + ".status", "\n", 120)) << Read(out);
  EXPECT_EQ(Read(out + ".status"), "0\n") << Read(out);
  EXPECT_EQ(Read(out).find("until: timed out"), std::string::npos) << Read(out);
  ExpectInOrder(Read(out), {"dialog=\"Font Info\"", "dialog=\"\"", "dialog=\"Security Info\"",
                            "dialog=\"\"", "exit: 0"});
  for (const char* shot : {"font_info", "security_info"}) {
    SCOPED_TRACE(shot);
    const Picture a = Load(dir_ + "/" + shot + "_headless.png");
    const Picture b = Load(dir_ + "/" + shot + "_sdl.png");
    EXPECT_EQ(a.width, 320);
    EXPECT_EQ(a.height, 240);
    EXPECT_EQ(CountDifferent(a, b), 0);
    fs::copy_file(dir_ + "/" + shot + "_sdl.png",
                  testsupport::PicturePath(std::string("lumeno_xvfb_landscape_") + shot),
                  fs::copy_options::overwrite_existing);
  }
}

// The commands driven by real X input in a viewer started the way a user
// starts it (scripts/run): the password of an encrypted file, punctuation
// included, typed into its dialog; a tap on a link; "50%" typed in the zoom
// field; 200% from the Zoom menu; a drag that pans; Find with its
// highlights, and again with "Fox" typed with Shift over the last word; Go
// To Page. One run headless with the scripted input, one
// through SDL under Xvfb where xdotool gives the same input step by step.
// The SDL run holds at each step until its state shows what the headless
// step ended with, then takes its shot: each shot and each state equals the
// headless one.
TEST_F(XSessionTest, CommandsByRealXInputEqualTheHeadlessRun) {
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf is missing";
  // xdotool types through the keyboard's layout: the same one everywhere.
  ASSERT_EQ(testsupport::RunCommand("setxkbmap -display " + display_->Name() + " us >/dev/null 2>&1",
                                    nullptr, testsupport::kToolSeconds),
            0);
  const std::string password = "p@ss,word!;";
  const std::string plain =
      viewertest::WriteFile(dir_ + "/docs", "plain.pdf", viewertest::CommandsDocument());
  const std::string locked = dir_ + "/docs/locked.pdf";
  ASSERT_EQ(
      testsupport::RunCommand("qpdf --allow-weak-crypto --encrypt " + ShellQuote(password) +
                                  " owner 40 -- " + ShellQuote(plain) + " " + ShellQuote(locked),
                              nullptr),
      0);

  // Screen points of the portrait screen, and where xdotool puts them in the
  // host window (scale 2: the middle of the point's square).
  auto tap = [](int x, int y) {
    return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
  };
  auto at = [](int x, int y) {
    return "--window %w " + std::to_string(2 * x + 1) + " " + std::to_string(2 * y + 1);
  };
  // No --sync on the moves: xdotool then waits for the pointer to move,
  // seconds long when it is there already (a second tap on Tools). The X
  // server keeps the order of the moves and clicks anyway.
  auto xTap = [&](int x, int y) { return "mousemove " + at(x, y) + " click 1"; };
  const int toolsY = ColumnButtonY(3);
  struct Step {
    std::string name;
    std::string script;          // the headless run's input
    std::vector<std::string> x;  // the same through xdotool (%w: the window)
    std::string line, item;      // what the SDL run waits for: the headless value
  };
  std::string backs;
  for (int i = 0; i < 5; ++i) backs += "key BACK\n";
  // The drag brings the blue square (the link) into view, from a point
  // away from it to another.
  std::string drag = "mousemove " + at(170, 60) + " mousedown 1";
  for (int i = 1; i <= 5; ++i) drag += " mousemove " + at(170 - 22 * i, 60 + 44 * i);
  drag += " mouseup 1";
  const std::vector<Step> steps = {
      {"password_dialog", "", {}, "view:", "dialog"},
      {"password",
       "type " + password + "\nkey RETURN\n",
       {"type --delay 60 " + ShellQuote(password), "key Return"},
       "state:",
       "current"},
      {"link", tap(210, 96), {xTap(210, 96)}, "state:", "current"},
      {"home", "ctrl HOME\n", {"key ctrl+Home"}, "state:", "current"},
      {"zoom_field",
       tap(128, 312) + "key END\n" + backs + "type 50%\nkey RETURN\n",
       {xTap(128, 312), "key --delay 60 End BackSpace BackSpace BackSpace BackSpace BackSpace",
        "type --delay 60 50%", "key Return"},
       "view:",
       "zoom"},
      {"zoom_menu",
       tap(152, 312) + "key DOWN\nkey DOWN\nkey DOWN\nkey RETURN\n",
       {xTap(152, 312), "key --delay 60 Down Down Down Return"},
       "view:",
       "zoom"},
      {"pan", "drag 170 60 60 280 5\n", {drag}, "view:", "visible"},
      {"find_dialog",
       tap(kColumnX, toolsY) + "key DOWN\nkey DOWN\nkey RETURN\n",
       {xTap(kColumnX, toolsY), "key --delay 60 Down Down Return"},
       "view:",
       "dialog"},
      {"find",
       "type fox\nkey RETURN\n",
       {"type --delay 60 fox", "key Return"},
       "view:",
       "highlights"},
      // Find again: the field holds "fox", selected; "Fox" typed with Shift
      // replaces it.
      {"find_again",
       tap(kColumnX, toolsY) + "key DOWN\nkey DOWN\nkey RETURN\n",
       {xTap(kColumnX, toolsY), "key --delay 60 Down Down Return"},
       "view:",
       "field"},
      {"find_shift",
       "keydown SHIFT\nkey F F\nkeyup SHIFT\ntype ox\n",
       {"type --delay 60 Fox"},
       "view:",
       "field"},
      {"find_shift_enter", "key RETURN\n", {"key Return"}, "view:", "dialog"},
      {"go_to_dialog",
       tap(kColumnX, toolsY) + "key DOWN\nkey RETURN\n",
       {xTap(kColumnX, toolsY), "key --delay 60 Down Return"},
       "view:",
       "dialog"},
      {"go_to", "type 4\nkey RETURN\n", {"type 4", "key Return"}, "state:", "current"},
  };

  // Both runs start from the same settings: no splash (five seconds of the
  // real clock through SDL) and the text kept for Find.
  // (The settings file doubles the backslashes of a key's path.)
  const std::string key = "V\tHKEY_CURRENT_USER\\\\Software\\\\Kestu\\";
  const std::string settings =
      key + RegistryLine("Show Splash", "0") + key + RegistryLine("Enable Search", "1");
  const std::string run = "LUMENO_BUILD_DIR=" + ShellQuote(testsupport::BuildDir()) + " " +
                          ShellQuote(testsupport::SourceDir() + "/scripts/run") + " --portrait " +
                          ShellQuote(locked);
  const std::string cd = "cd " + ShellQuote(dir_ + "/docs") + " && ";
  const std::string runtime = "XDG_RUNTIME_DIR=" + ShellQuote(peer_);
  auto shotPath = [&](const std::string& host, const std::string& name) {
    return dir_ + "/" + host + "_" + name + ".png";
  };

  // Headless: each step's input, then what it shows.
  std::string headlessScript;
  for (const Step& step : steps)
    headlessScript += step.script + "state\nview\nshot " + shotPath("headless", step.name) + "\n";
  testsupport::WriteFileBytes(registry_, settings);
  const testsupport::Ran headless = testsupport::RunCaptured(
      cd + Env(Script("commands_headless", headlessScript), runtime) + run, dir_);
  ASSERT_EQ(headless.status, 0) << headless.out << headless.err;
  const std::vector<std::string> states = Lines(headless.out, "state:");
  const std::vector<std::string> views = Lines(headless.out, "view:");
  ASSERT_EQ(states.size(), steps.size()) << headless.out;
  ASSERT_EQ(views.size(), steps.size()) << headless.out;

  // The item " name=value" of a line, quotes included; a value without
  // quotes keeps the blank after it, so that "zoom=2" is not "zoom=2.5".
  auto item = [](const std::string& line, const std::string& name) {
    const std::size_t start = line.find(" " + name + "=");
    if (start == std::string::npos) return std::string();
    const std::size_t value = start + name.size() + 2;
    std::size_t end =
        line[value] == '"' ? line.find('"', value + 1) + 1 : line.find(' ', value) + 1;
    if (end == 0) end = line.size();
    return line.substr(start, end - start);
  };
  std::vector<std::string> conditions;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::string& line = steps[i].line == "state:" ? states[i] : views[i];
    conditions.push_back(item(line, steps[i].item));
    ASSERT_FALSE(conditions.back().empty()) << line;
    // Held until something new: else the shot could come before the input.
    if (i > 0) {
      const std::string& before = steps[i].line == "state:" ? states[i - 1] : views[i - 1];
      EXPECT_NE(item(before, steps[i].item), conditions.back()) << steps[i].name;
    }
  }
  // What the headless steps did.
  EXPECT_EQ(conditions[0], " dialog=\"Document is protected\"");
  EXPECT_EQ(conditions[1], " current=1/5 ");
  EXPECT_EQ(conditions[2], " current=3/5 ");
  EXPECT_EQ(conditions[4], " zoom=0.5 ");
  EXPECT_EQ(conditions[5], " zoom=2 ");
  EXPECT_EQ(conditions[6], " visible=298,41,224,278 ");
  EXPECT_EQ(conditions[8], " highlights=3 ");
  EXPECT_EQ(conditions[9], " field=\"fox\"");
  EXPECT_EQ(conditions[10], " field=\"Fox\"");
  EXPECT_EQ(conditions[11], " dialog=\"\"");
  EXPECT_EQ(conditions[12], " dialog=\"Go To Page\"");
  EXPECT_EQ(conditions[13], " current=4/5 ");

  // Through SDL: the run holds at each step until the X input has done it.
  std::string sdlScript;
  for (std::size_t i = 0; i < steps.size(); ++i)
    sdlScript += "until 60000" + conditions[i] + "\nstate\nview\nshot " +
                 shotPath("sdl", steps[i].name) + "\n";
  testsupport::WriteFileBytes(registry_, settings);
  const std::string out = dir_ + "/commands_sdl.out";
  Background(cd + "(" + Env(Script("commands_sdl", sdlScript), Sdl() + " " + runtime) + run +
             " >" + ShellQuote(out) + " 2>&1; echo $? >" + ShellQuote(out + ".status") +
             ") >/dev/null 2>&1");
  std::string window;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].name);
    if (!steps[i].x.empty()) {
      if (window.empty()) window = XWindow(*display_);
      ASSERT_FALSE(window.empty()) << Read(out);
      for (std::string action : steps[i].x) {
        for (std::size_t w = action.find("%w"); w != std::string::npos; w = action.find("%w"))
          action.replace(w, 2, window);
        XInput(*display_, window, action);
      }
    }
    ASSERT_TRUE(WaitFor(out, "shot: " + shotPath("sdl", steps[i].name))) << Read(out);
  }
  ASSERT_TRUE(WaitFor(out + ".status", "\n", 120)) << Read(out);
  const std::string sdl = Read(out);
  EXPECT_EQ(Read(out + ".status"), "0\n") << sdl;
  EXPECT_EQ(sdl.find("until: timed out"), std::string::npos) << sdl;
  EXPECT_EQ(Lines(sdl, "state:"), states) << sdl;
  EXPECT_EQ(Lines(sdl, "view:"), views) << sdl;
  // The password is kept nowhere.
  for (const std::string& text : {sdl, headless.out, Read(registry_)})
    EXPECT_EQ(text.find("word!"), std::string::npos) << text;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(
        CountDifferent(Load(shotPath("headless", step.name)), Load(shotPath("sdl", step.name))), 0);
    fs::copy_file(shotPath("sdl", step.name), testsupport::PicturePath("lumeno_x_" + step.name),
                  fs::copy_options::overwrite_existing);
  }
}

// The settings that keep the splash away (five seconds of the real clock
// through SDL).
std::string NoSplash() {
  return "V\tHKEY_CURRENT_USER\\\\Software\\\\Kestu\\" + RegistryLine("Show Splash", "0");
}

// A second start brings the viewer to the front while another window has
// the keyboard (here the X server's root, where no window manager hands it
// back): the viewer takes the keyboard, and keys typed through X, with no
// focus given by hand, reach it.
TEST_F(XSessionTest, HandOverGivesTheViewerTheKeyboard) {
  Document("first.pdf");
  Document("second.pdf", 4);
  testsupport::WriteFileBytes(registry_, NoSplash());
  const std::string out = dir_ + "/focus.out";
  const std::string shot = dir_ + "/focus_sdl.png";
  Background("cd " + ShellQuote(dir_ + "/docs") + " && (" +
             Env(Script("focus",
                        "until 60000 handovers=1\nstate\nuntil 60000 current=4/4\nstate\n"
                        "shot " +
                            shot + "\n"),
                 Sdl()) +
             ShellQuote(Program()) + " first.pdf >" + ShellQuote(out) + " 2>&1; echo $? >" +
             ShellQuote(out + ".status") + ") >/dev/null 2>&1");
  const std::string window = XWindow(*display_);
  ASSERT_FALSE(window.empty()) << Read(out);
  std::string root;
  testsupport::RunCommand("DISPLAY=" + display_->Name() +
                              " xwininfo -root | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p'",
                          &root, testsupport::kToolSeconds);
  while (!root.empty() && root.back() == '\n') root.pop_back();
  ASSERT_FALSE(root.empty());
  testsupport::RunCommand(
      "DISPLAY=" + display_->Name() + " xdotool windowfocus --sync " + root + " >/dev/null 2>&1",
      nullptr, testsupport::kToolSeconds);
  const testsupport::Ran second = Run(Script("second", "state\n"), "second.pdf");
  EXPECT_EQ(second.out, "exit: 0\n");
  ASSERT_TRUE(WaitFor(out, "handovers=1")) << Read(out);
  std::string focus;
  testsupport::RunCommand("DISPLAY=" + display_->Name() + " xdotool getwindowfocus", &focus,
                          testsupport::kToolSeconds);
  EXPECT_EQ(std::atol(focus.c_str()), std::atol(window.c_str())) << focus;
  // Typed as the user would, into whatever has the keyboard, the pointer
  // away from the window (the root would pass keys to the window under it).
  testsupport::RunCommand(
      "DISPLAY=" + display_->Name() + " xdotool mousemove 636 796 key ctrl+End >/dev/null 2>&1",
      nullptr, testsupport::kToolSeconds);
  ASSERT_TRUE(WaitFor(out + ".status", "\n", 120)) << Read(out);
  const std::string ran = Read(out);
  EXPECT_EQ(Read(out + ".status"), "0\n") << ran;
  EXPECT_EQ(ran.find("until: timed out"), std::string::npos) << ran;
  const std::vector<std::string> states = Lines(ran, "state:");
  ASSERT_EQ(states.size(), 2u) << ran;
  EXPECT_NE(states[1].find("title=\"Lumeno2 - second.pdf\" page=\"4 of 4\""), std::string::npos)
      << states[1];
  // What it shows is what the same steps show headless.
  const std::string headless = dir_ + "/focus_headless.png";
  testsupport::WriteFileBytes(registry_, NoSplash());
  const testsupport::Ran same =
      Run(Script("same", "ctrl END\nwait 300\nshot " + headless + "\n"), "second.pdf");
  ASSERT_EQ(same.status, 0) << same.out << same.err;
  EXPECT_EQ(CountDifferent(Load(headless), Load(shot)), 0);
  fs::copy_file(shot, testsupport::PicturePath("lumeno_x_handover_keys"),
                fs::copy_options::overwrite_existing);
}

// Through SDL too a termination signal ends the run the ordinary way, sent
// twice as kill of the program and of its group sends it: the bookmark added
// is in the file, the exit status 0.
TEST_F(XSessionTest, SignalEndsAnSdlRunTheOrdinaryWay) {
  Document("sdl.pdf", 4);
  testsupport::WriteFileBytes(registry_, NoSplash());
  std::string name;
  for (int i = 0; i < 30; ++i) name += "key BACK\n";
  const std::string script = "ctrl NEXT\nwait 300\n" + ColumnTap(3) +
                             "key DOWN\nkey DOWN\nkey DOWN\nkey RETURN\nwait 300\nkey END\n" +
                             name + "type through sdl\nkey RETURN\nwait 300\nstate\n" +
                             "until 60000 current=4/4\n";
  const std::string out = dir_ + "/sdl.out";
  const int pid = SpawnProgram(Script("sdl", script), "sdl.pdf", out, Sdl());
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitFor(out, "bookmarks=1")) << Read(out);
  Kill("kill -TERM " + std::to_string(pid) + "; kill -TERM " + std::to_string(pid));
  ASSERT_TRUE(WaitFor(out + ".status", "\n")) << Read(out);
  const std::string ran = Read(out);
  EXPECT_EQ(Read(out + ".status"), "0\n") << ran;
  EXPECT_NE(ran.find("exit: 0\n"), std::string::npos) << ran;
  EXPECT_EQ(ran.find("until: timed out"), std::string::npos) << ran;
  const testsupport::Ran next = Run(Script("next", ColumnTap(5) + "wait 300\npane\n"), "sdl.pdf");
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_NE(next.out.find("through sdl@"), std::string::npos) << next.out;
}

// A window manager may give the host window another size than the one it
// asked for: the picture is fitted into it, centred between borders, and
// taps go back through the same fit. A tap on Next turns the page, a tap on
// the border beside the picture touches nothing, at a larger size and at a
// smaller one.
TEST_F(XSessionTest, ResizedHostWindowTapsHitWhatTheyShow) {
  Document("pages.pdf", 4);
  testsupport::WriteFileBytes(registry_, NoSplash());
  const std::string out = dir_ + "/resize.out";
  const std::string wide = dir_ + "/resize_wide_sdl.png";
  const std::string small = dir_ + "/resize_small_sdl.png";
  Background("cd " + ShellQuote(dir_ + "/docs") + " && (" +
             Env(Script("resize", "state\nuntil 60000 current=2/4\nstate\nshot " + wide +
                                      "\nuntil 60000 current=3/4\nstate\n"
                                      "until 60000 current=4/4\nstate\nshot " +
                                      small + "\n"),
                 Sdl()) +
             ShellQuote(Program()) + " pages.pdf >" + ShellQuote(out) + " 2>&1; echo $? >" +
             ShellQuote(out + ".status") + ") >/dev/null 2>&1");
  const std::string window = XWindow(*display_);
  ASSERT_FALSE(window.empty()) << Read(out);
  // Taps while the first page renders are not for it: the viewer waits
  // for input first.
  ASSERT_TRUE(WaitFor(out, "state:")) << Read(out);
  const std::string x = "DISPLAY=" + display_->Name() + " xdotool ";
  auto tap = [&](int wx, int wy) {
    testsupport::RunCommand(x + "mousemove --window " + window + " " + std::to_string(wx) + " " +
                                std::to_string(wy) + " click 1 >/dev/null 2>&1",
                            nullptr, testsupport::kToolSeconds);
  };
  // The Next button's middle on the screen, and where a screen point lies in
  // a window of that size: the picture fitted (whole multiples while they
  // fit), centred.
  constexpr int kNextX = 5 * kUnit + kUnit / 2, kNextY = 320 - kUnit / 2;
  auto at = [](int w, int h, int sx, int sy) {
    double k = std::min(w / 240.0, h / 320.0);
    if (k >= 1.0) k = std::floor(k);
    const int pw = int(240 * k), ph = int(320 * k);
    return std::make_pair((w - pw) / 2 + (2 * sx + 1) * pw / 480,
                          (h - ph) / 2 + (2 * sy + 1) * ph / 640);
  };
  // Wider and taller than asked (480 x 640): a scale of 2 between borders.
  testsupport::RunCommand(x + "windowsize --sync " + window + " 560 700 >/dev/null 2>&1", nullptr,
                          testsupport::kToolSeconds);
  auto next = at(560, 700, kNextX, kNextY);
  tap(next.first, next.second);
  ASSERT_TRUE(WaitFor(out, "shot: " + wide)) << Read(out);
  // The left border beside the First button: nothing.
  tap(20, next.second);
  tap(next.first, next.second);
  ASSERT_TRUE(WaitFor(out, "current=3/4")) << Read(out);
  // Smaller than the screen: the picture shrinks to fit.
  testsupport::RunCommand(x + "windowsize --sync " + window + " 300 260 >/dev/null 2>&1", nullptr,
                          testsupport::kToolSeconds);
  next = at(300, 260, kNextX, kNextY);
  tap(next.first, next.second);
  ASSERT_TRUE(WaitFor(out + ".status", "\n", 120)) << Read(out);
  const std::string ran = Read(out);
  EXPECT_EQ(Read(out + ".status"), "0\n") << ran;
  EXPECT_EQ(ran.find("until: timed out"), std::string::npos) << ran;
  EXPECT_EQ(Lines(ran, "state:").size(), 4u) << ran;
  // At a whole scale the picture is the headless screen, pixel for pixel.
  const std::string headless = dir_ + "/resize_headless.png";
  testsupport::WriteFileBytes(registry_, NoSplash());
  const testsupport::Ran same =
      Run(Script("same", "ctrl NEXT\nwait 300\nshot " + headless + "\n"), "pages.pdf");
  ASSERT_EQ(same.status, 0) << same.out << same.err;
  EXPECT_EQ(CountDifferent(Load(headless), Load(wide)), 0);
  fs::copy_file(wide, testsupport::PicturePath("lumeno_x_resized_wide"),
                fs::copy_options::overwrite_existing);
  fs::copy_file(small, testsupport::PicturePath("lumeno_x_resized_small"),
                fs::copy_options::overwrite_existing);
}

// A scripted run while the user's viewer is open (both without a named
// meeting place) keeps to itself: it runs all its steps and ends, and the
// viewer is left as it was.
TEST_F(XSessionTest, ScriptedRunBesideAnOpenViewerRunsAllItsSteps) {
  const std::string first = Document("open.pdf");
  const std::string second = Document("scripted.pdf");
  // The user's runtime directory, where the viewer's meeting place goes: a
  // socket's path must be short.
  char runtimeName[] = "/tmp/lumeno-run-XXXXXX";
  ASSERT_NE(mkdtemp(runtimeName), nullptr);
  const std::string runtime = runtimeName;
  struct Cleanup {
    std::string path;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } cleanup{runtime};
  const std::string common = "env -u LUMENO_PEER_DIR XDG_RUNTIME_DIR=" + ShellQuote(runtime) +
                             " LUMENO_REGISTRY=" + ShellQuote(registry_) + " ";
  // The user's viewer, on the screen until it is closed.
  const std::string viewerOut = dir_ + "/viewer.out";
  testsupport::BackgroundCommand& viewer =
      Background("cd " + ShellQuote(dir_ + "/docs") + " && exec " + common + "DISPLAY=" +
                 display_->Name() + " SDL_VIDEODRIVER=x11 " + ShellQuote(Program()) + " " +
                 ShellQuote(first) + " >" + ShellQuote(viewerOut) + " 2>&1");
  ASSERT_FALSE(XWindow(*display_).empty()) << Read(viewerOut);
  // It listens at the default meeting place (soon after its window shows).
  auto listening = [&] {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(runtime + "/lumeno", ec))
      if (entry.path().extension() == ".sock") return true;
    return false;
  };
  for (int i = 0; i < 60 * 20 && !listening(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(listening()) << Read(viewerOut);
  const testsupport::Ran scripted = testsupport::RunCaptured(
      "cd " + ShellQuote(dir_ + "/docs") + " && " + common + "LUMENO_SCRIPT=" +
          ShellQuote(Script("private", "wait 5000\nstate\nctrl END\nstate\n")) + " " +
          ShellQuote(Program()) + " " + ShellQuote(second),
      dir_);
  // The viewer is still there: the scripted run handed nothing over to it.
  EXPECT_FALSE(viewer.Ended());
  viewer.Stop();
  EXPECT_EQ(scripted.status, 0) << scripted.out << scripted.err;
  const std::vector<std::string> states = Lines(scripted.out, "state:");
  ASSERT_EQ(states.size(), 2u) << scripted.out;
  EXPECT_NE(states[1].find("title=\"Lumeno2 - scripted.pdf\" page=\"3 of 3\""), std::string::npos)
      << states[1];
  EXPECT_EQ(scripted.err, "");
  EXPECT_EQ(Read(viewerOut), "");
}

}  // namespace
