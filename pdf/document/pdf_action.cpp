/*
 * Wraps plain dictionaries as typed action objects. FromObject resolves its argument and either
 * answers an existing action or has Make build a copy, choosing the class by /S; created tells the
 * caller which.
 */
#include "pdf/document/pdf_action.h"

#include "pdf/syntax/pdf_names.h"

HeapHandle PdfAction::heap_(kHeapPool, sizeof(PdfAction));

// The pool's blocks have the size of PdfAction, so PdfGoToAction cannot add data members.
static_assert(sizeof(PdfGoToAction) == sizeof(PdfAction), "GoTo actions share the action pool");

PdfAction::PdfAction(const PdfDict& source) : PdfDict(source), actionType_(kPdfActionAny) {}

PdfAction* PdfAction::Make(const PdfDict& source) {
  PdfName* s = ResolveAsName(source.Get(&kNameS));
  if (s != nullptr && s->Equals(&kNameGoTo)) return new PdfGoToAction(source);
  return new PdfAction(source);
}

PdfAction* PdfAction::FromObject(PdfObject* object, std::int16_t* created) {
  if (created != nullptr) *created = 0;
  PdfDict* dict = ResolveAsDict(object);
  if (dict == nullptr) return nullptr;
  // The kind check makes the downcast valid and avoids copying an existing action.
  if (dict->Kind() == kPdfKindAction) return static_cast<PdfAction*>(dict);
  if (dict->Get(&kNameS) == nullptr || dict->Get(&kNameD) == nullptr) return nullptr;
  PdfAction* action = Make(*dict);
  if (action == nullptr) return nullptr;
  if (created != nullptr) *created = -1;
  return action;
}

std::int16_t PdfAction::Kind() const { return kPdfKindAction; }

std::int32_t PdfAction::ActionType() const { return actionType_; }

PdfGoToAction::PdfGoToAction(const PdfDict& source) : PdfAction(source) {
  actionType_ = kPdfActionGoTo;
}

PdfObject* PdfGoToAction::Destination() const { return Get(&kNameD); }
