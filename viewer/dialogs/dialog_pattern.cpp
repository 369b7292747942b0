/*
 * Builds dialogs from tables: a frame gives the window's class, title and numbers, and rows
 * describe the controls inside. CreateDialogChildren takes the rows in order, and for each
 * constructs the control, creates its window and applies the row's settings, leaving the pointers
 * in the caller's array. FitDialogChildren later takes the same rows and the same array to place
 * the controls for a new client size. Both match row i with entry i, so the order of the rows must
 * not change in between.
 */
#include "viewer/dialogs/dialog_pattern.h"

#include <algorithm>

#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/edit.h"
#include "controls/list_box.h"
#include "controls/slider.h"
#include "controls/static_text.h"
#include "toolkit/application.h"
#include "toolkit/messages.h"
#include "viewer/dialogs/password_field.h"

namespace dialog_frames {

// The frames are initialised at compile time, so code that runs during static initialisation can
// already read them.
constinit const DialogFrame kAbout = {u"_classLumenoDialogAbout", u"About Lumeno", 200, 186, 389,
                                      268, 2};
// General Info is wider than the others of its kind: its fields show a whole
// date with its offset.
constinit const DialogFrame kDocumentInfo = {u"_classLumenoDialogDocumentInfo", u"General Info",
                                             224, 181, 395, 220, 2};
constinit const DialogFrame kFontInfo = {u"_classLumenoDialogFontInfo", u"Font Info", 220, 190,
                                         239, 181, 2};
constinit const DialogFrame kSecurityInfo = {u"_classLumenoDialogSecurityInfo", u"Security Info",
                                             220, 195, 344, 262, 2};
constinit const DialogFrame kGotoPage = {u"_classLumenoDialogGotoPage", u"Go To Page", 200, 123,
                                         333, 287, 0};
constinit const DialogFrame kBookmark = {u"_classLumenoDialogBookmark", u"Bookmark", 200, 54, 276,
                                         222, 5};
constinit const DialogFrame kSearch = {u"_classLumenoDialogSearch", u"Find", 200, 105, 395, 316,
                                       0};
constinit const DialogFrame kPassword = {u"_classLumenoDialogPassword", u"Document is protected",
                                         200, 53, 303, 211, 5};
constinit const DialogFrame kOptionsGeneral = {u"_classLumenoDialogOptionsGeneral",
                                               u"General Options", 161, 123, 279, 205, 5};
// The title is the product's own, spelling included.
constinit const DialogFrame kOptionsDisplayQuality = {
    u"_classLumenoDialogOptionsDisplayQuality", u"Display Quality", 200, 71, 277, 204, 5};
constinit const DialogFrame kOptionsMemoryUsage = {u"_classLumenoDialogOptionsMemoryUsage",
                                                   u"Memory Usage", 200, 71, 338, 250, 5};

// The order here differs from that of the definitions above, so an index into this array does not
// follow them. The bound is written out: a missing entry would leave a null pointer at the end,
// while one too many does not compile.
const DialogFrame* const kAll[11] = {&kAbout,         &kDocumentInfo,         &kFontInfo,
                                     &kGotoPage,      &kBookmark,             &kOptionsGeneral,
                                     &kOptionsDisplayQuality, &kOptionsMemoryUsage, &kPassword,
                                     &kSecurityInfo,  &kSearch};

}  // namespace dialog_frames

// Reads the leading digits and stops at the first other character: "12a" gives 12, while "", "-5"
// and " 7" give 0. The value is at most 0x7FFFFFFF before each step, so times ten plus a digit
// fits 64 bits. "3000000000" passes the limit at its last digit and gives 2147483647.
std::int32_t FieldNumber(const String& text) {
  std::int64_t value = 0;
  for (int i = 0; i < text.CharCount() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
  }
  return static_cast<std::int32_t>(value);
}

GCallback OnDialogOkButton(GDialog* dialog) { return GCallback::Of<&GDialog::EndOk>(dialog); }

GCallback OnDialogCancelButton(GDialog* dialog) {
  return GCallback::Of<&GDialog::EndCancel>(dialog);
}

namespace {

// A row without text gets an empty caption, so a null pointer does not reach the String
// constructor.
String CaptionOf(const DialogChild& row) {
  return row.text != nullptr ? String(row.text, -1, 0) : String();
}

// The control of a row, constructed at its place with the dialog as parent
// (not yet created as a window); null when it cannot be allocated.
GWindow* MakeControl(const DialogChild& row, GDialog* dialog) {
  // The class chosen here is what ApplySettings casts to by the same row kind, so the two switches
  // must change together. A kind that neither handles ends as null and makes CreateDialogChildren
  // fail.
  const int x = row.x, y = row.y, w = row.width, h = row.height;
  switch (row.kind) {
    case ChildKind::kStatic:
      return new GCStatic(x, y, w, h, dialog, CaptionOf(row), kNoTab, 0);
    case ChildKind::kEdit:
      // A password row gets its own class, yet is still handled as a GCEdit when its settings are
      // applied.
      if ((row.modes & child_mode::kPassword) != 0) return new PasswordField(x, y, w, h, dialog);
      return new GCEdit(x, y, w, h, dialog, 0, 0);
    case ChildKind::kButton:
      return new GCButton(x, y, w, h, dialog, CaptionOf(row), 0, 0);
    case ChildKind::kCheckbox:
      return new GCCheckbox(x, y, w, h, dialog, CaptionOf(row), 0, 0);
    case ChildKind::kSlider:
      return new GCSlider(x, y, w, h, dialog, 0, 0);
    case ChildKind::kListBox:
      return new GCListBox(x, y, w, h, dialog, 0);
  }
  return nullptr;
}

// The row's settings on its created control; false when one fails.
bool ApplySettings(const DialogChild& row, GWindow* control, GDialog* dialog) {
  // Runs once the control's window exists. The casts are unchecked and rest on the row being the
  // one the control was made from.
  switch (row.kind) {
    case ChildKind::kStatic:
      if (row.alignment != kAlignDefault)
        static_cast<GCStatic*>(control)->SetAlignment(row.alignment);
      break;
    case ChildKind::kEdit: {
      auto* edit = static_cast<GCEdit*>(control);
      if ((row.modes & child_mode::kReadOnly) != 0) edit->SetReadOnly(-1);
      if ((row.modes & child_mode::kPassword) != 0) edit->SetPasswordMode(-1);
      if (row.text != nullptr) edit->SetText(CaptionOf(row));
      break;
    }
    case ChildKind::kButton: {
      auto* button = static_cast<GCButton*>(control);
      if ((row.modes & child_mode::kEndsOk) != 0) button->SetOnClick(OnDialogOkButton(dialog));
      if ((row.modes & child_mode::kEndsCancel) != 0)
        button->SetOnClick(OnDialogCancelButton(dialog));
      break;
    }
    case ChildKind::kSlider: {
      auto* slider = static_cast<GCSlider*>(control);
      // The thumb is made before the steps are set, and a failure of either fails the row. The
      // steps are laid out from the row's designed rectangle.
      if (slider->CreateThumb() != 1) return false;
      if (slider->SetSteps(row.x, row.y, row.width, row.height, row.sliderMaximum) != 1)
        return false;
      break;
    }
    case ChildKind::kCheckbox:
    case ChildKind::kListBox:
      break;
  }
  // A negative index leaves the control with the tab setting it was constructed with.
  if (row.tabIndex >= 0) control->SetTabIndex(row.tabIndex);
  if ((row.modes & child_mode::kDefault) != 0) dialog->SetDefaultControl(control);
  return true;
}

}  // namespace

// `out` needs room for one pointer per row. The work stops at the first failure and the controls
// already made stay. If the third of five windows cannot be created, entries 0 and 1 are valid,
// entry 2 is null, and entries 3 and 4 are not written, so the caller should have set them to null
// before.
int CreateDialogChildren(GDialog* dialog, std::span<const DialogChild> rows, GWindow** out) {
  GApplication* app = GetApplication();
  if (app == nullptr || dialog == nullptr || out == nullptr) return kStatusInvalid;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DialogChild& row = rows[i];
    GWindow* control = MakeControl(row, dialog);
    out[i] = control;
    if (control == nullptr) return kStatusInvalid;
    if (app->CreateWindow(control) != 1) {
      // Not made, so not the dialog's: it goes here.
      DeleteWindow(control);
      out[i] = nullptr;
      return kStatusInvalid;
    }
    // The window exists by now, so a failure here leaves the control in `out` and does not delete
    // it.
    if (!ApplySettings(row, control, dialog)) return kStatusInvalid;
  }
  return 1;
}

// Each place is worked out from the designed row and not from where the control stands, so
// repeated resizing adds up no error. With a designed client width of 300 and a present one of
// 340, a stretching control of width 100 becomes 140 wide; back at 300 it is 100 again.
int FitDialogChildren(std::span<const DialogChild> rows, GWindow* const* controls,
                      const Point& designed, const Point& client) {
  if (controls == nullptr) return 1;
  const int dw = client.x - designed.x;
  const int dh = client.y - designed.y;
  constexpr std::uint32_t kFits = child_mode::kStretchHeight | child_mode::kStretchWidth |
                                  child_mode::kFollowBottom | child_mode::kFollowRight;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DialogChild& row = rows[i];
    GWindow* control = controls[i];
    // Entries left null are passed over, and rows with none of the four modes keep their place.
    if (control == nullptr || (row.modes & kFits) == 0) continue;
    int x = row.x, y = row.y, w = row.width, h = row.height;
    // A size never falls below 1: a width of 30 in a client 50 narrower than designed gives 1, not
    // -20.
    if ((row.modes & child_mode::kStretchWidth) != 0) w = std::max(1, w + dw);
    if ((row.modes & child_mode::kStretchHeight) != 0) h = std::max(1, h + dh);
    // Following moves the control without changing its size. Combined with stretching in the same
    // direction, both the place and the size take the whole difference.
    if ((row.modes & child_mode::kFollowRight) != 0) x += dw;
    if ((row.modes & child_mode::kFollowBottom) != 0) y += dh;
    control->Move(x, y, w, h);
  }
  return 1;
}
