// The colour and metric scheme: one process-wide table of 200 values read by
// index. Indices 2 to 35 hold the platform's system colours (filled once at
// start-up), 40 to 130 the pixel metrics that the application stores. A
// control reads the indices it needs in its Create and keeps the values, so a
// change shows only after GM_RECREATE. Nothing can be read or set before the
// table is filled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/hash_map.h"
#include "foundation/heap_handle.h"
#include "platform/win_types.h"

namespace scheme_index {
// System colours (alphabetical by the platform's names).
constexpr int k3DDkShadow = 2;
constexpr int k3DFace = 3;
constexpr int kBtnFace = 4;
constexpr int k3DHighlight = 5;
constexpr int k3DHilight = 6;
constexpr int kBtnHighlight = 7;
constexpr int kBtnHilight = 8;
constexpr int k3DLight = 9;
constexpr int k3DShadow = 10;
constexpr int kBtnShadow = 11;
constexpr int kActiveBorder = 12;
constexpr int kActiveCaption = 13;
constexpr int kAppWorkspace = 14;
constexpr int kBackground = 15;
constexpr int kDesktop = 16;
constexpr int kBtnText = 17;
constexpr int kCaptionText = 18;
constexpr int kGrayText = 21;
constexpr int kHighlight = 22;
constexpr int kHighlightText = 23;
constexpr int kInactiveBorder = 25;
constexpr int kInactiveCaption = 26;
constexpr int kInactiveCaptionText = 27;
constexpr int kInfoBk = 28;
constexpr int kInfoText = 29;
constexpr int kMenu = 30;
constexpr int kMenuText = 31;
constexpr int kScrollBar = 32;
constexpr int kWindow = 33;
constexpr int kWindowFrame = 34;
constexpr int kWindowText = 35;

// Metrics.
constexpr int kButtonBevel = 40;
constexpr int kButtonFrameLines = 42;
constexpr int kButtonFocusInset = 45;
constexpr int kSpeedButtonBevel = 50;
constexpr int kSpeedButtonPressX = 52;
constexpr int kSpeedButtonPressY = 53;
constexpr int kThumbBevel = 60;
constexpr int kThumbPressX = 62;
constexpr int kThumbPressY = 63;
constexpr int kArrowBevel = 70;
constexpr int kArrowPressX = 72;
constexpr int kArrowPressY = 73;
constexpr int kArrowSize = 76;
constexpr int kSliderThumbWidth = 80;
constexpr int kSliderThumbHeight = 81;
constexpr int kPopupOuterFrame = 90;
constexpr int kPopupInnerFrame = 91;
constexpr int kBarThickness = 100;
constexpr int kHorizontalBarHeight = 101;
constexpr int kTextOuterFrame = 110;
constexpr int kTextInnerFrame = 111;
constexpr int kEditTextMargin = 112;
constexpr int kEditCaretMargin = 113;
constexpr int kCheckOuterRing = 120;
constexpr int kCheckInnerRing = 121;
constexpr int kCheckBoxMargin = 122;
constexpr int kCheckMarkInset = 123;
constexpr int kCheckCaptionInset = 124;
constexpr int kStaticTextMargin = 130;
}  // namespace scheme_index

// The table itself: indices 0 to 199 (0 is never valid), all 0 at start.
struct SchemeTable {
  static constexpr int kSize = 200;
  std::int32_t values[kSize] = {};
  std::int16_t filled = 0;
};
extern SchemeTable TheSchemeTable;

class GScheme {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  constexpr GScheme() = default;
  virtual ~GScheme() = default;
  // 1 and the value; 0 before the table is filled or for an index that, as
  // unsigned, is 0 or above 199 (out untouched).
  virtual int Get(int index, std::int32_t* out);
  // 1; 0 before the fill, for a bad index, or for the value -1 (never stored).
  virtual int Set(int index, std::int32_t value);

  // Empties the table and clears its filled flag (tests).
  static void ResetTable();
};

// The name under which the application stores the metrics.
class GSystemScheme : public GScheme {};

// A scheme with private overrides over the table.
class GOverrideScheme : public GScheme {
 public:
  GOverrideScheme();
  ~GOverrideScheme() override;
  // The override when there is one, else the table; -7 without a map.
  int Get(int index, std::int32_t* out) override;
  // 1 after replacing any earlier override; 0 for the value -1; -7 without a map.
  int Set(int index, std::int32_t value) override;

 private:
  IntHashMap<std::int32_t>* overrides_;
};

// What a window without a scheme of its own reads.
extern GScheme DefaultScheme;

// One value a window keeps from the scheme: a colour or a metric field.
struct SchemeSlot {
  SchemeSlot(int i, COLORREF* c) : index(i), colour(c) {}
  SchemeSlot(int i, std::int32_t* m) : index(i), metric(m) {}
  int index;
  COLORREF* colour = nullptr;
  std::int32_t* metric = nullptr;
};
// Reads every slot's value, then stores them all; false, with no field
// changed, when the scheme does not give one of them.
template <std::size_t N>
bool ReadScheme(GScheme* scheme, const SchemeSlot (&slots)[N]) {
  if (scheme == nullptr) return false;
  std::int32_t values[N] = {};
  for (std::size_t i = 0; i < N; ++i)
    if (scheme->Get(slots[i].index, &values[i]) != 1) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (slots[i].colour != nullptr) *slots[i].colour = static_cast<COLORREF>(values[i]);
    if (slots[i].metric != nullptr) *slots[i].metric = values[i];
  }
  return true;
}

// Fills indices 2 to 35 with the platform's system colours and sets the
// filled flag; 1.
int FillSystemColors();
// Stores the metrics the application sets at start-up; 1, or 0 when a value
// was refused.
int StoreDefaultMetrics(GScheme& scheme);
