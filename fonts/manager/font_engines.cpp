#include "fonts/manager/font_engines.h"

#include "fonts/font_manager.h"
#include "fonts/font_names.h"
#include "fonts/font_request.h"
#include "fonts/manager/font_source_handlers.h"
#include "fonts/truetype/truetype_font_renderer.h"

int RegisterTrueTypeEngine() {
  GlobalFontManager.RegisterEngine(kFontEngineTrueType, &CreateTrueTypeRenderer,
                                   kTrueTypeEnginePriority);
  GlobalFontManager.RegisterSourceHandler(kFontEngineTrueType, kFontSourceStandard,
                                          &MakeTrueTypeRequestFromStandard);
  return -1;
}

int InitType1Engine(const String& fontsDirectory) {
  LoadType1FontDatabase(fontsDirectory);
  GlobalFontManager.RegisterEngine(kFontEngineType1, &CreateType1Renderer, kType1EnginePriority);
  GlobalFontManager.RegisterSourceHandler(kFontEngineType1, kFontSourceStandard,
                                          &MakeType1RequestFromStandard);
  return -1;
}

void RegisterPdfFontHandlers() {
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

FontRenderer* CreateType1Renderer(FontRequest* request, GDC* device) {
  if (request == nullptr || request->Kind() != FontRequest::kType1) return nullptr;
  auto* type1 = static_cast<Type1FontRequest*>(request);
  if (type1->embeddedStream != nullptr) return nullptr;
  return CreateType1SubstituteRenderer(type1, device);
}
