// GTabHeaderElement: the drawn header of one tab of a tab control (no
// window). It holds the tab's caption, its page and the caption's text
// element, measures itself from the caption, keeps the tab's states (visible:
// the tab exists for the user; shown: it has room in the strip; selected) and
// its row, and draws the header in the flat look (an outline, optionally with
// slanted edges) or the bevelled look, on any of the four sides.
//
// Draw takes the header's own position in the strip as its origin. Headers of
// the left and right sides draw no caption text (DrawVertical).
#pragma once

#include <cstdint>

#include "controls/element.h"
#include "foundation/string.h"

class GTabPanel;

// The style word of a tab control and its headers: the side in the low two
// bits, then the flags.
namespace tab_style {
constexpr std::int32_t kTabsTop = 0;
constexpr std::int32_t kTabsBottom = 1;
constexpr std::int32_t kTabsLeft = 2;
constexpr std::int32_t kTabsRight = 3;
constexpr std::int32_t kSideMask = 3;
constexpr std::int32_t kSlantStart = 0x04;     // leading edge (left, or top) slanted
constexpr std::int32_t kSlantEnd = 0x08;       // trailing edge (right, or bottom) slanted
constexpr std::int32_t kBevelHeaders = 0x10;   // 3D headers of natural width
constexpr std::int32_t kScrollHeaders = 0x20;  // one scrolling row with two arrows
constexpr std::int32_t kMultiRow = 0x40;       // as many rows as needed (1 to 10)
}  // namespace tab_style

// The fixed measures of headers and of the strip they lie in.
struct TabMetrics {
  std::int32_t textHeight = 12;  // captions are never lower
  std::int32_t flatLeft = 2, flatRight = 2, flatTop = 2, flatBottom = 2;
  std::int32_t bevelLeft = 4, bevelRight = 4, bevelTop = 4, bevelBottom = 4;
  std::int32_t bevelLead = 3;  // room before the first bevel header
  std::int32_t gap = 2;        // between bevel headers; also how far an unselected one sits lower
  std::int32_t slantWidth = 4;
};

class GTabHeaderElement : public GElement {
 public:
  // Takes the caption element (deleted with the header); the page is not owned.
  GTabHeaderElement(GTextElement* captionElement, GTabPanel* page, const String& caption);
  ~GTabHeaderElement() override;

  // At the origin (the header's top-left corner): 1; -7 for an invisible
  // header; 0 when the device gives no colour or the caption fails to draw.
  int Draw(const Point& origin, GDC* device) override;
  // The size from the caption; 1, or the caption's failure.
  int Measure(GDC* device, Rect* out) override;
  // The whole bounds, and the caption's size inside the margins.
  int SetSize(const Rect& r) override;
  int SetFixedSize(std::int16_t flag) override;
  // The face colour.
  int SetBackgroundColor(COLORREF color) override;

  virtual COLORREF GetOutlineColor() { return outline_; }
  virtual COLORREF GetFaceColor() { return face_; }
  virtual COLORREF GetHighlightColor() { return highlight_; }
  virtual COLORREF GetShadowColor() { return shadow_; }
  virtual COLORREF GetDarkShadowColor() { return darkShadow_; }
  virtual int SetOutlineColor(COLORREF c);
  virtual int SetHighlightColor(COLORREF c);
  virtual int SetShadowColor(COLORREF c);
  virtual int SetDarkShadowColor(COLORREF c);
  virtual std::int16_t IsVisible() { return visible_; }
  // Hiding also unselects the header and marks it not shown.
  virtual int SetVisible(std::int16_t flag);
  virtual std::int16_t IsShown() { return shown_; }
  virtual int SetShown(std::int16_t flag);
  virtual std::int16_t IsSelected() { return selected_; }
  // Also gives the caption its background: the highlight colour for a
  // selected flat header, else the face colour.
  virtual int SetSelected(std::int16_t flag);
  virtual std::int32_t Row() { return row_; }
  virtual int SetRow(std::int32_t row);
  // The left and right sides: the outline and face without caption text.
  virtual int DrawVertical(const Point& origin, GDC* device);

  // Takes the style word: the row becomes unassigned (-1) with kMultiRow, 0
  // otherwise; the natural bounds are cleared and fixed-size mode goes off.
  int SetStyle(std::int32_t style);
  const String& Caption() const { return caption_; }
  // Shows (hides) the page and marks the header selected (unselected); -7
  // without a page, and ShowPage also for an invisible header.
  int ShowPage();
  int HidePage();

  GTabPanel* Page() const { return page_; }
  GTextElement* CaptionElement() const { return captionElement_; }
  // The bounds of the first measure after construction or SetStyle.
  const Rect& NaturalBounds() const { return natural_; }
  bool IsSizeValid() const { return sizeValid_ != 0; }
  std::int32_t Style() const { return style_; }
  std::int16_t Side() const { return side_; }
  const TabMetrics& Metrics() const { return metrics_; }

 private:
  bool Vertical() const { return side_ == tab_style::kTabsLeft || side_ == tab_style::kTabsRight; }
  // The colour of the face: the highlight colour for a selected flat header.
  COLORREF FaceOrHighlight() const;
  // The looks of the top and bottom sides; false when the caption failed.
  // The drawing steps of the looks: fills, one-pixel lines that leave out
  // their end point, and single points, each in a colour.
  class Painter {
   public:
    Painter(GDC* device, DeviceColor* color) : device_(device), color_(color) {}
    void Fill(COLORREF c, int x, int y, int w, int h);
    void Line(COLORREF c, int x0, int y0, int x1, int y1);
    void Dot(COLORREF c, int x, int y);
    GDC* Device() const { return device_; }

   private:
    GDC* device_;
    DeviceColor* color_;
  };
  bool DrawTopFlat(Painter& p, int x, int y, int w, int h);
  bool DrawTopBevel(Painter& p, int x, int y, int w, int h);
  bool DrawBottomFlat(Painter& p, int x, int y, int w, int h);
  bool DrawBottomBevel(Painter& p, int x, int y, int w, int h);
  void DrawLeft(Painter& p, int x, int y, int w, int h);
  void DrawRight(Painter& p, int x, int y, int w, int h);
  bool DrawCaption(Painter& p, int x, int y);

  std::int16_t sizeValid_ = 0;
  String caption_;
  GTabPanel* page_;
  GTextElement* captionElement_;
  Rect natural_;
  COLORREF outline_ = 0;
  COLORREF face_ = 0;
  COLORREF highlight_ = 0;
  COLORREF shadow_ = 0;
  COLORREF darkShadow_ = 0;
  std::int16_t shown_ = -1;
  std::int16_t visible_ = -1;
  std::int16_t selected_ = 0;
  std::int32_t style_ = 0;
  std::int16_t side_ = 0;
  std::int16_t slantStart_ = 0;
  std::int16_t slantEnd_ = 0;
  std::int16_t bevel_ = 0;
  std::int16_t scroll_ = 0;
  std::int16_t multiRow_ = 0;
  std::int32_t row_ = 0;
  TabMetrics metrics_;
};
