// The common frame of the viewer's eleven dialogs. Each is two classes on
// GDialog: a layout class that fixes the title, client size, creation place
// and caption style and makes the child controls at fixed places, and a
// behaviour class derived from it that registers its own window class
// ("_classLumenoDialog" + name) and adds what the dialog does beyond showing
// its controls. The view makes every dialog once, hidden, and shows it
// modally on demand; a modal dialog answers 1 for OK and 2 for Cancel.
#pragma once

#include <cstdint>

#include "foundation/string.h"
#include "toolkit/callback.h"
#include "toolkit/dialog.h"

// A dialog's fixed frame: window class, title, client size, creation
// place and caption style (GDialog flags: 0 a caption, 2 with the close box,
// 5 with the close box and the OK box).
struct DialogFrame {
  const char16_t* className;
  const char16_t* title;
  int width;
  int height;
  int x;
  int y;
  std::int32_t flags;
};

namespace dialog_frames {
extern const DialogFrame kAbout;
extern const DialogFrame kDocumentInfo;
extern const DialogFrame kFontInfo;
extern const DialogFrame kSecurityInfo;
extern const DialogFrame kGotoPage;
extern const DialogFrame kBookmark;
extern const DialogFrame kSearch;
extern const DialogFrame kPassword;
extern const DialogFrame kOptionsGeneral;
extern const DialogFrame kOptionsDisplayQuality;
extern const DialogFrame kOptionsMemoryUsage;
// All eleven, in the order the view makes them.
extern const DialogFrame* const kAll[11];
}  // namespace dialog_frames

// Every dialog is drawn with GDialog's double bevel.
constexpr int kDialogFramed = -1;

// The GDialog constructor's arguments for a frame.
#define LUMENO_DIALOG_FRAME_ARGS(frame)                                                  \
  (frame).x, (frame).y, (frame).width, (frame).height, 0, String((frame).title, -1, 1), \
      (frame).flags, kDialogFramed

// The click callbacks of the dialogs' OK-like ("Go To", "Find", "Enter
// Password") and "Cancel" buttons: they end the dialog that is their target.
GCallback OnDialogOkButton(GDialog* dialog);
GCallback OnDialogCancelButton(GDialog* dialog);
