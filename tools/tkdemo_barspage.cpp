// The bars page: a toolbar of speed buttons, a scrolled board with both
// scroll bars, a scroll memo with wrapped text, a note with its icon, bevel
// frames and static texts (tkdemo_bars.cpp builds them). The self-test
// scrolls the board with an arrow.
#include "tools/tkdemo_bars.h"
#include "tools/tkdemo_page.h"
#include "toolkit/window.h"

namespace tkdemo {
namespace {

class BarsState : public DemoPageState {
 public:
  explicit BarsState(std::unique_ptr<GWindow> page) : page_(std::move(page)) {}

 private:
  std::unique_ptr<GWindow> page_;
};

std::unique_ptr<DemoPageState> BuildBars(DemoPageContext& context) {
  std::unique_ptr<GWindow> page =
      BuildBarsPage(context.area, Rect{0, 0, context.width, context.height});
  if (!page) return nullptr;
  return std::make_unique<BarsState>(std::move(page));
}

}  // namespace

extern const DemoPage kBarsPage;
const DemoPage kBarsPage = {"bars", u"Bars, memos, notes", BuildBars, nullptr};

}  // namespace tkdemo
