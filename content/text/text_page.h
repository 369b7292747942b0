// The text of one rendered page as lines of words, filled by the
// text-showing operators while capture is on; search and selection work on it.
#pragma once

#include "foundation/heap_handle.h"
#include "foundation/matrix.h"
#include "foundation/string.h"

class FontHandle;

class TextPage {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  TextPage();
  ~TextPage();
  TextPage(const TextPage&) = delete;
  TextPage& operator=(const TextPage&) = delete;

  void Clear();
  void Begin();
  // `textMatrix` is the caller's copy of the renderer's device text matrix;
  // it is advanced glyph by glyph.
  void AddString(const String& text, Matrix& textMatrix, FontHandle* font);
  void Finish();
};
