/*
 * Writes a PDF front to back on a file descriptor, one compressed RGB image per page, without
 * seeking. Begin comes first, then AddPage for each page, then Finish, which needs at least one
 * page. Everything passes through PutBytes, whose running offset_ supplies the object positions
 * that Finish lists in the cross-reference table. The first failure sets failed_ for good, so many
 * Put results go unchecked and the flag is tested at the end of a step.
 */
#include "platform/print/pdf_image_writer.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform_print {

namespace {

constexpr int kCatalogObject = 1;
constexpr int kPagesObject = 2;
constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr std::size_t kDeflateChunk = 64 * 1024;

std::string Int(std::int64_t v) { return std::to_string(v); }

std::string Ref(int object) { return Int(object) + " 0 R"; }

// UTF-16 text as a PDF text string: big-endian with its byte order mark, in
// hexadecimal, so that no character needs escaping.
std::string HexText(const std::u16string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  for (char16_t c : text) {
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(c >> shift) & 0xF]);
  }
  out.push_back('>');
  return out;
}

}  // namespace

std::string PdfNumber(double value) {
  if (!std::isfinite(value)) return "0";
  // Four decimals at most, with trailing zeros removed: 612 is printed as 612.0000 and becomes
  // 612, and 595.27559 becomes 595.2756. PDF has no exponent notation, hence the fixed format.
  const double rounded = std::round(value * 10000.0) / 10000.0;
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 4);
  // A number too long for the buffer becomes 0, like infinities and NaN.
  if (result.ec != std::errc()) return "0";
  std::string out(text, result.ptr);
  while (!out.empty() && out.back() == '0') out.pop_back();
  if (!out.empty() && out.back() == '.') out.pop_back();
  // A tiny negative such as -0.00001 rounds to negative zero.
  if (out == "-0") out = "0";
  return out;
}

PdfImageWriter::PdfImageWriter(int fd) : fd_(fd) {
  buffer_.reserve(kBufferBytes);
  // The catalog and the page tree come first by number, last in the file.
  offsets_.assign(2, 0);
}

// Reserves a number before the object is written, so others can refer to it. Object n has its
// offset at index n - 1, and the first page gets 3 to 6.
int PdfImageWriter::NewObject() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size());
}

// write may take only part of the data or be interrupted, so it repeats until all is out. The
// buffer is emptied even on failure.
bool PdfImageWriter::Flush() {
  std::size_t done = 0;
  while (!failed_ && done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return !failed_;
}

bool PdfImageWriter::PutBytes(const void* data, std::size_t size) {
  if (failed_) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const std::size_t room = kBufferBytes - buffer_.size();
    const std::size_t n = size < room ? size : room;
    buffer_.insert(buffer_.end(), bytes, bytes + n);
    bytes += n;
    size -= n;
    // Counts bytes as they enter the buffer, so offset_ is right for the next object even before
    // anything is flushed.
    offset_ += n;
    if (buffer_.size() == kBufferBytes && !Flush()) return false;
  }
  return true;
}

bool PdfImageWriter::Put(const std::string& text) { return PutBytes(text.data(), text.size()); }

bool PdfImageWriter::BeginObject(int number) {
  offsets_[static_cast<std::size_t>(number - 1)] = offset_;
  return Put(Int(number) + " 0 obj\n");
}

bool PdfImageWriter::Begin() {
  // The second line's bytes above 127 mark the file as binary.
  return Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

bool PdfImageWriter::AddPage(int width, int height, double widthPoints, double heightPoints,
                             const RowSource& rows) {
  if (failed_ || width <= 0 || height <= 0) return false;
  const int image = NewObject();
  // The compressed size is unknown until the last row is packed, so the image dictionary refers to
  // a separate object, written after the stream.
  const int length = NewObject();
  const int content = NewObject();
  const int page = NewObject();

  BeginObject(image);
  Put("<< /Type /XObject /Subtype /Image /Width " + Int(width) + " /Height " + Int(height) +
      " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " + Ref(length) +
      " >>\nstream\n");
  z_stream z = {};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) {
    failed_ = true;
    return false;
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  std::vector<std::uint8_t> out(kDeflateChunk);
  std::uint64_t packed = 0;
  // Each row is deflated as it comes; the last one finishes the stream.
  for (int y = 0; y < height && !failed_; ++y) {
    if (!rows(y, row.data())) {
      failed_ = true;
      break;
    }
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      status = deflate(&z, flush);
      if (status == Z_STREAM_ERROR) {
        failed_ = true;
        break;
      }
      const std::size_t made = out.size() - z.avail_out;
      packed += made;
      if (!PutBytes(out.data(), made)) break;
    } while (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  }
  deflateEnd(&z);
  if (failed_) return false;
  Put("\nendstream\nendobj\n");

  BeginObject(length);
  Put(Int(static_cast<std::int64_t>(packed)) + "\nendobj\n");

  const std::string w = PdfNumber(widthPoints), h = PdfNumber(heightPoints);
  // An image is drawn into a unit square; the matrix stretches it to the page size in points.
  const std::string draw = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q\n";
  BeginObject(content);
  Put("<< /Length " + Int(static_cast<std::int64_t>(draw.size())) + " >>\nstream\n" + draw +
      "endstream\nendobj\n");

  BeginObject(page);
  Put("<< /Type /Page /Parent " + Ref(kPagesObject) + " /MediaBox [0 0 " + w + " " + h +
      "] /Resources << /XObject << /Im0 " + Ref(image) + " >> >> /Contents " + Ref(content) +
      " >>\nendobj\n");
  if (failed_) return false;
  // Only a page written without failure is listed, and this list becomes the page tree in Finish.
  pageObjects_.push_back(page);
  return true;
}

bool PdfImageWriter::Finish(const std::u16string& title) {
  if (failed_ || pageObjects_.empty()) return false;
  BeginObject(kPagesObject);
  std::string kids;
  for (int page : pageObjects_) kids += (kids.empty() ? "" : " ") + Ref(page);
  Put("<< /Type /Pages /Kids [" + kids + "] /Count " + Int(Pages()) + " >>\nendobj\n");
  BeginObject(kCatalogObject);
  Put("<< /Type /Catalog /Pages " + Ref(kPagesObject) + " >>\nendobj\n");
  const int info = NewObject();
  BeginObject(info);
  Put("<< /Title " + HexText(title) + " /Producer (Lumeno) >>\nendobj\n");

  // Taken before the table is written, since startxref must give the position of the word xref.
  const std::uint64_t xref = offset_;
  // Object 0, the head of the free list, is counted too: one page makes seven objects and a size
  // of 8.
  Put("xref\n0 " + Int(static_cast<std::int64_t>(offsets_.size()) + 1) + "\n0000000000 65535 f \n");
  for (std::uint64_t at : offsets_) {
    char entry[32];
    // Each entry must be exactly 20 bytes, because readers find entries by multiplication; the
    // space before the line feed completes that length.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(at));
    Put(entry);
  }
  Put("trailer\n<< /Size " + Int(static_cast<std::int64_t>(offsets_.size()) + 1) + " /Root " +
      Ref(kCatalogObject) + " /Info " + Ref(info) + " >>\nstartxref\n" +
      Int(static_cast<std::int64_t>(xref)) + "\n%%EOF\n");
  // What is still buffered reaches the descriptor only here, so success is not known before this
  // call.
  return Flush();
}

}  // namespace platform_print
