// Small readers of PDF values for the font dictionaries and requests.
#pragma once

#include <cmath>
#include <cstdint>

#include "pdf/syntax/pdf_object.h"

namespace pdffont {

// A number's integer value (a real truncated toward zero), held within the
// int range; NaN counts as 0.
inline std::int32_t IntegerOf(const PdfNumber& number) {
  if (number.IsInteger()) return number.IntValue();
  const double v = number.RealValue();
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(std::trunc(v));
}

inline double RealOf(const PdfNumber& number) {
  return number.IsInteger() ? static_cast<double>(number.IntValue()) : number.RealValue();
}

// The object resolved to a number: its integer value into *out, true; else
// false and *out untouched.
inline bool ReadInteger(PdfObject* object, std::int32_t* out) {
  PdfNumber* number = PdfObject::ResolveAsNumber(object);
  if (number == nullptr) return false;
  *out = IntegerOf(*number);
  return true;
}

}  // namespace pdffont
