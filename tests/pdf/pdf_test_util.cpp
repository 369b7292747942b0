#include "tests/pdf/pdf_test_util.h"

#include <cstdio>

#include "pdf/pdf_object.h"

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

std::string Syntax(const PdfObject* o) {
  return o == nullptr ? "<none>" : Take(o->ToSyntax(nullptr));
}

std::string TextOf(const PdfObject* o) { return o == nullptr ? "<none>" : Take(o->ToText()); }

String Str(const std::string& bytes) {
  String s;
  for (unsigned char c : bytes) s.AppendChar(c);
  return s;
}

}  // namespace pdftest
