// The common frame of the viewer's eleven dialogs. Each is two classes on
// GDialog: a layout class that fixes the title, client size, creation place
// and caption style and makes the child controls at fixed places, and a
// behaviour class derived from it that registers its own window class
// ("_classLumenoDialog" + name) and adds what the dialog does beyond showing
// its controls. The view makes every dialog once, hidden, and shows it
// modally on demand; a modal dialog answers 1 for OK and 2 for Cancel.
//
// A layout's children are one table of rows (kind, place, text, alignment,
// tab index, modes) that one procedure turns into controls:
//
//   constexpr DialogChild kRows[] = {
//       {ChildKind::kStatic, 10, 10, 180, 15, u"Enter Password:", kAlignLeft},
//       {ChildKind::kEdit, 10, 26, 180, 17, nullptr, kAlignDefault, 0, child_mode::kPassword},
//   };
//   class PasswordLayout : public DialogLayout<2> { ... DialogLayout(frame, kRows) ... };
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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

// A number field's value: its leading decimal digits ("150%" gives 150),
// parsing stopping at the first other character; no digits give 0. Held at
// the 32-bit limit.
std::int32_t FieldNumber(const String& text);

// ---- the children's table ----

// The control a row makes: GCStatic, GCEdit, GCButton, GCCheckbox, GCSlider
// or GCListBox.
enum class ChildKind : std::uint8_t { kStatic, kEdit, kButton, kCheckbox, kSlider, kListBox };

// A static text's alignment (centred unless the table says otherwise).
constexpr std::int32_t kAlignDefault = 0;
constexpr std::int32_t kAlignLeft = 2;
constexpr std::int32_t kAlignRight = 4;
constexpr std::int32_t kAlignCentre = 16;

// Outside the Tab order (static texts always are).
constexpr int kNoTab = -1;

// What a row sets beyond its place, text, alignment and tab index.
namespace child_mode {
constexpr std::uint32_t kNone = 0;
// Edit fields: typing, deleting and pasting change nothing.
constexpr std::uint32_t kReadOnly = 1u << 0;
// Edit fields: every character shown as "*", no copying; the field is a
// PasswordField, whose text can be taken out and wiped.
constexpr std::uint32_t kPassword = 1u << 1;
// The control Enter presses.
constexpr std::uint32_t kDefault = 1u << 2;
// Buttons: a click ends the dialog with OK, or with Cancel.
constexpr std::uint32_t kEndsOk = 1u << 3;
constexpr std::uint32_t kEndsCancel = 1u << 4;
// Where the work area leaves the dialog less room than its designed client
// (a short or narrow screen), the control takes the loss in its own height
// or width, or moves up or left by it; other controls stay where they are.
constexpr std::uint32_t kStretchHeight = 1u << 5;
constexpr std::uint32_t kStretchWidth = 1u << 6;
constexpr std::uint32_t kFollowBottom = 1u << 7;
constexpr std::uint32_t kFollowRight = 1u << 8;
}  // namespace child_mode

struct DialogChild {
  ChildKind kind;
  int x;
  int y;
  int width;
  int height;
  // The caption of a static text, button or check box; an edit field's first
  // text; null for none.
  const char16_t* text = nullptr;
  std::int32_t alignment = kAlignDefault;
  int tabIndex = kNoTab;
  std::uint32_t modes = child_mode::kNone;
  // Sliders: the highest position (positions 0 to this, the thumb made).
  int sliderMaximum = 0;
};

// Makes the children of the rows in their order, each with the dialog as
// parent and created through the application (which adds it to the dialog's
// children), then gives it the row's settings; `out[i]` receives row i's
// control (null until made). 1 when all were made; -7 at the first that
// could not be, the ones before it staying in the dialog.
int CreateDialogChildren(GDialog* dialog, std::span<const DialogChild> rows, GWindow** out);

// Places the controls made from the rows for a client of `client` instead
// of the designed size, by the rows' stretch and follow modes (a control is
// never made smaller than 1 pixel). 1.
int FitDialogChildren(std::span<const DialogChild> rows, GWindow* const* controls,
                      const Point& designed, const Point& client);

// A layout whose children are its table's rows; the behaviour classes reach
// them by their row index.
template <std::size_t N>
class DialogLayout : public GDialog {
 public:
  static constexpr std::size_t kChildCount = N;

  DialogLayout(const DialogFrame& frame, const DialogChild (&rows)[N])
      : GDialog(LUMENO_DIALOG_FRAME_ARGS(frame)), rows_(rows) {}

  // The table's children; 1, or -7 when one cannot be made. Made once: a
  // later call answers what the first did.
  int CreateChildren() override {
    if (made_ == 0) made_ = CreateDialogChildren(this, rows_, controls_);
    return made_;
  }
  // The dialog owns its children and deletes them with itself.
  int DestroyChildren() override { return 1; }
  // The children placed for a client cut to the work area.
  int FitChildren(int clientWidth, int clientHeight) override {
    return FitDialogChildren(rows_, controls_, DesignedClientSize(),
                             Point(clientWidth, clientHeight));
  }

  std::span<const DialogChild> Rows() const { return rows_; }
  // Row i's control; null before CreateChildren.
  GWindow* ChildOfRow(std::size_t i) const { return i < N ? controls_[i] : nullptr; }

 protected:
  // Row i's control as its kind's class.
  template <class Control>
  Control* Child(std::size_t i) const {
    return static_cast<Control*>(controls_[i]);
  }

 private:
  std::span<const DialogChild, N> rows_;
  GWindow* controls_[N] = {};
  int made_ = 0;  // CreateDialogChildren's answer; 0 before
};
