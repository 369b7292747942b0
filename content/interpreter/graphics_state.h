// The graphics state and the text state of the content interpreter. Line
// width and dash lengths are kept in user space and mapped to device pixels
// with the matrix in force when a path is painted, so that they follow every
// zoom and every later "cm".
#pragma once

#include <cstdint>

#include "fonts/font_manager.h"
#include "foundation/heap_handle.h"
#include "foundation/matrix.h"
#include "foundation/ref.h"
#include "foundation/vector.h"

class ColorSpace;
class DeviceColor;
class Path;

// Pending clip rules.
constexpr int kClipNone = 2;
constexpr int kClipNonZero = 1;
constexpr int kClipEvenOdd = 0;

class GraphicsState {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // The initial values.
  GraphicsState();
  // A copy for "q": colour spaces shared, colours cloned, no current path.
  GraphicsState(const GraphicsState& source);
  GraphicsState& operator=(const GraphicsState&) = delete;
  virtual ~GraphicsState();

  // Drops the current path and the pending clip.
  void DropPath();

  std::int32_t flatness = 0;
  double lineWidth = 1.0;  // user space
  double miterLimit = 0.0;
  std::int32_t lineCap = 0;
  DoubleVector dash;       // user space
  double dashPhase = 0.0;  // user space
  std::int32_t lineJoin = 0;
  Matrix ctm;
  ColorSpace* fillSpace = nullptr;     // one reference
  ColorSpace* strokeSpace = nullptr;   // one reference
  DeviceColor* fillColor = nullptr;    // owned
  DeviceColor* strokeColor = nullptr;  // owned
  Path* path = nullptr;                // owned
  std::int32_t clipRule = kClipNone;
};

class TextState {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  TextState() = default;
  // A copy for "q": the copy holds a reference of its own on the font.
  TextState(const TextState& source);
  TextState& operator=(const TextState& source);
  virtual ~TextState() = default;

  double wordSpacing = 0.0;
  double charSpacing = 0.0;
  double leading = 0.0;
  double horizontalScaling = 100.0;
  double rise = 0.0;
  std::int32_t renderMode = 0;
  double fontSize = 0.0;
  Matrix textMatrix;
  Matrix lineMatrix;
  // One reference: a form's font left in the page's state, or fonts released
  // under memory pressure while a run goes on, never leave it dangling.
  Ref<FontHandle> font;
};
