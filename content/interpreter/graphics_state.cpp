/*
 * Copies and frees the graphics and text states. Colour spaces are shared by reference count,
 * colours are cloned and each text state holds its own font reference, so a copy can be destroyed
 * without taking anything from its source.
 */
#include "content/interpreter/graphics_state.h"

#include "content/colour/color_space.h"
#include "device/device_color.h"
#include "device/path.h"

GraphicsState::GraphicsState() : dash(8) {}

GraphicsState::GraphicsState(const GraphicsState& source)
    : flatness(source.flatness),
      lineWidth(source.lineWidth),
      miterLimit(source.miterLimit),
      lineCap(source.lineCap),
      dash(8),
      dashPhase(source.dashPhase),
      lineJoin(source.lineJoin),
      ctm(source.ctm),
      fillSpace(source.fillSpace),
      strokeSpace(source.strokeSpace),
      clipRule(source.clipRule) {
  dash.Assign(source.dash);
  // The initialiser list copied bare pointers. The destructor releases one reference per space, so
  // the copy must add its own.
  if (fillSpace != nullptr) fillSpace->AddRef();
  if (strokeSpace != nullptr) strokeSpace->AddRef();
  if (source.fillColor != nullptr) fillColor = source.fillColor->Clone();
  if (source.strokeColor != nullptr) strokeColor = source.strokeColor->Clone();
}

GraphicsState::~GraphicsState() {
  if (fillSpace != nullptr) fillSpace->Release();
  if (strokeSpace != nullptr) strokeSpace->Release();
  delete fillColor;
  delete strokeColor;
  delete path;
}

void GraphicsState::DropPath() {
  delete path;
  // The destructor deletes the path too, so a stale pointer would be freed twice. With null,
  // repeated calls are harmless.
  path = nullptr;
  clipRule = kClipNone;
}

// A field missing from this list silently takes its default: without its entry, a
// horizontalScaling of 80 would become 100 in the copy. The assignment below needs the same
// fields.
TextState::TextState(const TextState& source)
    : wordSpacing(source.wordSpacing),
      charSpacing(source.charSpacing),
      leading(source.leading),
      horizontalScaling(source.horizontalScaling),
      rise(source.rise),
      renderMode(source.renderMode),
      fontSize(source.fontSize),
      textMatrix(source.textMatrix),
      lineMatrix(source.lineMatrix),
      font(source.font.Copy()) {}

TextState& TextState::operator=(const TextState& source) {
  if (this == &source) return *this;
  wordSpacing = source.wordSpacing;
  charSpacing = source.charSpacing;
  leading = source.leading;
  horizontalScaling = source.horizontalScaling;
  rise = source.rise;
  renderMode = source.renderMode;
  fontSize = source.fontSize;
  textMatrix = source.textMatrix;
  lineMatrix = source.lineMatrix;
  font = source.font.Copy();
  return *this;
}
