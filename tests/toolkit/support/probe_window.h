// ProbeWindow: a toolkit window for tests that records every message its
// map receives (with whether a delivery context was current), lets a test
// answer or act through a hook, and paints its client area in one colour.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/window.h"

namespace tktest {

constexpr UINT kPing = WM_USER + 100;
constexpr UINT kPong = WM_USER + 101;

struct Delivery {
  std::string window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool hadContext;
};

class ProbeWindow : public GWindow {
  LUMENO_MESSAGE_MAP_CLASS()
  LUMENO_WINDOW_CLASS_NAME()

 public:
  // A child window when a parent is given, else a visible popup.
  ProbeWindow(std::string name, std::vector<Delivery>* log, GWindow* parent, const Rect& r,
              DWORD style = 0);

  // Runs for every recorded message; its answer is the handler's (1 without
  // a hook).
  std::function<int(ProbeWindow& self, UINT message, WPARAM wparam, LPARAM lparam)> hook;

  int OnPing(WPARAM wparam, LPARAM lparam) { return Record(kPing, wparam, lparam); }
  int OnPong(WPARAM wparam, LPARAM lparam) { return Record(kPong, wparam, lparam); }
  int OnTimer(WPARAM wparam, LPARAM lparam) { return Record(WM_TIMER, wparam, lparam); }
  int OnChar(WPARAM wparam, LPARAM lparam) { return Record(WM_CHAR, wparam, lparam); }
  int OnKeyDown(WPARAM wparam, LPARAM lparam) { return Record(WM_KEYDOWN, wparam, lparam); }
  int OnButtonDown(WPARAM wparam, LPARAM lparam) { return Record(WM_LBUTTONDOWN, wparam, lparam); }
  int OnClose(WPARAM wparam, LPARAM lparam) override;
  // Recorded only with recordActivation; answers 0 (default processing).
  int OnActivate(WPARAM wparam, LPARAM lparam) override;
  int Paint() override;
  int EraseBackground() override;

  const std::string& Name() const { return name_; }
  int Count(UINT message) const;

  bool recordActivation = false;
  COLORREF fill = RGB(200, 200, 200);
  int paints = 0;
  int erases = 0;

 private:
  int Record(UINT message, WPARAM wparam, LPARAM lparam);

  std::string name_;
  std::vector<Delivery>* log_;
};

}  // namespace tktest
