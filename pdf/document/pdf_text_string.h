// A document's text strings (/Info entries, titles) as Unicode for display.
#pragma once

#include "foundation/string.h"

class PdfString;

// The string's text: as read when it was UTF-16BE (the byte-order mark FE FF,
// which the reader takes away); a string still holding the mark as its first
// two bytes is read as UTF-16BE here; any other is PDFDocEncoding, one byte
// per character.
String PdfTextString(const PdfString& string);
