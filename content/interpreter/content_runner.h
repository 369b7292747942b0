// Steps the objects a parser reads from a content stream into the
// interpreter: operands go onto the operand stack, an operator keyword runs
// its handler from the table of the interpreter's state. The runner owns
// nothing (its holder frees its memory without running a destructor).
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"

class ContentInterpreter;
class InputStream;
class PdfParser;

class ContentRunner {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Operands beyond this many without an operator are dropped.
  static constexpr int kMaxOperands = 65536;

  // With a parser: active, not finished; with none: inactive and finished.
  explicit ContentRunner(PdfParser* parser);

  // Reads the operands of the next operator and runs it: false at the end of
  // the content or when inactive. A stray token (a closing bracket, a brace)
  // is skipped.
  bool StepPage(ContentInterpreter& interpreter);
  // Prepares a new run over the stream.
  void Rewind(InputStream* stream);

  bool Active() const { return active != 0; }
  bool Finished() const { return finished != 0; }

  std::int16_t active;
  std::int16_t finished;
  PdfParser* parser;

 private:
  // The first entry of the parser's list, reading when it is empty; *end
  // when the entry stands for the end of the data (stray tokens are skipped
  // here).
  bool NextEntry(bool* end);
};
