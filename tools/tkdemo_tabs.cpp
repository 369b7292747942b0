// The tabs page: the viewer's side pane (160 x 160, headers on top with
// slanted trailing edges, "TOC" and "Bookmarks" with the bookmark buttons),
// a strip on the left side (vertical headers, no caption text), bevelled
// headers, and a scrolling strip along the bottom edge with its arrows. The
// self-test picks "Bookmarks", the third left tab, the bevelled "Two" and
// then "Three" by the Right key, and scrolls the bottom strip on by one.
#include "controls/speed_button.h"
#include "controls/tab.h"
#include "tools/tkdemo_page.h"

namespace tkdemo {
namespace {

constexpr int kUnit = 16;  // the viewer's toolbar unit

// Shows a newly selected page at once: the self-test's input is queued up
// front, so a page left to a later WM_PAINT would never be painted.
class DemoTab : public GCTab {
 public:
  using GCTab::GCTab;
  int Select(int index) override {
    const int r = GCTab::Select(index);
    Update();
    return r;
  }
};

String Text(const char16_t* s) { return String(s, -1, 0); }

// A tab control with the tabs; the style applied unless it is a left or
// right strip, which only a control whose style is never applied has.
DemoTab* MakeTabs(GWindow* parent, int x, int y, int w, int h, std::int32_t style,
                  std::initializer_list<const char16_t*> captions) {
  auto* tab = Create(new DemoTab(x, y, w, h, parent, style));
  if (tab == nullptr) return nullptr;
  if ((style & tab_style::kSideMask) < GCTab::kTabsLeft) tab->CreateChildren();
  for (const char16_t* c : captions) tab->AddTab(Text(c));
  return tab;
}

// A label on every page of the control, naming the look.
void LabelPages(GCTab* tab, const char16_t* text, int x = 4, int y = 4) {
  if (tab == nullptr) return;
  const Rect& page = tab->PageRect();
  for (int i = 0; i < tab->Count(); ++i) MakeLabel(tab->PageOf(i), x, y, page.width - 2 * x, text);
}

void SidePane(GWindow* area) {
  MakeLabel(area, 4, 2, 160, u"Side pane, style 8");
  GCTab* pane = MakeTabs(area, 4, 18, 160, 160, GCTab::kSlantEnd, {u"TOC", u"Bookmarks"});
  if (pane == nullptr) return;
  if (GTabPanel* toc = pane->PageOf(0)) MakeLabel(toc, 10, 10, 130, u"(the outline)");
  if (GTabPanel* marks = pane->PageOf(1)) {
    struct Button {
      int x, w;
      const char16_t* caption;
    };
    const Button buttons[] = {{1, 2 * kUnit - 1, u"Add"},
                              {2 * kUnit, 3 * kUnit, u"Rename"},
                              {5 * kUnit, 2 * kUnit - 1, u"Del"}};
    for (const Button& b : buttons)
      Create(new GCSpeedButton(b.x, 0, b.w, kUnit - 1, marks, Text(b.caption), 0));
    MakeLabel(marks, 10, kUnit + 10, 130, u"(the bookmarks)");
  }
}

std::unique_ptr<DemoPageState> Build(DemoPageContext& context) {
  GCPanel* area = context.area;
  SidePane(area);

  MakeLabel(area, 168, 2, 68, u"Left side");
  GCTab* left = MakeTabs(area, 168, 18, 68, 160, GCTab::kTabsLeft | GCTab::kSlantEnd,
                         {u"First", u"Second", u"Third", u"Fourth"});
  if (left != nullptr) {
    const char16_t* names[] = {u"one", u"two", u"three", u"four"};
    for (int i = 0; i < left->Count(); ++i) MakeLabel(left->PageOf(i), 2, 4, 40, names[i]);
  }

  GCTab* bevel =
      MakeTabs(area, 4, 184, 232, 44, GCTab::kBevelHeaders, {u"One", u"Two", u"Three", u"Four"});
  LabelPages(bevel, u"Bevelled headers", 4, 2);

  GCTab* scroll = MakeTabs(area, 4, 230, 232, 44, GCTab::kTabsBottom | GCTab::kScrollHeaders,
                           {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon", u"Zeta"});
  LabelPages(scroll, u"Scrolling headers at the bottom", 4, 2);
  return nullptr;
}

std::vector<DemoInput> Script() {
  const int top = kAreaTop;
  return {
      DemoInput::Tap(4 + 110, top + 18 + 8),           // "Bookmarks"
      DemoInput::Tap(168 + 8, top + 18 + 80),          // the third left tab
      DemoInput::Tap(4 + 50, top + 184 + 10),          // bevelled "Two"
      DemoInput::Key(VK_RIGHT),                        // and on to "Three"
      DemoInput::Tap(4 + 16 + 7, top + 230 + 28 + 7),  // the forward arrow
  };
}

}  // namespace

extern const DemoPage kTabsPage;
const DemoPage kTabsPage = {"tabs", u"Tab controls", Build, Script};

}  // namespace tkdemo
