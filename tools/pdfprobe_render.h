// The render command of pdfprobe and the engine start it runs with.
#pragma once

class PdfDocument;

// "GROUP:KEY=VALUE": true, false, a number or a text. False for a malformed
// assignment.
bool ApplySettingOverride(const char* assignment);

// render PAGES [DPI] OUT: each page as PNG, or PPM when OUT ends in ".ppm".
// PAGES is N or N-M; the first "%d" (or "%0Nd") in OUT is the page number,
// which a range needs. 0 done, 1 bad arguments (with a message), 2 a page
// that cannot be read, drawn or written (the others are still drawn).
int RenderCommand(PdfDocument* document, int count, char** args);

// Starts the engine with the substitute fonts from "fonts/" beside the
// program (and the engine's default for every setting not given).
void InitFontEngines(const char* argv0);
