/*
 * Prints the text of one page, or the places where a word occurs on it, as plain records on
 * stdout, with messages on stderr. Both commands take the same path: a helper checks the page
 * number, captures the page's text and hands back the page, and the command walks that page's text
 * and then releases it. The result is 0 when done, 1 for a bad argument and 2 for a page that
 * cannot be read or captured.
 */
#include "tools/pdfprobe_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/page/page_renderer.h"
#include "content/text/text_capture.h"
#include "content/text/text_page.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "pdf/document/pdf_document.h"
#include "pdf/document/pdf_page.h"
#include "platform/win_path.h"

namespace {

// Coordinates are points from the top left of the page's visible box.
constexpr double kTextDpi = 72.0;
// A word's box around its baseline, as selection takes it.
constexpr double kAboveBaseline = 0.8;
// The two shares add up to 1, so a box is exactly as high as its text.
constexpr double kBelowBaseline = 0.2;

std::string Utf8(const String& s) {
  std::string out;
  utf::Utf16ToUtf8(std::u16string_view(s.Text(), static_cast<std::size_t>(s.CharCount())), &out);
  return out;
}

// Takes a baseline and prints left, top, right, bottom, with y growing downwards: a baseline of
// 100 and a height of 10 give a top of 92 and a bottom of 102.
void PrintBox(double x, double y, double width, double height) {
  std::printf("%.2f %.2f %.2f %.2f", x, y - kAboveBaseline * height, x + width,
              y + kBelowBaseline * height);
}

// Renders the page with text capture on and hands out its text page (which
// the page keeps); null after a message when that cannot be done.
PdfPage* CapturePage(PdfDocument* document, const char* pageText, int* status) {
  char* end = nullptr;
  const long number = std::strtol(pageText, &end, 10);
  const std::int32_t pages = document->PageCount();
  // Trailing characters, as in "3x", leave *end nonzero. The range is checked while the number is
  // still a long, so the cast to 32 bits below cannot change it.
  if (*end != 0 || number < 1 || number > pages) {
    std::fprintf(stderr, "pdfprobe: no page %s: the document has %d page%s\n", pageText, pages,
                 pages == 1 ? "" : "s");
    *status = 1;
    return nullptr;
  }
  PdfPage* page = document->PageAt(static_cast<std::int32_t>(number));
  if (page == nullptr) {
    std::fprintf(stderr, "pdfprobe: page %ld cannot be read\n", number);
    *status = 2;
    return nullptr;
  }
  GlobalSettings.SetBoolean(SectionFunctionality, KeyEnableSearch, true);
  InitEngineOnce();
  // No picture is made: capture costs nothing per pixel, whatever the page's size.
  double width = 0, height = 0;
  switch (CapturePageText(*page, kTextDpi, &width, &height)) {
    case TextCaptureResult::kCaptured:
      *status = 0;
      // The caller now owns the page and must release it.
      return page;
    case TextCaptureResult::kEmptyPage:
      std::fprintf(stderr, "pdfprobe: page %ld has no text to capture: its box is empty\n", number);
      break;
    case TextCaptureResult::kPageTooLarge:
      std::fprintf(stderr,
                   "pdfprobe: page %ld is %.0f x %.0f points, beyond the %.0f points a side "
                   "within which text is captured\n",
                   number, width, height, kMaxTextCaptureSide);
      break;
    case TextCaptureResult::kNoDevice:
      std::fprintf(stderr, "pdfprobe: page %ld cannot be captured: no memory for a device\n",
                   number);
      break;
  }
  // The failed captures end up here; the caller gets null, so the page has to be released now.
  page->Release();
  *status = 2;
  return nullptr;
}

}  // namespace

int TextCommand(PdfDocument* document, char** args) {
  int status = 0;
  PdfPage* page = CapturePage(document, args[0], &status);
  if (page == nullptr) return status;
  if (const TextPage* text = page->GetTextPage()) {
    for (int i = 0; i < text->LineCount(); ++i) {
      const TextLine& line = text->Line(i);
      std::printf("line %.2f %.2f %s\n", line.Baseline(), line.Height(), Utf8(line.Text()).c_str());
      String word;
      for (int w = 0; w < line.WordCount(); ++w) {
        const TextWord& tw = line.Word(w);
        // The end index is exclusive: first 4 and end 9 take five characters.
        word.AssignMid(line.Text(), tw.first, tw.end - tw.first);
        std::printf("  word ");
        PrintBox(tw.left, tw.y, tw.right - tw.left, tw.height);
        std::printf(" %s\n", Utf8(word).c_str());
      }
    }
  }
  // Released only after the loop, since the page keeps the text page being read.
  page->Release();
  return 0;
}

int FindCommand(PdfDocument* document, char** args) {
  int mode = TextPage::kAnywhereIgnoreCase;
  // A null entry means no mode was given, so args needs a third element even then.
  if (args[2] != nullptr) {
    char* end = nullptr;
    const long m = std::strtol(args[2], &end, 10);
    if (*end != 0 || m < 0 || m > 3) {
      std::fprintf(stderr, "pdfprobe: bad search mode %s (0 to 3)\n", args[2]);
      return 1;
    }
    mode = static_cast<int>(m);
  }
  std::u16string pattern;
  if (!utf::Utf8ToUtf16(args[1], &pattern)) {
    std::fprintf(stderr, "pdfprobe: the word is not UTF-8\n");
    return 1;
  }
  int status = 0;
  PdfPage* page = CapturePage(document, args[0], &status);
  if (page == nullptr) return status;
  if (TextPage* text = page->GetTextPage()) {
    const String wanted(pattern.c_str(), -1, 0);
    // FindNext gets neither the word nor the mode, only this hit, so one object must go through
    // the whole loop.
    TextHit hit;
    // Every line holds at most one match per word: the hits are bounded by
    // the words of the page.
    for (int found = text->FindFirst(wanted, hit, mode); found; found = text->FindNext(hit)) {
      std::printf("hit ");
      PrintBox(hit.x, hit.y, hit.width, hit.height);
      std::printf(" %s\n", Utf8(hit.text).c_str());
    }
  }
  page->Release();
  // Finding nothing is also 0; only the absence of "hit" lines shows it.
  return 0;
}
