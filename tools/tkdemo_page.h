// One page of tkdemo's gallery. A page lives in a file of its own,
// tools/tkdemo_<name>.cpp, which defines
//
//   extern const DemoPage kMinePage;
//   const DemoPage kMinePage = {"mine", u"My controls", BuildMine, ScriptMine};
//
// and is listed by one line in tools/tkdemo_pages.h. Build makes the page's
// windows with context.area as their parent; the area is a GCPanel, so it
// deletes them when the page goes (another page is shown, or the program
// ends). Anything else the page keeps (windows that are not the area's
// children, objects that drive a control) goes into the state Build answers,
// which is deleted before the area. The script is the input the self-test
// (--headless, --sdl) feeds once the splash is gone, in screen coordinates;
// the picture is taken after it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/control.h"
#include "controls/element.h"
#include "controls/panel.h"
#include "foundation/geometry.h"

namespace tkdemo {

// Where things are: the frame covers the work area, the gallery's title bar
// its top, the page area the rest.
constexpr int kScreenWidth = 240;
constexpr int kWorkTop = 26;
constexpr int kTitleHeight = 20;
constexpr int kAreaLeft = 0;
constexpr int kAreaTop = kWorkTop + kTitleHeight;  // screen y of the area's row 0
constexpr int kAreaWidth = 240;
constexpr int kAreaHeight = 320 - kAreaTop;

// One input of a page's script.
struct DemoInput {
  enum Kind { kTap, kKey, kKeyDown, kKeyUp };
  Kind kind;
  int x = 0;  // taps: screen coordinates
  int y = 0;
  int key = 0;  // keys: the virtual key
  std::u16string text;

  static DemoInput Tap(int x, int y) { return DemoInput{kTap, x, y, 0, {}}; }
  static DemoInput Key(int key, std::u16string text = {}) {
    return DemoInput{kKey, 0, 0, key, std::move(text)};
  }
  static DemoInput KeyDown(int key) { return DemoInput{kKeyDown, 0, 0, key, {}}; }
  static DemoInput KeyUp(int key) { return DemoInput{kKeyUp, 0, 0, key, {}}; }
};

// What a page keeps besides its windows.
class DemoPageState {
 public:
  virtual ~DemoPageState() = default;
};

struct DemoPageContext {
  GCPanel* area;  // parent of the page's windows; it owns them
  int width;      // the area's client size
  int height;
};

struct DemoPage {
  const char* name;       // --page NAME
  const char16_t* title;  // shown in the gallery's title bar
  std::unique_ptr<DemoPageState> (*build)(DemoPageContext& context);
  std::vector<DemoInput> (*script)();  // may be null: no input
};

// The UI font; null before the application is made.
FontHandle* UiFont();
// The scheme's button face, which the area and the labels are filled with.
COLORREF FaceColor();

// A line of text on the face: what pages caption their controls with.
class DemoLabel : public GControl {
 public:
  DemoLabel(GWindow* parent, int x, int y, int width, const char16_t* text,
            std::int32_t alignment = GElement::kAlignLeft, int height = 14);
  int EraseBackground() override { return Paint(); }
  int Paint() override;

 private:
  GTextElement text_;
  std::int32_t alignment_;
};

// Makes the window (its parent made first); on failure deletes it, taking
// it out of its parent's lists, and answers null.
GWindow* CreateOrDrop(GWindow* window);
template <typename W>
W* Create(W* window) {
  return static_cast<W*>(CreateOrDrop(window));
}

// Makes a label in the parent (which owns it when it is a panel); null when
// the window cannot be made.
DemoLabel* MakeLabel(GWindow* parent, int x, int y, int width, const char16_t* text,
                     std::int32_t alignment = GElement::kAlignLeft);

}  // namespace tkdemo
