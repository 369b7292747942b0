// tkdemo's dialog page: the self-test opens the demo dialog with Ctrl+D,
// picks a line of the list, moves the slider to its end and
// holds Cancel down when the program quits; the picture shows the dialog
// with its title in the active caption.
#include <gtest/gtest.h>

#include "tests/tools/tkdemo_run.h"

namespace {

using tkdemo_test::CountColor;
using tkdemo_test::Picture;
using tkdemo_test::RunHeadless;

constexpr std::uint32_t kFace = 0xC0C0C0;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kShadow = 0x808080;
// The dialog's client area on the screen: 228 x 248, centred in the work area.
constexpr int kLeft = 6, kTop = 61;

TEST(TkDemoDialog, TheScriptedDialogIsPictured) {
  Picture p;
  ASSERT_EQ(RunHeadless("dialog", &p), 0);
  // The active caption above the client area, with the title in white.
  const std::uint32_t caption = p.At(kLeft + 150, kTop - 12);
  EXPECT_NE(caption, kFace);
  EXPECT_GT(CountColor(p, kLeft, kTop - 24, 120, 24, kWhite), 40);
  // The name in its field.
  EXPECT_GT(146 * 16 - CountColor(p, kLeft + 72, kTop + 12, 146, 16, kWhite), 60);
  // The enabled box ticked on white, the disabled one grey.
  EXPECT_EQ(p.At(kLeft + 8 + 5, kTop + 64 + 5), kWhite);
  EXPECT_EQ(p.At(kLeft + 8 + 5, kTop + 86 + 5), kFace);
  // The slider at its last position: the thumb over the last tick.
  EXPECT_EQ(p.At(kLeft + 70 + 134 + 1, kTop + 106 + 2), kWhite);
  EXPECT_EQ(p.At(kLeft + 70 + 139, kTop + 106 + 25), kBlack);
  // The list's second line selected, the first one not.
  const std::uint32_t selected = p.At(kLeft + 8 + 100, kTop + 140 + 18 + 18 + 7);
  EXPECT_NE(selected, kWhite);
  EXPECT_EQ(p.At(kLeft + 8 + 100, kTop + 140 + 18 + 7), kWhite);
  // Cancel held down: the outline ring and the flat shadow inside it.
  EXPECT_EQ(p.At(kLeft + 82, kTop + 216), kBlack);
  EXPECT_EQ(p.At(kLeft + 83, kTop + 217), kShadow);
  // OK and the disabled Help are up: a white top-left edge.
  EXPECT_EQ(p.At(kLeft + 10, kTop + 216), kWhite);
  EXPECT_EQ(p.At(kLeft + 158, kTop + 216), kWhite);
}

}  // namespace
