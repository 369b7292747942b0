// /ASCII85Decode (/A85): groups of five base-85 digits ("!" to "u") give four
// bytes, "z" four zero bytes, "~>" ends; white space is ignored.
#pragma once

#include <cstdint>

#include "pdf/filters/filter_stream.h"

class Ascii85DecodeStream : public FilterStream {
 public:
  Ascii85DecodeStream(InputStream* source, FilterParamMap* params);
  ~Ascii85DecodeStream() override;

  void Close() override { SimpleClose(); }
  int GetChar() override;
  int AtEnd() override;

 private:
  // Reads the next group into value_; false when the data end.
  bool ReadGroup();
  int NextNonSpace();

  std::int16_t ended_ = 0;
  std::uint32_t value_ = 0;
  std::int16_t index_ = 0;       // next byte of the group; 0: read a new group
  std::int16_t finalCount_ = 0;  // bytes of a short final group, else 0
  int lookahead_ = -2;           // a character read ahead of time (-2: none)
};
