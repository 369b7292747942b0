// The content interpreter: executes PDF content streams (a page's /Contents,
// forms, Type 3 glyph procedures). It holds the operand stack, the state that
// selects the operator table, the graphics and text state with their save
// stacks, the page and device matrices and borrowed links to the device, the
// resources, the stream being read, the progress callback, the text page and
// the render's control, which counts its work and can stop it.
#pragma once

#include <cstdint>

#include "content/interpreter/graphics_state.h"
#include "content/interpreter/operator_table.h"
#include "content/page/render_control.h"
#include "foundation/heap_handle.h"
#include "foundation/matrix.h"
#include "foundation/stack.h"
#include "foundation/vector.h"
#include "pdf/syntax/pdf_operand_stack.h"

class FontResourceMap;
class GDC;
class InputStream;
class PdfDict;
class PdfKeyword;
class PdfForm;
class ProgressCallback;
class TextPage;

using GraphicsStateStack = Stack<GraphicsState*>;
using TextStateStack = Stack<TextState*>;

class ContentInterpreter {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // "q" nests at most this deep; deeper ones are counted and matched by "Q"
  // without saving anything.
  static constexpr int kMaxSaveDepth = 256;
  // Forms run inside forms at most this deep.
  static constexpr int kMaxFormDepth = 32;
  // Distinct unknown operators reported by name on one page; one more
  // warning says that there were more.
  static constexpr int kMaxUnknownReported = 32;

  ContentInterpreter(const OperatorTableSet* tableSet, int state);
  ContentInterpreter(const ContentInterpreter&) = delete;
  ContentInterpreter& operator=(const ContentInterpreter&) = delete;
  virtual ~ContentInterpreter();

  // Makes the state current; answers its table (null when the set has none).
  const OperatorTable* SelectState(int state);
  // Runs an operator keyword on the operands read before it: by the table of
  // the state (a path that the operator cannot continue ends unpainted
  // first), after its operands were checked. The operands go afterwards,
  // except those an inline image collects.
  void Execute(const PdfKeyword& keyword);
  // True when the operand stack holds what the operator's signature asks
  // for; otherwise the operator is reported by name as skipped.
  bool OperandsFit(int code) const;
  // Inside "BX" ... "EX" unknown operators pass without a word.
  void BeginCompatibility() { ++compatibility_; }
  void EndCompatibility() {
    if (compatibility_ > 0) --compatibility_;
  }
  // "q" and "Q".
  void SaveState();
  void RestoreState();
  // Sends the current graphics and text state to the device.
  void ApplyStateToDevice();
  void SetPageMatrix(const Matrix& matrix);
  // device matrix := CTM x page matrix.
  void UpdateDeviceMatrix();
  // The entry (unresolved, borrowed) of the resource, or null.
  PdfObject* FindResource(const PdfObject* category, const PdfObject* name) const;

  // The state the path operators return to after painting, and the inline
  // image after "EI": the page or the text object they began in.
  int ReturnState() const { return returnState_; }
  void SetReturnState(int state) { returnState_ = state; }
  // Ends an unpainted path: drops it and its pending clip, and goes back to
  // the state it began in.
  void AbandonPath();

  // The number of saved states that "Q" may not pop (those of the page
  // around a running form).
  int SaveFloor() const { return saveFloor_; }
  void SetSaveFloor(int floor) { saveFloor_ = floor; }
  int SaveDepth() const { return graphicsStack.Count(); }
  // Saves past the depth limit that were only counted.
  int SkippedSaves() const { return skippedSaves_; }
  void SetSkippedSaves(int n) { skippedSaves_ = n; }

  // The render's control; an interpreter given none keeps its own, with the
  // default budget.
  RenderControl& Control() { return *control_; }
  void SetControl(RenderControl* control) {
    control_ = control != nullptr ? control : &ownControl_;
  }
  // Count work against the budget: false once the render must stop (a stop
  // asked for, a budget spent), and from then on.
  bool CountOperator();
  bool CountProcedureRun(bool glyph);
  bool CountPathPoints(int points);
  bool Halted() const { return halted_; }

  // A content stream starts and ends running (a page, form or glyph). The
  // outermost reports Begin and End to the progress callback, and its
  // stream's bytes give the percentages every run reports.
  void EnterRun();
  void LeaveRun();
  // Before each operator: Step with the percentage done, at most every 500 ms
  // and when it changed.
  void StepProgress();
  int RunDepth() const { return runDepth_; }

  // Forms running now, outermost first; a form is not run inside itself.
  bool IsRunning(const PdfForm* form) const;
  bool PushForm(PdfForm* form);
  void PopForm();
  int FormDepth() const { return forms_.Count(); }

  // The device's line style for painting: width and dashes mapped from user
  // space with the device matrix in force.
  void ApplyLineStyle();
  // Cap, join, miter limit and the line style to the device.
  void SendLineAttributes();
  // The scale of the device matrix for lengths: the square root of the
  // absolute determinant.
  double LengthScale() const;

  PdfOperandStack operands;
  // Whether the progress callback is called (the render's choice).
  bool reportProgress = true;
  // Type 3 glyph procedures running now; whether their nesting limit was
  // reported on this page.
  int glyphDepth = 0;
  bool glyphLimitReported = false;
  const OperatorTable* table = nullptr;
  const OperatorTableSet* tableSet;
  int state = 0;
  FontResourceMap* runFonts = nullptr;
  GraphicsState* graphics;
  TextState* text;
  InputStream* contents = nullptr;
  PdfDict* resources = nullptr;
  ProgressCallback* progress = nullptr;
  GDC* device = nullptr;
  TextPage* textPage = nullptr;
  std::int16_t capture = 0;
  GraphicsStateStack graphicsStack;
  TextStateStack textStack;
  Matrix pageMatrix;
  Matrix deviceMatrix;

 private:
  // Reports, once per page each, an operator the state has no use for and a
  // keyword that is no operator.
  void ReportMisplaced(int code);
  void ReportUnknown(const PdfKeyword& keyword);
  // Ends the render: nothing more runs. A spent budget is reported.
  bool Halt(RenderOutcome outcome, const char* budget, std::uint64_t limit);

  RenderControl ownControl_;
  RenderControl* control_ = &ownControl_;
  bool halted_ = false;
  int runDepth_ = 0;
  InputStream* progressStream_ = nullptr;
  std::uint32_t lastReport_ = 0;
  int lastPercentage_ = 0;
  bool reporting_ = false;

  int returnState_ = kStatePage;
  int compatibility_ = 0;
  std::uint64_t misplacedSeen_[(kOperatorCount + 63) / 64] = {};
  // Hashes of the unknown keywords reported.
  Vector<std::uint32_t> unknownSeen_;
  int saveFloor_ = 0;
  int skippedSaves_ = 0;
  Vector<PdfForm*> forms_;
};
