// The four information dialogs: About, Document Info ("General Info"), Font
// Info and Security Info. Each is made once by the view, hidden; its command
// clears and refills it before every showing:
//
//   documentInfo->Clear();
//   if (open) documentInfo->Fill(controller->GetInfoDict(), documentPath);
//   documentInfo->ShowModalRestoringFocus();
//
//   fontInfo->FillFonts();                    // the fonts loaded right now
//   fontInfo->ShowModalRestoringFocus();
//
//   securityInfo->Clear();
//   if (open) securityInfo->Fill(encrypted, file->Permissions());
//   if (securityInfo->ShowModalRestoringFocus() == 1 && securityInfo->TakesPassword()) ...
#pragma once

#include <cstdint>

#include "controls/button.h"
#include "controls/edit.h"
#include "controls/list_box.h"
#include "controls/static_text.h"
#include "foundation/string.h"
#include "viewer/dialogs/dialog_pattern.h"

class FontManager;
class GWindow;
class ImageRenderer;
class PdfDict;

// A PDF date ("D:YYYYMMDDHHmmSSOHH'mm'") made readable in place: day,
// month's abbreviation, year, hh:mm:ss and the offset "+hh:mm", blanks between;
// pieces stop at the first field the text does not give, their blanks
// staying. A text that is no date stays as it is.
void FormatPdfDate(String& text);

// ---- About ----

namespace about_rows {
enum : std::size_t {
  kProduct,
  kCopyright,
  kMaker,
  kRights,
  kLicence,
  kPdfNotice,
  kPdfHolder,
  kJpegCredit1,
  kJpegCredit2
};
}
extern const DialogChild kAboutRows[9];

class AboutLayout : public DialogLayout<9> {
 public:
  // Where the logo stands: centred in the 200-pixel width.
  static constexpr int kLogoX = 58;
  static constexpr int kLogoY = 8;

  explicit AboutLayout(GWindow* owner);
  // Deletes the logo picture.
  ~AboutLayout() override;
  // The logo (built-in picture 40), then the nine lines. A logo that cannot
  // be loaded leaves the dialog without one.
  int CreateChildren() override;
  // Deletes the logo picture; 1.
  int DestroyChildren() override;
  // The background, then the logo.
  int Paint() override;

  const ImageRenderer* Logo() const { return logo_; }

 protected:
  ImageRenderer* logo_ = nullptr;  // owned
};

class LumenoDialogAbout : public AboutLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogAbout(GWindow* owner) : AboutLayout(owner) {}
  // The layout's; the product line then reads "Lumeno PDF Viewer v2.3".
  int CreateChildren() override;

  GCStatic* Line(std::size_t row) const { return Child<GCStatic>(row); }

 private:
  bool versioned_ = false;
};

// ---- Document Info ----

namespace document_info_rows {
// Nine labels (rows 0 to 8), then their nine fields (rows 9 to 17).
enum : std::size_t {
  kFileName,
  kTitle,
  kSubject,
  kAuthor,
  kKeywords,
  kCreator,
  kProducer,
  kCreated,
  kModified,
  kCount
};
}  // namespace document_info_rows
extern const DialogChild kDocumentInfoRows[18];

class DocumentInfoLayout : public DialogLayout<18> {
 public:
  explicit DocumentInfoLayout(GWindow* owner);
};

class LumenoDialogDocumentInfo : public DocumentInfoLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogDocumentInfo(GWindow* owner) : DocumentInfoLayout(owner) {}
  // Every field empty. 1.
  int Clear();
  // From an information dictionary (null: nothing): the file name part of
  // the path, the six texts that are strings, the two dates that are
  // strings through FormatPdfDate. Texts are decoded as PDF text strings
  // (UTF-16BE or PDFDocEncoding). 1.
  int Fill(PdfDict* info, const String& path);

  GCStatic* Label(std::size_t k) const { return Child<GCStatic>(k); }
  GCEdit* Field(std::size_t k) const { return Child<GCEdit>(document_info_rows::kCount + k); }
};

// ---- Font Info ----

extern const DialogChild kFontInfoRows[1];

// What one loaded font shows in the list.
struct FontInfoLine {
  bool shown = false;  // false: the font's kinds are not listed, no line
  String name;         // as the document names it, the subset tag dropped
  int namePicture = -1;
  String used;  // the font drawn, or "Embedded subset"
  int usedPicture = -1;
};

// The line of a font from its key and its renderer's description. Type 3
// fonts are numbered from *type3Number, which grows by one for each.
FontInfoLine DescribeLoadedFont(const String& key, const String& description, int* type3Number);

class FontInfoLayout : public DialogLayout<1> {
 public:
  explicit FontInfoLayout(GWindow* owner);
};

class LumenoDialogFontInfo : public FontInfoLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  static constexpr int kNameColumn = 0;
  static constexpr int kNamePictureColumn = 1;
  static constexpr int kUsedColumn = 2;
  static constexpr int kUsedPictureColumn = 3;

  explicit LumenoDialogFontInfo(GWindow* owner) : FontInfoLayout(owner) {}
  // The layout's, then the list's four columns.
  int CreateChildren() override;
  // The list emptied and refilled from the font manager's loaded fonts,
  // ordered by key (kind and name) and description. Answers the number of
  // lines.
  int FillFonts();
  int FillFonts(FontManager& fonts);

  GCListBox* List() const { return Child<GCListBox>(0); }

 private:
  bool columnsMade_ = false;
};

// ---- Security Info ----

namespace security_info_rows {
// Eight labels (rows 0 to 7), their eight fields (8 to 15), the button.
enum : std::size_t {
  kMethod,
  kOpenPassword,
  kSecurityPassword,
  kCurrentAccess,
  kPrinting,
  kChanging,
  kCopying,
  kChangingAnnotations,
  kCount,
  kPasswordButton = 2 * kCount
};
}  // namespace security_info_rows
extern const DialogChild kSecurityInfoRows[17];

class SecurityInfoLayout : public DialogLayout<17> {
 public:
  // What the rows give of their top margin on a short screen.
  static constexpr int kMarginGiven = 4;

  explicit SecurityInfoLayout(GWindow* owner);
  // On a screen too short for the dialog the button comes up with its foot,
  // and the rows give up to kMarginGiven of their top margin so that it
  // does not touch the last field.
  int FitChildren(int clientWidth, int clientHeight) override;
};

class LumenoDialogSecurityInfo : public SecurityInfoLayout {
  LUMENO_WINDOW_CLASS_NAME()

 public:
  explicit LumenoDialogSecurityInfo(GWindow* owner) : SecurityInfoLayout(owner) {}
  // Every field empty, the button inert. 1.
  int Clear();
  // The fields from the open document's permission word. "Enter Password"
  // takes input only when an owner password is set and the document is not
  // already open with owner access (a password that is no owner's must not
  // take that access away again). 1.
  int Fill(bool encrypted, std::uint32_t permissions);
  // True when "Enter Password" takes input.
  bool TakesPassword() const;

  GCStatic* Label(std::size_t k) const { return Child<GCStatic>(k); }
  GCEdit* Field(std::size_t k) const { return Child<GCEdit>(security_info_rows::kCount + k); }
  GCButton* PasswordButton() const { return Child<GCButton>(security_info_rows::kPasswordButton); }

 private:
  // Whether "Enter Password" takes input, its caption repainted to match.
  void SetPasswordButton(bool takes);
};
