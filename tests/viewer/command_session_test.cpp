// The viewer's commands and mouse modes in scripted runs of the program:
// a table of sessions (paging, zoom, pan and links, find and copy, Go To
// Page) checked by their "state", "view" and "clipboard" lines, and the page
// area after every zoom command against pdfprobe's render at that zoom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/registry_codec.h"
#include "foundation/string.h"
#include "tests/support/page_render.h"
#include "tests/support/test_support.h"
#include "tests/viewer/session_support.h"
#include "tests/viewer/viewer_test_util.h"

namespace {

namespace fs = std::filesystem;
using sessiontest::ExpectInOrder;
using sessiontest::Field;
using sessiontest::Lines;
using sessiontest::Load;
using sessiontest::Picture;
using sessiontest::Program;
using testsupport::ShellQuote;

constexpr int kUnit = 16;
constexpr int kTaskBar = 26;

const char* const kFont =
    "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

// Where things are on a portrait screen of w x h (the main window fills the
// work area below the task bar).
struct Screen {
  int width = 240;
  int height = 320;

  std::string Setting() const {
    return "LUMENO_SCREEN=" + std::to_string(width) + "x" + std::to_string(height);
  }
  static std::string Tap(int x, int y) {
    return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
  }
  // The portrait column: File 0, Info 1, Options 2, Tools 3, Help 4, Pane 5.
  std::string Column(int button) const {
    return Tap(width - kUnit / 2, kTaskBar + kUnit + button * kUnit + kUnit / 2);
  }
  // The bottom row, by its unit: First 0, Previous 1, page field 2 to 4,
  // Next 5, Last 6, zoom field 7 and 8, Zoom 9.
  std::string Row(int unit) const { return Tap(unit * kUnit + kUnit / 2, height - kUnit / 2); }
  // Entry k of a menu (separators not counted), chosen by keys.
  static std::string Entry(int k) {
    std::string keys;
    for (int i = 0; i <= k; ++i) keys += "key DOWN\n";
    return keys + "key RETURN\n";
  }
  std::string Tools(int k) const { return Column(3) + Entry(k); }
  std::string Zoom(int k) const { return Row(9) + Entry(k); }
  // A field's text replaced and entered; the wait keeps two taps on a field
  // from making a double tap.
  std::string Field(int unit, const std::string& text) const {
    std::string keys = "wait 1000\n" + Row(unit) + "key END\n";
    for (int i = 0; i < 10; ++i) keys += "key BACK\n";
    return keys + (text.empty() ? "" : "type " + text + "\n") + "key RETURN\n";
  }
  std::string PageField(const std::string& text) const { return Field(3, text); }
  std::string ZoomField(const std::string& text) const { return Field(7, text); }
  // A drag in client coordinates of the view.
  static std::string Drag(int x0, int y0, int x1, int y1, int steps = 8) {
    return "drag " + std::to_string(x0) + " " + std::to_string(y0 + kTaskBar) + " " +
           std::to_string(x1) + " " + std::to_string(y1 + kTaskBar) + " " +
           std::to_string(steps) + "\n";
  }
};

// Tools menu entries (separators not counted) and Zoom menu entries.
constexpr int kGoToEntry = 0;
constexpr int kFindEntry = 1;
constexpr int kAddEntry = 2;
constexpr int kSelectEntry = 3;
constexpr int kCopyEntry = 4;
constexpr int kCancelEntry = 5;
constexpr int kZoomBoxEntry = 9;
constexpr int kFitWidthEntry = 10;
constexpr int kFitPageEntry = 11;
const char* const kPresets[] = {"400%", "300%", "200%", "150%", "125%",
                                "100%", "75%",  "50%",  "25%"};

// General Options, "Enable Find and Copy" ticked (fourth in the Tab order):
// the page renders again with its text kept for finding and selecting.
std::string EnableFind(const Screen& s) {
  return s.Column(2) + Screen::Entry(0) + "key TAB\nkey TAB\nkey TAB\nkey SPACE\nkey RETURN\n";
}

std::vector<int> Numbers(const std::string& text) {
  std::vector<int> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find_first_of(",x", start);
    out.push_back(std::atoi(text.substr(start, end - start).c_str()));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

class CommandSessionTest : public sessiontest::SessionFixture {
 protected:
  CommandSessionTest() : SessionFixture("command_session") {}

  std::string Commands() {
    return viewertest::WriteFile(dir_, "commands.pdf", viewertest::CommandsDocument());
  }

  std::string OnePage(const std::string& name, const std::string& mediaBox,
                      const std::string& content) {
    viewertest::TestDocument doc;
    doc.pages.push_back({mediaBox, content, kFont});
    return viewertest::WriteFile(dir_, name, viewertest::BuildPdf(doc));
  }

  // Runs the program on the file (none: empty) with a script; the registry
  // starts empty, or with the settings given (lines of the settings file).
  testsupport::Ran Run(const std::string& script, const std::string& file, const Screen& screen,
                       const std::string& settings = "") {
    fs::remove(registry_);
    if (!settings.empty()) testsupport::WriteFileBytes(registry_, settings);
    const std::string path = dir_ + "/session.script";
    testsupport::WriteFileBytes(path, script);
    return testsupport::RunCaptured(
        "cd " + ShellQuote(dir_) + " && env LUMENO_REGISTRY=" + ShellQuote(registry_) +
            " LUMENO_PEER_DIR=" + ShellQuote(peer_) + " LUMENO_SCRIPT=" + ShellQuote(path) + " " +
            screen.Setting() + " " + ShellQuote(Program()) +
            (file.empty() ? std::string() : " " + ShellQuote(file)),
        dir_);
  }

  // A line of the settings file: the application's value as it is stored.
  static std::string Setting(const std::string& name, const std::string& value) {
    String text = viewertest::Wide(value);
    EncodeRegistryText(text);
    return "V\tHKEY_CURRENT_USER\\\\Software\\\\Kestu\\\\Lumeno2\t" + name + "\t1\t" +
           testsupport::Utf8(std::u16string(text.Text(), text.CharCount())) + "\n";
  }

};

// The splash goes after five seconds.
const char* const kStart = "wait 5200\n";

struct SessionRow {
  std::string name;
  std::string file;
  Screen screen;
  std::string script;
  std::vector<std::string> expected;  // parts of lines, in order
  int boxes = 0;
};

// A picture of the screen, kept among the test pictures after the run.
std::string Shot(const std::string& name) { return "shot " + name + ".png\n"; }

TEST_F(CommandSessionTest, SessionsTable) {
  const std::string commands = Commands();
  const std::string letter = OnePage("letter.pdf", "[0 0 612 792]", "0 0 1 rg 50 50 500 600 re f");
  const std::string title = "state: title=\"Lumeno2 - commands.pdf\" ";
  auto page = [&](int n) { return title + "page=\"" + std::to_string(n) + " of 5\""; };
  const Screen portrait;
  // The view shows 200 x 300 of a page larger than that.
  const Screen box{216, 342};
  // A fit size of 220 x 250 (the vertical bar's room taken off the width).
  const Screen fit{236, 292};

  std::vector<SessionRow> rows;
  {
    // Paging: the Ctrl keys, the four buttons, the page field; the buttons
    // at the ends are greyed.
    const Screen& s = portrait;
    rows.push_back(
        {"paging", commands, s,
         std::string(kStart) + "view\nctrl NEXT\nstate\nview\nctrl PRIOR\nstate\nctrl END\n"
             "state\nview\nctrl NEXT\nstate\nctrl HOME\nstate\n" +
             s.Row(5) + "state\n" + s.Row(6) + "state\n" + s.Row(1) + "state\n" + s.Row(0) +
             "state\n" + s.PageField("3") + "state\n" + Shot("paging_page3") + s.PageField("-2") + "state\n" +
             s.PageField("9") + "state\n" + s.PageField("0") + "state\n",
         {"nav=--NL", page(2), "nav=FPNL", page(1), page(5), "nav=FP--", page(5), page(1),
          page(2), page(5), page(4), page(1), page(3), page(3), page(3), page(3), "exit: 0"}});
  }
  {
    // The zoom field and every preset, each with its mark.
    const Screen& s = portrait;
    std::string script = std::string(kStart) + s.ZoomField("1000") + "state\nview\n" +
                         s.ZoomField("x") + "state\nview\n" + Shot("zoom_field_x") + s.ZoomField("") + "state\n";
    std::vector<std::string> expected = {"zoom=\"400%\"", "marks=\"400%\"", "zoom=\"25%\"",
                                         "marks=\"25%\"", "zoom=\"25%\""};
    for (int k = 0; k < 9; ++k) {
      script += s.Zoom(k) + "state\nview\n";
      expected.push_back(std::string("zoom=\"") + kPresets[k] + "\"");
      expected.push_back(std::string("marks=\"") + kPresets[k] + "\"");
    }
    expected.push_back("exit: 0");
    rows.push_back({"zoom field and presets", commands, s, script, expected});
  }
  {
    // Fit page: min(220 / 612, 250 / 792) = 0.316; Fit width: 220 / 612.
    const Screen& s = fit;
    rows.push_back({"fit page and width", letter, s,
                    std::string(kStart) + "view\n" + s.Zoom(kFitPageEntry) + "state\nview\n" +
                        Shot("fit_page") +
                        s.Zoom(kFitWidthEntry) + "state\nview\n",
                    {"visible=0,0,220,250", "zoom=\"32%\"", "marks=\"Fit page\"",
                     "zoom=0.31565656565656564", "zoom=\"36%\"", "marks=\"Fit width\"",
                     "zoom=0.35947712418300654", "exit: 0"}});
  }
  {
    // A box of 100 x 50 in a view of 200 x 300: 200% centred on the box's
    // centre (100, 125), either way it is dragged; then the taps.
    const Screen& s = box;
    const std::string zoomBox = s.Zoom(kZoomBoxEntry);
    rows.push_back(
        {"zoom box and taps", commands, s,
         std::string(kStart) + "view\n" + zoomBox + "view\n" + Screen::Drag(50, 100, 150, 150) +
             "view\n" + Shot("zoom_box_200") + s.Zoom(5) + zoomBox + Screen::Drag(150, 150, 50, 100) + "view\n" +
             s.Zoom(5) + zoomBox + Screen::Tap(100, 150) + "view\n" + s.Zoom(0) + zoomBox +
             Screen::Tap(100, 150) + "view\n" + s.ZoomField("30") + zoomBox +
             "keydown CONTROL\n" + Screen::Tap(100, 150) + "keyup CONTROL\nview\n",
         {"view: mode=1 marks=\"100%\" tools=\"\" visible=0,0,200,300",
          "view: mode=2 marks=\"100%|Zoom Box\"",
          "view: mode=1 marks=\"200%\" tools=\"\" visible=100,100,200,300",
          "view: mode=1 marks=\"200%\" tools=\"\" visible=100,100,200,300",
          "view: mode=1 marks=\"125%\"", "zoom=1.25 ", "view: mode=1 marks=\"400%\"",
          "zoom=4 ", "view: mode=1 marks=\"25%\"", "zoom=0.25 ", "exit: 0"}});
  }
  {
    // Panning: the page follows a drag; a tap on the link goes to page 3,
    // and so does a drag that ends on it (the page cannot move further up
    // or left); a drag that moves the link away from the release point
    // follows nothing.
    const Screen& s = portrait;
    rows.push_back(
        {"pan and links", commands, s,
         std::string(kStart) + Screen::Drag(150, 200, 100, 150) + "view\n" + Shot("pan") +
             Screen::Tap(180, kTaskBar + 20) + "state\nview\n" + Shot("link_followed") +
             "ctrl HOME\nview\n" +
             Screen::Drag(150, 20, 210, 70) + "state\n" + "ctrl HOME\n" +
             Screen::Drag(100, 200, 100, 150) + "state\n",
         {"view: mode=1 marks=\"100%\" tools=\"\" visible=50,50,", page(3), "visible=0,0,",
          "visible=0,0,", page(3), page(1), "exit: 0"}});
  }
  {
    // Find: three hits highlighted, the view scrolled to them; nothing
    // found says so. Select Text over "Hello world", Copy; Cancel selection;
    // Ctrl+C without a selection keeps what another program put there.
    const Screen& s = portrait;
    rows.push_back(
        {"find and copy", commands, s,
         std::string(kStart) + EnableFind(s) + s.Tools(kFindEntry) + "type fox\nkey RETURN\n"
             "view\n" + Shot("find_three") + "answer OK\n" + s.Tools(kFindEntry) + "key END\nkey BACK\nkey BACK\n"
             "key BACK\ntype zebra\nkey RETURN\nview\nctrl NEXT\nctrl HOME\n" +
             s.Tools(kSelectEntry) + "view\n" + Screen::Drag(20, 20, 150, 70) + "view\n" + Shot("selection") +
             s.Tools(kCopyEntry) + "clipboard\n" + s.Tools(kCancelEntry) +
             "view\nclipboard set Earlier\nctrl C\nclipboard\n" + s.Tools(kSelectEntry) +
             Screen::Drag(20, 20, 150, 70) + "ctrl C\nclipboard\n",
         {"view: mode=1 marks=\"100%\" tools=\"\" visible=40,122,", "highlights=3 ",
          "box: Lumeno | No occurrences of search item found on page. -> 1", "highlights=0 ",
          "view: mode=3 marks=\"100%\" tools=\"Select Text\"",
          "view: mode=1 marks=\"100%\" tools=\"\"", "highlights=2 selected=\"Hello world\"",
          "clipboard: \"Hello world\"", "highlights=0 selected=\"Hello world\"",
          "clipboard: \"Earlier\"", "clipboard: \"Hello world\"", "exit: 0"},
         1});
  }
  {
    // The view stays where the user panned it: after a find that finds
    // nothing, and after Cancel selection (not back where the last find had
    // put it).
    const Screen& s = portrait;
    const std::string clear = "key END\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\n";
    rows.push_back(
        {"the view stays put", commands, s,
         std::string(kStart) + EnableFind(s) + Screen::Drag(150, 200, 100, 150) + "view\n" +
             "answer OK\n" + s.Tools(kFindEntry) + "type zebra\nkey RETURN\nview\nstate\n" +
             s.Tools(kFindEntry) + clear + "type fox\nkey RETURN\nview\n" +
             Screen::Drag(100, 150, 130, 180) + "view\n" + s.Tools(kCancelEntry) + "view\nstate\n",
         {"visible=50,50,", "box: Lumeno | No occurrences of search item found on page. -> 1",
          "visible=50,50,", "scroll=50,50", "visible=40,122,", "highlights=3 ",
          "visible=10,92,", "visible=10,92,", "highlights=0 ", "scroll=10,92", "exit: 0"},
         1});
  }
  {
    // Go To Page: page 0 or one past the count moves nothing; 5 with a zoom
    // without digits keeps the zoom; Cancel moves nothing.
    const Screen& s = portrait;
    const std::string clear = "key END\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\n";
    const std::string open = s.Tools(kGoToEntry) + clear;
    rows.push_back({"go to page", commands, s,
                    std::string(kStart) + s.Zoom(2) + open + Shot("go_to_dialog") +
                        "type 0\nkey RETURN\nstate\n" + open +
                        "type 6\nkey RETURN\nstate\n" + open + "type 5\nkey TAB\n" + clear +
                        "type x\nkey RETURN\nstate\n" + open + "type 2\nkey ESCAPE\nstate\n" +
                        open + "type 3\nkey TAB\n" + clear + "type 50\nkey RETURN\nstate\n",
                    {page(1) + " zoom=\"200%\"", page(1) + " zoom=\"200%\"",
                     page(5) + " zoom=\"200%\"", page(5) + " zoom=\"200%\"",
                     page(3) + " zoom=\"50%\"", "exit: 0"}});
  }

  for (const SessionRow& row : rows) {
    SCOPED_TRACE(row.name);
    const testsupport::Ran ran = Run(row.script, row.file, row.screen);
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    ExpectInOrder(ran.out, row.expected);
    EXPECT_EQ(Lines(ran.out, "box:").size(), static_cast<std::size_t>(row.boxes)) << ran.out;
    for (const std::string& line : Lines(ran.out, "shot: ")) {
      const std::string name = line.substr(6, line.size() - 10);
      fs::copy_file(dir_ + "/" + name + ".png",
                    testsupport::PicturePath("lumeno_commands_" + name),
                    fs::copy_options::overwrite_existing);
    }
  }
}

// Typing over a field's selected text (a field selects its text when it
// takes the focus) replaces it, also when the first letter comes with Shift:
// the bookmark name proposed from the last one, Find's last word. Shift with
// an arrow changes a selection, Shift alone leaves it. Characters outside the
// Basic Multilingual Plane typed or pasted into a bookmark's name are stored
// whole in the file.
TEST_F(CommandSessionTest, TypingReplacesASelectedText) {
  const std::string commands = Commands();
  const Screen s;
  const std::string add = s.Tools(kAddEntry);
  const std::string smiley = "\xF0\x9F\x98\x80", clef = "\xF0\x9D\x84\x9E";
  const std::string script =
      std::string(kStart) + EnableFind(s) + add + "type Comparisons \xC3\xA9\nkey RETURN\n" +
      // The field proposes the last name, selected.
      add + "view\nkeydown SHIFT\nkey T T\nkeyup SHIFT\nview\ntype itle page\nview\n" +
      Shot("bookmark_shift") + "key RETURN\n" +
      s.Tools(kFindEntry) + "type fox\nkey RETURN\n" +
      s.Tools(kFindEntry) + "view\nkeydown SHIFT\nkey F F\nkeyup SHIFT\ntype ox\nview\n" +
      "keydown SHIFT\nkey LEFT\nkey LEFT\nkeyup SHIFT\nview\nkeydown SHIFT\nkeyup SHIFT\nview\n" +
      Shot("find_shift") + "key END\nkey RETURN\nview\n" +
      add + "type A" + smiley + "B" + clef + "C\nview\nkey RETURN\n" +
      "clipboard set X" + smiley + "Y" + clef + "Z\n" + add + "ctrl V\nview\nkey RETURN\npane\n" +
      s.Column(3) + Shot("tools_menu") + "key ESCAPE\n";
  const testsupport::Ran ran = Run(script, commands, s);
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  ExpectInOrder(ran.out, {"dialog=\"Add Bookmark\" field=\"Comparisons \xC3\xA9\" selection=0-13",
                          "dialog=\"Add Bookmark\" field=\"T\"\n",
                          "dialog=\"Add Bookmark\" field=\"Title page\"\n",
                          "dialog=\"Find\" field=\"fox\" selection=0-3",
                          "dialog=\"Find\" field=\"Fox\"\n",
                          // Shift+Left twice selects "ox"; Shift alone keeps it.
                          "dialog=\"Find\" field=\"Fox\" selection=1-3",
                          "dialog=\"Find\" field=\"Fox\" selection=1-3",
                          "highlights=3 selected=\"\" progress=- dialog=\"\"",
                          "field=\"A" + smiley + "B" + clef + "C\"\n",
                          "field=\"X" + smiley + "Y" + clef + "Z\"\n",
                          "|  Comparisons \xC3\xA9@", "|  Title page@",
                          "|  A" + smiley + "B" + clef + "C@", "|  X" + smiley + "Y" + clef + "Z@",
                          "exit: 0"});
  // "Fox" found the three; nothing said there was no "foxFox".
  EXPECT_EQ(Lines(ran.out, "box:"), std::vector<std::string>{}) << ran.out;
  for (const std::string& line : Lines(ran.out, "shot: ")) {
    const std::string name = line.substr(6, line.size() - 10);
    fs::copy_file(dir_ + "/" + name + ".png", testsupport::PicturePath("lumeno_typing_" + name),
                  fs::copy_options::overwrite_existing);
  }
  // The names as the file keeps them.
  const testsupport::Ran stored = testsupport::RunCaptured(
      ShellQuote(testsupport::PdfprobePath()) + " " + ShellQuote(commands) + " appdata", dir_);
  ASSERT_EQ(stored.status, 0) << stored.out << stored.err;
  ExpectInOrder(stored.out, {"/name = Comparisons \xC3\xA9\n", "/name = Title page\n",
                             "/name = A" + smiley + "B" + clef + "C\n",
                             "/name = X" + smiley + "Y" + clef + "Z\n"});
}

// What can be used follows the viewer's state: without a document Print is
// greyed and Ctrl+P does nothing, and so after an open that failed; the
// File menu's recent files follow the list, so that two files of the same
// name each open their own, and files named "Open" and "Print" leave the
// commands alone.
TEST_F(CommandSessionTest, CommandStatesAndRecentFiles) {
  struct File {
    const char* folder;
    const char* name;
    int pages;
  };
  const File files[] = {{"x", "doc.pdf", 2}, {"y", "doc.pdf", 3}, {"z", "Open", 1},
                        {"w", "Print", 4}};
  std::string recent;
  std::vector<std::string> paths;
  for (const File& f : files) {
    viewertest::TestDocument doc;
    for (int i = 0; i < f.pages; ++i)
      doc.pages.push_back({"[0 0 300 400]", "0 0.6 0 rg 20 20 100 60 re f", kFont});
    fs::create_directories(dir_ + "/" + f.folder);
    paths.push_back(
        viewertest::WriteFile(dir_ + "/" + f.folder, f.name, viewertest::BuildPdf(doc)));
    recent += Setting("RecentFile" + std::to_string(paths.size() - 1), paths.back());
  }
  auto recentLine = [&](std::initializer_list<int> order) {
    std::string out = "recent=\"";
    for (int i : order) out += (out.back() == '"' ? "" : "|") + paths[static_cast<std::size_t>(i)];
    return out + "\"";
  };
  const Screen s;
  const std::string file = s.Column(0);
  const std::string noDocument = "buttons=F-O-H--";
  {
    SCOPED_TRACE("no document, then the recent files");
    // The start's Open dialog first.
    const std::string script =
        "key ESCAPE\nwait 6000\nmenus\n" + file + Shot("file_menu_no_document") +
        "key ESCAPE\nctrl P\nview\n" + file + Screen::Entry(3) + "state\n" + file +
        Screen::Entry(3) + "state\n" + file + Screen::Entry(4) + "state\nmenus\n" + file +
        Screen::Entry(5) + "state\nmenus\n";
    const testsupport::Ran ran = Run(script, "", s, recent);
    ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
    ExpectInOrder(
        ran.out,
        {"menus: file=\"Open|(Print)|-|doc.pdf|doc.pdf|Open|Print\"", noDocument,
         // Ctrl+P showed no print dialog.
         "dialog=\"\"",
         "title=\"Lumeno2 - doc.pdf\" page=\"1 of 3\"", recentLine({1, 0, 2, 3}),
         "title=\"Lumeno2 - doc.pdf\" page=\"1 of 2\"", recentLine({0, 1, 2, 3}),
         "title=\"Lumeno2 - Open\" page=\"1 of 1\"", recentLine({2, 0, 1, 3}),
         "menus: file=\"Open|Print|-|Open|doc.pdf|doc.pdf|Print\"", "buttons=FIOTHPZ",
         "title=\"Lumeno2 - Print\" page=\"1 of 4\"", recentLine({3, 2, 0, 1}),
         "menus: file=\"Open|Print|-|Print|Open|doc.pdf|doc.pdf\"", "exit: 0"});
    EXPECT_EQ(Lines(ran.out, "box:"), std::vector<std::string>{}) << ran.out;
  }
  {
    SCOPED_TRACE("a failed open");
    const std::string missing = dir_ + "/missing.pdf";
    const std::string script = std::string(kStart) + "menus\n" + file + Screen::Entry(2) +
                               "key RETURN\nstate\nmenus\n" + file +
                               Shot("file_menu_failed_open") + "key ESCAPE\nctrl P\nview\n";
    const testsupport::Ran ran = Run(script, Commands(), s, Setting("RecentFile0", missing));
    ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
    ExpectInOrder(ran.out, {"menus: file=\"Open|Print|-|missing.pdf\"", "buttons=FIOTHPZ",
                            "box: Cannot open the file | No such file -> 1",
                            "state: title=\"Lumeno2 \" page=\"0 of 0\"",
                            "menus: file=\"Open|(Print)|-|missing.pdf\"", noDocument,
                            "dialog=\"\"", "exit: 0"});
  }
  for (const char* name : {"file_menu_no_document", "file_menu_failed_open"})
    fs::copy_file(dir_ + "/" + name + ".png", testsupport::PicturePath(std::string("lumeno_") + name),
                  fs::copy_options::overwrite_existing);
}

// After every zoom command the page area on the screen is pdfprobe's render
// of the page at that zoom (72 dpi times the zoom), pixel for pixel: the
// presets, the zoom field, Fit width and Fit page, a zoom-box tap and a
// dragged box.
TEST_F(CommandSessionTest, PageAreaAfterEveryZoomCommandIsPdfprobesRender) {
  if (!testsupport::PdfprobeCanRender()) GTEST_SKIP() << "pdfprobe cannot render";
  const std::string file = OnePage(
      "zoom.pdf", "[0 0 200 150]",
      "1 0 0 rg 10 10 60 40 re f 0 0 1 RG 3 w 20 130 m 80 60 120 140 180 20 c S "
      "0 0.6 0 rg 150 100 40 40 re f [6 3] 0 d 0 g 1 w 5 5 m 195 145 l S "
      "BT /F1 18 Tf 30 90 Td (Hello) Tj ET");
  const Screen s;
  struct Step {
    const char* name;
    std::string keys;
  };
  std::vector<Step> steps;
  for (int k = 0; k < 9; ++k) steps.push_back({kPresets[k], s.Zoom(k)});
  steps.push_back({"field 60", s.ZoomField("60")});
  steps.push_back({"fit width", s.Zoom(kFitWidthEntry)});
  steps.push_back({"fit page", s.Zoom(kFitPageEntry)});
  steps.push_back({"zoom box tap", s.Zoom(kZoomBoxEntry) + Screen::Tap(120, 150)});
  // At 140% the page is 210 pixels high: 1.4 x min(224 / 100, 210 / 100).
  steps.push_back({"zoom box", s.Zoom(kZoomBoxEntry) + Screen::Drag(60, 100, 160, 200)});
  std::string script = kStart;
  for (std::size_t i = 0; i < steps.size(); ++i)
    script += steps[i].keys + "view\nshot " + dir_ + "/zoom" + std::to_string(i) + ".png\n";
  const testsupport::Ran ran = Run(script, file, s);
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  const std::vector<std::string> views = Lines(ran.out, "view:");
  ASSERT_EQ(views.size(), steps.size()) << ran.out;

  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].name);
    const std::string& line = views[i];
    const std::string zoom = Field(line, "zoom");
    const std::vector<int> visible = Numbers(Field(line, "visible"));
    const std::vector<int> at = Numbers(Field(line, "at"));
    ASSERT_EQ(visible.size(), 4u) << line;
    ASSERT_EQ(at.size(), 2u) << line;
    char dpi[64];
    std::snprintf(dpi, sizeof dpi, "%.17g", 72.0 * std::strtod(zoom.c_str(), nullptr));
    const std::string reference = dir_ + "/reference" + std::to_string(i) + ".png";
    const testsupport::Ran probe = testsupport::RunCaptured(
        ShellQuote(testsupport::PdfprobePath()) + " " + ShellQuote(file) + " render 1 " + dpi +
            " " + ShellQuote(reference),
        dir_);
    ASSERT_EQ(probe.status, 0) << probe.err;
    const Picture screen = Load(dir_ + "/zoom" + std::to_string(i) + ".png");
    const Picture page = Load(reference);
    ASSERT_EQ(Numbers(Field(line, "content")), (std::vector<int>{page.width, page.height}))
        << line;
    // The visible part of the page, left of the portrait column.
    const int width = std::min(visible[2], s.width - kUnit - at[0]);
    int different = 0;
    for (int y = 0; y < visible[3]; ++y)
      for (int x = 0; x < width; ++x)
        different += screen.At(at[0] + x, at[1] + y) != page.At(visible[0] + x, visible[1] + y);
    EXPECT_EQ(different, 0) << line;
    EXPECT_GT(visible[2] * visible[3], 1000) << line;
  }
  // The zooms the commands gave.
  std::vector<std::string> zooms;
  for (const std::string& line : views) zooms.push_back(Field(line, "zoom"));
  EXPECT_EQ(zooms, (std::vector<std::string>{"4", "3", "2", "1.5", "1.25", "1", "0.75", "0.5",
                                             "0.25", "0.59999999999999998", "1.1200000000000001",
                                             "1.1200000000000001", "1.4000000000000001",
                                             "2.9400000000000004"}));
  fs::copy_file(dir_ + "/zoom13.png", testsupport::PicturePath("lumeno_commands_zoom_box"),
                fs::copy_options::overwrite_existing);
}

}  // namespace
