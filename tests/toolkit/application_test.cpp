// The application: its three loops on the headless idle script, blocked
// paints, the registry values, window creation and its failures, and the
// start-up checks.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "foundation/registry_codec.h"
#include "platform/system/system_state.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/support/probe_window.h"
#include "tests/toolkit/support/toolkit_fixture.h"
#include "toolkit/application.h"
#include "toolkit/dialog.h"

namespace {

using tktest::Delivery;
using tktest::kPing;
using tktest::ProbeWindow;

// Wraps a terminated literal in the toolkit's String; the length -1 takes the text up to its
// terminator.
String Text(const char16_t* s) { return String(s, -1, 0); }

// Windows made by a test hold a pointer to log_. As a member of the fixture it outlives the test
// body's locals and is still there during TearDown.
class ApplicationTest : public tktest::ToolkitTest {
 protected:
  // Hands the window to the caller, who owns it. The check is an EXPECT because gtest's ASSERT
  // macros cannot be used in a function that returns a value, so a failed creation is reported but
  // the window still comes back. The default rectangle contains the points (50, 80) and (60, 90)
  // that the tests tap and sample.
  std::unique_ptr<ProbeWindow> Probe(const char* name, GWindow* parent = nullptr,
                                     Rect r = Rect{10, 40, 100, 100}, DWORD style = 0) {
    auto w = std::make_unique<ProbeWindow>(name, &log_, parent, r, style);
    EXPECT_EQ(App().CreateWindow(w.get()), 1);
    return w;
  }
  std::vector<Delivery> log_;
};

TEST_F(ApplicationTest, PumpDropsInputKeepsPaintAndPostedMessages) {
  auto w = Probe("w");
  // Creation leaves messages and a first paint behind; they are drained and the log emptied so
  // that the counts below belong to the pump alone.
  Flush();
  log_.clear();
  const int paints = w->paints;
  w->SetFocus();
  Host().Tap(50, 80);
  Host().Key('A', u"a");
  // Both ways of posting are covered, directly to the handle and through PostDelayed, hence the
  // expected count of 2.
  PostMessageW(w->Handle(), kPing, 1, 0);
  GWindow::PostDelayed(w.get(), kPing, 2, 0);
  w->Invalidate(FALSE);
  EXPECT_EQ(App().PumpMessages(), 1);
  EXPECT_EQ(w->Count(kPing), 2);
  EXPECT_EQ(w->paints, paints + 1);
  EXPECT_EQ(w->Count(WM_LBUTTONDOWN), 0);
  EXPECT_EQ(w->Count(WM_KEYDOWN), 0);
  EXPECT_EQ(w->Count(WM_CHAR), 0);
  // The input is gone for good.
  Flush();
  EXPECT_EQ(w->Count(WM_LBUTTONDOWN), 0);
}

// One filter for every pump: every key message (system keys and dead
// characters too) and every mouse message (all buttons, both wheels) is
// input and is dropped; the messages around those ranges are not and go
// through. Posted here, so that kinds the back ends never make are covered.
// Counts every message that reaches it, whatever its maps hold.
class CountingWindow : public ProbeWindow {
 public:
  using ProbeWindow::ProbeWindow;
  // Counts before forwarding, so a message the base class ignores is still recorded.
  int OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override {
    ++counts[message];
    return ProbeWindow::OnMessage(message, wparam, lparam);
  }
  // Looked up with operator[], so a message that has not arrived reads as 0.
  std::map<UINT, int> counts;
};

TEST_F(ApplicationTest, PumpDropsEveryKindOfInput) {
  // The false rows guard the edges: the values just below and above the key range and the mouse
  // range, and WM_TIMER + 0x10, which lies between the two. A range test that is off by one fails
  // here.
  const struct {
    UINT message;
    bool input;
  } cases[] = {
      {WM_KEYDOWN, true},       {WM_KEYUP, true},         {WM_CHAR, true},
      {WM_DEADCHAR, true},      {WM_SYSKEYDOWN, true},    {WM_SYSKEYUP, true},
      {WM_SYSCHAR, true},       {WM_SYSDEADCHAR, true},   {WM_KEYLAST, true},
      {WM_MOUSEMOVE, true},     {WM_LBUTTONDOWN, true},   {WM_LBUTTONUP, true},
      {WM_LBUTTONDBLCLK, true}, {WM_RBUTTONDOWN, true},   {WM_RBUTTONUP, true},
      {WM_RBUTTONDBLCLK, true}, {WM_MBUTTONDOWN, true},   {WM_MBUTTONUP, true},
      {WM_MBUTTONDBLCLK, true}, {WM_MOUSEWHEEL, true},    {WM_XBUTTONDOWN, true},
      {WM_XBUTTONUP, true},     {WM_XBUTTONDBLCLK, true}, {WM_MOUSEHWHEEL, true},
      {WM_KEYDOWN - 1, false},  {WM_KEYLAST + 1, false},  {WM_COMMAND, false},
      {WM_TIMER + 0x10, false}, {WM_MOUSEMOVE - 1, false}, {WM_MOUSEHWHEEL + 1, false},
      {WM_CAPTURECHANGED, false}, {kPing, false},
  };
  CountingWindow w("w", &log_, nullptr, Rect{10, 40, 100, 100});
  ASSERT_EQ(App().CreateWindow(&w), 1);
  Flush();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The predicate is checked apart from the pump, so a failure tells whether the classification
    // or the dropping went wrong.
    EXPECT_EQ(IsInputMessage(c.message), c.input);
    // Compares with the count before posting, since earlier rounds or the system may already have
    // delivered the same kind. A posted WM_COMMAND must raise it by 1, a posted WM_CHAR by 0.
    const int before = w.counts[c.message];
    ASSERT_TRUE(PostMessageW(w.Handle(), c.message, 0, 0));
    EXPECT_EQ(App().PumpMessages(), 1);
    EXPECT_EQ(w.counts[c.message] - before, c.input ? 0 : 1);
  }
  // The wheel and a system key (Alt held) through the host's input, as the
  // user makes them: dropped, and gone for good.
  w.SetFocus();
  Flush();
  // Forgets what the table and the focus change delivered, so that the sum below covers only the
  // host's input.
  w.counts.clear();
  Host().Wheel(50, 80, -2);
  Host().KeyDown(VK_MENU);
  Host().Key('X', u"x");
  Host().KeyUp(VK_MENU);
  EXPECT_EQ(App().PumpMessages(), 1);
  Flush();
  int input = 0;
  // Sums over whatever kinds arrived instead of naming them, so that a stray WM_SYSCHAR or key
  // release is caught too.
  for (const auto& [message, n] : w.counts)
    if (IsInputMessage(message)) input += n;
  EXPECT_EQ(input, 0);
  // The same outside the pump reaches the window.
  Host().Wheel(50, 80, -2);
  Host().KeyDown(VK_MENU);
  Host().Key('X', u"x");
  Host().KeyUp(VK_MENU);
  Flush();
  // The two notches of Wheel(-2) arrive as a single message.
  EXPECT_EQ(w.counts[WM_MOUSEWHEEL], 1);
  // Alt itself and the X pressed while it is held both come as WM_SYSKEYDOWN, so at least two are
  // due.
  EXPECT_GE(w.counts[WM_SYSKEYDOWN], 2);
  // The window lives on the stack, so it is destroyed through the application before its storage
  // goes.
  App().DestroyWindow(&w);
}

TEST_F(ApplicationTest, PumpPassesQuitOn) {
  auto w = Probe("w");
  Flush();
  // The quit is requested before the ping is posted, so the pump meets a queue holding both and
  // must not swallow the quit.
  PostQuitMessage(5);
  PostMessageW(w->Handle(), kPing, 0, 0);
  EXPECT_EQ(App().PumpMessages(), 1);
  // The quit is still there for the loop outside.
  MSG msg;
  // GetMessageW answers FALSE for WM_QUIT, whose wParam carries the exit code given to
  // PostQuitMessage.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 5u);
}

// A modal window whose loop state is a plain flag. A test ends the loop by clearing `running`, or
// leaves it true so that only a quit can end it.
class ModalProbe : public ProbeWindow {
 public:
  using ProbeWindow::ProbeWindow;
  int IsModal() override { return -1; }
  int IsModalLoopRunning() override { return running ? 1 : 0; }
  bool running = true;
};

// The ping makes the main window's hook call RunModal from inside Run, so the modal loop is nested
// in the main loop. Once idle, the scripted step posts quit code 3. The inner loop must end and
// pass the quit on: RunModal answers 1 and Run answers 3.
TEST_F(ApplicationTest, QuitEndsTheModalLoopAndTheMainLoop) {
  auto main = Probe("main", nullptr, Rect{0, 26, 240, 294});
  ModalProbe dialog("dialog", &log_, nullptr, Rect{20, 60, 100, 100}, WS_POPUP);
  ASSERT_EQ(App().CreateWindow(&dialog), 1);
  ASSERT_EQ(App().SetMainWindow(main.get()), 1);
  bool shownDuring = false;
  int modalAnswer = 0;
  main->hook = [&](ProbeWindow&, UINT m, WPARAM, LPARAM) {
    if (m == kPing) modalAnswer = App().RunModal(&dialog);
    return 1;
  };
  Host().AddStep([&] {
    // Sampled inside the step, because after RunModal returns the dialog is hidden and off the
    // modal stack again.
    shownDuring = IsWindowVisible(dialog.Handle()) && App().ModalStack()->Top() == dialog.Handle();
    PostQuitMessage(3);
  });
  PostMessageW(main->Handle(), kPing, 0, 0);
  EXPECT_EQ(App().Run(), 3);
  EXPECT_TRUE(shownDuring);
  EXPECT_EQ(modalAnswer, 1);
  EXPECT_FALSE(IsWindowVisible(dialog.Handle()));
  EXPECT_EQ(App().ModalStack()->IsNonEmpty(), 0);
  // Run ended with Exit: the UI font is released.
  EXPECT_EQ(App().GetUiFont(), nullptr);
  // Zero shows that the quit ended the loops, not the host giving up on an idle program.
  EXPECT_EQ(Host().Deadlocks(), 0);
  App().DestroyWindow(&dialog);
}

TEST_F(ApplicationTest, ModalLoopEndsWhenTheWindowSaysSo) {
  ModalProbe dialog("dialog", &log_, nullptr, Rect{20, 60, 100, 100}, WS_POPUP);
  ASSERT_EQ(App().CreateWindow(&dialog), 1);
  dialog.hook = [&](ProbeWindow&, UINT m, WPARAM, LPARAM) {
    if (m == kPing) dialog.running = false;
    return 1;
  };
  // The step runs when the loop is idle, so the ping that clears `running` is handled by the modal
  // loop itself.
  Host().AddStep([&] { PostMessageW(dialog.Handle(), kPing, 0, 0); });
  EXPECT_EQ(App().RunModal(&dialog), 1);
  // No quit was left behind.
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  // The two refusals differ: a null window is kStatusInvalid, while a window object that was never
  // created answers 0.
  EXPECT_EQ(App().RunModal(nullptr), kStatusInvalid);
  ModalProbe unmade("unmade", &log_, nullptr, Rect{0, 0, 5, 5}, WS_POPUP);
  EXPECT_EQ(App().RunModal(&unmade), 0);
  App().DestroyWindow(&dialog);
}

TEST_F(ApplicationTest, MainLoopEndsOnTheTimerAloneAsADeadlock) {
  auto main = Probe("main");
  ASSERT_EQ(App().SetMainWindow(main.get()), 1);
  EXPECT_NE(App().Timer(), 0u);
  // Nothing scripted: the 100 ms timer would keep the loop alive for ever.
  EXPECT_EQ(App().Run(), 0x0DEAD);
  EXPECT_EQ(Host().Deadlocks(), 1);
  EXPECT_EQ(App().Timer(), 0u);  // killed when the loop ended
}

TEST_F(ApplicationTest, SetMainWindowOnce) {
  auto a = Probe("a");
  auto b = Probe("b");
  // The null call comes first, which shows that a refused call does not use up the one allowed
  // setting.
  EXPECT_EQ(App().SetMainWindow(nullptr), kStatusInvalid);
  ASSERT_EQ(App().SetMainWindow(a.get()), 1);
  const UINT_PTR timer = App().Timer();
  EXPECT_EQ(App().SetMainWindow(b.get()), 0);
  EXPECT_EQ(App().MainWindow(), a.get());
  EXPECT_EQ(App().Timer(), timer);
  // FALSE means that no timer was started on the refused window.
  EXPECT_EQ(KillTimer(b->Handle(), GApplication::kTimerId), FALSE);
  // The application owns its main window from here on.
  a.release();
}

TEST_F(ApplicationTest, BlockedPaintNeitherSpinsNorIsLost) {
  auto w = Probe("w");
  Flush();
  const int paints = w->paints;
  ASSERT_EQ(App().BlockMessage(WM_PAINT), 1);
  // A new colour lets the pixel check at the end tell the delayed paint from the earlier one.
  w->fill = RGB(0, 0, 160);
  w->Invalidate(FALSE);
  // WM_PAINT is generated anew for as long as a window has an invalid area, so a loop that merely
  // skipped it would never run dry. The small bounds on both answers show that neither loop spins.
  EXPECT_LT(Flush(), 10);
  EXPECT_LT(App().PumpMessages(), 10);
  EXPECT_EQ(w->paints, paints);
  ASSERT_EQ(App().UnblockMessage(WM_PAINT), 1);
  Flush();
  // Nothing is invalidated again after unblocking: the single extra paint comes from the request
  // made while paints were blocked.
  EXPECT_EQ(w->paints, paints + 1);
  EXPECT_EQ(Host().PixelAt(60, 90), tktest::ScreenColor(RGB(0, 0, 160)));
}

struct RegistryCase {
  const char* name;
  std::u16string value;
};

TEST_F(ApplicationTest, RegistryValuesRoundTrip) {
  std::u16string longPath = u"/home/user/Documents/";
  while (longPath.size() < 300) longPath += u"sub-folder/";
  // The loop overshoots: 21 characters plus 26 times 11 make 307, cut here to exactly 300.
  longPath.resize(300);
  const RegistryCase cases[] = {
      {"empty", u""},
      {"short", u"1"},
      {"63 characters", std::u16string(63, u'x')},
      {"64 characters", std::u16string(64, u'y')},
      {"300 characters", longPath},
      {"beyond Latin-1", u"Stra\u00dfe \u4e2d\u6587 \u20ac"},
  };
  // Each case reuses the same value name, so every write after the first also has to replace an
  // older value of another length.
  for (const RegistryCase& c : cases) {
    String name(u"Value", -1, 0);
    String value(c.value.c_str(), -1, 0);
    ASSERT_EQ(App().WriteRegistryString(name, value), 1) << c.name;
    // Starts with other text, so a read that leaves its output untouched fails, even for the empty
    // value.
    String out(u"stale", -1, 0);
    // A value that was found answers -1, a missing one 0; a successful write answers 1.
    EXPECT_EQ(App().ReadRegistryString(name, out), -1) << c.name;
    EXPECT_EQ(std::u16string(out.Text()), c.value) << c.name;
  }
}

TEST_F(ApplicationTest, MissingAndDamagedRegistryValuesReadAsMissing) {
  String out(u"stale", -1, 0);
  EXPECT_EQ(App().ReadRegistryString(Text(u"NeverWritten"), out), 0);
  EXPECT_TRUE(out.IsEmpty());
  // Values the codec did not write.
  struct Raw {
    const char* what;
    std::u16string text;
    DWORD type;
  };
  String encoded(u"ok", -1, 0);
  // Encodes in place, giving a known good text from which the damaged ones are derived.
  EncodeRegistryText(encoded);
  const std::u16string good(encoded.Text());
  // Each entry spoils one thing. The last keeps the valid text and changes only the type, so the
  // type has to be checked as well as the symbols.
  const Raw raws[] = {
      {"foreign symbols", u"hello world!", REG_SZ},
      {"a broken group", good.substr(0, good.size() - 1), REG_SZ},
      {"lower case", std::u16string(u"abcd"), REG_SZ},
      {"not text", good, REG_BINARY},
  };
  for (const Raw& r : raws) {
    const BYTE* data = reinterpret_cast<const BYTE*>(r.text.c_str());
    // The size is in bytes and includes the terminator: "abcd" gives (4 + 1) * 2 = 10.
    ASSERT_EQ(RegSetValueExW(App().SettingsKey(), u"Damaged", 0, r.type, data,
                             static_cast<DWORD>((r.text.size() + 1) * 2)),
              ERROR_SUCCESS)
        << r.what;
    String got(u"stale", -1, 0);
    EXPECT_EQ(App().ReadRegistryString(Text(u"Damaged"), got), 0) << r.what;
    EXPECT_TRUE(got.IsEmpty()) << r.what;
  }
  // The counterpart to the damaged values: the same undamaged text, written the same raw way as
  // REG_SZ, decodes to "ok". The refusals above are therefore due to the damage and not to
  // bypassing WriteRegistryString.
  RegSetValueExW(App().SettingsKey(), u"Fine", 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(good.c_str()),
                 static_cast<DWORD>((good.size() + 1) * 2));
  EXPECT_EQ(App().ReadRegistryString(Text(u"Fine"), out), -1);
  EXPECT_EQ(std::u16string(out.Text()), u"ok");
}

TEST_F(ApplicationTest, RegistryCallsWithoutAKeyFail) {
  App().Exit();  // closes the key
  String out;
  EXPECT_EQ(App().WriteRegistryString(Text(u"A"), Text(u"b")), 0);
  EXPECT_EQ(App().ReadRegistryString(Text(u"A"), out), 0);
}

// Records the order of the creation steps.
class Recorder : public GWindow {
  LUMENO_MESSAGE_MAP_CLASS()
 public:
  // Shared by all Recorder objects and kept between tests unless reset, which
  // CreateWindowTest::TearDown does.
  static ATOM classAtom_;
  // Counts the atoms stored, to show the class is registered once.
  int SetClassAtom(ATOM atom) override;
  ATOM GetClassAtom() override { return classAtom_; }
  String& GetClassName(String& out) override;

  // `steps` is borrowed and must outlive the window.
  Recorder(std::vector<std::string>* steps, GWindow* parent, DWORD style)
      : steps_(steps) {
    SetCreateParams(style, 0, CS_HREDRAW, 2, 30, 20, 20, parent, nullptr, nullptr);
  }
  // Notes the window's state as well as the call, which pins down that it is already alive and
  // known to the dispatcher when this step runs.
  int OnCreated() override {
    steps_->push_back(std::string("OnCreated alive=") + (IsAlive() ? "1" : "0") +
                      " registered=" +
                      (GetDispatcher()->FindTarget(Handle()) == this ? "1" : "0"));
    return 0;
  }
  // Create, Show and Update record the step and then do the base class's work, so the window
  // really is made and shown.
  int Create(GScheme* scheme) override {
    steps_->push_back("Create");
    return GWindow::Create(scheme);
  }
  int OnCreate() override {
    steps_->push_back("OnCreate");
    return 1;
  }
  int Show(int flag) override {
    steps_->push_back("Show");
    return GWindow::Show(flag);
  }
  int Update() override {
    steps_->push_back("Update");
    return GWindow::Update();
  }
  // Only records and answers; the base class is not called, so the child never enters this
  // parent's own list. Setting addChildAnswer to 0 plays a parent that refuses.
  int AddChild(GWindow*) override {
    steps_->push_back("AddChild");
    return addChildAnswer;
  }
  int RemoveChild(GWindow*) override {
    steps_->push_back("RemoveChild");
    return 1;
  }
  // The expected step lists leave this entry out, so a WM_CREATE that reached the message map
  // would fail their comparison.
  int OnCreateMessage(WPARAM, LPARAM) {
    steps_->push_back("WM_CREATE reached the map");
    return 1;
  }
  int addChildAnswer = 1;
  static int atomsStored;

 private:
  std::vector<std::string>* steps_;
};

// Borrows the literal, which lives as long as the program; constinit has it initialised at compile
// time, before any code can ask for the name.
constinit const String kClassNameRecorder(String::kBorrow, u"_classRecorderForCreateWindow");
int Recorder::atomsStored = 0;
ATOM Recorder::classAtom_ = 0;
// Counts refused calls too, so a second registration shows up in atomsStored even though the first
// atom is kept.
int Recorder::SetClassAtom(ATOM atom) {
  ++atomsStored;
  if (classAtom_ != 0) return 0;
  classAtom_ = atom;
  return 1;
}
String& Recorder::GetClassName(String& out) { return out.Assign(kClassNameRecorder); }

LUMENO_BEGIN_MESSAGE_MAP(Recorder, GWindow)
LUMENO_ON_MESSAGE(WM_CREATE, &Recorder::OnCreateMessage)
LUMENO_END_MESSAGE_MAP()

// The class is registered afresh for the test and removed after it.
class CreateWindowTest : public ApplicationTest {
 protected:
  // The base teardown goes first because a class cannot be unregistered while windows of it exist.
  // The statics are then reset, since a leftover atom would make the next test take the class for
  // registered.
  void TearDown() override {
    ApplicationTest::TearDown();
    UnregisterClassW(kClassNameRecorder.Text(), nullptr);
    Recorder::classAtom_ = 0;
    Recorder::atomsStored = 0;
  }
};

TEST_F(CreateWindowTest, StepsInOrderAndOneClassRegistration) {
  std::vector<std::string> steps;
  auto parent = Probe("parent", nullptr, Rect{0, 26, 100, 100});
  Recorder parentRecorder(&steps, nullptr, WS_POPUP | WS_VISIBLE);
  ASSERT_EQ(App().CreateWindow(&parentRecorder), 1);
  EXPECT_EQ(steps, (std::vector<std::string>{"OnCreated alive=1 registered=1", "Create",
                                             "OnCreate", "Show", "Update"}));
  steps.clear();
  // Declared after its parent, so it is also destroyed before it.
  Recorder child(&steps, &parentRecorder, WS_CHILD);  // not visible: not shown
  ASSERT_EQ(App().CreateWindow(&child), 1);
  EXPECT_EQ(steps, (std::vector<std::string>{"AddChild", "OnCreated alive=1 registered=1",
                                             "Create", "OnCreate"}));
  // Two windows were created, yet the atom was stored once: the second creation reused the class.
  EXPECT_EQ(Recorder::atomsStored, 1);
  EXPECT_NE(Recorder::classAtom_, 0);
  char16_t cls[64] = {};
  GetClassNameW(child.Handle(), cls, 64);
  EXPECT_EQ(std::u16string(cls), u"_classRecorderForCreateWindow");
  EXPECT_EQ(GetParent(child.Handle()), parentRecorder.Handle());
}

TEST_F(CreateWindowTest, FailureAfterThePlatformWindowLeavesNoOrphan) {
  std::vector<std::string> steps;
  Recorder parent(&steps, nullptr, WS_POPUP | WS_VISIBLE);
  ASSERT_EQ(App().CreateWindow(&parent), 1);
  // Makes the parent refuse the child, which fails the creation at a point where the platform
  // window already exists.
  parent.addChildAnswer = 0;
  Recorder child(&steps, &parent, WS_CHILD | WS_VISIBLE);
  const int registered = dispatcher_->RegisteredCount();
  EXPECT_EQ(App().CreateWindow(&child), 0);
  EXPECT_EQ(child.Handle(), nullptr);
  EXPECT_FALSE(child.IsAlive());
  EXPECT_EQ(GetWindow(parent.Handle(), GW_CHILD), nullptr);
  EXPECT_EQ(dispatcher_->RegisteredCount(), registered);
  EXPECT_EQ(App().CreateWindow(nullptr), 0);
}

// A step failing after the parent listed the child takes it out again: the
// parent must not keep (and later delete) a window its maker deletes.
TEST_F(CreateWindowTest, FailureAfterTheParentListedTheChildTakesItOut) {
  std::vector<std::string> steps;
  Recorder parent(&steps, nullptr, WS_POPUP | WS_VISIBLE);
  ASSERT_EQ(App().CreateWindow(&parent), 1);
  // A real dialog serves as second parent because it keeps its own child list, whereas Recorder
  // only logs the calls.
  auto* dialog = new GDialog(10, 40, 100, 60, 0, String(u"D", -1, 0), 0, 0);
  ASSERT_EQ(App().CreateWindow(dialog), 1);
  steps.clear();
  auto* child = new Recorder(&steps, &parent, WS_CHILD | WS_VISIBLE);
  auto* inDialog = new Recorder(&steps, dialog, WS_CHILD | WS_VISIBLE);
  // Without a dispatcher the window cannot be registered.
  SetDispatcher(nullptr);
  EXPECT_EQ(App().CreateWindow(child), kStatusNotReady);
  EXPECT_EQ(App().CreateWindow(inDialog), kStatusNotReady);
  SetDispatcher(dispatcher_);
  // The entries come from the Recorder parent alone, as the dialog logs nothing. OnCreated is
  // absent because registration failed before it.
  EXPECT_EQ(steps, (std::vector<std::string>{"AddChild", "RemoveChild"}));
  EXPECT_EQ(parent.OwnedCount(), 0);
  EXPECT_EQ(child->Owner(), nullptr);
  EXPECT_EQ(dialog->ChildCount(), 0);
  EXPECT_EQ(dialog->OwnedCount(), 0);
  EXPECT_EQ(child->Handle(), nullptr);
  delete child;
  delete inDialog;
  // The dialog goes without touching the child deleted above.
  delete dialog;
}

TEST_F(CreateWindowTest, ClassThatCannotRegisterCreatesNothing) {
  // Another procedure took the name first.
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = kClassNameRecorder.Text();
  ASSERT_NE(RegisterClassW(&wc), 0);
  std::vector<std::string> steps;
  Recorder w(&steps, nullptr, WS_POPUP | WS_VISIBLE);
  // Creation has to fail rather than use the class found under that name, whose messages would go
  // to DefWindowProcW. The empty step list shows that it stops before the parent or any hook is
  // involved.
  EXPECT_EQ(App().CreateWindow(&w), 0);
  EXPECT_EQ(w.Handle(), nullptr);
  EXPECT_TRUE(steps.empty());
}

TEST_F(ApplicationTest, InitOnlyOnceAndOnlyWithADispatcher) {
  // The fixture has already initialised the application, so a second Init is refused, and the font
  // and the key it holds stay usable.
  EXPECT_EQ(App().Init(nullptr), kStatusNotReady);
  EXPECT_NE(App().GetUiFont(), nullptr);
  EXPECT_NE(App().SettingsKey(), nullptr);
  delete app_;
  // Cleared so that the fixture's teardown does not delete the application a second time.
  app_ = nullptr;
  Dispatcher* kept = dispatcher_;
  // The application's teardown leaves no dispatcher reachable.
  EXPECT_EQ(GetDispatcher(), nullptr);
  GApplication lonely;
  EXPECT_EQ(lonely.Init(nullptr), kStatusNotReady);
  EXPECT_EQ(lonely.GetUiFont(), nullptr);
  SetDispatcher(kept);
}

TEST_F(ApplicationTest, CommandLineCursorsAndBeep) {
  EXPECT_TRUE(App().GetCommandLineFile().IsEmpty());
  App().SetCommandLineFile(Text(u"/tmp/a file.pdf"));
  EXPECT_EQ(std::u16string(App().GetCommandLineFile().Text()), u"/tmp/a file.pdf");
  ShowArrowCursor();
  EXPECT_EQ(Host().CursorShape(), 32512);
  EXPECT_EQ(App().Quit(), 1);
  EXPECT_EQ(Host().CursorShape(), 32514);  // the wait cursor
  MSG msg;
  // Takes out the quit that Quit posted, so that it cannot end a later message loop.
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  Beep();
  ASSERT_EQ(Host().Beeps().size(), 1u);
  EXPECT_EQ(Host().Beeps()[0], 0xFFFFFFFFu);
}

class UnopenableKeyTest : public ApplicationTest {
 protected:
  // Runs during set-up, so the bad path is in place before any Init. Answering false leaves Init
  // to the test, which wants to see its result and its message box.
  bool InitApplication() override {
    // A hive file that cannot be made.
    platform_system::SetRegistryFilePath("/proc/lumeno-no-such-dir/registry");
    return false;
  }
};

TEST_F(UnopenableKeyTest, StartUpGoesOnWithDefaults) {
  const std::u16string text =
      u"Can't open key\nThe settings file\n/proc/lumeno-no-such-dir/registry\ncannot be "
      u"written.\nThe program starts with its default settings and writes nothing there.";
  // A settings key that cannot be opened is reported in one message box but does not stop the
  // start: Init still answers 1, and SettingsKey stays null.
  EXPECT_EQ(App().Init(nullptr), 1);
  ASSERT_EQ(App().SettingsKey(), nullptr);
  ASSERT_EQ(Host().MessageBoxLog().size(), 1u);
  EXPECT_EQ(Host().MessageBoxLog()[0].text, text);
  EXPECT_NE(Host().MessageBoxLog()[0].caption, u"");
  ExpectMessageBox(text);
  String out;
  // Without a key, reads and writes answer 0, just as they do after Exit.
  EXPECT_EQ(App().WriteRegistryString(Text(u"A"), Text(u"b")), 0);
  EXPECT_EQ(App().ReadRegistryString(Text(u"A"), out), 0);
}

}  // namespace
