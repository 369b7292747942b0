// PdfTokenizer cuts a byte stream into the tokens of PDF syntax: numbers,
// names, keywords, strings and the six bracket tokens. It reads one byte at a
// time and gives back at most one (InputStream::UngetChar), so it works on any
// input stream. It is lenient and never fails: malformed input gives some
// token, stray characters are skipped, and the end of the data ends the token
// in hand.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/stream.h"
#include "foundation/string.h"

// Token kinds, as PdfTokenizer::NextToken answers them.
enum : int {
  kPdfTokenNone = 0,        // a stray "~"
  kPdfTokenEnd = 1,         // end of input (also when there is no stream)
  kPdfTokenNumber = 2,      // the values carry the number
  kPdfTokenName = 3,        // "/" and the name; also a malformed number ("12abc")
  kPdfTokenKeyword = 4,     // a run of regular characters
  kPdfTokenString = 5,      // literal, hexadecimal or "<~" string: the decoded units
  kPdfTokenOpenBrace = 6,   // "{"
  kPdfTokenCloseBrace = 7,  // "}"
  kPdfTokenOpenArray = 8,   // "["
  kPdfTokenCloseArray = 9,  // "]"
  kPdfTokenOpenDict = 10,   // "<<"
  kPdfTokenCloseDict = 11,  // ">>"
};

class PdfTokenizer {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // A token's text never grows beyond this many units plus what the stream can
  // hold; longer tokens are read to their end and cut.
  static constexpr std::int32_t kMinTextLimit = 65536;

  explicit PdfTokenizer(InputStream* stream);
  PdfTokenizer(const PdfTokenizer&) = delete;
  PdfTokenizer& operator=(const PdfTokenizer&) = delete;
  virtual ~PdfTokenizer();

  // Later tokens come from this stream (the stream belongs to the caller).
  void SetStream(InputStream* stream) { stream_ = stream; }
  InputStream* GetStream() const { return stream_; }

  // Reads the next token; answers its kind (also kept in Kind()).
  int NextToken();

  int Kind() const { return kind_; }
  // The token's characters (see the kinds above).
  const String& Text() const { return text_; }
  // Hands the token's text over, leaving the tokenizer's empty (a long
  // string is then not held twice).
  String TakeText();
  // For a number: 1 when it had a fraction part, 0 for an integer.
  int IsReal() const { return isReal_; }
  std::int32_t IntValue() const { return int_; }
  double RealValue() const { return real_; }
  // The integer part of a number as a 64-bit value (file offsets past 2 GB
  // come out of range of IntValue()).
  std::int64_t WholeValue() const;
  // For a string: true when its data began with FE FF and it was read as UTF-16.
  bool IsUtf16() const { return utf16_; }
  // For a number whose integer part does not fit 32 bits: the value is never
  // wrapped; the number is a real (IsReal() 1) with the nearest double,
  // IntValue() is clamped to the 32-bit range, and Text() holds the number
  // as written, so that it can be written back exactly.
  bool IsOutOfRange() const { return outOfRange_; }

  // Character classes of PDF syntax.
  // NUL is white space too, as PDF defines it: files pad content with it.
  static bool IsWhiteSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0;
  }
  static bool IsDelimiter(int c);
  static bool IsNumberTerminator(int c);
  static int HexValue(int c);  // -1 when c is no hexadecimal digit

  // The steps of NextToken, each reading from the stream.
  void SkipWhiteSpace();
  void ReadLiteralString();
  void ReadHexString();
  void ReadBase85String();
  void ReadNumber();
  // Reads an optionally signed decimal integer into *value; answers the sign.
  // A value beyond the 32-bit range is clamped and marks the token out of
  // range.
  int ReadInteger(std::int32_t* value);

 private:
  int Scan();
  // The value of an out-of-range number, from its text.
  double OutOfRangeValue() const;
  // Keeps the out-of-range mark only when the text holds the whole number.
  void KeepNumberText();
  int GetChar() { return stream_->GetChar(); }
  void Unget(int c) {
    if (c >= 0) stream_->UngetChar(c);
  }
  // The token text is collected in place with a length of its own, so that
  // long tokens grow the buffer by doubling; FinishText sets the String's
  // length and terminator.
  void ClearText();
  void Append(std::uint32_t unit);
  void FinishText();

  InputStream* stream_;
  int kind_;
  String text_;
  int isReal_;
  std::int32_t int_;
  double real_;
  bool utf16_;
  bool outOfRange_;
  std::int32_t numberLength_;  // characters of the number read so far
  std::int32_t textLength_;  // units collected so far
  std::int32_t textLimit_;   // most units kept for this token
};
