// The indicator page: bars at 0, 37 and 100 % in both looks, and the
// 100-pixel bar at 37 % (37 blue pixels from x = 1).
#include "controls/indicator.h"
#include "tools/tkdemo_page.h"

namespace tkdemo {
namespace {

struct Row {
  const char16_t* label;
  int value;
};
constexpr Row kRows[] = {{u"0 %", 0}, {u"37 %", 37}, {u"100 %", 100}};

// Draws the title at top and the bars from 20 pixels below it, 22 apart: top = 6 puts them at 26,
// 48 and 70, the last ending at 84, before the second block begins at 100.
void Rows(DemoPageContext& context, int top, const char16_t* title, std::int32_t look) {
  MakeLabel(context.area, 8, top, context.width - 16, title);
  int y = top + 20;
  for (const Row& r : kRows) {
    MakeLabel(context.area, 8, y, 40, r.label, GElement::kAlignRight);
    // A bar that cannot be made is skipped; its label stays and the next row keeps its place.
    if (auto* bar = Create(new GCIndicator(56, y, 176, 14, context.area, 0, 0, look)))
      bar->SetValue(r.value);
    y += 22;
  }
}

std::unique_ptr<DemoPageState> Build(DemoPageContext& context) {
  Rows(context, 6, u"Bevelled look (sunken)", GControl::kLookBevelled);
  Rows(context, 100, u"Flat look", GControl::kLookFlat);
  MakeLabel(context.area, 8, 196, context.width - 16, u"100 pixels wide at 37 %");
  if (auto* bar =
          Create(new GCIndicator(56, 216, 100, 12, context.area, 0, 0, GControl::kLookBevelled)))
    bar->SetValue(37);
  return nullptr;
}

}  // namespace

extern const DemoPage kIndicatorsPage;
// The null script means no input, so the picture shows the bars as Build left them.
const DemoPage kIndicatorsPage = {"indicators", u"Indicator bars", Build, nullptr};

}  // namespace tkdemo
