#include "pdf/syntax/pdf_document_parser.h"

#include "foundation/ref.h"
#include "pdf/document/pdf_action.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/security/pdf_crypt.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/document/pdf_form.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/document/pdf_page.h"
#include "pdf/syntax/pdf_reference.h"
#include "pdf/syntax/pdf_stream.h"
#include "pdf/syntax/pdf_tokenizer.h"
#include "pdf/syntax/pdf_typed.h"
#include "pdf/syntax/pdf_typed_factory.h"

namespace {

bool IsInteger(const PdfObject* o) {
  return o != nullptr && o->Type() == kPdfTypeNumber &&
         static_cast<const PdfNumber*>(o)->IsInteger();
}

bool IsKeyword(const PdfObject* o, const PdfKeyword& keyword) {
  return o != nullptr && o->Type() == kPdfTypeKeyword && o->Equals(&keyword);
}

// Keeps a typed object when it was made and is valid (releasing the plain
// dictionary), else releases it and keeps the dictionary.
PdfObject* KeepTyped(PdfObject* typed, PdfObject* dict) {
  Ref<PdfObject> made(typed), plain(dict);
  return made && made->IsValid() ? made.release() : plain.release();
}

// A typed object a registered maker made: kept (the plain dictionary's
// reference going) when it is valid; otherwise released, and null answered.
PdfObject* KeepMade(PdfObject* made, PdfObject* dict) {
  Ref<PdfObject> held(made);
  if (!held || !held->IsValid()) return nullptr;
  dict->Release();
  return held.release();
}

}  // namespace

PdfDocumentParser::PdfDocumentParser(PdfFile* file, PdfDocument* document)
    : PdfParser(nullptr), file_(file), document_(document), ownTokenizer_(nullptr) {
  if (file_ != nullptr && file_->Stream() != nullptr) {
    ownTokenizer_ = new PdfTokenizer(file_->Stream());
    tokenizer_ = ownTokenizer_;
  }
}

PdfDocumentParser::~PdfDocumentParser() { delete ownTokenizer_; }

const std::uint8_t* PdfDocumentParser::FileKey() const {
  return file_ != nullptr ? file_->FileKey() : nullptr;
}

SeekableInputStream* PdfDocumentParser::FileStream() const {
  return file_ != nullptr ? file_->Stream() : nullptr;
}

PdfObject* PdfDocumentParser::ParseString() {
  const String& text = tokenizer_->Text();
  const std::uint8_t* key = FileKey();
  // The /Encrypt dictionary's strings are stored as they are.
  if (key != nullptr && currentNumber_ >= 0 && currentNumber_ == file_->EncryptNumber()) {
    key = nullptr;
  }
  PdfObject* s;
  if (key != nullptr) {
    // Deciphered with the key of the object being loaded.
    s = PdfDecryptString(text.Text(), text.CharCount(), tokenizer_->IsUtf16(), key, currentNumber_,
                         currentGeneration_);
  } else {
    s = PdfParser::ParseString();
  }
  return Stamp(s);
}

void PdfDocumentParser::Next() {
  // Objects parsed ahead and not yet folded, in order; at most two wait.
  PdfObject* ahead[2] = {nullptr, nullptr};
  int waiting = 0;
  bool end = false;  // a look-ahead gave no object: nothing is parsed after it
  auto take = [&]() -> PdfObject* {
    if (waiting == 0) return ParseObject();
    PdfObject* o = ahead[0];
    ahead[0] = ahead[1];
    ahead[1] = nullptr;
    --waiting;
    return o;
  };
  // Makes sure that i + 1 objects wait (unless the data ended) and answers
  // the one at i.
  auto peek = [&](int i) -> PdfObject* {
    while (waiting <= i && !end) {
      PdfObject* o = ParseObject();
      ahead[waiting++] = o;
      if (o == nullptr) end = true;
    }
    return i < waiting ? ahead[i] : nullptr;
  };

  for (;;) {
    PdfObject* o = take();
    if (o == nullptr) {
      AppendObject(nullptr);
      return;
    }
    if (o->Type() == kPdfTypeNumber) {
      if (IsInteger(o)) {
        PdfObject* b = peek(0);
        if (IsInteger(b)) {
          PdfObject* c = peek(1);
          if (IsKeyword(c, kKeywordR)) {
            PdfObject* ref = new PdfReference(file_, static_cast<PdfNumber*>(o)->IntValue(),
                                              static_cast<PdfNumber*>(b)->IntValue());
            o->Release();
            take()->Release();
            take()->Release();
            AppendObject(ref);  // none in its place when memory is short
            if (waiting == 0) return;
            continue;
          }
        }
      }
      AppendObject(o);
    } else if (o->Type() == kPdfTypeArray) {
      AppendObject(MakeRect(o));
    } else if (o->Type() == kPdfTypeDict) {
      PdfObject* n = peek(0);
      if (waiting == 1 && IsKeyword(n, kKeywordStream)) {
        take()->Release();
        // The data start after "stream" and one end of line: CR LF, LF or a
        // lone CR.
        SeekableInputStream* stream = FileStream();
        if (stream != nullptr) {
          int c = stream->GetChar();
          if (c == '\r') {
            int d = stream->GetChar();
            if (d != '\n' && d != -1) stream->UngetChar(d);
          } else if (c != '\n' && c != -1) {
            stream->UngetChar(c);
          }
        }
        AppendObject(MakeStream(o, stream));
        return;
      }
      AppendObject(MakeTyped(o));
    } else {
      AppendObject(o);
    }
    if (waiting == 0) return;
  }
}

PdfObject* PdfDocumentParser::MakeRect(PdfObject* object) {
  PdfArray* array = static_cast<PdfArray*>(object);
  if (array->Count() != 4) return array;
  for (std::int32_t i = 0; i < 4; ++i) {
    if (array->Item(i)->Type() != kPdfTypeNumber) return array;
  }
  PdfRect* rect = new PdfRect(*array);
  return KeepTyped(rect, array);
}

PdfObject* PdfDocumentParser::MakeStream(PdfObject* object, SeekableInputStream* stream) {
  PdfObject* made = MakeStreamObject(object, stream);
  if (PdfStream* s = PdfStream::FromObject(made); s != nullptr && file_ != nullptr) {
    s->SetProgramBudget(file_->ProgramBudget());
  }
  return made;
}

PdfObject* PdfDocumentParser::MakeStreamObject(PdfObject* object, SeekableInputStream* stream) {
  PdfDict* dict = static_cast<PdfDict*>(object);
  const PdfTypedMakers& makers = RegisteredPdfTypedMakers();
  const std::uint8_t* key = FileKey();

  // A stream with /FunctionType stays a stream: whoever wants its function
  // makes it from the stream, and whoever wants the stream gets it.
  PdfName* type = PdfObject::ResolveAsName(dict->Get(&kNameType));
  // /Type is optional for XObjects: /Subtype /Image alone makes an image.
  if (type == nullptr || type->Equals(&kNameXObject) || type->Equals(&kNameXobject)) {
    PdfName* subtype = PdfObject::ResolveAsName(dict->Get(&kNameSubtype));
    if (subtype != nullptr && subtype->Equals(&kNameImage) && makers.imageXObject != nullptr) {
      if (PdfObject* image = KeepMade(makers.imageXObject(dict, stream, key), dict)) return image;
    }
  }
  // A form XObject's /Type is optional: /Subtype /Form alone makes one too.
  if (type == nullptr || type->Equals(&kNameXObject) || type->Equals(&kNameXobject)) {
    PdfName* subtype = PdfObject::ResolveAsName(dict->Get(&kNameSubtype));
    if (subtype != nullptr && subtype->Equals(&kNameForm)) {
      PdfForm* form = new PdfForm(*dict, stream, key);
      return KeepTyped(form, dict);
    }
  }

  PdfStream* plain = new PdfStream(*dict, stream, 0, key);
  return KeepTyped(plain, dict);
}

PdfObject* PdfDocumentParser::MakeTyped(PdfObject* object) {
  PdfDict* dict = static_cast<PdfDict*>(object);
  const PdfTypedMakers& makers = RegisteredPdfTypedMakers();

  if (makers.function != nullptr) {
    if (PdfObject* function = KeepMade(makers.function(dict, nullptr, nullptr), dict)) {
      return function;
    }
  }

  PdfName* type = PdfObject::ResolveAsName(dict->Get(&kNameType));
  if (type == nullptr) return dict;

  PdfObject* typed = nullptr;
  if (type->Equals(&kNameAnnot)) {
    PdfName* subtype = PdfObject::ResolveAsName(dict->Get(&kNameSubtype));
    if (subtype == nullptr) return dict;
    typed = PdfAnnot::Make(*dict, subtype);
  } else if (type->Equals(&kNameFont)) {
    if (makers.fontDict != nullptr) typed = makers.fontDict(dict);
  } else if (type->Equals(&kNameFontDescriptor)) {
    if (makers.fontDescriptor != nullptr) typed = makers.fontDescriptor(dict);
  } else if (type->Equals(&kNameEncoding)) {
    typed = new PdfEncodingDict(*dict);
  } else if (type->Equals(&kNameBorder)) {
    typed = new PdfBorderStyle(*dict);
  } else if (type->Equals(&kNamePage)) {
    typed = new PdfPage(*dict);
  } else if (type->Equals(&kNamePages)) {
    typed = new PdfPageTreeNode(*dict);
  } else if (type->Equals(&kNameAction)) {
    typed = PdfAction::Make(*dict);
  }
  return KeepTyped(typed, dict);
}
