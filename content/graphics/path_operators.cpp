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
int Paint(ContentInterpreter& in, int mode, int rule, bool close) {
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
  return 0;
}

}  // namespace

int OpMoveTo(ContentInterpreter& in) {
  const double y = in.operands.PopReal();
  const double x = in.operands.PopReal();
  Path* path = CurrentPath(in);
  if (path != nullptr) path->MoveTo(MapPoint(in, x, y));
  return 0;
}

int OpLineTo(ContentInterpreter& in) {
  const double y = in.operands.PopReal();
  const double x = in.operands.PopReal();
  Path* path = CurrentPath(in);
  if (path != nullptr) path->LineTo(MapPoint(in, x, y));
  return 0;
}

int OpCurveTo(ContentInterpreter& in) {
  if (in.operands.Count() < 6) return 4;
  const double y3 = in.operands.PopReal(), x3 = in.operands.PopReal();
  const double y2 = in.operands.PopReal(), x2 = in.operands.PopReal();
  const double y1 = in.operands.PopReal(), x1 = in.operands.PopReal();
  Path* path = CurrentPath(in);
  if (path != nullptr) {
    path->CurveTo(MapPoint(in, x1, y1), MapPoint(in, x2, y2), MapPoint(in, x3, y3));
  }
  return 0;
}

int OpCurveToV(ContentInterpreter& in) {
  if (in.operands.Count() < 4) return 4;
  const double y3 = in.operands.PopReal(), x3 = in.operands.PopReal();
  const double y2 = in.operands.PopReal(), x2 = in.operands.PopReal();
  Path* path = CurrentPath(in);
  if (path != nullptr) path->CurveTo(path->current, MapPoint(in, x2, y2), MapPoint(in, x3, y3));
  return 0;
}

int OpCurveToY(ContentInterpreter& in) {
  const double y3 = in.operands.PopReal(), x3 = in.operands.PopReal();
  const double y1 = in.operands.PopReal(), x1 = in.operands.PopReal();
  Path* path = CurrentPath(in);
  if (path != nullptr) {
    const Point end = MapPoint(in, x3, y3);
    path->CurveTo(MapPoint(in, x1, y1), end, end);
  }
  return 0;
}

int OpRectangle(ContentInterpreter& in) {
  if (in.operands.Count() < 4) return 3;
  const double h = in.operands.PopReal();
  const double w = in.operands.PopReal();
  const double y = in.operands.PopReal();
  const double x = in.operands.PopReal();
  Path* path = CurrentPath(in);
  if (path == nullptr) return 3;
  // The real corners, rounded like every other path point, so that a
  // rectangle matches its outline drawn with lines at any scale.
  path->MoveTo(MapPoint(in, x, y));
  path->LineTo(MapPoint(in, x + w, y));
  path->LineTo(MapPoint(in, x + w, y + h));
  path->LineTo(MapPoint(in, x, y + h));
  path->ClosePath();
  return 0;
}

int OpClosePath(ContentInterpreter& in) {
  Path* path = CurrentPath(in);
  if (path != nullptr) path->ClosePath();
  return 0;
}

int OpFill(ContentInterpreter& in) { return Paint(in, Path::kFill, Path::kNonZero, false); }
int OpFillEvenOdd(ContentInterpreter& in) { return Paint(in, Path::kFill, Path::kEvenOdd, false); }
int OpEndPath(ContentInterpreter& in) { return Paint(in, Path::kNothing, -1, false); }
int OpStroke(ContentInterpreter& in) { return Paint(in, Path::kStroke, -1, false); }
int OpCloseStroke(ContentInterpreter& in) { return Paint(in, Path::kStroke, -1, true); }
int OpFillStroke(ContentInterpreter& in) {
  return Paint(in, Path::kFillStroke, Path::kNonZero, false);
}
int OpFillStrokeEvenOdd(ContentInterpreter& in) {
  return Paint(in, Path::kFillStroke, Path::kEvenOdd, false);
}
int OpCloseFillStroke(ContentInterpreter& in) {
  return Paint(in, Path::kFillStroke, Path::kNonZero, true);
}
int OpCloseFillStrokeEvenOdd(ContentInterpreter& in) {
  return Paint(in, Path::kFillStroke, Path::kEvenOdd, true);
}

int OpClip(ContentInterpreter& in) {
  in.graphics->clipRule = kClipNonZero;
  return 0;
}

int OpClipEvenOdd(ContentInterpreter& in) {
  in.graphics->clipRule = kClipEvenOdd;
  return 0;
}

int OpShading(ContentInterpreter& in) {
  if (in.graphics->clipRule != kClipNone && in.graphics->path != nullptr && in.device != nullptr) {
    in.device->ClipPath(*in.graphics->path, in.graphics->clipRule);
  }
  in.graphics->DropPath();
  return 0;
}
