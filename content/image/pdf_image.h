// Images of page content: PdfImage reads an image dictionary and delivers the
// image row by row, decoded by /Decode and converted by its colour space into
// the samples the device's image renderer takes. PdfImageXObject reads its
// rows from its own stream; PdfInlineImage is written inside a content stream
// between BI, ID and EI and reads its data through an InlineDataStream.
//
// Rows are read at the image's own depth; 16-bit samples are reduced to their
// high byte on reading, since nothing downstream takes 16 bits. /Decode maps
// every sample, at that depth, onto the unit range of its colour space before
// the conversion, for image XObjects and inline images alike.
#pragma once

#include <cstdint>

#include "device/raster_image.h"
#include "foundation/ref.h"
#include "foundation/stream.h"
#include "foundation/vector.h"
#include "pdf/syntax/pdf_stream.h"

class ColorSpace;
class ContentInterpreter;
class PdfArray;

// The view of one row for the decode mapping.
class SampleDecoder {
 public:
  virtual ~SampleDecoder();
  // Points the decoder at the row, replacing its sample reader.
  virtual void SetBuffer(std::uint8_t* row, std::int32_t length, int components, int bits);

  std::uint8_t* row = nullptr;
  std::uint8_t* cursor = nullptr;
  std::int32_t bitsPerComponent = 0;
  std::int32_t components = 0;
  std::int32_t length = 0;
  SampleReader* reader = nullptr;
};

class PdfImage : public PdfStream {
 public:
  // Depths an image may have.
  static bool IsSupportedDepth(int bits) {
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
  }
  // No row of samples or of converted pixels is longer.
  static constexpr std::int64_t kMaxRowBytes = std::int64_t{1} << 28;
  // No image has more pixels.
  static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 31;
  // The most components one pixel can have (DeviceN's limit).
  static constexpr int kMaxComponents = 32;

  ~PdfImage() override;

  std::int16_t Kind() const override;

  // -1 ready to read rows from the top, 0 when the data cannot be read.
  virtual std::int16_t BeginRows() = 0;
  virtual void EndRows() = 0;
  // -1 and the next row, converted, in the buffer (RowBufferSize bytes); 0
  // when no row can be delivered.
  virtual std::int16_t ReadRow(std::uint8_t* buffer) = 0;
  // True when the image was built and its data can be read.
  bool IsUsable() const { return valid_ != 0 && HasData(); }
  // True once the image's data ended before its last row (the rows that
  // follow would only be blank).
  bool DataEnded() const { return dataEnded_; }

  // The decode array applied to the row set in the sample decoder: -1 done,
  // 0 when the array is not 2 x n numbers (the row is unchanged).
  std::int16_t DecodeSamples(PdfArray* decode);
  // Dmin + sample x (Dmax - Dmin) / (2^bits - 1), truncated toward zero.
  static std::int32_t MapSample(std::int32_t sample, int bits, double dmin, double dmax);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // /BitsPerComponent as given, and the depth rows are delivered at.
  int BitsPerComponent() const { return bitsPerComponent_; }
  int SampleBits() const { return sampleBits_; }
  bool IsImageMask() const { return imageMask_ != 0; }
  ColorSpace* Space() const { return colorSpace_.get(); }
  PdfArray* DecodeArray() const { return decode_; }
  std::int32_t SampleBytesPerRow() const { return sampleBytesPerRow_; }
  std::int32_t OutputBytesPerRow() const { return outputBytesPerRow_; }
  // The buffer a caller of ReadRow provides.
  std::int32_t RowBufferSize() const { return bufferBytes_; }
  std::int32_t RowsDelivered() const { return rowsDelivered_; }

 protected:
  PdfImage(const PdfDict& dict, SeekableInputStream* stream, std::int16_t exactRead,
           const std::uint8_t* fileKey);

  // Reads the raw samples of one row (the rest of the row zero) into the
  // buffer at the delivered depth; false when no byte of it was left.
  bool ReadSampleRow(std::uint8_t* buffer);
  // Decode mapping and colour conversion of a row of samples; -1 or 0.
  std::int16_t FinishRow(std::uint8_t* buffer);

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t bitsPerComponent_ = 0;
  std::int32_t sampleBits_ = 0;
  std::int16_t imageMask_ = 0;
  PdfArray* decode_ = nullptr;  // in the image's own dictionary
  Ref<ColorSpace> colorSpace_;
  std::int32_t components_ = 0;
  std::int32_t rowsDelivered_ = 0;
  std::int32_t outputBytesPerRow_ = 0;
  std::int32_t sampleBytesPerRow_ = 0;  // at the delivered depth
  std::int32_t rawBytesPerRow_ = 0;     // as stored (twice as long for 16 bits)
  std::int32_t bufferBytes_ = 0;
  bool dataEnded_ = false;
  SampleDecoder decoder_;
  // The decode mapping as a table per component and sample, built for the
  // first row and kept for the rest: 0 not built, 1 identity, 2 a table.
  Vector<std::uint8_t> decodeTable_{1};
  const PdfArray* decodeTableOf_ = nullptr;
  int decodeTableBits_ = 0;
  int decodeTableComponents_ = 0;
  int decodeTableState_ = 0;
};

class PdfImageXObject : public PdfImage {
 public:
  // The image of an /XObject /Image stream, or null when it is not usable.
  static PdfImageXObject* Create(PdfDict* dict, SeekableInputStream* stream,
                                 const std::uint8_t* fileKey);
  // Installs Create as the parser's maker for image XObjects.
  static void RegisterWithParser();

  PdfImageXObject(const PdfDict& dict, SeekableInputStream* stream, const std::uint8_t* fileKey);
  ~PdfImageXObject() override;

  std::int16_t BeginRows() override;
  void EndRows() override;
  std::int16_t ReadRow(std::uint8_t* buffer) override;
};

// The input of an inline image: the interpreter's contents stream, which it
// neither rewinds nor repositions, so that reading stops just after the last
// byte the image consumed.
class InlineDataStream : public SeekableInputStream {
 public:
  explicit InlineDataStream(InputStream* contents);
  ~InlineDataStream() override = default;

  std::int16_t Rewind() override { return 0; }
  void Close() override;
  std::int32_t Read(void* buffer, std::int32_t n) override;
  int GetChar() override;
  std::uint32_t Size() override { return 0xFFFFFFFFu; }
  std::uint32_t Tell() override { return 0; }
  void UngetChar(int byte) override;
  int AtEnd() override;
  std::int32_t Skip(std::int32_t n) override;
  std::int16_t IsOk() override;
  std::int16_t Seek(std::uint32_t) override { return -1; }

 private:
  InputStream* contents_;
  std::int16_t enabled_;
};

class PdfInlineImage : public PdfImage {
 public:
  // Rows kept of one inline image; data beyond it is read and dropped.
  static constexpr std::int64_t kMaxStoredBytes = std::int64_t{1} << 26;

  // The image whose dictionary the interpreter collected after BI (its
  // operand stack: "BI", "BI", key, value, ...), its data read from the
  // contents stream; null when it cannot be built (the data are then unread).
  static PdfInlineImage* Parse(ContentInterpreter& in);

  PdfInlineImage(const PdfDict& dict, SeekableInputStream* data);
  ~PdfInlineImage() override;

  std::int16_t BeginRows() override;
  void EndRows() override;
  std::int16_t ReadRow(std::uint8_t* buffer) override;

  // Rows actually present in the data.
  std::int32_t StoredRows() const { return storedRows_; }

 private:
  Vector<std::uint8_t> rows_;
  std::int32_t storedRows_ = 0;
  std::int16_t rowsOpen_ = 0;
};
