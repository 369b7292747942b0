// The gallery's view and menu pages: after their scripts the view shows the
// page scrolled with both bars and the note over it, and the menu is open
// under the zoom button with its highlight, separator and greyed item.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/tools/tkdemo_run.h"

namespace {

using tkdemo_test::CountColor;
using tkdemo_test::kAreaTop;
using tkdemo_test::Picture;
using tkdemo_test::RunHeadless;

constexpr std::uint32_t kNoteYellow = 0xFFEC78;  // the note's caption
constexpr std::uint32_t kHeading = 0x20408C;     // the page's heading bar
constexpr std::uint32_t kInk = 0x3C3C46;         // its lines of text

TEST(TkDemoView, ThePageScrolledWithBothBarsAndTheNote) {
  Picture p;
  ASSERT_EQ(RunHeadless("view", &p), 0);
  // The view from (4, 22) of the area, 232 by 248, bars 16 thick.
  const int left = 4, top = kAreaTop + 22, right = left + 232, bottom = top + 248;
  // Scrolled down a page: the heading bar (page rows 20 to 37) is gone,
  // lines of text fill the page.
  EXPECT_EQ(CountColor(p, left, top, 216, 232, kHeading), 0);
  EXPECT_GT(CountColor(p, left, top, 216, 232, kInk), 2000);
  // The note's caption over the page, where its page position now is:
  // page (60, 298) less the offsets (8, 232).
  EXPECT_GT(CountColor(p, left + 52 + 20, top + 66 + 1, 80, 14, kNoteYellow), 600);
  // Both bars: their arrows at the ends differ from the page and each other.
  EXPECT_NE(p.At(right - 8, top + 4), p.At(right - 30, top + 4));
  EXPECT_NE(p.At(left + 4, bottom - 8), p.At(left + 4, bottom - 30));
}

TEST(TkDemoView, TheMenuIsOpenUnderTheZoomButton) {
  Picture p;
  ASSERT_EQ(RunHeadless("menu", &p), 0);
  // Below the first button (8, 24, 26 by 26 in the area) the menu: its
  // second item highlighted in the highlight colour across its width.
  const std::uint32_t highlight = p.At(20, kAreaTop + 50 + 2 + 4 + 14 + 7);
  EXPECT_NE(highlight, p.At(4, kAreaTop + 100));
  EXPECT_GT(CountColor(p, 8, kAreaTop + 50, 120, 100, highlight), 600);
  // The greyed item's text is drawn in two shades, neither the item text.
  const std::uint32_t face = p.At(12, kAreaTop + 50 + 2 + 4 + 2);
  EXPECT_GT(140 * 14 - CountColor(p, 8, kAreaTop + 50 + 2 + 4 + 14 + 14 + 4 + 14, 140, 14, face),
            30);
}

}  // namespace
