/*
 * Composes affine matrices in place, each method answering the matrix itself so that calls chain.
 */
#include "foundation/matrix.h"

// The locals let m be this matrix itself.
Matrix& Matrix::Concat(const Matrix& m) {
  // Each product first, the translation terms last.
  const double na = a * m.a + b * m.c;
  const double nb = a * m.b + b * m.d;
  const double nc = c * m.a + d * m.c;
  const double nd = c * m.b + d * m.d;
  const double ne = e * m.a + f * m.c + m.e;
  const double nf = e * m.b + f * m.d + m.f;
  return Set(na, nb, nc, nd, ne, nf);
}

Matrix& Matrix::Translate(double tx, double ty) {
  // With a = 2, tx = 3 adds 6 to e.
  e = a * tx + c * ty + e;
  f = b * tx + d * ty + f;
  return *this;
}
