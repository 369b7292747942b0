// The affine matrix of PDF page geometry: [a b 0; c d 0; e f 1] with points as
// row vectors, so (x, y) maps to (a*x + c*y + e, b*x + d*y + f).
#pragma once

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  constexpr Matrix() = default;
  constexpr Matrix(double ma, double mb, double mc, double md, double me, double mf)
      : a(ma), b(mb), c(mc), d(md), e(me), f(mf) {}

  constexpr Matrix& Set(double ma, double mb, double mc, double md, double me, double mf) {
    a = ma;
    b = mb;
    c = mc;
    d = md;
    e = me;
    f = mf;
    return *this;
  }

  // this = this x m: a point goes first through the old matrix, then through m.
  Matrix& Concat(const Matrix& m);

  // this = T(tx, ty) x this: the translation happens in this matrix's input
  // space.
  Matrix& Translate(double tx, double ty);

  // Maps a point.
  constexpr void Apply(double x, double y, double* outX, double* outY) const {
    const double px = a * x + c * y + e;
    const double py = b * x + d * y + f;
    *outX = px;
    *outY = py;
  }

  constexpr bool operator==(const Matrix&) const = default;
};
