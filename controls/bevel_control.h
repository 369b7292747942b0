// GBevelControl: the frames of the toolkit. An optional line frame, an outer
// bevel and an inner bevel, drawn as rings from the outside in, around a
// filled face, in the bevelled or the flat look. Every button of the toolkit
// (push buttons, toolbar buttons, scroll-bar arrows and thumbs) is drawn
// through it.
#pragma once

#include <cstdint>

#include "controls/control.h"

class GBevelControl : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // Bevel kinds (inner and outer).
  static constexpr std::int32_t kBevelNone = -1;
  static constexpr std::int32_t kBevelLowered = 0;
  static constexpr std::int32_t kBevelRaised = 1;
  static constexpr std::int32_t kBevelFlatShadow = 2;
  static constexpr std::int32_t kBevelFlatFace = 3;
  // Frame kinds.
  static constexpr std::int32_t kFrameNone = -1;
  static constexpr std::int32_t kFrameLines = 1;   // light top and left, dark right and bottom
  static constexpr std::int32_t kFrameSingle = 2;  // one ring in the frame colour

  GBevelControl(int x, int y, int width, int height, GWindow* parent, int tabIndex,
                std::int32_t styleFlags);

  // Scheme colours 4 (background), 11 (shadow), 4 (face), 7 (frame light)
  // and 2 (frame).
  int Create(GScheme* scheme) override;
  int EraseBackground() override { return Paint(); }
  // Face, then frame and bevels: 1, or 0 without a device or when the face
  // fill fails (no frame is drawn then).
  int Paint() override;

  // Frame and bevels only, no face; 1.
  int DrawFrames();

  // Owners shape the frame after construction.
  void SetBevelKinds(std::int32_t outer, std::int32_t inner) {
    outerKind_ = outer;
    innerKind_ = inner;
  }
  void SetFrame(std::int32_t kind, std::int32_t lines) {
    frameKind_ = kind;
    frameLines_ = lines;
  }
  void SetBevelWidth(std::int32_t width) { bevelWidth_ = width; }
  // Non-zero: the outer bevel uses the outer pair, the inner bevel the inner pair.
  void SetFourColours(std::int16_t flag, COLORREF outerLight, COLORREF outerShadow,
                      COLORREF innerLight, COLORREF innerShadow) {
    fourColour_ = flag;
    outerLight_ = outerLight;
    outerShadow_ = outerShadow;
    innerLight_ = innerLight;
    innerShadow_ = innerShadow;
  }

  std::int32_t OuterKind() const { return outerKind_; }
  std::int32_t InnerKind() const { return innerKind_; }
  std::int32_t FrameKind() const { return frameKind_; }
  std::int32_t FrameLines() const { return frameLines_; }
  std::int32_t BevelWidth() const { return bevelWidth_; }
  COLORREF ShadowColor() const { return shadowColor_; }
  COLORREF FaceColor() const { return faceColor_; }
  COLORREF FrameColor() const { return frameColor_; }
  COLORREF FrameLightColor() const { return frameLightColor_; }
  // How far the face lies inside the client edge.
  int FaceInset() const;

 protected:
  // The (light, dark) pair of one bevel ring.
  void BevelColours(std::int32_t kind, bool inner, COLORREF* light, COLORREF* dark) const;

  COLORREF shadowColor_ = 0x555555;
  COLORREF faceColor_ = 0xBBBBBB;
  std::int16_t fourColour_ = 0;
  COLORREF innerShadow_ = 0;
  COLORREF innerLight_ = 0;
  COLORREF outerShadow_ = 0;
  COLORREF outerLight_ = 0;
  COLORREF frameColor_ = 0x101010;
  COLORREF frameLightColor_ = 0x404040;
  std::int32_t frameLines_ = 1;
  std::int32_t bevelWidth_ = 5;
  std::int32_t innerKind_ = kBevelNone;
  std::int32_t outerKind_ = kBevelNone;
  std::int32_t frameKind_ = kFrameLines;
};
