// Ownership of windows, one rule: a window owns the windows made in it (a
// top-level window only when adopted), deletes them with itself newest first,
// and forgets one deleted before it; DeleteWindow destroys, deletes and clears
// the pointer. Run under ASan: a window deleted twice, or a stack window
// deleted by an owner, fails the test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/application.h"
#include "toolkit/dialog.h"
#include "toolkit/window.h"

namespace {

// A window that says when it goes; a child when made with a parent.
class Tracked : public GWindow {
 public:
  Tracked(std::string name, std::vector<std::string>* log, GWindow* parent)
      : name_(std::move(name)), log_(log) {
    const DWORD style = parent != nullptr ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
    SetCreateParams(style, 0, 0, 0, 26, 40, 40, parent, nullptr, nullptr);
  }
  ~Tracked() override { log_->push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class OwnershipTest : public tktest::ToolkitTest {
 protected:
  Tracked* Make(const std::string& name, GWindow* parent) {
    auto* w = new Tracked(name, &gone_, parent);
    EXPECT_EQ(App().CreateWindow(w), 1) << name;
    return w;
  }
  std::vector<std::string> gone_;
};

TEST_F(OwnershipTest, WindowsMadeInAWindowGoWithItNewestFirst) {
  const int registered = dispatcher_->RegisteredCount();
  Tracked* root = Make("root", nullptr);
  Tracked* a = Make("a", root);
  Tracked* b = Make("b", root);
  Tracked* c = Make("c", a);
  // A top-level window has no owner until one adopts it.
  Tracked* d = Make("d", nullptr);
  EXPECT_EQ(d->Owner(), nullptr);
  ASSERT_EQ(root->Adopt(d), 1);
  EXPECT_EQ(a->Owner(), root);
  EXPECT_EQ(c->Owner(), a);
  EXPECT_EQ(d->Owner(), root);
  EXPECT_EQ(root->OwnedCount(), 3);
  const std::vector<HWND> handles = {root->Handle(), a->Handle(), b->Handle(), c->Handle(),
                                     d->Handle()};
  DeleteWindow(root);
  EXPECT_EQ(root, nullptr);
  // Each says goodbye before the windows it owns go.
  EXPECT_EQ(gone_, (std::vector<std::string>{"root", "d", "b", "a", "c"}));
  for (HWND h : handles) EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(dispatcher_->RegisteredCount(), registered);
}

TEST_F(OwnershipTest, AWindowDeletedFirstLeavesItsOwner) {
  Tracked* root = Make("root", nullptr);
  Tracked* a = Make("a", root);
  Tracked* b = Make("b", root);
  Tracked* c = Make("c", a);
  DeleteWindow(c);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(a->OwnedCount(), 0);
  DeleteWindow(b);
  EXPECT_EQ(root->OwnedCount(), 1);
  EXPECT_TRUE(root->Owns(a));
  // Nothing is deleted twice: each name once.
  DeleteWindow(root);
  EXPECT_EQ(gone_, (std::vector<std::string>{"c", "b", "root", "a"}));
  Tracked* none = nullptr;
  DeleteWindow(none);  // nothing for null
}

TEST_F(OwnershipTest, AdoptAndDisownRules) {
  Tracked* one = Make("one", nullptr);
  Tracked* two = Make("two", nullptr);
  Tracked* child = Make("child", one);
  struct Case {
    const char* what;
    GWindow* owner;
    GWindow* window;
    int answer;
  };
  const Case refused[] = {
      {"null", one, nullptr, kStatusInvalid},
      {"itself", one, one, kStatusInvalid},
      {"its own owner", child, one, kStatusInvalid},
  };
  for (const Case& c : refused) EXPECT_EQ(c.owner->Adopt(c.window), c.answer) << c.what;
  // Adopting takes the window from its previous owner; twice changes nothing.
  EXPECT_EQ(two->Adopt(child), 1);
  EXPECT_EQ(two->Adopt(child), 1);
  EXPECT_EQ(child->Owner(), two);
  EXPECT_EQ(one->OwnedCount(), 0);
  EXPECT_EQ(two->OwnedCount(), 1);
  // Disowned, it is its maker's: its owner's deletion leaves it.
  EXPECT_EQ(one->Disown(child), kStatusInvalid);
  EXPECT_EQ(two->Disown(child), 1);
  EXPECT_EQ(child->Owner(), nullptr);
  DeleteWindow(two);
  DeleteWindow(one);
  EXPECT_EQ(gone_, (std::vector<std::string>{"two", "one"}));
  DeleteWindow(child);
  EXPECT_EQ(gone_.back(), "child");
}

// A container told of a child going forgets it, while it stands.
TEST_F(OwnershipTest, ADialogForgetsAChildDeletedFirst) {
  auto* dialog = new GDialog(10, 40, 100, 60, 0, String(u"D", -1, 0), 0, 0);
  ASSERT_EQ(App().CreateWindow(dialog), 1);
  Tracked* a = Make("a", dialog);
  Tracked* b = Make("b", dialog);
  dialog->SetDefaultControl(a);
  ASSERT_EQ(dialog->ChildCount(), 2);
  DeleteWindow(a);
  EXPECT_EQ(dialog->ChildCount(), 1);
  EXPECT_EQ(dialog->ChildAt(0), b);
  EXPECT_EQ(dialog->DefaultControl(), nullptr);
  DeleteWindow(dialog);
  EXPECT_EQ(gone_, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
