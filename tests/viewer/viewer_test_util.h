// Helpers of the viewer tests: small PDF files written to disk (the
// controller opens paths), the engine started once, a headless window layer
// per test, and the page bitmap read back as RGB.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/string.h"
#include "platform/win_gdi.h"
#include "platform/win_headless.h"
#include "tests/support/image_compare.h"
#include "tests/support/test_support.h"

namespace viewertest {

String Wide(const std::string& text);

// One page of a test document.
struct TestPage {
  std::string mediaBox = "[0 0 200 150]";
  std::string content;  // the content stream; none when empty
  std::string extra;    // more entries of the page dictionary
};

// A document: 1 catalog, 2 page tree, then per page its page object and its
// content stream, then the extra objects. Object numbers of page i (from
// 0) and of the first extra object:
int PageObject(int i);
int FirstExtraObject(int pageCount);
std::string PageRef(int i);

struct TestDocument {
  std::vector<TestPage> pages;
  std::string catalogExtra;
  std::string pagesExtra;   // more entries of the page-tree root
  std::string trailerExtra; // more entries of the trailer
  std::vector<std::string> extra;
};

std::string Stream(const std::string& data, const std::string& dictExtra = "");
std::string BuildPdf(const TestDocument& doc);

// One page of text in Helvetica (Type 1, not embedded), an embedded TrueType
// font (Liberation Sans, else DejaVu Sans) whose name carries a subset tag,
// and two Type 3 fonts; the /Info dictionary given (an object of its own)
// unless empty. Empty when no TrueType file can be read.
std::string FontsDocument(const std::string& info = "");

// An outline item of a test document.
struct TestOutlineItem {
  std::string title;   // a PDF string as written: "(Intro)" or "<FEFF...>"
  int page = 0;        // /Dest [page /XYZ null null null], unless `entries` says
  std::string entries; // other entries; a /Dest or /A here replaces the default
  std::vector<TestOutlineItem> children;
};

// Appends an outline of the items (objects after the extra objects already
// there) and points the catalog's /Outlines at its root, or holds the root
// dictionary directly in the catalog when `direct` is set. Answers the
// object number of the first item (items are numbered depth first, the root
// before them unless direct).
int AddOutline(TestDocument& doc, const std::vector<TestOutlineItem>& items,
               bool direct = false);

// The commands' document: five pages of 300 x 400; on the first "Hello
// world" in black near the top, "fox" three times near the bottom, and a link
// over a blue square at (200, 300)-(260, 360) to page 3; the others say their
// number.
std::string CommandsDocument();

// Writes the bytes to a file of the scratch directory; answers its path.
std::string WriteFile(const std::string& dir, const std::string& name, const std::string& bytes);

// The substitute fonts' directory, with its final slash.
String FontsDirectory();

// Reads w x h pixels of the device context as RGB (through a 24-bit bitmap).
testsupport::RgbImage Snapshot(HDC dc, int width, int height);

// Pixels that differ, and the first of them.
struct Difference {
  long count = 0;
  int x = -1;
  int y = -1;
};
Difference Compare(const testsupport::RgbImage& a, const testsupport::RgbImage& b);

// The settings the tests change back to the engine defaults, and no test
// seams (probe failures, ladder observer, notification calls).
void ResetViewerGlobals();

// A fresh scratch directory for the running test.
std::string TestScratch();

// The engine is started once; each test gets a headless window layer (for
// beeps and key events), the default engine settings and no test seams.
class ViewerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A fresh scratch directory for this test.
  std::string Scratch();

  winhost::HeadlessBackend backend_;
};

}  // namespace viewertest
