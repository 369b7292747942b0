/*
 * Turns a user-interface font description into a request for one of two font engines.
 * RegisterGuiFonts enters one handler per engine under the same source kind. Each handler checks
 * the description's kind, lets the shared template fill the name, encoding and key, then sets the
 * fields that only its engine's request has.
 */
#include "toolkit/gui_fonts.h"

#include "fonts/font_names.h"
#include "fonts/font_request.h"
#include "fonts/manager/font_engines.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"

constinit const String GuiSourceKind(String::kBorrow, u"GUI");

namespace {

constexpr char16_t kKeyPrefix[] = u"GUI: ";

// The cast is sound because As is asked for kGui, the kind under which AsDescription wraps this
// class.
const GuiFontDescription* GuiOf(const FontDescription& description) {
  return static_cast<const GuiFontDescription*>(description.As(FontDescriptionKind::kGui));
}

// Name: the face, then "italic", "underline" and the weight word, without
// separators; the key names the face only.
template <typename Request>
Request* MakeRequest(const GuiFontDescription& gui, String& key) {
  auto* request = new Request;
  if (request == nullptr) return nullptr;
  request->name.Assign(gui.face);
  AppendFontStyleWords(request->name, gui.italic != 0, gui.underline != 0, false, false,
                       gui.weight);
  request->encodingName.Assign(gui.encoding);
  // Replaces whatever the key held. A face "Sans" gives "GUI: Sans" for bold and regular alike;
  // only the request's name tells the styles apart.
  key.AssignWStr(kKeyPrefix);
  key.Append(gui.face);
  return request;
}

}  // namespace

// The style flags are stored as -1 or 0, so test them against zero, never against 1.
GuiFontDescription::GuiFontDescription(const String& faceName, const String& encodingName,
                                       std::int32_t weightValue, bool isItalic, bool isUnderline)
    : encoding(encodingName),
      weight(weightValue),
      italic(isItalic ? -1 : 0),
      underline(isUnderline ? -1 : 0),
      face(faceName) {}

FontRequest* MakeTrueTypeRequestFromGui(const FontDescription& description, String& key) {
  const GuiFontDescription* gui = GuiOf(description);
  // On this path the caller's key stays as it was.
  if (gui == nullptr) return nullptr;
  // Metrics unknown: 0, 0, -1, -1 as a request made from a name has them.
  TrueTypeFontRequest* request = MakeRequest<TrueTypeFontRequest>(*gui, key);
  if (request != nullptr) {
    request->averageWidth = 0.0;
    request->maximumWidth = 0.0;
    request->ascent = TrueTypeFontRequest::kUnknownMetric;
    request->descent = TrueTypeFontRequest::kUnknownMetric;
  }
  return request;
}

FontRequest* MakeType1RequestFromGui(const FontDescription& description, String& key) {
  const GuiFontDescription* gui = GuiOf(description);
  if (gui == nullptr) return nullptr;
  Type1FontRequest* request = MakeRequest<Type1FontRequest>(*gui, key);
  if (request != nullptr) request->compactProgram = false;
  return request;
}

int RegisterGuiFonts() {
  RegisterTrueTypeEngine();
  GlobalFontManager.RegisterSourceHandler(kFontEngineTrueType, GuiSourceKind,
                                          &MakeTrueTypeRequestFromGui);
  GlobalFontManager.RegisterSourceHandler(kFontEngineType1, GuiSourceKind,
                                          &MakeType1RequestFromGui);
  // These three writes replace any values the settings store already held under the same keys.
  GlobalSettings.SetBoolean(SectionFontSystem, KeyUseTTCache, true);
  GlobalSettings.SetInteger(SectionFontSystem, KeyAAType, 2);
  GlobalSettings.SetInteger(SectionFontSystem, KeyAASize, 4);
  return -1;
}
