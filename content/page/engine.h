// Start-up of the rendering engine: the one call a program (the viewer,
// pdfprobe) makes before it opens documents and renders pages.
//
// The engine is single-threaded. One thread opens documents, renders pages,
// reads their text and handles the user's input between the calls the render
// makes back (progress Step, RenderControl::Poll); nothing in the engine
// locks, and no object may be used from two threads.
//
// Process-wide objects, one each, shared by every document:
//   GlobalSettings             the settings the engine reads (foundation)
//   the heaps and pools        behind LUMENO_DEFAULT_HEAP_OPERATORS (foundation)
//   the warning listener       one per thread (foundation/warnings.h)
//   the object makers          typed streams, functions and the text-page
//                              deleter the PDF layer calls (set by start-up)
//   GlobalFontManager          engines, source handlers, cached fonts (fonts)
//   TheFontDatabase            the substitute fonts, read when a page first
//                              needs one (fonts)
//   GlobalGlyphUnicodeMap, the encoding tables, EmbeddedTrueTypePrograms and
//   EmbeddedTrueTypeFiles      (fonts)
//   the operator tables        constant, built at compile time (content)
//   the tick source            of progress reports (content/page/progress.h)
// Everything else (documents, pages, interpreters, devices, bitmaps) belongs
// to its caller.
#pragma once

class SettingsStore;
class String;

// Starts the engine: the font engines ("TrueType" through the platform's font
// service, "Type1" with the substitute fonts of fontsDirectory, which end in a
// separator), the Type 3 engine and the PDF font handlers, the object makers,
// and the engine's default settings for every key that has no value yet (so
// that settings loaded or given before stay). Nothing is read from disk here:
// the substitute fonts' database and the font service start when a page first
// needs them. -1 the first time, 0 on later calls, which do nothing.
int StartEngine(const String& fontsDirectory);

// The settings of the viewer's default presets (display quality Normal,
// memory usage 2) and the application's defaults, each given to its key when
// the key has no value.
void ApplyEngineDefaults(SettingsStore& store);
