// GCStatic: one caption line in the font of the user interface, aligned in
// the control and drawn on the background colour. Dialogs use it for their
// labels, the document view for its prompts. A static text has no frame and
// no face of its own: it shows only its caption on the background.
#pragma once

#include <cstdint>

#include "controls/bevel_control.h"
#include "fonts/font_manager.h"
#include "foundation/string.h"

class FontRenderer;

class GCStatic : public GBevelControl {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // Alignments; any other value centres.
  static constexpr std::int32_t kAlignLeftTop = 2;
  static constexpr std::int32_t kAlignRightBottom = 4;
  static constexpr std::int32_t kAlignCentre = 16;
  // The caption's pixel size never grows beyond this.
  static constexpr int kMaxPixelSize = 100;

  GCStatic(int x, int y, int width, int height, GWindow* parent, const String& caption,
           int tabIndex, std::int32_t styleFlags);
  GCStatic(int x, int y, int width, int height, GWindow* parent, int tabIndex,
           std::int32_t styleFlags);
  ~GCStatic() override;

  // After the bevel's values, scheme metric 130 into the text margin.
  int Create(GScheme* scheme) override;
  int EraseBackground() override { return Paint(); }
  // The caption on the background: DrawCaption's answer; -7 without a device
  // or colour tool.
  int Paint() override;
  // -1 when the renderer is bound and sized, 0 otherwise (no font, no tool).
  virtual int PrepareFont();
  // 1 drawn; 0 font not ready or unbinding failed; -7 no device or tool.
  virtual int DrawCaption(int dx, int dy);

  // Replaces the caption and shows it at once when the device can be had
  // (otherwise at the next paint).
  int SetCaption(const String& caption);

  void SetAlignment(std::int32_t alignment) { alignment_ = alignment; }
  void SetTextColor(COLORREF color) { textColor_ = color; }
  std::int32_t Alignment() const { return alignment_; }
  const String& Caption() const { return caption_; }
  const Rect& CaptionRect() const { return captionRect_; }
  std::int32_t TextMargin() const { return textMargin_; }

 protected:
  std::int32_t alignment_ = kAlignCentre;
  String caption_;
  COLORREF textColor_ = 0x101010;
  Rect captionRect_;
  std::int32_t textMargin_ = 1;
  FontHandle* font_ = nullptr;  // the application's; fetched at every drawing
};
