// fontconv: converts the URW base 35 faces into the viewer's compact outline
// format and writes the font database "fonts.dsc" naming them.
//
//   fontconv <output directory> <source directory>...
//
// Each face is looked for as <stem>.t1, <stem>.pfb or <stem>.otf in the
// source directories, in that order. Faces that are not found are left out
// of the database; with none at all an empty database is written (the viewer
// then draws text through its other engines).
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "tools/fontconv/compact_writer.h"
#include "tools/fontconv/font_table.h"

namespace {

bool Exists(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return f.good();
}

// The extension is the outer loop, so a .t1 in the last directory wins over a .pfb in the first.
// An empty string means that no directory has the face.
std::string FindFace(const std::vector<std::string>& dirs, const std::string& stem) {
  for (const char* ext : {".t1", ".pfb", ".otf"}) {
    for (const std::string& d : dirs) {
      std::string p = d + "/" + stem + ext;
      if (Exists(p)) return p;
    }
  }
  return "";
}

void Short(int v, std::vector<std::uint8_t>* out) {
  out->push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  out->push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// The face's own code to glyph-name table, when it has a custom one.
std::vector<std::pair<std::string, int>> BuiltInEncoding(FT_Face face) {
  std::vector<std::pair<std::string, int>> entries;
  // Selecting a charmap changes the face's current one, which FT_Get_Char_Index reads below. With
  // neither of the two the list stays empty and the file gets an entry count of 0.
  if (FT_Select_Charmap(face, FT_ENCODING_ADOBE_CUSTOM) != 0 &&
      FT_Select_Charmap(face, FT_ENCODING_ADOBE_STANDARD) != 0) {
    return entries;
  }
  // A glyph reached from two codes gets two entries. Codes stop at 255 because ConvertFace writes
  // them as one byte.
  for (int code = 0; code < 256; ++code) {
    FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    if (index == 0) continue;
    char name[128] = {0};
    if (FT_Get_Glyph_Name(face, index, name, sizeof(name)) != 0 || name[0] == 0) continue;
    if (std::string(name) == ".notdef") continue;
    entries.emplace_back(name, code);
  }
  return entries;
}

// Writes the byte 222, the encoding count and its entries, the glyph count, then the glyph
// records. Nothing is written to the target until the whole face has been read.
bool ConvertFace(FT_Library lib, const std::string& source, const SubstituteFace& spec,
                 const std::string& target) {
  FT_Face face = nullptr;
  if (FT_New_Face(lib, source.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "fontconv: cannot read %s\n", source.c_str());
    return false;
  }
  std::vector<std::uint8_t> out{222};
  std::vector<std::pair<std::string, int>> encoding;
  if (spec.ownEncoding) encoding = BuiltInEncoding(face);
  Short(static_cast<int>(encoding.size()), &out);
  for (auto& [name, code] : encoding) {
    out.push_back(static_cast<std::uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(static_cast<std::uint8_t>(code));
  }
  // Kept apart from `out` because the glyph count goes in front of the records and is known only
  // once unusable glyphs have been passed over.
  std::vector<std::uint8_t> records;
  int count = 0;
  std::set<std::string> seen;
  // The count is stored in two bytes, hence the stop at 65535.
  for (FT_Long i = 0; i < face->num_glyphs && count < 65535; ++i) {
    GlyphOutline g;
    if (!ReadGlyphOutline(face, static_cast<FT_UInt>(i), &g)) continue;
    if (g.name.empty() || g.name == ".notdef" || g.name.size() > 255) continue;
    // The first glyph of a name wins. The size test comes first, so a glyph with too many points
    // does not claim its name and a later one may still take it.
    if (g.points.size() > 65535 || !seen.insert(g.name).second) continue;
    WriteGlyphRecord(g, &records);
    ++count;
  }
  FT_Done_Face(face);
  Short(count, &out);
  out.insert(out.end(), records.begin(), records.end());
  std::ofstream f(target, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!f.good()) {
    std::fprintf(stderr, "fontconv: cannot write %s\n", target.c_str());
    return false;
  }
  return true;
}

// Bold sans gives " /isSerif 0 /isMonoSpace 0 /isBold 1 /isItalic 0"; its narrow counterpart is
// not generic and lacks the /isMonoSpace pair.
std::string Numbers(const SubstituteFace& s) {
  std::string t = " /isSerif " + std::to_string(s.serif);
  if (s.generic) t += " /isMonoSpace " + std::to_string(s.mono);
  t += " /isBold " + std::to_string(s.bold) + " /isItalic " + std::to_string(s.italic);
  return t;
}

// Repeats the list as a whole, not word by word: two words with a repeat of 4 give "narrow
// condensed narrow condensed" and so on, eight words. Style words follow once, each after a blank,
// which counts on at least one keyword before them.
std::string KeyWords(const SubstituteFace& s) {
  std::string t;
  for (int r = 0; r < s.repeat; ++r) {
    for (const char* w : s.keywords) {
      if (!t.empty()) t += ' ';
      t += w;
    }
  }
  for (const char* w : s.styleWords) {
    t += ' ';
    t += w;
  }
  return t;
}

// Every combination of the suffixes, in their order: bit i of the mask adds
// suffix i.
std::vector<std::string> SuffixCombinations(bool all) {
  const auto& sfx = StyleSuffixes();
  std::vector<std::string> out;
  // Six suffixes make 64 masks. Mask 0 yields the empty string, so the plain name is a key too,
  // and mask 5 yields "-serif-symbol". Without `all`, the masks holding either of two suffixes
  // drop out and 16 remain.
  for (unsigned mask = 0; mask < (1u << sfx.size()); ++mask) {
    std::string t;
    bool skip = false;
    for (std::size_t i = 0; i < sfx.size(); ++i) {
      if (!(mask & (1u << i))) continue;
      std::string s = sfx[i];
      if (!all && (s == "-all_cap" || s == "-smallcap")) skip = true;
      t += s;
    }
    if (!skip) out.push_back(t);
  }
  return out;
}

}  // namespace

// Exit status 2 is for wrong usage and 1 for FreeType not starting or the database not being
// written. Missing or unreadable faces are reported but still give 0.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fontconv <output directory> <source directory>...\n");
    return 2;
  }
  const std::string outDir = argv[1];
  std::vector<std::string> dirs(argv + 2, argv + argc);
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    std::fprintf(stderr, "fontconv: FreeType did not start\n");
    return 1;
  }
  std::string faces, aliases;
  int converted = 0;
  for (const SubstituteFace& spec : SubstituteFaces()) {
    std::string source = FindFace(dirs, spec.file);
    if (source.empty()) {
      std::fprintf(stderr, "fontconv: %s not found; left out\n", spec.file);
      continue;
    }
    const std::string fileName = std::string(spec.file) + ".cof";
    // The entries are added after a successful conversion, so the database does not name a face
    // whose conversion failed.
    if (!ConvertFace(lib, source, spec, outDir + "/" + fileName)) continue;
    ++converted;
    faces += "/" + std::string(spec.file) + " << /FileName (" + fileName + ")" + Numbers(spec) +
             " /KeyWords (" + KeyWords(spec) + ") >>\n";
    for (const char* name : spec.names) {
      // A standard 14 name becomes 64 aliases, another name 16; the Palatino roman face has two
      // names and so gets 32.
      for (const std::string& suffix : SuffixCombinations(spec.standard14)) {
        aliases +=
            "/" + std::string(name) + suffix + " << /FileName (" + fileName + ") /keyOnly 1 >>\n";
      }
    }
  }
  FT_Done_FreeType(lib);
  std::ofstream dsc(outDir + "/fonts.dsc", std::ios::trunc);
  dsc << "<<\n" << faces << aliases << ">>\n";
  if (!dsc.good()) {
    std::fprintf(stderr, "fontconv: cannot write %s/fonts.dsc\n", outDir.c_str());
    return 1;
  }
  if (converted == 0) std::fprintf(stderr, "fontconv: no substitute faces found\n");
  return 0;
}
