// Path construction, painting and clipping: m, l, c, v, y, re, h, the
// painting operators, W, W* and sh. Points are mapped through the device
// matrix and rounded to the nearest pixel corner as they arrive, so that the
// device's pixel-centre filling puts shapes where other renderers put them.
#include "content/interpreter/content_interpreter.h"
#include "content/interpreter/operators.h"
#include "device/device_math.h"
#include "device/gdc.h"
#include "device/path.h"

namespace {

// The device point of a user-space point.
Point MapPoint(const ContentInterpreter& in, double x, double y) {
  double dx, dy;
  in.deviceMatrix.Apply(x, y, &dx, &dy);
  return Point(RoundToDevice(dx), RoundToDevice(dy));
}

// The current path, made on demand; the interpreter enters the path state,
// remembering the state to go back to.
Path* CurrentPath(ContentInterpreter& in) {
  if (in.graphics->path == nullptr) {
    in.graphics->path = in.device != nullptr ? in.device->NewPath() : new Path();
  }
  if (in.state != kStatePathObject) {
    in.SetReturnState(in.state);
    in.SelectState(kStatePathObject);
  }
  return in.graphics->path;
}

// Paints the path by the mode (fill rule -1: unchanged), applies a pending
// clip for what follows, drops the path and goes back.
void Paint(ContentInterpreter& in, int mode, int rule, bool close) {
  Path* path = in.graphics->path;
  if (path != nullptr) {
    if (close) path->ClosePath();
    path->paintMode = mode;
    if (rule >= 0) path->fillRule = rule;
    if (in.device != nullptr) {
      if (mode == Path::kStroke || mode == Path::kFillStroke) in.ApplyLineStyle();
      if (mode != Path::kNothing) path->Draw(Point(0, 0), *in.device);
      if (in.graphics->clipRule != kClipNone) in.device->ClipPath(*path, in.graphics->clipRule);
    }
  }
  in.graphics->DropPath();
  in.SelectState(in.ReturnState());
}

}  // namespace

void OpMoveTo(ContentInterpreter& in) {
  if (!in.CountPathPoints(1)) return;
  const double y = in.operands.PopReal();
  const double x = in.operands.PopReal();
  Path* path = CurrentPath(in);
  if (path != nullptr) path->MoveTo(MapPoint(in, x, y));
}

void OpLineTo(ContentInterpreter& in) {
  if (!in.CountPathPoints(1)) return;
  const double y = in.operands.PopReal();
  const double x = in.operands.PopReal();
  Path* path = CurrentPath(in);
  if (path != nullptr) path->LineTo(MapPoint(in, x, y));
}

void OpCurveTo(ContentInterpreter& in) {
  if (!in.CountPathPoints(3)) return;
  const double y3 = in.operands.PopReal(), x3 = in.operands.PopReal();
  const double y2 = in.operands.PopReal(), x2 = in.operands.PopReal();
  const double y1 = in.operands.PopReal(), x1 = in.operands.PopReal();
  Path* path = CurrentPath(in);
  if (path != nullptr) {
    path->CurveTo(MapPoint(in, x1, y1), MapPoint(in, x2, y2), MapPoint(in, x3, y3));
  }
}

void OpCurveToV(ContentInterpreter& in) {
  if (!in.CountPathPoints(3)) return;
  const double y3 = in.operands.PopReal(), x3 = in.operands.PopReal();
  const double y2 = in.operands.PopReal(), x2 = in.operands.PopReal();
  Path* path = CurrentPath(in);
  if (path != nullptr) path->CurveTo(path->current, MapPoint(in, x2, y2), MapPoint(in, x3, y3));
}

void OpCurveToY(ContentInterpreter& in) {
  if (!in.CountPathPoints(3)) return;
  const double y3 = in.operands.PopReal(), x3 = in.operands.PopReal();
  const double y1 = in.operands.PopReal(), x1 = in.operands.PopReal();
  Path* path = CurrentPath(in);
  if (path != nullptr) {
    const Point end = MapPoint(in, x3, y3);
    path->CurveTo(MapPoint(in, x1, y1), end, end);
  }
}

void OpRectangle(ContentInterpreter& in) {
  if (!in.CountPathPoints(4)) return;
  const double h = in.operands.PopReal();
  const double w = in.operands.PopReal();
  const double y = in.operands.PopReal();
  const double x = in.operands.PopReal();
  Path* path = CurrentPath(in);
  if (path == nullptr) return;
  // The real corners, rounded like every other path point, so that a
  // rectangle matches its outline drawn with lines at any scale.
  path->MoveTo(MapPoint(in, x, y));
  path->LineTo(MapPoint(in, x + w, y));
  path->LineTo(MapPoint(in, x + w, y + h));
  path->LineTo(MapPoint(in, x, y + h));
  path->ClosePath();
}

void OpClosePath(ContentInterpreter& in) {
  Path* path = CurrentPath(in);
  if (path != nullptr) path->ClosePath();
}

void OpFill(ContentInterpreter& in) { Paint(in, Path::kFill, Path::kNonZero, false); }
void OpFillEvenOdd(ContentInterpreter& in) { Paint(in, Path::kFill, Path::kEvenOdd, false); }
void OpEndPath(ContentInterpreter& in) { Paint(in, Path::kNothing, -1, false); }
void OpStroke(ContentInterpreter& in) { Paint(in, Path::kStroke, -1, false); }
void OpCloseStroke(ContentInterpreter& in) { Paint(in, Path::kStroke, -1, true); }
void OpFillStroke(ContentInterpreter& in) { Paint(in, Path::kFillStroke, Path::kNonZero, false); }
void OpFillStrokeEvenOdd(ContentInterpreter& in) {
  Paint(in, Path::kFillStroke, Path::kEvenOdd, false);
}
void OpCloseFillStroke(ContentInterpreter& in) {
  Paint(in, Path::kFillStroke, Path::kNonZero, true);
}
void OpCloseFillStrokeEvenOdd(ContentInterpreter& in) {
  Paint(in, Path::kFillStroke, Path::kEvenOdd, true);
}

void OpClip(ContentInterpreter& in) { in.graphics->clipRule = kClipNonZero; }

void OpClipEvenOdd(ContentInterpreter& in) { in.graphics->clipRule = kClipEvenOdd; }

void OpShading(ContentInterpreter& in) {
  if (in.graphics->clipRule != kClipNone && in.graphics->path != nullptr && in.device != nullptr) {
    in.device->ClipPath(*in.graphics->path, in.graphics->clipRule);
  }
  in.graphics->DropPath();
}
