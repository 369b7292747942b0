// The content of a page as one input stream: the streams of its /Contents
// array read one after the other. Between two streams the reader sees a line
// end, so that the last token of one stream and the first of the next stay two
// tokens.
#pragma once

#include <cstdint>

#include "foundation/stream.h"

class PdfArray;
class PdfObject;
class PdfStream;

class ContentsStream : public InputStream {
 public:
  // Over a stream or an array of streams; anything else gives an inactive
  // stream (not ok).
  explicit ContentsStream(PdfObject* contents);
  ~ContentsStream() override;

  void Close() override;
  int GetChar() override;
  std::uint32_t Size() override;
  std::uint32_t Tell() override;
  int AtEnd() override;

  bool IsActive() const { return ok_ != 0; }

 private:
  // The element at the index as a stream, or null.
  PdfStream* StreamAt(std::int32_t index) const;
  // Makes the element at index_ current and opens it; false when it is no
  // stream or cannot be opened (the stream then ends).
  bool OpenCurrent();
  // The encoded size of a stream: its /Length, else what opening it tells.
  static std::uint32_t SizeOf(PdfStream* s);

  std::uint32_t totalSize_ = 0;
  std::uint32_t finishedSize_ = 0;
  std::int32_t index_ = 0;
  PdfArray* streams_ = nullptr;
  PdfStream* current_ = nullptr;
  bool separatorDue_ = false;
};
