// Opening files, passwords, what an empty controller answers, the
// information dictionary, the application data, and the page geometry.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fonts/font_manager.h"
#include "foundation/warnings.h"
#include "pdf/document/pdf_app_data.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "tests/viewer/viewer_test_util.h"
#include "viewer/document_controller.h"
#include "viewer/render_memory.h"

using viewertest::TestDocument;
using viewertest::TestPage;
using viewertest::Wide;

namespace {

std::string Utf8Of(const String& s) {
  return testsupport::Utf8(std::u16string(s.Text(), s.CharCount()));
}

// "empty", "waiting" (file, no document) or "open".
std::string StateOf(DocumentController& c) {
  if (c.IsOpen() != 0) return "open";
  if (c.File() != nullptr && c.Document() == nullptr) return "waiting";
  if (c.File() == nullptr && c.Document() == nullptr) return "empty";
  return "inconsistent";
}

const std::string kDamaged = Utf8Of(kDamagedFileText);

class OpenTest : public viewertest::ViewerTest {
 protected:
  std::string Fixture(const std::string& name, const TestDocument& doc) {
    if (dir_.empty()) dir_ = Scratch();
    return viewertest::WriteFile(dir_, name, viewertest::BuildPdf(doc));
  }
  std::string dir_;
};

TEST_F(OpenTest, DamagedFileTextHasThreeLines) {
  const std::string text = kDamaged;
  EXPECT_EQ(text.substr(0, text.find('\n')), "This file may be corrupted");
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), "for assistance");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  // The middle line sends the user on without an address that cannot work.
  const std::size_t first = text.find('\n') + 1;
  EXPECT_EQ(text.substr(first, text.rfind('\n') - first),
            "Please write to the distributor of this program");
  EXPECT_EQ(text.find('@'), std::string::npos);
}

// Files that do not open: result, state and last error.
TEST_F(OpenTest, FailedOpensTable) {
  const std::string dir = Scratch();
  const std::string garbage =
      viewertest::WriteFile(dir, "garbage.pdf", "%PDF-1.4\nthis is no PDF at all\n%%EOF\n");
  TestDocument noPages;
  noPages.pages = {};
  std::string badCatalog = viewertest::BuildPdf(noPages);
  // A catalog whose page tree is missing.
  badCatalog.replace(badCatalog.find("/Pages 2 0 R"), 12, "/Pages 9 0 R");
  const std::string noTree = viewertest::WriteFile(dir, "no-tree.pdf", badCatalog);

  struct Row {
    std::string path;
    std::string error;
    OpenResult result;
    bool corpus;
  };
  // A file of 4 GB and one byte (sparse: no disk is spent), and a path longer
  // than the system takes: each says what is wrong rather than "No such file".
  const std::string huge = dir + "/huge.pdf";
  viewertest::WriteFile(dir, "huge.pdf", "%PDF-1.4\n");
  std::filesystem::resize_file(huge, (std::uintmax_t(1) << 32) + 1);
  std::string longPath = dir;
  while (longPath.size() < 5000) longPath += "/" + std::string(200, 'x');
  const std::string unsupported = Utf8Of(kUnsupportedEncryptionText);
  // What is there but is no regular file says what it is; a pipe without a
  // writer is never waited for.
  const std::string folder = "This is a folder,\nnot a regular file";
  const std::string device = "This is a pipe or a device,\nnot a regular file";
  const std::string fifo = dir + "/pipe.pdf";
  std::filesystem::remove(fifo);
  const bool haveFifo =
      testsupport::RunCommand("mkfifo " + testsupport::ShellQuote(fifo), nullptr) == 0;
  std::filesystem::remove(dir + "/to-pipe.pdf");
  std::filesystem::create_symlink("pipe.pdf", dir + "/to-pipe.pdf");
  std::vector<Row> rows = {
      {dir + "/missing.pdf", "No such file", OpenResult::kNoSuchFile, false},
      {dir, folder, OpenResult::kNoSuchFile, false},
      {dir + "/", folder, OpenResult::kNoSuchFile, false},
      {"/dev/null", device, OpenResult::kNoSuchFile, false},
      {huge, "This file is 4 GB or larger,\nwhich is not supported", OpenResult::kNoSuchFile,
       false},
      {longPath + "/a.pdf", "The path of this file is too long to be opened.",
       OpenResult::kNoSuchFile, false},
      {garbage, kDamaged, OpenResult::kDamaged, false},
      {noTree, kDamaged, OpenResult::kDamaged, false},
      {"opf__T03_007_offset_wrong.pdf", kDamaged, OpenResult::kDamaged, true},
      {"opf__text_only_fontsEmbeddedSubset.pdf", Utf8Of(kXrefStreamText), OpenResult::kXrefStream,
       true},
      {"qpdf__V4-aes.pdf", unsupported, OpenResult::kUnsupportedEncryption, true},
      {"qpdf__enc-R3_V2_U-view_O-master.pdf", unsupported, OpenResult::kUnsupportedEncryption,
       true},
      {"qpdf__encrypted-40-bit-R3.pdf", unsupported, OpenResult::kUnsupportedEncryption, true},
  };
  if (haveFifo) {
    rows.push_back({fifo, device, OpenResult::kNoSuchFile, false});
    rows.push_back({dir + "/to-pipe.pdf", device, OpenResult::kNoSuchFile, false});
  }
  for (const Row& row : rows) {
    std::string path = row.path;
    if (row.corpus) {
      path = testsupport::CorpusFile(row.path);
      if (path.empty()) continue;
    }
    SCOPED_TRACE(row.path);
    DocumentController c;
    EXPECT_EQ(c.Open(Wide(path)), 0);
    EXPECT_EQ(StateOf(c), "empty");
    EXPECT_EQ(Utf8Of(c.GetErrorText()), row.error);
    EXPECT_EQ(c.GetOpenResult(), row.result);
    EXPECT_EQ(c.PageCount(), 0);
    // Nothing is waiting for a password no one can give.
    EXPECT_EQ(c.AuthenticateUser(Wide("view")), 0);
  }
}

// Each RC4 file: before and after a wrong and the right password.
TEST_F(OpenTest, Rc4FilesTable) {
  REQUIRE_CORPUS();
  struct Row {
    const char* file;
    bool needsPassword;
    std::u16string user;
    std::u16string owner;  // empty: not known
  };
  const std::vector<Row> rows = {
      {"pdfium__encrypted_hello_world_r2.pdf", true, u"h\u00F4tel", u"\u00E2ge"},
      {"pdfminer__rc4-40.pdf", true, u"baz", u"foo"},
      {"qpdf__enc-R2_V1_U-view_O-master.pdf", true, u"view", u"master"},
      {"qpdf__enc-R2_V1_O-master.pdf", false, u"", u"master"},
      {"pdfjs__bug900822.pdf", false, u"", u""},
  };
  const String wrong = Wide("wrong");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const String path = Wide(testsupport::CorpusFile(row.file));
    const String user(row.user.c_str(), -1, 0);
    const String owner(row.owner.c_str(), -1, 0);
    DocumentController c;
    // A failed open first, so that "unchanged" can be seen.
    c.Open(Wide("/no/such/file.pdf"));
    ASSERT_EQ(Utf8Of(c.GetErrorText()), "No such file");
    if (row.needsPassword) {
      EXPECT_EQ(c.Open(path), 0);
      EXPECT_EQ(StateOf(c), "waiting");
      EXPECT_EQ(c.GetOpenResult(), OpenResult::kNeedsPassword);
      EXPECT_EQ(Utf8Of(c.GetErrorText()), "No such file");
      EXPECT_NE(c.IsEncrypted(), 0);
      EXPECT_EQ(c.GoToPage(1, 0), 0);
      // Nothing of the file can be read before the password.
      EXPECT_EQ(c.OpenBookmarkReader(), nullptr);
      EXPECT_EQ(c.OpenBookmarkWriter(), nullptr);
      EXPECT_EQ(c.AuthenticateUser(wrong), 0);
      EXPECT_EQ(StateOf(c), "waiting");
      EXPECT_EQ(Utf8Of(c.GetErrorText()), "No such file");
      EXPECT_EQ(c.AuthenticateUser(user), -1);
      EXPECT_EQ(StateOf(c), "open");
      EXPECT_GT(c.PageCount(), 0);
      EXPECT_EQ(c.GoToPage(1, 0), 1);
      EXPECT_EQ(c.LastRenderResult(), 1);
      // The owner password opens it as well.
      EXPECT_EQ(c.Open(path), 0);
      EXPECT_EQ(c.AuthenticateUser(owner), -1);
      EXPECT_EQ(StateOf(c), "open");
    } else {
      EXPECT_EQ(c.Open(path), 1);
      EXPECT_EQ(StateOf(c), "open");
      EXPECT_NE(c.IsEncrypted(), 0);
      EXPECT_EQ(c.GoToPage(1, 0), 1);
      // A wrong password on an open file is no success, and leaves it open.
      EXPECT_EQ(c.AuthenticateUser(wrong), 0);
      EXPECT_EQ(StateOf(c), "open");
      EXPECT_EQ(c.CurrentPage(), 1);
      EXPECT_EQ(c.AuthenticateOwner(wrong), 0);
      if (!row.owner.empty()) {
        EXPECT_NE(c.AuthenticateOwner(owner), 0);
        EXPECT_EQ(StateOf(c), "open");
      }
      EXPECT_EQ(c.AuthenticateUser(user), -1);
      EXPECT_EQ(StateOf(c), "open");
      EXPECT_EQ(c.CurrentPage(), 0);
    }
  }
}

// The right password of a file whose catalog leads to no page tree: the
// file stays (its password passed), no document comes of it, and the damaged
// text says why.
TEST_F(OpenTest, RightPasswordButNoPageTree) {
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf not installed";
  TestDocument d;
  d.pages.resize(1);
  const std::string plain = Fixture("plain.pdf", d);
  const std::string locked = dir_ + "/locked.pdf";
  std::string out;
  // qpdf answers 3 when it wrote the file with warnings.
  const int rc = testsupport::RunCommand("qpdf --allow-weak-crypto --object-streams=disable "
                                         "--encrypt user owner 40 -- '" +
                                             plain + "' '" + locked + "' 2>&1",
                                         &out);
  ASSERT_TRUE(rc == 0 || rc == 3) << out;
  std::string bytes;
  ASSERT_TRUE(testsupport::ReadFileBytes(locked, &bytes));
  // Names and references are not enciphered: the catalog's page tree is
  // pointed at an object that is not there (same length, the offsets hold).
  const std::size_t at = bytes.find("/Pages 2 0 R");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 12, "/Pages 9 0 R");
  const std::string broken = viewertest::WriteFile(dir_, "broken.pdf", bytes);

  DocumentController c;
  EXPECT_EQ(c.Open(Wide(broken)), 0);
  EXPECT_EQ(StateOf(c), "waiting");
  EXPECT_EQ(c.GetOpenResult(), OpenResult::kNeedsPassword);
  EXPECT_TRUE(c.GetErrorText().IsEmpty());
  EXPECT_EQ(c.AuthenticateUser(Wide("wrong")), 0);
  EXPECT_TRUE(c.GetErrorText().IsEmpty());
  EXPECT_EQ(c.AuthenticateUser(Wide("user")), 0);
  EXPECT_EQ(StateOf(c), "waiting");
  EXPECT_NE(c.File(), nullptr);
  EXPECT_EQ(c.Document(), nullptr);
  EXPECT_EQ(c.IsOpen(), 0);
  EXPECT_EQ(c.PageCount(), 0);
  EXPECT_EQ(c.GoToPage(1, 0), 0);
  EXPECT_EQ(Utf8Of(c.GetErrorText()), kDamaged);
  EXPECT_EQ(c.GetOpenResult(), OpenResult::kDamaged);
  // The owner password still passes the handler; the document is not made.
  EXPECT_NE(c.AuthenticateOwner(Wide("owner")), 0);
  EXPECT_EQ(c.Document(), nullptr);
  // The same file with its catalog intact opens with the same password.
  EXPECT_EQ(c.Open(Wide(locked)), 0);
  EXPECT_EQ(c.AuthenticateUser(Wide("user")), -1);
  EXPECT_EQ(StateOf(c), "open");
  EXPECT_EQ(c.GoToPage(1, 0), 1);
}

TEST_F(OpenTest, OpeningBDropsAEvenWhenBFails) {
  TestDocument a;
  a.pages.push_back(TestPage{"[0 0 200 150]", "BT /F1 12 Tf 10 100 Td (Hello) Tj ET",
                             "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
                             "/BaseFont /Helvetica >> >> >>"});
  a.pages.push_back(a.pages[0]);
  const std::string pathA = Fixture("a.pdf", a);
  // Fonts another test left to the manager alone (an application's own) go
  // first, so that the count starts from what only others hold.
  GlobalFontManager.FreeMemory(-1);
  const int fontsBefore = GlobalFontManager.Records().Count();
  for (const std::string& b : {dir_ + "/missing.pdf", pathA}) {
    SCOPED_TRACE(b);
    DocumentController c;
    ASSERT_EQ(c.Open(Wide(pathA)), 1);
    ASSERT_EQ(c.GoToPage(1, 0), 1);
    ASSERT_EQ(c.GoToPage(2, 0), 1);
    EXPECT_GT(GlobalFontManager.Records().Count(), fontsBefore);
    const int opened = c.Open(Wide(b));
    EXPECT_EQ(c.CurrentPageObject(), nullptr);
    EXPECT_EQ(c.CurrentPage(), 0);
    EXPECT_EQ(GlobalFontManager.Records().Count(), fontsBefore);
    if (opened == 0) {
      EXPECT_EQ(StateOf(c), "empty");
      EXPECT_EQ(c.PageCount(), 0);
      EXPECT_EQ(c.GoToPage(1, 0), 0);
    } else {
      EXPECT_EQ(c.PageCount(), 2);
    }
  }
}

TEST_F(OpenTest, EmptyControllerAnswersNothing) {
  DocumentController c;
  Rect r{1, 2, 3, 4};
  EXPECT_EQ(c.GetSize(&r, nullptr), 0);
  EXPECT_EQ(r, Rect());
  EXPECT_EQ(c.Draw(nullptr, Rect(), Rect()), 0);
  List<GAnnotationInfo*> notes;
  EXPECT_EQ(c.GetAnnotations(&notes), -7);
  EXPECT_EQ(c.IsOpen(), 0);
  EXPECT_EQ(c.RenderTo(1, 1.0, nullptr), -7);
  EXPECT_EQ(c.GoToPage(1, 0), 0);
  EXPECT_EQ(c.LastPage(), 0);
  EXPECT_EQ(c.PreviousPage(), 0);
  EXPECT_EQ(c.NextPage(), 0);
  EXPECT_EQ(c.IsEncrypted(), 0);
  EXPECT_EQ(c.AuthenticateUser(Wide("x")), 0);
  EXPECT_EQ(c.AuthenticateOwner(Wide("x")), 0);
  EXPECT_EQ(c.PageCount(), 0);
  EXPECT_EQ(c.LinkAt(1, 1), 0);
  EXPECT_EQ(c.Rerender(), 1);
  EXPECT_EQ(c.CurrentPage(), 0);
  EXPECT_EQ(c.GetPageNumber(), 0);
  Point p{5, 6};
  EXPECT_EQ(c.GetPageRect(&p), 0);
  EXPECT_EQ(p, Point(5, 6));
  EXPECT_TRUE(c.GetErrorText().IsEmpty());
  EXPECT_EQ(c.OpenBookmarkReader(), nullptr);
  EXPECT_EQ(c.OpenBookmarkWriter(), nullptr);
  EXPECT_EQ(c.Find(Wide(""), 0), 1);
  EXPECT_EQ(c.Find(Wide("x"), 0), -7);
  EXPECT_EQ(c.SelectText(0, 0, 10, 10), -7);
  EXPECT_EQ(c.ClearHighlights(), -7);
  EXPECT_EQ(c.GetInfoDict(), nullptr);
  EXPECT_EQ(c.GetOutlineRoot(0), nullptr);
  EXPECT_EQ(c.RenderPage(), 0);
  EXPECT_EQ(c.FollowDestination(nullptr), 0);
  EXPECT_EQ(c.FollowAction(nullptr), 0);
  Matrix m(2, 0, 0, 2, 0, 0);
  EXPECT_EQ(c.GetPageMatrix(m, nullptr, 1.0), 0);
  EXPECT_EQ(m, Matrix(2, 0, 0, 2, 0, 0));
}

TEST_F(OpenTest, OpenResetsZoomAndPage) {
  TestDocument d;
  d.pages.resize(3);
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(Fixture("three.pdf", d))), 1);
  EXPECT_EQ(c.CurrentPage(), 0);
  EXPECT_EQ(c.GetZoom(), 1.0);
  EXPECT_EQ(c.PreviousZoom(), 1.0);
  EXPECT_TRUE(c.NeedsRender());
  EXPECT_EQ(c.PageCount(), 3);
  EXPECT_EQ(c.IsEncrypted(), 0);
  EXPECT_EQ(c.AuthenticateOwner(Wide("")), 0);
  Rect r{1, 1, 1, 1};
  EXPECT_EQ(c.GetSize(&r, nullptr), 0);  // no page shown yet
  EXPECT_EQ(r, Rect());
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  ASSERT_EQ(c.GetSize(&r, nullptr), 1);
  EXPECT_EQ(r, (Rect{0, 0, 200, 150}));
  c.SetZoom(2.0);
  ASSERT_EQ(c.Rerender(), 1);
  ASSERT_EQ(c.Open(Wide(dir_ + "/three.pdf")), 1);
  EXPECT_EQ(c.GetZoom(), 1.0);
  EXPECT_EQ(c.CurrentPage(), 0);
}

TEST_F(OpenTest, InformationDictionaryOnlyThroughAReference) {
  TestDocument d;
  d.pages.resize(1);
  d.extra.push_back("<< /Title (Indirect) >>");
  d.trailerExtra = "/Info " + std::to_string(viewertest::FirstExtraObject(1)) + " 0 R";
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(Fixture("indirect.pdf", d))), 1);
  ASSERT_NE(c.GetInfoDict(), nullptr);
  EXPECT_EQ(c.GetInfoDict(), c.Document()->Information());

  d.trailerExtra = "/Info << /Title (Direct) >>";
  ASSERT_EQ(c.Open(Wide(Fixture("direct.pdf", d))), 1);
  EXPECT_EQ(c.GetInfoDict(), nullptr);
}

TEST_F(OpenTest, OutlineRootIsTheDocuments) {
  TestDocument d;
  d.pages.resize(1);
  const int outlines = viewertest::FirstExtraObject(1);
  d.catalogExtra = "/Outlines " + std::to_string(outlines) + " 0 R";
  d.extra.push_back("<< /Type /Outlines /First " + std::to_string(outlines + 1) + " 0 R /Last " +
                    std::to_string(outlines + 1) + " 0 R /Count 1 >>");
  d.extra.push_back("<< /Title (One) /Parent " + std::to_string(outlines) + " 0 R /Dest [" +
                    viewertest::PageRef(0) + " /Fit] >>");
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(Fixture("outline.pdf", d))), 1);
  ASSERT_NE(c.GetOutlineRoot(0), nullptr);
  EXPECT_EQ(c.GetOutlineRoot(0), c.Document()->Outline());
}

class NamedRecord : public AppDataRecord {
 public:
  String value;
  std::int16_t Save(AppDataWriter* w) override { return w->WriteString(Wide("name"), value); }
  std::int16_t Load(AppDataReader* r) override { return r->ReadString(Wide("name"), &value); }
};

TEST_F(OpenTest, BookmarkWriterAndReaderWorkOnTheOpenFile) {
  TestDocument d;
  d.pages.resize(2);
  const String path = Wide(Fixture("marks.pdf", d));
  {
    DocumentController c;
    ASSERT_EQ(c.Open(path), 1);
    AppDataReader* empty = c.OpenBookmarkReader();
    ASSERT_NE(empty, nullptr);
    NamedRecord none;
    EXPECT_EQ(empty->ReadGroup(Wide("Bookmarks"), &none), 0);
    delete empty;
    AppDataWriter* w = c.OpenBookmarkWriter();
    ASSERT_NE(w, nullptr);
    NamedRecord mark;
    mark.value = Wide("Chapter 2");
    EXPECT_EQ(w->WriteGroup(Wide("Bookmarks"), &mark), -1);
    EXPECT_EQ(w->Commit(), 1);
    delete w;
  }
  DocumentController c;
  ASSERT_EQ(c.Open(path), 1);
  EXPECT_EQ(c.PageCount(), 2);
  AppDataReader* r = c.OpenBookmarkReader();
  ASSERT_NE(r, nullptr);
  NamedRecord read;
  EXPECT_EQ(r->ReadGroup(Wide("Bookmarks"), &read), -1);
  EXPECT_EQ(Utf8Of(read.value), "Chapter 2");
  delete r;
}

// ---- Geometry ----

struct GeometryRow {
  const char* name;
  std::string mediaBox;
  std::string extra;  // /Rotate, /CropBox
  Point size;         // at zoom 1
  Point pageRect;
  Matrix matrix;
  // Where the box's corners go: lower left, lower right, upper left, upper right.
  Point corners[4];
};

// The box [10 20 210 120]: 200 wide, 100 high, its lower left corner away
// from the origin.
std::vector<GeometryRow> GeometryRows() {
  const std::string box = "[10 20 210 120]";
  const Matrix r0(1, 0, 0, -1, -10, 120), r90(0, 1, 1, 0, -20, -10);
  const Matrix r180(-1, 0, 0, 1, 210, -20), r270(0, -1, -1, 0, 120, 210);
  const Point upright{200, 100}, turned{100, 200};
  return {
      {"rotate_0", box, "", upright, upright, r0, {{0, 100}, {200, 100}, {0, 0}, {200, 0}}},
      {"rotate_90", box, "/Rotate 90", turned, turned, r90, {{0, 0}, {0, 200}, {100, 0}, {100, 200}}},
      {"rotate_180", box, "/Rotate 180", upright, upright, r180,
       {{200, 0}, {0, 0}, {200, 100}, {0, 100}}},
      {"rotate_270", box, "/Rotate 270", turned, turned, r270,
       {{100, 200}, {100, 0}, {0, 200}, {0, 0}}},
      {"rotate_minus_90", box, "/Rotate -90", turned, turned, r270,
       {{100, 200}, {100, 0}, {0, 200}, {0, 0}}},
      {"rotate_450", box, "/Rotate 450", turned, turned, r90, {{0, 0}, {0, 200}, {100, 0}, {100, 200}}},
      // A turn that is no quarter turn counts as the nearest one, as pdfprobe
      // draws it.
      {"rotate_45", box, "/Rotate 45", turned, turned, r90, {{0, 0}, {0, 200}, {100, 0}, {100, 200}}},
      {"rotate_30", box, "/Rotate 30", upright, upright, r0,
       {{0, 100}, {200, 100}, {0, 0}, {200, 0}}},
      {"reversed_box", "[210 120 10 20]", "", upright, upright, r0,
       {{0, 100}, {200, 100}, {0, 0}, {200, 0}}},
      {"reversed_box_rotate_90", "[210 20 10 120]", "/Rotate 90", turned, turned, r90,
       {{0, 0}, {0, 200}, {100, 0}, {100, 200}}},
      {"crop_box_not_a_rectangle", box, "/CropBox [0 0 50]", upright, upright, r0,
       {{0, 100}, {200, 100}, {0, 0}, {200, 0}}},
      {"crop_box_of_names", box, "/CropBox [/a /b /c /d]", upright, upright, r0,
       {{0, 100}, {200, 100}, {0, 0}, {200, 0}}},
      {"crop_box_used", "[0 0 400 400]", "/CropBox [10 20 210 120]", upright, upright, r0,
       {{0, 100}, {200, 100}, {0, 0}, {200, 0}}},
  };
}

class GeometryTest : public viewertest::ViewerTest,
                     public ::testing::WithParamInterface<GeometryRow> {};

TEST_P(GeometryTest, SizeMatrixAndCorners) {
  const GeometryRow& row = GetParam();
  TestDocument d;
  d.pages.push_back(TestPage{row.mediaBox, "", row.extra});
  const std::string path = viewertest::WriteFile(Scratch(), "page.pdf", viewertest::BuildPdf(d));
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(path)), 1);
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  Rect size;
  ASSERT_EQ(c.GetSize(&size, nullptr), 1);
  EXPECT_EQ(Point(size.width, size.height), row.size);
  EXPECT_EQ(Point(c.BitmapRect().width, c.BitmapRect().height), row.size);
  Point rect;
  ASSERT_EQ(c.GetPageRect(&rect), 1);
  EXPECT_EQ(rect, row.pageRect);
  Matrix m;
  ASSERT_EQ(c.GetPageMatrix(m, c.CurrentPageObject(), 1.0), 1);
  EXPECT_EQ(m, row.matrix);
  EXPECT_EQ(c.PageMatrix(), row.matrix);
  const double xs[4] = {10, 210, 10, 210}, ys[4] = {20, 20, 120, 120};
  for (int i = 0; i < 4; ++i) {
    double x, y;
    m.Apply(xs[i], ys[i], &x, &y);
    EXPECT_EQ(Point(int(std::lround(x)), int(std::lround(y))), row.corners[i]) << "corner " << i;
  }
  // At another zoom everything scales.
  ASSERT_EQ(c.GetPageMatrix(m, c.CurrentPageObject(), 2.5), 1);
  EXPECT_DOUBLE_EQ(std::fabs(m.a) + std::fabs(m.b), 2.5);
  c.SetZoom(2.5);
  ASSERT_EQ(c.GetSize(&size, nullptr), 1);
  EXPECT_EQ(Point(size.width, size.height), Point(row.size.x * 5 / 2, row.size.y * 5 / 2));
}

INSTANTIATE_TEST_SUITE_P(Pages, GeometryTest, ::testing::ValuesIn(GeometryRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenTest, ViewRotationAddsToThePagesOwn) {
  TestDocument d;
  d.pages.push_back(TestPage{"[10 20 210 120]", "", "/Rotate 90"});
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(Fixture("turn.pdf", d))), 1);
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  c.SetRotation(90);
  Rect size;
  ASSERT_EQ(c.GetSize(&size, nullptr), 1);
  EXPECT_EQ(Point(size.width, size.height), Point(200, 100));
  Matrix m;
  ASSERT_EQ(c.GetPageMatrix(m, c.CurrentPageObject(), 1.0), 1);
  EXPECT_EQ(m, Matrix(-1, 0, 0, 1, 210, -20));
  // The page rectangle is the page's own, for printing.
  Point rect;
  ASSERT_EQ(c.GetPageRect(&rect), 1);
  EXPECT_EQ(rect, Point(100, 200));
}

TEST_F(OpenTest, PageRectRoundsPoints) {
  TestDocument d;
  d.pages.push_back(TestPage{"[0 0 595.276 841.89]", "", ""});
  d.pages.push_back(TestPage{"[0 0 100.5 99.4]", "", "/Rotate 270"});
  DocumentController c;
  ASSERT_EQ(c.Open(Wide(Fixture("a4.pdf", d))), 1);
  ASSERT_EQ(c.GoToPage(1, 0), 1);
  Point rect;
  ASSERT_EQ(c.GetPageRect(&rect), 1);
  EXPECT_EQ(rect, Point(595, 842));
  // The bitmap covers the whole box, as pdfprobe's pictures do.
  Rect size;
  ASSERT_EQ(c.GetSize(&size, nullptr), 1);
  EXPECT_EQ(Point(size.width, size.height), Point(596, 842));
  ASSERT_EQ(c.GoToPage(2, 0), 1);
  ASSERT_EQ(c.GetPageRect(&rect), 1);
  EXPECT_EQ(rect, Point(99, 101));
}

// A page without a usable box is shown as US Letter, as other readers show
// it, with one warning for the page; a usable crop box or media box wins
// over one that is not.
TEST_F(OpenTest, PagesWithoutAUsableBoxAreUsLetter) {
  const std::string self = std::to_string(viewertest::FirstExtraObject(1)) + " 0 R";
  struct Case {
    const char* what;
    std::string mediaBox;
    std::string entries;
    std::vector<std::string> extra;
    Point size;
  } cases[] = {
      {"no box", "", "", {}, Point(612, 792)},
      {"a box of no area", "[0 0 0 0]", "", {}, Point(612, 792)},
      {"three numbers", "[0 0 612]", "", {}, Point(612, 792)},
      {"a box that refers to itself", self, "", {self}, Point(612, 792)},
      {"a box of no width", "[5 5 5 300]", "", {}, Point(612, 792)},
      {"a crop box of no area over a usable media box", "[0 0 300 200]", "/CropBox [0 0 0 0]", {},
       Point(300, 200)},
      {"a usable crop box", "[0 0 0 0]", "/CropBox [0 0 300 200]", {}, Point(300, 200)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TestDocument d;
    d.pages.push_back(TestPage{k.mediaBox, "0 g 0 0 100 100 re f", k.entries});
    d.extra = k.extra;
    DocumentController c;
    ASSERT_EQ(c.Open(Wide(Fixture("box.pdf", d))), 1);
    WarningCollector collected;
    ASSERT_EQ(c.GoToPage(1, 0), 1);
    EXPECT_EQ(c.LastRenderResult(), 1);
    EXPECT_EQ(c.CurrentPage(), 1);
    Point rect;
    ASSERT_EQ(c.GetPageRect(&rect), 1);
    EXPECT_EQ(rect, k.size);
    Rect size;
    ASSERT_EQ(c.GetSize(&size, nullptr), 1);
    EXPECT_EQ(Point(size.width, size.height), k.size);
    Matrix m;
    EXPECT_EQ(c.GetPageMatrix(m, c.CurrentPageObject(), 1.0), 1);
    const bool letter = k.size == Point(612, 792);
    EXPECT_EQ(collected.Count(), letter ? 1u : 0u);
    EXPECT_EQ(collected.Has(WarningCode::kPageBoxDefaulted), letter);
  }
}

// The first page after an open cannot be shown and there is no page to go
// back to: the render fails (the view says the page is too large), and the
// view stays on page 1, showing nothing, rather than on page 0 from which
// nothing moves. The next page shows, and so does page 1 at a zoom that
// fits. A box no bitmap can have is refused before any memory is freed; a
// box of the largest size PDF allows (14,400 points) passes the probe, and
// its bitmap fails after the whole ladder.
TEST_F(OpenTest, FirstPageThatCannotBeShownStaysCurrent) {
  const struct {
    const char* box;
    int ladderSteps;
    int beeps;
    double fitting;  // a zoom at which page 1 shows
    Point shown;     // its size there
  } cases[] = {
      {"[0 0 100000 100000]", 0, 1, 0.005, Point(500, 500)},
      {"[0 0 14400 14400]", 5, 1, 0.05, Point(720, 720)},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.box);
    const std::string file = std::string("firsttoolarge") + std::to_string(&k - cases) + ".pdf";
    TestDocument d;
    d.pages.push_back(TestPage{k.box, "", ""});
    d.pages.push_back(TestPage{"[0 0 200 150]", "", ""});
    int steps = 0;
    static int* counter = nullptr;
    counter = &steps;
    const render_memory::LadderObserver was =
        render_memory::SetLadderObserver([](int, int) { ++*counter; });
    const int beeps = int(backend_.Beeps().size());
    DocumentController c;
    ASSERT_EQ(c.Open(Wide(Fixture(file, d))), 1);
    EXPECT_EQ(c.GoToPage(1, 0), 1);
    EXPECT_EQ(c.LastRenderResult(), kDocumentFailed);
    render_memory::SetLadderObserver(was);
    EXPECT_EQ(steps, k.ladderSteps);
    EXPECT_EQ(int(backend_.Beeps().size()) - beeps, k.beeps);
    EXPECT_EQ(c.CurrentPage(), 1);
    EXPECT_NE(c.CurrentPageObject(), nullptr);
    Rect r{1, 1, 1, 1};
    EXPECT_EQ(c.GetSize(&r, nullptr), 0);
    EXPECT_EQ(r, Rect());
    EXPECT_EQ(c.Draw(nullptr, Rect(), Rect()), 0);
    EXPECT_EQ(c.LinkAt(1, 1), 0);
    // Rendered again in place: the same failure.
    EXPECT_EQ(c.RenderPage(), kDocumentFailed);
    EXPECT_EQ(c.CurrentPage(), 1);
    EXPECT_EQ(c.NextPage(), 1);
    EXPECT_EQ(c.LastRenderResult(), 1);
    EXPECT_EQ(c.CurrentPage(), 2);
    ASSERT_EQ(c.GetSize(&r, nullptr), 1);
    EXPECT_EQ(r, (Rect{0, 0, 200, 150}));
    // Back to page 1 fails and page 2 stays: there is a page to go back to.
    EXPECT_EQ(c.PreviousPage(), 1);
    EXPECT_EQ(c.CurrentPage(), 2);

    DocumentController again;
    ASSERT_EQ(again.Open(Wide(Fixture(file, d))), 1);
    EXPECT_EQ(again.GoToPage(1, 0), 1);
    EXPECT_EQ(again.CurrentPage(), 1);
    again.SetZoom(k.fitting);
    EXPECT_EQ(again.Rerender(), 1);
    EXPECT_EQ(again.CurrentPage(), 1);
    ASSERT_EQ(again.GetSize(&r, nullptr), 1);
    EXPECT_EQ(r, (Rect{0, 0, k.shown.x, k.shown.y}));
  }
}

}  // namespace
