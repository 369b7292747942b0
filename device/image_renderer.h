// The image renderer: the raster image every device hands out (GDC::NewImage).
// Source rows are resampled, as they arrive, straight into a DIB section that
// already has the picture's device size and orientation; Draw copies it onto
// the device 1:1. Upright, mirrored and quarter-turned placements are made
// while resampling; any other rotation at draw time, by mapping every pixel of
// the rotated picture's bounding box back into the upright bitmap. Grey
// pictures use an 8-bit DIB with a grey palette, RGB and CMYK a 24-bit one.
//
// Resampling is integer arithmetic: area averaging when reducing, linear
// blending of neighbours when enlarging. Down the picture, source rows cover
// lines in 1/1024 of a line and tile them exactly; a line that gathers several
// rows is summed at full precision and divided by the weight it gathered, and
// a reduced row is divided by its exact span, so a picture of one colour keeps
// that colour at every scale.
#pragma once

#include <cstdint>

#include "device/raster_image.h"
#include "foundation/geometry.h"
#include "platform/win_gdi.h"

class GDC;

// A DIB header followed by a full colour table.
struct ImageBitmapInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

class ImageRenderer : public RasterImage {
 public:
  // Rotation modes ("Quality"/"ImageRotationMode"): how far a rotation is
  // honoured. A picture whose state is above the mode is drawn upright.
  static constexpr int kModeUpright = 1;       // 0 and 1: every picture upright
  static constexpr int kModeQuarterTurns = 2;  // quarter turns too (the default)
  static constexpr int kModeArbitrary = 3;     // any rotation, by inverse mapping
  static constexpr int kModeBlended = 4;       // any rotation, neighbours blended

  // Rotation states.
  static constexpr int kStateUpright = 1;  // upright or mirrored
  static constexpr int kStateQuarterTurn = 2;
  static constexpr int kStateRotated = 3;  // arbitrary, made at draw time

  // A picture whose bitmap would exceed this many pixels keeps only the part
  // that falls on its device's surface when drawn at (0, 0), where page
  // content draws its images (toolkit pictures are far smaller).
  static constexpr std::int64_t kWindowPixels = std::int64_t{1} << 20;
  // No bitmap of a picture (nor the bounding box of a rotated one) is larger.
  static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 24;
  // Placements whose edges or position reach beyond these many device pixels
  // are refused: nothing of them could be shown.
  static constexpr std::int64_t kMaxExtent = std::int64_t{1} << 24;
  static constexpr std::int64_t kMaxOffset = std::int64_t{1} << 30;
  // The most steps the inverse mapping of a rotated draw may take; placements
  // beyond it are (nearly) singular and refused.
  static constexpr std::int64_t kMaxRotationSteps = std::int64_t{1} << 26;

  ImageRenderer();
  // A copy of the geometry, placement, rotation state and pixels.
  ImageRenderer(const ImageRenderer& other);
  ~ImageRenderer() override;

  // Draws with the offset added to the point: 0 without a DIB or when the
  // transfer failed (reported as a warning), -1 when nothing needed drawing,
  // else the transfer's answer (a rotated draw: that of its temporary).
  int Draw(const Point& point, GDC& device) override;
  // A new renderer with its own copy of the pixels; null when memory runs out.
  Drawable* Clone() override;
  // Source geometry and the matrix from the unit square to device pixels
  // (row-vector convention; source row 0 is the edge at v = 1). Without a
  // matrix the picture stands at its own size with its top-left corner at
  // (0, 0). -1 ready, 0 refused (unusable geometry or placement, no memory).
  int Init(int width, int height, int components, int bitsPerComponent, int reserved,
           const Matrix* matrix) override;
  // Converts and resamples the next source row; rows beyond the height are
  // ignored. -1, or 0 when memory for a short row's padded copy was short.
  int PutRow(int row, const std::uint8_t* bytes, int count) override;
  // Writes the line still gathering rows into the DIB (the last row does it
  // on its own; Draw and Clone do it for a picture whose rows stopped early).
  void FinishRows();
  int AllocBuffers() override;
  void FreeBuffers() override;
  void AccumulateRow(std::uint8_t* line, std::int64_t weight) override;
  void AccumulatePixel(std::uint8_t* pixel, std::int64_t weight,
                       const std::int32_t* values) override;
  // The arbitrary-rotation transfer through the upright temporary: 0 when it
  // failed.
  virtual int Blit(const Point& point, ImageRenderer& temporary, GDC& device);
  // Writes the row buffer along a line.
  void CopyLine(std::uint8_t* line);

  // The size of the surface the picture will be drawn on (GDC::NewImage sets
  // it); without one nothing is cut away.
  void SetVisibleArea(const Point& size) { visibleArea_ = size; }

  // The DIB actually held: its size and its top-left corner's device position
  // (relative to the point given to Draw).
  int DibWidth() const { return dibWidth_; }
  int DibHeight() const { return dibHeight_; }
  HBITMAP Section() const { return dib_; }
  // Where the DIB's top-left pixel lands when drawn at (0, 0) (an upright or
  // quarter-turned picture).
  Point DibOrigin() const {
    return Point(ClampToInt(static_cast<std::int64_t>(offset.x) + windowX_),
                 ClampToInt(static_cast<std::int64_t>(offset.y) + windowY_));
  }
  // The DIB pixel at (x, y) as a colour reference; 0 outside.
  COLORREF DibPixel(int x, int y) const;
  // The first byte of DIB row y (top-down); null outside or without a DIB.
  const std::uint8_t* DibRow(int y) const {
    if (pixels == nullptr || y < 0 || y >= dibHeight_) return nullptr;
    return pixels + static_cast<std::int64_t>(y) * targetRowStride;
  }

  LUMENO_DEFAULT_HEAP_OPERATORS

  ImageBitmapInfo bitmapInfo = {};
  std::int32_t rotationMode = kModeQuarterTurns;
  std::int32_t rotationState = kStateUpright;
  std::int32_t samplesPerLine = 0;     // T: target pixels one source row fills
  std::int32_t lineCount = 0;          // L
  std::int64_t pixelStep = 0;          // bytes between pixels of a line
  std::int64_t lineStep = 0;           // bytes between lines
  std::int64_t verticalPosition = 0;   // 1/1024 of the current line gathered so far
  std::int64_t verticalError = 0;      // spreads the remainder, one unit a row
  std::int64_t verticalRemainder = 0;  // line count x 1024 - height x vertical step
  std::int32_t reciprocal = 0;         // 1048576 / samples per line
  std::int32_t currentLine = 0;        // index of the current line
  Point offset;

 private:
  static int ClampToInt(std::int64_t v) {
    return static_cast<int>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
  }
  bool Refuse();
  // Draw without the warning (a rotated draw's temporary goes through here).
  int DrawOnce(const Point& point, GDC& device);
  // The part of the full bitmap that is kept, and where lines start.
  void PlanWindow();
  void SetLineGeometry();
  std::uint8_t* LinePointer(std::int64_t line) const;
  bool LineKept(std::int64_t line) const { return line >= lineFirst_ && line < lineEnd_; }
  // Converts the current source row into the row buffer (once per row).
  void ConvertRow();
  // The source row as 8-bit channels (1 grey, or red, green, blue); null for
  // depths that are not converted.
  const std::uint8_t* UnpackRow();
  void Copy(std::int64_t line);
  // Adds the row, weighted, to the sums of a line; a new line writes the one
  // before it first.
  void Gather(std::int64_t line, std::int64_t weight);
  // Whether a rotated placement can be mapped back within the step budget.
  bool RotationWalkFits() const;
  void MaskHiddenPixels(int x, int y, GDC& device);

  HBITMAP dib_ = nullptr;
  Point visibleArea_;
  int dibWidth_ = 0, dibHeight_ = 0;
  // The kept window of the full target, in full-bitmap coordinates.
  int windowX_ = 0, windowY_ = 0;
  // Lines [lineFirst_, lineEnd_) and pixels [pixelFirst_, pixelEnd_) of a
  // line are kept; origin_ is line lineFirst_'s pixel pixelFirst_.
  std::int64_t lineFirst_ = 0, lineEnd_ = 0, pixelFirst_ = 0, pixelEnd_ = 0;
  std::uint8_t* origin_ = nullptr;
  std::int32_t rowsPut_ = 0;
  // The row being put, and whether the row buffer holds it converted.
  const std::uint8_t* source_ = nullptr;
  bool converted_ = false;
  // Unpacked source pixels, and a zero-padded copy of a short row.
  std::uint8_t* unpacked_ = nullptr;
  std::uint8_t* padded_ = nullptr;
  // The line that gathers rows (-1: none), its weighted sums (one per byte of
  // the row buffer, in its order) and the weight gathered.
  std::int64_t sumsLine_ = -1;
  std::uint32_t* sums_ = nullptr;
  std::int64_t gathered_ = 0;
  // round(2^40 / width): a reduced row's sums back to samples.
  std::int64_t spanReciprocal_ = 0;
};
