/*
 * Gives tests a window whose messages can be checked afterwards. The map sends input, timer, close
 * and test messages to handlers that go through Record, which appends to the caller's log and then
 * lets the hook answer. Painting and erasing bypass the log and raise counters instead. Count
 * finds entries by window name, so windows sharing a log need different names.
 */
#include "tests/toolkit/support/probe_window.h"

#include "foundation/string.h"

namespace {
constinit const String kClassNameProbeWindow(String::kBorrow, u"_classProbeWindow");
}

namespace tktest {

LUMENO_BEGIN_MESSAGE_MAP(ProbeWindow, GWindow)
LUMENO_ON_MESSAGE(kPing, &ProbeWindow::OnPing)
LUMENO_ON_MESSAGE(kPong, &ProbeWindow::OnPong)
LUMENO_ON_MESSAGE(WM_TIMER, &ProbeWindow::OnTimer)
LUMENO_ON_MESSAGE(WM_CHAR, &ProbeWindow::OnChar)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &ProbeWindow::OnKeyDown)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &ProbeWindow::OnButtonDown)
LUMENO_ON_MESSAGE(WM_CLOSE, &ProbeWindow::OnClose)
LUMENO_END_MESSAGE_MAP()

LUMENO_DEFINE_WINDOW_CLASS_NAME(ProbeWindow, kClassNameProbeWindow)

ProbeWindow::ProbeWindow(std::string name, std::vector<Delivery>* log, GWindow* parent,
                         const Rect& r, DWORD style)
    : name_(std::move(name)), log_(log) {
  // Style 0 means that the caller chose none. Any other style is used as given, so plain WS_POPUP
  // makes a window that starts hidden.
  if (style == 0)
    style = parent != nullptr ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
  SetCreateParams(style, 0, CS_HREDRAW | CS_VREDRAW, r.x, r.y, r.width, r.height, parent, nullptr,
                  nullptr);
}

int ProbeWindow::Record(UINT message, WPARAM wparam, LPARAM lparam) {
  // The entry is written before the hook runs, so a hook that looks at the log finds its own
  // message there.
  if (log_ != nullptr)
    log_->push_back(Delivery{name_, message, wparam, lparam, CurrentContext() != nullptr});
  return hook ? hook(*this, message, wparam, lparam) : 1;
}

int ProbeWindow::OnClose(WPARAM wparam, LPARAM lparam) {
  // The hook still runs, but its answer is dropped.
  Record(WM_CLOSE, wparam, lparam);
  return 0;
}

int ProbeWindow::OnActivate(WPARAM wparam, LPARAM lparam) {
  if (recordActivation) Record(WM_ACTIVATE, wparam, lparam);
  return 0;
}

int ProbeWindow::Count(UINT message) const {
  int n = 0;
  if (log_ != nullptr)
    for (const Delivery& d : *log_)
      if (d.window == name_ && d.message == message) ++n;
  return n;
}

int ProbeWindow::Paint() {
  ++paints;
  if (Device() == nullptr || DrawingColor() == nullptr) return 1;
  DrawingColor()->SetColorRef(fill);
  Device()->SetFillColor(*DrawingColor());
  Device()->FillRect(Rect{0, 0, Size().x, Size().y});
  return 1;
}

int ProbeWindow::EraseBackground() {
  ++erases;
  return 1;
}

}  // namespace tktest
