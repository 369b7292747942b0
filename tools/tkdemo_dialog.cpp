/*
 * Builds a dialog with sample controls and works out where its points lie on the screen.
 * BuildDemoDialog creates the dialog's window, then each control as its child, and only when all
 * of them exist sets their texts and states and fills in the caller's struct.
 * DemoDialogScreenPoint repeats the centring arithmetic instead of asking a window, so it holds
 * only while the dialog stands where it was first centred.
 */
#include "tools/tkdemo_dialog.h"

#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/edit.h"
#include "controls/list_box.h"
#include "controls/slider.h"
#include "controls/static_text.h"
#include "toolkit/application.h"

namespace {

String Text(const char16_t* s) { return String(s, -1, 0); }

// The list's lines: a font and its kind, more than fit.
constexpr const char16_t* kFonts[][2] = {
    {u"Helvetica", u"Type 1"}, {u"Times-Roman", u"Type 1"}, {u"DejaVu Sans", u"TrueType"},
    {u"Courier", u"Type 1"},   {u"Symbol", u"Type 1"},      {u"Type3 font", u"Type 3"},
};

}  // namespace

DemoDialogWindow::DemoDialogWindow()
    : GDialog(0, 0, kDemoDialogWidth, kDemoDialogHeight, 0, Text(u"Demo dialog"),
              GDialog::kFlagOkButton, 1) {}

int DemoDialogWindow::Show(int flag) {
  // While keepShown_ is set, a request to hide is answered with success but not carried out.
  if (flag == 0 && keepShown_) return 1;
  return GDialog::Show(flag);
}

bool BuildDemoDialog(GApplication* app, DemoDialog* out) {
  if (app == nullptr || out == nullptr) return false;
  *out = DemoDialog();
  auto* dialog = new DemoDialogWindow;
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
      // Taken off the dialog's children before the delete, or the dialog would later delete it a
      // second time.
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
  // Tab indexes 0 to 7 run down the dialog and then along the buttons; labels and list get -1. A
  // control added in between means renumbering those after it.
  d.nameLabel = make(new GCStatic(8, 12, 60, 16, dialog, Text(u"Name:"), -1, 0), -1);
  d.name = make(new GCEdit(70, 10, 150, 20, dialog, 0, 0), 0);
  d.passwordLabel = make(new GCStatic(8, 38, 60, 16, dialog, Text(u"Password:"), -1, 0), -1);
  d.password = make(new GCEdit(70, 36, 150, 20, dialog, 0, 0), 1);
  d.fitWidth = make(new GCCheckbox(8, 64, 212, 17, dialog, Text(u"Fit width"), 0, 0), 2);
  d.notes = make(new GCCheckbox(8, 86, 212, 17, dialog, Text(u"Show notes"), 0, 0), 3);
  d.qualityLabel = make(new GCStatic(8, 114, 60, 16, dialog, Text(u"Quality:"), -1, 0), -1);
  d.quality = make(new GCSlider(70, 106, 150, 30, dialog, 0, 0), 4);
  d.fonts = make(new GCListBox(8, 140, 212, 72, dialog, 0), -1);
  d.ok = make(new GCButton(8, 216, 64, 24, dialog, Text(u"OK"), 0, 0), 5);
  d.cancel = make(new GCButton(82, 216, 64, 24, dialog, Text(u"Cancel"), 0, 0), 6);
  d.help = make(new GCButton(156, 216, 64, 24, dialog, Text(u"Help"), 0, 0), 7);
  // A failed make does not stop the later ones, so pointers in d may be null here; testing ok
  // first keeps d.quality from being used then. SetSteps repeats the slider's rectangle from
  // above, so change both together.
  if (!ok || d.quality->CreateThumb() != 1 || d.quality->Thumb() == nullptr ||
      d.quality->SetSteps(70, 106, 150, 30, 4) != 1) {
    delete dialog;
    return false;
  }
  d.nameLabel->SetAlignment(GCStatic::kAlignLeftTop);
  d.passwordLabel->SetAlignment(GCStatic::kAlignLeftTop);
  d.qualityLabel->SetAlignment(GCStatic::kAlignLeftTop);
  d.name->SetText(Text(u"Lumeno"));
  d.password->SetPasswordMode(1);
  d.password->SetText(Text(u"secret"));
  d.fitWidth->SetCheck(1);
  d.notes->EnableInput(0);
  d.quality->SetPosition(2);
  // The list binds the UI font itself: its elements take the font as it is.
  FontHandle* font = app->GetUiFont();
  d.fonts->AddColumn(new GTextElement(Text(u"Font"), font, -1), 110);
  d.fonts->AddColumn(new GTextElement(Text(u"Kind"), font, -1), 80);
  // Each line adds one cell to both columns, which keeps the rows level.
  for (const auto& line : kFonts) {
    d.fonts->AddCell(0, new GTextElement(Text(line[0]), font, -1));
    d.fonts->AddCell(1, new GTextElement(Text(line[1]), font, -1));
  }
  d.help->EnableInput(0);
  d.ok->SetOnClick(GCallback::Of<&GDialog::EndOk>(static_cast<GDialog*>(dialog)));
  d.cancel->SetOnClick(GCallback::Of<&GDialog::EndCancel>(static_cast<GDialog*>(dialog)));
  dialog->SetDefaultControl(d.ok);
  *out = d;
  return true;
}

Point DemoDialogScreenPoint(int x, int y) {
  RECT frame{0, 0, kDemoDialogWidth, kDemoDialogHeight};
  AdjustWindowRectEx(&frame, WS_CAPTION, FALSE, 0);
  Rect area;
  GWindow::GetWorkArea(&area);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  // As CenterInWorkArea places it.
  const int left = w > area.width ? 0 : area.x + (area.width - w) / 2;
  const int top = h > area.height ? 0 : area.y + (area.height - h) / 2;
  // The frame's left and top are negative, so subtracting them steps from the window's corner to
  // its client area. With a 200-pixel client, 3-pixel borders and an 800-pixel work area from 0, w
  // is 206, left is 297, and x 10 lands at 310.
  return Point(left - frame.left + x, top - frame.top + y);
}
