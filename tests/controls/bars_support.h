// Shared pieces of the tests of the bevel frames, static texts, speed buttons,
// scroll bars, memos and annotation controls: a parent window at a known
// screen place, distinct scheme colours so that every colour of a pixel map
// names one role, and screen-pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "tests/toolkit/support/probe_window.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/scheme.h"

namespace barstest {

// The parent's client area starts at this screen point.
constexpr int kParentX = 0;
constexpr int kParentY = 26;
constexpr COLORREF kParentFill = RGB(250, 250, 250);

// Distinct scheme colours, one letter each in the maps.
constexpr COLORREF kFace = RGB(200, 200, 200);       // 4   'F'
constexpr COLORREF kShadow = RGB(120, 120, 120);     // 11  'S'
constexpr COLORREF kHighlight = RGB(255, 255, 255);  // 7   'L'
constexpr COLORREF kDarkShadow = RGB(0, 0, 0);       // 2   'D'
constexpr COLORREF kWindow = RGB(255, 255, 230);     // 33  'W'
constexpr COLORREF kWindowText = RGB(20, 20, 160);   // 35  'T'
constexpr COLORREF kScrollBar = RGB(180, 200, 220);  // 32  'B'

inline String Text(const char16_t* s) { return String(s, -1, 0); }

class BarsTest : public tktest::ToolkitTest {
 protected:
  void SetUp() override {
    tktest::ToolkitTest::SetUp();
    if (HasFatalFailure()) return;
    SetColour(scheme_index::kBtnFace, kFace);
    SetColour(scheme_index::kBtnShadow, kShadow);
    SetColour(scheme_index::kBtnHighlight, kHighlight);
    SetColour(scheme_index::k3DDkShadow, kDarkShadow);
    SetColour(scheme_index::kWindow, kWindow);
    SetColour(scheme_index::kWindowText, kWindowText);
    SetColour(scheme_index::kScrollBar, kScrollBar);
  }

  static void SetColour(int index, COLORREF c) {
    ASSERT_EQ(DefaultScheme.Set(index, static_cast<std::int32_t>(c)), 1);
  }

  // A visible popup filling the work area below the 26-pixel bar.
  std::unique_ptr<tktest::ProbeWindow> MakeParent(int w = 240, int h = 294) {
    auto p = std::make_unique<tktest::ProbeWindow>("parent", nullptr, nullptr,
                                                   Rect{kParentX, kParentY, w, h});
    p->fill = kParentFill;
    EXPECT_EQ(App().CreateWindow(p.get()), 1);
    return p;
  }

  // The legend of the scheme colours above plus extra entries.
  static std::map<std::uint32_t, char> Legend(std::map<COLORREF, char> extra = {}) {
    std::map<std::uint32_t, char> legend = {
        {tktest::ScreenColor(kParentFill), '.'}, {tktest::ScreenColor(kFace), 'F'},
        {tktest::ScreenColor(kShadow), 'S'},     {tktest::ScreenColor(kHighlight), 'L'},
        {tktest::ScreenColor(kDarkShadow), 'D'}, {tktest::ScreenColor(kWindow), 'W'},
        {tktest::ScreenColor(kWindowText), 'T'}, {tktest::ScreenColor(kScrollBar), 'B'},
    };
    for (const auto& [c, ch] : extra) legend[tktest::ScreenColor(c)] = ch;
    return legend;
  }

  // A map of a rectangle given in the parent's client coordinates.
  std::string Map(int x, int y, int w, int h, const std::map<std::uint32_t, char>& legend) const {
    return "\n" + AsciiMap(kParentX + x, kParentY + y, w, h, legend);
  }

  // The screen pixel at a point of the parent's client area, as COLORREF.
  COLORREF At(int x, int y) {
    const std::uint32_t p = Host().PixelAt(kParentX + x, kParentY + y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }

  // How many pixels of the rectangle (parent client coordinates) differ from c.
  int CountOther(const Rect& r, COLORREF c) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) n += At(x, y) != c;
    return n;
  }
};

}  // namespace barstest
