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
  if (in.operands.Count() >= ContentRunner::kMaxOperands) {
    warnings::Report(WarningCode::kContentOperand, "too many operands without an operator dropped");
    in.operands.Clear();
  }
  in.operands.Push(object);
}

}  // namespace

int ContentRunner::StepPage(ContentInterpreter& in) {
  if (active == 0) return 2;
  for (;;) {
    bool end = false;
    if (!NextEntry(&end)) {
      finished = -1;
      in.operands.Clear();
      return 2;
    }
    finished = 0;
    PdfObject* entry = parser->ObjectAt(0);
    PdfObject* resolved = entry->Resolve();
    if (resolved == nullptr || resolved->Type() != kPdfTypeKeyword) {
      PushOperand(in, entry);
      parser->DropObjects(1);
      continue;
    }
    const PdfKeyword& keyword = *static_cast<const PdfKeyword*>(resolved);
    const int code = OperatorCodeOf(keyword);
    OperatorHandler handler = in.table != nullptr ? in.table->Get(code) : nullptr;
    if (handler == nullptr && code != kOpNone && in.state == kStatePathObject) {
      // An operator that cannot continue a path ends it unpainted and runs
      // in the state the path began in.
      in.AbandonPath();
      handler = in.table != nullptr ? in.table->Get(code) : nullptr;
    }
    int status = 1;
    if (handler != nullptr) status = handler(in);
    parser->DropObjects(1);
    if (handler == nullptr || in.state != kStateInlineImage) in.operands.Clear();
    return status;
  }
}

int ContentRunner::Step(ContentInterpreter& in) {
  if (active == 0) return 2;
  bool end = false;
  if (!NextEntry(&end)) {
    finished = -1;
    return 2;
  }
  finished = 0;
  PdfObject* entry = parser->ObjectAt(0);
  PdfObject* resolved = entry->Resolve();
  if (resolved != nullptr && resolved->Type() == kPdfTypeKeyword) {
    const int code = OperatorCodeOf(*static_cast<const PdfKeyword*>(resolved));
    OperatorHandler handler = in.table != nullptr ? in.table->Get(code) : nullptr;
    if (handler != nullptr) {
      const int status = handler(in);
      parser->DropObjects(1);
      return status;
    }
  }
  PushOperand(in, entry);
  parser->DropObjects(1);
  return 1;
}

int ContentRunner::RunToEnd(ContentInterpreter& in) {
  while (Step(in) != 2) {
  }
  return 2;
}

void ContentRunner::Rewind(InputStream* stream) {
  if (active == 0 || parser == nullptr || parser->Tokenizer() == nullptr) return;
  finished = 0;
  parser->Tokenizer()->SetStream(stream);
  parser->DropObjects(parser->ObjectCount());
}
