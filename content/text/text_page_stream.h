// A finished text page read as a stream of 8-bit characters: the lines in
// order, each after a separator (a space, or two line feeds where a paragraph
// seems to begin), and the page written out as a text file.
#pragma once

#include <cstdint>

#include "foundation/stream.h"
#include "foundation/string.h"

class TextPage;

class TextPageStream : public InputStream {
 public:
  explicit TextPageStream(const TextPage* page);

  void Close() override { SimpleClose(); }
  // The next character's low 8 bits; -1 past the last line.
  int GetChar() override;
  std::uint32_t Size() override { return 0; }
  // Line characters delivered (separators not counted).
  std::uint32_t Tell() override { return delivered_; }
  int AtEnd() override;

 private:
  const TextPage* page_;
  std::int32_t line_ = 0;
  std::int32_t index_ = -1;  // -1: the line's separator comes next
  std::uint32_t delivered_ = 0;
  bool pendingLineFeed_ = false;
  double meanSpacing_ = 0.0;
};

// Writes every line's text and "\r\n" into the file, created or replaced.
// False when the file cannot be opened or written.
bool WriteTextPageToFile(const TextPage& page, const String& fileName);
