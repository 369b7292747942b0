// Speed buttons, thumbs and scroll-bar arrows: the raised and lowered looks
// with the picture in the middle as pixel maps, pressing, sliding off and
// lifting, the disabled look, the placeholder picture, pictures that cannot
// be read, thumb drags and grip lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/builtin_image.h"
#include "controls/speed_button.h"
#include "foundation/string_input_stream.h"
#include "platform/win_host.h"
#include "tests/controls/bars_support.h"

namespace {

using barstest::BarsTest;
using barstest::kFace;
using barstest::kParentX;
using barstest::kParentY;
using barstest::Text;

// Records the calls a control makes to its callbacks.
struct Recorder {
  // One recorded callback. The three words are kept raw because their meaning depends on the
  // sender: b is the pressed flag for a move and the direction for an arrow's click, and c is the
  // packed point for mouse calls.
  struct Call {
    std::string what;
    std::uintptr_t a, b, c;
  };
  std::vector<Call> calls;
  // What Down hands back to the control. The default 0 lets the press go ahead, so only a test
  // that wants the press refused has to change it.
  int mouseDownAnswer = 0;

  int Click(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
    calls.push_back({"click", a, b, c});
    return 1;
  }
  int Down(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
    calls.push_back({"down", a, b, c});
    return mouseDownAnswer;
  }
  int Up(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
    calls.push_back({"up", a, b, c});
    return 1;
  }
  int Move(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
    calls.push_back({"move", a, b, c});
    return 1;
  }
  // The offsets are signed but travel as words, so -3 would be a huge number in Call. They are
  // cast back to int and kept in drags as well, where a test can compare them directly.
  int Drag(std::uintptr_t, std::intptr_t dx, std::intptr_t dy) {
    calls.push_back({"drag", 0, static_cast<std::uintptr_t>(dx), static_cast<std::uintptr_t>(dy)});
    drags.emplace_back(static_cast<int>(dx), static_cast<int>(dy));
    return 1;
  }
  // Exact match on the name; each comparison adds 0 or 1, so a name that was never recorded counts
  // 0.
  int Count(const std::string& what) const {
    int n = 0;
    for (const Call& c : calls) n += c.what == what;
    return n;
  }
  // Filled only by Drag, in the order the thumb reported, as (dx, dy).
  std::vector<std::pair<int, int>> drags;
};

// Adds nothing to the base fixture; it only gives these tests their suite name.
class SpeedButtonTest : public BarsTest {};

// A 16 x 15 toolbar button with a 10 x 10 picture: raised, the picture at (3, 2).
const char kRaised[] =
    "\n"
    "LLLLLLLLLLLLLLLD\n"
    "LFFFFFFFFFFFFFSD\n"
    "LFFppppppppppFSD\n"
    "LFFppppppppppFSD\n"
    "LFFppppppppppFSD\n"
    "LFFppppppppppFSD\n"
    "LFFppppppppppFSD\n"
    "LFFppppppppppFSD\n"
    "LFFppppppppppFSD\n"
    "LFFppppppppppFSD\n"
    "LFFppppppppppFSD\n"
    "LFFppppppppppFSD\n"
    "LFFFFFFFFFFFFFSD\n"
    "LFSSSSSSSSSSSSSD\n"
    "LDDDDDDDDDDDDDDD";

// The same held down: both bevels lowered, the picture where it was.
const char kLowered[] =
    "\n"
    "DDDDDDDDDDDDDDDL\n"
    "DSSSSSSSSSSSSSFL\n"
    "DSFppppppppppFFL\n"
    "DSFppppppppppFFL\n"
    "DSFppppppppppFFL\n"
    "DSFppppppppppFFL\n"
    "DSFppppppppppFFL\n"
    "DSFppppppppppFFL\n"
    "DSFppppppppppFFL\n"
    "DSFppppppppppFFL\n"
    "DSFppppppppppFFL\n"
    "DSFppppppppppFFL\n"
    "DSFFFFFFFFFFFFFL\n"
    "DSFFFFFFFFFFFFFL\n"
    "DLLLLLLLLLLLLLLL";

// Walks the button through up, down, slid off, down again, slid off and up, checking the look at
// the main stops. The click count is not reset between the parts, so it goes 0, 1, 2.
TEST_F(SpeedButtonTest, PressSlideOffAndLift) {
  auto parent = MakeParent();
  // The callbacks keep a pointer to the recorder, so it is declared before the button and
  // destroyed after it.
  Recorder rec;
  // Down, MoveTo and Up take points in the parent, where the button covers x 10 to 25 and y 10 to
  // 24. A null second picture means there is none for the disabled state.
  GCSpeedButton b(10, 10, 16, 15, parent.get(), GetBuiltinImage(BuiltinImage::kNextPage), nullptr,
                  0);
  b.SetOnClick(GCallback::Of<&Recorder::Click>(&rec));
  ASSERT_EQ(App().CreateWindow(&b), 1);
  Flush();
  auto picture = LoadBuiltin(BuiltinImage::kNextPage);
  EXPECT_EQ(b.State(), GCSpeedButton::kStateUp);
  EXPECT_EQ(b.PressOffsetX(), 0);
  EXPECT_EQ(b.PressOffsetY(), 0);
  EXPECT_EQ(PictureMap(10, 10, 16, 15, picture.get(), 3, 2), kRaised);
  // Centred with whole-number division: (16 - 10) / 2 = 3 across and (15 - 10) / 2 = 2 down, the
  // odd pixel going below the picture.
  EXPECT_EQ(b.ElementRect(), (Rect{3, 2, 10, 10}));

  Down(15, 15);
  EXPECT_EQ(b.State(), GCSpeedButton::kStateDown);
  // The capture is what lets the button hear of moves and of the lift once the pointer has left
  // it; the slid-off state depends on it.
  EXPECT_EQ(GetCapture(), b.Handle());
  EXPECT_EQ(PictureMap(10, 10, 16, 15, picture.get(), 3, 2), kLowered);
  // Off the button: raised again but still held.
  MoveTo(40, 15);
  EXPECT_EQ(b.State(), GCSpeedButton::kStateSlidOff);
  EXPECT_EQ(PictureMap(10, 10, 16, 15, picture.get(), 3, 2), kRaised);
  // Coming back with the mouse button still held presses it again without a new mouse-down.
  MoveTo(20, 20);
  EXPECT_EQ(b.State(), GCSpeedButton::kStateDown);
  MoveTo(40, 15);
  Up(40, 15);  // lifted outside: no click
  EXPECT_EQ(b.State(), GCSpeedButton::kStateUp);
  // A lift outside must give the capture back too, or later mouse input would keep going to this
  // button.
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(rec.Count("click"), 0);
  EXPECT_EQ(PictureMap(10, 10, 16, 15, picture.get(), 3, 2), kRaised);

  // Down and up inside: one click.
  Down(12, 12);
  Up(13, 13);
  EXPECT_EQ(rec.Count("click"), 1);
  EXPECT_EQ(b.State(), GCSpeedButton::kStateUp);
  // The right and bottom edges of the creation size still count as inside.
  Down(12, 12);
  // Measured from the button's corner this is (16, 15), equal to the size itself and one past the
  // last painted pixel (15, 14), so the test for inside includes both limits.
  Up(26, 25);
  EXPECT_EQ(rec.Count("click"), 2);
}

TEST_F(SpeedButtonTest, PressOffsetsShiftThePictureWhileDown) {
  // Set before CreateWindow, because a control takes its scheme values when it is created; a later
  // change would not reach this button by itself.
  ASSERT_EQ(DefaultScheme.Set(scheme_index::kSpeedButtonPressX, 1), 1);
  ASSERT_EQ(DefaultScheme.Set(scheme_index::kSpeedButtonPressY, 1), 1);
  auto parent = MakeParent();
  GCSpeedButton b(10, 10, 16, 15, parent.get(), GetBuiltinImage(BuiltinImage::kNextPage), nullptr,
                  0);
  ASSERT_EQ(App().CreateWindow(&b), 1);
  Flush();
  auto picture = LoadBuiltin(BuiltinImage::kNextPage);
  Down(15, 15);
  // The resting place (3, 2) plus the offset (1, 1); the size stays the same.
  EXPECT_EQ(b.ElementRect(), (Rect{4, 3, 10, 10}));
  const std::string map = PictureMap(10, 10, 16, 15, picture.get(), 4, 3);
  EXPECT_EQ(map.find('!'), std::string::npos) << map;
  // The first 18 characters are a line break, the 16 pixels of the top row and another line break:
  // enough to tell that the bevel is lowered.
  EXPECT_EQ(map.substr(0, 18), "\nDDDDDDDDDDDDDDDL\n");
  Up(15, 15);
  // The shift lasts only while the button is down, so it must be taken back on the lift.
  EXPECT_EQ(b.ElementRect(), (Rect{3, 2, 10, 10}));
}

// Runs two presses: one refused by the mouse-down callback, then one accepted, whose whole order
// of calls is checked.
TEST_F(SpeedButtonTest, MouseCallbacksComeFirst) {
  auto parent = MakeParent();
  Recorder rec;
  GCSpeedButton b(10, 10, 16, 15, parent.get(), GetBuiltinImage(BuiltinImage::kFileMenu), nullptr,
                  0);
  b.SetOnClick(GCallback::Of<&Recorder::Click>(&rec));
  b.SetOnMouseDown(GCallback::Of<&Recorder::Down>(&rec));
  b.SetOnMouseUp(GCallback::Of<&Recorder::Up>(&rec));
  b.SetOnMouseMove(GCallback::Of<&Recorder::Move>(&rec));
  ASSERT_EQ(App().CreateWindow(&b), 1);
  Flush();
  // A mouse-down callback answering 1 keeps the button from being pressed.
  rec.mouseDownAnswer = 1;
  Down(12, 13);
  EXPECT_EQ(b.State(), GCSpeedButton::kStateUp);
  // An ASSERT, since the next lines index into calls and must not run on an empty list.
  ASSERT_EQ(rec.Count("down"), 1);
  EXPECT_EQ(rec.calls[0].a, 0u);
  // The point is relative to the button: (12 - 10, 13 - 10) = (2, 3), packed as in a mouse
  // message.
  EXPECT_EQ(rec.calls[0].c, static_cast<std::uintptr_t>(MAKELPARAM(2, 3)));
  Up(12, 13);
  // With the press refused, a lift inside the button has nothing to complete and so makes no
  // click.
  EXPECT_EQ(rec.Count("click"), 0);
  // Forgets the refused press, so that index 0 below is the second press and index 1 its move.
  rec.calls.clear();
  rec.mouseDownAnswer = 0;
  Down(12, 13);
  EXPECT_EQ(b.State(), GCSpeedButton::kStateDown);
  MoveTo(13, 13);
  Up(13, 13);
  // The move reports "pressed"; the up callback comes before the click.
  std::vector<std::string> order;
  for (const auto& c : rec.calls) order.push_back(c.what);
  EXPECT_EQ(order, (std::vector<std::string>{"down", "move", "up", "click"}));
  EXPECT_EQ(rec.calls[1].b, 1u);
  EXPECT_EQ(rec.calls[1].c, static_cast<std::uintptr_t>(MAKELPARAM(3, 3)));
  // Without a press a move reports 0.
  MoveTo(14, 14);
  EXPECT_EQ(rec.calls.back().what, "move");
  EXPECT_EQ(rec.calls.back().b, 0u);
}

TEST_F(SpeedButtonTest, LosingTheCaptureLiftsTheButton) {
  auto parent = MakeParent();
  Recorder rec;
  GCSpeedButton b(10, 10, 16, 15, parent.get(), GetBuiltinImage(BuiltinImage::kHelpMenu), nullptr,
                  0);
  b.SetOnClick(GCallback::Of<&Recorder::Click>(&rec));
  ASSERT_EQ(App().CreateWindow(&b), 1);
  Down(15, 15);
  ASSERT_EQ(b.State(), GCSpeedButton::kStateDown);
  // Windows tells the old owner when the capture passes to another window. The button has to drop
  // its press then, as it can no longer count on seeing the lift.
  SetCapture(parent->Handle());
  EXPECT_EQ(b.State(), GCSpeedButton::kStateUp);
  ReleaseCapture();
  Up(15, 15);  // the parent has the up now
  // The lift is at a point inside the button, but the press went with the capture, so no click may
  // follow.
  EXPECT_EQ(rec.Count("click"), 0);
}

// Compares a button without a disabled picture and one with it, side by side: off, tapped, and on
// again.
TEST_F(SpeedButtonTest, DisabledShowsTheSecondPictureOrKeepsTheFirst) {
  auto parent = MakeParent();
  Recorder rec;
  GCSpeedButton one(10, 10, 16, 15, parent.get(), GetBuiltinImage(BuiltinImage::kZoomMenu), nullptr,
                    0);
  GCSpeedButton two(30, 10, 16, 15, parent.get(), GetBuiltinImage(BuiltinImage::kZoomMenu),
                    GetBuiltinImage(BuiltinImage::kZoomMenuDisabled), 0);
  one.SetOnClick(GCallback::Of<&Recorder::Click>(&rec));
  ASSERT_EQ(App().CreateWindow(&one), 1);
  ASSERT_EQ(App().CreateWindow(&two), 1);
  EXPECT_EQ(one.DisabledElement(), nullptr);
  EXPECT_NE(two.DisabledElement(), nullptr);
  EXPECT_EQ(one.EnableInput(0), 1);
  EXPECT_EQ(two.EnableInput(0), 1);
  Flush();
  EXPECT_EQ(one.State(), GCSpeedButton::kStateDisabled);
  // Falls back to the normal picture rather than showing none, so the disabled look of this button
  // is the same as its raised one.
  EXPECT_EQ(one.CurrentElement(), one.NormalElement());
  EXPECT_EQ(two.CurrentElement(), two.DisabledElement());
  auto normal = LoadBuiltin(BuiltinImage::kZoomMenu);
  auto second = LoadBuiltin(BuiltinImage::kZoomMenuDisabled);
  EXPECT_EQ(PictureMap(10, 10, 16, 15, normal.get(), 3, 2), kRaised);
  EXPECT_EQ(PictureMap(30, 10, 16, 15, second.get(), 3, 2), kRaised);
  // A disabled button takes no taps.
  Down(15, 15);
  Up(15, 15);
  EXPECT_EQ(rec.Count("click"), 0);
  // The taps must not move the state either; a button that went to up here would look and act
  // enabled.
  EXPECT_EQ(one.State(), GCSpeedButton::kStateDisabled);
  EXPECT_EQ(one.EnableInput(1), 1);
  EXPECT_EQ(two.EnableInput(1), 1);
  // Switching on again has to choose the picture anew, not just accept taps.
  EXPECT_EQ(two.CurrentElement(), two.NormalElement());
  EXPECT_EQ(PictureMap(30, 10, 16, 15, normal.get(), 3, 2), kRaised);
  Down(15, 15);
  Up(15, 15);
  EXPECT_EQ(rec.Count("click"), 1);
}

// Picture streams that cannot be read: the button has no picture and shows its face.
TEST_F(SpeedButtonTest, UnreadablePictureLeavesTheFace) {
  static const char kShortHeader[] = "10,10,3,8>";
  static const char kNegative[] = "10,-10,3,8>";
  // Only the length handed on differs between the cases. The full amount for the short header is
  // 10 x 10 x 3 = 300 bytes, so 299 is one too few.
  static const std::uint8_t kRows[300] = {};
  struct Case {
    const char* name;
    const char* header;
    std::uint32_t rows;
  };
  // The negative height comes with all 300 bytes, so the header alone must cause that refusal.
  const Case cases[] = {{"data cut short by one byte", kShortHeader, 299},
                        {"negative height", kNegative, 300},
                        {"no data at all", kShortHeader, 0}};
  auto parent = MakeParent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made afresh for each case and declared before the button, because the pair only points at
    // the two streams. The length leaves out the string's closing zero.
    MemoryStream header(c.header, static_cast<std::uint32_t>(std::strlen(c.header)));
    MemoryStream rows(kRows, c.rows);
    StreamPair pair{&header, &rows};
    // The same pair serves as both pictures, so neither the normal nor the disabled one may come
    // out of it.
    GCSpeedButton b(10, 10, 16, 15, parent.get(), &pair, &pair, 0);
    EXPECT_EQ(b.NormalElement(), nullptr);
    EXPECT_EQ(b.DisabledElement(), nullptr);
    EXPECT_EQ(b.MakeImage(&pair), nullptr);
    ASSERT_EQ(App().CreateWindow(&b), 1);
    Flush();
    // The raised look of the first test with face colour where the picture would be: a failed
    // picture does not stop the bevels from being drawn.
    EXPECT_EQ(PictureMap(10, 10, 16, 15, nullptr, 0, 0),
              "\n"
              "LLLLLLLLLLLLLLLD\n"
              "LFFFFFFFFFFFFFSD\n"
              "LFFFFFFFFFFFFFSD\n"
              "LFFFFFFFFFFFFFSD\n"
              "LFFFFFFFFFFFFFSD\n"
              "LFFFFFFFFFFFFFSD\n"
              "LFFFFFFFFFFFFFSD\n"
              "LFFFFFFFFFFFFFSD\n"
              "LFFFFFFFFFFFFFSD\n"
              "LFFFFFFFFFFFFFSD\n"
              "LFFFFFFFFFFFFFSD\n"
              "LFFFFFFFFFFFFFSD\n"
              "LFFFFFFFFFFFFFSD\n"
              "LFSSSSSSSSSSSSSD\n"
              "LDDDDDDDDDDDDDDD");
    EXPECT_EQ(b.EnableInput(0), 1);  // disabling without any picture is harmless
    EXPECT_EQ(b.EnableInput(1), 1);
  }
}

TEST_F(SpeedButtonTest, CaptionButtonTakesTheFaceColour) {
  constexpr COLORREF kNote = RGB(255, 230, 120);
  auto parent = MakeParent();
  GCSpeedButton b(10, 10, 80, 16, parent.get(), Text(u"Title"), 0);
  ASSERT_EQ(App().CreateWindow(&b), 1);
  // The colour has to reach the caption element as well as the button; otherwise the text would
  // stand on a box of the old colour.
  EXPECT_EQ(b.SetFaceColour(kNote), 1);
  b.Invalidate(TRUE);
  b.Update();
  Flush();
  EXPECT_EQ(b.BackgroundColor(), kNote);
  EXPECT_EQ(b.NormalElement()->GetBackgroundColor(), kNote);
  const Rect r = b.ElementRect();
  // The text's size depends on the font, so it is only held within bounds, while the centring is
  // checked exactly: a width of 30 would put x at 25.
  EXPECT_GT(r.width, 10);
  EXPECT_LE(r.height, 14);
  EXPECT_EQ(r.x, (80 - r.width) / 2);
  // The face around and behind the text in the note colour, ink inside.
  int ink = 0;
  // Starts at 2 and stops 2 short of the far edges to leave out the two bevel rings, which do not
  // have the face colour throughout.
  for (int y = 2; y < 14; ++y)
    for (int x = 2; x < 78; ++x) {
      const COLORREF c = At(10 + x, 10 + y);
      // Right and bottom edges are excluded: with x = 25 and width 30 the text covers columns 25
      // to 54.
      const bool inText = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
      if (!inText) {
        EXPECT_EQ(c, kNote) << x << "," << y;
      }
      ink += inText && c != kNote;
    }
  // Without this the test would pass with no text drawn at all, since a plain face satisfies the
  // checks above.
  EXPECT_GT(ink, 10);
}

// ---------------------------------------------------------------------------
// Scroll-bar arrows

TEST_F(SpeedButtonTest, ArrowsShowTheirDirectionAndReportIt) {
  struct Case {
    int direction;
    int picture;
  };
  const Case cases[] = {{1, BuiltinImage::kArrowUp},
                        {8, BuiltinImage::kArrowDown},
                        {2, BuiltinImage::kArrowLeft},
                        {4, BuiltinImage::kArrowRight}};
  auto parent = MakeParent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    // A new recorder for each arrow, so calls[0] below belongs to this one.
    Recorder rec;
    GCScrollButton b(0, 0, 10, 10, parent.get(), 1, 0);
    b.SetOnClick(GCallback::Of<&Recorder::Click>(&rec));
    ASSERT_EQ(App().CreateWindow(&b), 1);
    // The arrow is created at another place and size and gets its real ones here together with its
    // direction, so this also covers a change after creation.
    EXPECT_EQ(b.SetDirectionAndBounds(10, 10, 14, 14, c.direction), 1);
    EXPECT_EQ(b.Direction(), c.direction);
    Flush();
    auto picture = LoadBuiltin(c.picture);
    // The 10 x 10 picture sits at (14 - 10) / 2 = 2 both ways. The outer bevel is face over dark
    // and the inner one highlight over shadow, unlike a toolbar button's.
    EXPECT_EQ(PictureMap(10, 10, 14, 14, picture.get(), 2, 2),
              "\n"
              "FFFFFFFFFFFFFD\n"
              "FLLLLLLLLLLLSD\n"
              "FLppppppppppSD\n"
              "FLppppppppppSD\n"
              "FLppppppppppSD\n"
              "FLppppppppppSD\n"
              "FLppppppppppSD\n"
              "FLppppppppppSD\n"
              "FLppppppppppSD\n"
              "FLppppppppppSD\n"
              "FLppppppppppSD\n"
              "FLppppppppppSD\n"
              "FLSSSSSSSSSSSD\n"
              "FDDDDDDDDDDDDD");
    Down(15, 15);
    // Arrows are pressed with a one-pixel shift (metrics 72, 73).
    EXPECT_EQ(b.ElementRect(), (Rect{3, 3, 10, 10}));
    Up(15, 15);
    ASSERT_EQ(rec.Count("click"), 1);
    // The second word carries the direction, so one handler can serve several arrows and tell them
    // apart.
    EXPECT_EQ(rec.calls[0].b, static_cast<std::uintptr_t>(c.direction));
  }
}

TEST_F(SpeedButtonTest, UnknownDirectionShowsThePlaceholder) {
  constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);
  auto parent = MakeParent();
  GCScrollButton b(0, 0, 9, 9, parent.get(), 1, 0);
  ASSERT_EQ(App().CreateWindow(&b), 1);
  EXPECT_EQ(b.SetDirectionAndBounds(10, 10, 9, 9, 3), 1);
  Flush();
  // The placeholder is 5 x 5, a red ring, a blue ring and a green centre, placed at (9 - 5) / 2 =
  // 2.
  EXPECT_EQ(PictureMap(10, 10, 9, 9, nullptr, 0, 0, {{kRed, 'r'}, {kBlue, 'b'}, {kGreen, 'g'}}),
            "\n"
            "FFFFFFFFD\n"
            "FLLLLLLSD\n"
            "FLrrrrrSD\n"
            "FLrbbbrSD\n"
            "FLrbgbrSD\n"
            "FLrbbbrSD\n"
            "FLrrrrrSD\n"
            "FLSSSSSSD\n"
            "FDDDDDDDD");
}

// ---------------------------------------------------------------------------
// Thumbs

TEST_F(SpeedButtonTest, ThumbReportsTheGrowingOffsetWhenNotMoved) {
  auto parent = MakeParent();
  Recorder rec;
  GCBaselSlider t(10, 10, 12, 20, parent.get(), 0);
  t.SetOnDrag(GCallback::Of<&Recorder::Drag>(&rec));
  ASSERT_EQ(App().CreateWindow(&t), 1);
  EXPECT_EQ(t.NormalElement(), nullptr);
  Down(15, 15);
  EXPECT_TRUE(t.IsDragging());
  EXPECT_EQ(t.State(), GCSpeedButton::kStateUp);  // a thumb does not look pressed
  MoveTo(15, 17);
  MoveTo(15, 19);
  MoveTo(15, 19);  // the same screen point: nothing
  MoveTo(12, 21);
  MoveTo(15, 60);  // far outside the thumb: still reported
  // Five moves give four reports. From the press at (15, 15), the point (12, 21) is (-3, 6) and
  // (15, 60) is (0, 45); nothing is limited to the thumb or its parent.
  EXPECT_EQ(rec.drags, (std::vector<std::pair<int, int>>{{0, 2}, {0, 4}, {-3, 6}, {0, 45}}));
  Up(15, 60);
  EXPECT_FALSE(t.IsDragging());
  EXPECT_EQ(GetCapture(), nullptr);
  MoveTo(15, 70);
  // Still four: after the lift the thumb follows the pointer no longer.
  EXPECT_EQ(rec.drags.size(), 4u);
}

TEST_F(SpeedButtonTest, ThumbWithoutTargetReportsNothing) {
  auto parent = MakeParent();
  GCBaselSlider t(10, 10, 12, 20, parent.get(), 0);
  // An empty callback takes the place of a handler; the move below is what would call it, and the
  // drag must still start and end normally.
  t.SetOnDrag(GCallback(nullptr, nullptr));
  ASSERT_EQ(App().CreateWindow(&t), 1);
  Down(15, 15);
  MoveTo(15, 25);
  Up(15, 25);
  EXPECT_FALSE(t.IsDragging());
}

TEST_F(SpeedButtonTest, FlatScrollThumbsShowGripLines) {
  auto parent = MakeParent();
  // The last argument sets the way the thumb travels: -1 gives upright grip lines here, 0 gives
  // level ones.
  GCScrollSlider upright(10, 10, 20, 14, parent.get(), 0, -1);
  GCScrollSlider level(40, 10, 14, 20, parent.get(), 0, 0);
  ASSERT_EQ(App().CreateWindow(&upright), 1);
  ASSERT_EQ(App().CreateWindow(&level), 1);
  upright.SetStyleFlags(GControl::kLookFlat);
  level.SetStyleFlags(GControl::kLookFlat);
  Flush();
  // Flat: the outer bevel in the frame colour, the inner one in the face;
  // lines at the middle and 3 pixels either side, 4 pixels from the ends.
  EXPECT_EQ(Map(10, 10, 20, 14, Legend()),
            "\n"
            "DDDDDDDDDDDDDDDDDDDD\n"
            "DFFFFFFFFFFFFFFFFFFD\n"
            "DFFFFFFFFFFFFFFFFFFD\n"
            "DFFFFFFFFFFFFFFFFFFD\n"
            "DFFFFFFTFFTFFTFFFFFD\n"
            "DFFFFFFTFFTFFTFFFFFD\n"
            "DFFFFFFTFFTFFTFFFFFD\n"
            "DFFFFFFTFFTFFTFFFFFD\n"
            "DFFFFFFTFFTFFTFFFFFD\n"
            "DFFFFFFTFFTFFTFFFFFD\n"
            "DFFFFFFFFFFFFFFFFFFD\n"
            "DFFFFFFFFFFFFFFFFFFD\n"
            "DFFFFFFFFFFFFFFFFFFD\n"
            "DDDDDDDDDDDDDDDDDDDD");
  // The same rule turned: lines in rows 7, 10 and 13 of 20, from column 4 to column 9 of 14.
  EXPECT_EQ(Map(40, 10, 14, 20, Legend()),
            "\n"
            "DDDDDDDDDDDDDD\n"
            "DFFFFFFFFFFFFD\n"
            "DFFFFFFFFFFFFD\n"
            "DFFFFFFFFFFFFD\n"
            "DFFFFFFFFFFFFD\n"
            "DFFFFFFFFFFFFD\n"
            "DFFFFFFFFFFFFD\n"
            "DFFFTTTTTTFFFD\n"
            "DFFFFFFFFFFFFD\n"
            "DFFFFFFFFFFFFD\n"
            "DFFFTTTTTTFFFD\n"
            "DFFFFFFFFFFFFD\n"
            "DFFFFFFFFFFFFD\n"
            "DFFFTTTTTTFFFD\n"
            "DFFFFFFFFFFFFD\n"
            "DFFFFFFFFFFFFD\n"
            "DFFFFFFFFFFFFD\n"
            "DFFFFFFFFFFFFD\n"
            "DFFFFFFFFFFFFD\n"
            "DDDDDDDDDDDDDD");
  // The bevelled look has no grip lines.
  upright.SetStyleFlags(GControl::kLookBevelled);
  Flush();
  // The area is the thumb without its two bevel pixels on each side, 20 - 4 = 16 by 14 - 4 = 10,
  // and every pixel in it must be plain face again.
  EXPECT_EQ(CountOther(Rect{12, 12, 16, 10}, kFace), 0);
}

TEST_F(SpeedButtonTest, CreateReadsTheSchemeInItsOrder) {
  // Three different widths, so a control that took its bevel from another control's entry would be
  // found out.
  ASSERT_EQ(DefaultScheme.Set(scheme_index::kSpeedButtonBevel, 2), 1);
  ASSERT_EQ(DefaultScheme.Set(scheme_index::kThumbBevel, 3), 1);
  ASSERT_EQ(DefaultScheme.Set(scheme_index::kArrowBevel, 4), 1);
  auto parent = MakeParent();
  GCSpeedButton s(0, 0, 16, 16, parent.get(), nullptr, nullptr, 0);
  GCScrollSlider t(20, 0, 16, 16, parent.get(), 0, 0);
  GCScrollButton a(40, 0, 16, 16, parent.get(), 1, 0);
  EXPECT_EQ(s.BackgroundColor(), 0xCC0000u);  // placeholders until Create
  // The scheme already says 2 here, which shows that the constructor does not read it.
  EXPECT_EQ(s.BevelWidth(), 1);
  ASSERT_EQ(App().CreateWindow(&s), 1);
  ASSERT_EQ(App().CreateWindow(&t), 1);
  ASSERT_EQ(App().CreateWindow(&a), 1);
  EXPECT_EQ(s.BevelWidth(), 2);
  EXPECT_EQ(t.BevelWidth(), 3);
  EXPECT_EQ(a.BevelWidth(), 4);
  EXPECT_EQ(s.ForegroundColor(), barstest::kWindowText);
  // Thumbs and arrows have a press offset of 1 without any setting, where a plain speed button has
  // 0.
  EXPECT_EQ(t.PressOffsetX(), 1);
  EXPECT_EQ(a.PressOffsetY(), 1);
  String name;
  EXPECT_EQ(std::u16string(t.GetClassName(name).Text()), u"_classGCScrollSlider");
  EXPECT_EQ(std::u16string(a.GetClassName(name).Text()), u"_classGCScrollButton");
  EXPECT_EQ(std::u16string(s.GetClassName(name).Text()), u"_classGCSpeedButton");
}

}  // namespace
