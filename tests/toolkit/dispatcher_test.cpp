// The dispatcher: answers of the window procedure, the delayed queue, the
// broadcast, modal windows and the blocker, redispatch chains, and targets
// that die while messages are on their way.
#include <gtest/gtest.h>

#include <memory>

#include "tests/toolkit/support/probe_window.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/dispatcher.h"

namespace {

using tktest::Delivery;
using tktest::kPing;
using tktest::kPong;
using tktest::ProbeWindow;

// Exercises the dispatcher through each of its ways in: Post with ProcessQueue, Dispatch by
// handle, Send and SendOrBroadcast by target, and the window procedure itself. Probe windows write
// what they receive into the shared log_, and the tests compare its order, wparams and window
// names; a hook on a probe lets a test act in the middle of a delivery. Many tests call Flush and
// clear the log after creating windows, so that only their own messages count. Time moves only as
// far as Host().Advance takes it, which makes due ticks exact.
class DispatcherTest : public tktest::ToolkitTest {
 protected:
  std::unique_ptr<ProbeWindow> Probe(const char* name, GWindow* parent = nullptr,
                                     Rect r = Rect{10, 40, 60, 60}) {
    auto w = std::make_unique<ProbeWindow>(name, &log_, parent, r);
    EXPECT_EQ(App().CreateWindow(w.get()), 1);
    return w;
  }
  // Tests use wparam as a serial number, so the returned list shows both which messages arrived
  // and in what order.
  std::vector<WPARAM> WparamsOf(UINT message) const {
    std::vector<WPARAM> out;
    for (const Delivery& d : log_)
      if (d.message == message) out.push_back(d.wparam);
    return out;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Delivery& d : log_) out.push_back(d.window);
    return out;
  }
  // A fixture member, so it outlives the probes a test body holds, which keep a pointer to it.
  std::vector<Delivery> log_;
};

// A window whose map answers WM_GETTEXTLENGTH with a chosen status, so that
// default processing (the title's length, 3) shows.
class Answering : public GWindow {
  LUMENO_MESSAGE_MAP_CLASS()
 public:
  Answering() {
    SetTitle(String(u"abc", -1, 0));
    SetCreateParams(WS_POPUP | WS_VISIBLE, 0, 0, 0, 30, 20, 20, nullptr, nullptr, nullptr);
  }
  // Reads the field at each call, so one window can go through all the statuses in turn.
  int OnLength(WPARAM, LPARAM) { return answer; }
  int answer = 1;
};
LUMENO_BEGIN_MESSAGE_MAP(Answering, GWindow)
LUMENO_ON_MESSAGE(WM_GETTEXTLENGTH, &Answering::OnLength)
LUMENO_END_MESSAGE_MAP()

struct AnswerCase {
  int status;
  LRESULT returned;
  // The value of the global TranslateFlag after the message. In the table only status 4 leaves it
  // at 0.
  std::int16_t translateFlag;
};

TEST_F(DispatcherTest, WindowProcedureMapsTheAnswers) {
  Answering w;
  ASSERT_EQ(App().CreateWindow(&w), 1);
  // Positive statuses decide the result themselves: 1 gives 0, 2 gives 1, 3 gives -1 and 4 gives
  // 0. Zero and the negative ones fall through to default processing, which answers 3, the length
  // of "abc".
  const AnswerCase cases[] = {
      {1, 0, -1},  {2, 1, -1},  {3, -1, -1}, {4, 0, 0},
      {0, 3, -1},  {-2, 3, -1}, {-4, 3, -1}, {-7, 3, -1},
  };
  for (const AnswerCase& c : cases) {
    w.answer = c.status;
    EXPECT_EQ(SendMessageW(w.Handle(), WM_GETTEXTLENGTH, 0, 0), c.returned) << c.status;
    EXPECT_EQ(TranslateFlag, c.translateFlag) << c.status;
  }
  // A handle the registry does not know, and no dispatcher: default processing.
  dispatcher_->Unregister(w.Handle());
  w.answer = 1;
  EXPECT_EQ(SendMessageW(w.Handle(), WM_GETTEXTLENGTH, 0, 0), 3);
  EXPECT_EQ(dispatcher_->Dispatch(w.Handle(), WM_GETTEXTLENGTH, 0, 0), kStatusNoTarget);
  dispatcher_->Register(w.Handle(), &w);
  // A registered object that is not marked alive counts as dead and gets default processing, so
  // registering alone would not be enough for the last check.
  w.MarkAlive(true);
  // This swaps the global pointer only; the dispatcher object lives on and is put back two lines
  // below.
  SetDispatcher(nullptr);
  EXPECT_EQ(WindowProcedure(w.Handle(), WM_GETTEXTLENGTH, 0, 0), 3);
  SetDispatcher(dispatcher_);
  // The handler still answers 1, which maps to 0. A 3 here would mean that default processing was
  // still in charge.
  EXPECT_EQ(WindowProcedure(w.Handle(), WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(DispatcherTest, DelayedMessagesComeInDueOrder) {
  auto p = Probe("p");
  Flush();
  log_.clear();
  // Messages 1 and 3 share a due tick while 2 is due at once, so the expected order is 2, 1, 3: by
  // due tick first, then by order of posting.
  ASSERT_EQ(dispatcher_->Post(p.get(), kPing, 1, 0, 50), 1);
  ASSERT_EQ(dispatcher_->Post(p.get(), kPing, 2, 0, 0), 1);
  ASSERT_EQ(dispatcher_->Post(p.get(), kPing, 3, 0, 50), 1);
  EXPECT_EQ(dispatcher_->QueuedCount(), 3);
  dispatcher_->ProcessQueue();
  EXPECT_EQ(WparamsOf(kPing), (std::vector<WPARAM>{2}));
  Host().Advance(49);
  dispatcher_->ProcessQueue();
  EXPECT_EQ(WparamsOf(kPing), (std::vector<WPARAM>{2}));
  // At 50 ticks exactly the messages are due; at 49 they were not.
  Host().Advance(1);
  dispatcher_->ProcessQueue();
  EXPECT_EQ(WparamsOf(kPing), (std::vector<WPARAM>{2, 1, 3}));
  EXPECT_EQ(dispatcher_->QueuedCount(), 0);
  for (const Delivery& d : log_) EXPECT_TRUE(d.hadContext);
}

TEST_F(DispatcherTest, TimersOnlyServeTheQueue) {
  auto p = Probe("p");
  Flush();
  log_.clear();
  // The splash's way: a WM_TIMER posted with a delay reaches its target.
  dispatcher_->Post(p.get(), WM_TIMER, 0, 0, 300);
  // Period 100 against a delay of 300: the platform timer gives the queue a chance to run at 100,
  // 200 and 300, and only the last finds the posted message due.
  ASSERT_NE(SetTimer(p->Handle(), 5, 100, nullptr), 0u);
  for (int i = 0; i < 3; ++i) {
    Host().Advance(100);
    Flush();
  }
  // The platform's timer messages ran the queue; none reached the object.
  EXPECT_EQ(p->Count(WM_TIMER), 1);
  ASSERT_EQ(log_.size(), 1u);
  // The posted message carries 0, while a platform timer message would carry its id, 5. This tells
  // which of the two arrived.
  EXPECT_EQ(log_[0].wparam, 0u);
  KillTimer(p->Handle(), 5);
}

TEST_F(DispatcherTest, HandlerPostingWithoutDelayIsServedInTheSamePass) {
  auto p = Probe("p");
  p->hook = [&](ProbeWindow& self, UINT m, WPARAM w, LPARAM) {
    // Message 1 posts 2, and 2 posts 3, where the condition ends the chain. A single ProcessQueue
    // must serve all three, so a handler that always posted without delay would keep that pass
    // going.
    if (m == kPing && w < 3) dispatcher_->Post(&self, kPing, w + 1, 0, 0);
    return 1;
  };
  dispatcher_->Post(p.get(), kPing, 1, 0, 0);
  dispatcher_->ProcessQueue();
  EXPECT_EQ(WparamsOf(kPing), (std::vector<WPARAM>{1, 2, 3}));
}

TEST_F(DispatcherTest, BroadcastReachesEveryWindowWithoutContext) {
  auto a = Probe("a");
  // A child window is registered like any other, so the broadcast is expected to reach it directly
  // as well.
  auto b = Probe("b", a.get(), Rect{2, 2, 10, 10});
  auto c = Probe("c");
  Flush();
  log_.clear();
  dispatcher_->Post(nullptr, kPing, 7, 8, 0);
  dispatcher_->ProcessQueue();
  ASSERT_EQ(log_.size(), 3u);
  for (const Delivery& d : log_) {
    EXPECT_EQ(d.wparam, 7u);
    EXPECT_EQ(d.lparam, 8);
    EXPECT_FALSE(d.hadContext);
  }
  std::vector<std::string> names = Names();
  // The names are sorted because the order in which a broadcast visits the windows is not part of
  // what is checked.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
  // A broadcast that destroys a window on its way skips it.
  log_.clear();
  // The hooks of a and c each destroy the other window, so the test works without knowing which of
  // them is visited first.
  a->hook = [&](ProbeWindow&, UINT, WPARAM, LPARAM) {
    App().DestroyWindow(c.get());
    return 1;
  };
  c->hook = [&](ProbeWindow&, UINT, WPARAM, LPARAM) {
    App().DestroyWindow(a.get());
    return 1;
  };
  EXPECT_EQ(dispatcher_->SendOrBroadcast(nullptr, kPong, 0, 0), 1);
  EXPECT_EQ(log_.size(), 2u);  // b and whichever of a, c came first
}

TEST_F(DispatcherTest, BroadcastToNoWindowAnswersOne) {
  EXPECT_EQ(dispatcher_->RegisteredCount(), 0);
  EXPECT_EQ(dispatcher_->SendOrBroadcast(nullptr, kPing, 0, 0), 1);
  // Null means everyone only to SendOrBroadcast and Post; Send treats it as no target and answers
  // 0.
  EXPECT_EQ(dispatcher_->Send(nullptr, kPing, 0, 0), 0);
}

struct ModalCase {
  const char* what;
  int window;  // 0 main, 1 dialog, 2 dialog's child
  UINT message;
  WPARAM wparam;
  int answer;
  // Needed beside the answer, because a swallowed message and a handled one can both answer 1.
  bool delivered;
};

TEST_F(DispatcherTest, ModalWindowKeepsOthersOut) {
  auto main = Probe("main", nullptr, Rect{0, 26, 240, 294});
  auto dialog = Probe("dialog", nullptr, Rect{20, 60, 200, 150});
  auto child = Probe("child", dialog.get(), Rect{10, 10, 50, 20});
  Flush();
  ASSERT_EQ(App().ModalStack()->Push(dialog->Handle()), 1);
  ProbeWindow* windows[] = {main.get(), dialog.get(), child.get()};
  for (ProbeWindow* w : windows) w->recordActivation = true;
  // Input and toolkit messages for a window outside the dialog are swallowed with 1, while the
  // dialog's child counts as inside. The timer and the last two activation rows answer 0 and are
  // not delivered either.
  const ModalCase cases[] = {
      {"click on the main window", 0, WM_LBUTTONDOWN, 0, 1, false},
      {"key to the main window", 0, WM_KEYDOWN, 'A', 1, false},
      {"toolkit message to the main window", 0, kPing, 0, 1, false},
      {"timer message never reaches objects", 0, WM_TIMER, 0, 0, false},
      {"click on the dialog", 1, WM_LBUTTONDOWN, 0, 1, true},
      {"click inside the dialog", 2, WM_LBUTTONDOWN, 0, 1, true},
      {"ping inside the dialog", 2, kPing, 0, 1, true},
      {"the dialog's own activation", 1, WM_ACTIVATE, WA_ACTIVE, 0, false},
      {"deactivation anywhere", 0, WM_ACTIVATE, WA_INACTIVE, 0, false},
  };
  for (const ModalCase& c : cases) {
    log_.clear();
    ProbeWindow* w = windows[c.window];
    // Calling Dispatch directly shows its own answer, before the window procedure maps it to a
    // platform result.
    EXPECT_EQ(dispatcher_->Dispatch(w->Handle(), c.message, c.wparam, 0), c.answer) << c.what;
    EXPECT_EQ(!log_.empty(), c.delivered) << c.what;
  }
  // The main window still paints.
  const int paints = main->paints;
  main->Invalidate(FALSE);
  Flush();
  EXPECT_GT(main->paints, paints);
  // Activating the main window activates the dialog again.
  SetActiveWindow(main->Handle());
  EXPECT_EQ(GetActiveWindow(), dialog->Handle());
  // Unlike the deactivation row above, which answers 0, an activation of a window outside the
  // dialog is taken over and answered with 1.
  EXPECT_EQ(dispatcher_->Dispatch(main->Handle(), WM_ACTIVATE, WA_CLICKACTIVE, 0), 1);
  EXPECT_EQ(GetActiveWindow(), dialog->Handle());
  // With the stack empty again, the same ping that was swallowed in the table gets through to the
  // main window.
  App().ModalStack()->Pop();
  log_.clear();
  EXPECT_EQ(dispatcher_->Dispatch(main->Handle(), kPing, 0, 0), 1);
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(DispatcherTest, BlockedMessagesAreSwallowedBeforeAnythingElse) {
  auto dialog = Probe("dialog");
  Flush();
  App().ModalStack()->Push(dialog->Handle());
  ASSERT_EQ(App().BlockMessage(kPing), 1);
  // Blocking the same message twice answers 1 both times but does not count: a single
  // UnblockMessage below lifts it, and a second one is invalid.
  EXPECT_EQ(App().BlockMessage(kPing), 1);
  EXPECT_EQ(App().IsMessageBlocked(kPing), 1);
  log_.clear();
  dispatcher_->Post(dialog.get(), kPong, 1, 0, 0);
  // Swallowed for every window, the modal one too, before the queue runs.
  EXPECT_EQ(dispatcher_->Dispatch(dialog->Handle(), kPing, 0, 0), 1);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(dispatcher_->QueuedCount(), 1);
  // Any other message serves the queue first.
  EXPECT_EQ(dispatcher_->Dispatch(dialog->Handle(), kPong, 2, 0), 1);
  EXPECT_EQ(WparamsOf(kPong), (std::vector<WPARAM>{1, 2}));
  EXPECT_EQ(App().UnblockMessage(kPing), 1);
  EXPECT_EQ(App().UnblockMessage(kPing), kStatusInvalid);
  EXPECT_EQ(App().IsMessageBlocked(kPing), 0);
  EXPECT_EQ(dispatcher_->Dispatch(dialog->Handle(), kPing, 0, 0), 1);
  EXPECT_EQ(dialog->Count(kPing), 1);
  App().ModalStack()->Pop();
}

TEST_F(DispatcherTest, MessageSetAndBlockerRules) {
  GMessageBlocker set;
  EXPECT_EQ(set.IsNonEmpty(), 0);
  EXPECT_EQ(set.Add(5), 1);
  EXPECT_EQ(set.Add(6), 1);
  EXPECT_EQ(set.Add(7), 1);
  EXPECT_EQ(set.IsNonEmpty(), -1);
  // Taking out the middle one of three checks that both neighbours stay in the set.
  EXPECT_EQ(set.Remove(6), 1);
  EXPECT_EQ(set.Contains(5), 1);
  EXPECT_EQ(set.Contains(6), 0);
  EXPECT_EQ(set.Contains(7), 1);
  EXPECT_EQ(set.Remove(5), 1);
  EXPECT_EQ(set.Remove(7), 1);
  EXPECT_EQ(set.IsNonEmpty(), 0);
  for (UINT m : {WM_GETTEXT, WM_PAINT, WM_ERASEBKGND, WM_TIMER, GM_HANDOVER, WM_COPYDATA, WM_CLOSE})
    EXPECT_EQ(set.IsAlwaysDelivered(m), -1) << m;
  for (UINT m : {WM_LBUTTONDOWN, WM_KEYDOWN, WM_ACTIVATE, kPing})
    EXPECT_EQ(set.IsAlwaysDelivered(m), 0) << m;
  GModalWindowStack stack;
  // With an empty stack even null counts as outside, so callers have to ask IsNonEmpty before they
  // hold a message back.
  EXPECT_EQ(stack.IsOutside(nullptr), -1);
  EXPECT_EQ(stack.Pop(), nullptr);
  // Made-up values that stand for no real window; the stack just has to hand them back.
  HWND a = reinterpret_cast<HWND>(std::uintptr_t{0x100});
  HWND b = reinterpret_cast<HWND>(std::uintptr_t{0x200});
  EXPECT_EQ(stack.Push(a), 1);
  EXPECT_EQ(stack.Push(b), 1);
  EXPECT_EQ(stack.Top(), b);
  EXPECT_EQ(stack.IsOutside(b), 0);
  // Only the top window counts: a is still on the stack, yet it is outside while b lies above it.
  EXPECT_EQ(stack.IsOutside(a), -1);
  EXPECT_EQ(stack.Pop(), b);
  EXPECT_EQ(stack.Top(), a);
  EXPECT_EQ(stack.IsNonEmpty(), -1);
  EXPECT_EQ(stack.Pop(), a);
  EXPECT_EQ(stack.Top(), nullptr);
  EXPECT_EQ(stack.IsNonEmpty(), 0);
}

// A chain of forwards: each hook rewrites the context once.
TEST_F(DispatcherTest, RedispatchFollowsTheRewrittenContext) {
  auto a = Probe("a");
  auto b = Probe("b");
  auto c = Probe("c");
  // Indexed by hop and not by window: a forwards to b, b to c, and c back to a, which by then
  // finds hops at 3 and forwards no more.
  ProbeWindow* next[] = {b.get(), c.get(), a.get()};
  int hops = 0;
  auto forward = [&](ProbeWindow& self, UINT m, WPARAM w, LPARAM l) {
    if (hops < 3) {
      self.CurrentContext()->Redirect(next[hops], kPong, w + 1, l);
      ++hops;
    }
    // Only the first delivery is a kPing, so 42 can come only from it. The later ones answer 7,
    // which Send must not return.
    return m == kPing ? 42 : 7;
  };
  a->hook = b->hook = c->hook = forward;
  log_.clear();
  EXPECT_EQ(dispatcher_->Send(a.get(), kPing, 0, 5), 42);  // the first answer
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "a"}));
  EXPECT_EQ(WparamsOf(kPong), (std::vector<WPARAM>{1, 2, 3}));
}

struct StopCase {
  const char* what;
  int kind;  // 0 null target, 1 destroyed window, 2 itself for ever, 3 deleted by the handler
  // Counts the first delivery too, so the cycle expects one more than the limit on redispatches.
  std::size_t deliveries;
};

TEST_F(DispatcherTest, RedispatchStopsAtNullDeadAndCyclicTargets) {
  const StopCase cases[] = {
      {"null target", 0, 1},
      {"destroyed window", 1, 1},
      {"cycle", 2, 1 + Dispatcher::kMaxRedispatch},
      {"target deleted during the delivery", 3, 1},
  };
  for (const StopCase& c : cases) {
    auto a = Probe("a");
    auto b = Probe("b");
    // Only the platform window goes; the object b still exists, so the dispatcher has to notice
    // more than a deleted pointer.
    if (c.kind == 1) App().DestroyWindow(b.get());
    a->hook = [&](ProbeWindow& self, UINT m, WPARAM w, LPARAM l) {
      GMessageTarget* to = c.kind == 0 ? nullptr : c.kind == 2 ? &self : b.get();
      self.CurrentContext()->Redirect(to, kPong, w, l);
      // Deleted after it was named as the next target.
      if (c.kind == 3) b.reset();
      return 1;
    };
    log_.clear();
    EXPECT_EQ(dispatcher_->Send(a.get(), kPing, 0, 0), 1) << c.what;
    EXPECT_EQ(log_.size(), c.deliveries) << c.what;
    for (const Delivery& d : log_) EXPECT_EQ(d.window, "a") << c.what;
  }
}

TEST_F(DispatcherTest, DeletedTargetReceivesNothingQueued) {
  auto keep = Probe("keep");
  auto gone = Probe("gone");
  Flush();
  log_.clear();
  dispatcher_->Post(gone.get(), kPing, 1, 0, 0);
  dispatcher_->Post(keep.get(), kPing, 2, 0, 10);
  dispatcher_->Post(gone.get(), WM_TIMER, 0, 0, 5000);
  dispatcher_->Post(nullptr, kPong, 3, 0, 20);
  // Two of the four entries are for the probe about to be deleted; its destruction must take out
  // just those and leave the broadcast and the other probe's message.
  EXPECT_EQ(dispatcher_->QueuedCount(), 4);
  HWND handle = gone->Handle();
  gone.reset();
  EXPECT_EQ(dispatcher_->QueuedCount(), 2);
  // The object took its platform window and its registration with it.
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(dispatcher_->FindTarget(handle), nullptr);
  // Goes past the 5000 of the removed timer message, so it would show up now if it were still
  // queued.
  Host().Advance(6000);
  dispatcher_->ProcessQueue();
  // One entry is the ping addressed to the probe, the other its share of the broadcast.
  EXPECT_EQ(Names(), (std::vector<std::string>{"keep", "keep"}));
}

TEST_F(DispatcherTest, RegisteredButDeadObjectIsReportedOnceAndGetsDefaultProcessing) {
  auto p = Probe("p");
  Flush();
  log_.clear();
  ExpectMessageBox(u"Dispatcher : Trying to call dead object. skipping...");
  p->MarkAlive(false);
  EXPECT_EQ(dispatcher_->Dispatch(p->Handle(), kPing, 0, 0), kStatusNoTarget);
  EXPECT_EQ(dispatcher_->Dispatch(p->Handle(), kPing, 0, 0), kStatusNoTarget);
  EXPECT_TRUE(log_.empty());
  // Two dispatches to the dead object, but only one message box.
  ASSERT_EQ(Host().MessageBoxLog().size(), 1u);
  EXPECT_EQ(Host().MessageBoxLog()[0].caption, u"Ops! Critical error occured!");
  // Default processing validates its paint: the loop does not spin on it.
  const int paints = p->paints;
  // An area that is never validated makes the platform produce paint messages again and again,
  // which the bound on Flush would catch.
  InvalidateRect(p->Handle(), nullptr, FALSE);
  EXPECT_LT(Flush(), 10);
  RECT pending;
  EXPECT_FALSE(GetUpdateRect(p->Handle(), &pending, FALSE));
  EXPECT_EQ(p->paints, paints);
  p->MarkAlive(true);
}

class WrapDispatcherTest : public DispatcherTest {
 protected:
  // Starts 0x100 ticks before the 32-bit counter wraps to 0.
  DWORD StartTick() override { return 0xFFFFFF00u; }
};

TEST_F(WrapDispatcherTest, DueTicksCompareAcrossTheWrap) {
  auto p = Probe("p");
  Flush();
  log_.clear();
  dispatcher_->Post(p.get(), kPing, 1, 0, 0x180);  // due at 0x80, after the wrap
  // Due at 0xFFFFFF10. At tick 0 that lies 0xF0 ticks in the past, although it is the larger
  // number.
  dispatcher_->Post(p.get(), kPing, 2, 0, 0x10);   // due before the wrap
  Host().Advance(0x100);  // now 0: an unsigned comparison would find 1 due
  dispatcher_->ProcessQueue();
  EXPECT_EQ(WparamsOf(kPing), (std::vector<WPARAM>{2}));
  // Now 0x7F, one tick short of the due tick 0x80.
  Host().Advance(0x7F);
  dispatcher_->ProcessQueue();
  EXPECT_EQ(WparamsOf(kPing), (std::vector<WPARAM>{2}));
  Host().Advance(1);
  dispatcher_->ProcessQueue();
  EXPECT_EQ(WparamsOf(kPing), (std::vector<WPARAM>{2, 1}));
  // The first argument is the current tick, the second the due one. Here 0x10 is 0x20 ticks after
  // 0xFFFFFFF0, and with the arguments exchanged it is as far before.
  EXPECT_TRUE(TickReached(0x10, 0xFFFFFFF0u));
  EXPECT_FALSE(TickReached(0xFFFFFFF0u, 0x10));
}

TEST_F(DispatcherTest, DispatcherDeletedBeforeTheApplication) {
  // Created with new and held by a plain pointer, because the application deletes its main window
  // itself.
  auto* main = new ProbeWindow("main", &log_, nullptr, Rect{0, 26, 100, 100});
  ASSERT_EQ(App().CreateWindow(main), 1);
  ASSERT_EQ(App().SetMainWindow(main), 1);
  HWND handle = main->Handle();
  delete dispatcher_;
  // Cleared so that the fixture is not left with a pointer to the deleted dispatcher; app_ gets
  // the same treatment below.
  dispatcher_ = nullptr;
  EXPECT_EQ(GetDispatcher(), nullptr);
  // Messages now get default processing; deleting the application deletes
  // its main window without reaching the dispatcher.
  EXPECT_EQ(SendMessageW(handle, kPing, 0, 0), 0);
  EXPECT_EQ(main->Count(kPing), 0);
  // The toolkit's own send reports the absent dispatcher with a status, whereas the platform call
  // above falls back to default processing and answers 0.
  EXPECT_EQ(GWindow::SendMessage(main, kPing, 0, 0), kStatusInvalid);
  delete app_;
  app_ = nullptr;
  // The object main is gone by now, so the check relies on the handle saved earlier.
  EXPECT_FALSE(IsWindow(handle));
}

}  // namespace
