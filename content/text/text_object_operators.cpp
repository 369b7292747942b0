// The text object: BT and ET bracket it. The text operators keep their place
// in the tables; until the text engine takes them over they only take their
// operands (and Tf its size).
#include "content/interpreter/content_interpreter.h"
#include "content/interpreter/operators.h"

int OpBeginText(ContentInterpreter& in) {
  in.text->textMatrix = Matrix();
  in.text->lineMatrix = Matrix();
  in.SetReturnState(kStateTextObject);
  in.SelectState(kStateTextObject);
  return 0;
}

int OpSetFont(ContentInterpreter& in) {
  if (in.operands.Count() < 2) return 4;
  in.text->fontSize = in.operands.PopReal();
  return 0;
}

int OpSetCharSpacing(ContentInterpreter&) { return 0; }
int OpSetLeading(ContentInterpreter&) { return 0; }
int OpSetRenderMode(ContentInterpreter&) { return 0; }
int OpSetRise(ContentInterpreter&) { return 0; }
int OpSetWordSpacing(ContentInterpreter&) { return 0; }
int OpSetHorizontalScaling(ContentInterpreter&) { return 0; }
int OpMoveText(ContentInterpreter&) { return 0; }
int OpMoveTextSetLeading(ContentInterpreter&) { return 0; }
int OpSetTextMatrix(ContentInterpreter&) { return 0; }
int OpNextLine(ContentInterpreter&) { return 0; }
int OpShowText(ContentInterpreter&) { return 0; }
int OpShowTextArray(ContentInterpreter&) { return 0; }
int OpNextLineShowText(ContentInterpreter&) { return 0; }
int OpSetSpacingShowText(ContentInterpreter&) { return 0; }
