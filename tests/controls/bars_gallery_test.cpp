// The gallery page of bars, memos and notes composed on the headless screen
// and written as PNG for people to look at (<build>/test-pictures/), then
// used: the board scrolled by arrows, track and thumb, the memo by keys, the
// note closed and opened again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/annotation.h"
#include "tests/controls/bars_support.h"
#include "tests/support/test_support.h"
#include "tools/tkdemo_bars.h"

namespace {

using barstest::BarsTest;

class BarsGalleryTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    if (HasFatalFailure()) return;
    // The platform's own colours, as tkdemo shows them.
    FillSystemColors();
  }
  void Deliver() {
    Flush();
    dispatcher_->ProcessQueue();
    Flush();
  }
};

TEST_F(BarsGalleryTest, PageComposesAndAnswersTheStylus) {
  auto parent = MakeParent();
  std::unique_ptr<GWindow> page = BuildBarsPage(parent.get(), Rect{0, 0, 240, 294});
  ASSERT_NE(page, nullptr);
  Flush();
  ASSERT_TRUE(Host().SavePng(testsupport::PicturePath("bars_gallery")));

  // The toolbar's first button shows the file picture at (2 + 3, 2 + 2).
  auto file = LoadBuiltin(BuiltinImage::kFileMenu);
  const std::string map = PictureMap(5, 4, 10, 10, file.get(), 0, 0);
  EXPECT_EQ(std::count(map.begin(), map.end(), 'p'), 100) << map;

  // The board (98 x 98 of a 320 x 240 picture, shown from (40, 30)): its
  // orange squares every 100 pixels from (40, 40), the first at (0, 10).
  constexpr COLORREF kOrange = RGB(230, 120, 60);
  EXPECT_EQ(At(4 + 0, 24 + 10), kOrange);
  EXPECT_NE(At(4 + 0, 24 + 9), kOrange);
  // The vertical bar's down arrow at the bottom of the 98-pixel bar: 16 down.
  Down(4 + 98 + 7, 24 + 98 - 7);
  Up(4 + 98 + 7, 24 + 98 - 7);
  Deliver();
  EXPECT_EQ(At(4 + 0, 24 + 13), kOrange);  // the square's rows 40 to 59 now at -6 to 13
  EXPECT_NE(At(4 + 0, 24 + 14), kOrange);
  // The horizontal thumb (track 68 for 320 pixels: at offset 8, 21 long)
  // dragged 17 pixels right: 98 x 17 / 21 = 79 pixels of the picture, to 119.
  Down(4 + 15 + 8 + 5, 24 + 98 + 7);
  MoveTo(4 + 15 + 8 + 5 + 17, 24 + 98 + 7);
  Up(4 + 15 + 8 + 5 + 17, 24 + 98 + 7);
  Deliver();
  EXPECT_EQ(At(4 + 21, 24 + 0), kOrange);  // the square at x 140 is at 21
  EXPECT_NE(At(4 + 20, 24 + 0), kOrange);

  // The memo scrolls by keys.
  Down(150, 60);
  Up(150, 60);
  for (int i = 0; i < 5; ++i) Host().Key(VK_DOWN);
  Flush();

  // The note's close button hides it and shows the icon; a double tap opens it.
  Down(28 + 8, 142 + 8);
  Up(28 + 8, 142 + 8);
  Flush();
  ASSERT_TRUE(Host().SavePng(testsupport::PicturePath("bars_gallery_used")));
  EXPECT_EQ(CountOther(Rect{40, 150, 100, 60}, At(40, 150)), 0);  // the note is gone
  Host().Advance(1000);
  Down(13, 153);
  Up(13, 153);
  Down(13, 153);
  Up(13, 153);
  Flush();
  EXPECT_GT(CountOther(Rect{40, 170, 100, 30}, At(40, 170)), 0);  // the note's text again
  page.reset();
  Flush();
}

}  // namespace
