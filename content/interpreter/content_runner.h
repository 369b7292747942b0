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

  // One object (operand or operator): 2 at the end or when inactive, else the
  // handler's status, 1 for an operator without handler. Operands stay on the
  // stack after a handler, and an operator without handler is pushed.
  int Step(ContentInterpreter& interpreter);
  // Step until the end; 2.
  int RunToEnd(ContentInterpreter& interpreter);
  // One operator of a page, form or glyph: 2 at the end of the content or
  // when inactive; otherwise the handler's status, or 1 for an operator
  // without handler. A stray token (a closing bracket, a brace) is skipped.
  int StepPage(ContentInterpreter& interpreter);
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
