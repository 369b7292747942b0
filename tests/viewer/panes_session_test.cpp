// The side pane in scripted runs of the program: bookmarks added from the
// Tools menu and the pane, renamed and deleted, kept in the file across
// runs and across a run killed after the save; the outline's root label
// kept out of a saved catalog; and the "TOC" and "Bookmarks" tabs pictured
// headless and through SDL under Xvfb.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdlib>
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
using sessiontest::Field;
using sessiontest::Lines;
using sessiontest::Load;
using sessiontest::Picture;
using sessiontest::Program;
using testsupport::ShellQuote;

constexpr int kUnit = 16;
constexpr int kTaskBar = 26;

const char* const kPageContent = "0 0 1 rg 20 20 200 160 re f 1 0 0 rg 160 250 180 200 re f";

std::string Tap(int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

// Where things are on the screen of either shape.
struct Screen {
  const char* name;
  int width, height;

  bool Portrait() const { return width < height; }
  std::string Setting() const {
    return "LUMENO_SCREEN=" + std::to_string(width) + "x" + std::to_string(height);
  }
  // Portrait: the column File 0 ... Pane 5; landscape: the bottom row.
  std::string Button(int index) const {
    if (Portrait()) return Tap(width - kUnit / 2, kTaskBar + kUnit + index * kUnit + kUnit / 2);
    return Tap(index * kUnit + kUnit / 2, height - kUnit / 2);
  }
  // The Zoom button: last of the navigation group.
  std::string ZoomButton() const {
    const int nav = Portrait() ? 0 : 6 * kUnit;
    return Tap(nav + 9 * kUnit + kUnit / 2, height - kUnit / 2);
  }
  static std::string Entry(int k) {
    std::string keys;
    for (int i = 0; i <= k; ++i) keys += "key DOWN\n";
    return keys + "key RETURN\nwait 300\n";
  }
  std::string AddFromTools() const { return Button(3) + Entry(2); }
  std::string Zoom150() const { return ZoomButton() + Entry(3); }
  std::string TogglePane() const { return Button(5) + "wait 300\n"; }
  // The pane's buttons above the bookmark tree, and its two captions.
  static std::string Add() { return Tap(16, 55); }
  static std::string Rename() { return Tap(55, 55); }
  static std::string Del() { return Tap(96, 55); }
  std::string TocCaption() const { return Tap(20, 36); }
  std::string BookmarksCaption() const { return Tap(Portrait() ? 146 : 76, 36); }
  // A tap on bookmark row r (0: the root); a second tap on a selected row
  // follows it.
  static std::string BookmarkRow(int r) { return Tap(31, 72 + 13 * r) + "wait 1000\n"; }
};

const Screen kScreens[] = {{"portrait", 240, 320}, {"landscape", 320, 240}};

// The Bookmark dialog's field emptied, the name typed and accepted.
std::string Name(const std::string& name) {
  std::string keys = "wait 300\nkey END\n";
  for (int i = 0; i < 30; ++i) keys += "key BACK\n";
  return keys + "type " + name + "\nkey RETURN\nwait 300\n";
}

// The rows of a tree ("label@X,Y" joined by "|") as labels, and the tap on
// the row whose label is `label`.
std::vector<std::string> Labels(const std::string& rows) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < rows.size()) {
    std::size_t end = rows.find('|', start);
    if (end == std::string::npos) end = rows.size();
    const std::string row = rows.substr(start, end - start);
    out.push_back(row.substr(0, row.rfind('@')));
    start = end + 1;
  }
  return out;
}

// "page/zoom%/x,y" of two "at" fields: the same page and zoom, the centre
// within one percent (it is kept in whole percent).
void ExpectSamePlace(const std::string& got, const std::string& want) {
  const std::size_t g = got.rfind('/'), w = want.rfind('/');
  ASSERT_NE(g, std::string::npos) << got;
  ASSERT_NE(w, std::string::npos) << want;
  EXPECT_EQ(got.substr(0, g), want.substr(0, w)) << got << " vs " << want;
  const int gx = std::atoi(got.c_str() + g + 1), wx = std::atoi(want.c_str() + w + 1);
  const int gy = std::atoi(got.c_str() + got.find(',', g) + 1);
  const int wy = std::atoi(want.c_str() + want.find(',', w) + 1);
  EXPECT_NEAR(gx, wx, 1) << got << " vs " << want;
  EXPECT_NEAR(gy, wy, 1) << got << " vs " << want;
}

class PanesSessionTest : public sessiontest::SessionFixture {
 protected:
  PanesSessionTest() : SessionFixture("panes_session") {}

  // Six pages of 400 x 500, with the outline when one is given.
  std::string Document(const std::string& dir, const std::string& name,
                       const std::vector<viewertest::TestOutlineItem>& outline = {},
                       bool direct = false) {
    viewertest::TestDocument doc;
    for (int i = 0; i < 6; ++i) doc.pages.push_back({"[0 0 400 500]", kPageContent, ""});
    if (!outline.empty()) viewertest::AddOutline(doc, outline, direct);
    fs::create_directories(dir);
    return viewertest::WriteFile(dir, name, viewertest::BuildPdf(doc));
  }

  std::string Script(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name + ".script";
    testsupport::WriteFileBytes(path, text);
    return path;
  }

  std::string Env(const Screen& screen, const std::string& registry, const std::string& script,
                  const std::string& extra = "") const {
    return "env LUMENO_REGISTRY=" + ShellQuote(registry) + " LUMENO_PEER_DIR=" +
           ShellQuote(peer_) + " LUMENO_SCRIPT=" + ShellQuote(script) + " " + screen.Setting() +
           " " + extra + " ";
  }

  testsupport::Ran Run(const Screen& screen, const std::string& registry,
                       const std::string& script, const std::string& file,
                       const std::string& extra = "") {
    return testsupport::RunCaptured("cd " + ShellQuote(dir_) + " && " +
                                        Env(screen, registry, script, extra) +
                                        ShellQuote(Program()) + " " + ShellQuote(file),
                                    dir_);
  }

  static std::string Read(const std::string& file) {
    std::string content;
    testsupport::ReadFileBytes(file, &content);
    return content;
  }

  static bool WaitFor(const std::string& file, const std::string& text, int seconds = 60) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (Read(file).find(text) != std::string::npos) return true;
      testsupport::RunCommand("sleep 0.05", nullptr);
    }
    return false;
  }

};

// ---- bookmarks across runs ----

// Two bookmarks added (Tools menu, the pane's Add), a third with a name in
// use refused, one renamed, the other deleted; the next run lists the kept
// one under its new name, and choosing it restores page, zoom and centre;
// in portrait the pane covers the page and hides after the choice.
TEST_F(PanesSessionTest, BookmarksKeptAcrossRuns) {
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    const std::string docs = dir_ + "/" + screen.name;
    const std::string file = Document(docs, "marks.pdf");
    const std::string registry = docs + "/registry";
    // Page 3 at 150 %, panned off the middle, bookmarked from the Tools
    // menu; page 4 from the pane's Add; "first" again refused; "first"
    // renamed (a tap selects it), "second" deleted.
    const std::string script =
        "wait 5200\nctrl NEXT\nctrl NEXT\n" + screen.Zoom150() +
        "drag 100 150 60 110 8\nwait 300\npane\n" + screen.AddFromTools() + Name("first") +
        "ctrl NEXT\nwait 300\n" + screen.TogglePane() + Screen::Add() + Name("second") +
        "pane\n" + Screen::Add() + Name("first") + "key RETURN\nwait 300\npane\n" +
        Screen::BookmarkRow(1) +
        Screen::Rename() + Name("kept") + Screen::BookmarkRow(2) + Screen::Del() +
        "wait 300\npane\nquit\n";
    const testsupport::Ran ran =
        Run(screen, registry, Script(std::string(screen.name) + "_add", script), file);
    ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
    const std::vector<std::string> panes = Lines(ran.out, "pane:");
    ASSERT_EQ(panes.size(), 4u) << ran.out;
    const std::string at = Field(panes[0], "at");
    EXPECT_EQ(at.substr(0, at.find('/', 2) + 1), "3/150%/") << panes[0];
    EXPECT_NE(at.substr(at.rfind('/') + 1), "50,50") << "the drag moved the view";
    EXPECT_EQ(Labels(Field(panes[1], "bookmarks")),
              (std::vector<std::string>{"*Bookmarks", "  first", "  second"}));
    // The name in use: said so, nothing added.
    EXPECT_EQ(Lines(ran.out, "box:"),
              std::vector<std::string>{"box: Error | Bookmark with this name already exists. -> 1"});
    EXPECT_EQ(Labels(Field(panes[2], "bookmarks")), Labels(Field(panes[1], "bookmarks")));
    EXPECT_EQ(Labels(Field(panes[3], "bookmarks")), (std::vector<std::string>{"*Bookmarks", "  kept"}));
    EXPECT_EQ(Field(panes[3], "changed"), "1");

    // The next run: the kept one, chosen by two taps (select, activate).
    const std::string second = "wait 5200\n" + screen.TogglePane() + "pane\n" +
                               Screen::BookmarkRow(1) + Screen::BookmarkRow(1) + "wait 300\npane\n";
    const testsupport::Ran again =
        Run(screen, registry, Script(std::string(screen.name) + "_again", second), file);
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    const std::vector<std::string> after = Lines(again.out, "pane:");
    ASSERT_EQ(after.size(), 2u) << again.out;
    EXPECT_EQ(Labels(Field(after[0], "bookmarks")), (std::vector<std::string>{"*Bookmarks", "  kept"}));
    EXPECT_EQ(Field(after[0], "changed"), "0");
    ExpectSamePlace(Field(after[1], "at"), at);
    EXPECT_EQ(Field(after[1], "shown"), screen.Portrait() ? "0" : "1");
  }
}

// Issue-31 row: one bookmark added, another file handed over (which saves
// the first), the process killed with SIGKILL; the next run lists the
// bookmark and choosing it restores page, zoom and centre.
TEST_F(PanesSessionTest, BookmarkSavedBeforeAKill) {
  const Screen& screen = kScreens[1];
  const std::string file = Document(dir_, "a.pdf");
  const std::string other = Document(dir_, "b.pdf");
  const std::string registry = dir_ + "/registry";
  const std::string out = dir_ + "/killed.out";
  const std::string script =
      Script("killed", "wait 5200\nctrl END\n" + screen.Zoom150() + "drag 150 150 100 60 8\n" +
                           "wait 300\npane\n" + screen.AddFromTools() + Name("before the kill") +
                           "pane\npeer 30000\nwait 500\nstate\npeer 60000\n");
  const testsupport::BackgroundCommand& run =
      Background("cd " + ShellQuote(dir_) + " && exec " + Env(screen, registry, script) +
                 ShellQuote(Program()) + " " + ShellQuote(file) + " >" + ShellQuote(out) + " 2>&1");
  ASSERT_TRUE(WaitFor(out, "changed=1")) << Read(out);
  const testsupport::Ran handed =
      Run(screen, registry, Script("second", "state\n"), other);
  EXPECT_EQ(handed.status, 0);
  ASSERT_TRUE(WaitFor(out, "state: title=\"Lumeno2 - b.pdf\"")) << Read(out);
  run.Signal(SIGKILL);
  const std::vector<std::string> before = Lines(Read(out), "pane:");
  ASSERT_EQ(before.size(), 2u) << Read(out);
  const std::string at = Field(before[0], "at");
  EXPECT_EQ(at.substr(0, at.find('/', 2) + 1), "6/150%/") << before[0];

  // Started again on a.pdf: the bookmark is there; chosen, it restores.
  const testsupport::Ran again =
      Run(screen, registry,
          Script("again", "wait 5200\n" + screen.TogglePane() + "pane\n" + Screen::BookmarkRow(1) +
                              Screen::BookmarkRow(1) + "wait 300\npane\n"),
          file);
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  const std::vector<std::string> panes = Lines(again.out, "pane:");
  ASSERT_EQ(panes.size(), 2u) << again.out;
  EXPECT_EQ(Labels(Field(panes[0], "bookmarks")),
            (std::vector<std::string>{"*Bookmarks", "  before the kill"}));
  ExpectSamePlace(Field(panes[1], "at"), at);
}

// A bookmark added with the pane open records the middle of what the user
// sees of the page: in portrait the pane lies over the page, and what was
// seen is the page without it, the same as before the pane opened; in
// landscape the page stands narrowed beside the pane. Read back from the
// file, the stored centre is the one the "pane" line showed.
TEST_F(PanesSessionTest, BookmarkAddedWithThePaneOpenRecordsTheCentreSeen) {
  const std::string pdfprobe = testsupport::BuildDir() + "/tools/pdfprobe";
  if (!fs::exists(pdfprobe)) GTEST_SKIP() << "pdfprobe is not built";
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    const std::string docs = dir_ + "/" + screen.name;
    const std::string file = Document(docs, "seen.pdf");
    const std::string script = "wait 5200\nctrl NEXT\nctrl NEXT\n" + screen.Zoom150() +
                               "drag 100 150 60 110 8\nwait 300\npane\n" + screen.TogglePane() +
                               "pane\n" + Screen::Add() + Name("seen") + "pane\nquit\n";
    const testsupport::Ran ran = Run(screen, docs + "/registry",
                                     Script(std::string(screen.name) + "_seen", script), file);
    ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
    const std::vector<std::string> panes = Lines(ran.out, "pane:");
    ASSERT_EQ(panes.size(), 3u) << ran.out;
    const std::string closed = Field(panes[0], "at"), open = Field(panes[1], "at");
    EXPECT_EQ(Field(panes[1], "shown"), "1");
    EXPECT_EQ(closed.substr(0, closed.rfind('/') + 1), "3/150%/");
    if (screen.Portrait()) {
      EXPECT_EQ(open, closed);
    } else {
      EXPECT_NE(open, closed) << "the page beside the pane is narrower";
    }
    EXPECT_EQ(Labels(Field(panes[2], "bookmarks")),
              (std::vector<std::string>{"*Bookmarks", "  seen"}));

    std::string stored;
    ASSERT_EQ(testsupport::RunCommand(ShellQuote(pdfprobe) + " " + ShellQuote(file) + " appdata",
                                      &stored),
              0);
    const std::string centre = open.substr(open.rfind('/') + 1);
    const std::string x = centre.substr(0, centre.find(','));
    const std::string y = centre.substr(centre.find(',') + 1);
    EXPECT_NE(stored.find("Bookmarks/0/pagenum = 3\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Bookmarks/0/x = " + x + "\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Bookmarks/0/y = " + y + "\n"), std::string::npos) << stored;
  }
}

// A catalog that holds /Outlines itself is written again by the bookmark
// save: the root's label (the file name) stays out of it.
TEST_F(PanesSessionTest, SavedCatalogKeepsTheOutlinesWithoutATitle) {
  const std::string pdfprobe = testsupport::BuildDir() + "/tools/pdfprobe";
  if (!fs::exists(pdfprobe)) GTEST_SKIP() << "pdfprobe is not built";
  const Screen& screen = kScreens[1];
  const std::string file =
      Document(dir_, "direct.pdf", {{"(One)", 0, "", {}}, {"(Two)", 1, "", {}}}, true);
  const testsupport::Ran ran =
      Run(screen, dir_ + "/registry",
          Script("direct", "wait 5200\npane\n" + screen.AddFromTools() + Name("mark") + "quit\n"),
          file);
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_NE(Field(Lines(ran.out, "pane:").at(0), "outline").find("*direct.pdf@"),
            std::string::npos)
      << ran.out;
  std::string catalog;
  ASSERT_EQ(testsupport::RunCommand(ShellQuote(pdfprobe) + " " + ShellQuote(file) + " object 1",
                                    &catalog),
            0);
  EXPECT_NE(catalog.find("/Outlines"), std::string::npos) << catalog;
  EXPECT_NE(catalog.find("/LumenoData"), std::string::npos) << catalog;
  EXPECT_EQ(catalog.find("/Title"), std::string::npos) << catalog;
  EXPECT_EQ(catalog.find("direct.pdf"), std::string::npos) << catalog;
}

// ---- pictures ----

// The "TOC" tab expanded two levels deep and the "Bookmarks" tab with
// entries, headless and through SDL under Xvfb: the same pictures.
TEST_F(PanesSessionTest, TabsPicturedHeadlessAndThroughSdl) {
  testsupport::VirtualDisplay display;
  const bool haveX = display.Ready();
  using viewertest::TestOutlineItem;
  const std::vector<TestOutlineItem> outline = {
      {"(Introduction)", 0, "", {}},
      {"(Chapters)",
       1,
       "",
       {{"(One)", 1, "", {}},
        {"(Two)", 2, "", {{"(Two point one)", 2, "", {}}, {"(Two point two)", 3, "", {}}}},
        {"(Three)", 3, "", {}}}},
      {"<FEFF00DC0062006500720062006C00690063006B0020201300200416>", 4, "", {}},
      {"(Caf\\351 \\200 pr\\352t)", 5, "", {}},
  };
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    const std::string docs = dir_ + "/" + screen.name;
    const std::string file = Document(docs, "outline.pdf", outline);
    // Rows: the root, Introduction, Chapters (y of row r: the pane line's).
    auto body = [&](const std::string& suffix) {
      const std::string shot = docs + "/" + screen.name;
      return "wait 5200\n" + (screen.Portrait() ? screen.TogglePane() : std::string()) +
             // Chapters' box (level 1, row 2), then Two's (level 2, row 4).
             Tap(19, 56 + 2 * 13) + "wait 300\n" + Tap(32, 56 + 4 * 13) + "wait 300\npane\nshot " +
             shot + "_toc" + suffix + ".png\n" + screen.BookmarksCaption() + "wait 300\n" +
             "ctrl NEXT\n" + Screen::Add() + Name("Second page") + "ctrl NEXT\n" +
             Screen::Add() + Name("Third page") + "pane\nshot " + shot + "_bookmarks" + suffix +
             ".png\nquit\n";
    };
    std::vector<std::string> hosts = {"headless"};
    if (haveX) hosts.push_back("sdl");
    for (const std::string& host : hosts) {
      SCOPED_TRACE(host);
      const std::string registry = docs + "/registry_" + host;
      // The same name in a folder of its own: the bookmarks are saved into it.
      fs::create_directories(docs + "/" + host);
      fs::copy_file(file, docs + "/" + host + "/outline.pdf",
                    fs::copy_options::overwrite_existing);
      const std::string extra =
          host == "sdl" ? "LUMENO_HOST=sdl DISPLAY=" + display.Name() +
                              " SDL_VIDEODRIVER=x11"
                        : "";
      const testsupport::Ran ran = Run(screen, registry, Script(std::string(screen.name) + host,
                                                                body("_" + host)),
                                       docs + "/" + host + "/outline.pdf", extra);
      ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
      const std::vector<std::string> panes = Lines(ran.out, "pane:");
      ASSERT_EQ(panes.size(), 2u) << ran.out;
      EXPECT_EQ(Labels(Field(panes[0], "outline")),
                (std::vector<std::string>{"outline.pdf", "  Introduction", "  Chapters",
                                          "    One", "*    Two", "      Two point one",
                                          "      Two point two", "    Three",
                                          "  Überblick – Ж", "  Café • prêt"}));
      EXPECT_EQ(Labels(Field(panes[1], "bookmarks")),
                (std::vector<std::string>{"*Bookmarks", "  Second page", "  Third page"}));
      EXPECT_EQ(Field(panes[1], "tab"), "1");
    }
    for (const char* tab : {"_toc", "_bookmarks"}) {
      SCOPED_TRACE(tab);
      const std::string base = docs + "/" + screen.name + tab;
      const Picture headless = Load(base + "_headless.png");
      EXPECT_EQ(headless.width, screen.width);
      fs::copy_file(base + "_headless.png",
                    testsupport::PicturePath(std::string("lumeno_panes_") + screen.name + tab),
                    fs::copy_options::overwrite_existing);
      if (!haveX) continue;
      EXPECT_EQ(CountDifferent(headless, Load(base + "_sdl.png")), 0);
      fs::copy_file(base + "_sdl.png",
                    testsupport::PicturePath(std::string("lumeno_panes_xvfb_") + screen.name + tab),
                    fs::copy_options::overwrite_existing);
    }
  }
}

}  // namespace
