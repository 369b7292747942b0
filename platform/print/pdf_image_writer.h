// A small PDF writer for print jobs: every page is one RGB image, deflated
// with zlib, that covers the page. Pages go out to the file as they come (the
// image, its length, the page's content and the page itself), so that a job
// holds one page in memory at a time; Finish writes the page tree, the
// catalog, the document information, the cross-reference table and the
// trailer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform_print {

class PdfImageWriter {
 public:
  // Fills `rgb` (width × 3 bytes) with row y of the page, top row first;
  // false stops the page (AddPage then fails).
  using RowSource = std::function<bool(int y, std::uint8_t* rgb)>;

  // Writes to the descriptor (not owned), from its current position, which
  // must be the start of the file.
  explicit PdfImageWriter(int fd);
  PdfImageWriter(const PdfImageWriter&) = delete;
  PdfImageWriter& operator=(const PdfImageWriter&) = delete;

  // The header; false when it cannot be written.
  bool Begin();
  // One page of width × height pixels shown on a page of the given size in
  // points. False when it cannot be written (the writer is then failed).
  bool AddPage(int width, int height, double widthPoints, double heightPoints,
               const RowSource& rows);
  // The rest of the file, with the title (UTF-16) in the document
  // information. False when it cannot be written or no page was added.
  bool Finish(const std::u16string& title);

  int Pages() const { return static_cast<int>(pageObjects_.size()); }
  bool Failed() const { return failed_; }

 private:
  int NewObject();
  bool Put(const std::string& text);
  bool PutBytes(const void* data, std::size_t size);
  bool Flush();
  bool BeginObject(int number);

  int fd_;
  bool failed_ = false;
  std::uint64_t offset_ = 0;
  std::vector<std::uint64_t> offsets_;  // by object number - 1
  std::vector<int> pageObjects_;
  std::vector<unsigned char> buffer_;
};

// A number as PDF syntax: at most four decimals, no exponent, no trailing
// zeros, the same in every locale.
std::string PdfNumber(double value);

}  // namespace platform_print
