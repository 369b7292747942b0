// TEMPORARY stand-ins for what the window toolkit provides, so that the
// document controller builds before the toolkit does. When the toolkit
// arrives each of these gives way to its real type: the annotation record,
// the application's beep, the idle progress callback, the view's visible
// rectangle, the indicator window, and the selection-changed callback (a
// member operation and its target). The controller then derives from
// GDocument and nothing here remains.
#pragma once

#include <cstdint>

#include "content/page/progress.h"
#include "foundation/geometry.h"
#include "foundation/heap_handle.h"
#include "foundation/string.h"
#include "platform/win_types.h"

class GWindow;

// The annotation record through which a document hands its annotations to
// the annotation view.
class GAnnotationInfo {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  static constexpr std::int32_t kIcon = 1;
  static constexpr std::int32_t kTextNote = 2;
  static constexpr std::int32_t kHidden = 3;
  static constexpr std::int32_t kShown = 4;

  GAnnotationInfo() = default;
  GAnnotationInfo(const GAnnotationInfo&) = delete;
  GAnnotationInfo& operator=(const GAnnotationInfo&) = delete;
  virtual ~GAnnotationInfo() = default;

  GWindow* window = nullptr;  // not owned
  Rect rect;
  GAnnotationInfo* partner = nullptr;  // not owned
  String title;
  String contents;
  std::int32_t kind = 0;
  std::int32_t iconState = 0;
  std::int32_t visibility = 0;
  COLORREF color = 0x000000FF;
};

namespace toolkit_pending {

// The application's beep: the platform's simple beep.
int Beep();

// What the controller needs of the view: its visible rectangle (x, y the
// scroll offsets, width and height the visible size in pixels).
class View {
 public:
  virtual ~View() = default;
  virtual void GetVisibleRect(Rect& out) = 0;
};

// The window part of the view's progress indicator.
class IndicatorWindow {
 public:
  virtual ~IndicatorWindow() = default;
  virtual bool IsVisible() = 0;
  virtual void Show(bool show) = 0;
};

// The selection-changed callback: (target, first word, present flag).
using SelectionChangedOp = void (*)(void* target, int first, int present);

}  // namespace toolkit_pending

// The idle progress callback and KeepDeviceAwake are the toolkit's now.
#include "controls/progress_indicator.h"
