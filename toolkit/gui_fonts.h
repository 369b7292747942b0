// The fonts of the user interface. The toolkit asks the font manager for its
// fonts like the page renderer does, under a source kind of its own, "GUI",
// whose description names a face, a weight and a style instead of a PDF font
// dictionary. One handler per engine ("TrueType", "Type1") turns such a
// description into the engine's request.
#pragma once

#include <cstdint>

#include "fonts/font_manager.h"
#include "foundation/ref_counted.h"
#include "foundation/string.h"

class FontRequest;

// "GUI".
extern const String GuiSourceKind;

class GuiFontDescription : public RefCounted {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  GuiFontDescription(const String& face, const String& encodingName, std::int32_t weight,
                     bool italic, bool underline);

  // How the font manager is handed this description.
  FontDescription AsDescription() { return FontDescription(FontDescriptionKind::kGui, this); }

  String encoding;
  std::int32_t weight;
  std::int16_t italic;
  std::int16_t underline;
  String face;
};

// Registers the TrueType engine and the two "GUI" handlers and sets
// "FontSystem"/"UseTTCache" true, "AAType" 2 and "AASize" 4. -1; a second
// call keeps the handlers and writes the settings again.
int RegisterGuiFonts();

// The handlers: a new request (one reference) named after the face and its
// style words, key "GUI: " + face; null for another kind of description or
// without memory.
FontRequest* MakeTrueTypeRequestFromGui(const FontDescription& description, String& key);
FontRequest* MakeType1RequestFromGui(const FontDescription& description, String& key);
