/*
 * Feeds a content stream to the interpreter one operator at a time. StepPage takes entries from
 * the front of the parser's list through NextEntry, stacks operands and returns after the first
 * keyword it executes, so a caller repeats it until it answers false. Each entry is dropped once
 * handled.
 */
#include "content/interpreter/content_runner.h"

#include "content/interpreter/content_interpreter.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_parser.h"
#include "pdf/syntax/pdf_tokenizer.h"

ContentRunner::ContentRunner(PdfParser* p)
    : active(p != nullptr ? -1 : 0), finished(p != nullptr ? 0 : -1), parser(p) {}

bool ContentRunner::NextEntry(bool* end) {
  for (;;) {
    while (parser->ObjectCount() == 0) parser->Next();
    if (parser->ObjectAt(0) != nullptr) {
      *end = false;
      return true;
    }
    // An empty entry: the end of the data, or a token that begins no object.
    PdfTokenizer* tokenizer = parser->Tokenizer();
    const int kind = tokenizer != nullptr ? tokenizer->Kind() : kPdfTokenEnd;
    parser->DropObjects(1);
    if (kind == kPdfTokenEnd) {
      *end = true;
      return false;
    }
    warnings::Report(WarningCode::kContentSyntax, "stray token in content skipped");
  }
}

namespace {

void PushOperand(ContentInterpreter& in, PdfObject* object) {
  // The whole stack goes, not just the newest operand: with 65536 waiting, the next one clears
  // them and becomes the first of a new list.
  if (in.operands.Count() >= ContentRunner::kMaxOperands) {
    warnings::Report(WarningCode::kContentOperand, "too many operands without an operator dropped");
    in.operands.Clear();
  }
  in.operands.Push(object);
}

}  // namespace

bool ContentRunner::StepPage(ContentInterpreter& in) {
  if (active == 0) return false;
  for (;;) {
    bool end = false;
    if (!NextEntry(&end)) {
      finished = -1;
      in.operands.Clear();
      return false;
    }
    finished = 0;
    PdfObject* entry = parser->ObjectAt(0);
    PdfObject* resolved = entry->Resolve();
    // An entry that resolves to null counts as an operand, and operands are pushed unresolved.
    if (resolved == nullptr || resolved->Type() != kPdfTypeKeyword) {
      PushOperand(in, entry);
      parser->DropObjects(1);
      continue;
    }
    in.Execute(*static_cast<const PdfKeyword*>(resolved));
    parser->DropObjects(1);
    return true;
  }
}

void ContentRunner::Rewind(InputStream* stream) {
  if (active == 0 || parser == nullptr || parser->Tokenizer() == nullptr) return;
  finished = 0;
  parser->Tokenizer()->SetStream(stream);
  // Entries read ahead from the previous stream would otherwise run before the new one.
  parser->DropObjects(parser->ObjectCount());
}
