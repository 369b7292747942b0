/*
 * Builds a page of controls inside a given rectangle and hands it to the caller as a single
 * window. BuildBarsPage creates the page's window first, then Build fills it from the toolbar
 * down, and the first control that cannot be made ends the whole page. ScrolledArea keeps an
 * offset into a board larger than itself. Messages from its bars reach OnPage or OnPixels and go
 * through ScrollBy to ScrollTo, the one place that changes the offset, moves both bars to match
 * and repaints.
 */
#include "tools/tkdemo_bars.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "controls/annotation.h"
#include "controls/bevel_control.h"
#include "controls/builtin_image.h"
#include "controls/memo.h"
#include "controls/scroll_bar.h"
#include "controls/speed_button.h"
#include "controls/static_text.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

namespace {

String Text(const char16_t* s) { return String(s, -1, 0); }

constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 15;
constexpr int kBar = 14;   // scroll-bar thickness on the page
constexpr int kCell = 20;  // squares of the scrolled picture
constexpr int kContentWidth = 320;
constexpr int kContentHeight = 240;

// An area larger than its window, scrolled by a vertical and a horizontal
// bar: it shows a board of squares and answers the bars' notifications.
class ScrolledArea : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()

 public:
  ScrolledArea(int x, int y, int w, int h, GWindow* parent)
      : GControl(x, y, w, h, parent, 0, 0, -1, kLookBevelled) {}
  // The bars are children of this window, so they are deleted here, before the GControl destructor
  // takes the window itself apart.
  ~ScrolledArea() override {
    vertical_.reset();
    horizontal_.reset();
  }

  // Needs the area's own window, so the area goes through Add first. The 10 by 10 rectangles are
  // placeholders that PlaceBars replaces. ScrollTo uses both bars unchecked, so this has to
  // succeed before it is called.
  bool MakeBars() {
    GApplication* app = GetApplication();
    for (auto* bar : {&vertical_, &horizontal_}) {
      *bar = std::make_unique<GCScrollBar>(10, 10, 10, 10, this, 0);
      if (app->CreateWindow(bar->get()) != 1 || (*bar)->CreateParts() != 1) return false;
      (*bar)->SetScrollTarget(this);
    }
    return PlaceBars();
  }

  bool PlaceBars() {
    const int w = ViewWidth(), h = ViewHeight();
    // Both ranges are set before either answer is looked at, so one bar's refusal does not leave
    // the other unplaced. In a 112 by 112 area the view is 98 by 98, and the bars take the
    // 14-pixel strips to its right and below it.
    const bool v = vertical_->SetRange(0, w, 0, kBar, h, kContentHeight, y_, h) == 1;
    const bool hz = horizontal_->SetRange(-1, 0, h, w, kBar, kContentWidth, x_, w) == 1;
    vertical_->Show(v ? -1 : 0);
    horizontal_->Show(hz ? -1 : 0);
    return v && hz;
  }

  void ScrollTo(int x, int y) {
    // std::clamp needs a lower bound no greater than the upper one, so the view must not outgrow
    // the content: the area can be at most 334 by 254. At 112 by 112, x_ stays within 0 to 222 and
    // y_ within 0 to 142.
    x_ = std::clamp(x, 0, kContentWidth - ViewWidth());
    y_ = std::clamp(y, 0, kContentHeight - ViewHeight());
    // The bars get the clamped offset, not the requested one, so they agree with the board when a
    // scroll runs past an end.
    vertical_->SetPosition(y_);
    horizontal_->SetPosition(x_);
    Invalidate(FALSE);
    Update();
  }

  // A page is one full view along the direction's axis. From y_ 30 a page down goes to 128, and
  // the next one, aiming at 226, stops at 142.
  int OnPage(WPARAM direction) {
    ScrollBy(direction,
             direction == kScrollUp || direction == kScrollDown ? ViewHeight() : ViewWidth());
    return 1;
  }
  int OnPixels(WPARAM direction, LPARAM amount) {
    ScrollBy(direction, static_cast<int>(amount));
    return 1;
  }

  // Claims the background as erased without drawing: Paint fills the view and the corner itself,
  // and erasing first would only flicker.
  int EraseBackground() override { return 1; }
  int Paint() override {
    if (Device() == nullptr || !EnsureDrawingColor()) return 1;
    const int w = ViewWidth(), h = ViewHeight();
    Device()->IntersectClip(Rect{0, 0, w, h});
    // Starts at the square that holds the view's edge, which may be partly outside. With y_ 30 and
    // a view of 98, rows 1 to 6 are drawn, the first at -10. The clip set above keeps the cut
    // squares off the bars and the corner.
    for (int row = y_ / kCell; row * kCell < y_ + h; ++row)
      for (int col = x_ / kCell; col * kCell < x_ + w; ++col) {
        COLORREF c = (row + col) % 2 == 0 ? RGB(250, 250, 250) : RGB(190, 210, 240);
        // Every fifth row and column, counted from 2, has an orange square, which makes movement
        // visible on an otherwise regular board.
        if (row % 5 == 2 && col % 5 == 2) c = RGB(230, 120, 60);
        Fill(Rect{col * kCell - x_, row * kCell - y_, kCell, kCell}, c);
      }
    Device()->ResetClip();
    // The corner between the two bars.
    Fill(Rect{w, h, Size().x - w, Size().y - h}, BackgroundColor());
    return 1;
  }

  GCScrollBar* Vertical() const { return vertical_.get(); }
  GCScrollBar* Horizontal() const { return horizontal_.get(); }

 private:
  int ViewWidth() const { return creation_.width - kBar; }
  int ViewHeight() const { return creation_.height - kBar; }
  // Changes the shared drawing colour, which Paint has made sure exists before the first call.
  void Fill(const Rect& r, COLORREF c) {
    DrawingColor()->SetColorRef(c);
    Device()->SetFillColor(*DrawingColor());
    Device()->FillRect(r);
  }
  // The direction picks the axis and the sign, and the other offset is passed on unchanged. Limits
  // are left to ScrollTo, and an unknown direction does nothing.
  void ScrollBy(WPARAM direction, int amount) {
    switch (direction) {
      case kScrollUp:
        ScrollTo(x_, y_ - amount);
        break;
      case kScrollDown:
        ScrollTo(x_, y_ + amount);
        break;
      case kScrollLeft:
        ScrollTo(x_ - amount, y_);
        break;
      case kScrollRight:
        ScrollTo(x_ + amount, y_);
        break;
      default:
        break;
    }
  }

  std::unique_ptr<GCScrollBar> vertical_;
  std::unique_ptr<GCScrollBar> horizontal_;
  // The content point shown at the view's top left corner.
  int x_ = 0;
  int y_ = 0;
};

LUMENO_BEGIN_MESSAGE_MAP(ScrolledArea, GControl)
LUMENO_ON_MESSAGE(GM_PAGESCROLL, &ScrolledArea::OnPage)
LUMENO_ON_MESSAGE(GM_PIXELSCROLL, &ScrolledArea::OnPixels)
LUMENO_END_MESSAGE_MAP()

// The page: owns every control on it; they go before the page's own window.
class BarsPage : public GControl {
 public:
  BarsPage(const Rect& r, GWindow* parent)
      : GControl(r.x, r.y, r.width, r.height, parent, 0, 0, -1, kLookBevelled) {}
  ~BarsPage() override {
    // Children before their parents.
    note_.reset();
    icon_.reset();
    // Last made goes first, so the toolbar's buttons are deleted before the band that is their
    // parent. A vector's own clean-up promises no such order.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) it->reset();
  }

  // Creates the control's window and takes ownership. The returned pointer is only borrowed and
  // lasts as long as the page. On failure the control is deleted on return and the answer is null,
  // so callers must check it before use.
  template <typename T>
  T* Add(std::unique_ptr<T> control) {
    T* raw = control.get();
    if (raw == nullptr || GetApplication()->CreateWindow(raw) != 1) return nullptr;
    controls_.push_back(std::unique_ptr<GWindow>(control.release()));
    return raw;
  }

  bool Build() {
    const int w = creation_.width;
    // The toolbar: a raised band with the document view's buttons.
    auto bandMade =
        std::make_unique<GBevelControl>(0, 0, w, kButtonHeight + 4, this, -1, kLookBevelled);
    bandMade->SetFrame(GBevelControl::kFrameNone, 1);
    bandMade->SetBevelWidth(1);
    bandMade->SetBevelKinds(GBevelControl::kBevelRaised, GBevelControl::kBevelNone);
    auto* band = Add(std::move(bandMade));
    if (band == nullptr) return false;
    struct Button {
      int picture, second;
    };
    // A second picture of -1 means none. The order matters beyond the layout, because made[4] to
    // made[7] below pick buttons by their position here.
    const Button buttons[] = {{15, -1}, {13, 14}, {18, 32}, {29, 30}, {12, -1}, {16, 17},
                              {19, 20}, {25, 26}, {23, 24}, {21, 22}, {27, 28}};
    int x = 2;
    std::vector<GCSpeedButton*> made;
    for (const Button& b : buttons) {
      auto* button = Add(std::make_unique<GCSpeedButton>(
          x, 2, kButtonWidth, kButtonHeight, band, GetBuiltinImage(b.picture),
          b.second >= 0 ? GetBuiltinImage(b.second) : nullptr, 0));
      if (button == nullptr) return false;
      made.push_back(button);
      x += kButtonWidth;
    }
    // At the first page: First and Previous disabled (second pictures), Help
    // disabled without one; the side pane held down.
    made[6]->EnableInput(0);
    made[7]->EnableInput(0);
    made[4]->EnableInput(0);
    made[5]->SetState(GCSpeedButton::kStateDown);
    // After eleven buttons x is 178, so this one spans 180 to 210. The close button starts at w -
    // 18, so a page narrower than 228 would make the two overlap.
    auto* go =
        Add(std::make_unique<GCSpeedButton>(x + 2, 2, 30, kButtonHeight, band, Text(u"Go"), 0));
    if (go == nullptr) return false;
    auto* close = Add(
        std::make_unique<GCSpeedButton>(w - kButtonWidth - 2, 2, kButtonWidth, kButtonHeight, band,
                                        GetBuiltinImage(BuiltinImage::kClose), nullptr, 0));
    if (close == nullptr) return false;

    // A scrolled board with both bars.
    auto* area = Add(std::make_unique<ScrolledArea>(4, 24, 112, 112, this));
    if (area == nullptr || !area->MakeBars()) return false;
    area->ScrollTo(40, 30);

    // A scroll memo with wrapped text, too long for it.
    auto* memo = Add(std::make_unique<GCScrollMemo>(120, 24, w - 124, 112, this));
    if (memo == nullptr || memo->CreateChildren() != 1) return false;
    memo->SetText(
        Text(u"Memos break their text into lines that fit: words wrap at spaces, CR and LF "
             u"end lines, and a tab\tjumps to the next column of eight.\r\n"
             u"When the text is taller than the memo, a scroll bar appears beside it; the "
             u"up and down keys scroll by two pixels."));

    // A note with its icon; the note is open.
    icon_ = std::make_unique<GCIconAnnotation>(GetBuiltinImage(BuiltinImage::kNoteIcon), 6, 146, 15,
                                               15, this);
    note_ = std::make_unique<GCTextAnnotation>(RGB(255, 236, 140), 28, 142, 150, 88, this);
    GApplication* app = GetApplication();
    if (app->CreateWindow(icon_.get()) != 1 || app->CreateWindow(note_.get()) != 1) return false;
    note_->SetTitle(Text(u"Note"));
    if (note_->CreateParts() != 1) return false;
    note_->SetContents(Text(u"Double-tap the icon to open this note; the cross closes it."));
    icon_->SetAssociatedWindow(note_.get());
    note_->SetAssociatedWindow(icon_.get());
    icon_->Show(-1);
    note_->Show(-1);

    // Bevel frames and static texts.
    // A sunken well (outer bevel lowered, inner raised) around a raised
    // face of five-pixel bevels.
    auto well = std::make_unique<GBevelControl>(184, 142, w - 188, 40, this, -1, kLookBevelled);
    well->SetFrame(GBevelControl::kFrameNone, 1);
    well->SetBevelWidth(2);
    well->SetBevelKinds(GBevelControl::kBevelLowered, GBevelControl::kBevelRaised);
    if (Add(std::move(well)) == nullptr) return false;
    // A sibling of the well, not its child, so it is placed in page coordinates: 12 pixels in from
    // the well's sides and 8 from its top and bottom. Moving one means moving the other.
    auto knob = std::make_unique<GBevelControl>(196, 150, w - 212, 24, this, -1, kLookBevelled);
    knob->SetBevelWidth(2);
    knob->SetBevelKinds(GBevelControl::kBevelRaised, GBevelControl::kBevelNone);
    if (Add(std::move(knob)) == nullptr) return false;
    if (Add(std::make_unique<GCStatic>(184, 186, w - 188, 16, this, Text(u"Bevels"), -1,
                                       kLookBevelled)) == nullptr)
      return false;
    auto footer = std::make_unique<GCStatic>(
        4, 236, w - 8, 18, this, Text(u"Speed buttons, bars, memos, notes"), -1, kLookBevelled);
    footer->SetAlignment(GCStatic::kAlignLeftTop);
    return Add(std::move(footer)) != nullptr;
  }

 private:
  // In order of creation, parents before their children; the destructor relies on this.
  std::vector<std::unique_ptr<GWindow>> controls_;
  std::unique_ptr<GCIconAnnotation> icon_;
  std::unique_ptr<GCTextAnnotation> note_;
};

}  // namespace

// The page's window has to exist before Build creates children in it. If Build fails halfway,
// leaving this function deletes the page together with the controls made so far.
std::unique_ptr<GWindow> BuildBarsPage(GWindow* parent, const Rect& area) {
  GApplication* app = GetApplication();
  if (app == nullptr || parent == nullptr) return nullptr;
  auto page = std::make_unique<BarsPage>(area, parent);
  if (app->CreateWindow(page.get()) != 1 || !page->Build()) return nullptr;
  return page;
}
