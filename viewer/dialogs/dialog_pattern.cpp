#include "viewer/dialogs/dialog_pattern.h"

namespace dialog_frames {

constinit const DialogFrame kAbout = {u"_classLumenoDialogAbout", u"About Lumeno", 200, 186, 389,
                                      268, 2};
constinit const DialogFrame kDocumentInfo = {u"_classLumenoDialogDocumentInfo", u"General Info",
                                             200, 181, 395, 220, 2};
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
    u"_classLumenoDialogOptionsDisplayQuality", u"Display Quailty", 200, 71, 277, 204, 5};
constinit const DialogFrame kOptionsMemoryUsage = {u"_classLumenoDialogOptionsMemoryUsage",
                                                   u"Memory Usage", 200, 71, 338, 250, 5};

const DialogFrame* const kAll[11] = {&kAbout,         &kDocumentInfo,         &kFontInfo,
                                     &kGotoPage,      &kBookmark,             &kOptionsGeneral,
                                     &kOptionsDisplayQuality, &kOptionsMemoryUsage, &kPassword,
                                     &kSecurityInfo,  &kSearch};

}  // namespace dialog_frames

GCallback OnDialogOkButton(GDialog* dialog) { return GCallback::Of<&GDialog::EndOk>(dialog); }

GCallback OnDialogCancelButton(GDialog* dialog) {
  return GCallback::Of<&GDialog::EndCancel>(dialog);
}
