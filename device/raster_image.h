// Raster images: pictures of width x height source pixels of 1, 3 or 4
// components (grey, RGB, CMYK) packed at 1, 2, 4 or 8 bits per component,
// placed on a device through a matrix and resampled onto its pixel grid.
//
// RasterImage keeps the source geometry, the placement and its orientation
// class, the target size with the resampling steps in 1/1024 units, and loads
// pictures: the built-in text-header format, BMP files and JPEG streams. The
// image renderer (image_renderer.h) is the one concrete image; devices hand it
// out through GDC::NewImage.
//
// SampleReader reads packed samples, CmykToRgb converts CMYK pixels; the page
// content's image decoding and the PostScript functions use them (and
// CeilToInt/FloorToInt) too.
#pragma once

#include <cstdint>

#include "device/drawable.h"
#include "foundation/heap_handle.h"
#include "foundation/maths.h"
#include "foundation/matrix.h"

class InputStream;
class ImageDecodeStream;

// Reads n-bit samples, most significant bit first, with no gap between them.
class SampleReader {
 public:
  virtual ~SampleReader();

  // Starts reading count bytes at data with samples of n bits.
  void Init(int n, const std::uint8_t* data, std::int32_t count);
  // The next sample as a 16-bit value (a 16-bit sample of 0x8000 or more comes
  // back negative: mask with 0xFFFF), or -1 with the exhausted flag 1 when the
  // data holds fewer than n unread bits. Widths outside 1..16 read nothing.
  std::int16_t Next();

  const std::uint8_t* bytes = nullptr;  // the byte being read
  std::uint8_t held = 0;                // unread bits of it, at the top
  std::int32_t sampleWidth = 0;
  std::int32_t bitPosition = 0;  // bits already taken from the current byte
  std::int32_t bytesLeft = 0;    // the current byte included
  std::int16_t exhausted = -1;   // 1 after a read found too few bits
};

// Overwrites cyan, magenta, yellow (each 0..255) with red, green, blue by the
// method "Quality"/"FullColorImageConversion" selects (read at every call);
// the fourth element (black) is left alone.
void CmykToRgb(std::int32_t pixel[4]);
// The same with the method given: 2 colorimetric, 1 linear mixing, any other
// the plain complement.
void CmykToRgbByMethod(std::int32_t pixel[4], int method);

// CeilToInt and FloorToInt (foundation/maths.h) size the targets.
// Rounding half away from zero as the resampling uses it: 0.5 added to a
// positive value, subtracted otherwise, then truncated; clamped to 32 bits.
int RoundHalfAway(double x);

// The two streams of a picture: the header (text header, BMP or JPEG) and, for
// the text header, the raw rows. Built-in pictures keep them apart.
struct StreamPair {
  InputStream* header;
  InputStream* data;
};

class RasterImage : public Drawable {
 public:
  // Orientation classes of a placement matrix.
  static constexpr int kUpright = 0;
  static constexpr int kQuarterTurn = 0x08;
  static constexpr int kHalfTurn = 0x10;
  static constexpr int kMirrored = 0x40;
  static constexpr int kQuarterTurnMirrored = 0x48;
  static constexpr int kGeneral = 0x80;

  // Resampling positions, steps and weights count in 1/kUnit of a target
  // pixel; a weighted sum comes back to pixels by shifting kUnitShift.
  static constexpr int kUnit = 1024;
  static constexpr int kUnitShift = 10;

  // Source kinds set by Load.
  static constexpr int kSourceBmp = 0;
  static constexpr int kSourceJpeg = 1;
  static constexpr int kSourceHeader = 3;

  RasterImage();
  // A copy of the geometry, matrix and orientation class; it owns no pixels.
  RasterImage(const RasterImage& other);
  RasterImage& operator=(const RasterImage&) = delete;
  // Deletes the decoder; the subclass frees its buffers first.
  ~RasterImage() override;

  // 1 when the pixel buffer exists, else 0.
  int IsValid() override;

  // Takes the geometry and placement (matrix null: the picture at its own
  // size); -1, or 0 when a rotated placement is refused by
  // "Quality"/"ImageRotationMode" = 0 or the geometry is unusable.
  virtual int Init(int width, int height, int components, int bitsPerComponent, int reserved,
                   const Matrix* matrix);
  // Takes the next source row (rows in order, each bytes-per-source-row long).
  virtual int PutRow(int row, const std::uint8_t* bytes, int count);
  // Reads a picture's header: BMP ("BM"), JPEG (FF D8) or the text header
  // "width,height,components,bits>". -1, or 0 when it cannot be read.
  virtual int Load(InputStream* stream);
  // Init with the loaded geometry, then every row: raw rows from the stream
  // for the text header, rows from the decoder for BMP and JPEG. -1 when all
  // rows were put.
  virtual int ReadRows(InputStream* stream, const Matrix* matrix);
  // Rewinds both streams, Load (header), ReadRows (data), closes both.
  virtual int LoadFrom(const StreamPair* pair);
  virtual int AllocBuffers();
  virtual void FreeBuffers();
  // Adds weight/1024 of the row buffer along a target line.
  virtual void AccumulateRow(std::uint8_t* line, std::int64_t weight) = 0;
  // Adds weight/1024 of a pixel (red, green, blue integers; grey uses the
  // first) into one target pixel.
  virtual void AccumulatePixel(std::uint8_t* pixel, std::int64_t weight,
                               const std::int32_t* values) = 0;

  // The orientation class of a matrix (its a, b, c, d).
  static int Classify(const Matrix& m);
  // True for the classes that turn the picture (a mirror alone does not).
  static bool IsRotatedClass(int orientation) {
    return orientation == kQuarterTurn || orientation == kHalfTurn ||
           orientation == kQuarterTurnMirrored || orientation == kGeneral;
  }
  // Bytes of one row of width x components x bits, rounded up; -1 when the
  // geometry is unusable (not positive, or beyond 31 bits).
  static std::int64_t RowBytes(std::int64_t width, std::int64_t components, std::int64_t bits);

  ImageDecodeStream* Decoder() const { return decoder; }

  LUMENO_DEFAULT_HEAP_OPERATORS

  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t components = 0;
  std::int32_t bitsPerComponent = 0;
  std::int32_t targetWidth = 0;  // negative for a mirrored axis (base Init)
  std::int32_t targetHeight = 0;
  std::int32_t bytesPerTargetPixel = 0;
  std::int32_t bitsPerTargetSample = 0;
  std::int32_t bytesPerSourceRow = 0;
  std::int32_t targetRowStride = 0;
  std::int64_t horizontalStep = 0;  // target pixels per source pixel, x1024
  std::int64_t verticalStep = 0;
  std::uint8_t* pixels = nullptr;
  std::uint8_t* rowBuffer = nullptr;
  const std::uint8_t* sourceCursor = nullptr;
  SampleReader sampleReader;
  Matrix matrix;
  std::int32_t orientation = kUpright;
  std::int32_t sourceKind = kSourceHeader;

 protected:
  // Finishes the decoder of a BMP or JPEG picture, so that nothing reads its
  // source stream any more.
  void FinishDecoder();

  ImageDecodeStream* decoder = nullptr;

 private:
  int ReadHeaderText(InputStream* stream);
  // The BMP and JPEG side (raster_image_decoders.cpp): makes and starts the
  // decoder and takes its geometry; one row from it; deleting it.
  int StartDecoder(InputStream* stream);
  bool DecoderReadRow(std::uint8_t* buffer);
  void DeleteDecoder();
};
