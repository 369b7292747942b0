/*
 * Connects two font engines to the global font manager, each as a factory with a priority plus
 * handlers for the sources its requests come from. The engines register with their standard
 * handlers, and the PDF handlers are added by a separate call. TrueType requests are passed
 * straight on, while the Type 1 factory chooses between the CFF renderer, the outline renderer and
 * a substitute, guided by two settings and the request's own fields.
 */
#include "fonts/manager/font_engines.h"

#include <memory>
#include <utility>

#include "fonts/font_manager.h"
#include "fonts/font_names.h"
#include "fonts/font_request.h"
#include "fonts/manager/font_source_handlers.h"
#include "fonts/outline/cff_font_renderer.h"
#include "fonts/outline/type1_font_renderer.h"
#include "fonts/truetype/truetype_font_renderer.h"
#include "foundation/ref.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_stream.h"

int RegisterTrueTypeEngine() {
  GlobalFontManager.RegisterEngine(kFontEngineTrueType, &CreateTrueTypeRenderer,
                                   kTrueTypeEnginePriority);
  GlobalFontManager.RegisterSourceHandler(kFontEngineTrueType, kFontSourceStandard,
                                          &MakeTrueTypeRequestFromStandard);
  return -1;
}

int InitType1Engine(const String& fontsDirectory) {
  // Set before the engine is registered, so the directory is known by the time the manager can
  // call the factory.
  SetType1FontDirectory(fontsDirectory);
  GlobalFontManager.RegisterEngine(kFontEngineType1, &CreateType1Renderer, kType1EnginePriority);
  GlobalFontManager.RegisterSourceHandler(kFontEngineType1, kFontSourceStandard,
                                          &MakeType1RequestFromStandard);
  return -1;
}

void RegisterPdfFontHandlers() {
  // A TrueType handler already present for PDF sources is kept; the Type 1 handler below is
  // registered without such a check.
  if (GlobalFontManager.HasSourceHandler(kFontEngineTrueType, kFontSourcePdf) == 0) {
    GlobalFontManager.RegisterSourceHandler(kFontEngineTrueType, kFontSourcePdf,
                                            &MakeTrueTypeRequestFromPdf);
  }
  GlobalFontManager.RegisterSourceHandler(kFontEngineType1, kFontSourcePdf,
                                          &MakeType1RequestFromPdf);
}

FontRenderer* CreateTrueTypeRenderer(FontRequest* request, GDC* device) {
  return CreateTrueTypeFontRenderer(request, device);
}

namespace {

// An embedded Type 1 program read into its own outline renderer; null when
// it cannot be read or yields no glyph.
FontRenderer* CreateEmbeddedType1Renderer(Type1FontRequest* request, GDC* device) {
  std::unique_ptr<Type1FontRenderer> renderer(new Type1FontRenderer(*request, device));
  if (!renderer) return nullptr;
  String description;
  description.AssignWStr(u"T1: ");
  PdfStream* program = request->embeddedStream;
  // Bytes already decoded take precedence over the stream. They are moved out and the field is
  // cleared, so another attempt with this request would read the stream.
  if (!request->decodedProgram.empty()) {
    renderer->LoadFontProgramBytes(std::move(request->decodedProgram));
    request->decodedProgram.clear();
  } else if (program->Rewind() != 0) {
    renderer->LoadFontProgram(program);
    program->Close();
  }
  description.Append(request->name);
  renderer->SetDescription(description);
  // A failed rewind leaves the renderer without a program, and this check decides the outcome for
  // both sources; on null the unique_ptr deletes the renderer.
  if (renderer->IsValid() == 0) return nullptr;
  return renderer.release();
}

// An embedded CFF (Type1C) program; one that cannot be used gives way to the
// substitute (or nothing, without "UseOwnT1").
FontRenderer* CreateEmbeddedCffRenderer(Type1FontRequest* request, GDC* device) {
  if (FontRenderer* renderer = CreateCffRenderer(request, device)) return renderer;
  return CreateType1SubstituteRenderer(request, device);
}

}  // namespace

FontRenderer* CreateType1Renderer(FontRequest* request, GDC* device) {
  const bool useEmbedded = GlobalSettings.GetFlag(SectionFontSystem, KeyUseEmbeddedT1, true);
  const bool useOwn = GlobalSettings.GetFlag(SectionFontSystem, KeyUseOwnT1, false);
  if (!useEmbedded && !useOwn) return nullptr;
  // The kind must be checked before the static_cast below, which verifies nothing at run time.
  if (request == nullptr || request->Kind() != FontRequest::kType1) return nullptr;
  auto* type1 = static_cast<Type1FontRequest*>(request);
  // The request stays alive while a renderer is made from it.
  Ref<Type1FontRequest> held = Ref<Type1FontRequest>::Share(type1);
  // With "UseEmbeddedT1" off and "UseOwnT1" on, an embedded program is passed over for the
  // substitute.
  if (type1->embeddedStream != nullptr && useEmbedded) {
    // Returned even when null, because the CFF path has already tried the substitute itself.
    if (type1->compactProgram) return CreateEmbeddedCffRenderer(type1, device);
    if (FontRenderer* renderer = CreateEmbeddedType1Renderer(type1, device)) return renderer;
    // A program that cannot be used gives way to the substitute, when the
    // substitutes are on.
    warnings::Report(WarningCode::kFontFallback, "embedded Type 1 program not usable");
  }
  return CreateType1SubstituteRenderer(type1, device);
}
