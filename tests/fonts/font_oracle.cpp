/*
 * Runs a Python script over fontTools and the codecs module and parses its output into one Oracle
 * for the font tests to compare against. Each line is a kind and two words, which lets Load read
 * with plain stream extraction and sort entries by kind. A failed or short run leaves ok false and
 * the reason in error.
 */
#include "tests/fonts/font_oracle.h"

#include <sstream>

#include "tests/support/test_support.h"

namespace fontoracle {

namespace {

const char* const kScript = R"PY(
import codecs
from fontTools import agl
from fontTools.cffLib import cffStandardStrings
from fontTools.encodings.StandardEncoding import StandardEncoding
for sid, s in enumerate(cffStandardStrings):
    print('CFF', sid, s)
for name, values in agl.LEGACY_AGL2UV.items():
    print('AGL', name, '%x' % values[0])
for uv, name in agl.UV2AGL.items():
    print('UV', '%x' % uv, name)
legacy = {}
for name, values in agl.LEGACY_AGL2UV.items():
    for uv in values:
        legacy.setdefault(uv, []).append(name)
for uv, names in legacy.items():
    if uv not in agl.UV2AGL and len(names) == 1:
        print('UV', '%x' % uv, names[0])
for code, name in enumerate(StandardEncoding):
    print('STD', code, name)
for codec in ('cp1252', 'mac_roman'):
    for code in range(256):
        try:
            ch = bytes([code]).decode(codec)
            print(codec.upper(), code, '%x' % ord(ch))
        except UnicodeDecodeError:
            print(codec.upper(), code, '-')
print('END')
)PY";

Oracle Load() {
  Oracle o;
  o.cp1252.fill(-1);
  o.macRoman.fill(-1);
  std::string out;
  // The shell expands the variable within double quotes, so the script's own quotes need no
  // escaping; 2>&1 brings Python's error text into out.
  const std::string command = testsupport::Python() + " -c \"$LUMENO_FONT_ORACLE\" 2>&1";
  setenv("LUMENO_FONT_ORACLE", kScript, 1);
  const int status = testsupport::RunCommand(command, &out);
  // END is printed last, so without it the script stopped early.
  if (status != 0 || out.find("\nEND") == std::string::npos) {
    o.error = out.substr(0, 400);
    return o;
  }
  std::istringstream in(out);
  std::string kind;
  while (in >> kind) {
    if (kind == "END") break;
    std::string a, b;
    in >> a >> b;
    if (kind == "CFF") {
      o.cffStrings.push_back(b);
    } else if (kind == "AGL") {
      o.aglToUnicode[a] = unsigned(std::stoul(b, nullptr, 16));
    } else if (kind == "UV") {
      o.unicodeToAgl[unsigned(std::stoul(a, nullptr, 16))] = b;
    } else if (kind == "STD") {
      o.standardEncoding.at(std::stoul(a)) = b;
    } else if (kind == "CP1252" || kind == "MAC_ROMAN") {
      auto& table = kind == "CP1252" ? o.cp1252 : o.macRoman;
      table.at(std::stoul(a)) = b == "-" ? -1 : int(std::stoul(b, nullptr, 16));
    }
  }
  // 391 is the full set of CFF standard strings, SIDs 0 to 390.
  o.ok = o.cffStrings.size() == 391 && !o.aglToUnicode.empty() && !o.unicodeToAgl.empty();
  if (!o.ok) o.error = "incomplete oracle output";
  return o;
}

}  // namespace

// A failed run is kept as well: Python is not started again.
const Oracle& Get() {
  static const Oracle oracle = Load();
  return oracle;
}

std::string Text(const String& s) {
  std::string out;
  for (int i = 0; i < s.CharCount(); ++i) {
    char16_t u = s[i];
    if (u < 0x80) {
      out.push_back(char(u));
    } else {
      out += "\\u" + std::to_string(unsigned(u));
    }
  }
  return out;
}

std::string Text(const String* s) { return s != nullptr ? Text(*s) : std::string(); }

}  // namespace fontoracle
