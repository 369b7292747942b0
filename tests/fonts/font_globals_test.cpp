// The font globals are built in a fixed order and destroyed newest first: at
// exit the font manager deletes its renderers while the embedded font file
// table, the encodings, the glyph-name map and the name constants still exist,
// so a TrueType renderer can still remove the file it installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fonts/embedded_font_files.h"
#include "fonts/font_manager.h"
#include "fonts/font_names.h"
#include "fonts/font_renderer.h"
#include "fonts/font_request.h"
#include "fonts/glyph_name_table.h"
#include "fonts/glyph_names.h"
#include "fonts/glyph_unicode_map.h"
#include "foundation/file_stream.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Installs an embedded font file the way the TrueType renderer does and, when
// it goes, reports what it still finds before removing the file.
class FileRenderer : public FontRenderer {
 public:
  explicit FileRenderer(const char16_t* face) {
    FileOutputStream* out = nullptr;
    const int opened = EmbeddedTrueTypeFiles.OpenForFont(String(face, -1, 0), path_, &out);
    if (opened == EmbeddedFontFileTable::kCreated) {
      out->Write("ttf", 3);
      out->Close();
      delete out;
    }
    if (opened != EmbeddedFontFileTable::kFailed) EmbeddedTrueTypeFiles.AddUse(path_);
  }
  ~FileRenderer() override {
    const bool table = EmbeddedFontFileTable::LiveTables() == 1;
    const GlyphNameTable* winAnsi = FindBuiltInEncoding(kEncodingWinAnsi);
    const bool encodings = winAnsi != nullptr && winAnsi->NameAt(65) != nullptr &&
                           StringEquals(*winAnsi->NameAt(65), kGlyph_A) == 1;
    const bool map = GlobalGlyphUnicodeMap.Lookup(kGlyph_Euro) == 0x20AC;
    const bool names = kGlyph_K.Text() != nullptr && kFontEngineTrueType.Text() != nullptr;
    bool removed = false;
    if (table && EmbeddedTrueTypeFiles.RemoveUse(path_) == 0) {
      removed = EmbeddedTrueTypeFiles.DeleteCreatedFile(path_) != 0;
    }
    std::fprintf(stderr, "teardown: table %d encodings %d map %d names %d removed %d\n", table,
                 encodings, map, names, removed);
  }

 private:
  String path_;
};

class ExitRequest : public FontRequest {
 public:
  int Kind() const override { return kTrueType; }
};

// A user that still holds its font at exit.
FontHandle* volatile gHeldAtExit = nullptr;

void RunToExit(const std::string& tmp) {
  setenv("TMPDIR", tmp.c_str(), 1);
  GlobalSettings.Clear(SectionFontSystem, KeyDirToPlaceEmbeddedTT);
  auto* request = new ExitRequest;
  const String key(u"PDF_TT: F", -1, 0);
  // One font only the manager holds, one a user still holds.
  GlobalFontManager
      .AddFont(new FileRenderer(u"Cached"), request, FontDescription(), key, kFontSourcePdf,
               kFontEngineTrueType)
      ->Release();
  gHeldAtExit = GlobalFontManager.AddFont(new FileRenderer(u"Held"), request, FontDescription(),
                                          key, kFontSourcePdf, kFontEngineTrueType);
  request->Release();
  std::exit(0);
}

TEST(FontGlobalsDeathTest, FontManagerGoesWhileTheOtherFontGlobalsLive) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string tmp = testsupport::ScratchDir("font_globals/exit_order");
  EXPECT_EXIT(RunToExit(tmp), ::testing::ExitedWithCode(0),
              "teardown: table 1 encodings 1 map 1 names 1 removed 1\n"
              "teardown: table 1 encodings 1 map 1 names 1 removed 1\n");
  // Both files were written and are gone again.
  int files = 0;
  for (const auto& dir : fs::directory_iterator(tmp)) {
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      ADD_FAILURE() << "left behind: " << entry.path();
      ++files;
    }
  }
  EXPECT_EQ(files, 0);
  EXPECT_TRUE(fs::exists(tmp));
}

}  // namespace
