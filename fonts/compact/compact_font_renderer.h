// CompactFontRenderer: the outline renderer of the system's own compact
// outline files, the substitutes the font database names. It only reads the
// file; drawing, caching and metrics are the outline renderer's.
#pragma once

#include "fonts/encoding/differences_list.h"
#include "fonts/outline/outline_font_renderer.h"

class CompactFontFile;
class Type1FontRequest;

class CompactFontRenderer : public OutlineFontRenderer {
 public:
  // A request naming a built-in encoding gets it at once, with the request's
  // Differences; otherwise the file decides (its own encoding, or the
  // standard one).
  CompactFontRenderer(const Type1FontRequest& request, GDC* device);
  ~CompactFontRenderer() override;

  // Reads the whole file; a wrong tag or a short file leaves the renderer
  // unloaded with no glyph. -1 when loaded, else 0.
  int LoadFontProgram(InputStream* in) override;

 private:
  // Every code whose effective name is the glyph's gets its own copy.
  void PlaceGlyphs(CompactFontFile& file);

  DifferencesList differences_;
};
