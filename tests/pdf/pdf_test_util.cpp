#include "tests/pdf/pdf_test_util.h"

#include <cstdio>

#include "pdf/syntax/pdf_object.h"

namespace pdftest {

std::string ShowUnits(const char16_t* units, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    unsigned u = units[i];
    if (u >= 0x20 && u < 0x7F && u != '\\') {
      out += static_cast<char>(u);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%X}", u);
      out += buf;
    }
  }
  return out;
}

std::string Show(const String& s) { return ShowUnits(s.Text(), s.CharCount()); }

std::string Take(String* s) {
  if (s == nullptr) return "<null>";
  std::string out = Show(*s);
  delete s;
  return out;
}

std::string Raw(String* s) {
  if (s == nullptr) return "<null>";
  std::string out;
  for (int i = 0; i < s->CharCount(); ++i) {
    unsigned u = (*s)[i];
    if (u < 0x100) {
      out += static_cast<char>(u);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%X}", u);
      out += buf;
    }
  }
  delete s;
  return out;
}

std::string Syntax(const PdfObject* o) {
  return o == nullptr ? "<none>" : Raw(o->ToSyntax(nullptr));
}

std::string TextOf(const PdfObject* o) { return o == nullptr ? "<none>" : Raw(o->ToText()); }

String Str(const std::string& bytes) {
  String s;
  for (unsigned char c : bytes) s.AppendChar(c);
  return s;
}

}  // namespace pdftest

namespace pdftest {

std::string BuildPdf(const std::vector<std::pair<int, std::string>>& objects,
                     const std::string& trailer) {
  std::string out = "%PDF-1.4\n";
  int highest = 0;
  // An offset of -1 marks a number for which no object was given.
  std::vector<long> offsets(1, -1);
  for (const auto& [n, body] : objects) {
    if (n >= static_cast<int>(offsets.size())) offsets.resize(n + 1, -1);
    offsets[n] = static_cast<long>(out.size());
    out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    if (n > highest) highest = n;
  }
  // Taken before the keyword is added, because startxref must point at the word xref itself.
  long xref = static_cast<long>(out.size());
  out += "xref\n0 " + std::to_string(highest + 1) + "\n";
  char row[32];
  for (int n = 0; n <= highest; ++n) {
    if (offsets[n] < 0) {
      // Gaps become free entries. Both row formats come to exactly 20 bytes, as readers find an
      // entry by multiplying.
      std::snprintf(row, sizeof row, "%010d %05d f\r\n", 0, n == 0 ? 65535 : 0);
    } else {
      std::snprintf(row, sizeof row, "%010ld %05d n\r\n", offsets[n], 0);
    }
    out += row;
  }
  out += "trailer\n<< /Size " + std::to_string(highest + 1) + " " + trailer + " >>\n";
  out += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace pdftest

#include "pdf/syntax/pdf_document_parser.h"
#include "pdf/syntax/pdf_parser.h"
#include "pdf/syntax/pdf_tokenizer.h"

namespace pdftest {

Obj ParsePlain(const std::string& text, int number, int generation) {
  MemoryStream stream(text);
  PdfTokenizer tokenizer(&stream);
  PdfParser parser(&tokenizer);
  parser.currentNumber_ = number;
  parser.currentGeneration_ = generation;
  return Obj(parser.ParseObject());
}

Obj ParseDocument(const std::string& text) {
  MemoryStream stream(text);
  PdfTokenizer tokenizer(&stream);
  PdfDocumentParser parser(nullptr, nullptr);
  parser.SetTokenizer(&tokenizer);
  PdfObject* o = parser.FirstObject();
  // The parser keeps its own reference, so the Obj needs another to outlive it.
  if (o != nullptr) o->AddRef();
  return Obj(o);
}

}  // namespace pdftest
