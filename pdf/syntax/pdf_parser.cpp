/*
 * Builds objects from tokens by recursive descent: ParseObject turns a token into a value or calls
 * ParseArray or ParseDict, whose loops come back to it through FirstObject and Next. Parsed
 * objects wait in a list that owns a reference on each, and an open container works on a list of
 * its own, popped at its end. A null in the list marks the end of that level.
 */
#include "pdf/syntax/pdf_parser.h"

#include "foundation/ref.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_tokenizer.h"

namespace {

constinit const String kTextTrue(String::kBorrow, u"true");
constinit const String kTextFalse(String::kBorrow, u"false");
constinit const String kTextNull(String::kBorrow, u"null");

}  // namespace

PdfParser::PdfParser(PdfTokenizer* tokenizer)
    : currentNumber_(-1),
      currentGeneration_(-1),
      tokenizer_(tokenizer),
      depth_(0),
      base_(),
      list_(&base_),
      saved_() {}

// Popping until nothing is saved brings list_ back to base_, a member that is emptied but never
// deleted.
PdfParser::~PdfParser() {
  while (saved_.Count() > 0) PopList();
  DropObjects(list_->Count());
}

// Takes over the caller's reference: it comes back with the object or is released here. An array
// or dictionary that its parser marked invalid, because an item could not be added, is dropped
// whole.
PdfObject* PdfParser::Stamp(PdfObject* object) {
  if (object == nullptr) return nullptr;
  if (!object->IsValid()) {
    // A construction that could not get its memory gives no object.
    object->Release();
    return nullptr;
  }
  object->SetId(currentNumber_, currentGeneration_, false);
  return object;
}

PdfObject* PdfParser::ParseObject() {
  if (tokenizer_ == nullptr) return nullptr;
  PdfObject* object = nullptr;
  switch (tokenizer_->NextToken()) {
    case kPdfTokenNumber:
      // Tested before IsReal, so that 3000000000, above the 32-bit limit of 2147483647, keeps its
      // text and ToSyntax can write it back exactly.
      if (tokenizer_->IsOutOfRange()) {
        object = new PdfNumber(tokenizer_->RealValue(), tokenizer_->Text());
      } else if (tokenizer_->IsReal() == 1) {
        object = new PdfNumber(tokenizer_->RealValue());
      } else {
        object = new PdfNumber(tokenizer_->IntValue());
      }
      break;
    case kPdfTokenName:
      object = new PdfName(tokenizer_->Text());
      break;
    case kPdfTokenKeyword: {
      const String& text = tokenizer_->Text();
      if (StringEquals(text, kTextFalse)) {
        object = new PdfBoolean(0);
      } else if (StringEquals(text, kTextTrue)) {
        object = new PdfBoolean(-1);
      } else if (StringEquals(text, kTextNull)) {
        object = new PdfNull();
      } else {
        object = new PdfKeyword(text);
      }
      break;
    }
    case kPdfTokenString:
      return ParseString();
    case kPdfTokenOpenArray:
    case kPdfTokenOpenDict:
      // Input nested deeper than any real file is treated as the end of the
      // data of the innermost level: no object.
      if (depth_ >= kMaxDepth) return nullptr;
      ++depth_;
      object = tokenizer_->Kind() == kPdfTokenOpenArray ? ParseArray() : ParseDict();
      --depth_;
      break;
    default:
      return nullptr;
  }
  return Stamp(object);
}

PdfObject* PdfParser::ParseString() {
  // A long string keeps the tokenizer's buffer instead of a copy of it.
  static constexpr std::int32_t kTakeOver = 4096;
  if (tokenizer_->Text().CharCount() >= kTakeOver) {
    const bool utf16 = tokenizer_->IsUtf16();
    return new PdfString(tokenizer_->TakeText(), utf16);
  }
  return new PdfString(tokenizer_->Text().Text(), tokenizer_->Text().CharCount(),
                       tokenizer_->IsUtf16());
}

PdfObject* PdfParser::FirstObject() {
  // Objects already listed are used up before another token is read. The answer stays the list's
  // own until DropObjects.
  if (list_->Count() == 0) Next();
  // Nothing listed even after Next: memory is short; treat it as the end.
  return ObjectAt(0);
}

PdfObject* PdfParser::ObjectAt(int i) const {
  if (i < 0 || i >= list_->Count()) return nullptr;
  list_->Seek(i);
  return list_->CursorItem();
}

PdfObject* PdfParser::ParseArray() {
  PdfArray* array = new PdfArray();
  if (array == nullptr || !PushList()) return array;
  for (;;) {
    PdfObject* item = FirstObject();
    if (item == nullptr) break;
    // After a failed Append the loop goes on, so that the tokens up to the array's end are still
    // consumed.
    if (!array->Append(item)) array->SetValid(0);
    DropObjects(1);
  }
  PopList();
  return array;
}

PdfObject* PdfParser::ParseDict() {
  PdfDict* dict = new PdfDict();
  if (dict == nullptr || !PushList()) return dict;
  for (;;) {
    PdfObject* key = FirstObject();
    if (key == nullptr) break;
    if (list_->Count() < 2) Next();
    PdfObject* value = ObjectAt(1);
    // For << /A 1 /B >> the second round finds /B followed by the null of the end, and /B is put
    // with a PdfNull.
    if (value == nullptr) {
      // A last key without a value gets a null.
      Ref<PdfObject> null(Stamp(new PdfNull()));
      if (null && !dict->Put(key, null.get())) dict->SetValid(0);
      break;
    }
    if (!dict->Put(key, value)) dict->SetValid(0);
    DropObjects(2);
  }
  PopList();
  return dict;
}

void PdfParser::Next() { AppendObject(ParseObject()); }

bool PdfParser::AppendObject(PdfObject* object) {
  if (list_->Append(object)) return true;
  if (object != nullptr) object->Release();
  return false;
}

void PdfParser::DropObjects(int n) {
  list_->Seek(0);
  for (int i = 0; i < n && list_->Count() > 0; ++i) {
    // Fetched before the removal, which takes the entry out of the list; the null that ends a
    // level has nothing to release.
    PdfObject* object = list_->CursorItem();
    list_->RemoveAtCursor();
    if (object != nullptr) object->Release();
  }
}

// In << /A [1 2] >> the key /A is still listed when the array starts; without a fresh list
// FirstObject would hand it to the array as its first item.
bool PdfParser::PushList() {
  PdfObjectList* fresh = new PdfObjectList();
  if (fresh == nullptr) return false;
  if (!saved_.Push(list_)) {
    delete fresh;
    return false;
  }
  list_ = fresh;
  return true;
}

void PdfParser::PopList() {
  DropObjects(list_->Count());
  if (saved_.Count() == 0) return;
  if (list_ != &base_) delete list_;
  list_ = saved_.Pop();
}
