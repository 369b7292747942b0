// The handlers of the content-stream operators, grouped by what they change.
// Each reads its operands from the interpreter's operand stack, which holds
// at least what the operator's signature asks for (OperatorOperands).
#pragma once

class ContentInterpreter;

// Does nothing: "ri", "PS", "d0", "d1" and the marked-content operators.
void OpIgnore(ContentInterpreter& in);
// "BX" and "EX": unknown operators inside are skipped without a word.
void OpBeginCompatibility(ContentInterpreter& in);
void OpEndCompatibility(ContentInterpreter& in);

// Graphics state.
void OpSaveState(ContentInterpreter& in);
void OpRestoreState(ContentInterpreter& in);
void OpConcatMatrix(ContentInterpreter& in);
void OpSetLineWidth(ContentInterpreter& in);
void OpSetLineCap(ContentInterpreter& in);
void OpSetLineJoin(ContentInterpreter& in);
void OpSetMiterLimit(ContentInterpreter& in);
void OpSetDash(ContentInterpreter& in);
void OpSetFlatness(ContentInterpreter& in);
void OpSetExtGState(ContentInterpreter& in);

// Paths.
void OpMoveTo(ContentInterpreter& in);
void OpLineTo(ContentInterpreter& in);
void OpCurveTo(ContentInterpreter& in);
void OpCurveToV(ContentInterpreter& in);
void OpCurveToY(ContentInterpreter& in);
void OpRectangle(ContentInterpreter& in);
void OpClosePath(ContentInterpreter& in);
void OpFill(ContentInterpreter& in);
void OpFillEvenOdd(ContentInterpreter& in);
void OpEndPath(ContentInterpreter& in);
void OpStroke(ContentInterpreter& in);
void OpCloseStroke(ContentInterpreter& in);
void OpFillStroke(ContentInterpreter& in);
void OpFillStrokeEvenOdd(ContentInterpreter& in);
void OpCloseFillStroke(ContentInterpreter& in);
void OpCloseFillStrokeEvenOdd(ContentInterpreter& in);
void OpClip(ContentInterpreter& in);
void OpClipEvenOdd(ContentInterpreter& in);
void OpShading(ContentInterpreter& in);

// Colours.
void OpSetFillGray(ContentInterpreter& in);
void OpSetStrokeGray(ContentInterpreter& in);
void OpSetFillRGB(ContentInterpreter& in);
void OpSetStrokeRGB(ContentInterpreter& in);
void OpSetFillCMYK(ContentInterpreter& in);
void OpSetStrokeCMYK(ContentInterpreter& in);
void OpSetFillColor(ContentInterpreter& in);
void OpSetStrokeColor(ContentInterpreter& in);
void OpSetFillColorN(ContentInterpreter& in);
void OpSetStrokeColorN(ContentInterpreter& in);
void OpSetFillColorSpace(ContentInterpreter& in);
void OpSetStrokeColorSpace(ContentInterpreter& in);

// XObjects and inline images.
void OpPaintXObject(ContentInterpreter& in);
void OpBeginImage(ContentInterpreter& in);
void OpImageData(ContentInterpreter& in);
void OpEndTextOrImage(ContentInterpreter& in);

// Text objects (content/text/text_object_operators.h has the capture variants).
void OpBeginText(ContentInterpreter& in);
void OpSetCharSpacing(ContentInterpreter& in);
void OpSetFont(ContentInterpreter& in);
void OpSetLeading(ContentInterpreter& in);
void OpSetRenderMode(ContentInterpreter& in);
void OpSetRise(ContentInterpreter& in);
void OpSetWordSpacing(ContentInterpreter& in);
void OpSetHorizontalScaling(ContentInterpreter& in);
void OpMoveText(ContentInterpreter& in);
void OpMoveTextSetLeading(ContentInterpreter& in);
void OpSetTextMatrix(ContentInterpreter& in);
void OpNextLine(ContentInterpreter& in);
void OpShowText(ContentInterpreter& in);
void OpShowTextArray(ContentInterpreter& in);
void OpNextLineShowText(ContentInterpreter& in);
void OpSetSpacingShowText(ContentInterpreter& in);
