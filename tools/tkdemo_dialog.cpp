#include "tools/tkdemo_dialog.h"

#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/edit.h"
#include "controls/static_text.h"
#include "toolkit/application.h"
#include "toolkit/dialog.h"

namespace {

String Text(const char16_t* s) { return String(s, -1, 0); }

constexpr int kClientWidth = 200;
constexpr int kClientHeight = 146;

}  // namespace

bool BuildDemoDialog(GApplication* app, DemoDialog* out) {
  if (app == nullptr || out == nullptr) return false;
  *out = DemoDialog();
  auto* dialog = new GDialog(0, 0, kClientWidth, kClientHeight, 0, Text(u"Demo dialog"),
                             GDialog::kFlagOkButton, 1);
  if (dialog == nullptr) return false;
  if (app->CreateWindow(dialog) != 1) {
    delete dialog;
    return false;
  }
  bool ok = true;
  // Every control becomes the dialog's child, so the dialog deletes it.
  auto make = [&](auto* control, int tabIndex) {
    if (control == nullptr) {
      ok = false;
      return control;
    }
    if (app->CreateWindow(control) != 1) {
      dialog->RemoveChild(control);
      delete control;
      ok = false;
      return decltype(control)(nullptr);
    }
    control->SetTabIndex(tabIndex);
    return control;
  };
  DemoDialog d;
  d.dialog = dialog;
  d.nameLabel = make(new GCStatic(8, 12, 60, 16, dialog, Text(u"Name:"), -1, 0), -1);
  d.name = make(new GCEdit(70, 10, 122, 20, dialog, 0, 0), 0);
  d.passwordLabel = make(new GCStatic(8, 38, 60, 16, dialog, Text(u"Password:"), -1, 0), -1);
  d.password = make(new GCEdit(70, 36, 122, 20, dialog, 0, 0), 1);
  d.fitWidth = make(new GCCheckbox(8, 64, 184, 17, dialog, Text(u"Fit width"), 0, 0), 2);
  d.notes = make(new GCCheckbox(8, 86, 184, 17, dialog, Text(u"Show notes"), 0, 0), 3);
  d.ok = make(new GCButton(8, 114, 56, 24, dialog, Text(u"OK"), 0, 0), 4);
  d.cancel = make(new GCButton(72, 114, 56, 24, dialog, Text(u"Cancel"), 0, 0), 5);
  d.help = make(new GCButton(136, 114, 56, 24, dialog, Text(u"Help"), 0, 0), 6);
  if (!ok) {
    delete dialog;
    return false;
  }
  d.nameLabel->SetAlignment(GCStatic::kAlignLeftTop);
  d.passwordLabel->SetAlignment(GCStatic::kAlignLeftTop);
  d.name->SetText(Text(u"Lumeno"));
  d.password->SetPasswordMode(1);
  d.password->SetText(Text(u"secret"));
  d.fitWidth->SetCheck(1);
  d.notes->EnableInput(0);
  d.help->EnableInput(0);
  d.ok->SetOnClick(GCallback::Of<&GDialog::EndOk>(dialog));
  d.cancel->SetOnClick(GCallback::Of<&GDialog::EndCancel>(dialog));
  dialog->SetDefaultControl(d.ok);
  *out = d;
  return true;
}
