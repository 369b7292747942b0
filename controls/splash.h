// Splash windows: a borderless-looking popup (one-pixel border) that centres
// itself in the work area, shows one drawing element over its whole client
// area, and hides itself on the first WM_TIMER that reaches it, the first
// key press while it has the focus, or a tap on it. A splash that had the
// keyboard (a tap gives it) hands it back to the window it shows over.
// Timer messages reach toolkit objects only through the dispatcher's
// delayed queue, so the owner posts the WM_TIMER:
//
//   auto* splash = new GImageSplash(0, 0, 200, 200, frame, GetBuiltinImage(39));
//   app->CreateWindow(splash);                          // visible at once
//   GWindow::PostDelayedAfter(splash, WM_TIMER, 0, 0, 5000);
//
// Hiding does not destroy: the owner deletes the splash later.
#pragma once

#include "controls/element.h"
#include "device/raster_image.h"
#include "toolkit/window.h"

class GSplash : public GWindow {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // Popup, visible, with a border.
  static constexpr DWORD kStyle = WS_POPUP | WS_VISIBLE | WS_BORDER;

  // A width or height of 0 becomes half the work area's; an x or y of 0
  // centres the splash that way.
  GSplash(int x, int y, int width, int height, GWindow* parent);
  ~GSplash() override;

  // The window's Create, then the OnCreate hook once more; 0 when the
  // window's failed, -7 without a scheme.
  int Create(GScheme* scheme) override;
  int EraseBackground() override { return Paint(); }
  // The element stretched over the client area; 1 (also without an
  // element), -7 without a device.
  int Paint() override;

  // Each hides the splash; 1.
  virtual int OnTimer(WPARAM wparam, LPARAM lparam);
  virtual int OnKeyDown(WPARAM key, LPARAM lparam);
  virtual int OnButtonDown(WPARAM wparam, LPARAM lparam);
  // Hides the splash; when it had the keyboard, the parent gets it. 1.
  int Hide();
  // Nothing happens, and the platform does nothing either; 1.
  virtual int OnKillFocus() { return 1; }
  virtual int OnShowWindow() { return 1; }

  GElement* Element() const { return element_; }

 protected:
  GElement* element_ = nullptr;  // owned; null: nothing drawn
};

// A splash showing a picture loaded from a stream pair (a built-in picture).
class GImageSplash : public GSplash {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // A missing source or a picture that does not load leaves the splash
  // white inside its border.
  GImageSplash(int x, int y, int width, int height, GWindow* parent, const StreamPair* source);
};
