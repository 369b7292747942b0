// The menu page: a toolbar of speed buttons whose zoom button opens a popup
// menu below itself, with a checked item, a separator and a greyed item. A
// line under the toolbar tells what was chosen. The self-test taps the zoom
// button and moves the highlight down twice, so the picture shows the menu
// open.
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "controls/builtin_image.h"
#include "controls/popup.h"
#include "controls/speed_button.h"
#include "tools/tkdemo_page.h"

namespace tkdemo {
namespace {

String Text(const char16_t* s) { return String(s, -1, 0); }

constexpr int kButtonSize = 26;
constexpr int kToolbarY = 24;

const char16_t* const kZoomItems[] = {u"Fit width", u"Fit page",  u"-",
                                      u"Zoom box",  u"Zoom 400%", u"Actual size"};
constexpr int kCheckedItem = 0;
constexpr int kGreyedItem = 4;

// A line of text that can change.
class StatusLine : public GControl {
 public:
  StatusLine(GWindow* parent, int x, int y, int width)
      : GControl(x, y, width, 14, parent, RGB(0, 0, 0), FaceColor(), -1, kLookBevelled),
        text_(Text(u"Tap the zoom button"), UiFont(), 0) {}
  void SetLine(const String& line) {
    text_.SetText(line);
    Invalidate(TRUE);
    Update();
  }
  int EraseBackground() override { return Paint(); }
  int Paint() override {
    if (device_ == nullptr || device_->IsAttached() == 0) return 0;
    text_.SetBackgroundColor(FaceColor());
    text_.SetForegroundColor(RGB(0, 0, 0));
    text_.SetSize(Rect{0, 0, size_.x, size_.y});
    text_.SetFixedSize(-1);
    text_.Measure(device_, nullptr);
    text_.Draw(Point(0, 0), device_);
    return 1;
  }

 private:
  GTextElement text_;
};

class MenuState : public DemoPageState {
 public:
  // The zoom button: the menu below it.
  int OpenMenu() {
    if (menu == nullptr || zoom == nullptr) return 0;
    Rect r;
    zoom->GetCreationRect(&r);
    return menu->Popup(r.x, r.y + r.height, GPopup::kAnchorBelowRight);
  }
  // A zoom entry: the check mark moves to it, the status line names it.
  int Chosen(std::uintptr_t, int index, std::uintptr_t) {
    if (menu == nullptr) return 0;
    for (int i = 0; i < menu->ItemCount(); ++i) menu->CheckItemAt(i, i == index ? 1 : 0);
    if (status != nullptr && index >= 0 && index < static_cast<int>(std::size(kZoomItems))) {
      String line = Text(u"Chosen: ");
      line.AppendWStr(kZoomItems[index]);
      status->SetLine(line);
    }
    return 1;
  }

  GPopup* menu = nullptr;  // the area's, as all the windows here
  GCSpeedButton* zoom = nullptr;
  StatusLine* status = nullptr;
};

std::unique_ptr<DemoPageState> Build(DemoPageContext& context) {
  auto state = std::make_unique<MenuState>();
  GCPanel* area = context.area;
  MakeLabel(area, 8, 4, context.width - 16, u"A toolbar's popup menu");
  struct Tool {
    int image;
    int disabled;
  };
  const Tool tools[] = {{BuiltinImage::kZoomMenu, BuiltinImage::kZoomMenuDisabled},
                        {BuiltinImage::kToolsMenu, BuiltinImage::kToolsMenuDisabled},
                        {BuiltinImage::kOptionsMenu, BuiltinImage::kOptionsMenuDisabled},
                        {BuiltinImage::kInfoMenu, BuiltinImage::kInfoMenuDisabled},
                        {BuiltinImage::kHelpMenu, -1}};
  int x = 8;
  for (const Tool& t : tools) {
    auto* button = Create(
        new GCSpeedButton(x, kToolbarY, kButtonSize, kButtonSize, area, GetBuiltinImage(t.image),
                          t.disabled >= 0 ? GetBuiltinImage(t.disabled) : nullptr, -1));
    if (state->zoom == nullptr) state->zoom = button;
    x += kButtonSize + 2;
  }
  state->status = Create(new StatusLine(area, 8, kToolbarY + kButtonSize + 8, context.width - 16));
  auto* menu = Create(new GPopup(0, 0, 10, 10, area));
  if (menu != nullptr) {
    for (const char16_t* caption : kZoomItems)
      menu->AppendItem(Text(caption), GCallback::Of<&MenuState::Chosen>(state.get()));
    menu->CheckItemAt(kCheckedItem, 1);
    menu->EnableItemAt(kGreyedItem, 0);
    state->menu = menu;
  }
  if (state->zoom != nullptr)
    state->zoom->SetOnClick(GCallback::Of<&MenuState::OpenMenu>(state.get()));
  return state;
}

std::vector<DemoInput> Script() {
  const int x = kAreaLeft + 8 + kButtonSize / 2;
  const int y = kAreaTop + kToolbarY + kButtonSize / 2;
  return {DemoInput::Tap(x, y), DemoInput::Key(VK_DOWN), DemoInput::Key(VK_DOWN)};
}

}  // namespace

extern const DemoPage kMenuPage;
const DemoPage kMenuPage = {"menu", u"Popup menu", Build, Script};

}  // namespace tkdemo
