// PDF date strings: "D:YYYYMMDDHHmmSSOHH'mm'", every part after the year
// optional.
#pragma once

#include <cstdint>

#include "foundation/string.h"

struct PdfDate {
  std::int32_t year = 255;
  // 255 where the text does not give the field.
  std::uint8_t month = 255;
  std::uint8_t day = 255;
  std::uint8_t hour = 255;
  std::uint8_t minute = 255;
  std::uint8_t second = 255;
  std::uint8_t zoneHours = 255;
  std::uint8_t zoneMinutes = 255;
  // '+', '-', 'Z', or 0 when there is no zone.
  std::int16_t zoneSign = 0;
};

// Fills the record from the text; false when it is not a date. The fields
// read before a failure keep their values.
bool ParsePdfDate(const String& text, PdfDate* date);
