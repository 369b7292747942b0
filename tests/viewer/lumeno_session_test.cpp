// The viewer program itself, run headless by scripts: a table of sessions
// (start with a file, without one, bad inputs, a resize) checked by their
// output and pictures, the page area against pdfprobe's render, recent
// files across runs, two copies handing files over, a killed run, and the
// same scripts through SDL under Xvfb giving the same pictures.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/registry_codec.h"
#include "tests/support/page_render.h"
#include "tests/support/test_support.h"
#include "tests/tools/virtual_display.h"
#include "tests/viewer/viewer_test_util.h"

namespace {

namespace fs = std::filesystem;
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

std::string Program() { return testsupport::BuildDir() + "/tools/lumeno"; }

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture Load(const std::string& path) {
  Picture p;
  EXPECT_TRUE(testsupport::ReadRgbPng(path, &p.width, &p.height, &p.pixels)) << path;
  return p;
}

int CountDifferent(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int n = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

// The lines of an output that start with a prefix.
std::vector<std::string> Lines(const std::string& out, const std::string& prefix) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(Program())) GTEST_SKIP() << "lumeno is not built";
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::canonical(testsupport::ScratchDir(std::string("lumeno_session/") + info->name()))
               .string();
    registry_ = dir_ + "/registry";
    // The copies meet at a socket, whose path must be short.
    char peer[] = "/tmp/lumeno-peer-XXXXXX";
    ASSERT_NE(mkdtemp(peer), nullptr);
    peer_ = peer;
    fs::create_directory(dir_ + "/docs");
  }
  void TearDown() override {
    if (!peer_.empty()) {
      std::error_code ec;
      fs::remove_all(peer_, ec);
    }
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

  // Runs the program to its end; the argument is left out when null.
  testsupport::Ran Run(const std::string& script, const char* argument,
                       const std::string& cwd = "", const std::string& extra = "") {
    std::string command = "cd " + ShellQuote(cwd.empty() ? dir_ + "/docs" : cwd) + " && " +
                          Env(script, extra) + ShellQuote(Program());
    if (argument != nullptr) command += " " + ShellQuote(argument);
    return testsupport::RunCaptured(command, dir_);
  }

  // Starts the program in the background; its output goes to `out` and its
  // exit status to `out`.status. Answers the program's process id.
  int Spawn(const std::string& script, const char* argument, const std::string& out) {
    std::string command = "cd " + ShellQuote(dir_ + "/docs") + " && (" + Env(script) +
                          ShellQuote(Program());
    if (argument != nullptr) command += " " + ShellQuote(argument);
    command += " >" + ShellQuote(out) + " 2>&1; echo $? >" + ShellQuote(out + ".status") +
               ") >/dev/null 2>&1 & echo $!";
    std::string pid;
    testsupport::RunCommand(command, &pid);
    return std::atoi(pid.c_str());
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

  std::string dir_;
  std::string registry_;
  std::string peer_;
};

// ---- sessions in a table ----

TEST_F(SessionTest, SessionsTable) {
  const std::string fixture = Document("fixture.pdf", 3);
  const std::string damaged = viewertest::WriteFile(dir_ + "/docs", "damaged.pdf", "%PDF-1.4\nno\n");
  const std::string huge = Document("huge.pdf", 1, "[0 0 200000 200000]");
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
      {"missing file", "missing.pdf", "wait 5000\nstate\n",
       {"box: Cannot open the file | No such file -> 1", "state: title=\"Lumeno2 \"", "exit: 0"},
       ""},
      {"damaged file", damaged, "wait 5000\nstate\n",
       {"box: Cannot open the file | This file may be corrupted\\n", "state: title=\"Lumeno2 \"",
        "exit: 0"},
       ""},
      {"page too large", huge, "wait 5000\nstate\n",
       {"box: Lumeno | The page is too large to be shown at this zoom. -> 1",
        "state: title=\"Lumeno2 - huge.pdf\"", "exit: 0"},
       ""},
      {"resize", fixture, "wait 5000\nresize 200 250\nshot resized.png\nstate\n",
       {"shot: resized.png", "state: title=\"Lumeno2 - fixture.pdf\" page=\"1 of 3\"", "exit: 0"},
       "resized.png"},
  };
  if (!xref.empty())
    rows.push_back({"cross-reference stream", xref, "wait 5000\nstate\n",
                    {"box: Cannot open the file | This file keeps its cross-reference in a stream,\\nwhich is not supported -> 1",
                     "state: title=\"Lumeno2 \"", "exit: 0"},
                    ""});
  if (!aes.empty())
    rows.push_back({"unsupported encryption", aes, "wait 5000\nstate\n",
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
    if (!expectsBox) EXPECT_TRUE(Lines(ran.out, "box:").empty()) << ran.out;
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

// The lines of a session's expected output, in order.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  for (const std::string& line : lines) {
    const std::size_t found = out.find(line, at);
    EXPECT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << out;
    if (found != std::string::npos) at = found + line.size();
  }
}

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
      {"three wrong",
       "type hotel\nkey RETURN\ntype h\xC3\xB4tel!\nkey RETURN\ntype H\xC3\xB4TEL\nkey RETURN\n"
       "wait 5000\nstate\n",
       {wrong, wrong, wrong, "state: title=\"Lumeno2 \" page=\"0 of 0\"", "exit: 0"}, 3},
      {"right on the second try",
       "type a-b.c,d;e\nkey RETURN\nshot password_again.png\ntype h\xC3\xB4tel\nkey RETURN\n"
       "wait 5000\nstate\nshot password_opened.png\n",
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
                            {"general_info", kInfoButton, 1, 200, 181},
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
            "type user\nkey RETURN\nwait 300\ntype owner\nkey RETURN\n" + after();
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
  // The page names the keys and the stylus actions.
  std::string html;
  ASSERT_TRUE(testsupport::ReadFileBytes(page, &html));
  for (const char* text : {"Ctrl</kbd>+<kbd>O", "Ctrl</kbd>+<kbd>Page Down", "Zoom Box",
                           "Select Text", "Tap on a link"})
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

// ---- the end of a run ----

TEST_F(SessionTest, KilledRunLeavesARegistryThatLoads) {
  const std::string a = Document("a.pdf");
  Document("b.pdf");
  // A full run writes its values and recent file at the end.
  const std::string fileTap = FirstMenuEntry(0);
  ASSERT_EQ(Run(Script("one", "key RETURN\nwait 5000\n"), nullptr).status, 0);
  // A run killed in the middle.
  const std::string out = dir_ + "/killed.out";
  const std::string script = Script("two", "key HOME\nkey DOWN\nkey RETURN\nstate\npeer 60000\n");
  std::string command = "cd " + ShellQuote(dir_ + "/docs") + " && exec " + Env(script) +
                        ShellQuote(Program()) + " >" + ShellQuote(out) + " 2>&1 & echo $!";
  std::string pid;
  testsupport::RunCommand(command, &pid);
  ASSERT_TRUE(WaitFor(out, "state:")) << Read(out);
  testsupport::RunCommand("kill -9 " + pid, nullptr);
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
            Env(sdlScript, "LUMENO_HOST=sdl DISPLAY=" + display.Name() +
                               " SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0") +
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
                                  " SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0"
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

}  // namespace
