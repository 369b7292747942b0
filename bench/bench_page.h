// A memory device context with a bitmap selected, for the drawing benchmarks.
#pragma once

#include "platform/win_gdi.h"

struct BenchPage {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  BenchPage(int w, int h) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(nullptr, w, h);
    old = SelectObject(dc, bitmap);
  }
  ~BenchPage() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  BenchPage(const BenchPage&) = delete;
  BenchPage& operator=(const BenchPage&) = delete;
};
