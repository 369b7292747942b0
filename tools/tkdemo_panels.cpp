// The panels page: flat panels with each kind of border, a panel whose
// children take the focus in tab order 2, 0, 2 (and -1 never), and a tab
// page. The self-test presses Tab twice.
#include "controls/panel.h"
#include "tools/tkdemo_page.h"

namespace tkdemo {
namespace {

constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kFocused = RGB(32, 64, 140);
constexpr int kTextHeight = 16;

// A box showing its tab index that takes the focus by Tab or a tap and hands
// every key to its panel, as buttons do.
class FocusBox : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()

 public:
  FocusBox(int x, int y, int w, int h, GWindow* parent, int tabIndex, const char16_t* text)
      : GControl(x, y, w, h, parent, kInk, kPaper, tabIndex, kLookBevelled),
        caption_(String(text, -1, 0), UiFont(), 0) {}

  int OnKeyDown(WPARAM key, LPARAM lparam) {
    if (Parent() != nullptr && CurrentContext() != nullptr)
      CurrentContext()->Redirect(Parent(), WM_KEYDOWN, key, lparam);
    return 1;
  }
  // Repainted at once: keys waiting in the queue come before any WM_PAINT.
  int OnFocusChange() {
    Invalidate(TRUE);
    Update();
    return 1;
  }
  int OnTap() {
    SetFocus();
    return 1;
  }
  int EraseBackground() override { return Paint(); }
  int Paint() override {
    const bool focused = GetFocus() == Handle();
    const int w = Size().x, h = Size().y;
    if (!EnsureDrawingColor()) return 0;
    caption_.SetBackgroundColor(focused ? kFocused : kPaper);
    caption_.SetForegroundColor(focused ? kPaper : kInk);
    caption_.SetAlignment(GElement::kAlignCenter);
    caption_.SetSize(Rect{0, 0, w - 4, kTextHeight});
    caption_.SetFixedSize(-1);
    caption_.SetPosition(Point(2, (h - kTextHeight) / 2));
    caption_.Measure(Device(), nullptr);
    FillFrame(focused ? kFocused : kPaper, Rect{1, 1, w - 2, h - 2}, Rect{});
    caption_.Draw(Point(0, 0), Device());
    DrawBevel(kInk, kInk, Point(0, 0), Point(w - 1, h - 1));
    if (focused) DrawDottedFrame(kPaper, Point(2, 2), Point(w - 3, h - 3));
    return 1;
  }

 private:
  GTextElement caption_;
};

LUMENO_BEGIN_MESSAGE_MAP(FocusBox, GControl)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &FocusBox::OnKeyDown)
LUMENO_ON_MESSAGE(WM_SETFOCUS, &FocusBox::OnFocusChange)
LUMENO_ON_MESSAGE(WM_KILLFOCUS, &FocusBox::OnFocusChange)
LUMENO_ON_MESSAGE(WM_LBUTTONUP, &FocusBox::OnTap)
LUMENO_END_MESSAGE_MAP()

struct Border {
  std::int32_t flags;
  const char16_t* label;
};
constexpr Border kBorders[] = {{0, u"0"}, {5, u"5: T R"}, {10, u"10: L B"}, {15, u"15: all"}};

std::unique_ptr<DemoPageState> Build(DemoPageContext& context) {
  GCPanel* area = context.area;
  MakeLabel(area, 8, 4, context.width - 16, u"Flat panels and their border flags");
  int x = 8;
  for (const Border& b : kBorders) {
    auto* panel = new GCPanel(x, 22, 50, 28, area, -1, GControl::kLookFlat);
    panel->SetBorderFlags(b.flags);
    Create(panel);
    MakeLabel(area, x - 2, 52, 54, b.label, GElement::kAlignCenter);
    x += 57;
  }

  MakeLabel(area, 8, 76, context.width - 16, u"Tab order of indexes 2, 0, 2, -1");
  if (auto* panel =
          Create(new GCPanel(8, 94, context.width - 16, 48, area, 0, GControl::kLookBevelled))) {
    struct Box {
      int tab;
      const char16_t* text;
    };
    const Box boxes[] = {{2, u"2 (a)"}, {0, u"0"}, {2, u"2 (b)"}, {-1, u"-1"}};
    int bx = 6;
    for (const Box& b : boxes) {
      Create(new FocusBox(bx, 10, 48, 28, panel, b.tab, b.text));
      bx += 54;
    }
  }

  MakeLabel(area, 8, 156, context.width - 16, u"A tab page (the face colour)");
  if (auto* page =
          Create(new GTabPanel(8, 174, context.width - 16, 80, area, String(u"Page one", -1, 0)))) {
    MakeLabel(page, 8, 8, 150, page->PageTitle().Text());
    auto* inner = new GCPanel(8, 30, context.width - 32, 40, page, -1, GControl::kLookFlat);
    inner->SetBorderFlags(GCPanel::kBorderAll);
    if (Create(inner) != nullptr)
      MakeLabel(inner, 4, 12, context.width - 40, u"a flat panel on the page");
  }
  return nullptr;
}

std::vector<DemoInput> Script() {
  // The area hands the focus to this panel's first box in tab order ("0");
  // two Tabs go on to "2 (a)", then "2 (b)".
  return {DemoInput::Key(VK_TAB), DemoInput::Key(VK_TAB)};
}

}  // namespace

extern const DemoPage kPanelsPage;
const DemoPage kPanelsPage = {"panels", u"Panels", Build, Script};

}  // namespace tkdemo
