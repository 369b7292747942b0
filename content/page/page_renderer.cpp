#include "content/page/page_renderer.h"

#include <cmath>
#include <new>

#include "content/function/pdf_function.h"
#include "content/graphics/font_resource_map.h"
#include "content/interpreter/content_interpreter.h"
#include "content/interpreter/content_runner.h"
#include "content/interpreter/operators.h"
#include "content/page/contents_stream.h"
#include "content/page/progress.h"
#include "content/text/text_page.h"
#include "content/text/type3_font.h"
#include "device/device_color.h"
#include "device/device_math.h"
#include "device/gdc.h"
#include "device/path.h"
#include "fonts/font_renderer.h"
#include "fonts/manager/font_engines.h"
#include "foundation/ref.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "foundation/warnings.h"
#include "pdf/document/pdf_form.h"
#include "pdf/document/pdf_page.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_parser.h"
#include "pdf/syntax/pdf_tokenizer.h"
#include "pdf/syntax/pdf_typed.h"

namespace {

bool engineReady = false;

// Detaches (or attaches) the renderers of a run's fonts from the device.
void BindFonts(FontResourceMap* map, ContentInterpreter& in, bool attach) {
  if (map == nullptr) return;
  HashMapCursor<ObjectHashMap<PdfObject, FontHandle*>> cursor(map);
  for (int more = cursor.First(); more; more = cursor.Next()) {
    FontRenderer* renderer = FontHandleRenderer(cursor.Value());
    if (renderer == nullptr) continue;
    if (attach) {
      renderer->AttachDevice(in.device, &in);
    } else {
      renderer->DetachDevice();
    }
  }
}

// The fonts the text states still hold (the current one and the saved ones)
// are let go of the device when the page is done: the font manager keeps
// their renderers, and the device goes.
void DetachStateFonts(ContentInterpreter& in) {
  auto detach = [](const TextState* t) {
    if (t == nullptr || !t->font) return;
    if (FontRenderer* r = t->font->renderer) r->DetachDevice();
  };
  detach(in.text);
  for (int i = 0; i < in.textStack.Count(); ++i) detach(in.textStack.Peek(i));
}

// The caller's choice, or the user's setting.
bool Chosen(RenderChoice choice, const String& section, const String& key, bool fallback) {
  if (choice == RenderChoice::kOn) return true;
  if (choice == RenderChoice::kOff) return false;
  return GlobalSettings.GetFlag(section, key, fallback);
}

}  // namespace

int InitEngineOnce() {
  if (engineReady) return 0;
  // The program entry has registered the "Type1" and "TrueType" engines
  // with their "Standard" handlers; the fonts of PDF files come in here.
  RegisterPdfFontHandlers();
  RegisterType3Engine();
  PdfFunction::RegisterWithParser();
  RegisterTextPageDeleter();
  engineReady = true;
  return -1;
}

void PdfContent::Run(PdfResources& holder, ContentInterpreter& in,
                     const OperatorTableSet* tableSet) {
  if (holder.tokenizer == nullptr) holder.tokenizer = new PdfTokenizer(in.contents);
  if (holder.tokenizer == nullptr) return;
  holder.tokenizer->SetStream(in.contents);
  if (holder.parser == nullptr) holder.parser = new PdfParser(holder.tokenizer);
  if (holder.parser == nullptr) return;
  if (holder.runner != nullptr) {
    holder.runner->Rewind(in.contents);
  } else {
    // The holder frees the runner's memory without a destructor.
    void* memory = DefaultAlloc(sizeof(ContentRunner));
    if (memory == nullptr) return;
    holder.runner = ::new (memory) ContentRunner(holder.parser);
  }
  ContentRunner* runner = holder.runner;

  in.tableSet = tableSet;
  PdfDict* savedResources = in.resources;
  if (holder.Dict() != nullptr) in.resources = holder.Dict();
  FontResourceMap* savedFonts = in.runFonts;
  in.runFonts = nullptr;

  in.EnterRun();
  while (!runner->Finished() && !in.Halted()) {
    in.StepProgress();
    runner->StepPage(in);
  }
  in.LeaveRun();

  in.resources = savedResources;
  BindFonts(in.runFonts, in, false);
  delete in.runFonts;
  in.runFonts = savedFonts;
  BindFonts(savedFonts, in, true);
}

void ExecutePdfForm(PdfForm& form, ContentInterpreter& in) {
  if (!form.IsUsable()) return;
  if (in.IsRunning(&form)) {
    warnings::Report(WarningCode::kNestingLimit, "a form that paints itself is not run again");
    return;
  }
  // The stream is being read already (the page's own content named as a
  // form, a glyph procedure): reading it again would end the outer run.
  if (form.IsOpen()) {
    warnings::Report(WarningCode::kNestingLimit, "a content stream named inside itself not run");
    return;
  }
  if (in.FormDepth() >= ContentInterpreter::kMaxFormDepth) {
    warnings::Report(WarningCode::kNestingLimit, "forms nested past their limit");
    return;
  }
  if (!in.CountProcedureRun(false)) return;
  const int depthBefore = in.SaveDepth();
  in.SaveState();
  if (in.SaveDepth() == depthBefore) {
    in.RestoreState();  // matches the save that was only counted
    warnings::Report(WarningCode::kNestingLimit, "form not run: graphics states nested too deep");
    return;
  }
  if (!in.PushForm(&form)) {
    in.RestoreState();
    return;
  }
  Ref<PdfForm> hold = Ref<PdfForm>::Share(&form);
  InputStream* savedContents = in.contents;
  const Matrix savedPageMatrix = in.pageMatrix;
  const OperatorTableSet* savedSet = in.tableSet;
  const int savedState = in.state;
  const int savedReturn = in.ReturnState();
  const int savedFloor = in.SaveFloor();
  const int savedSkipped = in.SkippedSaves();
  in.SetSkippedSaves(0);

  // The form's space: its matrix, then the CTM in force.
  in.graphics->ctm = Matrix(form.FormMatrix()).Concat(in.graphics->ctm);
  in.UpdateDeviceMatrix();
  in.graphics->DropPath();
  // Clip to the bounding box.
  if (PdfArray* box = PdfObject::ResolveAsArray(form.Get(&kNameBBox));
      box != nullptr && box->Count() == 4 && in.device != nullptr) {
    double v[4];
    for (int i = 0; i < 4; ++i) {
      PdfNumber* n = PdfObject::ResolveAsNumber(box->Item(i));
      v[i] = n != nullptr ? n->RealValue() : 0.0;
    }
    if (Path* clip = in.device->NewPath()) {
      const double xs[4] = {v[0], v[2], v[2], v[0]};
      const double ys[4] = {v[1], v[1], v[3], v[3]};
      for (int i = 0; i < 4; ++i) {
        double dx, dy;
        in.deviceMatrix.Apply(xs[i], ys[i], &dx, &dy);
        const Point p(RoundToDevice(dx), RoundToDevice(dy));
        if (i == 0) {
          clip->MoveTo(p);
        } else {
          clip->LineTo(p);
        }
      }
      clip->ClosePath();
      clip->fillRule = Path::kNonZero;
      in.device->ClipPath(*clip, Path::kNonZero);
      delete clip;
    }
  }

  bool opened = form.Open() != 0;
  if (opened) {
    in.SetSaveFloor(in.SaveDepth());
    in.SelectState(kStatePage);
    in.SetReturnState(kStatePage);
    in.contents = &form;
    PdfContent::Run(form.Resources(), in, &FullOperatorTableSet);
    form.Close();
  } else {
    warnings::Report(WarningCode::kStreamDecodeError, "a form's content cannot be opened");
  }
  in.PopForm();

  // Whatever the form left open (a path, a text object, saved states) ends
  // with it.
  in.graphics->DropPath();
  in.tableSet = savedSet;
  in.SelectState(kStatePage);
  in.SetReturnState(kStatePage);
  in.SetSaveFloor(depthBefore);
  in.SetSkippedSaves(0);
  while (in.SaveDepth() > depthBefore) in.RestoreState();
  in.SetSkippedSaves(savedSkipped);
  in.SetSaveFloor(savedFloor);
  in.SelectState(savedState);
  in.SetReturnState(savedReturn);
  in.contents = savedContents;
  in.SetPageMatrix(savedPageMatrix);
}

namespace {

// A number's value, or false when the object is none.
bool NumberOf(PdfObject* object, double* value) {
  PdfNumber* n = PdfObject::ResolveAsNumber(object);
  if (n == nullptr) return false;
  *value = n->RealValue();
  return std::isfinite(*value);
}

constexpr int kBorderSolid = 1;
constexpr int kBorderDashed = 2;

// The page's box as it is shown (a page without a usable one is US Letter)
// on the device, rounded outwards. False when the box covers the whole
// device, as it does on a page bitmap of the box's size: only a larger device
// (a printer's paper) needs the cut, and other renders stay as they were.
bool BoxOutsideClip(const PdfPage& page, GDC& device, const Matrix& matrix, Rect* clip) {
  double x1, y1, x2, y2;
  page.UsableBox(&x1, &y1, &x2, &y2);
  const double xs[4] = {x1, x2, x2, x1};
  const double ys[4] = {y1, y1, y2, y2};
  double left = 0, top = 0, right = 0, bottom = 0;
  for (int i = 0; i < 4; ++i) {
    double x, y;
    matrix.Apply(xs[i], ys[i], &x, &y);
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    left = i == 0 ? x : std::fmin(left, x);
    right = i == 0 ? x : std::fmax(right, x);
    top = i == 0 ? y : std::fmin(top, y);
    bottom = i == 0 ? y : std::fmax(bottom, y);
  }
  const Point& size = device.GetSize();
  const double limit = kDeviceCoordLimit;
  const int l = static_cast<int>(std::fmax(std::floor(left), -limit));
  const int t = static_cast<int>(std::fmax(std::floor(top), -limit));
  const int r = static_cast<int>(std::fmin(std::ceil(right), limit));
  const int b = static_cast<int>(std::fmin(std::ceil(bottom), limit));
  if (l <= 0 && t <= 0 && r >= size.x && b >= size.y) return false;
  *clip = Rect(l, t, r > l ? r - l : 0, b > t ? b - t : 0);
  return true;
}

}  // namespace

void DrawLinkBorders(PdfPage& page, GDC& device, const Matrix& matrix) {
  PdfArray* annots = PdfObject::ResolveAsArray(page.Get(&kNameAnnots));
  if (annots == nullptr) return;
  const double scale = std::sqrt(std::fabs(matrix.a * matrix.d - matrix.b * matrix.c));
  for (std::int32_t i = 0; i < annots->Count(); ++i) {
    PdfObject* element = annots->Item(i);
    if (element == nullptr) continue;
    PdfAnnot* annot = PdfObject::ResolveAsAnnot(element);
    if (annot == nullptr || annot->AnnotType() != kPdfAnnotLink) continue;

    int style = kBorderSolid;
    std::int32_t width = 0;
    PdfArray* dash = nullptr;
    if (PdfArray* border = PdfObject::ResolveAsArray(annot->Get(&kNameBorder))) {
      double w[3];
      if (border->Count() < 3 || !NumberOf(border->Item(0), &w[0]) ||
          !NumberOf(border->Item(1), &w[1]) || !NumberOf(border->Item(2), &w[2])) {
        warnings::Report(WarningCode::kContentOperand,
                         "link /Border without three numbers skipped");
        continue;
      }
      width = PdfObject::ResolveAsNumber(border->Item(2))->IntValue();
      if (border->Count() >= 4) {
        style = kBorderDashed;
        dash = PdfObject::ResolveAsArray(border->Item(3));
      }
    } else if (PdfBorderStyle* bs = PdfObject::ResolveAsBorderStyle(annot->Get(&kNameBS))) {
      style = bs->Style();
      width = bs->Width();
      dash = PdfObject::ResolveAsArray(bs->Get(&kNameD));
    } else if (PdfDict* plain = PdfObject::ResolveAsDict(annot->Get(&kNameBS))) {
      // A /BS dictionary without /Type (the usual case) reads the same way.
      PdfBorderStyle typed(*plain);
      style = typed.Style();
      width = typed.Width();
      dash = PdfObject::ResolveAsArray(plain->Get(&kNameD));
    } else {
      continue;
    }
    if (width < 1) continue;

    double r[4];
    PdfArray* rect = PdfObject::ResolveAsArray(annot->Get(&kNameRect));
    if (rect == nullptr || rect->Count() != 4 || !NumberOf(rect->Item(0), &r[0]) ||
        !NumberOf(rect->Item(1), &r[1]) || !NumberOf(rect->Item(2), &r[2]) ||
        !NumberOf(rect->Item(3), &r[3])) {
      warnings::Report(WarningCode::kContentOperand, "link /Rect without four numbers skipped");
      continue;
    }

    DeviceColor* color = device.NewColor();
    if (color == nullptr) return;
    double c[3];
    PdfArray* components = PdfObject::ResolveAsArray(annot->Get(&kNameC));
    if (components != nullptr && components->Count() == 3 && NumberOf(components->Item(0), &c[0]) &&
        NumberOf(components->Item(1), &c[1]) && NumberOf(components->Item(2), &c[2])) {
      DoubleVector rgb(3);
      for (double v : c) rgb.Push(v);
      color->SetFromComponents(rgb, kColorRgb);
    } else {
      color->SetRGB(128, 128, 128);
    }
    device.SetStrokeColor(*color);

    // Width and dashes are in default user space: they follow the zoom.
    IntVector pattern(8);
    if (style == kBorderDashed && dash != nullptr) {
      for (std::int32_t k = 0; k < dash->Count(); ++k) {
        double v;
        if (!NumberOf(dash->Item(k), &v)) continue;
        const double d = v * scale;
        pattern.Push(d > 0 ? static_cast<int>(std::fmin(d + 0.5, kDeviceCoordLimit)) : 0);
      }
    }
    device.SetDash(pattern, 0);
    device.SetLineWidth(std::fmin(width * scale, kDeviceCoordLimit));

    double x1, y1, x2, y2;
    matrix.Apply(r[0], r[1], &x1, &y1);
    matrix.Apply(r[2], r[3], &x2, &y2);
    const int X1 = RoundToDevice(x1), Y1 = RoundToDevice(y1);
    const int X2 = RoundToDevice(x2), Y2 = RoundToDevice(y2);
    device.MoveTo(Point(X1, Y1));
    device.LineTo(Point(X2, Y1));
    device.LineTo(Point(X2, Y2));
    device.LineTo(Point(X1, Y2));
    device.LineTo(Point(X1, Y1));
    delete color;
  }
}

RenderOutcome RenderPdfPage(PdfPage& page, GDC* device, const Matrix* matrix,
                            ProgressCallback* progress, RenderControl* control) {
  InitEngineOnce();
  RenderControl own;
  RenderControl& c = control != nullptr ? *control : own;
  c.BeginRender();
  if (matrix == nullptr) return c.outcome;
  // The page runs with every operator, whatever its /ProcSet says (an
  // obsolete entry that must not hide text).
  const OperatorTableSet* tableSet = &FullOperatorTableSet;
  ContentInterpreter in(tableSet, kStatePage);
  in.SetControl(&c);
  in.device = device;
  in.SetPageMatrix(*matrix);
  in.resources = PdfObject::ResolveAsDict(page.GetInherited(&kNameResources, true));

  // Black fill and stroke in the page's gray space.
  if (PdfNumber* zero = PdfNumber::NewInt(0)) {
    in.operands.Push(zero);
    OpSetFillGray(in);
    in.operands.Push(zero);
    OpSetStrokeGray(in);
    in.operands.Clear();
    zero->Release();
  }
  in.SendLineAttributes();

  in.progress = progress;
  in.reportProgress = Chosen(c.progress, SectionInterface, KeyProgressIndicator, true);
  in.capture = Chosen(c.textCapture, SectionFunctionality, KeyEnableSearch, false) ? -1 : 0;

  ContentsStream contents(page.Get(&kNameContents));
  if (!contents.IsActive()) return c.outcome;
  // Nothing outside the page's box lands on a device larger than the box.
  Rect boxClip;
  const bool clipped = device != nullptr && BoxOutsideClip(page, *device, *matrix, &boxClip) &&
                       device->SaveClip() != 0;
  if (clipped) device->IntersectClip(boxClip);
  in.contents = &contents;
  // The page keeps its text page from render to render.
  TextPage* text = page.GetTextPage();
  if (text == nullptr) {
    text = new TextPage;
    if (text != nullptr) page.SetTextPage(text);
  } else {
    text->Clear();
  }
  in.textPage = text;
  if (text != nullptr) text->Begin();
  PdfContent::Run(page.Resources(), in, tableSet);
  if (text != nullptr) text->Finish();
  in.contents = nullptr;
  DetachStateFonts(in);
  // Whatever the content left open (a path, saved states, after a stop
  // anything) is given back, so that the device's clip stack is as it was.
  in.graphics->DropPath();
  in.SetSaveFloor(0);
  in.SetSkippedSaves(0);
  while (in.SaveDepth() > 0) in.RestoreState();

  if (c.outcome != RenderOutcome::kStopped && device != nullptr &&
      GlobalSettings.GetFlag(SectionMode, KeyDrawAnnotBorders, true)) {
    DrawLinkBorders(page, *device, *matrix);
  }
  if (clipped) device->RestoreClip();
  return c.outcome;
}
