// The window base: accelerators through the loops, disabled input, placing,
// painting while a draw is in progress, the drawing helpers as pixel maps,
// and the window's life from creation to deletion.
#include <gtest/gtest.h>

#include <memory>

#include "tests/toolkit/support/probe_window.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"
#include "toolkit/window.h"

namespace {

using tktest::Delivery;
using tktest::kPing;
using tktest::ProbeWindow;

// Counts the calls of an accelerator's callback. The callbacks hold its address, so the tests
// declare counters before the windows, which are then destroyed first.
struct Counter {
  int Hit() {
    ++hits;
    return 1;
  }
  int hits = 0;
};

// A probe that runs a modal loop until it gets kPing.
class ModalProbe : public ProbeWindow {
 public:
  using ProbeWindow::ProbeWindow;
  int IsModal() override { return -1; }
  // The modal loop asks this to learn whether to go on; a test ends the loop by clearing the flag.
  int IsModalLoopRunning() override { return running ? 1 : 0; }
  bool running = true;
};

class WindowTest : public tktest::ToolkitTest {
 protected:
  // The caller owns the window. A child is also owned by its parent, which would delete it too, so
  // a test must declare the child after the parent: locals are destroyed in reverse order, and the
  // parent forgets a child that goes first.
  std::unique_ptr<ProbeWindow> Probe(const char* name, GWindow* parent = nullptr,
                                     Rect r = Rect{10, 40, 100, 100}) {
    auto w = std::make_unique<ProbeWindow>(name, &log_, parent, r);
    EXPECT_EQ(App().CreateWindow(w.get()), 1);
    return w;
  }
  // Shared by the windows of a test, which keep a pointer to it. As a fixture member it outlives
  // windows that are local to the test body.
  std::vector<Delivery> log_;
};

struct KeyCase {
  // Becomes part of the test's name, so it must be unique in the suite and made of letters, digits
  // and underscores.
  const char* name;
  std::vector<int> modifiers;  // held while P is pressed
  int control, alt, shift;     // accelerator hits expected
  int charsInRun;              // WM_CHAR reaching the window in the main loop
  int charsInModal;            // ... in a modal loop
};

class AcceleratorKeys : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

// Presses the case's keys through the idle script of the given loop.
TEST_P(AcceleratorKeys, ModifierStatesPickThePair) {
  const KeyCase& c = GetParam();
  // Each case runs once in the main loop and once in a modal loop, with new counters and windows,
  // so no hits carry over.
  for (int modal = 0; modal < 2; ++modal) {
    Counter control, alt, shift;
    auto main = Probe("main");
    ModalProbe dialog("dialog", &log_, nullptr, Rect{20, 60, 100, 100},
                      WS_POPUP);  // shown by the modal loop
    ASSERT_EQ(App().CreateWindow(&dialog), 1);
    ProbeWindow* target = modal ? static_cast<ProbeWindow*>(&dialog) : main.get();
    target->AddAccelerator({VK_CONTROL, 'P'}, GCallback::Of<&Counter::Hit>(&control));
    target->AddAccelerator({VK_MENU, 'P'}, GCallback::Of<&Counter::Hit>(&alt));
    target->AddAccelerator({VK_SHIFT, 'P'}, GCallback::Of<&Counter::Hit>(&shift));
    // Messages left from creating the windows are handled and dropped from the log before the keys
    // are pressed.
    Flush();
    log_.clear();
    // Both steps are queued before the loop starts, because Run and RunModal do not return until
    // the second step ends them. The focus is set inside the step since the dialog is not shown
    // before its loop runs.
    Host().AddStep([&] {
      SetFocus(target->Handle());
      for (int m : c.modifiers) Host().KeyDown(m);
      // The press lies between the modifiers' downs and ups, so the whole set is held when P
      // arrives.
      Host().Key('P', u"p");
      for (int m : c.modifiers) Host().KeyUp(m);
    });
    Host().AddStep([&] {
      if (modal) {
        // The flag is cleared before the message is posted, so the loop finds it cleared once the
        // ping has been handled.
        dialog.running = false;
        PostMessageW(dialog.Handle(), kPing, 0, 0);
      } else {
        PostQuitMessage(0);
      }
    });
    if (modal) {
      EXPECT_EQ(App().RunModal(&dialog), 1);
    } else {
      EXPECT_EQ(App().Run(), 0);
    }
    EXPECT_EQ(control.hits, c.control) << (modal ? "modal" : "main");
    EXPECT_EQ(alt.hits, c.alt) << (modal ? "modal" : "main");
    EXPECT_EQ(shift.hits, c.shift) << (modal ? "modal" : "main");
    // For ShiftP the shift counter is 1 in both loops, but the character count differs: 0 in the
    // main loop, where the accelerator takes the key, and 1 in the modal loop, where WM_CHAR still
    // reaches the window.
    EXPECT_EQ(target->Count(WM_CHAR), modal ? c.charsInModal : c.charsInRun)
        << (modal ? "modal" : "main");
    App().DestroyWindow(&dialog);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Toolkit, AcceleratorKeys,
    ::testing::Values(
        // Control wins over Shift, Alt over both; a plain key matches nothing
        // and types its character. The main loop translates no accelerator
        // key; the modal loop translates before it dispatches.
        KeyCase{"CtrlShiftP", {VK_CONTROL, VK_SHIFT}, 1, 0, 0, 0, 1},
        // With Alt down the key is a system key: its character is WM_SYSCHAR.
        KeyCase{"AltCtrlP", {VK_MENU, VK_CONTROL}, 0, 1, 0, 0, 0},
        KeyCase{"ShiftP", {VK_SHIFT}, 0, 0, 1, 0, 1},
        KeyCase{"PlainP", {}, 0, 0, 0, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ChildForwardsAPairItLacksToItsParent) {
  Counter open;
  auto main = Probe("main", nullptr, Rect{0, 26, 240, 294});
  auto child = Probe("child", main.get(), Rect{10, 10, 50, 50});
  main->AddAccelerator({VK_CONTROL, 'O'}, GCallback::Of<&Counter::Hit>(&open));
  // FindAccelerator looks in the window itself and answers -1 for a missing pair, while the chain
  // search goes on to the parent and answers 1. IsAcceleratorFree also looks at one window: the
  // pair is free in the child although the parent holds it.
  EXPECT_EQ(child->FindAccelerator({VK_CONTROL, 'O'}), -1);
  EXPECT_EQ(child->FindAcceleratorInChain({VK_CONTROL, 'O'}), 1);
  EXPECT_EQ(child->FindAcceleratorInChain({VK_CONTROL, 'X'}), kStatusInvalid);
  EXPECT_EQ(child->IsAcceleratorFree({VK_CONTROL, 'O'}), 1);
  EXPECT_EQ(main->IsAcceleratorFree({VK_CONTROL, 'O'}), kStatusInvalid);
  Flush();
  log_.clear();
  Host().AddStep([&] {
    // The focus is on the child, so Control+O arrives at a window that lacks the pair and has to
    // be passed up to main.
    child->SetFocus();
    Host().KeyDown(VK_CONTROL);
    Host().Key('O', u"o");
    Host().KeyUp(VK_CONTROL);
    Host().Key('Z', u"z");
  });
  Host().AddStep([] { PostQuitMessage(0); });
  App().Run();
  EXPECT_EQ(open.hits, 1);
  // Control and Z walked the map; O was the accelerator.
  std::vector<WPARAM> keys, chars;
  // Both windows write to this log, so an O that reached the map of either one would show up here.
  for (const Delivery& d : log_) {
    if (d.message == WM_KEYDOWN) keys.push_back(d.wparam);
    if (d.message == WM_CHAR) chars.push_back(d.wparam);
  }
  EXPECT_EQ(keys, (std::vector<WPARAM>{VK_CONTROL, 'Z'}));
  EXPECT_EQ(chars, (std::vector<WPARAM>{u'z'}));
}

TEST_F(WindowTest, SecondAcceleratorOfAPairIsRefused) {
  Counter first, second;
  auto w = Probe("w");
  EXPECT_EQ(w->AddAccelerator({VK_CONTROL, 'A'}, GCallback::Of<&Counter::Hit>(&first)), 1);
  // The refused callback does not replace the first one: running the pair later hits first and
  // never second.
  EXPECT_EQ(w->AddAccelerator({VK_CONTROL, 'A'}, GCallback::Of<&Counter::Hit>(&second)), 0);
  // Adds Shift+A to Shift+T. Shift+A does not clash with Control+A, because the modifier is part
  // of the pair; together they make 21.
  for (int k = 0; k < 20; ++k)  // past the first capacity
    EXPECT_EQ(w->AddAccelerator({VK_SHIFT, 'A' + k}, GCallback()), 1);
  EXPECT_EQ(w->AcceleratorCount(), 21);
  // Mind the signs: RunAccelerator answers -1 for a pair it found and 0 for none, while
  // FindAccelerator uses -1 for not found.
  EXPECT_EQ(w->RunAccelerator({VK_CONTROL, 'A'}), -1);
  EXPECT_EQ(w->RunAccelerator({VK_SHIFT, 'A'}), -1);  // found, nothing to call
  EXPECT_EQ(w->RunAccelerator({VK_MENU, 'A'}), 0);
  EXPECT_EQ(first.hits, 1);
  EXPECT_EQ(second.hits, 0);
  EXPECT_EQ(w->ClearAccelerators(), 1);
  EXPECT_EQ(w->FindAccelerator({VK_CONTROL, 'A'}), -1);
}

TEST_F(WindowTest, DisabledInputSwallowsAllButPaintEraseAndActivation) {
  Counter hits;
  auto w = Probe("w");
  // Without this the probe would not log WM_ACTIVATE, and the count further down would stay 0.
  w->recordActivation = true;
  w->AddAccelerator({VK_CONTROL, 'P'}, GCallback::Of<&Counter::Hit>(&hits));
  Flush();
  log_.clear();
  EXPECT_EQ(w->EnableInput(0), 1);
  EXPECT_EQ(w->IsInputEnabled(), 0);
  // A swallowed message answers 1, just as a handled ping does, so the answers alone prove
  // nothing; the empty log and the zero hits do.
  EXPECT_EQ(dispatcher_->Dispatch(w->Handle(), WM_LBUTTONDOWN, 0, 0), 1);
  EXPECT_EQ(dispatcher_->Dispatch(w->Handle(), WM_KEYDOWN, 'Q', 0), 1);
  EXPECT_EQ(dispatcher_->Dispatch(w->Handle(), kPing, 0, 0), 1);
  // Control is held down through the host, so the P that follows would match the window's
  // accelerator if input were enabled.
  Host().KeyDown(VK_CONTROL);
  Flush();
  EXPECT_EQ(dispatcher_->Dispatch(w->Handle(), WM_KEYDOWN, 'P', 0), 1);
  Host().KeyUp(VK_CONTROL);
  Flush();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(hits.hits, 0);
  const int paints = w->paints, erases = w->erases;
  // TRUE asks for the background to be erased as well, so both counters must rise by exactly one.
  w->Invalidate(TRUE);
  Flush();
  EXPECT_EQ(w->paints, paints + 1);
  EXPECT_EQ(w->erases, erases + 1);
  // Answer 0 is the probe's own OnActivate, which shows that the message passed the disabled state
  // and reached the handler.
  EXPECT_EQ(dispatcher_->Dispatch(w->Handle(), WM_ACTIVATE, WA_ACTIVE, 0), 0);
  EXPECT_EQ(w->Count(WM_ACTIVATE), 1);
  w->EnableInput(1);
  EXPECT_EQ(dispatcher_->Dispatch(w->Handle(), kPing, 0, 0), 1);
  // The ping sent while input was disabled left no entry, so this count is 1 and not 2.
  EXPECT_EQ(w->Count(kPing), 1);
}

// A window size and the corner expected after centring. For 100 x 100, x is (240 - 100) / 2 = 70
// and y is 26 + (294 - 100) / 2 = 123. Odd remainders round down: 1 x 1 gives 239 / 2 = 119 and 26
// + 293 / 2 = 172. At width 241 the x stays 0 instead of going negative.
struct CenterCase {
  int width, height;
  int x, y;
};

TEST_F(WindowTest, CenterInWorkAreaPutsOversizeWindowsAtItsCorner) {
  // The work area is (0, 26) 240 x 294. A window larger than it goes to the
  // area's left or top edge in that direction, below the device's bar: a
  // captioned window (which the platform does not keep inside the work
  // area, as it does popups) as well as a popup.
  const CenterCase cases[] = {
      {100, 100, 70, 123}, {240, 294, 0, 26}, {241, 100, 0, 123},
      {100, 295, 70, 26},  {300, 400, 0, 26}, {1, 1, 119, 172},
  };
  for (DWORD style : {DWORD(WS_POPUP | WS_VISIBLE), DWORD(WS_CAPTION | WS_SYSMENU | WS_VISIBLE)}) {
    for (const CenterCase& c : cases) {
      ProbeWindow w("w", &log_, nullptr, Rect{5, 30, c.width, c.height}, style);
      ASSERT_EQ(App().CreateWindow(&w), 1);
      EXPECT_EQ(w.CenterInWorkArea(), 1);
      Rect b;
      ASSERT_EQ(w.GetBounds(&b), 1);
      EXPECT_EQ(b.x, c.x) << c.width << "x" << c.height << " style " << style;
      EXPECT_EQ(b.y, c.y) << c.width << "x" << c.height << " style " << style;
      EXPECT_EQ(b.width, c.width);
      App().DestroyWindow(&w);
    }
  }
  Rect area;
  ASSERT_EQ(GWindow::GetWorkArea(&area), 1);
  EXPECT_EQ(area, (Rect{0, 26, 240, 294}));
  EXPECT_EQ(GWindow::GetWorkArea(nullptr), kStatusInvalid);
}

TEST_F(WindowTest, GeometryWrappersAnswerThePlatform) {
  auto parent = Probe("parent", nullptr, Rect{0, 26, 200, 200});
  auto child = Probe("child", parent.get(), Rect{10, 10, 40, 30});
  Rect r;
  EXPECT_EQ(child->GetClientRect(&r), 1);
  // The client rectangle starts at its own origin, and this borderless child has the same size
  // inside as outside.
  EXPECT_EQ(r, (Rect{0, 0, 40, 30}));
  EXPECT_EQ(child->GetBounds(&r), 1);
  // GetBounds answers in screen coordinates: the parent's top is at 26, so the child's y of 10
  // becomes 36. SetBounds takes parent coordinates, so 20 reads back as 46.
  EXPECT_EQ(r, (Rect{10, 36, 40, 30}));
  EXPECT_EQ(child->GetClientRect(nullptr), kStatusInvalid);
  EXPECT_EQ(child->GetBounds(nullptr), kStatusInvalid);
  EXPECT_EQ(child->SetBounds(20, 20, 50, 40), 1);
  EXPECT_EQ(child->GetBounds(&r), 1);
  EXPECT_EQ(r, (Rect{20, 46, 50, 40}));
  EXPECT_EQ(child->Move(5, 6, 30, 20), 1);
  EXPECT_EQ(child->GetCreationRect(&r), 1);
  // The creation rectangle follows Move and is kept in parent coordinates, so y is 6 here and not
  // 32.
  EXPECT_EQ(r, (Rect{5, 6, 30, 20}));
  EXPECT_EQ(child->Resize(33, 22), 1);
  EXPECT_EQ(child->GetBounds(&r), 1);
  // Resize keeps the position set by Move: x 5, and y 6 + 26 = 32.
  EXPECT_EQ(r, (Rect{5, 32, 33, 22}));
  Point p(1, 2);
  EXPECT_EQ(child->ClientToScreen(&p), 1);
  // The child's client origin is at (5, 32) on the screen, so (1, 2) becomes (6, 34). Mapped to
  // the parent below, the offset is the child's place in it, (5, 6), which gives (6, 8).
  EXPECT_EQ(p, Point(6, 34));
  EXPECT_EQ(child->ScreenToClient(&p), 1);
  EXPECT_EQ(p, Point(1, 2));
  Point q(1, 2);
  EXPECT_EQ(parent->MapPointFrom(child.get(), &q), 1);
  EXPECT_EQ(q, Point(6, 8));
  EXPECT_EQ(parent->MapPointFrom(nullptr, &q), kStatusInvalid);
  // The platform's answer, not always 1: a window without a platform window.
  ProbeWindow unmade("unmade", &log_, nullptr, Rect{0, 0, 10, 10});
  EXPECT_EQ(unmade.MoveWithinParent(3, 4), 0);
  EXPECT_EQ(child->MoveWithinParent(0, 0), 1);
  EXPECT_EQ(child->GetParentHandle(), parent->Handle());
}

TEST_F(WindowTest, PaintNowOnAWindowThatIsDrawingAnswersZero) {
  auto w = Probe("w");
  Flush();
  const int paints = w->paints;
  // The paint happens inside the Send: the counter has risen without a Flush.
  EXPECT_EQ(dispatcher_->Send(w.get(), GM_PAINTNOW, 0, 0), 1);
  EXPECT_EQ(w->paints, paints + 1);
  ASSERT_EQ(w->AcquireDC(), 1);
  // Acquiring does not nest. The second call is refused and takes nothing, so the single ReleaseDC
  // below balances the pair.
  EXPECT_EQ(w->AcquireDC(), 0);
  // While the device context is held, a paint request is turned down and Paint is not called.
  EXPECT_EQ(dispatcher_->Send(w.get(), GM_PAINTNOW, 0, 0), 0);
  EXPECT_EQ(w->paints, paints + 1);
  EXPECT_EQ(w->ReleaseDC(), 1);
}

TEST_F(WindowTest, PaintArrivingDuringADrawIsNeitherLostNorRepeated) {
  auto w = Probe("w");
  Flush();
  const int paints = w->paints;
  ASSERT_EQ(w->AcquireDC(), 1);
  // A loop nested in the draw meets the window's paint.
  w->fill = RGB(0, 128, 0);
  w->Invalidate(FALSE);
  // The platform hands out WM_PAINT as long as the window has an invalid region, so a paint that
  // is put off without care would keep this pump busy; the bound catches that.
  EXPECT_LT(App().PumpMessages(), 10);
  EXPECT_EQ(w->paints, paints);
  // The paint met in the nested pump must not take away the context of the draw under way.
  EXPECT_EQ(w->CurrentDC() != nullptr, true);
  w->ReleaseDC();
  Flush();
  // The postponed paint comes once after the release. The pixel at (50, 80), inside the window,
  // shows that it used the fill set during the draw.
  EXPECT_EQ(w->paints, paints + 1);
  EXPECT_EQ(Host().PixelAt(50, 80), tktest::ScreenColor(RGB(0, 128, 0)));
}

TEST_F(WindowTest, DeletingAWindowDestroysItsPlatformWindow) {
  // A plain pointer, because the delete below is itself what is tested.
  auto* w = new ProbeWindow("w", &log_, nullptr, Rect{10, 40, 50, 50});
  ASSERT_EQ(App().CreateWindow(w), 1);
  HWND handle = w->Handle();
  EXPECT_TRUE(w->IsAlive());
  EXPECT_EQ(dispatcher_->FindTarget(handle), w);
  delete w;
  EXPECT_FALSE(IsWindow(handle));
  // The handle must leave the registry with the object, or a late message would be delivered to
  // freed memory.
  EXPECT_EQ(dispatcher_->FindTarget(handle), nullptr);
  // Messages to the old handle find nothing; a new window gets a new handle.
  EXPECT_EQ(SendMessageW(handle, kPing, 0, 0), 0);
  ProbeWindow next("next", &log_, nullptr, Rect{10, 40, 50, 50});
  ASSERT_EQ(App().CreateWindow(&next), 1);
  EXPECT_NE(next.Handle(), handle);
  // Destroying through the application leaves the object, dead.
  EXPECT_EQ(App().DestroyWindow(&next), 1);
  EXPECT_EQ(next.Handle(), nullptr);
  EXPECT_FALSE(next.IsAlive());
  EXPECT_EQ(App().DestroyWindow(nullptr), kStatusInvalid);
}

// Draws one of the helpers over a background, for the pixel maps.
class DrawingWindow : public GWindow {
 public:
  enum Kind { kBevel, kDotted, kFrame, kFrameWhole, kFocus };
  DrawingWindow(Kind kind) : kind_(kind) {
    // Position (10, 40) and size 8 x 6 are the rectangle that PixelMaps reads, so the columns and
    // rows of a picture are client coordinates.
    SetCreateParams(WS_POPUP | WS_VISIBLE, 0, 0, 10, 40, 8, 6, nullptr, nullptr, nullptr);
  }
  int Paint() override {
    // The background is filled first, so pixels a helper leaves alone show as dots and the focus
    // frame has a known colour to invert.
    DrawingColor()->SetColorRef(kBack);
    Device()->SetFillColor(*DrawingColor());
    Device()->FillRect(Rect{0, 0, 8, 6});
    switch (kind_) {
      case kBevel:
        result = DrawBevel(kLight, kDark, Point(1, 1), Point(6, 4));
        break;
      case kDotted:
        result = DrawDottedFrame(kLight, Point(1, 1), Point(6, 4));
        break;
      case kFrame:
        result = FillFrame(kLight, Rect{0, 0, 8, 6}, Rect{2, 2, 3, 2});
        break;
      case kFrameWhole:
        result = FillFrame(kLight, Rect{1, 1, 6, 4}, Rect{0, 0, 0, 0});
        break;
      case kFocus:
        // Negative sizes run backwards from the corner: x from 6 to 1 and y from 4 to 1.
        result = DrawFocusFrame(Rect{6, 4, -5, -3});
        break;
    }
    return 1;
  }
  static constexpr COLORREF kBack = RGB(200, 200, 200);
  static constexpr COLORREF kLight = RGB(255, 0, 0);
  static constexpr COLORREF kDark = RGB(0, 0, 255);
  // Stays 0 until Paint has run, so the test's check for 1 also shows that the window was painted.
  int result = 0;

 private:
  Kind kind_;
};

struct PictureCase {
  const char* name;
  DrawingWindow::Kind kind;
  const char* picture;
};

class DrawingHelpers : public WindowTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(DrawingHelpers, PixelMaps) {
  DrawingWindow w(GetParam().kind);
  ASSERT_EQ(App().CreateWindow(&w), 1);
  Flush();
  EXPECT_EQ(w.result, 1);
  // The keys are in the screen's byte order, hence ScreenColor. The inverted background is 255 -
  // 200 = 55 in each channel, and a colour not listed here would show as '?'.
  const std::map<std::uint32_t, char> legend = {
      {tktest::ScreenColor(DrawingWindow::kBack), '.'},
      {tktest::ScreenColor(DrawingWindow::kLight), 'L'},
      {tktest::ScreenColor(DrawingWindow::kDark), 'D'},
      {tktest::ScreenColor(RGB(55, 55, 55)), 'x'},  // the focus frame inverts
  };
  EXPECT_EQ("\n" + AsciiMap(10, 40, 8, 6, legend), std::string("\n") + GetParam().picture);
}

// The two points of DrawBevel and DrawDottedFrame are both drawn, so (1, 1) and (6, 4) cover
// columns 1 to 6 and rows 1 to 4. FillFrame takes sizes: the inner {2, 2, 3, 2} leaves columns 2
// to 4 of rows 2 and 3 free, and an empty inner rectangle leaves nothing free. The focus frame
// excludes its right and bottom edges, so it ends at column 5 and row 3.
INSTANTIATE_TEST_SUITE_P(
    Toolkit, DrawingHelpers,
    ::testing::Values(
        // Light on the top and left, dark on the right and bottom; the right
        // edge reaches the bottom row.
        PictureCase{"Bevel", DrawingWindow::kBevel,
                    "........\n"
                    ".LLLLLD.\n"
                    ".L....D.\n"
                    ".L....D.\n"
                    ".LDDDDD.\n"
                    "........"},
        PictureCase{"DottedFrame", DrawingWindow::kDotted,
                    // One on, one off; every edge starts its own pattern.
                    "........\n"
                    ".L.L.LL.\n"
                    ".L......\n"
                    "......L.\n"
                    ".LL.L.L.\n"
                    "........"},
        PictureCase{"FillFrame", DrawingWindow::kFrame,
                    "LLLLLLLL\n"
                    "LLLLLLLL\n"
                    "LL...LLL\n"
                    "LL...LLL\n"
                    "LLLLLLLL\n"
                    "LLLLLLLL"},
        PictureCase{"FillFrameWithoutInner", DrawingWindow::kFrameWhole,
                    "........\n"
                    ".LLLLLL.\n"
                    ".LLLLLL.\n"
                    ".LLLLLL.\n"
                    ".LLLLLL.\n"
                    "........"},
        PictureCase{"FocusFrameTurnedOver", DrawingWindow::kFocus,
                    // Rectangle (1, 1)-(6, 4) after turning over, drawn as
                    // the platform's checkered focus outline.
                    "........\n"
                    ".x.x.x..\n"
                    "........\n"
                    ".x.x.x..\n"
                    "........\n"
                    "........"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, DrawingHelpersNeedTheirColourFirst) {
  ProbeWindow w("w", &log_, nullptr, Rect{10, 40, 20, 20});
  // No drawing colour before the first paint; the dotted frame makes its own.
  EXPECT_EQ(w.DrawBevel(0, 0, Point(0, 0), Point(1, 1)), kStatusInvalid);
  EXPECT_EQ(w.FillFrame(0, Rect{0, 0, 1, 1}, Rect{}), kStatusInvalid);
  // Has to follow the two refusals above, since the colour it makes remains in the window
  // afterwards.
  EXPECT_EQ(w.DrawDottedFrame(0, Point(0, 0), Point(1, 1)), 1);
  EXPECT_NE(w.DrawingColor(), nullptr);
}

TEST_F(WindowTest, SchemeComesFromTheParentOrTheDefault) {
  auto parent = Probe("parent");
  auto child = Probe("child", parent.get(), Rect{1, 1, 5, 5});
  // Compared by address: parent and child both end at the one DefaultScheme object.
  EXPECT_EQ(parent->GetScheme(), &DefaultScheme);
  EXPECT_EQ(child->GetScheme(), &DefaultScheme);
  EXPECT_EQ(child->Create(nullptr), 1);
  EXPECT_EQ(dispatcher_->Send(child.get(), GM_RECREATE, 0, 0), 1);
}

TEST_F(WindowTest, ShowChildListShowsOnlyWindowsTheOwnerShows) {
  auto parent = Probe("parent");
  auto a = Probe("a", parent.get(), Rect{1, 1, 5, 5});
  auto b = Probe("b", parent.get(), Rect{10, 1, 5, 5});
  // Marks a as a window its owner shows and hides; b stays unmarked. ShowChildList then changes a
  // alone, and b keeps the visible state it was created with.
  a->SetShownByOwner(1);
  List<GWindow*> list;
  list.Append(a.get());
  list.Append(b.get());
  EXPECT_EQ(GWindow::ShowChildList(&list, 0), 1);
  EXPECT_FALSE(IsWindowVisible(a->Handle()));
  EXPECT_TRUE(IsWindowVisible(b->Handle()));
  EXPECT_EQ(GWindow::ShowChildList(&list, 1), 1);
  EXPECT_TRUE(IsWindowVisible(a->Handle()));
  EXPECT_EQ(GWindow::ShowChildList(nullptr, 1), kStatusInvalid);
}

TEST_F(WindowTest, FocusWindowIsFoundThroughTheRegistry) {
  auto w = Probe("w");
  EXPECT_EQ(w->SetFocus(), 1);
  EXPECT_EQ(GWindow::GetFocusWindow(), w.get());
  // This is the platform's function, which takes the focus from every window; the lookup then
  // answers null.
  SetFocus(nullptr);
  EXPECT_EQ(GWindow::GetFocusWindow(), nullptr);
}

TEST_F(WindowTest, TitleAndTextAndStatics) {
  ProbeWindow w("w", &log_, nullptr, Rect{10, 40, 50, 50});
  String title(u"First", -1, 0);
  // Set before the platform window exists, the title must be handed over at creation; SetText
  // below changes it on the living window.
  w.SetTitle(title);
  ASSERT_EQ(App().CreateWindow(&w), 1);
  char16_t buffer[16] = {};
  GetWindowTextW(w.Handle(), buffer, 16);
  EXPECT_EQ(std::u16string(buffer), u"First");
  EXPECT_EQ(w.SetText(String(u"Second", -1, 0)), 1);
  GetWindowTextW(w.Handle(), buffer, 16);
  EXPECT_EQ(std::u16string(buffer), u"Second");
  EXPECT_EQ(GWindow::PostDelayed(&w, kPing, 4, 0), 1);
  EXPECT_EQ(GWindow::PostDelayedAfter(&w, kPing, 5, 0, 10), 1);
  EXPECT_EQ(GWindow::SendMessage(&w, kPing, 6, 0), 1);
  // Moves the host's clock to the moment the second ping is due. ProcessQueue then delivers both
  // queued pings, which with the one sent directly makes 3.
  Host().Advance(10);
  dispatcher_->ProcessQueue();
  EXPECT_EQ(w.Count(kPing), 3);
  String name;
  EXPECT_EQ(std::u16string(GWindow().GetClassName(name).Text()), u"_classGWindow");
  EXPECT_EQ(GWindow::MessageBox(String(u"Cap", -1, 0), String(u"Text", -1, 0), &w, MB_OK), IDOK);
  // The announcement may follow the box, because boxes are compared with the expected texts no
  // earlier than TearDown here.
  ExpectMessageBox(u"Text");
}

}  // namespace
