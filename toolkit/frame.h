// GFrame: the base of an application's main window. Closing it ends the
// application: WM_CLOSE shows the wait cursor and posts WM_QUIT; the platform
// window stays until the message loop has ended and the application tears
// down.
#pragma once

#include "foundation/string.h"
#include "toolkit/window.h"

// The window-class name GFrame registers under.
extern const String kClassNameGFrame;

class GFrame : public GWindow {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // A memory request the frame passes when it gives memory back (the
  // service does not use it).
  static constexpr std::size_t kLowMemoryRequest = 1048576;

  GFrame() = default;

  using GWindow::SetCreateParams;
  // A top-level window clipping its children, redrawn when resized. The
  // title is not stored here: the caller sets it with SetTitle. 1.
  virtual int SetCreateParams(const String& title, int x, int y, int width, int height, int unused,
                              HICON icon, GWindow* parent);

  // The application's quit step: wait cursor, WM_QUIT; 1.
  int OnClose(WPARAM wparam, LPARAM lparam) override;
  // Beeps and asks every memory consumer and allocator to give memory
  // back; non-zero when anything was freed.
  virtual int OnLowMemory();
};
