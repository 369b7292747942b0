// GControl: the base of every child control. It fixes the creation
// parameters all child controls share (a visible child clipping siblings and
// children), keeps the colours and the look flag that every control's painting
// reads, and fills the background.
//
// Writing a control:
//
//   class GCThing : public GControl {
//     LUMENO_MESSAGE_MAP_CLASS()      // when it handles messages
//     LUMENO_WINDOW_CLASS_NAME()      // its own window class
//    public:
//     GCThing(int x, int y, int w, int h, GWindow* parent)
//         : GControl(x, y, w, h, parent, kFore, kBack, 0, kLookBevelled) {}
//     int Create(GScheme* scheme) override {
//       if (scheme == nullptr) scheme = GetScheme();
//       if (scheme == nullptr) return kStatusInvalid;
//       if (GControl::Create(scheme) != 1) return 0;
//       if (scheme->Get(scheme_index::kBtnShadow, &shadow_) != 1) return 0;
//       InvokeOnCreate();   // runs once per level: OnCreate must be idempotent
//       return 1;
//     }
//   };
//   LUMENO_EMPTY_MESSAGE_MAP(GCThing, GControl)   // or BEGIN/ON/END
//   LUMENO_DEFINE_WINDOW_CLASS_NAME(GCThing, kClassNameGCThing)
//
// then app->CreateWindow(new GCThing(...)) with the parent created first.
#pragma once

#include <cstdint>

#include "toolkit/window.h"

class GControl : public GWindow {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // The look flags.
  static constexpr std::int32_t kLookBevelled = 0;
  static constexpr std::int32_t kLookFlat = 1;
  // Child, visible, clipping siblings and children.
  static constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

  // Position and size in the parent's client coordinates. Only stores: the
  // platform window comes with GApplication::CreateWindow.
  GControl(int x, int y, int width, int height, GWindow* parent, COLORREF foreground,
           COLORREF background, int tabIndex, std::int32_t styleFlags);
  ~GControl() override;

  // Reads scheme colour 4 (button face) into the background colour.
  int Create(GScheme* scheme) override;
  // Fills the client area in the background colour; 1, or 0 when it could
  // not (no device, no colour).
  int EraseBackground() override;

  using GWindow::SetCreateParams;
  // The child parameters with the rectangle and the parent; 1.
  virtual int SetCreateParams(int x, int y, int width, int height, GWindow* parent);
  // The window rectangle in screen coordinates.
  virtual int GetBounds(Rect* out) const { return GWindow::GetBounds(out); }

  // Sets the look and repaints; answers Update's result.
  int SetStyleFlags(std::int32_t flags);
  int SetBackgroundColor(COLORREF color);
  int SetForegroundColor(COLORREF color);
  std::int32_t StyleFlags() const { return styleFlags_; }
  COLORREF BackgroundColor() const { return backgroundColor_; }
  COLORREF ForegroundColor() const { return foregroundColor_; }

 protected:
  std::int32_t styleFlags_;
  COLORREF backgroundColor_;
  COLORREF foregroundColor_;
  // Painting scratch: corners of bevels and focus marks.
  Point cornerA_;
  Point cornerB_;
};
