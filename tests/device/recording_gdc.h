// A device that records the runs and pixels the drawing algorithms produce,
// for tests of the device-independent parts (lines, curves, path fills).
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "device/gdi_gdc.h"

class RecordingGDC : public GdiGDC {
 public:
  struct Run {
    bool horizontal;
    int x, y, n;
    bool operator==(const Run&) const = default;
  };

  // No device context is involved: the base class fields are set by hand, and size_ gives the
  // limits used by the run methods.
  RecordingGDC(int width, int height) {
    attached_ = -1;
    size_ = Point(width, height);
  }

  int SelectStrokePen() override { return -1; }
  int SetPixel(int x, int y, COLORREF) override {
    pixels.insert({x, y});
    return -1;
  }
  // The sign of n is the direction and the current point is the first pixel. From x = 5, n = 3
  // marks 5, 6, 7 and moves the point to 8; n = -3 marks 5, 4, 3 and moves it to 2. The run is
  // recorded whole, even where its pixels are dropped.
  int HorizontalRun(int n) override {
    const Point p = GetCurrentPoint();
    runs.push_back({true, p.x, p.y, n});
    for (long long i = 0; i < (n < 0 ? -(long long)n : n); ++i) {
      long long x = n > 0 ? p.x + i : p.x - i;
      if (x < -kMargin || x > size_.x + kMargin) continue;  // like a real surface
      pixels.insert({static_cast<int>(x), p.y});
    }
    MoveCurrentPointBy(Point(n, 0));
    return -1;
  }
  int VerticalRun(int n) override {
    const Point p = GetCurrentPoint();
    runs.push_back({false, p.x, p.y, n});
    // Counting in long long keeps the negation of the smallest int from overflowing.
    for (long long i = 0; i < (n < 0 ? -(long long)n : n); ++i) {
      long long y = n > 0 ? p.y + i : p.y - i;
      if (y < -kMargin || y > size_.y + kMargin) continue;
      pixels.insert({p.x, static_cast<int>(y)});
    }
    MoveCurrentPointBy(Point(0, n));
    return -1;
  }
  void Reset() {
    runs.clear();
    pixels.clear();
  }

  static constexpr int kMargin = 16;
  std::vector<Run> runs;
  std::set<std::pair<int, int>> pixels;
};
