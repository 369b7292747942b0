// Helpers of the page-content tests: PDF files assembled in memory, a canvas
// with a page device, and content run straight through an interpreter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/interpreter/content_interpreter.h"
#include "content/page/page_renderer.h"
#include "device/page_gdc.h"
#include "foundation/string_input_stream.h"
#include "pdf/document/pdf_document.h"
#include "pdf/document/pdf_page.h"
#include "pdf/syntax/pdf_file.h"
#include "tests/device/canvas.h"

namespace contenttest {

// A PDF file with one page. Objects: 1 catalog, 2 page tree, 3 page, then the
// content streams (one per entry of `contents`, a /Contents array when there
// are several), then `extra` objects numbered on from there.
struct PdfSpec {
  std::vector<std::string> contents = {""};
  bool contentsAsArray = false;
  std::string resources = "<< >>";
  std::string mediaBox = "[0 0 40 40]";
  std::string pageExtra;  // more entries of the page dictionary
  std::vector<std::string> extra;
};

// The number the first extra object gets.
int FirstExtraObject(const PdfSpec& spec);
std::string BuildPdf(const PdfSpec& spec);

// An opened document over bytes in memory.
class MemoryDocument {
 public:
  explicit MemoryDocument(std::string bytes);
  ~MemoryDocument();
  MemoryDocument(const MemoryDocument&) = delete;
  MemoryDocument& operator=(const MemoryDocument&) = delete;

  bool Ok() const { return document_ != nullptr && document_->IsValid(); }
  // Page n with a reference for the caller, or null.
  PdfPage* Page(int n) { return document_ != nullptr ? document_->PageAt(n) : nullptr; }

 private:
  std::string bytes_;
  MemoryStream* stream_ = nullptr;
  PdfFile* file_ = nullptr;
  PdfDocument* document_ = nullptr;
};

// A white canvas with a page device and an interpreter drawing on it through
// the identity matrix (user space = device pixels, y down).
class ContentRig {
 public:
  explicit ContentRig(int width = 40, int height = 40);
  ~ContentRig();

  // Runs the content (the interpreter keeps its state between runs).
  void Run(const std::string& content);

  Canvas canvas;
  PageGDC device;
  ContentInterpreter in;
  PdfResources holder;
};

// Renders page 1 of the document onto a canvas of the page's size (a 40 x 40
// page at 72 dpi).
bool RenderFirstPage(MemoryDocument& doc, Canvas& canvas, ProgressCallback* progress = nullptr);

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

}  // namespace contenttest
