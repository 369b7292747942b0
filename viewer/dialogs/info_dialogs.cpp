/*
 * Builds the four information dialogs from tables of child rows and fills their controls with
 * display text. The shared layout base turns each table into controls once and finds them again by
 * row index, so the order of the rows has to match the enums in the header. The dialogs are kept
 * and reused: document and security fields are cleared before each fill, while the font list
 * empties itself as it is refilled. Data comes in as an information dictionary, a permission word
 * or the font manager's walk, and goes through small formatting helpers before it reaches a
 * control. Controls are null until the children are made, hence the null tests before they are
 * used.
 */
#include "viewer/dialogs/info_dialogs.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/builtin_image.h"
#include "controls/element.h"
#include "device/image_renderer.h"
#include "device/window_gdc.h"
#include "fonts/font_manager.h"
#include "foundation/file_path.h"
#include "pdf/document/pdf_date.h"
#include "pdf/document/pdf_text_string.h"
#include "pdf/security/pdf_security.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_object.h"
#include "toolkit/application.h"

namespace {
// Constant initialisation makes these names ready before any dynamic initialiser runs. Each is
// tied to its behaviour class by the class name macro further down.
constinit const String kAboutClass(String::kBorrow, u"_classLumenoDialogAbout");
constinit const String kDocumentInfoClass(String::kBorrow, u"_classLumenoDialogDocumentInfo");
constinit const String kFontInfoClass(String::kBorrow, u"_classLumenoDialogFontInfo");
constinit const String kSecurityInfoClass(String::kBorrow, u"_classLumenoDialogSecurityInfo");

// The leading blank separates the suffix from the product name it is appended to.
constexpr const char16_t* kVersionSuffix = u" v2.3";

String Text(const char16_t* text) { return String(text, -1, 0); }

// Two decimal digits, "0" in front of one.
void AppendTwoDigits(String& out, int value) {
  // 7 becomes "07" and 12 stays "12". The zero is added first because the number is appended after
  // it.
  if (value < 10) out.AppendChar(u'0');
  String number;
  number.SetInt(value);
  out.Append(number);
}

// 255 marks a date field that the text did not give, so 0 still counts as present, as midnight's
// hour needs.
bool Present(std::uint8_t field) { return field != 255; }

}  // namespace

using child_mode::kEndsOk;
using child_mode::kReadOnly;

// ---- dates ----

void FormatPdfDate(String& text) {
  // The text is replaced only at the very end, so one that does not parse is left untouched. A
  // full date such as 5 March 2024, 14:07:09 at +02:00 gives "05 Mar 2024 14:07:09 +02:00".
  PdfDate date;
  if (!ParsePdfDate(text, &date)) return;
  static constexpr const char16_t* kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  // Pieces that are never reached stay empty, yet the blanks between them are still written below.
  // A date with only a year 2024 therefore gives two blanks, "2024" and two more blanks.
  String year, month, day, hour, minutes, seconds, zone;
  year.SetInt(date.year);
  // Each piece only while every field before it was there.
  if (Present(date.month) && date.month >= 1 && date.month <= 12) {
    // Months count from 1 and the table from 0. The range test around this line keeps the index
    // within the twelve names; a month outside it leaves only the year.
    month.AppendWStr(kMonths[date.month - 1]);
    if (Present(date.day)) {
      AppendTwoDigits(day, date.day);
      if (Present(date.hour)) {
        AppendTwoDigits(hour, date.hour);
        if (Present(date.minute)) {
          // The colon belongs to the piece it introduces, so a time without minutes reads "14" and
          // not "14:".
          minutes.AppendChar(u':');
          AppendTwoDigits(minutes, date.minute);
          if (Present(date.second)) {
            seconds.AppendChar(u':');
            AppendTwoDigits(seconds, date.second);
            const bool offset =
                (date.zoneSign == u'+' || date.zoneSign == u'-') && Present(date.zoneHours);
            // The offset alone ("+02:00"): with a "GMT" before it the date
            // no longer fits its field, and the cut offset read as GMT.
            if (offset) {
              // A zone sign other than plus or minus leaves the zone empty, and the date then ends
              // in a blank.
              zone.AppendChar(static_cast<char16_t>(date.zoneSign));
              AppendTwoDigits(zone, date.zoneHours);
              if (Present(date.zoneMinutes)) {
                zone.AppendChar(u':');
                AppendTwoDigits(zone, date.zoneMinutes);
              }
            }
          }
        }
      }
    }
  }
  String out(48);
  out.Append(day);
  out.AppendChar(u' ');
  out.Append(month);
  out.AppendChar(u' ');
  out.Append(year);
  out.AppendChar(u' ');
  out.Append(hour);
  out.Append(minutes);
  out.Append(seconds);
  out.AppendChar(u' ');
  out.Append(zone);
  text.Assign(out);
}

// ---- About ----

// The lines under the logo, in our own words; the last two are the credit
// the JPEG library's licence asks for.
constinit const DialogChild kAboutRows[9] = {
    {ChildKind::kStatic, 10, 50, 180, 17, u"Lumeno PDF Viewer"},
    {ChildKind::kStatic, 10, 66, 180, 16, u"Copyright \u00A9 2026"},
    {ChildKind::kStatic, 10, 81, 180, 16, u"The Lumeno developers"},
    {ChildKind::kStatic, 10, 96, 180, 16, u"All rights reserved."},
    {ChildKind::kStatic, 10, 111, 180, 16, u"zlib and libjpeg used under licence."},
    {ChildKind::kStatic, 10, 126, 180, 14, u"PDF format \u00A9 1985-2008"},
    {ChildKind::kStatic, 10, 139, 180, 14, u"Adobe Systems Incorporated"},
    {ChildKind::kStatic, 10, 152, 180, 14, u"Based in part on the work of"},
    {ChildKind::kStatic, 10, 165, 180, 14, u"the Independent JPEG Group."},
};

AboutLayout::AboutLayout(GWindow*) : DialogLayout(dialog_frames::kAbout, kAboutRows) {}

AboutLayout::~AboutLayout() {
  // Deleting null does nothing, so this is correct whether or not DestroyChildren has already
  // dropped the logo.
  delete logo_;
  logo_ = nullptr;
}

int AboutLayout::CreateChildren() {
  // The null test keeps a repeated call from loading a second picture over the first. Without a
  // device no logo is made, and the text lines are still created.
  if (logo_ == nullptr && Device() != nullptr) {
    logo_ = Device()->NewImage();
    // LoadFrom answers 0 on failure. The unusable picture is deleted and the pointer reset, so
    // that Paint, which tests only for null, skips it.
    if (logo_ != nullptr && logo_->LoadFrom(GetBuiltinImage(BuiltinImage::kLogo)) == 0) {
      delete logo_;
      logo_ = nullptr;
    }
  }
  return DialogLayout::CreateChildren();
}

int AboutLayout::DestroyChildren() {
  // The pointer must be reset here because Paint and the destructor both still look at it. The
  // layout's own version only answers 1, so nothing is lost by not calling it.
  delete logo_;
  logo_ = nullptr;
  return 1;
}

int AboutLayout::Paint() {
  // The background has to come first, since erasing after the logo was drawn would cover it.
  const int erased = GDialog::EraseBackground();
  if (logo_ != nullptr && Device() != nullptr) logo_->Draw(Point(kLogoX, kLogoY), *Device());
  return erased;
}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogAbout, kAboutClass)

int LumenoDialogAbout::CreateChildren() {
  // The layout answers 1 again on a repeated call without remaking the controls. The versioned_
  // flag is what keeps the suffix from being appended twice.
  const int made = AboutLayout::CreateChildren();
  if (made != 1) return made;
  GCStatic* product = Line(about_rows::kProduct);
  if (!versioned_ && product != nullptr) {
    String caption(product->Caption());
    caption.AppendWStr(kVersionSuffix);
    product->SetCaption(caption);
    versioned_ = true;
  }
  return 1;
}

// ---- Document Info ----

namespace {
// Rows are 18 pixels apart. A label is 15 high and starts one pixel below its 17-pixel field,
// which centres it beside the field: for row 2 the field spans 46 to 63 and the label 47 to 62.
constexpr int LabelY(int k) { return 11 + 18 * k; }
constexpr int FieldY(int k) { return 10 + 18 * k; }
constexpr DialogChild InfoLabel(int k, const char16_t* text) {
  return {ChildKind::kStatic, 10, LabelY(k), 50, 15, text, kAlignRight};
}
// The fields are wide enough for a whole date with its seconds and offset.
constexpr DialogChild InfoField(int k) {
  // The row number doubles as the tab index, so Tab goes down the fields in order. The labels keep
  // kNoTab.
  return {ChildKind::kEdit, 65, FieldY(k), 149, 17, nullptr, kAlignDefault, k, kReadOnly};
}
}  // namespace

// All labels come before all fields because Field(k) reads row 9 + k. A new line needs a label, a
// field and an enum entry at the same position, and the array sizes changed to match.
constinit const DialogChild kDocumentInfoRows[18] = {
    InfoLabel(0, u"Filename:"),
    InfoLabel(1, u"Title:"),
    InfoLabel(2, u"Subject:"),
    InfoLabel(3, u"Author:"),
    InfoLabel(4, u"Keywords:"),
    InfoLabel(5, u"Creator:"),
    InfoLabel(6, u"Producer:"),
    InfoLabel(7, u"Created:"),
    InfoLabel(8, u"Modified:"),
    InfoField(0),
    InfoField(1),
    InfoField(2),
    InfoField(3),
    InfoField(4),
    InfoField(5),
    InfoField(6),
    InfoField(7),
    InfoField(8),
};

DocumentInfoLayout::DocumentInfoLayout(GWindow*)
    : DialogLayout(dialog_frames::kDocumentInfo, kDocumentInfoRows) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogDocumentInfo, kDocumentInfoClass)

int LumenoDialogDocumentInfo::Clear() {
  // The dialog outlives the document it showed, so what is not emptied here would still show for
  // the next one. Fill relies on this, as it writes only the entries it finds.
  const String empty;
  for (std::size_t k = 0; k < document_info_rows::kCount; ++k)
    if (Field(k) != nullptr) Field(k)->SetText(empty);
  return 1;
}

int LumenoDialogDocumentInfo::Fill(PdfDict* info, const String& path) {
  // Without a dictionary even the file name is not written, so the fields keep whatever Clear
  // left.
  if (info == nullptr) return 1;
  using namespace document_info_rows;
  if (Field(kFileName) != nullptr) Field(kFileName)->SetText(PathFileName(path));
  struct Entry {
    std::size_t field;
    PdfName* key;
    bool date;
  };
  // The flag marks the two entries that go through FormatPdfDate; the others are shown as decoded.
  const Entry entries[] = {
      {kTitle, &kNameTitle, false},         {kSubject, &kNameSubject, false},
      {kAuthor, &kNameAuthor, false},       {kKeywords, &kNameKeywords, false},
      {kCreator, &kNameCreator, false},     {kProducer, &kNameProducer, false},
      {kCreated, &kNameCreationDate, true}, {kModified, &kNameModDate, true},
  };
  for (const Entry& e : entries) {
    // An entry that is absent or not a string is skipped without touching its field, which stays
    // empty only if Clear ran before.
    PdfString* s = PdfObject::ResolveAsString(info->Get(e.key));
    if (s == nullptr || s->Type() != kPdfTypeString || Field(e.field) == nullptr) continue;
    String text = PdfTextString(*s);
    // A date entry that does not parse is shown as its decoded text, since FormatPdfDate leaves it
    // alone.
    if (e.date) FormatPdfDate(text);
    Field(e.field)->SetText(text);
  }
  return 1;
}

// ---- Font Info ----

// On a screen too short for the dialog the list gives up the room: its own
// scroll bar then reaches the lines that no longer show.
constinit const DialogChild kFontInfoRows[1] = {
    {ChildKind::kListBox, 5, 5, 210, 180, nullptr, kAlignDefault, kNoTab,
     child_mode::kStretchHeight | child_mode::kStretchWidth},
};

FontInfoLayout::FontInfoLayout(GWindow*) : DialogLayout(dialog_frames::kFontInfo, kFontInfoRows) {}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogFontInfo, kFontInfoClass)

namespace {

// Pairs a kind prefix with the built-in picture shown for it.
struct KindPicture {
  const char16_t* kind;
  int picture;
};
// The kinds a line is made for: the document's font by its key's prefix,
// the font drawn by its description's.
constexpr KindPicture kDocumentKinds[] = {{u"PDF_TT", BuiltinImage::kFontTrueType},
                                          {u"PDF_T1", BuiltinImage::kFontType1},
                                          {u"PDF_T1C", BuiltinImage::kFontCff}};
constexpr KindPicture kUsedKinds[] = {{u"TrueType", BuiltinImage::kFontTrueType},
                                      {u"T1", BuiltinImage::kFontType1},
                                      {u"T1C", BuiltinImage::kFontCff}};
constinit const String kType3Key(String::kBorrow, u"Type3 font");
constexpr const char16_t* kEmbeddedSubset = u"Embedded subset";

// The whole kind has to match, so "PDF_T1C" is not taken for "PDF_T1". A kind not in the table
// gives -1, which makes DescribeLoadedFont leave the font out.
template <std::size_t N>
int PictureOf(const String& kind, const KindPicture (&table)[N]) {
  for (const KindPicture& k : table)
    if (kind == String(k.kind, -1, 1)) return k.picture;
  return -1;
}

// Splits "KIND: NAME" at its first colon: the name keeps its leading blank
// and loses what a '+' ends (the subset tag). False without a colon.
bool SplitKindAndName(const String& text, String* kind, String* name, bool* subset) {
  // "PDF_TT: ABCDEF+Arial" has its colon at 6, giving the kind "PDF_TT" and the name "
  // ABCDEF+Arial". The '+' is then at 7, and the 13 - 7 - 1 = 5 characters after it are "Arial".
  // The leading blank goes with the tag, so only names without a tag keep it.
  const std::int32_t colon = text.FindChar(u':');
  if (colon < 0) return false;
  text.Mid(*kind, 0, colon);
  text.Mid(*name, colon + 1, text.CharCount() - colon - 1);
  const std::int32_t plus = name->FindChar(u'+');
  *subset = plus >= 0;
  if (plus >= 0) {
    // A separate string receives the tail, so the name is not overwritten while it is being read.
    String rest;
    name->Mid(rest, plus + 1, name->CharCount() - plus - 1);
    name->Assign(rest);
  }
  return true;
}

}  // namespace

// Each early return leaves shown false, though the name or a picture may already be set, so
// callers must test shown before using the rest. For example, "PDF_TT: ABCDEF+Arial" with
// "TrueType: Arial" gives the name "Arial" and the used font " Arial".
FontInfoLine DescribeLoadedFont(const String& key, const String& description, int* type3Number) {
  FontInfoLine line;
  if (key == kType3Key) {
    line.shown = true;
    line.name.Assign(kType3Key);
    line.name.AppendChar(u' ');
    String number;
    // The counter grows after its value is taken, so starting at 1 gives "Type3 font 1", then
    // "Type3 font 2". A null counter numbers the font 1.
    number.SetInt(type3Number != nullptr ? (*type3Number)++ : 1);
    line.name.Append(number);
    line.namePicture = line.usedPicture = BuiltinImage::kFontType3;
    line.used.AppendWStr(kEmbeddedSubset);
    return line;
  }
  String kind, usedKind, usedName;
  bool nameSubset = false, usedSubset = false;
  if (!SplitKindAndName(key, &kind, &line.name, &nameSubset)) return line;
  line.namePicture = PictureOf(kind, kDocumentKinds);
  if (line.namePicture < 0) return line;
  if (!SplitKindAndName(description, &usedKind, &usedName, &usedSubset)) return line;
  line.usedPicture = PictureOf(usedKind, kUsedKinds);
  if (line.usedPicture < 0) return line;
  // A subset tag in the description, not in the key, decides this text.
  if (usedSubset)
    line.used.AppendWStr(kEmbeddedSubset);
  else
    line.used.Assign(usedName);
  line.shown = true;
  return line;
}

int LumenoDialogFontInfo::CreateChildren() {
  const int made = FontInfoLayout::CreateChildren();
  // The layout can answer 1 more than once, so columnsMade_ guards against a second set of four
  // columns. It is set only after the columns are added; a failure before that leaves it false.
  if (made != 1 || columnsMade_) return made;
  GApplication* app = GetApplication();
  GCListBox* list = List();
  if (app == nullptr || list == nullptr) return kStatusInvalid;
  struct Column {
    const char16_t* title;
    int width;
  };
  // The order must agree with kNameColumn to kUsedPictureColumn, the indexes FillFonts passes to
  // AddCell. The widths add up to 184 of the list's 210 pixels.
  static constexpr Column kColumns[] = {
      {u"Original Font", 77}, {u"", 15}, {u"Used Font", 77}, {u"", 15}};
  for (const Column& c : kColumns)
    list->AddColumn(new GTextElement(Text(c.title), app->GetUiFont(), -1), c.width);
  columnsMade_ = true;
  return made;
}

int LumenoDialogFontInfo::FillFonts() { return FillFonts(GlobalFontManager); }

int LumenoDialogFontInfo::FillFonts(FontManager& fonts) {
  GCListBox* list = List();
  GApplication* app = GetApplication();
  if (list == nullptr || app == nullptr) return 0;
  list->ClearCells();
  // The manager's walk follows its hash table, whose order changes from run
  // to run; the list goes by kind and name instead, Type 3 fonts numbered in
  // that order.
  std::vector<std::pair<String, String>> loaded;
  // The walk keeps its position inside the manager, so each font's strings are collected here
  // before any sorting or list building starts.
  for (int more = fonts.FirstFont(); more != 0; more = fonts.NextFont()) {
    String key, description;
    fonts.GetCurrentFontInfo(key, description);
    loaded.emplace_back(std::move(key), std::move(description));
  }
  // Compares UTF-16 code units, without regard to locale, so capitals come before small letters.
  // Among the kinds, "PDF_T1:" precedes "PDF_T1C:", then come "PDF_TT:" and "Type3 font".
  auto before = [](const String& a, const String& b) {
    const std::u16string_view x(a.Text(), static_cast<std::size_t>(a.CharCount()));
    const std::u16string_view y(b.Text(), static_cast<std::size_t>(b.CharCount()));
    return x < y;
  };
  std::sort(loaded.begin(), loaded.end(), [&](const auto& a, const auto& b) {
    if (before(a.first, b.first)) return true;
    if (before(b.first, a.first)) return false;
    // Type 3 fonts share one key, so their descriptions alone decide their order and with it their
    // numbers.
    return before(a.second, b.second);
  });
  int lines = 0;
  // Numbering restarts at 1 with each fill; it does not carry on from the last showing.
  int type3Number = 1;
  for (const auto& [key, description] : loaded) {
    const FontInfoLine line = DescribeLoadedFont(key, description, &type3Number);
    if (!line.shown) continue;
    // The elements own their pictures; a picture that cannot be made leaves
    // its cell empty.
    auto picture = [this](int index) -> ImageRenderer* {
      // Every call makes a new picture, even for the same kind, because two elements must not own
      // one object.
      ImageRenderer* image = Device() != nullptr ? Device()->NewImage() : nullptr;
      if (image != nullptr && image->LoadFrom(GetBuiltinImage(index)) == 0) {
        delete image;
        image = nullptr;
      }
      return image;
    };
    // Each line adds exactly one cell to each of the four columns, even when a picture is null.
    // Leaving one out would shift that column against the others from there on.
    list->AddCell(kNameColumn, new GTextElement(line.name, app->GetUiFont(), -1));
    list->AddCell(kNamePictureColumn, new GImageElement(picture(line.namePicture)));
    list->AddCell(kUsedColumn, new GTextElement(line.used, app->GetUiFont(), -1));
    list->AddCell(kUsedPictureColumn, new GImageElement(picture(line.usedPicture)));
    ++lines;
  }
  list->Invalidate(1);
  return lines;
}

// ---- Security Info ----

namespace {
// Shares LabelY and FieldY with Document Info, so both dialogs have the same row spacing. Labels
// end at 115, two pixels before the fields.
constexpr DialogChild SecurityLabel(int k, const char16_t* text) {
  return {ChildKind::kStatic, 10, LabelY(k), 105, 15, text, kAlignRight};
}
constexpr DialogChild SecurityField(int k) {
  return {ChildKind::kEdit, 117, FieldY(k), 93, 17, nullptr, kAlignDefault, k, kReadOnly};
}
}  // namespace

// Field(k) reads row 8 + k and the button is row 16, so the button has to stay last. Its tab index
// 8 follows the fields' 0 to 7.
constinit const DialogChild kSecurityInfoRows[17] = {
    SecurityLabel(0, u"Method:"),
    SecurityLabel(1, u"Open Password:"),
    SecurityLabel(2, u"Security Password:"),
    SecurityLabel(3, u"Current Access:"),
    SecurityLabel(4, u"Printing:"),
    SecurityLabel(5, u"Changing:"),
    SecurityLabel(6, u"Copying:"),
    SecurityLabel(7, u"Changing Annotations:"),
    SecurityField(0),
    SecurityField(1),
    SecurityField(2),
    SecurityField(3),
    SecurityField(4),
    SecurityField(5),
    SecurityField(6),
    SecurityField(7),
    // Stays at the foot of a dialog shortened to the screen.
    {ChildKind::kButton, 55, 160, 110, 25, u"Enter Password", kAlignDefault, 8,
     kEndsOk | child_mode::kFollowBottom},
};

SecurityInfoLayout::SecurityInfoLayout(GWindow*)
    : DialogLayout(dialog_frames::kSecurityInfo, kSecurityInfoRows) {}

int SecurityInfoLayout::FitChildren(int clientWidth, int clientHeight) {
  // The layout's pass moves the button up by the whole loss in height. The loop below then places
  // the labels and fields, which have no follow mode of their own.
  DialogLayout::FitChildren(clientWidth, clientHeight);
  // The last field ends at 153 and the button starts at 160. With a client 10 pixels short the
  // button moves to 150 and the rows rise by 4, so the field ends at 149 and one pixel stays
  // between them. A client of full height or more gives 0.
  const int lift = std::clamp(DesignedClientSize().y - clientHeight, 0, kMarginGiven);
  for (std::size_t i = 0; i < security_info_rows::kPasswordButton; ++i) {
    const DialogChild& row = kSecurityInfoRows[i];
    // Places are worked out from the table and not from where the control is now, so repeated fits
    // do not add up and a taller client brings the rows back.
    if (GWindow* control = ChildOfRow(i)) control->Move(row.x, row.y - lift, row.width, row.height);
  }
  return 1;
}

LUMENO_DEFINE_WINDOW_CLASS_NAME(LumenoDialogSecurityInfo, kSecurityInfoClass)

int LumenoDialogSecurityInfo::Clear() {
  const String empty;
  for (std::size_t k = 0; k < security_info_rows::kCount; ++k)
    if (Field(k) != nullptr) Field(k)->SetText(empty);
  // With no document open Fill is not called, so the button has to be made inert here.
  SetPasswordButton(false);
  return 1;
}

int LumenoDialogSecurityInfo::Fill(bool encrypted, std::uint32_t permissions) {
  using namespace security_info_rows;
  auto yes = [permissions](std::uint32_t bit, const char16_t* set, const char16_t* clear) {
    return (permissions & bit) != 0 ? set : clear;
  };
  // The array starts uninitialised and the loop below reads all of it, so both branches must set
  // all eight entries.
  const char16_t* texts[kCount];
  if (encrypted) {
    texts[kMethod] = u"Standard";
    texts[kOpenPassword] = yes(kPdfPermUserPassword, u"Yes", u"No");
    texts[kSecurityPassword] = yes(kPdfPermOwnerPassword, u"Yes", u"No");
    texts[kCurrentAccess] = yes(kPdfPermOwner, u"Owner", u"User");
    texts[kPrinting] = yes(kPdfPermPrint, u"Allowed", u"Not Allowed");
    texts[kChanging] = yes(kPdfPermModify, u"Allowed", u"Not Allowed");
    texts[kCopying] = yes(kPdfPermCopy, u"Allowed", u"Not Allowed");
    texts[kChangingAnnotations] = yes(kPdfPermAnnotate, u"Allowed", u"Not Allowed");
  } else {
    // Without encryption the permission word is not consulted: nothing is restricted, whatever its
    // bits say.
    texts[kMethod] = u"None";
    texts[kOpenPassword] = u"No";
    texts[kSecurityPassword] = u"No";
    texts[kCurrentAccess] = u"None";
    texts[kPrinting] = texts[kChanging] = texts[kCopying] = texts[kChangingAnnotations] =
        u"Allowed";
  }
  for (std::size_t k = 0; k < kCount; ++k)
    if (Field(k) != nullptr) Field(k)->SetText(Text(texts[k]));
  // An encrypted document with an owner password, opened with user access, enables the button;
  // with owner access already held, it stays inert.
  const bool takes =
      encrypted && (permissions & kPdfPermOwnerPassword) != 0 && (permissions & kPdfPermOwner) == 0;
  SetPasswordButton(takes);
  return 1;
}

void LumenoDialogSecurityInfo::SetPasswordButton(bool takes) {
  GCButton* button = PasswordButton();
  if (button == nullptr) return;
  button->EnableInput(takes ? 1 : 0);
  // The button draws its caption greyed or not only when painted, and the
  // hidden dialog keeps what its last showing drew: without a new paint an
  // inert button would look usable, or a usable one inert.
  button->Invalidate(1);
}

bool LumenoDialogSecurityInfo::TakesPassword() const {
  // The button's input state is the only record of Fill's decision, so this answers for the latest
  // Clear or Fill. Before the children are made it is false.
  return PasswordButton() != nullptr && PasswordButton()->IsInputEnabled() != 0;
}
