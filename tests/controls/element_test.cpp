// Drawing elements on a memory surface: the ".." cut of text, fixed-size
// alignment and its fills, the disabled look, pictures, the column of an
// element list, HitTest and FillAroundRect.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/element.h"
#include "controls/element_list.h"
#include "device/window_gdc.h"
#include "fonts/font_renderer.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/messages.h"

namespace {

// Surface paints itself with this colour first, so a pixel that still has it was not drawn on. It
// differs from kBack and kFore, which lets one count tell untouched area from fill and from text.
constexpr COLORREF kOutside = RGB(90, 90, 90);
constexpr COLORREF kBack = RGB(255, 255, 0);
constexpr COLORREF kFore = RGB(0, 0, 128);

String Text(const char16_t* s) { return String(s, -1, 0); }

// A memory bitmap with a drawing device on it, filled with kOutside.
class Surface {
 public:
  Surface(int w, int h) : w_(w), h_(h) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, with its first row in memory at the top.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The DC's former bitmap is kept because the destructor has to select it back before bitmap_
    // can be deleted.
    old_ = SelectObject(dc_, bitmap_);
    device_ = std::make_unique<WindowGDC>(dc_, Point(w, h));
    Fill(Rect{0, 0, w, h}, kOutside);
  }
  // The order matters: the device lets go of the DC before the DC is deleted, and GDI does not
  // delete a bitmap that is still selected. Some tests detach the device themselves, so Detach can
  // run here a second time.
  ~Surface() {
    device_->Detach();
    device_.reset();
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  GDC* Device() { return device_.get(); }
  void Fill(const Rect& r, COLORREF c) {
    DeviceColor color(c);
    device_->SetFillColor(color);
    device_->FillRect(r);
  }
  // The mask leaves the three colour bytes, for comparison with RGB values. For a point outside
  // the bitmap GetPixel returns CLR_INVALID, which the mask turns into white, so coordinates must
  // stay inside the surface.
  COLORREF Pixel(int x, int y) const { return GetPixel(dc_, x, y) & 0xFFFFFF; }
  // Renders the pixels of r as text, one character each, with a line break between rows but none
  // after the last. A colour missing from the legend becomes '#', so an unexpected shade shows up
  // in the comparison.
  std::string Map(const Rect& r, const std::map<COLORREF, char>& legend) const {
    std::string out;
    for (int y = r.y; y < r.y + r.height; ++y) {
      if (y > r.y) out += '\n';
      for (int x = r.x; x < r.x + r.width; ++x) {
        auto it = legend.find(Pixel(x, y));
        out += it != legend.end() ? it->second : '#';
      }
    }
    return out;
  }
  // Counts exact matches, so a blended pixel at a glyph's edge counts neither as text colour nor
  // as background.
  int Count(const Rect& r, COLORREF c) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) n += Pixel(x, y) == c;
    return n;
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  std::unique_ptr<WindowGDC> device_;
};

class ElementTest : public tktest::ToolkitTest {
 protected:
  // The same handle goes to the elements and to Reference, so the expected widths come from the
  // font that the elements are given.
  FontHandle* Font() { return App().GetUiFont(); }
  // The UI font's renderer at a pixel size, for reference widths.
  FontRenderer* Reference(GDC* device, int pixels) {
    FontRenderer* r = Font()->renderer;
    // The renderer is attached before it is sized and measured with. It belongs to the shared UI
    // font, so a caller detaches it again before the elements use that font.
    r->AttachDevice(device, nullptr);
    r->SetSizeFromPixels(pixels);
    return r;
  }
};

TEST_F(ElementTest, TextIsCutWithTwoDots) {
  Surface s(200, 40);
  ASSERT_NE(Font(), nullptr);
  const String text = Text(u"Lumeno viewer");
  FontRenderer* r = Reference(s.Device(), 13);
  const int full = r->StringPixelWidth(text);
  const int dots = r->StringPixelWidth(Text(u".."));
  // The longest prefix whose width and the dots' stay below the width.
  auto expected = [&](int width) -> std::u16string {
    std::u16string t(text.Text());
    // A text exactly as wide as the box counts as fitting, while a cut text must stay strictly
    // below the width, as the loop's comparison shows.
    if (full <= width) return t;
    for (std::size_t n = t.size(); n > 0; --n) {
      String prefix(t.substr(0, n).c_str(), -1, 0);
      if (r->StringPixelWidth(prefix) + dots < width) return t.substr(0, n) + u"..";
    }
    // When not even one character fits beside the dots, the dots stand alone, even in a box too
    // narrow for them, such as the width of 1 below.
    return u"..";
  };
  ASSERT_GT(full, 40);
  // The checks below pick entries by position: index 1 is the exact fit, index 2 one pixel less,
  // index 6 a width of 1. Reordering this list would break them.
  const int widths[] = {full + 5, full, full - 1, full / 2, dots + 1, dots, 1};
  std::vector<std::u16string> wanted;
  for (int width : widths) wanted.push_back(expected(width));
  // The expected strings are finished at this point; the lambda measures through r and so must not
  // be called after this.
  r->DetachDevice();
  EXPECT_EQ(wanted[1], std::u16string(text.Text()));  // exactly as wide: uncut
  EXPECT_NE(wanted[2], wanted[1]);
  EXPECT_EQ(wanted[6], u"..");
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const int width = widths[i];
    GTextElement e(text, Font(), 0);
    // The height of 13 equals the pixel size given to Reference, which makes the reference widths
    // valid for this element.
    e.SetSize(Rect{0, 0, width, 13});
    e.SetFixedSize(-1);
    ASSERT_EQ(e.Measure(s.Device(), nullptr), 1) << width;
    EXPECT_EQ(e.Bounds().width, width);  // fixed: the size stays
    EXPECT_EQ(e.Draw(Point(0, 0), s.Device()), -1) << width;
    EXPECT_EQ(std::u16string(e.DisplayText().Text()), wanted[i]) << width;
  }
}

TEST_F(ElementTest, MeasureSizesFromTheTextUnlessFixed) {
  Surface s(200, 40);
  GTextElement e(Text(u"Open"), Font(), 0);
  // The width starts at 0 and the height at 16, so the measured width can only come from the text,
  // and the reference below uses the same 16 pixels.
  e.SetSize(Rect{0, 0, 0, 16});
  Rect out;
  ASSERT_EQ(e.Measure(s.Device(), &out), 1);
  FontRenderer* r = Reference(s.Device(), 16);
  EXPECT_EQ(out.width, r->StringPixelWidth(Text(u"Open")));
  EXPECT_EQ(out.height, r->GetPixelHeight());
  r->DetachDevice();
  EXPECT_EQ(e.Bounds(), out);
  // Nothing draws before Measure, nor after a change until the next Measure.
  GTextElement fresh(Text(u"x"), Font(), 0);
  EXPECT_EQ(fresh.Draw(Point(0, 0), s.Device()), 0);
  EXPECT_EQ(e.Draw(Point(0, 0), s.Device()), -1);
  // Changing the text makes the earlier measurement stale: Draw returns 0 until Measure has run
  // again, then -1.
  e.SetText(Text(u"Close"));
  EXPECT_EQ(e.Draw(Point(0, 0), s.Device()), 0);
  EXPECT_EQ(e.Measure(s.Device(), nullptr), 1);
  EXPECT_EQ(e.Draw(Point(0, 0), s.Device()), -1);
  // An unattached device measures and draws nothing.
  GTextElement other(Text(u"x"), Font(), 0);
  s.Device()->Detach();
  EXPECT_EQ(other.Measure(s.Device(), nullptr), 0);
}

TEST_F(ElementTest, NoFontDrawsNoText) {
  Surface s(50, 20);
  GTextElement e(Text(u"Nothing"), nullptr, 0);
  e.SetSize(Rect{0, 0, 40, 13});
  // Without a font, Measure and Draw both report 0, and the 50 * 20 = 1000 pixels of the surface
  // keep their first colour although the element has a size.
  EXPECT_EQ(e.Measure(s.Device(), nullptr), 0);
  EXPECT_EQ(e.Draw(Point(0, 0), s.Device()), 0);
  EXPECT_EQ(s.Count(Rect{0, 0, 50, 20}, kOutside), 50 * 20);
}

// The name becomes the suffix of the generated test's name, so it must be unique among the cases
// and made of characters that GoogleTest accepts there, without spaces.
struct AlignCase {
  const char* name;
  std::int32_t alignment;
};

class TextAlignment : public ElementTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignment, FixedSizePlacesTheTextAndFillsAroundIt) {
  Surface s(100, 40);
  const Rect box{5, 3, 70, 20};
  GTextElement e(Text(u"Ab"), Font(), 0);
  e.SetBackgroundColor(kBack);
  e.SetForegroundColor(kFore);
  e.SetSize(Rect{0, 0, box.width, box.height});
  // With the position at zero, the place on the surface comes from the origin handed to Draw.
  e.SetPosition(Point(0, 0));
  e.SetFixedSize(-1);
  e.SetAlignment(GetParam().alignment);
  ASSERT_EQ(e.Measure(s.Device(), nullptr), 1);
  ASSERT_EQ(e.Draw(Point(box.x, box.y), s.Device()), -1);
  const int tw = e.TextExtent().width, th = e.TextExtent().height;
  ASSERT_GT(tw, 0);
  // The pixel checks below read th rows from the top of the box, so a taller text would make them
  // read outside it.
  ASSERT_LE(th, box.height);
  // Left alignment keeps the box's edge at 5. For a text 21 wide in the box of 70, right gives 5 +
  // 70 - 21 = 54 and centre gives 5 + 49 / 2 = 29, the half pixel being dropped.
  int tx = box.x;
  if (GetParam().alignment == GElement::kAlignRight) tx = box.x + box.width - tw;
  if (GetParam().alignment == GElement::kAlignCenter) tx = box.x + (box.width - tw) / 2;
  // Beside the text's columns the whole height is background.
  for (int y = box.y; y < box.y + box.height; ++y)
    for (int x = box.x; x < box.x + box.width; ++x) {
      // Columns crossed by the text are left to the counts below, since glyph pixels there depend
      // on the font.
      if (x >= tx && x < tx + tw) continue;
      ASSERT_EQ(s.Pixel(x, y), kBack) << x << "," << y;
    }
  // The text box holds the glyphs on the background.
  EXPECT_GT(s.Count(Rect{tx, box.y, tw, th}, kBack), 0);
  EXPECT_GT(s.Count(Rect{tx, box.y, tw, th}, kFore), 0);
  EXPECT_EQ(s.Count(Rect{tx, box.y, tw, th}, kOutside), 0);
  // Nothing outside the bounds.
  EXPECT_EQ(s.Count(Rect{0, 0, 100, box.y}, kOutside), 100 * box.y);
  // The strip to the right of the box starts at x = 75 and is 25 wide, so 25 * 40 = 1000 pixels
  // must be untouched.
  EXPECT_EQ(s.Count(Rect{box.x + box.width, 0, 100 - box.x - box.width, 40}, kOutside),
            (100 - box.x - box.width) * 40);
}

INSTANTIATE_TEST_SUITE_P(Controls, TextAlignment,
                         ::testing::Values(AlignCase{"Left", GElement::kAlignLeft},
                                           AlignCase{"Right", GElement::kAlignRight},
                                           AlignCase{"Centre", GElement::kAlignCenter}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementTest, NotFixedDrawsOnlyTheTextBox) {
  Surface s(100, 40);
  GTextElement e(Text(u"Ab"), Font(), 0);
  e.SetBackgroundColor(kBack);
  e.SetForegroundColor(kFore);
  e.SetSize(Rect{0, 0, 0, 20});
  ASSERT_EQ(e.Measure(s.Device(), nullptr), 1);
  ASSERT_EQ(e.Draw(Point(10, 5), s.Device()), -1);
  // The bounds are read after Measure, which has replaced the zero width with the text's. The two
  // counts together show that the changed pixels are exactly this box: none is untouched inside
  // it, and the number untouched equals the rest of the surface.
  const Rect b = e.Bounds();
  EXPECT_EQ(s.Count(Rect{10, 5, b.width, b.height}, kOutside), 0);
  EXPECT_EQ(s.Count(Rect{0, 0, 100, 40}, kOutside), 100 * 40 - b.width * b.height);
}

TEST_F(ElementTest, DisabledTextIsDrawnTwice) {
  // The face colour is also the foreground of the enabled text, so the two surfaces can be
  // compared pixel by pixel.
  const COLORREF face = RGB(255, 255, 255), shadow = RGB(128, 0, 0);
  // A failed ASSERT inside this lambda leaves the lambda, not the test, so the comparisons below
  // would still run.
  auto draw = [&](Surface& s, bool enabled) {
    GTextElement e(Text(u"HIL"), Font(), 0);
    e.SetBackgroundColor(kBack);
    e.SetForegroundColor(face);
    e.SetSize(Rect{0, 0, 0, 24});
    e.SetEnabled(enabled ? -1 : 0);
    e.SetDisabledColors(face, shadow);
    EXPECT_EQ(e.IsEnabled(), enabled ? -1 : 0);
    ASSERT_EQ(e.Measure(s.Device(), nullptr), 1);
    ASSERT_EQ(e.Draw(Point(10, 10), s.Device()), -1);
  };
  Surface plain(100, 40), disabled(100, 40);
  draw(plain, true);
  draw(disabled, false);
  const Rect area{0, 0, 100, 40};
  EXPECT_GT(disabled.Count(area, shadow), 0);
  // The face copy is the plain text moved one pixel up and left, on top.
  int faces = 0;
  // Both loops start at 1 because each pixel is compared with its upper left neighbour on the
  // other surface.
  for (int y = 1; y < 40; ++y)
    for (int x = 1; x < 100; ++x) {
      if (plain.Pixel(x, y) != face) continue;
      ++faces;
      EXPECT_EQ(disabled.Pixel(x - 1, y - 1), face) << x << "," << y;
    }
  // Guards against an empty comparison: with no face pixels found, the loop above would pass
  // without checking anything.
  EXPECT_GT(faces, 10);
  // The loop matched each plain face pixel with a different one on the disabled surface, so equal
  // totals mean that no further face pixels were drawn there.
  EXPECT_EQ(disabled.Count(area, face), plain.Count(area, face));
}

// A picture of solid colour, w x h.
ImageRenderer* Picture(GDC* device, int w, int h, COLORREF c) {
  ImageRenderer* image = device->NewImage();
  // A missing image or a failed Init is passed back with no rows written and no test failure
  // raised here.
  if (image == nullptr || image->Init(w, h, 3, 8, 0, nullptr) == 0) return image;
  // One row of three bytes per pixel, in the order red, green, blue, serves for each y because the
  // picture has a single colour.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
  for (int x = 0; x < w; ++x) {
    row[x * 3] = GetRValue(c);
    row[x * 3 + 1] = GetGValue(c);
    row[x * 3 + 2] = GetBValue(c);
  }
  for (int y = 0; y < h; ++y) image->PutRow(y, row.data(), static_cast<int>(row.size()));
  return image;
}

// An alignment of 0 means that the setter is not called and the element's default applies. The
// picture's size is unused when image is false, and drawn is the expected result of Draw: -1 for
// drawn, 0 for nothing.
struct PictureCase {
  const char* name;
  int imageW, imageH;
  bool image;
  bool fixed;
  std::int32_t alignment, vAlignment;
  int drawn;
  const char* map;
};

class ImageElementCases : public ElementTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(ImageElementCases, PictureMaps) {
  const PictureCase& c = GetParam();
  // The 8 x 5 element is drawn at (1, 1) on a 10 x 7 surface, which leaves a frame one pixel wide
  // where any drawing past the bounds would show.
  Surface s(10, 7);
  GImageElement e(c.image ? Picture(s.Device(), c.imageW, c.imageH, RGB(255, 0, 0)) : nullptr);
  e.SetBackgroundColor(kBack);
  e.SetSize(Rect{0, 0, 8, 5});
  e.SetFixedSize(c.fixed ? -1 : 0);
  if (c.alignment != 0) e.SetAlignment(c.alignment);
  if (c.vAlignment != 0) e.SetVAlignment(c.vAlignment);
  ASSERT_EQ(e.Measure(s.Device(), nullptr), 1);
  EXPECT_EQ(e.Draw(Point(1, 1), s.Device()), c.drawn);
  const std::map<COLORREF, char> legend = {{kOutside, '.'}, {kBack, 'b'}, {RGB(255, 0, 0), 'R'}};
  // The leading line break on both sides puts the first map row on a line of its own in a failure
  // message, so the rows line up.
  EXPECT_EQ("\n" + s.Map(Rect{0, 0, 10, 7}, legend), std::string("\n") + c.map);
}

// Expected positions follow from the spare room. Centred, a 4 x 3 picture in 8 x 5 starts (8 - 4)
// / 2 = 2 columns and (5 - 3) / 2 = 1 row in, at surface point (3, 2). Right and bottom, it starts
// at (1 + 8 - 4, 1 + 5 - 3) = (5, 3). Without a picture, a fixed size decides whether the
// background is filled.
INSTANTIATE_TEST_SUITE_P(
    Controls, ImageElementCases,
    ::testing::Values(
        PictureCase{"CentredWithFill", 4, 3, true, true, 0, 0, -1,
                    "..........\n"
                    ".bbbbbbbb.\n"
                    ".bbRRRRbb.\n"
                    ".bbRRRRbb.\n"
                    ".bbRRRRbb.\n"
                    ".bbbbbbbb.\n"
                    ".........."},
        PictureCase{"RightBottom", 4, 3, true, true, GElement::kAlignRight, GElement::kAlignBottom,
                    -1,
                    "..........\n"
                    ".bbbbbbbb.\n"
                    ".bbbbbbbb.\n"
                    ".bbbbRRRR.\n"
                    ".bbbbRRRR.\n"
                    ".bbbbRRRR.\n"
                    ".........."},
        // Larger than the bounds: clipped, from the left and top edges.
        PictureCase{"LargerIsClipped", 20, 20, true, true, GElement::kAlignLeft,
                    GElement::kAlignTop, -1,
                    "..........\n"
                    ".RRRRRRRR.\n"
                    ".RRRRRRRR.\n"
                    ".RRRRRRRR.\n"
                    ".RRRRRRRR.\n"
                    ".RRRRRRRR.\n"
                    ".........."},
        // Not fixed: the element takes the picture's size.
        PictureCase{"OwnSize", 3, 2, true, false, 0, 0, -1,
                    "..........\n"
                    ".RRR......\n"
                    ".RRR......\n"
                    "..........\n"
                    "..........\n"
                    "..........\n"
                    ".........."},
        PictureCase{"NoPictureFixedFills", 0, 0, false, true, 0, 0, -1,
                    "..........\n"
                    ".bbbbbbbb.\n"
                    ".bbbbbbbb.\n"
                    ".bbbbbbbb.\n"
                    ".bbbbbbbb.\n"
                    ".bbbbbbbb.\n"
                    ".........."},
        PictureCase{"NoPictureDrawsNothing", 0, 0, false, false, 0, 0, 0,
                    "..........\n"
                    "..........\n"
                    "..........\n"
                    "..........\n"
                    "..........\n"
                    "..........\n"
                    ".........."}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain box element of a natural size, drawn at the origin it receives
// (as elements kept in a list draw).
class Box : public GElement {
 public:
  Box(int w, int h, COLORREF c) : w_(w), h_(h) { background_ = c; }
  int Measure(GDC* device, Rect* out) override {
    // The natural size applies only while the element is not fixed. A column layout widens its
    // elements and marks them fixed, and a later Measure must not undo that width.
    if (fixedSize_ == 0) {
      bounds_.width = w_;
      bounds_.height = h_;
    }
    return GElement::Measure(device, out);
  }
  // The position in bounds_ is not added, so the caller must pass the element's final place on the
  // device.
  int Draw(const Point& origin, GDC* device) override {
    DeviceColor c(background_);
    device->SetFillColor(c);
    device->FillRect(Rect{origin.x, origin.y, bounds_.width, bounds_.height});
    return -1;
  }

 private:
  int w_, h_;
};

class VectorSource : public GElementSource {
 public:
  // Plain pointers that this class never deletes: the tests fill it with local elements, which
  // must outlive its use.
  std::vector<GElement*> items;
  // The moves return nonzero when they land on an element, so First on an empty source gives 0 and
  // a loop over it ends at once.
  int First() override { return (at_ = 0) < Count(); }
  int Last() override { return (at_ = Count() - 1) >= 0; }
  int Next() override { return ++at_ < Count(); }
  int Previous() override { return --at_ >= 0; }
  int Seek(int n) override { return (at_ = n) < Count(); }
  int HasCurrent() override { return at_ >= 0 && at_ < Count() ? -1 : 0; }
  // Gives null before the first move and after running off either end, so an out of range position
  // never indexes the vector.
  GElement* Current() override { return HasCurrent() ? items[at_] : nullptr; }
  int Count() override { return static_cast<int>(items.size()); }

 private:
  int at_ = -1;
};

TEST_F(ElementTest, ColumnLayoutOf20And14And14Is56High) {
  Surface s(120, 80);
  Box a(30, 20, RGB(1, 1, 1)), b(50, 14, RGB(2, 2, 2)), c(40, 14, RGB(3, 3, 3));
  VectorSource source;
  source.items = {&a, &b, &c};
  GColumnLayout layout;
  GElementList list;
  list.SetSource(&source);
  EXPECT_EQ(list.Measure(s.Device(), nullptr), kStatusInvalid);  // no layout yet
  list.SetLayout(&layout);
  Rect out;
  ASSERT_EQ(list.Measure(s.Device(), &out), 1);
  // The rows add up to 20 + 14 + 14 = 48, and the default margins put 4 above and 4 below, 56 in
  // all.
  EXPECT_EQ(out.height, 4 + 48 + 4);
  // The widest element, 50, plus 10 gives a row width of 60; one pixel of margin on each side
  // makes 62.
  EXPECT_EQ(out.width, (50 + 10) + 2);
  for (Box* e : {&a, &b, &c}) {
    EXPECT_EQ(e->Bounds().width, 60);
    EXPECT_NE(e->IsFixedSize(), 0);
  }
  // Element positions are relative to the column, without the list's margins; that is why the hit
  // points below add 1 to x and 4 to y.
  EXPECT_EQ(a.Bounds().y, 0);
  EXPECT_EQ(b.Bounds().y, 20);
  EXPECT_EQ(c.Bounds().y, 34);
  EXPECT_EQ(list.Backgrounds().Count(), 0);  // every row is full width
  // HitTest is strict: an element's own edges belong to nothing.
  struct Hit {
    int x, y, index;
  };
  // In column terms, y = 20 is both the bottom edge of the first element and the top edge of the
  // second, so it hits neither, while 21 hits index 1. Likewise x = 59 is a hit and x = 60, the
  // right edge, is not.
  const Hit hits[] = {
      {1 + 1, 4 + 1, 0},  {1 + 30, 4 + 10, 0}, {1, 4 + 10, -1},      {1 + 59, 4 + 10, 0},
      {1 + 60, 4 + 10, -1}, {1 + 5, 4 + 0, -1}, {1 + 5, 4 + 20, -1},  {1 + 5, 4 + 21, 1},
      {1 + 5, 4 + 33, 1}, {1 + 5, 4 + 34, -1},  {1 + 5, 4 + 35, 2},   {1 + 5, 4 + 47, 2},
      {1 + 5, 4 + 48, -1}, {-5, -5, -1},
  };
  for (const Hit& h : hits) EXPECT_EQ(list.HitTest(h.x, h.y), h.index) << h.x << "," << h.y;
}

TEST_F(ElementTest, ElementListDrawsItsColumnAndMargins) {
  Surface s(20, 18);
  Box a(2, 3, RGB(255, 0, 0)), b(4, 2, RGB(0, 255, 0)), c(3, 2, RGB(0, 0, 255));
  VectorSource source;
  source.items = {&a, &b, &c};
  GColumnLayout layout;
  GElementList list;
  list.SetSource(&source);
  list.SetLayout(&layout);
  list.SetBackgroundColor(kBack);
  EXPECT_EQ(list.Draw(Point(0, 0), s.Device()), 0);  // not laid out
  Rect out;
  ASSERT_EQ(list.Measure(s.Device(), &out), 1);
  // The widest element gives 4 + 10 = 14 and the side margins add 2; the heights 3 + 2 + 2 = 7 get
  // 8 from the margins above and below.
  EXPECT_EQ(out, (Rect{0, 0, 4 + 10 + 2, 7 + 8}));
  // Drawn at (1, 1) with margins of 1 and 4, the first element starts at (2, 5), which is where
  // the A block begins in the map.
  EXPECT_EQ(list.Draw(Point(1, 1), s.Device()), -1);
  const std::map<COLORREF, char> legend = {{kOutside, '.'}, {kBack, 'm'},
                                           {RGB(255, 0, 0), 'A'}, {RGB(0, 255, 0), 'B'},
                                           {RGB(0, 0, 255), 'C'}};
  EXPECT_EQ("\n" + s.Map(Rect{0, 0, 18, 17}, legend),
            "\n"
            "..................\n"
            ".mmmmmmmmmmmmmmmm.\n"
            ".mmmmmmmmmmmmmmmm.\n"
            ".mmmmmmmmmmmmmmmm.\n"
            ".mmmmmmmmmmmmmmmm.\n"
            ".mAAAAAAAAAAAAAAm.\n"
            ".mAAAAAAAAAAAAAAm.\n"
            ".mAAAAAAAAAAAAAAm.\n"
            ".mBBBBBBBBBBBBBBm.\n"
            ".mBBBBBBBBBBBBBBm.\n"
            ".mCCCCCCCCCCCCCCm.\n"
            ".mCCCCCCCCCCCCCCm.\n"
            ".mmmmmmmmmmmmmmmm.\n"
            ".mmmmmmmmmmmmmmmm.\n"
            ".mmmmmmmmmmmmmmmm.\n"
            ".mmmmmmmmmmmmmmmm.\n"
            "..................");
  // No elements: drawn as nothing, and a source-less list keeps its bounds.
  VectorSource empty;
  GElementList none;
  none.SetLayout(&layout);
  none.SetSource(&empty);
  // A source without elements is still a valid layout, so Measure gives 1 and Draw gives -1,
  // unlike the list above that was drawn before Measure and gave 0.
  ASSERT_EQ(none.Measure(s.Device(), &out), 1);
  EXPECT_EQ(none.Draw(Point(0, 0), s.Device()), -1);
  GElementList sourceless;
  sourceless.SetLayout(&layout);
  // Filled with arbitrary values so that a write by Measure would be noticed: without a source it
  // reports 1 but leaves the output as it was.
  Rect untouched{7, 7, 7, 7};
  EXPECT_EQ(sourceless.Measure(s.Device(), &untouched), 1);
  EXPECT_EQ(untouched, (Rect{7, 7, 7, 7}));
  EXPECT_EQ(sourceless.HitTest(3, 3), -1);
}

// An element that keeps its own width whatever size it is given.
class Narrow : public Box {
 public:
  using Box::Box;
  // Takes the row's height but ignores its width, so a layout that stretches elements leaves a gap
  // beside this one.
  int SetSize(const Rect& r) override {
    bounds_.height = r.height;
    return 1;
  }
};

TEST_F(ElementTest, NarrowElementsLeaveBackgroundRectangles) {
  Surface s(40, 20);
  Narrow a(4, 2, RGB(1, 1, 1));
  Narrow b(2, 3, RGB(2, 2, 2));
  VectorSource source;
  source.items = {&a, &b};
  GBackgroundRects backgrounds;
  Rect area{0, 0, 4, 5};
  GColumnLayout layout;
  ASSERT_EQ(layout.Layout(GElement::kAlignCenter, &area,
                          GLayoutRequest{&source, s.Device(), &backgrounds}),
            1);
  // The row width is the widest element plus 10, so 4 + 10 = 14, and replaces the 4 passed in.
  // Centring then puts the first element at (14 - 4) / 2 = 5 and the second at (14 - 2) / 2 = 6.
  EXPECT_EQ(area.width, 14);
  EXPECT_EQ(a.Bounds(), (Rect{5, 0, 4, 2}));
  EXPECT_EQ(b.Bounds(), (Rect{6, 2, 2, 3}));
  std::vector<Rect> rects;
  // The list of rectangles ends at its sentinel node, not at null. The expected order is row by
  // row, the left gap before the right: for the first row, 5 pixels from 0 and 5 from 9.
  for (auto* n = backgrounds.FirstNode(); n != backgrounds.Sentinel(); n = n->next)
    rects.push_back(n->item);
  EXPECT_EQ(rects, (std::vector<Rect>{Rect{0, 0, 5, 2}, Rect{9, 0, 5, 2}, Rect{0, 2, 6, 3},
                                      Rect{8, 2, 6, 3}}));
  EXPECT_EQ(layout.Layout(2, &area, GLayoutRequest{nullptr, s.Device(), &backgrounds}),
            kStatusInvalid);
  // In a list (laid out to the left) the rest of each row is background.
  Surface t(14, 12);
  GElementList list;
  list.SetSource(&source);
  list.SetLayout(&layout);
  list.SetBackgroundColor(kBack);
  // With no margins, the filled pixels in the map can come only from the gaps beside the elements.
  list.SetMargins(0, 0, 0, 0);
  ASSERT_EQ(list.Measure(t.Device(), nullptr), 1);
  // Elements at the left edge have no gap before them, and no empty rectangle is stored for it, so
  // each row adds one: 10 wide beside the first element and 12 beside the second.
  EXPECT_EQ(list.Backgrounds().Count(), 2);
  EXPECT_EQ(list.Draw(Point(0, 0), t.Device()), -1);
  EXPECT_EQ("\n" + t.Map(Rect{0, 0, 14, 6},
                         {{kOutside, '.'}, {kBack, 'm'}, {RGB(1, 1, 1), 'A'},
                          {RGB(2, 2, 2), 'B'}}),
            "\n"
            "AAAAmmmmmmmmmm\n"
            "AAAAmmmmmmmmmm\n"
            "BBmmmmmmmmmmmm\n"
            "BBmmmmmmmmmmmm\n"
            "BBmmmmmmmmmmmm\n"
            "..............");
}

struct AroundCase {
  const char* name;
  Rect outer, inner;
  const char* map;
};

class FillAround : public ElementTest, public ::testing::WithParamInterface<AroundCase> {};

TEST_P(FillAround, Maps) {
  Surface s(8, 6);
  DeviceColor c(kBack);
  // The fill colour is set by the caller beforehand, as FillAroundRect takes only the device and
  // the two rectangles.
  s.Device()->SetFillColor(c);
  EXPECT_EQ(FillAroundRect(s.Device(), GetParam().outer, GetParam().inner), 1);
  EXPECT_EQ("\n" + s.Map(Rect{0, 0, 8, 6}, {{kOutside, '.'}, {kBack, 'b'}}),
            std::string("\n") + GetParam().map);
}

// In the first case the outer area covers x 1 to 6 and y 1 to 4, and the hole x 3 to 4 at y 2.
// That leaves bands of one row above, two below and two columns on each side. An empty inner
// rectangle makes no hole, and an empty outer one fills nothing yet still returns 1.
INSTANTIATE_TEST_SUITE_P(
    Controls, FillAround,
    ::testing::Values(AroundCase{"Bands", Rect{1, 1, 6, 4}, Rect{3, 2, 2, 1},
                                 "........\n"
                                 ".bbbbbb.\n"
                                 ".bb..bb.\n"
                                 ".bbbbbb.\n"
                                 ".bbbbbb.\n"
                                 "........"},
                      AroundCase{"EmptyInnerFillsAll", Rect{1, 1, 6, 4}, Rect{3, 2, 0, 0},
                                 "........\n"
                                 ".bbbbbb.\n"
                                 ".bbbbbb.\n"
                                 ".bbbbbb.\n"
                                 ".bbbbbb.\n"
                                 "........"},
                      AroundCase{"EmptyOuterFillsNothing", Rect{1, 1, 0, 0}, Rect{3, 2, 2, 1},
                                 "........\n"
                                 "........\n"
                                 "........\n"
                                 "........\n"
                                 "........\n"
                                 "........"}),
    [](const auto& info) { return std::string(info.param.name); });

// A detached device and a null one both give 0, which sets them apart from an empty outer
// rectangle, where nothing is filled but the result is 1.
TEST_F(ElementTest, FillAroundNeedsAnAttachedDevice) {
  Surface s(4, 4);
  s.Device()->Detach();
  EXPECT_EQ(FillAroundRect(s.Device(), Rect{0, 0, 4, 4}, Rect{}), 0);
  EXPECT_EQ(FillAroundRect(nullptr, Rect{0, 0, 4, 4}, Rect{}), 0);
}

}  // namespace
