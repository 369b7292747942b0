#include "pdf/document/pdf_date.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The text still to read.
struct Cursor {
  const char16_t* p;
  std::int32_t left;

  // Two digits as a number, consumed; -1 (nothing consumed) when the next two
  // characters are not digits.
  int TwoDigits() {
    if (left < 2 || !IsDigit(p[0]) || !IsDigit(p[1])) return -1;
    int value = (p[0] - u'0') * 10 + (p[1] - u'0');
    p += 2;
    left -= 2;
    return value;
  }
  void Skip(std::int32_t n) {
    p += n;
    left -= n;
  }
};

}  // namespace

bool ParsePdfDate(const String& text, PdfDate* date) {
  if (date == nullptr) return false;
  *date = PdfDate();
  Cursor c{text.Text(), text.CharCount()};
  if (c.left < 2) return false;
  if (c.p[0] == u'D') c.Skip(2);  // "D:"

  if (c.left < 4) return false;
  int year = 0;
  for (int i = 0; i < 4; ++i) {
    if (!IsDigit(c.p[i])) return false;
    year = year * 10 + (c.p[i] - u'0');
  }
  c.Skip(4);
  date->year = year;
  if (c.left == 0) return true;

  struct Field {
    std::uint8_t* value;
    int low;
    int high;
  };
  const Field fields[] = {
      {&date->month, 1, 12},  {&date->day, 1, 31},    {&date->hour, 0, 23},
      {&date->minute, 0, 59}, {&date->second, 0, 59},
  };
  for (const Field& f : fields) {
    if (c.left == 1) return false;
    int v = c.TwoDigits();
    if (v < 0) return false;
    if (v < f.low || v > f.high) return false;
    *f.value = static_cast<std::uint8_t>(v);
    if (c.left == 0) return true;
  }

  char16_t sign = c.p[0];
  if (sign != u'+' && sign != u'-' && sign != u'Z') return false;
  date->zoneSign = static_cast<std::int16_t>(sign);
  c.Skip(1);
  if (c.left == 0) return true;

  // HH'mm' with the full range of offsets; the closing apostrophe (and the
  // one after the hours) may be left out, as newer files write them.
  int hours = c.TwoDigits();
  if (hours < 0 || hours > 23) return false;
  date->zoneHours = static_cast<std::uint8_t>(hours);
  if (c.left > 0 && c.p[0] == u'\'') c.Skip(1);
  if (c.left == 0) return true;
  int minutes = c.TwoDigits();
  if (minutes < 0 || minutes > 59) return false;
  date->zoneMinutes = static_cast<std::uint8_t>(minutes);
  if (c.left > 0 && c.p[0] == u'\'') c.Skip(1);
  return c.left == 0;
}
