// The render command of pdfprobe and the engine start it runs with.
#pragma once

class PdfDocument;

// "GROUP:KEY=VALUE": true, false, a number or a text. False for a malformed
// assignment.
bool ApplySettingOverride(const char* assignment);

// render PAGE [DPI] OUT: the page as PNG, or PPM when OUT ends in ".ppm".
// 0 done, 1 bad arguments (with a message), 2 the picture cannot be written.
int RenderCommand(PdfDocument* document, int count, char** args);

// Starts the engine with the substitute fonts from "fonts/" beside the
// program (and the engine's default for every setting not given).
void InitFontEngines(const char* argv0);
