// The progress page: progress indicators driven as the page renderer drives
// them, left at different points of a run: two levels, one level, a run that
// ended, and a third level that adds nothing.
#include "controls/progress_indicator.h"
#include "tools/tkdemo_page.h"

namespace tkdemo {
namespace {

// The viewer's margins: 2 pixels around the bars, and on the right the room
// of the percent caption. The caption's text is as high as the indicator
// less 4 pixels, so the heights are the viewer's too.
constexpr Rect kMargins{2, 2, 37, 2};
constexpr int kHeight = 20;

GCProgressIndicator* Indicator(DemoPageContext& context, int y, std::int32_t look,
                               const char16_t* label) {
  MakeLabel(context.area, 8, y, context.width - 16, label);
  auto* p = new GCProgressIndicator(8, y + 16, context.width - 16, kHeight, context.area, look);
  p->SetMargins(kMargins);
  return Create(p);
}

std::unique_ptr<DemoPageState> Build(DemoPageContext& context) {
  if (auto* p = Indicator(context, 8, GControl::kLookBevelled, u"Begin, Step 40, Begin, Step 75")) {
    p->Begin();
    p->Step(40);
    p->Begin();
    p->Step(75);
  }
  if (auto* p = Indicator(context, 62, GControl::kLookFlat, u"Flat: Begin, Step 65")) {
    p->Begin();
    p->Step(65);
  }
  if (auto* p =
          Indicator(context, 116, GControl::kLookBevelled, u"Third level: Step 90 draws nothing")) {
    p->Begin();
    p->Step(30);
    p->Begin();
    p->Step(60);
    p->Begin();
    p->Step(90);
  }
  if (auto* p = Indicator(context, 170, GControl::kLookBevelled, u"Begin, Begin, Step, End, End")) {
    p->Begin();
    p->Begin();
    p->Step(50);
    p->End();
    p->End();
  }
  return nullptr;
}

}  // namespace

extern const DemoPage kProgressPage;
const DemoPage kProgressPage = {"progress", u"Progress indicators", Build, nullptr};

}  // namespace tkdemo
