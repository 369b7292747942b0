// One point of an outline as contours store it and edge lists and regions read
// it: coordinates already transformed, and what the point does.
#pragma once

struct ContourItem {
  int x;
  int y;
  int kind;
};

// Item kinds.
constexpr int kItemMove = 0;
constexpr int kItemLine = 1;
constexpr int kItemCurve = 2;   // three in a row: two control points and the end
constexpr int kItemClose = 3;   // line back to the (transformed) subpath start
constexpr int kItemAccent = 4;  // skipped by every consumer
