// A column of drawing elements with margins: the elements come from a
// GElementSource (a cursor over the owner's collection) and a GLayout places
// them. The column layout makes every element fixed-size with the column's
// full width (the widest element plus 10). An element kept in a list takes
// the origin it receives as its own top-left corner: the list passes each
// element's position already added.
#pragma once

#include <cstdint>

#include "controls/element.h"
#include "foundation/list.h"

// A cursor over an ordered collection of elements.
class GElementSource {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS
  virtual ~GElementSource() = default;
  virtual int First() = 0;
  virtual int Last() = 0;
  virtual int Next() = 0;
  virtual int Previous() = 0;
  virtual int Seek(int n) = 0;
  virtual int HasCurrent() = 0;
  // The element under the cursor, or null.
  virtual GElement* Current() = 0;
  virtual int Count() = 0;
};

using GBackgroundRects = List<Rect>;

struct GLayoutRequest {
  GElementSource* source;
  GDC* device;
  GBackgroundRects* backgrounds;
};

class GLayout {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS
  virtual ~GLayout() = default;
  // Places the request's elements in the area (which it may change); 1.
  virtual int Layout(std::int32_t alignment, Rect* area, const GLayoutRequest& request) = 0;
};

// One element under the other, each as wide as the widest plus 10; the parts
// of a row beside a narrower element become background rectangles.
class GColumnLayout : public GLayout {
 public:
  int Layout(std::int32_t alignment, Rect* area, const GLayoutRequest& request) override;
};

class GElementList : public GElement {
 public:
  GElementList() = default;
  ~GElementList() override;

  int Draw(const Point& origin, GDC* device) override;
  int Measure(GDC* device, Rect* out) override;
  // Takes the whole rectangle and lays out again.
  int SetSize(const Rect& r) override;
  // The list's size is its column's: nothing to fix.
  int SetFixedSize(std::int16_t) override { return 1; }
  // out w: the widest element, out h: the sum of heights; -7 without a device
  // or a source.
  virtual int ComputeExtent(GDC* device, Rect* out);
  // The index of the element strictly inside which the point lies, -1 for
  // none (edges belong to no element).
  virtual int HitTest(int x, int y);

  // Neither is owned.
  void SetSource(GElementSource* source) {
    source_ = source;
    laidOut_ = 0;
  }
  void SetLayout(GLayout* layout) {
    layout_ = layout;
    laidOut_ = 0;
  }
  void SetMargins(int left, int top, int right, int bottom) {
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    laidOut_ = 0;
  }
  bool IsLaidOut() const { return laidOut_ != 0; }
  const GBackgroundRects& Backgrounds() const { return backgrounds_; }

 private:
  std::int16_t laidOut_ = 0;
  GBackgroundRects backgrounds_;
  int left_ = 1;
  int right_ = 1;
  int top_ = 4;
  int bottom_ = 4;
  DeviceColor* color_ = nullptr;
  GElementSource* source_ = nullptr;
  GLayout* layout_ = nullptr;
};
