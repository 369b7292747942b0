// Do, BI, ID and EI.
#include "content/image/image_drawing.h"
#include "content/image/pdf_image.h"
#include "content/interpreter/content_interpreter.h"
#include "content/interpreter/operators.h"
#include "content/page/page_renderer.h"
#include "device/gdc.h"
#include "foundation/ref.h"
#include "foundation/stream.h"
#include "foundation/warnings.h"
#include "pdf/document/pdf_form.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_tokenizer.h"

namespace {

constinit PdfKeyword kKeywordBI(PdfObject::kStatic, u"BI");

bool IsWhite(int c) { return PdfTokenizer::IsWhiteSpace(c); }

}  // namespace

void OpPaintXObject(ContentInterpreter& in) {
  Ref<PdfName> name(in.operands.PopName());
  PdfObject* resource = in.FindResource(&kNameXObject, name.get());
  if (resource == nullptr) {
    warnings::Report(WarningCode::kResourceMissing, "Do names no XObject resource");
    return;
  }
  PdfObject* object = resource->Resolve();
  if (object == nullptr) return;
  if (object->Kind() == kPdfKindForm) {
    Ref<PdfObject> hold = Ref<PdfObject>::Share(object);
    ExecutePdfForm(*static_cast<PdfForm*>(object), in);
  } else if (object->Kind() == kPdfKindImage && in.device != nullptr) {
    PdfImage* image = static_cast<PdfImage*>(object);
    if (image->IsOpen()) {
      // The content being run names its own stream as an image: reading it
      // would end the run.
      warnings::Report(WarningCode::kNestingLimit, "a content stream named as an image not drawn");
      return;
    }
    Ref<PdfObject> hold = Ref<PdfObject>::Share(object);
    const int mode = ImageShowMode();
    if (mode == kImageShowSkip) return;
    if (mode == kImageShowPlaceholder) {
      DrawImagePlaceholder(*in.device, in.deviceMatrix, false);
    } else {
      if (in.graphics->fillColor != nullptr) in.device->SetFillColor(*in.graphics->fillColor);
      DrawPdfImage(*image, *in.device, in.deviceMatrix, in.reportProgress ? in.progress : nullptr);
    }
  }
}

void OpBeginImage(ContentInterpreter& in) {
  in.SetReturnState(in.state);
  in.SelectState(kStateInlineImage);
  in.operands.Push(&kKeywordBI);
  in.operands.Push(&kKeywordBI);
}

namespace {

// Passes over inline image data: everything up to "EI" standing between white
// space (or the data's start) and white space, a delimiter or the end of the
// content. The keyword itself is consumed too.
void SkipToEndOfImage(InputStream* s, bool afterData) {
  if (s != nullptr) {
    int c = s->GetChar();  // the one white-space byte after ID
    int before = ' ';      // the byte before c
    if (!afterData && !IsWhite(c)) {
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
}

}  // namespace

void OpImageData(ContentInterpreter& in) {
  Ref<PdfInlineImage> image(PdfInlineImage::Parse(in));
  in.operands.Clear();
  if (!image) {
    // Its data must not be read as content: one "(" in it would swallow the
    // rest of the page.
    warnings::Report(WarningCode::kImageRefused, "inline image not built; its data skipped");
    SkipToEndOfImage(in.contents, false);
    in.SelectState(in.ReturnState());
    return;
  }
  // Whatever the data's decoders left unread before EI goes too.
  SkipToEndOfImage(in.contents, true);
  in.SelectState(in.ReturnState());
  const int mode = ImageShowMode();
  if (mode == kImageShowSkip || in.device == nullptr) return;
  if (mode == kImageShowPlaceholder) {
    DrawImagePlaceholder(*in.device, in.deviceMatrix, true);
  } else {
    if (in.graphics->fillColor != nullptr) in.device->SetFillColor(*in.graphics->fillColor);
    DrawPdfImage(*image, *in.device, in.deviceMatrix, nullptr);
  }
}

void OpEndTextOrImage(ContentInterpreter& in) {
  if (in.state == kStateInlineImage) {
    in.SelectState(in.ReturnState());
  } else {
    in.SelectState(kStatePage);
  }
}
