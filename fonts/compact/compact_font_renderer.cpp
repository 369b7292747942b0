/*
 * Fills the glyph cache of an outline renderer from a compact font file. The constructor may
 * already set an encoding from the request; loading supplies one only if that did not happen, then
 * stores each glyph under the codes that carry its name. The encoding must therefore be in place
 * before glyphs are placed.
 */
#include "fonts/compact/compact_font_renderer.h"

#include "device/contour.h"
#include "fonts/compact/compact_font_file.h"
#include "fonts/encoding/font_encoding.h"
#include "fonts/font_names.h"
#include "fonts/font_request.h"
#include "fonts/glyph_name_table.h"
#include "fonts/outline/glyph_cache.h"
#include "foundation/warnings.h"

CompactFontRenderer::CompactFontRenderer(const Type1FontRequest& request, GDC* device)
    : OutlineFontRenderer(request, device) {
  // The differences are filled in first because the encodings made here and in LoadFontProgram are
  // given a pointer to this member.
  if (request.differences != nullptr) differences_.Assign(*request.differences);
  if (FindBuiltInEncoding(request.encodingName) != nullptr) {
    SetEncoding(new FontEncoding(request.encodingName, &differences_));
  }
}

CompactFontRenderer::~CompactFontRenderer() = default;

int CompactFontRenderer::LoadFontProgram(InputStream* in) {
  if (in == nullptr || cache_ == nullptr) return 0;
  CompactFontFile file;
  if (!file.Read(*in)) {
    warnings::Report(WarningCode::kFontProgramDamaged,
                     "compact font file is not one or ends early; not used");
    return 0;
  }
  if (Encoding() == nullptr) {
    if (file.Encoding() != nullptr) {
      SetEncoding(new FontEncoding(*file.Encoding(), &differences_));
    } else {
      SetEncoding(new FontEncoding(kEncodingStandard, &differences_));
    }
  }
  if (Encoding() == nullptr) return 0;
  PlaceGlyphs(file);
  SetLoaded(true);
  return -1;
}

void CompactFontRenderer::PlaceGlyphs(CompactFontFile& file) {
  FontEncoding* encoding = Encoding();
  for (int g = 0; g < file.GlyphCount(); ++g) {
    CompactGlyph* glyph = file.Glyph(g);
    if (encoding->CodeOfGlyphName(glyph->name) == 0) continue;  // no code carries it
    std::int32_t code = 0;
    int more;
    do {
      // The call sets code and tells whether another follows, so the outline is stored before more
      // is tested; otherwise the last code would be missed. The cache gets a copy because the
      // glyph itself is deleted with the file object when LoadFontProgram returns.
      more = encoding->NextCodeOfGlyphName(code, glyph->name);
      cache_->SetOutline(code, new Contour(glyph->outline));
    } while (more != 0);
  }
}
