// The demo dialog of the toolkit's demo program: the dialogs' controls in one
// captioned dialog - labels, a text field, a password field, two check boxes
// (one disabled), a default OK button, Cancel and a disabled button - in tab
// order, with OK and Cancel ending it.
#pragma once

class GApplication;
class GCButton;
class GCCheckbox;
class GCEdit;
class GCStatic;
class GDialog;

struct DemoDialog {
  GDialog* dialog = nullptr;  // owns the controls below
  GCStatic* nameLabel = nullptr;
  GCEdit* name = nullptr;
  GCStatic* passwordLabel = nullptr;
  GCEdit* password = nullptr;
  GCCheckbox* fitWidth = nullptr;
  GCCheckbox* notes = nullptr;  // disabled
  GCButton* ok = nullptr;       // the default button
  GCButton* cancel = nullptr;
  GCButton* help = nullptr;     // disabled
};

// Makes the dialog (hidden, titled "Demo dialog") and its controls with the
// application; false when a window cannot be made (nothing is left then).
// The caller deletes out->dialog, which deletes its controls.
bool BuildDemoDialog(GApplication* app, DemoDialog* out);
