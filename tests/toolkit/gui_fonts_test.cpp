// The fonts of the user interface: request names and keys of the "GUI"
// handlers, request equality, the settings around CreateUiFont, and the UI
// font realised on the face installed as "Tahoma".
#include <gtest/gtest.h>

#include "device/window_gdc.h"
#include "fonts/font_names.h"
#include "fonts/font_renderer.h"
#include "fonts/font_request.h"
#include "fonts/truetype/truetype_font_renderer.h"
#include "foundation/ref.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/gui_fonts.h"

namespace {

// Checks how a GuiFontDescription becomes a TrueType or Type 1 request, and how the UI font is
// made and realised. The request tests call the two handlers directly and compare names, keys,
// metrics and equality. The UiFontTest cases run under the toolkit fixture and work on
// GlobalFontManager and GlobalSettings, which outlive a single test, so the case that changes the
// anti-aliasing settings puts the registered values back at its end.
String Text(const char16_t* s) { return String(s, -1, 0); }

// One description and the request name expected from it: the face, then "italic", "underline" and
// a weight word, joined without separators. The test field only labels the case in the test
// output.
struct NameCase {
  const char* test;
  const char16_t* face;
  bool italic;
  bool underline;
  int weight;
  const char16_t* name;
};

class GuiRequestNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(GuiRequestNames, NameAndKey) {
  const NameCase& c = GetParam();
  Ref<GuiFontDescription> gui(
      new GuiFontDescription(Text(c.face), kEncodingWinAnsi, c.weight, c.italic, c.underline));
  String key;
  // The handler returns the new request, which the Ref takes over, and writes the key through its
  // second argument.
  Ref<FontRequest> tt(MakeTrueTypeRequestFromGui(gui->AsDescription(), key));
  ASSERT_TRUE(tt);
  EXPECT_EQ(tt->Kind(), FontRequest::kTrueType);
  EXPECT_EQ(testsupport::Utf8(tt->name.Text()), testsupport::Utf8(c.name));
  // The key carries the face but neither style nor weight, so plain and bold Tahoma both give
  // "GUI: Tahoma"; the request name is what tells them apart.
  EXPECT_EQ(std::u16string(key.Text()), u"GUI: " + std::u16string(c.face));
  auto* ttr = static_cast<TrueTypeFontRequest*>(tt.get());
  // A GUI description supplies no metrics, so the request holds fixed fillers: 0 for the two
  // widths, -1 for ascent and descent, and an empty width table.
  EXPECT_EQ(ttr->averageWidth, 0.0);
  EXPECT_EQ(ttr->maximumWidth, 0.0);
  EXPECT_EQ(ttr->ascent, -1.0);
  EXPECT_EQ(ttr->descent, -1.0);
  EXPECT_EQ(ttr->differences, nullptr);
  EXPECT_EQ(ttr->widths.Count(), 0);
  EXPECT_EQ(std::u16string(ttr->encodingName.Text()), u"WinAnsiEncoding");
  // A second string keeps the first key intact, so the comparison below really sets one handler's
  // result against the other's.
  String key1;
  Ref<FontRequest> t1(MakeType1RequestFromGui(gui->AsDescription(), key1));
  ASSERT_TRUE(t1);
  EXPECT_EQ(t1->Kind(), FontRequest::kType1);
  EXPECT_EQ(StringEquals(t1->name, tt->name), 1);
  EXPECT_EQ(StringEquals(key1, key), 1);
  EXPECT_FALSE(static_cast<Type1FontRequest*>(t1.get())->compactProgram);
}

// Weight 400 adds no word, and neither does 450: a weight between the named steps is not rounded
// to a neighbour. With both flags and 800, face "F" becomes "F" + "italic" + "underline" +
// "extrabold".
INSTANTIATE_TEST_SUITE_P(
    Toolkit, GuiRequestNames,
    ::testing::Values(NameCase{"Plain", u"Tahoma", false, false, 400, u"Tahoma"},
                      NameCase{"ItalicBold", u"Tahoma", true, false, 700, u"Tahomaitalicbold"},
                      NameCase{"OddWeight", u"Tahoma", false, false, 450, u"Tahoma"},
                      NameCase{"UnderlineThin", u"Arial", false, true, 100, u"Arialunderlinethin"},
                      NameCase{"AllWords", u"F", true, true, 800, u"Fitalicunderlineextrabold"},
                      NameCase{"Light", u"F", false, false, 300, u"Flight"},
                      NameCase{"ExtraLight", u"F", false, false, 200, u"Fextralight"},
                      NameCase{"Medium", u"F", false, false, 500, u"Fmedium"},
                      NameCase{"SemiBold", u"F", false, false, 600, u"Fsemibold"},
                      NameCase{"Heavy", u"F", false, false, 900, u"Fheavy"}),
    [](const auto& info) { return std::string(info.param.test); });

// Both handlers refuse a description that is not of the GUI kind, here a default one and a
// standard one, by returning null. The key must keep its old text, which is why it starts out
// non-empty.
TEST(GuiRequests, OtherDescriptionsAreNotRead) {
  String key(u"untouched", -1, 0);
  EXPECT_EQ(MakeTrueTypeRequestFromGui(FontDescription(), key), nullptr);
  StandardFontDescription standard;
  FontDescription other(FontDescriptionKind::kStandard, &standard);
  EXPECT_EQ(MakeType1RequestFromGui(other, key), nullptr);
  EXPECT_EQ(std::u16string(key.Text()), u"untouched");
}

TEST(GuiRequests, Equality) {
  Ref<GuiFontDescription> gui(new GuiFontDescription(Text(u"Tahoma"), kEncodingWinAnsi, 400,
                                                     false, false));
  String key;
  Ref<FontRequest> a(MakeTrueTypeRequestFromGui(gui->AsDescription(), key));
  Ref<FontRequest> b(MakeTrueTypeRequestFromGui(gui->AsDescription(), key));
  EXPECT_TRUE(a->Equals(*b));  // both without differences
  Ref<FontRequest> t1(MakeType1RequestFromGui(gui->AsDescription(), key));
  // This request gets the Type 1 request's name and the WinAnsi encoding, which leaves the kind to
  // tell the two apart. Equals is tried from both sides because each side runs on a different
  // request class.
  Ref<OutlineFontRequest> outline(new OutlineFontRequest);
  outline->name.Assign(t1->name);
  outline->encodingName.Assign(kEncodingWinAnsi);
  EXPECT_FALSE(t1->Equals(*outline));  // kinds 257 and 256
  EXPECT_FALSE(outline->Equals(*t1));
  EXPECT_FALSE(a->Equals(*t1));
  // Same face and encoding, but weight 700 adds "bold" to the name, so the requests differ even
  // though their keys are the same.
  Ref<GuiFontDescription> bold(new GuiFontDescription(Text(u"Tahoma"), kEncodingWinAnsi, 700,
                                                      false, false));
  Ref<FontRequest> c(MakeTrueTypeRequestFromGui(bold->AsDescription(), key));
  EXPECT_FALSE(a->Equals(*c));
}

class UiFontTest : public tktest::ToolkitTest {};

TEST_F(UiFontTest, RegistrationIsRepeatable) {
  // The second call must answer -1 like the first and leave handlers and settings as they were.
  EXPECT_EQ(RegisterGuiFonts(), -1);
  EXPECT_EQ(RegisterGuiFonts(), -1);
  EXPECT_EQ(GlobalFontManager.GetSourceHandler(kFontEngineTrueType, GuiSourceKind),
            &MakeTrueTypeRequestFromGui);
  EXPECT_EQ(GlobalFontManager.GetSourceHandler(kFontEngineType1, GuiSourceKind),
            &MakeType1RequestFromGui);
  // The fallbacks false and 0 differ from the expected values, so a setting that was never stored
  // fails the check.
  EXPECT_TRUE(GlobalSettings.GetFlag(SectionFontSystem, KeyUseTTCache, false));
  EXPECT_EQ(GlobalSettings.GetNumber(SectionFontSystem, KeyAAType, 0), 2);
  EXPECT_EQ(GlobalSettings.GetNumber(SectionFontSystem, KeyAASize, 0), 4);
}

TEST_F(UiFontTest, CreateUiFontRestoresTheFourSettings) {
  // 7 and 1 differ from the registered 4 and 2, so if CreateUiFont left values of its own or reset
  // them to the registered ones, the checks below would show it.
  GlobalSettings.SetBoolean(SectionFontSystem, KeyUseTTCache, true);
  GlobalSettings.SetInteger(SectionFontSystem, KeyAASize, 7);
  GlobalSettings.SetInteger(SectionFontSystem, KeyAAType, 1);
  // One of them missing: it stays missing.
  GlobalSettings.SetBoolean(SectionFontSystem, KeyCalculateTTExactWidth, true);
  // Setting the key first gives Clear something to remove, whatever state the test started from.
  GlobalSettings.Clear(SectionFontSystem, KeyCalculateTTExactWidth);
  ASSERT_EQ(GlobalSettings.Get(SectionFontSystem, KeyCalculateTTExactWidth), nullptr);
  FontHandle* font = App().CreateUiFont(nullptr);
  ASSERT_NE(font, nullptr);
  font->Release();
  EXPECT_TRUE(GlobalSettings.GetFlag(SectionFontSystem, KeyUseTTCache, false));
  EXPECT_EQ(GlobalSettings.GetNumber(SectionFontSystem, KeyAASize, 0), 7);
  EXPECT_EQ(GlobalSettings.GetNumber(SectionFontSystem, KeyAAType, 0), 1);
  // Restoring must not turn a missing setting into a stored one: Get answers null, where a stored
  // false would give an object.
  EXPECT_EQ(GlobalSettings.Get(SectionFontSystem, KeyCalculateTTExactWidth), nullptr);
  // Puts back the registered size and type for whatever runs next in this process; the cache flag
  // is already true again.
  GlobalSettings.SetInteger(SectionFontSystem, KeyAASize, 4);
  GlobalSettings.SetInteger(SectionFontSystem, KeyAAType, 2);
}

TEST_F(UiFontTest, TahomaRealisesOnTheInstalledFace) {
  FontHandle* font = App().GetUiFont();
  ASSERT_NE(font, nullptr);
  // The handle can exist before its renderer does; ReloadFont builds it, and the cast below needs
  // it.
  if (font->renderer == nullptr) GlobalFontManager.ReloadFont(font);
  ASSERT_NE(font->renderer, nullptr);
  auto* tt = static_cast<TrueTypeFontRenderer*>(font->renderer);
  EXPECT_EQ(std::u16string(tt->LogFont().lfFaceName), u"Tahoma");
  EXPECT_FALSE(tt->UsesCache());  // the UI font draws without the glyph cache
  HDC dc = CreateCompatibleDC(nullptr);
  WindowGDC device(dc, Point(10, 10));
  // The renderer is attached to a device before it is sized and measured. Teardown runs in
  // reverse: renderer off the device, device off the DC, then the DC is deleted.
  ASSERT_EQ(tt->AttachDevice(&device, nullptr), -1);
  tt->SetSizeFromPixels(13);
  // DejaVu Sans's widths: a fixed face, whatever the machine has installed.
  String text(u"Lumeno", -1, 0);
  const int width = tt->StringPixelWidth(text);
  // Six letters at 13 pixels: the bounds allow roughly 5 to 11.5 pixels a letter, enough to catch
  // a zero or wildly scaled width without fixing an exact one.
  EXPECT_GT(width, 30);
  EXPECT_LT(width, 70);
  // Measuring again must give the same width, so the first call may not leave state behind that
  // changes the second.
  EXPECT_EQ(width, tt->StringPixelWidth(text));
  tt->DetachDevice();
  device.Detach();
  DeleteDC(dc);
}

}  // namespace
