/*
 * Routes two platform messages to handlers and ends the message loop on close, leaving the window
 * in place.
 */
#include "toolkit/frame.h"

#include "foundation/allocator.h"
#include "toolkit/application.h"

// Both entries name GWindow members; OnClose is virtual, so WM_CLOSE still lands in
// GFrame::OnClose.
LUMENO_BEGIN_MESSAGE_MAP(GFrame, GWindow)
LUMENO_ON_MESSAGE(WM_DESTROY, &GWindow::OnDestroy)
LUMENO_ON_MESSAGE(WM_CLOSE, &GWindow::OnClose)
LUMENO_END_MESSAGE_MAP()
constinit const String kClassNameGFrame(String::kBorrow, u"_classGFrame");
LUMENO_DEFINE_WINDOW_CLASS_NAME(GFrame, kClassNameGFrame)

int GFrame::SetCreateParams(const String&, int x, int y, int width, int height, int, HICON icon,
                            GWindow* parent) {
  return GWindow::SetCreateParams(WS_CLIPCHILDREN, 0, CS_VREDRAW | CS_HREDRAW, x, y, width, height,
                                  parent, nullptr, icon);
}

int GFrame::OnClose(WPARAM, LPARAM) {
  ShowWaitCursor();
  PostQuitMessage(0);
  // Counts as handled; the platform's default for WM_CLOSE would destroy the window.
  return 1;
}

int GFrame::OnLowMemory() {
  Beep();
  return ReleaseMemory(kLowMemoryRequest) != 0 ? -1 : 0;
}
