// The text object and the text operators. Two copies of the text position
// stay current: the text state holds the text and line matrices in text
// space, the current font's renderer holds them in device space and advances
// its own glyph by glyph while it shows a string. Shown text never moves the
// text state's matrices.
#include "content/text/text_object_operators.h"

#include <cstdint>
#include <cstdio>

#include "content/graphics/font_resource_map.h"
#include "content/interpreter/content_interpreter.h"
#include "content/interpreter/operators.h"
#include "content/text/text_page.h"
#include "fonts/font_manager.h"
#include "fonts/font_renderer.h"
#include "fonts/pdf/pdf_font_dict.h"
#include "foundation/ref.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_object.h"

namespace {

TextCaptureObserver gCaptureObserver = nullptr;

// A text-space matrix mapped to the device: M x CTM x page matrix.
Matrix ToDevice(const ContentInterpreter& in, const Matrix& m) {
  Matrix r = m;
  r.Concat(in.deviceMatrix);
  return r;
}

// Sets the renderer's text state from the interpreter's, starting from the
// two device matrices given.
void Configure(ContentInterpreter& in, FontRenderer& r, const Matrix& text, const Matrix& line) {
  const TextState& t = *in.text;
  r.SetWordSpacing(t.wordSpacing);
  r.SetCharSpacing(t.charSpacing);
  r.SetLeading(t.leading);
  r.SetHorizontalScaling(t.horizontalScaling);
  r.SetRenderMode(t.renderMode);
  r.SetRise(t.rise);
  r.SetFontSize(t.fontSize);
  r.SetTextMatrix(text, &line);
}

// The renderer of the text state's font, or null. A renderer dropped to save
// memory is made again and given the text state; one that is bound to
// another device (left bound by an earlier run) is bound to this one.
FontRenderer* CurrentRenderer(ContentInterpreter& in) {
  FontHandle* handle = in.text->font.get();
  if (handle == nullptr) return nullptr;
  const bool dropped = handle->renderer == nullptr;
  FontRenderer* r = FontHandleRenderer(handle);
  if (r == nullptr) return nullptr;
  if (r->GetDevice() != in.device) {
    r->DetachDevice();
    r->AttachDevice(in.device, &in);
  }
  if (dropped) {
    Configure(in, *r, ToDevice(in, in.text->textMatrix), ToDevice(in, in.text->lineMatrix));
  }
  return r;
}

// The codes of a shown string: one per byte. A string the parser read as
// UTF-16 gets its bytes back, the byte order mark included.
String CodesOf(PdfString* s) {
  if (!s->IsUtf16()) return String(s->Str());
  String codes;
  codes.AppendChar(0xFE);
  codes.AppendChar(0xFF);
  const String& text = s->Str();
  for (std::int32_t i = 0; i < text.CharCount(); ++i) {
    codes.AppendChar(static_cast<char16_t>(text[i] >> 8));
    codes.AppendChar(static_cast<char16_t>(text[i] & 0xFF));
  }
  return codes;
}

// Hands the string to the text page at the renderer's position, before the
// renderer shows it.
void Capture(ContentInterpreter& in, FontRenderer& r, const String& codes, bool always) {
  if (!always && in.capture == 0) return;
  if (gCaptureObserver != nullptr) gCaptureObserver(codes, *r.TextMatrix(), in.text->font.get());
  if (in.textPage == nullptr) return;
  Matrix copy = *r.TextMatrix();
  in.textPage->AddString(codes, copy, in.text->font.get());
}

void ShowCodes(ContentInterpreter& in, FontRenderer& r, const String& codes, bool always) {
  Capture(in, r, codes, always);
  r.ShowString(codes);
}

// "T*" on the text state: the line moves down by the leading.
void NextLineInState(TextState& t) {
  Matrix& m = t.lineMatrix;
  const double ty = -t.leading;
  m.e += ty * m.c;
  m.f += ty * m.d;
  t.textMatrix = t.lineMatrix;
}

void MoveLineInState(TextState& t, double tx, double ty) {
  Matrix& m = t.lineMatrix;
  m.e += tx * m.a + ty * m.c;
  m.f += tx * m.b + ty * m.d;
  t.textMatrix = t.lineMatrix;
}

void ShowText(ContentInterpreter& in, bool captureMode) {
  Ref<PdfObject> held(in.operands.Pop());
  PdfString* s = PdfObject::ResolveAsString(held.get());
  FontRenderer* r = CurrentRenderer(in);
  if (r == nullptr) return;
  ShowCodes(in, *r, CodesOf(s), captureMode);
}

void ShowTextArray(ContentInterpreter& in, bool captureMode) {
  Ref<PdfObject> held(in.operands.Pop());
  PdfArray* array = PdfObject::ResolveAsArray(held.get());
  FontRenderer* r = CurrentRenderer(in);
  if (r == nullptr) return;
  for (std::int32_t i = 0; i < array->Count(); ++i) {
    PdfObject* item = array->Item(i);
    if (PdfNumber* n = PdfObject::ResolveAsNumber(item)) {
      // Thousandths of the font size against the writing direction, scaled
      // by Tz as the glyph advances are, so text and adjustments agree.
      r->AdjustTextPosition(n->IsInteger() ? n->IntValue() : n->RealValue());
    } else if (PdfString* s = PdfObject::ResolveAsString(item)) {
      ShowCodes(in, *r, CodesOf(s), captureMode);
    }
  }
}

void NextLineShowText(ContentInterpreter& in, bool captureMode) {
  Ref<PdfObject> held(in.operands.Pop());
  PdfString* s = PdfObject::ResolveAsString(held.get());
  NextLineInState(*in.text);
  if (FontRenderer* r = CurrentRenderer(in)) {
    r->NextLine();
    ShowCodes(in, *r, CodesOf(s), captureMode);
  }
}

void SetSpacingShowText(ContentInterpreter& in, bool captureMode) {
  Ref<PdfObject> held(in.operands.Pop());
  PdfString* s = PdfObject::ResolveAsString(held.get());
  const double charSpace = in.operands.PopReal();
  const double wordSpace = in.operands.PopReal();
  in.text->wordSpacing = wordSpace;
  in.text->charSpacing = charSpace;
  NextLineInState(*in.text);
  if (FontRenderer* r = CurrentRenderer(in)) {
    r->SetWordSpacing(wordSpace);
    r->SetCharSpacing(charSpace);
    r->NextLine();
    ShowCodes(in, *r, CodesOf(s), captureMode);
  }
}

// The map key of a font dictionary given directly (an ExtGState's /Font): a
// name no resource can have, made from the dictionary's identity.
Ref<PdfObject> DirectFontKey(const PdfObject* dict) {
  char text[48];
  std::snprintf(text, sizeof text,
                "/\x01"
                "font%p",
                static_cast<const void*>(dict));
  String name;
  for (const char* p = text; *p != 0; ++p) name.AppendChar(static_cast<unsigned char>(*p));
  return Ref<PdfObject>(new PdfName(name));
}

void BeginText(ContentInterpreter& in, int state) {
  in.text->textMatrix = Matrix();
  in.text->lineMatrix = Matrix();
  if (FontRenderer* r = CurrentRenderer(in)) r->SetTextMatrix(in.deviceMatrix, &in.deviceMatrix);
  in.SetReturnState(state);
  in.SelectState(state);
}

}  // namespace

void SetTextCaptureObserver(TextCaptureObserver observer) { gCaptureObserver = observer; }

void OpBeginText(ContentInterpreter& in) { BeginText(in, kStateTextObject); }
void OpBeginTextCapture(ContentInterpreter& in) { BeginText(in, kStateTextCapture); }

void OpSetFont(ContentInterpreter& in) {
  const double size = in.operands.PopReal();
  Ref<PdfObject> operand(in.operands.Pop());
  PdfObject* value = operand ? operand->Resolve() : nullptr;
  if (value == nullptr) {
    warnings::Report(WarningCode::kContentOperand, "Tf without a font name");
    return;
  }
  // A resource name; or, from an ExtGState's /Font, the font dictionary.
  PdfObject* entry = nullptr;
  Ref<PdfObject> key;
  if (value->Type() == kPdfTypeName) {
    entry = in.FindResource(&kNameFont, value);
    key = Ref<PdfObject>::Share(value);
  } else if (value->Kind() == kPdfKindFontDict) {
    entry = value;
    key = DirectFontKey(value);
  }
  PdfObject* resolved = entry != nullptr ? entry->Resolve() : nullptr;
  if (resolved == nullptr || resolved->Kind() != kPdfKindFontDict || !key) {
    warnings::Report(WarningCode::kResourceMissing, "Tf names no usable font resource");
    return;
  }
  Ref<PdfFontDict> fontDict = Ref<PdfFontDict>::Share(static_cast<PdfFontDict*>(resolved));

  // The new renderer starts where the old one stands (after the strings it
  // has shown), or at the text state's position.
  Matrix textMatrix, lineMatrix;
  if (FontRenderer* old = CurrentRenderer(in)) {
    textMatrix = *old->TextMatrix();
    lineMatrix = *old->LineMatrix();
  } else {
    textMatrix = lineMatrix = ToDevice(in, in.text->textMatrix);
  }
  in.text->fontSize = size;

  if (in.runFonts == nullptr) in.runFonts = new FontResourceMap();
  FontHandle* known = in.runFonts != nullptr ? in.runFonts->Get(key.get()) : nullptr;
  if (known != nullptr) {
    in.text->font = Ref<FontHandle>::Share(known);
    // A Type 3 font runs its glyphs on the interpreter that binds it last.
    if (FontRenderer* r = FontHandleRenderer(known)) r->AttachDevice(in.device, &in);
  } else {
    // The program stays alive while the font is made from it.
    Ref<PdfFontFileStream> program;
    if (PdfFontDescriptor* descriptor = fontDict->Descriptor()) {
      program = Ref<PdfFontFileStream>::Share(descriptor->FontFile());
    }
    Ref<FontHandle> handle = fontDict->RequestFont(nullptr, &in);
    program.reset();
    in.text->font = handle.Copy();
    if (handle) {
      if (FontRenderer* r = FontHandleRenderer(handle.get())) r->AttachDevice(in.device, &in);
      if (in.runFonts != nullptr && in.runFonts->Put(key.get(), handle.get()) != 0) {
        (void)handle.release();  // the map keeps it for the rest of the run
      }
    } else {
      warnings::Report(WarningCode::kFontFallback,
                       "no font for a font resource; its text is not drawn");
    }
  }
  if (FontRenderer* r = CurrentRenderer(in)) Configure(in, *r, textMatrix, lineMatrix);
}

void OpSetCharSpacing(ContentInterpreter& in) {
  const double v = in.operands.PopReal();
  if (FontRenderer* r = CurrentRenderer(in)) r->SetCharSpacing(v);
  in.text->charSpacing = v;
}

void OpSetWordSpacing(ContentInterpreter& in) {
  const double v = in.operands.PopReal();
  if (FontRenderer* r = CurrentRenderer(in)) r->SetWordSpacing(v);
  in.text->wordSpacing = v;
}

void OpSetHorizontalScaling(ContentInterpreter& in) {
  const double v = in.operands.PopReal();
  if (FontRenderer* r = CurrentRenderer(in)) r->SetHorizontalScaling(v);
  in.text->horizontalScaling = v;
}

void OpSetLeading(ContentInterpreter& in) {
  const double v = in.operands.PopReal();
  if (FontRenderer* r = CurrentRenderer(in)) r->SetLeading(v);
  in.text->leading = v;
}

void OpSetRise(ContentInterpreter& in) {
  const double v = in.operands.PopReal();
  if (FontRenderer* r = CurrentRenderer(in)) r->SetRise(v);
  in.text->rise = v;
}

void OpSetRenderMode(ContentInterpreter& in) {
  const std::int32_t v = in.operands.PopInt();
  if (FontRenderer* r = CurrentRenderer(in)) r->SetRenderMode(v);
  in.text->renderMode = v;
}

void OpMoveText(ContentInterpreter& in) {
  const double ty = in.operands.PopReal();
  const double tx = in.operands.PopReal();
  MoveLineInState(*in.text, tx, ty);
  if (FontRenderer* r = CurrentRenderer(in)) r->MoveTextLine(tx, ty);
}

void OpMoveTextSetLeading(ContentInterpreter& in) {
  const double ty = in.operands.PopReal();
  const double tx = in.operands.PopReal();
  in.text->leading = -ty;
  MoveLineInState(*in.text, tx, ty);
  if (FontRenderer* r = CurrentRenderer(in)) {
    r->SetLeading(-ty);
    r->MoveTextLine(tx, ty);
  }
}

void OpSetTextMatrix(ContentInterpreter& in) {
  double v[6];
  for (int i = 5; i >= 0; --i) v[i] = in.operands.PopReal();
  const Matrix m(v[0], v[1], v[2], v[3], v[4], v[5]);
  in.text->textMatrix = m;
  in.text->lineMatrix = m;
  if (FontRenderer* r = CurrentRenderer(in)) r->SetTextMatrix(ToDevice(in, m), nullptr);
}

void OpNextLine(ContentInterpreter& in) {
  NextLineInState(*in.text);
  if (FontRenderer* r = CurrentRenderer(in)) r->NextLine();
}

void OpShowText(ContentInterpreter& in) { ShowText(in, false); }
void OpShowTextArray(ContentInterpreter& in) { ShowTextArray(in, false); }
void OpNextLineShowText(ContentInterpreter& in) { NextLineShowText(in, false); }
void OpSetSpacingShowText(ContentInterpreter& in) { SetSpacingShowText(in, false); }

void OpShowTextCapture(ContentInterpreter& in) { ShowText(in, true); }
void OpShowTextArrayCapture(ContentInterpreter& in) { ShowTextArray(in, true); }
void OpNextLineShowTextCapture(ContentInterpreter& in) { NextLineShowText(in, true); }
void OpSetSpacingShowTextCapture(ContentInterpreter& in) { SetSpacingShowText(in, true); }
