// The slider: its layout (thumb places and tick marks), positions set from
// the program (compared before clamping), drags that move whole steps only,
// taps beside the thumb, the keys it takes and the ones it hands on, the
// focus frame and the refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/slider.h"
#include "tests/controls/bars_support.h"
#include "tests/support/test_support.h"

namespace {

using barstest::kParentFill;
using barstest::kParentX;
using barstest::kParentY;

constexpr COLORREF kTicks = RGB(90, 0, 90);  // scheme 17 'K'
constexpr int kX = 10, kY = 10;

// A parent that records the controls that report the focus.
class SliderParent : public tktest::ProbeWindow {
  LUMENO_MESSAGE_MAP_CLASS()

 public:
  using ProbeWindow::ProbeWindow;
  int OnChildActivated(WPARAM, LPARAM control) {
    activated.push_back(reinterpret_cast<GWindow*>(control));
    return 1;
  }
  std::vector<GWindow*> activated;
};

LUMENO_BEGIN_MESSAGE_MAP(SliderParent, tktest::ProbeWindow)
LUMENO_ON_MESSAGE(GM_CHILDACTIVATED, &SliderParent::OnChildActivated)
LUMENO_END_MESSAGE_MAP()

struct Changes {
  int count = 0;
  int OnChange() { return ++count; }
};

class SliderTest : public barstest::BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    if (HasFatalFailure()) return;
    SetColour(scheme_index::kBtnText, kTicks);
    parent_ = std::make_unique<SliderParent>("parent", &log_, nullptr,
                                             Rect{kParentX, kParentY, 240, 294});
    parent_->fill = kParentFill;
    ASSERT_EQ(App().CreateWindow(parent_.get()), 1);
  }
  void TearDown() override {
    slider_.reset();
    parent_.reset();
    BarsTest::TearDown();
  }

  GCSlider* Make(int w = 170, int h = 30, int n = 4) {
    slider_ = std::make_unique<GCSlider>(kX, kY, w, h, parent_.get(), 0, 0);
    EXPECT_EQ(App().CreateWindow(slider_.get()), 1);
    EXPECT_EQ(slider_->CreateThumb(), 1);
    EXPECT_EQ(slider_->SetSteps(kX, kY, w, h, n), 1);
    slider_->SetOnChange(GCallback::Of<&Changes::OnChange>(&changes_));
    Flush();
    return slider_.get();
  }
  // The thumb window's x in the slider.
  int ThumbX() {
    Rect t, s;
    EXPECT_EQ(slider_->Thumb()->GetBounds(&t), 1);
    EXPECT_EQ(slider_->GetBounds(&s), 1);
    return t.x - s.x;
  }
  void Key(int vk) {
    Host().Key(vk);
    Flush();
  }
  std::string SliderMap(int x, int y, int w, int h) {
    return Map(kX + x, kY + y, w, h, Legend({{kTicks, 'K'}}));
  }

  std::vector<tktest::Delivery> log_;
  std::unique_ptr<SliderParent> parent_;
  std::unique_ptr<GCSlider> slider_;
  Changes changes_;
};

TEST_F(SliderTest, FourStepsOn170Pixels) {
  GCSlider* s = Make();
  EXPECT_EQ(s->ThumbWidth(), 10);
  EXPECT_EQ(s->ThumbHeight(), 20);
  EXPECT_EQ(s->Step(), 37);
  EXPECT_EQ(s->Start(), 6);
  EXPECT_EQ(s->MaximumPosition(), 4);
  EXPECT_EQ(s->MaximumThumbPixel(), 160);
  EXPECT_EQ(ThumbX(), 6);
  const int expected[] = {6, 43, 80, 117, 154};
  for (int p = 4; p >= 0; --p) {
    ASSERT_EQ(s->SetPosition(p), 1);
    EXPECT_EQ(s->Position(), p);
    EXPECT_EQ(s->ThumbPixel(), expected[p]) << p;
    EXPECT_EQ(ThumbX(), expected[p]) << p;
  }
  Flush();
  ASSERT_TRUE(Host().SavePng(testsupport::PicturePath("slider_four_steps")));
  // Tick marks from y = thumb height + 2 to height - 2, one per position.
  std::vector<int> ticks;
  for (int x = 0; x < 170; ++x)
    if (At(kX + x, kY + 25) == kTicks) ticks.push_back(x);
  EXPECT_EQ(ticks, (std::vector<int>{11, 48, 85, 122, 159}));
  EXPECT_EQ(At(kX + 11, kY + 22), kTicks);
  EXPECT_EQ(At(kX + 11, kY + 27), kTicks);
  EXPECT_NE(At(kX + 11, kY + 28), kTicks);
  EXPECT_NE(At(kX + 11, kY + 21), kTicks);
}

TEST_F(SliderTest, TheGrooveIsASunkenChannel) {
  GCSlider* s = Make();
  ASSERT_EQ(s->SetPosition(4), 1);
  Flush();
  // From x = start: the outer ring shadow over highlight, the inner ring
  // dark shadow over face, a channel four pixels high at thumb height / 2 - 1.
  EXPECT_EQ(SliderMap(0, 8, 12, 6),
            "\nFFFFFFFFFFFF"
            "\nFFFFFFSSSSSS"
            "\nFFFFFFSDDDDD"
            "\nFFFFFFSDFFFF"
            "\nFFFFFFSLLLLL"
            "\nFFFFFFFFFFFF");
}

TEST_F(SliderTest, SetPositionComparesBeforeClamping) {
  struct Case {
    int from, to;
    int position, calls, thumb;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 6},    // unchanged: nothing
      {0, 7, 4, 1, 154},  // clamped to the maximum, one call
      {4, 4, 4, 0, 154},  // unchanged
      {0, -1, 0, 1, 6},   // below 0: the thumb is placed again and the owner told
      {4, 5, 4, 1, 154},  // past the end likewise
      {2, 3, 3, 1, 117},
  };
  GCSlider* s = Make();
  for (const Case& c : cases) {
    ASSERT_EQ(s->SetPosition(c.from), 1);
    changes_.count = 0;
    EXPECT_EQ(s->SetPosition(c.to), 1);
    EXPECT_EQ(s->Position(), c.position) << c.from << " -> " << c.to;
    EXPECT_EQ(changes_.count, c.calls) << c.from << " -> " << c.to;
    EXPECT_EQ(ThumbX(), c.thumb) << c.from << " -> " << c.to;
  }
  // Stepping left at 0 calls the owner too; an unknown direction does nothing.
  ASSERT_EQ(s->SetPosition(0), 1);
  changes_.count = 0;
  EXPECT_EQ(s->StepBy(2), 1);
  EXPECT_EQ(changes_.count, 1);
  EXPECT_EQ(s->StepBy(3), 1);
  EXPECT_EQ(changes_.count, 1);
  EXPECT_EQ(s->StepBy(4), 1);
  EXPECT_EQ(s->Position(), 1);
}

TEST_F(SliderTest, DragsMoveWholeSteps) {
  GCSlider* s = Make();
  // Take the thumb 5 pixels into it; the pointer's x in the slider below.
  const int y = kParentY + kY + 10;
  auto screenX = [](int x) { return kParentX + kX + x; };
  winhost::InputMouseDown(screenX(11), y);
  Flush();
  ASSERT_TRUE(s->Thumb()->IsDragging());
  struct Move {
    int x;  // pointer in the slider
    int position;
  };
  const Move moves[] = {
      {31, 0},            // 20 pixels: not a whole step
      {48, 1},            // 37 pixels: one position
      {71, 1},            // 23 more from the thumb's new place
      {85, 2}, {11, 1},   // far back: one position per move
      {12, 1},            // 36 from the thumb
      {8, 0},  {-50, 0},  // beyond the end: clamped, nothing left to step
  };
  for (const Move& m : moves) {
    winhost::InputMouseMove(screenX(m.x), y);
    Flush();
    EXPECT_EQ(s->Position(), m.position) << m.x;
  }
  winhost::InputMouseUp(screenX(-50), y);
  Flush();
  EXPECT_FALSE(s->Thumb()->IsDragging());
  EXPECT_EQ(changes_.count, 4);
  EXPECT_EQ(ThumbX(), 6);
}

TEST_F(SliderTest, TapsBesideTheThumbStepAndFocus) {
  GCSlider* s = Make();
  ASSERT_EQ(s->SetPosition(2), 1);  // thumb at 80
  Down(kX + 120, kY + 25);
  Up(kX + 120, kY + 25);
  EXPECT_EQ(s->Position(), 3);
  EXPECT_TRUE(s->HasFocusFlag());
  EXPECT_EQ(GetFocus(), s->Handle());
  EXPECT_EQ(parent_->activated, (std::vector<GWindow*>{s}));
  // The focus frame, dotted in the tick colour.
  EXPECT_EQ(At(kX, kY), kTicks);
  EXPECT_NE(At(kX + 1, kY), kTicks);
  EXPECT_EQ(At(kX + 2, kY), kTicks);
  Down(kX + 20, kY + 25);
  Up(kX + 20, kY + 25);
  EXPECT_EQ(s->Position(), 2);
  // Losing the focus paints the frame out.
  parent_->SetFocus();
  Flush();
  EXPECT_FALSE(s->HasFocusFlag());
  EXPECT_EQ(At(kX, kY), barstest::kFace);
  EXPECT_EQ(At(kX + 2, kY), barstest::kFace);
}

TEST_F(SliderTest, KeysStepOrGoOnToTheParent) {
  GCSlider* s = Make();
  s->SetFocus();
  Flush();
  struct Case {
    int key;
    int position;
  };
  const Case cases[] = {
      {VK_RIGHT, 1}, {VK_NEXT, 2}, {VK_LEFT, 1}, {VK_PRIOR, 0},
      {VK_PRIOR, 0}, {VK_UP, 0},   {VK_DOWN, 0}, {'A', 0},
  };
  for (const Case& c : cases) {
    Key(c.key);
    EXPECT_EQ(s->Position(), c.position) << c.key;
  }
  log_.clear();
  for (int key : {VK_TAB, VK_RETURN, VK_ESCAPE, VK_UP}) Key(key);
  std::vector<WPARAM> handedOn;
  for (const tktest::Delivery& d : log_)
    if (d.message == WM_KEYDOWN) handedOn.push_back(d.wparam);
  EXPECT_EQ(handedOn, (std::vector<WPARAM>{VK_TAB, VK_RETURN, VK_ESCAPE}));
  EXPECT_EQ(s->Position(), 0);
}

TEST_F(SliderTest, RefusalsChangeNothing) {
  GCSlider bare(kX, kY, 170, 30, parent_.get(), 0, 0);
  ASSERT_EQ(App().CreateWindow(&bare), 1);
  // No thumb yet.
  EXPECT_EQ(bare.SetSteps(kX, kY, 170, 30, 4), -7);
  EXPECT_EQ(bare.StepBy(4), -7);
  EXPECT_EQ(bare.SetPosition(2), -7);
  EXPECT_EQ(bare.SetSteps(kX, kY, 0, 30, 4), 0);
  ASSERT_EQ(bare.CreateThumb(), 1);
  ASSERT_NE(bare.Thumb(), nullptr);
  ASSERT_EQ(bare.SetSteps(kX, kY, 170, 30, 4), 1);
  ASSERT_EQ(bare.SetPosition(3), 1);
  struct Case {
    int w, h, n;
  };
  // Zero or negative sizes or maximum, and widths without room for the
  // thumb to travel (thumb width 10: below 11, and below 20).
  const Case bad[] = {{0, 30, 4}, {170, 0, 4}, {170, 30, 0}, {-5, 30, 4}, {10, 30, 1}, {19, 30, 1}};
  for (const Case& c : bad) {
    EXPECT_EQ(bare.SetSteps(50, 50, c.w, c.h, c.n), 0) << c.w << "," << c.h << "," << c.n;
    EXPECT_EQ(bare.Position(), 3);
    EXPECT_EQ(bare.Step(), 37);
    EXPECT_EQ(bare.MaximumPosition(), 4);
    Rect r;
    ASSERT_EQ(bare.GetCreationRect(&r), 1);
    EXPECT_EQ(r.x, kX);
    EXPECT_EQ(r.width, 170);
  }
  // Just wide enough: twice the thumb.
  EXPECT_EQ(bare.SetSteps(kX, kY, 20, 30, 1), 1);
  EXPECT_EQ(bare.Step(), 0);
  EXPECT_EQ(bare.Start(), 5);
  String name;
  EXPECT_EQ(std::u16string(bare.GetClassName(name).Text()), u"_classGCSlider");
}

}  // namespace
