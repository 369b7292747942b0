// The dialog page: a button that opens the demo dialog (tkdemo_dialog.cpp)
// modally; Ctrl+D opens it too, and the result shows below the button. The
// self-test opens it with Ctrl+D, picks a line of the list, moves the slider
// by a tap and a key, and holds Cancel down with Space when it quits: Ctrl+Q
// inside the dialog keeps it on the screen while the program ends, so that
// the picture shows the dialog with its focused, pressed and disabled
// controls and its title in the caption.
#include "controls/button.h"
#include "controls/static_text.h"
#include "toolkit/application.h"
#include "tools/tkdemo_dialog.h"
#include "tools/tkdemo_page.h"

namespace tkdemo {
namespace {

String Text(const char16_t* s) { return String(s, -1, 0); }

class DialogPageState : public DemoPageState {
 public:
  ~DialogPageState() override { delete demo_.dialog; }

  bool Build(DemoPageContext& context) {
    GApplication* app = GetApplication();
    if (app == nullptr || !BuildDemoDialog(app, &demo_)) return false;
    open_ = Create(new GCButton(8, 20, 120, 26, context.area, Text(u"Open dialog"), 0, 0));
    result_ = Create(
        new GCStatic(8, 56, context.width - 16, 18, context.area, Text(u"No result yet"), -1, 0));
    if (open_ == nullptr || result_ == nullptr ||
        MakeLabel(context.area, 136, 26, context.width - 144, u"or Ctrl+D") == nullptr)
      return false;
    result_->SetAlignment(GCStatic::kAlignLeftTop);
    open_->SetOnClick(GCallback::Of<&DialogPageState::Open>(this));
    context.area->AddAccelerator(AcceleratorPair{VK_CONTROL, 'D'},
                                 GCallback::Of<&DialogPageState::Open>(this));
    demo_.dialog->AddAccelerator(AcceleratorPair{VK_CONTROL, 'Q'},
                                 GCallback::Of<&DialogPageState::QuitFromDialog>(this));
    return true;
  }

  int Open() {
    if (demo_.dialog->IsShown() != 0) return 1;
    const int result = demo_.dialog->ShowModalRestoringFocus();
    if (quitting_) {
      // Giving the focus back activated the frame: the kept dialog comes
      // back on top, active.
      SetActiveWindow(demo_.dialog->Handle());
      return 1;
    }
    if (result == GDialog::kResultOk) result_->SetCaption(Text(u"Result: OK"));
    if (result == GDialog::kResultCancel) result_->SetCaption(Text(u"Result: Cancel"));
    return 1;
  }

  // The program's Ctrl+Q, also inside the dialog: the dialog stays shown,
  // painted as it is now (the program ends before any paint still due).
  int QuitFromDialog() {
    demo_.dialog->Update();
    demo_.dialog->KeepShown(true);
    quitting_ = true;
    if (GApplication* app = GetApplication()) app->Quit();
    return 1;
  }

 private:
  DemoDialog demo_;
  bool quitting_ = false;
  GCButton* open_ = nullptr;    // the area's
  GCStatic* result_ = nullptr;  // the area's
};

std::unique_ptr<DemoPageState> BuildDialogPage(DemoPageContext& context) {
  auto state = std::make_unique<DialogPageState>();
  if (!state->Build(context)) return nullptr;
  return state;
}

std::vector<DemoInput> DialogScript() {
  auto at = [](int x, int y) {
    const Point p = DemoDialogScreenPoint(x, y);
    return DemoInput::Tap(p.x, p.y);
  };
  // Opened by the accelerator. No typing: under SDL, keys without text
  // queued ahead of typed ones (the Esc that hides the splash) take their
  // characters.
  std::vector<DemoInput> input = {DemoInput::KeyDown(VK_CONTROL), DemoInput::Key('D'),
                                  DemoInput::KeyUp(VK_CONTROL)};
  input.push_back(at(28, 140 + 18 + 18 + 5));  // the list's second line
  input.push_back(at(190, 131));               // the slider, right of its thumb
  input.push_back(DemoInput::Key(VK_RIGHT));
  input.push_back(DemoInput::Key(VK_TAB));        // OK
  input.push_back(DemoInput::Key(VK_TAB));        // Cancel
  input.push_back(DemoInput::KeyDown(VK_SPACE));  // held down
  return input;
}

}  // namespace

extern const DemoPage kDialogPage;
const DemoPage kDialogPage = {"dialog", u"Dialog", BuildDialogPage, DialogScript};

}  // namespace tkdemo
