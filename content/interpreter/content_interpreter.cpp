/*
 * Runs the operators of a content stream against the current graphics and text state. Execute
 * charges each keyword to the work budget, looks its handler up in the table of the current state,
 * checks the operands and then calls the handler. SelectState changes state and table together, so
 * what an operator may do depends on where it stands. Saved states wait on two parallel stacks
 * while the current pair stays outside them. Once Halt has run, the counting methods refuse
 * further work, and what is drawn so far remains.
 */
#include "content/interpreter/content_interpreter.h"

#include <cmath>

#include "content/graphics/font_resource_map.h"
#include "content/page/progress.h"
#include "device/device_math.h"
#include "device/gdc.h"
#include "device/path.h"
#include "foundation/stream.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_object.h"

ContentInterpreter::ContentInterpreter(const OperatorTableSet* set, int initialState)
    : tableSet(set), graphicsStack(), textStack(), forms_(4) {
  operands.MakeStatic();
  SelectState(initialState);
  graphics = new GraphicsState();
  text = new TextState();
}

// The current states are never on the stacks: SaveState pushes the old pair and makes the copies
// current. Deleting both the current pair and the stack entries therefore frees each object once.
ContentInterpreter::~ContentInterpreter() {
  delete text;
  delete graphics;
  while (graphicsStack.Count() > 0) delete graphicsStack.Pop();
  while (textStack.Count() > 0) delete textStack.Pop();
  operands.Clear();
}

// With no table set, or no table for this state, table is null; Execute then finds no handler and
// skips the operator.
const OperatorTable* ContentInterpreter::SelectState(int s) {
  state = s;
  table = tableSet != nullptr ? tableSet->Get(s) : nullptr;
  return table;
}

namespace {

// An operator's text as ASCII for a warning.
void OperatorName(int code, char* out, std::size_t size) {
  const char16_t* text = OperatorText(code);
  std::size_t n = 0;
  // Stops one short of size to leave room for the terminator; a null text gives an empty string.
  for (; text != nullptr && text[n] != 0 && n + 1 < size; ++n) out[n] = static_cast<char>(text[n]);
  out[n] = 0;
}

// The letters come from OperatorOperands and must agree with those in KindName. Any other letter
// accepts whatever operand is not null.
bool OperandIs(char kind, PdfObject* operand) {
  switch (kind) {
    case 'n':
      return PdfObject::ResolveAsNumber(operand) != nullptr;
    case 'N':
      return PdfObject::ResolveAsName(operand) != nullptr;
    case 's':
      return PdfObject::ResolveAsString(operand) != nullptr;
    case 'a':
      return PdfObject::ResolveAsArray(operand) != nullptr;
    default:
      return operand != nullptr;
  }
}

const char* KindName(char kind) {
  switch (kind) {
    case 'n':
      return "number";
    case 'N':
      return "name";
    case 's':
      return "string";
    case 'a':
      return "array";
    default:
      return "object";
  }
}

// Operators that act on a current path, including the clipping ones and "n"; ReportMisplaced uses
// this only to word its warning.
bool IsPaintingOperator(int code) {
  switch (code) {
    case kOp_f:
    case kOp_F:
    case kOp_fStar:
    case kOp_n:
    case kOp_s:
    case kOp_S:
    case kOp_b:
    case kOp_bStar:
    case kOp_B:
    case kOp_BStar:
    case kOp_W:
    case kOp_WStar:
      return true;
    default:
      return false;
  }
}

bool IsTextObjectOperator(int code) {
  switch (code) {
    case kOp_Tj:
    case kOp_TJ:
    case kOp_Quote:
    case kOp_DoubleQuote:
    case kOp_Td:
    case kOp_TD:
    case kOp_Tm:
    case kOp_TStar:
    case kOp_ET:
      return true;
    default:
      return false;
  }
}

// FNV-1a over the keyword's units.
std::uint32_t KeywordHash(const String& text) {
  std::uint32_t h = 2166136261u;
  for (std::int32_t i = 0; i < text.CharCount(); ++i) {
    h = (h ^ text[i]) * 16777619u;
  }
  return h;
}

}  // namespace

// Only the topmost n operands are checked, so surplus operands below them do no harm. A null or
// empty kinds string accepts anything.
bool ContentInterpreter::OperandsFit(int code) const {
  const char* kinds = OperatorOperands(code);
  if (kinds == nullptr) return true;
  int n = 0;
  while (kinds[n] != 0) ++n;
  if (n == 0) return true;
  char name[8];
  if (operands.Count() < n) {
    OperatorName(code, name, sizeof name);
    warnings::Reportf(WarningCode::kContentOperand, "%s with %d of its %d operands skipped", name,
                      operands.Count(), n);
    return false;
  }
  for (int i = 0; i < n; ++i) {
    // Operand i (0 the deepest) lies n - 1 - i below the top.
    if (!OperandIs(kinds[i], operands.Peek(n - 1 - i))) {
      OperatorName(code, name, sizeof name);
      warnings::Reportf(WarningCode::kContentOperand, "%s whose operand %d is no %s skipped", name,
                        i + 1, KindName(kinds[i]));
      return false;
    }
  }
  return true;
}

// Returns false in every case so that the counting methods can return its result directly. Only
// the first call records an outcome; later ones cannot overwrite the reason the page stopped.
bool ContentInterpreter::Halt(RenderOutcome outcome, const char* budget, std::uint64_t limit) {
  if (halted_) return false;
  halted_ = true;
  control_->outcome = outcome;
  if (outcome == RenderOutcome::kOverBudget) {
    warnings::Reportf(WarningCode::kBudgetCap,
                      "page stopped at its budget of %llu %s; what was drawn is kept",
                      static_cast<unsigned long long>(limit), budget);
  }
  return false;
}

bool ContentInterpreter::CountOperator() {
  if (halted_) return false;
  RenderWork& work = control_->work;
  ++work.operators;
  // Polling only at multiples of the interval keeps its cost off most operators; StopRequested is
  // still asked for each one.
  if (work.operators % RenderControl::kPollInterval == 0) control_->Poll();
  if (control_->StopRequested()) return Halt(RenderOutcome::kStopped, nullptr, 0);
  // The count already includes this operator, so a budget of 1000 lets 1000 run and halts on the
  // next.
  if (work.operators > control_->budget.operators) {
    return Halt(RenderOutcome::kOverBudget, "operators", control_->budget.operators);
  }
  return true;
}

bool ContentInterpreter::CountProcedureRun(bool glyph) {
  if (halted_) return false;
  RenderWork& work = control_->work;
  if (control_->StopRequested()) return Halt(RenderOutcome::kStopped, nullptr, 0);
  // Tested before counting, hence ">=": a budget of 10 admits ten runs and refuses the eleventh.
  // Forms and glyph procedures share this one limit.
  if (work.ProcedureRuns() >= control_->budget.procedureRuns) {
    return Halt(RenderOutcome::kOverBudget, "form and glyph procedure runs",
                control_->budget.procedureRuns);
  }
  if (glyph) {
    ++work.glyphProcedures;
  } else {
    ++work.forms;
  }
  return true;
}

// The points are accepted or refused as a whole. With a budget of 100 and 98 counted, 2 more fit,
// while 3 halt the page and leave the count at 98.
bool ContentInterpreter::CountPathPoints(int points) {
  if (halted_) return false;
  RenderWork& work = control_->work;
  if (work.pathPoints + static_cast<std::uint64_t>(points) > control_->budget.pathPoints) {
    return Halt(RenderOutcome::kOverBudget, "path points", control_->budget.pathPoints);
  }
  work.pathPoints += static_cast<std::uint64_t>(points);
  return true;
}

namespace {
constexpr std::uint32_t kProgressInterval = 500;  // ms between two reports
}  // namespace

// Runs can nest. Only the outermost one starts reporting and fixes the stream whose position is
// measured, so a nested run does not restart the percentage.
void ContentInterpreter::EnterRun() {
  if (runDepth_++ > 0) return;
  reporting_ = progress != nullptr && reportProgress;
  if (!reporting_) return;
  progressStream_ = contents;
  lastPercentage_ = 0;
  lastReport_ = tick_clock::Now();
  progress->Begin();
}

// Only the call that brings the depth back to 0 ends the report; a call without a matching
// EnterRun does nothing.
void ContentInterpreter::LeaveRun() {
  if (runDepth_ == 0 || --runDepth_ > 0) return;
  if (reporting_) progress->End();
  reporting_ = false;
  progressStream_ = nullptr;
}

void ContentInterpreter::StepProgress() {
  if (!reporting_) return;
  const std::uint32_t now = tick_clock::Now();
  // Ticks wrap after 49.7 days: compare by signed difference.
  if (static_cast<std::int32_t>(now - lastReport_) <=
      static_cast<std::int32_t>(kProgressInterval)) {
    return;
  }
  const std::uint32_t total = progressStream_ != nullptr ? progressStream_->Size() : 0;
  if (total == 0) return;
  // The product needs 64 bits: at position 50,000,000 it is 5,000,000,000, beyond the 32-bit
  // range.
  std::uint64_t p = std::uint64_t(progressStream_->Tell()) * 100u / total;
  if (p > 100) p = 100;
  // Returning without touching lastReport_ means the next call tries again at once instead of
  // waiting out another interval.
  if (static_cast<int>(p) == lastPercentage_) return;
  progress->Step(static_cast<int>(p));
  lastPercentage_ = static_cast<int>(p);
  lastReport_ = now;
}

// Operands are cleared on the skipping paths too; otherwise those of a refused operator would be
// taken for operands of the next.
void ContentInterpreter::Execute(const PdfKeyword& keyword) {
  if (!CountOperator()) {
    operands.Clear();
    return;
  }
  const int code = OperatorCodeOf(keyword);
  OperatorHandler handler = table != nullptr ? table->Get(code) : nullptr;
  // Unknown keywords are excluded, so they leave an open path intact. AbandonPath switches the
  // table, which is why the handler is looked up a second time.
  if (handler == nullptr && code != kOpNone && state == kStatePathObject) {
    // An operator that cannot continue a path ends it unpainted and runs in
    // the state the path began in.
    AbandonPath();
    handler = table != nullptr ? table->Get(code) : nullptr;
  }
  if (handler == nullptr) {
    // "n" with no current path ends nothing and is valid: some writers put
    // one before every shape.
    if (code == kOp_n && state == kStatePage) {
      operands.Clear();
      return;
    }
    if (code == kOpNone) {
      ReportUnknown(keyword);
    } else {
      ReportMisplaced(code);
    }
    operands.Clear();
    return;
  }
  if (OperandsFit(code)) handler(*this);
  // An inline image keeps collecting its entries up to "ID".
  if (state != kStateInlineImage) operands.Clear();
}

void ContentInterpreter::ReportMisplaced(int code) {
  // The capture state runs text operators only, by design.
  if (state == kStateTextCapture) return;
  // One bit per operator code, so each is reported once: code 70 is bit 6 of word 1.
  std::uint64_t& word = misplacedSeen_[code / 64];
  const std::uint64_t bit = std::uint64_t{1} << (code % 64);
  if ((word & bit) != 0) return;
  word |= bit;
  char name[8];
  OperatorName(code, name, sizeof name);
  const char* where = IsPaintingOperator(code)     ? "without a path"
                      : state == kStateTextObject  ? "inside a text object"
                      : IsTextObjectOperator(code) ? "outside a text object"
                                                   : "out of place";
  warnings::Reportf(WarningCode::kContentSyntax, "%s %s ignored", name, where);
}

// Silent while compatibility_ is above 0. Keywords are remembered by hash, so repeats are not
// reported again, and neither is a different keyword with an equal hash.
void ContentInterpreter::ReportUnknown(const PdfKeyword& keyword) {
  if (compatibility_ > 0 || state == kStateTextCapture) return;
  const String& text = keyword;
  const std::uint32_t hash = KeywordHash(text);
  for (int i = 0; i < unknownSeen_.Count(); ++i) {
    if (unknownSeen_[i] == hash) return;
  }
  // The list may grow one entry past the limit. That extra entry triggers the closing warning, and
  // from then on this test ends the call.
  if (unknownSeen_.Count() > kMaxUnknownReported) return;
  unknownSeen_.Push(hash);
  if (unknownSeen_.Count() > kMaxUnknownReported) {
    warnings::Report(WarningCode::kContentSyntax, "more unknown operators ignored");
    return;
  }
  // At most 24 units, non-ASCII as '?'.
  char name[25];
  std::int32_t n = 0;
  for (; n < text.CharCount() && n < 24; ++n) {
    const char16_t u = text[n];
    name[n] = u >= 0x20 && u < 0x7F ? static_cast<char>(u) : '?';
  }
  name[n] = 0;
  warnings::Reportf(WarningCode::kContentSyntax, "unknown operator %s ignored", name);
}

void ContentInterpreter::SaveState() {
  // At the limit a save is only counted. Three further "q" bring skippedSaves_ to 3, and the next
  // three "Q" merely count it back to 0, so the outer levels still pair up.
  if (graphicsStack.Count() >= kMaxSaveDepth) {
    if (skippedSaves_ == 0) {
      warnings::Report(WarningCode::kNestingLimit, "graphics states saved past their limit");
    }
    ++skippedSaves_;
    return;
  }
  GraphicsState* copy = new GraphicsState(*graphics);
  TextState* textCopy = new TextState(*text);
  // The graphics push comes last in the test, so it is tried only when both copies exist and a
  // failure leaves both stacks as they were.
  if (copy == nullptr || textCopy == nullptr || !graphicsStack.Push(graphics)) {
    delete copy;
    delete textCopy;
    ++skippedSaves_;
    return;
  }
  if (!textStack.Push(text)) {
    // Takes the graphics entry back so that the stacks keep equal depth; graphics and text still
    // point to the current pair.
    graphicsStack.Pop();
    delete copy;
    delete textCopy;
    ++skippedSaves_;
    return;
  }
  graphics = copy;
  text = textCopy;
  UpdateDeviceMatrix();
  // Paired with RestoreClip in ApplyStateToDevice. Skipped saves return before this, just as their
  // "Q" returns before the clip is restored.
  if (device != nullptr && device->IsAttached()) device->SaveClip();
}

void ContentInterpreter::RestoreState() {
  if (skippedSaves_ > 0) {
    --skippedSaves_;
    return;
  }
  // Entries up to saveFloor_ are out of reach of "Q", which is then reported and ignored.
  if (graphicsStack.Count() <= saveFloor_ || textStack.Count() <= saveFloor_) {
    warnings::Report(WarningCode::kContentSyntax, "Q without a matching q ignored");
    return;
  }
  // The text position is no part of the graphics state: inside a text object
  // it survives "Q".
  const bool inText = state == kStateTextObject;
  // Copied now because the current text state is deleted before the saved one is popped.
  const Matrix textMatrix = text->textMatrix;
  const Matrix lineMatrix = text->lineMatrix;
  delete graphics;
  delete text;
  graphics = graphicsStack.Pop();
  text = textStack.Pop();
  if (inText) {
    text->textMatrix = textMatrix;
    text->lineMatrix = lineMatrix;
  }
  // Must precede ApplyStateToDevice, which scales line width and dashes by deviceMatrix.
  UpdateDeviceMatrix();
  ApplyStateToDevice();
}

void ContentInterpreter::ApplyStateToDevice() {
  if (device != nullptr && device->IsAttached()) {
    if (graphics->fillColor != nullptr) device->SetFillColor(*graphics->fillColor);
    if (graphics->strokeColor != nullptr) device->SetStrokeColor(*graphics->strokeColor);
    SendLineAttributes();
    device->RestoreClip();
  }
  // The font renderer takes the text state once the text engine draws.
}

void ContentInterpreter::SetPageMatrix(const Matrix& matrix) {
  pageMatrix = matrix;
  UpdateDeviceMatrix();
}

// deviceMatrix is a stored product, so it has to be renewed whenever the CTM or the page matrix
// changes. The CTM is applied first, then the page matrix; working on a copy leaves graphics->ctm
// unchanged.
void ContentInterpreter::UpdateDeviceMatrix() {
  deviceMatrix = Matrix(graphics->ctm).Concat(pageMatrix);
}

// Gives null when the resources, the category or either name is absent. The entry found is
// returned without a check of its type.
PdfObject* ContentInterpreter::FindResource(const PdfObject* category,
                                            const PdfObject* name) const {
  if (resources == nullptr || category == nullptr || name == nullptr) return nullptr;
  PdfDict* group = PdfObject::ResolveAsDict(resources->Get(category));
  if (group == nullptr) return nullptr;
  return group->Get(name);
}

void ContentInterpreter::AbandonPath() {
  graphics->DropPath();
  SelectState(returnState_);
}

// Compares pointers, so a form counts as running from its PushForm to the matching PopForm; this
// is how a form that invokes itself can be recognised.
bool ContentInterpreter::IsRunning(const PdfForm* form) const {
  for (int i = 0; i < forms_.Count(); ++i) {
    if (forms_[i] == form) return true;
  }
  return false;
}

bool ContentInterpreter::PushForm(PdfForm* form) { return forms_.Push(form) != 0; }

void ContentInterpreter::PopForm() {
  if (forms_.Count() > 0) forms_.Resize(forms_.Count() - 1);
}

// The square root of the area scale gives one factor for all directions: scaling by 2 across and 8
// down yields 4. The absolute value admits mirrored matrices, and a result that is not finite
// becomes 0.
double ContentInterpreter::LengthScale() const {
  const double det = deviceMatrix.a * deviceMatrix.d - deviceMatrix.b * deviceMatrix.c;
  const double s = std::sqrt(std::fabs(det));
  return std::isfinite(s) ? s : 0.0;
}

namespace {
// A device length from a user length; clamped so that no conversion is
// undefined.
double DeviceLength(double user, double scale) {
  const double v = user * scale;
  if (!(v > 0)) return 0;  // negative and NaN
  if (!std::isfinite(v)) return kDeviceCoordLimit;
  return v > kDeviceCoordLimit ? kDeviceCoordLimit : v;
}
}  // namespace

void ContentInterpreter::SendLineAttributes() {
  if (device == nullptr) return;
  device->SetLineCap(graphics->lineCap);
  device->SetLineJoin(graphics->lineJoin);
  device->SetMiterLimit(graphics->miterLimit);
  ApplyLineStyle();
}

// Lengths go to the device already scaled, so after a change of deviceMatrix they are right only
// once this has run again.
void ContentInterpreter::ApplyLineStyle() {
  if (device == nullptr) return;
  const double scale = LengthScale();
  device->SetLineWidth(DeviceLength(graphics->lineWidth, scale));
  IntVector pattern(graphics->dash.Count() > 0 ? graphics->dash.Count() : 1);
  for (int i = 0; i < graphics->dash.Count(); ++i) {
    const double v = DeviceLength(graphics->dash[i], scale);
    // Dashes (even entries) round up so that short dashes stay visible; gaps
    // round to the nearest pixel.
    const int n = (i % 2 == 0) ? static_cast<int>(std::ceil(v)) : static_cast<int>(v + 0.5);
    pattern.Push(n);
  }
  const double phase = DeviceLength(graphics->dashPhase, scale);
  device->SetDash(pattern, static_cast<int>(phase + 0.5));
}
