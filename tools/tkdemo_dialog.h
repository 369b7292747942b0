// The demo dialog of the toolkit's demo program: the dialogs' controls in one
// captioned dialog - labels, a text field, a password field, two check boxes
// (one disabled), a slider, a list box with a bar, a default OK button,
// Cancel and a disabled button - in tab order, with OK and Cancel ending it.
#pragma once

#include "foundation/geometry.h"
#include "toolkit/dialog.h"

class GApplication;
class GCButton;
class GCCheckbox;
class GCEdit;
class GCListBox;
class GCSlider;
class GCStatic;

// The dialog's client size.
constexpr int kDemoDialogWidth = 228;
constexpr int kDemoDialogHeight = 248;

// The dialog window. The demo program takes its picture once its loops have
// ended, which hides a modal dialog; kept shown, the dialog stays on the
// screen for that picture.
class DemoDialogWindow : public GDialog {
 public:
  DemoDialogWindow();
  // While set, hiding is refused: 1 and the dialog stays.
  void KeepShown(bool flag) { keepShown_ = flag; }
  int Show(int flag) override;

 private:
  bool keepShown_ = false;
};

struct DemoDialog {
  DemoDialogWindow* dialog = nullptr;  // owns the controls below
  GCStatic* nameLabel = nullptr;
  GCEdit* name = nullptr;
  GCStatic* passwordLabel = nullptr;
  GCEdit* password = nullptr;
  GCCheckbox* fitWidth = nullptr;
  GCCheckbox* notes = nullptr;  // disabled
  GCStatic* qualityLabel = nullptr;
  GCSlider* quality = nullptr;  // positions 0 to 4, at 2
  GCListBox* fonts = nullptr;   // out of the tab order: it takes no keys
  GCButton* ok = nullptr;       // the default button
  GCButton* cancel = nullptr;
  GCButton* help = nullptr;  // disabled
};

// Makes the dialog (hidden, titled "Demo dialog") and its controls with the
// application; false when a window cannot be made (nothing is left then).
// The caller deletes out->dialog, which deletes its controls.
bool BuildDemoDialog(GApplication* app, DemoDialog* out);

// Where a point of the dialog's client area is on the screen once the
// dialog is shown (centred in the work area).
Point DemoDialogScreenPoint(int x, int y);
