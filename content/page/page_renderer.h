// The main road of the rendering engine: the one-time set-up, a page drawn
// onto a device, one content stream run through the interpreter, and a form
// XObject run inside the content that paints it.
#pragma once

#include "content/page/render_control.h"
#include "foundation/matrix.h"

class ContentInterpreter;
class GDC;
class OperatorTableSet;
class PdfForm;
class PdfPage;
class PdfResources;
class ProgressCallback;

// -1 the first time, 0 on every later call (which does nothing).
int InitEngineOnce();

// Draws the page's /Contents and the borders of its link annotations onto the
// device through the page-to-device matrix; nothing without a matrix. The
// control (none: the default budget) can stop the render, bounds its work and
// tells what it did; the answer says how the render ended. A stopped render
// draws no link borders.
RenderOutcome RenderPdfPage(PdfPage& page, GDC* device, const Matrix* matrix,
                            ProgressCallback* progress, RenderControl* control = nullptr);

class PdfContent {
 public:
  // Runs the interpreter's contents stream with the holder's resources and
  // its tokenizer, parser and runner (made on the first run, then reused).
  static void Run(PdfResources& holder, ContentInterpreter& interpreter,
                  const OperatorTableSet* tableSet);
};

// Runs the form's content inside the interpreter's current state: the form's
// /Matrix applies, its /BBox clips, and the graphics state, the interpreter
// state and the saved states around it are as they were afterwards. A form
// that is already running, or one nested past the limit, draws nothing.
void ExecutePdfForm(PdfForm& form, ContentInterpreter& interpreter);

// The borders of the page's link annotations, drawn with the page matrix.
void DrawLinkBorders(PdfPage& page, GDC& device, const Matrix& matrix);
