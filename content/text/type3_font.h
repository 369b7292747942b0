// Type 3 fonts: each glyph is a small content stream from the font's
// /CharProcs, run on the interpreter that shows the text. The engine "Type3"
// of the font manager: its request, its "PDF" source handler, its factory
// and the renderer.
#pragma once

#include <cstdint>

#include "fonts/font_manager.h"
#include "fonts/font_renderer.h"
#include "fonts/font_request.h"
#include "foundation/matrix.h"
#include "foundation/ref.h"

class ContentInterpreter;
class PdfDict;
class PdfFontDict;
class PdfResources;
class PdfStream;

class Type3FontRequest : public FontRequest {
 public:
  Type3FontRequest(PdfFontDict* font, ContentInterpreter* interpreter);
  ~Type3FontRequest() override;

  int Kind() const override { return kType3; }
  // The same dictionary object: fonts of different documents never share a
  // renderer, even when their dictionaries read alike, since a renderer runs
  // its glyphs from its own document.
  bool Equals(const FontRequest& other) const override;

  PdfFontDict* font;                // one reference
  ContentInterpreter* interpreter;  // not counted
};

class Type3FontRenderer : public FontRenderer {
 public:
  // Glyph procedures showing Type 3 text nest at most this deep.
  static constexpr int kMaxGlyphDepth = 8;

  Type3FontRenderer(Type3FontRequest& request, GDC* device);
  ~Type3FontRenderer() override;

  int IsValid() override { return font_ != nullptr || interpreter_ != nullptr ? -1 : 0; }
  // Rebinds: detaches from a bound device first; keeps the interpreter.
  int AttachDevice(GDC* device, ContentInterpreter* interpreter) override;
  // Runs the glyph's procedure and advances by its width under the font
  // matrix. A glyph without a procedure advances the same way and the string
  // goes on; the invisible render modes advance without drawing.
  int ShowGlyph(char16_t code) override;
  int DrawGlyphAt(char16_t code, const Point& at) override { return 0; }
  double GetDescent() override { return 0.2; }
  double GetAscent() override { return 0.8; }
  int SupportsTextExtraction() override { return 0; }
  int AllowsGreeking() override { return 0; }
  void GetDescription(String& out) override;
  int CanRelease(int flag) override { return 0; }
  void UpdatePixelSize() override;
  double WidthOfUnlistedGlyph(char16_t code) override { return 0.0; }

  const Matrix& FontMatrix() const { return fontMatrix_; }
  ContentInterpreter* Interpreter() const { return interpreter_; }

 private:
  // The glyph procedure of the code, or null.
  PdfStream* Procedure(char16_t code) const;
  void RunProcedure(PdfStream* procedure);
  void Advance(char16_t code);

  PdfFontDict* font_;  // one reference
  ContentInterpreter* interpreter_;
  PdfResources* resources_;
  Matrix fontMatrix_;
  PdfDict* charProcs_ = nullptr;  // borrowed from the font dictionary
};

// The "Type3" engine: factory and "PDF" source handler.
FontRenderer* CreateType3Renderer(FontRequest* request, GDC* device);
FontRequest* MakeType3RequestFromPdf(const FontDescription& description, String& key);
// Registers the engine, its handler and the request maker of the Type 3 font
// dictionaries (engine start).
void RegisterType3Engine();
