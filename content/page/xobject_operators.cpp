// Do (forms; images come with the image engine), BI, ID and EI.
#include "content/interpreter/content_interpreter.h"
#include "content/interpreter/operators.h"
#include "content/page/page_renderer.h"
#include "foundation/ref.h"
#include "foundation/stream.h"
#include "foundation/warnings.h"
#include "pdf/document/pdf_form.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_tokenizer.h"

namespace {

constinit PdfKeyword kKeywordBI(PdfObject::kStatic, u"BI");

bool IsWhite(int c) { return PdfTokenizer::IsWhiteSpace(c) || c == 0; }

}  // namespace

int OpPaintXObject(ContentInterpreter& in) {
  PdfName* name = in.operands.PopName();
  if (name == nullptr) return 6;
  Ref<PdfName> held(name);
  PdfObject* resource = in.FindResource(&kNameXObject, name);
  if (resource == nullptr) {
    warnings::Report(WarningCode::kResourceMissing, "Do names no XObject resource");
    return 6;
  }
  PdfObject* object = resource->Resolve();
  if (object != nullptr && object->Kind() == kPdfKindForm) {
    ExecutePdfForm(*static_cast<PdfForm*>(object), in);
  }
  return 0;
}

int OpBeginImage(ContentInterpreter& in) {
  in.SetReturnState(in.state);
  in.SelectState(kStateInlineImage);
  in.operands.Push(&kKeywordBI);
  in.operands.Push(&kKeywordBI);
  return 0;
}

// Until the image engine reads inline images, their data are passed over:
// everything up to "EI" standing between white space and white space (or the
// end of the content) is image data.
int OpImageData(ContentInterpreter& in) {
  in.operands.Clear();
  InputStream* s = in.contents;
  if (s != nullptr) {
    int c = s->GetChar();  // the one white-space byte after ID
    int before = ' ';      // the byte before c
    if (!IsWhite(c)) {
      before = c;
      c = s->GetChar();
    }
    for (;;) {
      if (c < 0) break;
      if (c == 'E' && IsWhite(before)) {
        const int i = s->GetChar();
        if (i == 'I') {
          const int after = s->GetChar();
          if (after < 0 || IsWhite(after) || PdfTokenizer::IsDelimiter(after)) {
            if (after >= 0) s->UngetChar(after);
            break;
          }
          before = 'I';
          c = after;
          continue;
        }
        before = 'E';
        c = i;
        continue;
      }
      before = c;
      c = s->GetChar();
    }
  }
  in.SelectState(in.ReturnState());
  return 0;
}

int OpEndTextOrImage(ContentInterpreter& in) {
  if (in.state == kStateInlineImage) {
    in.SelectState(in.ReturnState());
  } else {
    in.SelectState(kStatePage);
  }
  return 0;
}
