// The drawing device of a toolkit window: attached to the window's device
// context for each paint and detached afterwards. It has no clip of its own
// (only the platform's clip region) and draws every run as a platform line,
// honouring the dash pattern of its line style.
#pragma once

#include "device/gdi_gdc.h"

class WindowGDC : public GdiGDC {
 public:
  // The device starts flagged as attached, also to a null context; a device
  // made without a context is detached once before it is attached.
  WindowGDC(HDC dc, const Point& size);
  ~WindowGDC() override;

  int Attach(HDC dc, const Point& size) override;
  int SelectStrokePen() override;
  void MoveTo(const Point& p) override;
  void MoveBy(const Point& delta) override;
  int BeginFill() override;
  int EndFill() override;
  int Clear() override;
  int VerticalRun(int n) override;
  int HorizontalRun(int n) override;
  int SetPixel(int x, int y, COLORREF color) override;
  void SetCurrentPoint(const Point& p) override;
  void MoveCurrentPointBy(const Point& delta) override;

  LUMENO_DEFAULT_HEAP_OPERATORS

 private:
  int Run(bool horizontal, int n);
};
