// The "Type1" engine's substitute branch on the substitutes as built: the
// database picks the compact file, the renderer loads it with the request's
// encoding, and the setting "UseOwnT1" switches the branch.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/contour.h"
#include "fonts/compact/compact_font_renderer.h"
#include "fonts/database/font_database.h"
#include "fonts/font_request.h"
#include "fonts/manager/font_engines.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"

namespace {

// Going through unsigned char keeps a byte such as 0xE9 at 233; a signed char would hand
// AppendChar a negative value.
String S(const std::string& s) {
  String out;
  for (unsigned char c : s) out.AppendChar(c);
  return out;
}

// Undoes S for units up to 0xFF. No UTF-8 encoding takes place: a larger unit keeps just its low
// byte.
std::string U8(const String& s) {
  std::string out;
  for (int i = 0; i < s.CharCount(); ++i) out.push_back(static_cast<char>(s[i]));
  return out;
}

struct Substitute {
  Type1FontRequest* request = new Type1FontRequest();
  std::unique_ptr<FontRenderer> renderer;
  // The renderer is created right here, so the database has to be loaded and both request fields
  // set first. The setting must be in place before a Substitute is constructed; changing it later
  // doesn't affect this object.
  Substitute(const std::string& name, const std::string& encoding) {
    LoadType1FontDatabase(S(std::string(LUMENO_FONTS_DIR) + "/"));
    request->name = S(name);
    request->encodingName = S(encoding);
    renderer.reset(CreateType1Renderer(request, nullptr));
  }
  // The request is given back through Release() rather than delete. This body runs before the
  // members are destroyed, so the renderer is still there at that moment.
  ~Substitute() { request->Release(); }
  // The cast is unchecked: call this only once the renderer is known to be non-null and of the
  // compact kind.
  CompactFontRenderer* Compact() { return static_cast<CompactFontRenderer*>(renderer.get()); }
};

class SubstituteBranch : public ::testing::Test {
 protected:
  void SetUp() override { GlobalSettings.SetBoolean(SectionFontSystem, KeyUseOwnT1, true); }
  // The settings store is global, so the key is removed again to keep one test's value out of the
  // next.
  void TearDown() override { GlobalSettings.Clear(SectionFontSystem, KeyUseOwnT1); }
};

TEST_F(SubstituteBranch, StandardFontsGetTheirUrwFaces) {
  struct Case {
    const char* name;
    const char* encoding;
    const char* description;
    int code;
    double width;  // of the glyph at the code, from its outline
  } cases[] = {
      {"helvetica", "WinAnsiEncoding", "T1: Helvetica", 'A', 0.667},
      {"helvetica-bold", "", "T1: Helvetica-Bold", 'A', 0.722},
      {"times-roman-serif", "WinAnsiEncoding", "T1: Times-Roman-serif", 'a', 0.444},
      {"courier-serif-monospace", "", "T1: Courier-serif-monospace", 'x', 0.6},
      {"abcdef+arialmt", "WinAnsiEncoding", "T1: NimbusSans-Regular", 'A', 0.667},
      // The symbol faces use their own encodings: 'a' is alpha, a1 a checkmark.
      {"symbol", "", "T1: Symbol", 'a', 0.631},
      {"zapfdingbats-symbol", "", "T1: ZapfDingbats-symbol", 0x21, 0.974},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Substitute s(c.name, c.encoding);
    // A failed ASSERT leaves the whole test, not just this case, so the remaining names go
    // unchecked.
    ASSERT_NE(s.renderer, nullptr);
    EXPECT_NE(s.renderer->IsValid(), 0);
    String d;
    s.renderer->GetDescription(d);
    EXPECT_EQ(U8(d), c.description);
    ASSERT_NE(s.Compact()->GlyphOutline(c.code), nullptr);
    EXPECT_NEAR(s.renderer->WidthOfUnlistedGlyph(static_cast<char16_t>(c.code)), c.width, 1e-9);
  }
}

TEST_F(SubstituteBranch, SwitchedByUseOwnT1AndLeftToOthersForEmbeddedPrograms) {
  GlobalSettings.SetBoolean(SectionFontSystem, KeyUseOwnT1, false);
  // The temporary lives to the end of the full expression, so the renderer is compared before its
  // owner is destroyed.
  EXPECT_EQ(Substitute("helvetica", "").renderer, nullptr);
  GlobalSettings.Clear(SectionFontSystem, KeyUseOwnT1);  // missing: off
  EXPECT_EQ(Substitute("helvetica", "").renderer, nullptr);
  GlobalSettings.SetText(SectionFontSystem, KeyUseOwnT1, S("true"));
  EXPECT_NE(Substitute("helvetica", "").renderer, nullptr);
  // The text value is matched by case: "true" turns the branch on, "TRUE" does not.
  GlobalSettings.SetText(SectionFontSystem, KeyUseOwnT1, S("TRUE"));
  EXPECT_EQ(Substitute("helvetica", "").renderer, nullptr);
}

}  // namespace
