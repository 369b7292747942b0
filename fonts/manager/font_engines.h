// The font engines and their registration at start-up.
//
// Engines: "Type1" (priority -100: Type 1, CFF and the substitute outlines),
// "TrueType" (1000: through the platform's font service) and "Type3"
// (100000, registered by the page content). Lower values are tried first by
// the font manager's fallback pass.
#pragma once

#include <cstdint>

class FontRenderer;
class FontRequest;
class GDC;
class String;
class Type1FontRequest;

constexpr std::int32_t kType1EnginePriority = -100;
constexpr std::int32_t kTrueTypeEnginePriority = 1000;
constexpr std::int32_t kType3EnginePriority = 100000;

// Registers engine "TrueType" and its "Standard" handler. -1.
int RegisterTrueTypeEngine();
// Registers engine "Type1" and its "Standard" handler, with the substitute
// fonts of the directory: their database is read when the first substitute
// is asked for (most pages need none). -1.
int InitType1Engine(const String& fontsDirectory);
// The "PDF" handlers: ("TrueType", "PDF") unless that pair has one, and
// ("Type1", "PDF"). Part of the page engine's set-up.
void RegisterPdfFontHandlers();

// The factory of engine "TrueType": the platform's font service draws; null
// for other request kinds and when no face serves the request.
FontRenderer* CreateTrueTypeRenderer(FontRequest* request, GDC* device);

// The factory of engine "Type1": only Type 1 requests. "FontSystem"/
// "UseEmbeddedT1" (on when missing) draws an embedded Type 1 program itself;
// otherwise, or when the program is unusable, "UseOwnT1" (off when missing)
// serves a substitute from the font database. The request's CFF flag picks
// the CFF renderer for the embedded program.
FontRenderer* CreateType1Renderer(FontRequest* request, GDC* device);

// The substitute branch and the database the "Type1" engine stands on. They
// live with the outline renderer: these two are the seam between the engine
// registration and that renderer.
//   LoadType1FontDatabase: reads "fonts.dsc" from the directory (once).
//   SetType1FontDirectory: the directory to read it from when the first
//   substitute is asked for (the first directory given counts).
//   CreateType1SubstituteRenderer: the substitute outline renderer for a
//   request without an embedded program, or null.
void LoadType1FontDatabase(const String& fontsDirectory);
void SetType1FontDirectory(const String& fontsDirectory);
FontRenderer* CreateType1SubstituteRenderer(Type1FontRequest* request, GDC* device);
