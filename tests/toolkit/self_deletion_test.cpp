// A window that ends itself in its own handler: with the application's
// DeleteLater it goes once the dispatch under way has unwound (also out of a
// nested pump and a modal loop), and a handler that deletes its object
// outright is not followed by writes into the freed object. Run under ASan:
// any use after the free fails the test.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/support/probe_window.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/application.h"
#include "toolkit/dialog.h"

namespace {

using tktest::kPing;
using tktest::kPong;

// A window whose ping handler runs a test's action on it, then goes on
// using its own members, as real handlers do after ending their window.
class Ender : public GWindow {
  LUMENO_MESSAGE_MAP_CLASS()

 public:
  Ender(std::vector<std::string>* log, GWindow* parent = nullptr) : log_(log) {
    SetCreateParams(parent != nullptr ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE, 0, 0, 0, 26,
                    40, 40, parent, nullptr, nullptr);
  }
  ~Ender() override { log_->push_back("deleted"); }

  int OnPing(WPARAM, LPARAM) {
    if (!action) return 1;
    // A copy: the action may delete the object that holds it.
    const std::function<bool(Ender&)> act = action;
    const bool usesItselfAfter = act(*this);
    if (!usesItselfAfter) return 1;
    // Still the object's: its members, its context, a message to itself.
    ++pings;
    log_->push_back("handler done");
    if (CurrentContext() != nullptr) CurrentContext()->Redirect(this, kPong, 0, 0);
    GWindow::PostDelayed(this, kPong, 0, 0);
    return 1;
  }
  int OnPong() {
    log_->push_back("pong");
    return 1;
  }

  // Answers whether the handler may use the object afterwards.
  std::function<bool(Ender&)> action;
  int pings = 0;

 private:
  std::vector<std::string>* log_;
};

LUMENO_BEGIN_MESSAGE_MAP(Ender, GWindow)
LUMENO_ON_MESSAGE(kPing, &Ender::OnPing)
LUMENO_ON_MESSAGE(kPong, &Ender::OnPong)
LUMENO_END_MESSAGE_MAP()

class SelfDeletionTest : public tktest::ToolkitTest {
 protected:
  Ender* Make(GWindow* parent = nullptr) {
    auto* w = new Ender(&log_, parent);
    EXPECT_EQ(App().CreateWindow(w), 1);
    return w;
  }
  std::vector<std::string> log_;
};

TEST_F(SelfDeletionTest, EndingItselfInItsOwnHandler) {
  struct Case {
    const char* name;
    std::function<bool(GApplication&, Ender&)> action;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      // Deleted after the handler, its forwarding and its posted message
      // reach nothing.
      {"DeleteLater",
       [](GApplication& app, Ender& self) {
         EXPECT_EQ(app.DeleteLater(&self), 1);
         EXPECT_EQ(app.DeleteLater(&self), 1);  // asked twice, deleted once
         return true;
       },
       {"handler done", "deleted"}},
      // Deleted outright: the delivery touches nothing after the handler.
      {"delete this",
       [](GApplication&, Ender& self) {
         delete &self;
         return false;
       },
       {"deleted"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    const int registered = dispatcher_->RegisteredCount();
    Ender* w = Make();
    HWND handle = w->Handle();
    w->action = [&](Ender& self) { return c.action(App(), self); };
    SendMessageW(handle, kPing, 0, 0);
    EXPECT_EQ(log_, c.log);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(dispatcher_->RegisteredCount(), registered);
    EXPECT_EQ(dispatcher_->PendingDeletions(), 0);
    EXPECT_EQ(dispatcher_->QueuedCount(), 0);
    // Later messages to the old handle find nothing, and no dead-object box.
    Flush();
    EXPECT_EQ(SendMessageW(handle, kPing, 0, 0), 0);
  }
}

// Asked for inside a pump that a handler runs: the window stays until that
// outer handler has returned.
TEST_F(SelfDeletionTest, ANestedPumpWaitsForTheOuterDispatch) {
  Ender* outer = Make();
  Ender* inner = Make();
  inner->action = [&](Ender& self) {
    App().DeleteLater(&self);
    return true;
  };
  bool innerStoodAfterThePump = false;
  outer->action = [&](Ender&) {
    PostMessageW(inner->Handle(), kPing, 0, 0);
    App().PumpMessages();
    innerStoodAfterThePump = inner->pings == 1;  // read from the living object
    log_.push_back("outer done");
    return false;
  };
  SendMessageW(outer->Handle(), kPing, 0, 0);
  EXPECT_TRUE(innerStoodAfterThePump);
  EXPECT_EQ(log_, (std::vector<std::string>{"handler done", "outer done", "deleted"}));
  DeleteWindow(outer);
}

// A dialog closed by its own button: the modal loop and ShowModal still ask
// it for its result; it goes after ShowModal has answered.
class SelfEndingDialog : public GDialog {
 public:
  explicit SelfEndingDialog(std::vector<std::string>* log)
      : GDialog(10, 40, 120, 60, 0, String(u"Self", -1, 0), 0, 0), log_(log) {}
  ~SelfEndingDialog() override { log_->push_back("dialog deleted"); }
  int OnCommand(WPARAM wparam, LPARAM lparam) override {
    if (GApplication* app = GetApplication()) app->DeleteLater(this);
    return GDialog::OnCommand(wparam, lparam);  // EndOk on IDOK
  }

 private:
  std::vector<std::string>* log_;
};

TEST_F(SelfDeletionTest, ADialogEndedByItsOwnButtonGoesAfterItsModalRun) {
  auto* dialog = new SelfEndingDialog(&log_);
  ASSERT_EQ(App().CreateWindow(dialog), 1);
  HWND handle = dialog->Handle();
  Host().AddStep([&] { PostMessageW(handle, WM_COMMAND, IDOK, 0); });
  const int answer = dialog->ShowModalRestoringFocus();
  EXPECT_EQ(answer, GDialog::kResultOk);
  EXPECT_EQ(log_, (std::vector<std::string>{"dialog deleted"}));
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(App().ModalStack()->IsNonEmpty(), 0);
}

// A window waiting for its deletion that its owner deletes first is not
// deleted twice.
TEST_F(SelfDeletionTest, AnOwnerGoingFirstTakesTheWaitingWindow) {
  Ender* parent = Make();
  Ender* child = Make(parent);
  child->action = [&](Ender& self) {
    App().DeleteLater(&self);
    Ender* going = parent;
    DeleteWindow(going);  // takes the child with it, now
    return false;
  };
  SendMessageW(child->Handle(), kPing, 0, 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"deleted", "deleted"}));
  EXPECT_EQ(dispatcher_->PendingDeletions(), 0);
}

// Outside any dispatch there is nothing to wait for.
TEST_F(SelfDeletionTest, WithNothingUnderWayItGoesAtOnce) {
  Ender* w = Make();
  EXPECT_EQ(dispatcher_->Depth(), 0);
  EXPECT_EQ(App().DeleteLater(w), 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"deleted"}));
  EXPECT_EQ(App().DeleteLater(nullptr), kStatusInvalid);
}

}  // namespace
