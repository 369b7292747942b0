// The substitute branch of the "Type1" engine: a font without an embedded
// program is drawn from the compact outline file that the font database
// chooses for its name, while "FontSystem"/"UseOwnT1" is on.
#include <memory>

#include "fonts/compact/compact_font_renderer.h"
#include "fonts/database/font_database.h"
#include "fonts/font_request.h"
#include "fonts/manager/font_engines.h"
#include "foundation/ref.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/stream.h"
#include "foundation/warnings.h"

namespace {

// Where the database is read from when a substitute is first asked for.
String& PendingDirectory() {
  static String directory;
  return directory;
}
bool gPending = false;

}  // namespace

void LoadType1FontDatabase(const String& fontsDirectory) { TheFontDatabase.Load(fontsDirectory); }

void SetType1FontDirectory(const String& fontsDirectory) {
  if (gPending || TheFontDatabase.IsLoaded()) return;
  PendingDirectory() = fontsDirectory;
  gPending = true;
}

FontRenderer* CreateType1SubstituteRenderer(Type1FontRequest* request, GDC* device) {
  if (request == nullptr) return nullptr;
  if (!GlobalSettings.GetFlag(SectionFontSystem, KeyUseOwnT1, false)) return nullptr;
  if (gPending && !TheFontDatabase.IsLoaded()) TheFontDatabase.Load(PendingDirectory());
  // The request stays alive while the renderer is made from it.
  Ref<Type1FontRequest> held = Ref<Type1FontRequest>::Share(request);
  auto renderer = std::make_unique<CompactFontRenderer>(*request, device);
  String description;
  description.AssignWStr(u"T1: ");
  std::unique_ptr<InputStream> file(TheFontDatabase.Lookup(*request, description));
  if (file != nullptr && file->IsOk()) renderer->LoadFontProgram(file.get());
  renderer->SetDescription(description);
  if (renderer->IsValid() == 0) {
    warnings::Report(WarningCode::kFontFallback, "no substitute outline font for a Type 1 font");
    return nullptr;
  }
  return renderer.release();
}
