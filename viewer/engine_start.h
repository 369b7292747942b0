// The document engine's start-up as the viewer runs it: the font engines with
// the substitute fonts of a directory, the engine's one-time set-up, and the
// engine settings of the default presets (display quality Normal, memory
// usage 2). The one place the program entry, the tests and the benchmarks
// start the engine through.
#pragma once

class String;

// Runs once; later calls do nothing. -1 the first time, 0 afterwards.
int StartDocumentEngine(const String& fontsDirectory);

// The engine settings of the default presets (also applied by
// StartDocumentEngine), for a caller that changed them.
void ApplyViewerEngineDefaults();
