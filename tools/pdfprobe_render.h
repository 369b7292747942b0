// The render command of pdfprobe and the engine settings it runs with.
#pragma once

class PdfDocument;

// The engine settings of the viewer's default presets (display quality
// Normal, memory usage 2).
void ApplyDefaultEngineSettings();

// "GROUP:KEY=VALUE": true, false, a number or a text. False for a malformed
// assignment.
bool ApplySettingOverride(const char* assignment);

// render PAGE [DPI] OUT: the page as PNG, or PPM when OUT ends in ".ppm".
// 0 done, 1 bad arguments (with a message), 2 the picture cannot be written.
int RenderCommand(PdfDocument* document, int count, char** args);

// Registers the font engines as the program entry does, with the substitute
// fonts from "fonts/" beside the program.
void InitFontEngines(const char* argv0);
