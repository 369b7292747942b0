// The handlers of the content-stream operators, grouped by what they change.
// Each reads its operands from the interpreter's operand stack and answers a
// status that the interpreter does not act on.
#pragma once

class ContentInterpreter;

// Does nothing: "ri", "PS" and the marked-content operators.
int ReturnZero(ContentInterpreter& in);

// Graphics state.
int OpSaveState(ContentInterpreter& in);
int OpRestoreState(ContentInterpreter& in);
int OpConcatMatrix(ContentInterpreter& in);
int OpSetLineWidth(ContentInterpreter& in);
int OpSetLineCap(ContentInterpreter& in);
int OpSetLineJoin(ContentInterpreter& in);
int OpSetMiterLimit(ContentInterpreter& in);
int OpSetDash(ContentInterpreter& in);
int OpSetFlatness(ContentInterpreter& in);
int OpSetExtGState(ContentInterpreter& in);

// Paths.
int OpMoveTo(ContentInterpreter& in);
int OpLineTo(ContentInterpreter& in);
int OpCurveTo(ContentInterpreter& in);
int OpCurveToV(ContentInterpreter& in);
int OpCurveToY(ContentInterpreter& in);
int OpRectangle(ContentInterpreter& in);
int OpClosePath(ContentInterpreter& in);
int OpFill(ContentInterpreter& in);
int OpFillEvenOdd(ContentInterpreter& in);
int OpEndPath(ContentInterpreter& in);
int OpStroke(ContentInterpreter& in);
int OpCloseStroke(ContentInterpreter& in);
int OpFillStroke(ContentInterpreter& in);
int OpFillStrokeEvenOdd(ContentInterpreter& in);
int OpCloseFillStroke(ContentInterpreter& in);
int OpCloseFillStrokeEvenOdd(ContentInterpreter& in);
int OpClip(ContentInterpreter& in);
int OpClipEvenOdd(ContentInterpreter& in);
int OpShading(ContentInterpreter& in);

// Colours.
int OpSetFillGray(ContentInterpreter& in);
int OpSetStrokeGray(ContentInterpreter& in);
int OpSetFillRGB(ContentInterpreter& in);
int OpSetStrokeRGB(ContentInterpreter& in);
int OpSetFillCMYK(ContentInterpreter& in);
int OpSetStrokeCMYK(ContentInterpreter& in);
int OpSetFillColor(ContentInterpreter& in);
int OpSetStrokeColor(ContentInterpreter& in);
int OpSetFillColorN(ContentInterpreter& in);
int OpSetStrokeColorN(ContentInterpreter& in);
int OpSetFillColorSpace(ContentInterpreter& in);
int OpSetStrokeColorSpace(ContentInterpreter& in);

// XObjects and inline images.
int OpPaintXObject(ContentInterpreter& in);
int OpBeginImage(ContentInterpreter& in);
int OpImageData(ContentInterpreter& in);
int OpEndTextOrImage(ContentInterpreter& in);

// Text objects (content/text/text_object_operators.h has the capture variants).
int OpBeginText(ContentInterpreter& in);
int OpSetCharSpacing(ContentInterpreter& in);
int OpSetFont(ContentInterpreter& in);
int OpSetLeading(ContentInterpreter& in);
int OpSetRenderMode(ContentInterpreter& in);
int OpSetRise(ContentInterpreter& in);
int OpSetWordSpacing(ContentInterpreter& in);
int OpSetHorizontalScaling(ContentInterpreter& in);
int OpMoveText(ContentInterpreter& in);
int OpMoveTextSetLeading(ContentInterpreter& in);
int OpSetTextMatrix(ContentInterpreter& in);
int OpNextLine(ContentInterpreter& in);
int OpShowText(ContentInterpreter& in);
int OpShowTextArray(ContentInterpreter& in);
int OpNextLineShowText(ContentInterpreter& in);
int OpSetSpacingShowText(ContentInterpreter& in);
