/*
 * Shows text in fonts whose glyphs are small content streams. The engine's factory turns a
 * request, holding the font dictionary and the interpreter, into a renderer, which reads the
 * widths and the font matrix once and then handles the text code by code: find the stream, run it,
 * move the pen. The stream runs on the same interpreter that is in the middle of showing the text,
 * so RunProcedure has to put back the state it borrows before the pen moves. RegisterType3Engine
 * connects the factory and the request makers with the font manager.
 */
#include "content/text/type3_font.h"

#include <cmath>

#include "content/interpreter/content_interpreter.h"
#include "content/page/page_renderer.h"
#include "fonts/font_names.h"
#include "fonts/manager/font_engines.h"
#include "fonts/pdf/pdf_font_dict.h"
#include "foundation/warnings.h"
#include "pdf/document/pdf_page.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_stream.h"
#include "pdf/syntax/pdf_typed.h"

namespace {

constexpr int kCodeCount = 256;

// The new request takes its own reference on the font, while the interpreter must outlive it.
FontRequest* MakeRequest(PdfFontDict* font, ContentInterpreter* interpreter) {
  return new Type3FontRequest(font, interpreter);
}

}  // namespace

Type3FontRequest::Type3FontRequest(PdfFontDict* f, ContentInterpreter* in)
    : font(f), interpreter(in) {
  if (font != nullptr) font->AddRef();
}

Type3FontRequest::~Type3FontRequest() {
  if (font != nullptr) font->Release();
}

bool Type3FontRequest::Equals(const FontRequest& other) const {
  if (!FontRequest::Equals(other)) return false;
  // The downcast relies on the base comparison having refused a request of another kind.
  return static_cast<const Type3FontRequest&>(other).font == font;
}

Type3FontRenderer::Type3FontRenderer(Type3FontRequest& request, GDC* device)
    : FontRenderer(nullptr, device), font_(request.font), interpreter_(request.interpreter) {
  if (font_ != nullptr) font_->AddRef();
  PdfDict* resources =
      font_ != nullptr ? PdfObject::ResolveAsDict(font_->Get(&kNameResources)) : nullptr;
  // Made even without a font or its /Resources, because RunProcedure dereferences it without a
  // test.
  resources_ = new PdfResources(resources);

  if (font_ != nullptr) {
    // Widths in thousandths of the glyph space, code c at entry c.
    const int first = font_->FirstChar() < kCodeCount ? font_->FirstChar() : kCodeCount;
    // Codes below FirstChar get width 0. With a FirstChar of 65 and widths 500 and 250, entries 0
    // to 64 are 0, entry 65 is 0.5, entry 66 is 0.25 and the rest are 0. A FirstChar of 256 or
    // more leaves no room for widths, so the whole table is 0.
    for (int i = 0; i < first; ++i) widths_.Push(0.0);
    const Vector<std::int32_t>& w = font_->Widths();
    for (std::int32_t i = 0; i < w.Count() && widths_.Count() < kCodeCount; ++i) {
      widths_.Push(w[i] * 0.001);
    }
    while (widths_.Count() < kCodeCount) widths_.Push(0.0);

    charProcs_ = PdfObject::ResolveAsDict(font_->Get(&kNameCharProcs));

    PdfArray* m = PdfObject::ResolveAsArray(font_->Get(&kNameFontMatrix));
    // An array of another length is ignored. An entry that is not a finite number keeps the
    // identity's value at its place, so [0.001 0 0 /X 0 0] gives d = 1.
    if (m != nullptr && m->Count() == 6) {
      double v[6] = {1, 0, 0, 1, 0, 0};
      for (int i = 0; i < 6; ++i) {
        PdfNumber* n = PdfObject::ResolveAsNumber(m->Item(i));
        if (n == nullptr) continue;
        const double x = n->IsInteger() ? n->IntValue() : n->RealValue();
        if (std::isfinite(x)) v[i] = x;
      }
      fontMatrix_.Set(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
  }
  textHeight_ = 1.0;
}

Type3FontRenderer::~Type3FontRenderer() {
  delete resources_;
  if (font_ != nullptr) font_->Release();
}

int Type3FontRenderer::AttachDevice(GDC* device, ContentInterpreter* interpreter) {
  if (interpreter != nullptr) interpreter_ = interpreter;
  if (device_ != nullptr) DetachDevice();
  return FontRenderer::AttachDevice(device, interpreter);
}

void Type3FontRenderer::GetDescription(String& out) { out.AssignWStr(u"Type3 font"); }

void Type3FontRenderer::UpdatePixelSize() { textHeight_ = fontSize_; }

PdfStream* Type3FontRenderer::Procedure(char16_t code) const {
  if (font_ == nullptr || charProcs_ == nullptr || code >= kCodeCount) return nullptr;
  // An /Encoding dictionary without its /Type still names the glyphs.
  PdfDict* encoding = PdfObject::ResolveAsDict(font_->Get(&kNameEncoding));
  if (encoding == nullptr) return nullptr;
  // The way from code to stream goes by name: if the encoding names code 65 /box, the stream is
  // the /box entry of /CharProcs.
  const PdfName* name = PdfEncodingDict::GlyphNameAt(*encoding, code);
  if (name == nullptr) return nullptr;
  PdfObject* entry = charProcs_->Get(name);
  return entry != nullptr ? PdfStream::FromObject(entry) : nullptr;
}

// The factor 1000 undoes the 0.001 in the width table, since the font matrix does the scaling
// here. With a GlyphWidth of 0.5, size 12, a = 0.001 and no character spacing, w is 0.5 x 12 x
// 0.001 x 1000 = 6.
void Type3FontRenderer::Advance(char16_t code) {
  // Drawn or not, a glyph advances by its width under the font matrix.
  const double w =
      GlyphWidth(code) * fontSize_ * fontMatrix_.a * 1000.0 + charSpacing_ * ScaleFactor();
  // An infinite or NaN advance would stay in the text matrix and spoil the position of the glyphs
  // that follow.
  if (!std::isfinite(w)) return;
  textMatrix_.e += textMatrix_.a * w;
  textMatrix_.f += textMatrix_.b * w;
  UpdateDeviceMatrix();
}

int Type3FontRenderer::ShowGlyph(char16_t code) {
  const bool invisible = renderMode_ == kRenderInvisible || renderMode_ == kRenderClipOnly;
  PdfStream* procedure = invisible ? nullptr : Procedure(code);
  if (procedure != nullptr && interpreter_ != nullptr) {
    // The depth counts the runs in progress: depths 0 to 7 may start another, and a ninth nested
    // run is refused.
    if (interpreter_->glyphDepth >= kMaxGlyphDepth) {
      // Once a page: a font that nests this deep does it for every glyph.
      if (!interpreter_->glyphLimitReported) {
        warnings::Report(WarningCode::kNestingLimit, "Type 3 glyphs nested past their limit");
      }
      interpreter_->glyphLimitReported = true;
    } else if (procedure->IsOpen()) {
      // The glyph shows itself: its procedure is being read right now.
      warnings::Report(WarningCode::kNestingLimit, "a Type 3 glyph that shows itself not run");
    } else if (interpreter_->CountProcedureRun(true)) {
      // The run is counted last, so a glyph refused by the tests above does not use one up.
      RunProcedure(procedure);
    }
  }
  // RunProcedure has put the text matrix back by now, so the pen moves from this glyph's origin
  // and not from where the procedure left it.
  Advance(code);
  return -1;
}

namespace {

// The text state a glyph procedure may change on this very renderer when it
// shows text in its own font.
struct RendererState {
  // RunProcedure fills this struct by position, so the order here and in its initializer must
  // match.
  double charSpacing, wordSpacing, horizontalScaling, leading, fontSize, rise;
  Matrix text, line;
  int renderMode;
};

}  // namespace

void Type3FontRenderer::RunProcedure(PdfStream* procedure) {
  ContentInterpreter& in = *interpreter_;
  const RendererState own = {charSpacing_, wordSpacing_, horizontalScaling_, leading_,   fontSize_,
                             rise_,        textMatrix_,  lineMatrix_,        renderMode_};
  Ref<PdfStream> hold = Ref<PdfStream>::Share(procedure);
  // The renderer itself stays alive: the text state's handle is held here.
  Ref<FontHandle> font = std::move(in.text->font);
  const int savedState = in.state;
  const int savedReturn = in.ReturnState();
  const OperatorTableSet* savedSet = in.tableSet;
  const Matrix savedPageMatrix = in.pageMatrix;
  InputStream* savedContents = in.contents;
  const int savedFloor = in.SaveFloor();
  const int savedSkipped = in.SkippedSaves();
  in.SetSkippedSaves(0);

  // Glyph space to the device: font matrix x the renderer's device matrix.
  Matrix glyph = fontMatrix_;
  glyph.Concat(deviceMatrix_);
  in.SelectState(kStatePage);
  in.SetReturnState(kStatePage);
  in.SetPageMatrix(glyph);

  const int depthBefore = in.SaveDepth();
  in.SaveState();
  // SaveState may merely count a save without making one. Comparing the depths tells the two
  // apart, and the procedure runs only on a real save.
  const bool saved = in.SaveDepth() > depthBefore;
  if (saved && procedure->Open() != 0) {
    // With an identity ctm, the page matrix set above alone takes the glyph's coordinates to the
    // device.
    in.graphics->ctm = Matrix();
    in.UpdateDeviceMatrix();
    // Surplus restores in the procedure must not pop the states of the enclosing content.
    in.SetSaveFloor(in.SaveDepth());
    in.contents = procedure;
    ++in.glyphDepth;
    PdfContent::Run(*resources_, in, &FullOperatorTableSet);
    --in.glyphDepth;
    procedure->Close();
  }
  // Whatever the procedure left open ends with it; the text state's
  // matrices are those of the enclosing text.
  in.graphics->DropPath();
  in.SelectState(kStatePage);
  in.SetSaveFloor(depthBefore);
  in.SetSkippedSaves(0);
  if (saved) {
    while (in.SaveDepth() > depthBefore) in.RestoreState();
  } else {
    in.RestoreState();  // the save that was only counted
  }
  // The caller's count and floor come back only after the balancing restores, which have to work
  // on this run's own values.
  in.SetSkippedSaves(savedSkipped);
  in.SetSaveFloor(savedFloor);
  in.contents = savedContents;
  in.tableSet = savedSet;
  in.SetPageMatrix(savedPageMatrix);
  in.SelectState(savedState);
  in.SetReturnState(savedReturn);
  in.text->font = std::move(font);
  charSpacing_ = own.charSpacing;
  wordSpacing_ = own.wordSpacing;
  horizontalScaling_ = own.horizontalScaling;
  leading_ = own.leading;
  renderMode_ = own.renderMode;
  rise_ = own.rise;
  fontSize_ = own.fontSize;
  // The matrices come last, so anything derived while setting them sees the restored size, scaling
  // and rise.
  SetTextMatrix(own.text, &own.line);
}

FontRenderer* CreateType3Renderer(FontRequest* request, GDC* device) {
  if (request == nullptr || request->Kind() != FontRequest::kType3) return nullptr;
  return new Type3FontRenderer(*static_cast<Type3FontRequest*>(request), device);
}

FontRequest* MakeType3RequestFromPdf(const FontDescription& description, String& key) {
  auto* given = static_cast<FontRequest*>(description.As(FontDescriptionKind::kType3Request));
  if (given == nullptr || given->Kind() != FontRequest::kType3) return nullptr;
  const auto* type3 = static_cast<const Type3FontRequest*>(given);
  // The key is the same for every Type 3 font, so it cannot tell two apart; Equals does, by
  // dictionary.
  key.AssignWStr(u"Type3 font");
  return new Type3FontRequest(type3->font, type3->interpreter);
}

void RegisterType3Engine() {
  GlobalFontManager.RegisterEngine(kFontEngineType3, &CreateType3Renderer, kType3EnginePriority);
  GlobalFontManager.RegisterSourceHandler(kFontEngineType3, kFontSourcePdf,
                                          &MakeType3RequestFromPdf);
  SetType3FontRequestMaker(&MakeRequest);
}
