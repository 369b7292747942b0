// The text operators of the text-capture state, which hand every shown
// string to the text page whatever the capture flag says, and a way to watch
// what the showing operators hand to the text page.
#pragma once

#include "foundation/matrix.h"

class ContentInterpreter;
class FontHandle;
class String;

void OpBeginTextCapture(ContentInterpreter& in);
void OpShowTextCapture(ContentInterpreter& in);
void OpShowTextArrayCapture(ContentInterpreter& in);
void OpNextLineShowTextCapture(ContentInterpreter& in);
void OpSetSpacingShowTextCapture(ContentInterpreter& in);

// Called with each captured string and the renderer's text matrix at its
// start, before the text page gets it; null: nobody watches.
using TextCaptureObserver = void (*)(const String& codes, const Matrix& textMatrix,
                                     FontHandle* font);
void SetTextCaptureObserver(TextCaptureObserver observer);
