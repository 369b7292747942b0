// The information dialogs as the Info and Help menus show them: PDF dates
// made readable, the font list's lines (kinds, names without subset tags,
// Type 3 numbering, pictures), then the four dialogs filled by the view's
// commands in the real application: General Info from fixtures (every
// entry, a direct /Info, UTF-16BE and PDFDocEncoding texts, no /Info, no
// document), Font Info on a fixture and corpus pages against pdffonts, and
// Security Info for every RC4 corpus file, an unencrypted one and a qpdf
// fixture whose owner password unlocks printing and copying.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "controls/builtin_image.h"
#include "controls/element.h"
#include "controls/popup.h"
#include "device/image_renderer.h"
#include "fonts/font_manager.h"
#include "foundation/registry_codec.h"
#include "pdf/syntax/pdf_file.h"
#include "platform/win_registry.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "tests/viewer/settings_guard.h"
#include "tests/viewer/viewer_test_util.h"
#include "viewer/dialogs/info_dialogs.h"
#include "viewer/dialogs/navigation_dialogs.h"
#include "viewer/document_controller.h"
#include "viewer/engine_start.h"
#include "viewer/lumeno_app.h"
#include "viewer/lumeno_view.h"
#include "viewer/main_window.h"

namespace {

using viewertest::Wide;

std::string Utf8Of(const String& s) {
  return testsupport::Utf8(std::u16string(s.Text(), s.CharCount()));
}

// ---- dates ----

TEST(FormatPdfDate, Table) {
  const struct {
    const char* text;
    const char* shown;
  } rows[] = {
      // Pieces stop at the first field the text does not give; the blanks stay.
      {"D:2023", "  2023  "},
      {"D:202305", " May 2023  "},
      {"D:20230531", "31 May 2023  "},
      {"D:2023053107", "31 May 2023 07 "},
      {"D:202305310708", "31 May 2023 07:08 "},
      {"D:20230105090807", "05 Jan 2023 09:08:07 "},
      {"D:20231231235959Z", "31 Dec 2023 23:59:59 "},
      {"D:20231231235959Z00'00'", "31 Dec 2023 23:59:59 "},
      {"D:20230415103059+01'00'", "15 Apr 2023 10:30:59 +01:00"},
      {"D:20230415103059-05'30'", "15 Apr 2023 10:30:59 -05:30"},
      {"D:20230415103059+01'00", "15 Apr 2023 10:30:59 +01:00"},
      {"D:20230415103059+09", "15 Apr 2023 10:30:59 +09"},
      {"D:20230415103059-", "15 Apr 2023 10:30:59 "},
      {"20230415103059+01'00'", "15 Apr 2023 10:30:59 +01:00"},
      // No date: shown as stored.
      {"yesterday", "yesterday"},
      {"", ""},
      {"D:20a3", "D:20a3"},
      // A field out of its range is no date for the parser either, so the
      // text stays as stored (the parser's rule; see the closing note).
      {"D:202313", "D:202313"},
      {"D:20230532", "D:20230532"},
      {"D:20230531240000", "D:20230531240000"},
      {"D:20230531235960Z", "D:20230531235960Z"},
      {"D:20230531235959+24'00'", "D:20230531235959+24'00'"},
  };
  for (const auto& row : rows) {
    String text = Wide(row.text);
    FormatPdfDate(text);
    EXPECT_EQ(Utf8Of(text), row.shown) << row.text;
  }
}

// ---- the font list's lines ----

TEST(FontInfoLines, KindsNamesAndPictures) {
  constexpr int TT = BuiltinImage::kFontTrueType, T1 = BuiltinImage::kFontType1,
                CFF = BuiltinImage::kFontCff, T3 = BuiltinImage::kFontType3;
  const struct {
    const char16_t* key;
    const char16_t* description;
    bool shown;
    const char* name;
    int namePicture;
    const char* used;
    int usedPicture;
  } rows[] = {
      {u"PDF_TT: BAAAAA+ArialMT", u"TrueType: Liberation Sans ", true, "ArialMT", TT,
       " Liberation Sans ", TT},
      {u"PDF_TT: Arial,Bold", u"TrueType: BAAAAA+Arial", true, " Arial,Bold", TT, "Embedded subset",
       TT},
      {u"PDF_T1: Helvetica", u"T1: NimbusSans-Regular", true, " Helvetica", T1,
       " NimbusSans-Regular", T1},
      {u"PDF_T1: XPMIVT+VectoraLH-Roman", u"T1C: XPMIVT+VectoraLH-Roman", true, "VectoraLH-Roman",
       T1, "Embedded subset", CFF},
      {u"PDF_T1C: Foo", u"T1C: Foo", true, " Foo", CFF, " Foo", CFF},
      {u"PDF_T1: Times-Roman", u"TrueType: Liberation Serif ", true, " Times-Roman", T1,
       " Liberation Serif ", TT},
      // Only the first '+' and the first ':' count.
      {u"PDF_T1: A+B+C", u"T1: x:y", true, "B+C", T1, " x:y", T1},
      // Kinds not listed, or no colon: no line.
      {u"PDF_T0: Foo", u"TrueType: Foo", false, "", -1, "", -1},
      {u"PDF_CID2: Foo", u"TrueType: Foo", false, "", -1, "", -1},
      {u"PDF_T1: Foo", u"Other: Foo", false, "", -1, "", -1},
      {u"PDF_T1: Foo", u"no colon", false, "", -1, "", -1},
      {u"PDF_T1: Foo", u"", false, "", -1, "", -1},
      {u"Tahoma", u"TrueType: Tahoma", false, "", -1, "", -1},
      {u"", u"", false, "", -1, "", -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testsupport::Utf8(row.key));
    int n = 1;
    const FontInfoLine line =
        DescribeLoadedFont(String(row.key, -1, 0), String(row.description, -1, 0), &n);
    EXPECT_EQ(line.shown, row.shown);
    EXPECT_EQ(n, 1);
    if (!row.shown) continue;
    EXPECT_EQ(Utf8Of(line.name), row.name);
    EXPECT_EQ(line.namePicture, row.namePicture);
    EXPECT_EQ(Utf8Of(line.used), row.used);
    EXPECT_EQ(line.usedPicture, row.usedPicture);
  }
  // Type 3 fonts are numbered from 1 in the walk's order.
  int n = 1;
  for (const char* expected : {"Type3 font 1", "Type3 font 2"}) {
    const FontInfoLine line = DescribeLoadedFont(Wide("Type3 font"), Wide("Type3 font"), &n);
    EXPECT_TRUE(line.shown);
    EXPECT_EQ(Utf8Of(line.name), expected);
    EXPECT_EQ(Utf8Of(line.used), "Embedded subset");
    EXPECT_EQ(line.namePicture, T3);
    EXPECT_EQ(line.usedPicture, T3);
  }
  EXPECT_EQ(n, 3);
}

// ---- the dialogs in the application ----

void TypeText(winhost::HeadlessBackend& host, const std::u16string& text) {
  for (char16_t ch : text) host.Key(0xE5, std::u16string(1, ch));
}

template <class Dialog>
std::vector<std::string> FieldTexts(Dialog* d, std::size_t count) {
  std::vector<std::string> texts;
  for (std::size_t k = 0; k < count; ++k) texts.push_back(Utf8Of(d->Field(k)->GetText()));
  return texts;
}

// The names pdffonts lists for page 1, subset tags dropped (Type 3 fonts
// without a name left out); empty when pdffonts is missing.
std::multiset<std::string> PdffontsNames(const std::string& path) {
  std::multiset<std::string> names;
  std::string out;
  if (testsupport::RunCommand("pdffonts -f 1 -l 1 " + testsupport::ShellQuote(path), &out) != 0)
    return names;
  std::size_t start = 0;
  int line = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string text = out.substr(start, end - start);
    start = end + 1;
    if (line++ < 2 || text.empty()) continue;
    std::string name = text.substr(0, text.find(' '));
    if (name == "[none]") continue;
    const std::size_t plus = name.find('+');
    if (plus != std::string::npos) name = name.substr(plus + 1);
    names.insert(name);
  }
  return names;
}

std::string Trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

class InfoDialogsTest : public tktest::ToolkitTest {
 protected:
  static void SetUpTestSuite() { StartDocumentEngine(viewertest::FontsDirectory()); }
  GApplication* MakeApplication() override { return new LumenoApp; }
  bool InitApplication() override { return false; }
  void SetUp() override {
    ToolkitTest::SetUp();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = testsupport::ScratchDir(std::string("info_dialogs/") + info->name());
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, GApplication::kSettingsKey, 0, nullptr, 0, 0,
                              nullptr, &key, &disposition),
              0);
    // No splash; Find and Select Text on, so that only the permissions
    // grey Select Text.
    for (const auto& [name, value] : {std::pair{u"Show Splash", u"0"}, {u"Enable Search", u"1"}}) {
      String text(value, -1, 0);
      EncodeRegistryText(text);
      RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.Text()),
                     static_cast<DWORD>(text.Length() * 2));
    }
    RegCloseKey(key);
    ASSERT_EQ(App().Init(nullptr), 1);
    ASSERT_NE(View(), nullptr);
  }

  LumenoView* View() { return static_cast<LumenoApp&>(App()).MainFrame()->View(); }
  DocumentController* Controller() {
    return static_cast<LumenoApp&>(App()).MainFrame()->Controller();
  }
  int Open(const std::string& path) { return View()->OpenDocument(Wide(path)); }
  // Opens a file whose password is asked for: the text typed, then Enter.
  int OpenWithPassword(const std::string& path, const std::u16string& password) {
    Host().AddStep([this, password] {
      TypeText(Host(), password);
      Host().Key(VK_RETURN);
    });
    return Open(path);
  }
  // Runs a command whose dialog is closed with Esc once `look` has seen it.
  void Show(int (LumenoView::*command)(), std::function<void()> look = {}) {
    Host().AddStep([this, look] {
      Flush();
      if (look) look();
      Host().Key(VK_ESCAPE);
    });
    EXPECT_EQ((View()->*command)(), 1);
    EXPECT_EQ(Host().PendingSteps(), 0u);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    return viewertest::WriteFile(dir_, name, bytes);
  }

  viewertest::SettingsGuard guard_;
  std::string dir_;
};

// About: the logo (built-in picture 40, 84 x 40) drawn at (58, 8) over the
// background, the product line with its version once however often the
// children are asked for.
TEST_F(InfoDialogsTest, AboutLogoAndProductLine) {
  LumenoDialogAbout* d = View()->AboutDialog();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->Logo(), nullptr);
  EXPECT_EQ(d->Logo()->DibWidth(), 84);
  EXPECT_EQ(d->Logo()->DibHeight(), 40);
  EXPECT_EQ(d->CreateChildren(), 1);
  EXPECT_EQ(Utf8Of(d->Line(about_rows::kProduct)->Caption()), "Lumeno PDF Viewer v2.3");
  POINT logo = {AboutLayout::kLogoX, AboutLayout::kLogoY};
  Show(&LumenoView::ShowAbout, [&] {
    ClientToScreen(d->Handle(), &logo);
    // The logo's pixels, corner to corner, and the background beside it.
    int same = 0;
    for (int y = 0; y < 40; y += 3)
      for (int x = 0; x < 84; x += 3)
        same += Host().PixelAt(logo.x + x, logo.y + y) ==
                tktest::ScreenColor(d->Logo()->DibPixel(x, y));
    EXPECT_EQ(same, 14 * 28);
    EXPECT_EQ(Host().PixelAt(logo.x - 2, logo.y + 20), Host().PixelAt(logo.x - 20, logo.y + 20));
    EXPECT_NE(Host().PixelAt(logo.x - 2, logo.y + 20), Host().PixelAt(logo.x + 42, logo.y + 20));
  });
  // Its window is gone after the Esc, the logo kept for the next showing.
  EXPECT_EQ(d->IsShown(), 0);
  EXPECT_NE(d->Logo(), nullptr);
}

// One page, the /Info dictionary written as given ("" for none) and its
// place: an object of its own, or straight in the trailer.
std::string InfoDocument(const std::string& info, bool direct) {
  viewertest::TestDocument doc;
  doc.pages.push_back({"[0 0 200 150]", "0 0 1 rg 20 20 100 60 re f", ""});
  if (!info.empty()) {
    if (direct) {
      doc.trailerExtra = "/Info " + info;
    } else {
      doc.extra.push_back(info);
      doc.extra.push_back("(An indirect creator)");
      doc.trailerExtra = "/Info " + std::to_string(viewertest::FirstExtraObject(1)) + " 0 R";
    }
  }
  return viewertest::BuildPdf(doc);
}

TEST_F(InfoDialogsTest, GeneralInfo) {
  using namespace document_info_rows;
  LumenoDialogDocumentInfo* d = View()->DocumentInfoDialog();
  ASSERT_NE(d, nullptr);
  const std::vector<std::string> empty(kCount, "");
  // No document: every field empty.
  Show(&LumenoView::ShowDocumentInfo);
  EXPECT_EQ(FieldTexts(d, kCount), empty);

  const int creator = viewertest::FirstExtraObject(1) + 1;
  const struct {
    const char* name;
    std::string info;
    bool direct;
    std::vector<std::string> fields;
  } rows[] = {
      {"every entry",
       "<< /Title (A Title) /Subject (The subject) /Author (Ann Author) /Keywords (one, two) "
       "/Creator (Writer 7) /Producer (Lumeno tests) /CreationDate (D:20230415103059+01'00') "
       "/ModDate (D:20240229235900Z) >>",
       false,
       {"every.pdf", "A Title", "The subject", "Ann Author", "one, two", "Writer 7", "Lumeno tests",
        "15 Apr 2023 10:30:59 +01:00", "29 Feb 2024 23:59:00 "}},
      // Every field empty, the file name too.
      {"direct", "<< /Title (Direct) /Author (Nobody) >>", true, empty},
      {"no info", "", false, empty},
      // UTF-16BE as hex and as escaped literal, PDFDocEncoding bytes (0x80 is
      // the bullet), an indirect string, a number and a date that is none.
      {"encodings",
       "<< /Title <FEFF004800E9006C006C006F0020041C04380440> "
       "/Subject (\\376\\377\\000A\\000\\351\\040\\254) /Author (caf\\351 \\200) /Keywords 42 "
       "/Creator " +
           std::to_string(creator) +
           " 0 R /Producer /NotAString /CreationDate (yesterday) /ModDate (D:2023) >>",
       false,
       {"encodings.pdf", "H\xC3\xA9llo \xD0\x9C\xD0\xB8\xD1\x80", "A\xC3\xA9\xE2\x82\xAC",
        "caf\xC3\xA9 \xE2\x80\xA2", "", "An indirect creator", "", "yesterday", "  2023  "}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string file = std::string(row.name).substr(0, std::string(row.name).find(' '));
    ASSERT_EQ(Open(Write(file + ".pdf", InfoDocument(row.info, row.direct))), 1);
    Show(&LumenoView::ShowDocumentInfo);
    EXPECT_EQ(FieldTexts(d, kCount), row.fields);
  }
}

bool SamePicture(const ImageRenderer& a, const ImageRenderer& b) {
  if (a.DibWidth() != b.DibWidth() || a.DibHeight() != b.DibHeight() || a.DibWidth() <= 0)
    return false;
  for (int y = 0; y < a.DibHeight(); ++y)
    for (int x = 0; x < a.DibWidth(); ++x)
      if (a.DibPixel(x, y) != b.DibPixel(x, y)) return false;
  return true;
}

// What the list shows, one "name | picture | used | picture" per line, the
// pictures by their index (found by comparing pixels with the built-in ones).
std::vector<std::string> ListLines(LumenoDialogFontInfo* d, bool sorted = true) {
  GCListBox* list = d->List();
  std::vector<std::string> lines;
  auto text = [&](int column, int i) {
    auto* e = static_cast<GTextElementBase*>(list->Column(column)->cells[i]);
    return Utf8Of(*e->GetText());
  };
  auto picture = [&](int column, int i) {
    auto* e = static_cast<GImageElement*>(list->Column(column)->cells[i]);
    if (e->Image() == nullptr) return std::string("none");
    for (int index = BuiltinImage::kFontTrueType; index <= BuiltinImage::kFontType3; ++index) {
      std::unique_ptr<ImageRenderer> built(d->Device()->NewImage());
      built->LoadFrom(GetBuiltinImage(index));
      if (SamePicture(*built, *e->Image())) return std::to_string(index);
    }
    return std::string("other");
  };
  const int count = list->Column(0)->cells.Count();
  for (int c = 1; c < 4; ++c) EXPECT_EQ(list->Column(c)->cells.Count(), count);
  for (int i = 0; i < count; ++i)
    lines.push_back(text(0, i) + " | " + picture(1, i) + " | " + text(2, i) + " | " +
                    picture(3, i));
  if (sorted) std::sort(lines.begin(), lines.end());
  return lines;
}

TEST_F(InfoDialogsTest, FontInfoColumnsAndFixtureFonts) {
  LumenoDialogFontInfo* d = View()->FontInfoDialog();
  ASSERT_NE(d, nullptr);
  GCListBox* list = d->List();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->ColumnCount(), 4);
  const struct {
    const char* title;
    int width;
  } columns[] = {{"Original Font", 77}, {"", 15}, {"Used Font", 77}, {"", 15}};
  for (int c = 0; c < 4; ++c) {
    auto* title = static_cast<GTextElementBase*>(list->Column(c)->title);
    EXPECT_EQ(Utf8Of(*title->GetText()), columns[c].title);
    EXPECT_EQ(list->Column(c)->width, columns[c].width);
  }
  const std::string fixture = viewertest::FontsDocument();
  if (fixture.empty()) GTEST_SKIP() << "no TrueType file to embed";
  const std::string path = Write("fonts.pdf", fixture);
  ASSERT_EQ(Open(path), 1);
  Show(&LumenoView::ShowFontInfo);
  const std::vector<std::string> lines = ListLines(d);
  ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
  // Helvetica is drawn by a substitute whose name depends on the machine.
  EXPECT_EQ(lines[0].rfind(" Helvetica | 36 |  ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[0].find("Embedded subset"), std::string::npos);
  EXPECT_EQ(lines[1], "LiberationSans | 35 | Embedded subset | 35");
  EXPECT_EQ(lines[2], "Type3 font 1 | 38 | Embedded subset | 38");
  EXPECT_EQ(lines[3], "Type3 font 2 | 38 | Embedded subset | 38");
  // The names are those pdffonts lists, without their tags.
  const std::multiset<std::string> expected = PdffontsNames(path);
  if (!expected.empty()) {
    std::multiset<std::string> shown;
    for (const std::string& l : lines)
      if (l.rfind("Type3", 0) != 0) shown.insert(Trimmed(l.substr(0, l.find(" | "))));
    EXPECT_EQ(shown, expected);
  }
  // The list goes by kind (the key's prefix) and name: Type 1, TrueType,
  // then the Type 3 fonts numbered in that order.
  const std::vector<std::string> shownOrder = ListLines(d, false);
  ASSERT_EQ(shownOrder.size(), 4u);
  EXPECT_EQ(shownOrder[0], lines[0]);
  EXPECT_EQ(shownOrder[1], lines[1]);
  EXPECT_EQ(shownOrder[2], lines[2]);
  EXPECT_EQ(shownOrder[3], lines[3]);
  // Shown again, the list is refilled, not appended to.
  Show(&LumenoView::ShowFontInfo);
  EXPECT_EQ(ListLines(d), lines);
}

// Corpus pages with embedded TrueType, Type 1 and CFF subsets and a Type 3
// font: each font's line, its name as pdffonts lists it.
TEST_F(InfoDialogsTest, FontInfoOnCorpusPages) {
  const struct {
    const char* file;
    std::size_t count;
    std::vector<std::string> lines;  // sorted; not checked when empty
  } rows[] = {
      {"pdfjs__sizes.pdf", 1, {"ArialMT | 35 | Embedded subset | 35"}},
      {"pdfjs__glyph_accent.pdf", 1, {"VectoraLH-Roman | 36 | Embedded subset | 37"}},
      {"poppler__type3.pdf", 1, {"Type3 font 1 | 38 | Embedded subset | 38"}},
      {"pdfminer__matplotlib.pdf", 1, {"Type3 font 1 | 38 | Embedded subset | 38"}},
      // Embedded and substituted Type 1 fonts (the names drawn vary with the
      // faces a machine has).
      {"pdfjs__TAMReview.pdf", 4, {}},
  };
  LumenoDialogFontInfo* d = View()->FontInfoDialog();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string path = testsupport::CorpusFile(row.file);
    if (path.empty()) GTEST_SKIP() << "corpus directory not found";
    ASSERT_EQ(Open(path), 1);
    Show(&LumenoView::ShowFontInfo);
    const std::vector<std::string> lines = ListLines(d);
    if (!row.lines.empty()) {
      EXPECT_EQ(lines, row.lines);
    }
    std::multiset<std::string> shown;
    for (const std::string& l : lines) {
      SCOPED_TRACE(l);
      if (l.rfind("Type3", 0) == 0) {
        EXPECT_EQ(l.substr(l.find(" | ")), " | 38 | Embedded subset | 38");
        continue;
      }
      shown.insert(Trimmed(l.substr(0, l.find(" | "))));
    }
    // pdffonts lists the page's resources, some of them never used.
    const std::multiset<std::string> listed = PdffontsNames(path);
    if (!listed.empty()) {
      EXPECT_TRUE(std::includes(listed.begin(), listed.end(), shown.begin(), shown.end()))
          << ::testing::PrintToString(shown) << " not all in " << ::testing::PrintToString(listed);
    }
    EXPECT_EQ(lines.size(), row.count) << ::testing::PrintToString(lines);
  }
}

// ---- Security Info ----

const std::vector<std::string> kNoFields(security_info_rows::kCount, "");

TEST_F(InfoDialogsTest, SecurityInfoForEveryRc4FileAndAnUnencryptedOne) {
  using namespace security_info_rows;
  LumenoDialogSecurityInfo* d = View()->SecurityInfoDialog();
  ASSERT_NE(d, nullptr);
  // No document: empty, the button inert.
  Show(&LumenoView::ShowSecurityInfo);
  EXPECT_EQ(FieldTexts(d, kCount), kNoFields);
  EXPECT_FALSE(d->TakesPassword());

  const std::vector<std::string> none = {"None",    "No",      "No",      "None",
                                         "Allowed", "Allowed", "Allowed", "Allowed"};
  auto standard = [](const char* open, const char* security, const char* print, const char* change,
                     const char* copy, const char* annotate) {
    return std::vector<std::string>{"Standard", open,   security, "User",
                                    print,      change, copy,     annotate};
  };
  const char* no = "Not Allowed";
  const char* yes = "Allowed";
  const struct {
    const char* file;
    std::u16string password;  // typed when asked; none asked when empty
    std::vector<std::string> fields;
    bool button;
  } rows[] = {
      {"pdfminer__base.pdf", u"", none, false},
      {"pdfium__encrypted_hello_world_r2.pdf", u"h\u00f4tel",
       standard("Yes", "Yes", no, no, no, no), true},
      {"pdfminer__rc4-40.pdf", u"baz", standard("Yes", "Yes", yes, yes, yes, yes), true},
      {"qpdf__enc-R2_V1_U-view_O-master.pdf", u"view", standard("Yes", "Yes", no, no, no, no),
       true},
      {"qpdf__enc-R2_V1_O-master.pdf", u"", standard("No", "Yes", no, no, no, no), true},
      {"pdfjs__bug900822.pdf", u"", standard("No", "Yes", yes, no, no, no), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string path = testsupport::CorpusFile(row.file);
    if (path.empty()) GTEST_SKIP() << "corpus directory not found";
    ASSERT_EQ(row.password.empty() ? Open(path) : OpenWithPassword(path, row.password), 1);
    Show(&LumenoView::ShowSecurityInfo);
    EXPECT_EQ(FieldTexts(d, kCount), row.fields);
    EXPECT_EQ(d->TakesPassword(), row.button);
  }
  // Unencrypted: Enter, and a tap on the inert button, lead nowhere (no
  // password dialog comes, which would wait for steps that never come).
  ASSERT_EQ(Open(testsupport::CorpusFile("pdfminer__base.pdf")), 1);
  Host().AddStep([&] {
    Flush();
    RECT r;
    GetWindowRect(d->PasswordButton()->Handle(), &r);
    Host().Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Flush();
    EXPECT_NE(IsWindowVisible(d->Handle()), 0);
    Host().Key(VK_RETURN);
  });
  EXPECT_EQ(View()->ShowSecurityInfo(), 1);
  EXPECT_EQ(Host().PendingSteps(), 0u);
}

// "Enter Password" looks as it acts on every showing: greyed when it takes
// no input, plain when it does, whatever the dialog drew the time before.
TEST_F(InfoDialogsTest, PasswordButtonLooksAsItActs) {
  LumenoDialogSecurityInfo* d = View()->SecurityInfoDialog();
  ASSERT_NE(d, nullptr);
  const struct {
    const char* file;
    bool takes;
  } rows[] = {
      {"pdfminer__base.pdf", false},
      {"qpdf__enc-R2_V1_O-master.pdf", true},
      {"pdfminer__base.pdf", false},
      {"qpdf__enc-R2_V1_O-master.pdf", true},
  };
  std::vector<std::uint32_t> looks[2];
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string path = testsupport::CorpusFile(row.file);
    if (path.empty()) GTEST_SKIP() << "corpus directory not found";
    ASSERT_EQ(Open(path), 1);
    std::vector<std::uint32_t> look;
    Show(&LumenoView::ShowSecurityInfo, [&] {
      RECT r;
      GetWindowRect(d->PasswordButton()->Handle(), &r);
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) look.push_back(Host().PixelAt(x, y));
    });
    EXPECT_EQ(d->TakesPassword(), row.takes);
    ASSERT_FALSE(look.empty());
    std::vector<std::uint32_t>& same = looks[row.takes ? 1 : 0];
    if (same.empty())
      same = look;
    else
      EXPECT_TRUE(look == same);
  }
  EXPECT_FALSE(looks[0] == looks[1]);
}

// The fixture qpdf encrypts with RC4 40 bits, printing and copying
// forbidden: its user password opens it; the owner's, entered in Security
// Info, gives owner access and makes Print and Select Text usable.
TEST_F(InfoDialogsTest, OwnerPasswordUnlocksPrintAndSelectText) {
  using namespace security_info_rows;
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf not installed";
  const std::string plain =
      Write("plain.pdf", InfoDocument("<< /Title <FEFF0043006F0064006503A9> >>", false));
  const std::string path = dir_ + "/locked.pdf";
  ASSERT_EQ(testsupport::RunCommand("qpdf --allow-weak-crypto --encrypt user owner 40 "
                                    "--print=n --extract=n -- " +
                                        testsupport::ShellQuote(plain) + " " +
                                        testsupport::ShellQuote(path),
                                    nullptr),
            0);
  ASSERT_EQ(OpenWithPassword(path, u"user"), 1);
  // The title was enciphered as UTF-16BE and reads right.
  Show(&LumenoView::ShowDocumentInfo);
  EXPECT_EQ(Utf8Of(View()->DocumentInfoDialog()->Field(document_info_rows::kTitle)->GetText()),
            "Code\xCE\xA9");

  LumenoDialogSecurityInfo* d = View()->SecurityInfoDialog();
  GPopup* file = View()->FileMenu();
  GPopup* tools = View()->ToolsMenu();
  const int print = file->FindItem(Wide("Print"));
  const int select = tools->FindItem(Wide("Select Text"));
  ASSERT_GE(print, 0);
  ASSERT_GE(select, 0);
  auto enabled = [](GPopup* menu, int item) {
    std::int16_t on = 0;
    menu->IsItemEnabledAt(item, &on);
    return on != 0;
  };
  const std::vector<std::string> user = {"Standard",    "Yes",     "Yes",         "User",
                                         "Not Allowed", "Allowed", "Not Allowed", "Allowed"};
  Show(&LumenoView::ShowSecurityInfo);
  EXPECT_EQ(FieldTexts(d, kCount), user);
  EXPECT_TRUE(d->TakesPassword());
  EXPECT_FALSE(enabled(file, print));
  EXPECT_FALSE(enabled(tools, select));

  // The user password and two wrong ones, then the attempts are over; the
  // dialog is left with Enter (the button's way), then the button itself.
  struct Attempt {
    std::u16string text;
    bool wrong;
  };
  auto attempts = [&](bool byButton, const std::vector<Attempt>& typed) {
    Host().AddStep([&, byButton] {
      Flush();
      if (byButton) {
        RECT r;
        GetWindowRect(d->PasswordButton()->Handle(), &r);
        Host().Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      } else {
        Host().Key(VK_RETURN);
      }
    });
    for (const Attempt& a : typed) {
      if (a.wrong) ExpectMessageBox(u"Password is incorrect.");
      Host().AddStep([&, a] {
        EXPECT_EQ(View()->PasswordDialog()->Field()->CharCount(), 0);
        TypeText(Host(), a.text);
        Host().Key(VK_RETURN);
      });
    }
    EXPECT_EQ(View()->ShowSecurityInfo(), 1);
    EXPECT_EQ(Host().PendingSteps(), 0u);
    CheckMessageBoxes();
  };
  const std::size_t boxes = Host().MessageBoxLog().size();
  attempts(false, {{u"user", true}, {u"owner!", true}, {u"Owner", true}});
  EXPECT_EQ(Host().MessageBoxLog().size() - boxes, 3u);
  for (std::size_t i = boxes; i < Host().MessageBoxLog().size(); ++i)
    EXPECT_EQ(testsupport::Utf8(Host().MessageBoxLog()[i].caption), "Error");
  Show(&LumenoView::ShowSecurityInfo);
  EXPECT_EQ(FieldTexts(d, kCount), user);
  EXPECT_FALSE(enabled(file, print));

  // A wrong one, then the owner's: owner access, everything allowed.
  attempts(true, {{u"wrong", true}, {u"owner", false}});
  EXPECT_TRUE(enabled(file, print));
  EXPECT_TRUE(enabled(tools, select));
  Show(&LumenoView::ShowSecurityInfo);
  EXPECT_EQ(FieldTexts(d, kCount),
            (std::vector<std::string>{"Standard", "Yes", "Yes", "Owner", "Allowed", "Allowed",
                                      "Allowed", "Allowed"}));
  // Nothing more to unlock: the button rests, so a user password typed
  // later cannot take the owner's access away.
  EXPECT_FALSE(d->TakesPassword());
}

// One password for user and owner, printing and changes forbidden: typing
// it passes the owner test, so it gives owner access and everything is
// allowed, printing included; Security Info has nothing left to unlock.
TEST_F(InfoDialogsTest, OnePasswordForUserAndOwnerGivesOwnerAccess) {
  using namespace security_info_rows;
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf not installed";
  const std::string plain = Write("plain.pdf", InfoDocument("<< /Title (Same) >>", false));
  const std::string path = dir_ + "/same.pdf";
  ASSERT_EQ(testsupport::RunCommand("qpdf --allow-weak-crypto --encrypt pw pw 40 "
                                    "--print=n --modify=n -- " +
                                        testsupport::ShellQuote(plain) + " " +
                                        testsupport::ShellQuote(path),
                                    nullptr),
            0);
  ASSERT_EQ(OpenWithPassword(path, u"pw"), 1);
  const PdfFile* file = View()->Controller()->File();
  ASSERT_NE(file, nullptr);
  // Everything, flag 1 (a password opens it), no other owner password.
  EXPECT_EQ(file->Permissions(), 0xFFFDu);
  Show(&LumenoView::ShowSecurityInfo);
  LumenoDialogSecurityInfo* d = View()->SecurityInfoDialog();
  EXPECT_EQ(FieldTexts(d, kCount),
            (std::vector<std::string>{"Standard", "Yes", "No", "Owner", "Allowed", "Allowed",
                                      "Allowed", "Allowed"}));
  EXPECT_FALSE(d->TakesPassword());
  GPopup* menu = View()->FileMenu();
  const int print = menu->FindItem(Wide("Print"));
  ASSERT_GE(print, 0);
  std::int16_t on = 0;
  menu->IsItemEnabledAt(print, &on);
  EXPECT_NE(on, 0);
}

}  // namespace
