// Scroll bars: the geometry of range, page and position (track, thumb length,
// pixel of a position), refusals and bad arguments, the positions clamped
// instead of hiding the bar, the layout of the parts as pixel maps, and the
// notifications: posted for arrows and the track, sent for thumb drags.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/scroll_bar.h"
#include "tests/controls/bars_support.h"
#include "toolkit/application.h"

namespace {

using barstest::BarsTest;
using barstest::kParentFill;
using barstest::kParentX;
using barstest::kParentY;

struct Note {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool operator==(const Note&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Note& n) {
  return os << (n.message == GM_PAGESCROLL ? "PAGE" : "PIXEL") << "(" << n.wparam << ", "
            << n.lparam << ")";
}

// The bar's owner: a top-level window that records the notifications and,
// when asked, scrolls like a real owner by setting the bar's position.
class Owner : public GWindow {
  LUMENO_MESSAGE_MAP_CLASS()

 public:
  Owner() {
    SetCreateParams(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, CS_HREDRAW | CS_VREDRAW, kParentX,
                    kParentY, 240, 294, nullptr, nullptr, nullptr);
  }
  int OnPage(WPARAM w, LPARAM l) {
    notes.push_back({GM_PAGESCROLL, w, l});
    return 1;
  }
  int OnPixels(WPARAM w, LPARAM l) {
    notes.push_back({GM_PIXELSCROLL, w, l});
    if (follow != nullptr) {
      const int delta = static_cast<int>(l);
      follow->SetPosition(follow->GetPosition() +
                          ((w == kScrollUp || w == kScrollLeft) ? -delta : delta));
    }
    return 1;
  }
  int EraseBackground() override { return 1; }
  int Paint() override { return FillFrame(kParentFill, Rect{0, 0, Size().x, Size().y}, Rect{}); }

  std::vector<Note> notes;
  GCScrollBar* follow = nullptr;
};

LUMENO_BEGIN_MESSAGE_MAP(Owner, GWindow)
LUMENO_ON_MESSAGE(GM_PAGESCROLL, &Owner::OnPage)
LUMENO_ON_MESSAGE(GM_PIXELSCROLL, &Owner::OnPixels)
LUMENO_END_MESSAGE_MAP()

class ScrollBarTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    if (HasFatalFailure()) return;
    owner_ = std::make_unique<Owner>();
    ASSERT_EQ(App().CreateWindow(owner_.get()), 1);
  }
  void TearDown() override {
    owner_.reset();
    BarsTest::TearDown();
  }
  // A bar on the owner with its parts and the owner set.
  template <typename Bar = GCScrollBar>
  std::unique_ptr<Bar> MakeBar() {
    std::unique_ptr<Bar> bar;
    if constexpr (std::is_same_v<Bar, GCScrollBar>)
      bar = std::make_unique<Bar>(10, 10, 10, 10, owner_.get(), 0);
    else
      bar = std::make_unique<Bar>(10, 10, 10, 10, owner_.get(), 0, GControl::kLookBevelled);
    EXPECT_EQ(App().CreateWindow(bar.get()), 1);
    EXPECT_EQ(bar->CreateParts(), 1);
    bar->SetScrollTarget(owner_.get());
    return bar;
  }
  // A window's rectangle in its parent's client coordinates.
  static Rect Placed(GWindow* w) {
    Rect r;
    w->GetBounds(&r);
    Point p(r.x, r.y);
    w->Parent()->ScreenToClient(&p);
    return Rect{p.x, p.y, r.width, r.height};
  }
  // Platform messages, then the toolkit's posted ones.
  void Deliver() {
    Flush();
    dispatcher_->ProcessQueue();
  }

  std::unique_ptr<Owner> owner_;
};

TEST_F(ScrollBarTest, RangePageAndPositionOnTheTrack) {
  auto bar = MakeBar();
  EXPECT_EQ(bar->ArrowSize(), 15);
  EXPECT_EQ(bar->Step(), 1);
  ASSERT_EQ(bar->SetRange(0, 10, 10, 16, 100, 100, 0, 10), 1);
  EXPECT_EQ(bar->TrackLength(), 70);
  EXPECT_EQ(bar->ThumbLength(), 8);  // truncate(0.1 x 70) + 1
  EXPECT_EQ(bar->MaxThumbOffset(), 62);
  EXPECT_EQ(bar->Thickness(), 16);
  EXPECT_EQ(bar->Step(), 16);
  EXPECT_EQ(bar->BarSize(), Point(16, 100));
  EXPECT_FALSE(bar->IsHorizontal());
  EXPECT_EQ(bar->SetPosition(45), 1);
  EXPECT_EQ(bar->GetPosition(), 45);
  EXPECT_EQ(bar->ThumbOffset(), 31);  // truncate(70 / 100 x 45)
  EXPECT_EQ(Placed(bar->Thumb()), (Rect{0, 46, 16, 8}));
  // Positions are clamped to [0, range - page].
  EXPECT_EQ(bar->SetPosition(500), 1);
  EXPECT_EQ(bar->GetPosition(), 90);
  EXPECT_EQ(bar->ThumbOffset(), 62);  // the pixel 63 is clamped too
  EXPECT_EQ(bar->SetPosition(-3), 1);
  EXPECT_EQ(bar->GetPosition(), 0);
  EXPECT_EQ(bar->ThumbOffset(), 0);

  // A large range raises the thumb to 7 pixels.
  ASSERT_EQ(bar->SetRange(0, 10, 10, 16, 100, 1000, 0, 1), 1);
  EXPECT_EQ(bar->ThumbLength(), 7);
  EXPECT_EQ(bar->MaxThumbOffset(), 63);
}

TEST_F(ScrollBarTest, RefusalsAndBadArguments) {
  auto bar = MakeBar();
  ASSERT_EQ(bar->SetRange(0, 10, 10, 16, 100, 100, 20, 10), 1);
  const Rect before = Placed(bar.get());
  const Rect thumbBefore = Placed(bar->Thumb());
  struct Case {
    const char* name;
    int w, h, range, position, page;
    int answer;
  };
  const Case cases[] = {
      {"range below 1", 16, 100, 0, 0, 10, kStatusInvalid},
      {"page below 1", 16, 100, 100, 0, 0, kStatusInvalid},
      {"width below 1", 0, 100, 100, 0, 10, kStatusInvalid},
      {"height below 1", 16, -5, 100, 0, 10, kStatusInvalid},
      {"everything visible", 16, 100, 9, 0, 10, 0},
      // The thumb would fill the track and one pixel more.
      {"range equal to page", 16, 100, 10, 0, 10, 0},
      // Two arrows of 15 and a thumb of 7 need 37 pixels.
      {"too short for the arrows", 16, 36, 100, 0, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bar->SetRange(0, 30, 40, c.w, c.h, c.range, c.position, c.page), c.answer);
    // Nothing moved.
    EXPECT_EQ(Placed(bar.get()), before);
    EXPECT_EQ(Placed(bar->Thumb()), thumbBefore);
  }
  // Just long enough.
  EXPECT_EQ(bar->SetRange(0, 30, 40, 16, 37, 100, 0, 10), 1);
  EXPECT_EQ(bar->ThumbLength(), 7);
  EXPECT_EQ(bar->MaxThumbOffset(), 0);
}

TEST_F(ScrollBarTest, StalePositionIsClampedAndTheBarStays) {
  auto bar = MakeBar();
  // The content got shorter while the position stayed: 95 + 10 > 100, yet
  // the content does not fit, so the bar must stay.
  EXPECT_EQ(bar->SetRange(0, 10, 10, 16, 100, 100, 95, 10), 1);
  EXPECT_EQ(bar->GetPosition(), 90);
  EXPECT_EQ(bar->ThumbOffset(), 62);
  EXPECT_EQ(bar->SetRange(0, 10, 10, 16, 100, 100, 100, 100 - 1), 1);
  EXPECT_EQ(bar->GetPosition(), 1);
}

TEST_F(ScrollBarTest, WithoutPartsNothingIsLaidOut) {
  GCScrollBar bar(10, 10, 10, 10, owner_.get(), 0);
  ASSERT_EQ(App().CreateWindow(&bar), 1);
  EXPECT_EQ(bar.Layout(0, 10, 10, 16, 100, 8), kStatusInvalid);
  EXPECT_EQ(bar.SetRange(0, 10, 10, 16, 100, 100, 0, 10), 0);
  EXPECT_EQ(bar.ConvertDelta(8), 0);
  EXPECT_EQ(bar.CreateParts(), 1);
  EXPECT_EQ(bar.CreateParts(), 1);  // a second call makes nothing new
  EXPECT_EQ(bar.SetRange(0, 10, 10, 16, 100, 100, 0, 10), 1);
}

TEST_F(ScrollBarTest, PartsAreLaidOutBothWays) {
  auto bar = MakeBar();
  ASSERT_EQ(bar->Layout(-1, 5, 6, 100, 14, 20), 1);
  EXPECT_TRUE(bar->IsHorizontal());
  EXPECT_EQ(Placed(bar.get()), (Rect{5, 6, 100, 14}));
  EXPECT_EQ(Placed(bar->FirstArrow()), (Rect{0, 0, 15, 14}));
  EXPECT_EQ(Placed(bar->SecondArrow()), (Rect{85, 0, 15, 14}));
  EXPECT_EQ(Placed(bar->Thumb()), (Rect{15, 0, 20, 14}));
  EXPECT_EQ(bar->FirstArrow()->Direction(), 2);
  EXPECT_EQ(bar->SecondArrow()->Direction(), 4);
  EXPECT_NE(bar->Thumb()->GripUpright(), 0);
  EXPECT_EQ(bar->TrackLength(), 70);
  EXPECT_EQ(bar->MaxThumbOffset(), 50);
  EXPECT_EQ(bar->MoveThumb(60), 1);
  EXPECT_EQ(bar->ThumbOffset(), 50);
  EXPECT_EQ(Placed(bar->Thumb()).x, 65);

  ASSERT_EQ(bar->Layout(0, 5, 6, 14, 100, 3), 1);  // a thumb of at least 7
  EXPECT_EQ(Placed(bar->FirstArrow()), (Rect{0, 0, 14, 15}));
  EXPECT_EQ(Placed(bar->SecondArrow()), (Rect{0, 85, 14, 15}));
  EXPECT_EQ(Placed(bar->Thumb()), (Rect{0, 15, 14, 7}));
  EXPECT_EQ(bar->FirstArrow()->Direction(), 1);
  EXPECT_EQ(bar->SecondArrow()->Direction(), 8);
  EXPECT_EQ(bar->Thumb()->GripUpright(), 0);
  EXPECT_EQ(bar->ThumbOffset(), 0);
}

TEST_F(ScrollBarTest, VerticalBarAsPixels) {
  auto bar = MakeBar();
  // Track 30, page half the range: a thumb of 16 at position 50 -> pixel 15
  // (the thumb is clamped to offset 14).
  ASSERT_EQ(bar->SetRange(0, 20, 20, 15, 60, 100, 50, 50), 1);
  Flush();
  EXPECT_EQ(bar->ThumbLength(), 16);
  EXPECT_EQ(bar->ThumbOffset(), 14);
  auto up = LoadBuiltin(BuiltinImage::kArrowUp);
  auto down = LoadBuiltin(BuiltinImage::kArrowDown);
  // Arrows: 15 x 15, light outside, the picture at (2, 2).
  const std::string upArrow = PictureMap(20, 20, 15, 15, up.get(), 2, 2);
  const std::string downArrow = PictureMap(20, 65, 15, 15, down.get(), 2, 2);
  const char* arrow =
      "\n"
      "FFFFFFFFFFFFFFD\n"
      "FLLLLLLLLLLLLSD\n"
      "FLppppppppppFSD\n"
      "FLppppppppppFSD\n"
      "FLppppppppppFSD\n"
      "FLppppppppppFSD\n"
      "FLppppppppppFSD\n"
      "FLppppppppppFSD\n"
      "FLppppppppppFSD\n"
      "FLppppppppppFSD\n"
      "FLppppppppppFSD\n"
      "FLppppppppppFSD\n"
      "FLFFFFFFFFFFFSD\n"
      "FLSSSSSSSSSSSSD\n"
      "FDDDDDDDDDDDDDD";
  EXPECT_EQ(upArrow, arrow);
  EXPECT_EQ(downArrow, arrow);
  // The track (scroll-bar colour) above and below the thumb.
  EXPECT_EQ(Map(20, 35, 15, 30, Legend()),
            "\n"
            "BBBBBBBBBBBBBBB\n"
            "BBBBBBBBBBBBBBB\n"
            "BBBBBBBBBBBBBBB\n"
            "BBBBBBBBBBBBBBB\n"
            "BBBBBBBBBBBBBBB\n"
            "BBBBBBBBBBBBBBB\n"
            "BBBBBBBBBBBBBBB\n"
            "BBBBBBBBBBBBBBB\n"
            "BBBBBBBBBBBBBBB\n"
            "BBBBBBBBBBBBBBB\n"
            "BBBBBBBBBBBBBBB\n"
            "BBBBBBBBBBBBBBB\n"
            "BBBBBBBBBBBBBBB\n"
            "BBBBBBBBBBBBBBB\n"
            "FFFFFFFFFFFFFFD\n"
            "FLLLLLLLLLLLLSD\n"
            "FLFFFFFFFFFFFSD\n"
            "FLFFFFFFFFFFFSD\n"
            "FLFFFFFFFFFFFSD\n"
            "FLFFFFFFFFFFFSD\n"
            "FLFFFFFFFFFFFSD\n"
            "FLFFFFFFFFFFFSD\n"
            "FLFFFFFFFFFFFSD\n"
            "FLFFFFFFFFFFFSD\n"
            "FLFFFFFFFFFFFSD\n"
            "FLFFFFFFFFFFFSD\n"
            "FLFFFFFFFFFFFSD\n"
            "FLFFFFFFFFFFFSD\n"
            "FLSSSSSSSSSSSSD\n"
            "FDDDDDDDDDDDDDD");
}

TEST_F(ScrollBarTest, FlatLookFramesTheTrack) {
  auto bar =
      std::make_unique<GCBaseScrollBar>(10, 10, 10, 10, owner_.get(), 0, GControl::kLookFlat);
  ASSERT_EQ(App().CreateWindow(bar.get()), 1);
  // Without parts: the bar alone.
  ASSERT_EQ(bar->SetBounds(10, 10, 6, 5), 1);
  bar->Invalidate(TRUE);
  bar->Update();
  Flush();
  EXPECT_EQ(Map(10, 10, 6, 5, Legend()),
            "\n"
            "TTTTTT\n"
            "TWWWWT\n"
            "TWWWWT\n"
            "TWWWWT\n"
            "TTTTTT");
}

TEST_F(ScrollBarTest, ArrowsAndTrackPostTheirNotifications) {
  auto bar = MakeBar();
  ASSERT_EQ(bar->SetRange(0, 10, 10, 16, 100, 100, 45, 10), 1);
  Deliver();
  owner_->notes.clear();
  // Arrow clicks: posted, so nothing has arrived when the callback returns.
  EXPECT_EQ(bar->ArrowClicked(0, 8), 1);
  EXPECT_TRUE(owner_->notes.empty());
  Deliver();
  EXPECT_EQ(owner_->notes, (std::vector<Note>{{GM_PIXELSCROLL, 8, 16}}));
  owner_->notes.clear();
  // Taps on the arrows and on the track through the stylus. The thumb is at
  // y 10 + 15 + 31 = 56 of the owner, 8 pixels long.
  Down(15, 12);
  Up(15, 12);  // first arrow
  Down(15, 105);
  Up(15, 105);  // second arrow
  Down(15, 40);
  Up(15, 40);  // track above the thumb
  Down(15, 80);
  Up(15, 80);  // below it
  Down(15, 56);
  Up(15, 56);  // the thumb: a press without a move reports nothing
  EXPECT_EQ(owner_->notes, (std::vector<Note>{{GM_PIXELSCROLL, 1, 16},
                                              {GM_PIXELSCROLL, 8, 16},
                                              {GM_PAGESCROLL, 1, 0},
                                              {GM_PAGESCROLL, 8, 0}}));
  owner_->notes.clear();
  // The track exactly at the thumb's leading edge pages down.
  EXPECT_EQ(bar->OnLButtonDown(0, MAKELPARAM(3, 15 + 31)), 1);
  EXPECT_EQ(bar->OnLButtonDown(0, MAKELPARAM(3, 15 + 30)), 1);
  Deliver();
  EXPECT_EQ(owner_->notes, (std::vector<Note>{{GM_PAGESCROLL, 8, 0}, {GM_PAGESCROLL, 1, 0}}));
  owner_->notes.clear();
  bar->SetStep(3);
  EXPECT_EQ(bar->ArrowClicked(0, 1), 1);
  Deliver();
  EXPECT_EQ(owner_->notes, (std::vector<Note>{{GM_PIXELSCROLL, 1, 3}}));
}

TEST_F(ScrollBarTest, HorizontalTrackTapsPageLeftAndRight) {
  auto bar = MakeBar();
  ASSERT_EQ(bar->SetRange(-1, 10, 10, 100, 16, 100, 0, 10), 1);
  EXPECT_EQ(bar->OnLButtonDown(0, MAKELPARAM(50, 3)), 1);
  EXPECT_EQ(bar->OnLButtonDown(0, MAKELPARAM(14, 3)), 1);
  EXPECT_EQ(bar->ArrowClicked(0, 4), 1);
  Deliver();
  EXPECT_EQ(
      owner_->notes,
      (std::vector<Note>{{GM_PAGESCROLL, 4, 0}, {GM_PAGESCROLL, 2, 0}, {GM_PIXELSCROLL, 4, 16}}));
}

TEST_F(ScrollBarTest, ArrowClicksBeforeSetRangeAskForOne) {
  auto bar = MakeBar<GCBaseScrollBar>();
  EXPECT_EQ(bar->ArrowClicked(0, 8), 1);
  auto model = MakeBar();
  EXPECT_EQ(model->ArrowClicked(0, 1), 1);
  Deliver();
  EXPECT_EQ(owner_->notes, (std::vector<Note>{{GM_PIXELSCROLL, 8, 1}, {GM_PIXELSCROLL, 1, 1}}));
}

TEST_F(ScrollBarTest, DraggingTheThumbSendsAtOnce) {
  auto bar = MakeBar();
  ASSERT_EQ(bar->SetRange(0, 10, 10, 16, 100, 100, 0, 10), 1);
  Flush();
  owner_->notes.clear();
  // The drag callback sends: the owner has the message when it returns.
  EXPECT_EQ(bar->ThumbDragged(0, 0, 8), 1);
  EXPECT_EQ(owner_->notes, (std::vector<Note>{{GM_PIXELSCROLL, 8, 10}}));
  owner_->notes.clear();
  // Through the stylus: take the thumb at (5, 3) and move 8 pixels down.
  Down(15, 10 + 15 + 3);
  MoveTo(15, 10 + 15 + 3 + 8);
  EXPECT_EQ(owner_->notes, (std::vector<Note>{{GM_PIXELSCROLL, 8, 10}}));
  // Back up by 16 pixels: past the start asks for one pixel more than there is.
  MoveTo(15, 10 + 15 + 3 - 8);
  Up(15, 10 + 15 + 3 - 8);
  ASSERT_EQ(owner_->notes.size(), 2u);
  EXPECT_EQ(owner_->notes[1], (Note{GM_PIXELSCROLL, 1, 1}));  // 10 x 1 / 8 rounds to 1
  // Sideways moves of a vertical thumb report nothing.
  owner_->notes.clear();
  EXPECT_EQ(bar->ThumbDragged(0, 5, 0), 1);
  EXPECT_TRUE(owner_->notes.empty());
}

TEST_F(ScrollBarTest, OwnerThatFollowsMovesTheThumb) {
  auto bar = MakeBar();
  owner_->follow = bar.get();
  ASSERT_EQ(bar->SetRange(0, 10, 10, 16, 100, 100, 0, 10), 1);
  Flush();
  Down(15, 10 + 15 + 3);
  MoveTo(15, 10 + 15 + 3 + 8);
  // 8 pixels are 10 units; position 10 is pixel 7.
  EXPECT_EQ(bar->GetPosition(), 10);
  EXPECT_EQ(bar->ThumbOffset(), 7);
  // The next move is measured from the same grip point on the moved thumb:
  // 9 more pixels, 11 units.
  MoveTo(15, 10 + 15 + 3 + 16);
  EXPECT_EQ(bar->GetPosition(), 21);
  EXPECT_EQ(bar->ThumbOffset(), 14);
  // Far beyond the end: the position stops at range - page.
  MoveTo(15, 200);
  MoveTo(15, 210);
  Up(15, 210);
  EXPECT_EQ(bar->GetPosition(), 90);
  EXPECT_EQ(bar->ThumbOffset(), 62);
  owner_->follow = nullptr;
}

TEST_F(ScrollBarTest, BaseBarDragsInPixels) {
  auto bar = MakeBar<GCBaseScrollBar>();
  ASSERT_EQ(bar->Layout(0, 10, 10, 16, 100, 10), 1);
  EXPECT_EQ(bar->ThumbDragged(0, 0, 7), 1);
  // Beyond the end: the remaining 60 pixels and one more.
  EXPECT_EQ(bar->ThumbDragged(0, 0, 200), 1);
  EXPECT_EQ(owner_->notes, (std::vector<Note>{{GM_PIXELSCROLL, 8, 7}, {GM_PIXELSCROLL, 8, 61}}));
}

TEST_F(ScrollBarTest, WithoutAnOwnerNothingIsPostedOrSent) {
  auto bar = MakeBar();
  ASSERT_EQ(bar->SetRange(0, 10, 10, 16, 100, 100, 0, 10), 1);
  bar->SetScrollTarget(nullptr);
  EXPECT_EQ(bar->ArrowClicked(0, 8), kStatusInvalid);
  EXPECT_EQ(bar->ThumbDragged(0, 0, 8), kStatusInvalid);
  EXPECT_EQ(bar->OnLButtonDown(0, MAKELPARAM(3, 80)), kStatusInvalid);
  Down(15, 12);
  Up(15, 12);
  Deliver();
  EXPECT_TRUE(owner_->notes.empty());
}

}  // namespace
