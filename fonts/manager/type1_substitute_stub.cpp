// The Type 1 engine without its substitute outlines: no database and no
// substitute, so every request goes on to the fallback pass. The outline
// renderer's own definitions take the place of this file.
#include "fonts/manager/font_engines.h"

void LoadType1FontDatabase(const String& fontsDirectory) {}

FontRenderer* CreateType1SubstituteRenderer(Type1FontRequest* request, GDC* device) {
  return nullptr;
}
