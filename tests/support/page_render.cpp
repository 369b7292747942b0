/*
 * Builds shell command lines that draw one PDF page to a picture file, with the tree's own
 * pdfprobe or with pdftoppm or mutool as the reference. The renderers quote file arguments through
 * ShellQuote and hand the line to RunCaptured, so callers get back status, output and error text.
 */
#include "tests/support/page_render.h"

#include <cmath>

namespace testsupport {

std::string PdfprobePath() { return BuildDir() + "/tools/pdfprobe"; }

bool PdfprobeCanRender(const std::string& pdfprobe) {
  std::string out;
  // Without arguments pdfprobe prints its usage, one command per line, to stderr.
  RunCommand(ShellQuote(pdfprobe) + " 2>&1", &out);
  // The newline and indent in the pattern match a usage line that begins with the command, not the
  // word inside a description.
  return out.find("\n  render") != std::string::npos;
}

Ran RenderWithPdfprobe(const std::string& pdf, int page, int dpi, const std::string& out,
                       const std::string& scratch, const std::vector<std::string>& settings,
                       const std::string& pdfprobe) {
  std::string command = ShellQuote(pdfprobe);
  for (const std::string& s : settings) command += " --set " + ShellQuote(s);
  command += " " + ShellQuote(pdf) + " render " + std::to_string(page) + " " +
             std::to_string(dpi) + " " + ShellQuote(out);
  return RunCaptured(command, scratch);
}

Ran RenderWithPdftoppm(const std::string& pdf, int page, int dpi, const std::string& out,
                       const std::string& scratch) {
  // pdftoppm appends ".png" to the root it is given.
  std::string root = out.size() > 4 && out.compare(out.size() - 4, 4, ".png") == 0
                         ? out.substr(0, out.size() - 4)
                         : out;
  // One number serves as both first and last page, so a single page is drawn.
  std::string p = std::to_string(page);
  return RunCaptured("pdftoppm -cropbox -r " + std::to_string(dpi) + " -f " + p + " -l " + p +
                         " -singlefile -png " + ShellQuote(pdf) + " " + ShellQuote(root),
                     scratch);
}

Ran RenderWithMutool(const std::string& pdf, int page, int dpi, const std::string& out,
                     const std::string& scratch) {
  return RunCaptured("mutool draw -q -r " + std::to_string(dpi) + " -o " + ShellQuote(out) + " " +
                         ShellQuote(pdf) + " " + std::to_string(page),
                     scratch);
}

int PixelsFor(double points, int dpi) {
  // Rounds up, so 595 points at 100 dpi (826.39) give 827; fabs lets a box with swapped corners
  // keep a positive size.
  return static_cast<int>(std::ceil(std::fabs(points) * dpi / 72.0));
}

}  // namespace testsupport
