// Action dictionaries: PdfAction for any action, PdfGoToAction for a /GoTo
// action, whose /D names the destination in this document. Link annotations,
// outline items (/A) and the catalog's /OpenAction hold them.
#pragma once

#include <cstdint>

#include "pdf/syntax/pdf_dict.h"

// Action types, as PdfAction::ActionType answers them.
enum : std::int32_t {
  kPdfActionAny = 0,
  kPdfActionGoTo = 1,
};

class PdfAction : public PdfDict {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfAction, heap_)

  // A copy of the action dictionary, action type 0.
  explicit PdfAction(const PdfDict& source);

  // The action class for the dictionary: a GoTo action when /S is /GoTo.
  static PdfAction* Make(const PdfDict& source);
  // The object resolved as an action: an action itself (no reference added,
  // *created 0); a new action made from a dictionary that has both /S and
  // /D (*created -1: the caller releases it), a GoTo action only when /S is
  // /GoTo (a /GoToR action's /D names a page of another file); null for
  // anything else.
  static PdfAction* FromObject(PdfObject* object, std::int16_t* created);

  std::int16_t Kind() const override;
  virtual std::int32_t ActionType() const;

 protected:
  std::int32_t actionType_;

 private:
  static HeapHandle heap_;
};

class PdfGoToAction : public PdfAction {
 public:
  explicit PdfGoToAction(const PdfDict& source);

  // The /D entry (borrowed, unresolved): the destination to go to.
  PdfObject* Destination() const;
};
