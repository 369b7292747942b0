/*
 * Writes one-page PDF files as text, opens them from memory and draws them, or bare content
 * operators, on a canvas. A test fills a PdfSpec, BuildPdf turns it into bytes, MemoryDocument
 * opens these through a stream, a file and a document, and RenderFirstPage draws the result.
 * ContentRig skips the file and feeds operators straight to an interpreter whose graphics state
 * lasts from one run to the next.
 */
#include "tests/content/content_test_util.h"

#include "tests/support/test_support.h"

#include <cstdio>

#include "content/page/page_bitmap.h"

namespace contenttest {

int FirstExtraObject(const PdfSpec& spec) { return 4 + static_cast<int>(spec.contents.size()); }

std::string BuildPdf(const PdfSpec& spec) {
  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string contents;
  // Only a lone stream is referenced directly. Two streams give "[4 0 R 5 0 R ]", and no stream at
  // all gives the empty array "[]".
  if (spec.contents.size() == 1 && !spec.contentsAsArray) {
    contents = "4 0 R";
  } else {
    contents = "[";
    for (std::size_t i = 0; i < spec.contents.size(); ++i) {
      contents += std::to_string(4 + i) + " 0 R ";
    }
    contents += "]";
  }
  objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + spec.mediaBox + " /Resources " +
                    spec.resources + " /Contents " + contents + " " + spec.pageExtra + " >>");
  for (const std::string& c : spec.contents) {
    objects.push_back("<< /Length " + std::to_string(c.size()) + " >>\nstream\n" + c +
                      "\nendstream");
  }
  for (const std::string& e : spec.extra) objects.push_back(e);
  return testsupport::PdfFromObjects(objects);
}

MemoryDocument::MemoryDocument(std::string bytes) : bytes_(std::move(bytes)) {
  stream_ = new MemoryStream(bytes_.data(), static_cast<std::uint32_t>(bytes_.size()));
  file_ = new PdfFile(stream_, 0);
  // A file that did not open leaves document_ null, which Ok() and Page() both check.
  if (file_->IsValid() && file_->Trailer() != nullptr) document_ = new PdfDocument(file_);
}

MemoryDocument::~MemoryDocument() {
  // Reverse order of construction, since the document was built on the file and the file on the
  // stream.
  delete document_;
  delete file_;
  delete stream_;
}

ContentRig::ContentRig(int width, int height)
    : canvas(width, height),
      device(canvas.dc(), Point(width, height)),
      in(&FullOperatorTableSet, kStatePage),
      holder(nullptr) {
  InitEngineOnce();
  in.SelectState(kStatePage);  // the tables are filled now
  in.device = &device;
  in.SetPageMatrix(Matrix());
  Run("0 g 0 G");
}

ContentRig::~ContentRig() = default;

void ContentRig::Run(const std::string& content) {
  MemoryStream stream(content.data(), static_cast<std::uint32_t>(content.size()));
  // The stream lives only for this call, so the pointer is cleared again before returning.
  in.contents = &stream;
  PdfContent::Run(holder, in, &FullOperatorTableSet);
  in.contents = nullptr;
}

bool RenderFirstPage(MemoryDocument& doc, Canvas& canvas, ProgressCallback* progress) {
  PdfPage* page = doc.Page(1);
  if (page == nullptr) return false;
  Matrix matrix;
  int width = 0, height = 0;
  bool ok = PageDeviceMatrix(*page, 72, &matrix, &width, &height);
  if (ok) {
    PageGDC device(canvas.dc(), Point(canvas.width(), canvas.height()));
    RenderPdfPage(*page, &device, &matrix, progress);
  }
  page->Release();
  return ok;
}

}  // namespace contenttest
