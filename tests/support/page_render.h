// Renders one PDF page to a picture file with our pdfprobe or with an
// independent renderer (pdftoppm, mutool draw) that serves as the reference.
#pragma once

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace testsupport {

// Path of the pdfprobe built with this tree.
std::string PdfprobePath();

// True when that pdfprobe lists the "render" command in its usage text.
bool PdfprobeCanRender(const std::string& pdfprobe = PdfprobePath());

// pdfprobe [--set S]... FILE render PAGE DPI OUT. `settings` are GROUP:KEY=VALUE texts.
Ran RenderWithPdfprobe(const std::string& pdf, int page, int dpi, const std::string& out,
                       const std::string& scratch,
                       const std::vector<std::string>& settings = {},
                       const std::string& pdfprobe = PdfprobePath());

// pdftoppm -cropbox -r DPI -f PAGE -l PAGE -singlefile -png: the crop box with
// /Rotate applied, like pdfprobe render. `out` must end in ".png".
Ran RenderWithPdftoppm(const std::string& pdf, int page, int dpi, const std::string& out,
                       const std::string& scratch);

// mutool draw -r DPI -o OUT FILE PAGE (mutool also renders the crop box).
Ran RenderWithMutool(const std::string& pdf, int page, int dpi, const std::string& out,
                     const std::string& scratch);

// The size in pixels that pdftoppm gives a box of `points` at `dpi`:
// ceil(points * dpi / 72).
int PixelsFor(double points, int dpi);

}  // namespace testsupport
