// The table of faces: the project's configured font directories, faces the
// system's font configuration knows by name, and fonts installed at run time.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <new>

#include "platform/font/font_internal.h"
#include "platform/win_font.h"
#include "platform/win_path.h"

namespace fontsvc {
namespace {

// Searched in this order; the Type 1 copy of the URW faces only stands in
// when the OpenType copy is missing.
const char* const kConfiguredDirs[] = {
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/truetype/liberation",
    "/usr/share/fonts/opentype/urw-base35",
    "/usr/share/fonts/truetype/dejavu",
};
const char kUrwType1Dir[] = "/usr/share/fonts/type1/urw-base35";
const char kUrwOpenTypeDir[] = "/usr/share/fonts/opentype/urw-base35";

// The user interface's face lies outside fontconfig's directories: only these
// files are taken from there, and only under their own name, so that page
// text never falls on them by style.
const char kWineFontDir[] = "/usr/share/wine/fonts";
const char* const kWineFaceFiles[] = {"tahoma.ttf", "tahomabd.ttf"};

// Well-known names and the faces with the same metrics, best first. The
// PostScript standard names take the URW cuts made for them; the Windows
// names take Liberation, made for those.
const char* const kSans[] = {"Liberation Sans", "Nimbus Sans", "DejaVu Sans", nullptr};
const char* const kSerif[] = {"Liberation Serif", "Nimbus Roman", "DejaVu Serif", nullptr};
const char* const kMono[] = {"Liberation Mono", "Nimbus Mono PS", "DejaVu Sans Mono", nullptr};
const char* const kNarrow[] = {"Liberation Sans Narrow", "Nimbus Sans Narrow", nullptr};
const char* const kPsSans[] = {"Nimbus Sans", "Liberation Sans", "DejaVu Sans", nullptr};
const char* const kPsSerif[] = {"Nimbus Roman", "Liberation Serif", "DejaVu Serif", nullptr};
const char* const kPsMono[] = {"Nimbus Mono PS", "Liberation Mono", "DejaVu Sans Mono", nullptr};
const char* const kPsNarrow[] = {"Nimbus Sans Narrow", "Liberation Sans Narrow", nullptr};
const char* const kSymbol[] = {"Standard Symbols PS", nullptr};
const char* const kDingbats[] = {"D050000L", nullptr};
// Tahoma's widths are nearest to Liberation Sans among the faces at hand.
const char* const kTahoma[] = {"Tahoma", "Liberation Sans", "DejaVu Sans", nullptr};

struct Mapping {
  const char* name;  // normalised
  const char* const* families;
};
const Mapping kMappings[] = {
    {"arial", kSans},
    {"helvetica", kPsSans},
    {"arialnarrow", kNarrow},
    {"helveticanarrow", kPsNarrow},
    {"timesnewroman", kSerif},
    {"times", kPsSerif},
    {"timesroman", kPsSerif},
    {"couriernew", kMono},
    {"courier", kPsMono},
    {"tahoma", kTahoma},
    {"symbol", kSymbol},
    {"zapfdingbats", kDingbats},
    {"itczapfdingbats", kDingbats},
    {"dingbats", kDingbats},
};

constexpr int kFsSelectionItalic = 1;
constexpr unsigned long kCodePageSymbol = 1ul << 31;
constexpr FT_UShort kNameFamily = 1;
constexpr FT_UShort kLangEnglishUs = 0x409;

// Never destroyed: fonts released by other objects' destructors at exit
// still find it.
std::vector<FacePtr>& Table() {
  static auto* table = new std::vector<FacePtr>;
  return *table;
}

// Faces that answer to their name only: enumerating every family does not
// list them, so loose matching by style never picks them.
std::vector<FacePtr>& NameOnlyTable() {
  static auto* table = new std::vector<FacePtr>;
  return *table;
}

bool g_scanned = false;

// A face opened only to be described reads the few tables it needs through
// pread: opening it by path maps the whole file, and unmapping it again is
// what made scanning the font directories cost.
unsigned long ReadAt(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                     unsigned long count) {
  const int fd = static_cast<int>(stream->descriptor.value);
  if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek: 0 is success
  unsigned long done = 0;
  while (done < count) {
    const ssize_t got = pread(fd, buffer + done, count - done, off_t(offset + done));
    if (got <= 0) break;
    done += static_cast<unsigned long>(got);
  }
  return done;
}

void CloseStream(FT_Stream stream) {
  close(static_cast<int>(stream->descriptor.value));
  delete stream;
}

FT_Error OpenFaceToDescribe(const std::string& path, long index, FT_Face* face) {
  *face = nullptr;
  if (!Library()) return FT_Err_Invalid_Library_Handle;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FT_Err_Cannot_Open_Resource;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    close(fd);
    return FT_Err_Cannot_Open_Resource;
  }
  auto* stream = new (std::nothrow) FT_StreamRec{};
  if (stream == nullptr) {
    close(fd);
    return FT_Err_Out_Of_Memory;
  }
  stream->size = static_cast<unsigned long>(st.st_size);
  stream->descriptor.value = fd;
  stream->read = ReadAt;
  stream->close = CloseStream;
  FT_Open_Args args = {};
  args.flags = FT_OPEN_STREAM;
  args.stream = stream;
  // FreeType closes the stream (CloseStream) with the face, or at once when
  // the face cannot be opened.
  return FT_Open_Face(Library(), &args, index, face);
}

BYTE FamilyFromClass(const TT_OS2* os2) {
  int cls = (os2->sFamilyClass >> 8) & 0xFF;
  switch (cls) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
      return FF_ROMAN;
    case 8:
      return FF_SWISS;
    case 10:
      return FF_SCRIPT;
    case 9:
    case 12:
      return FF_DECORATIVE;
    default:
      break;
  }
  // Panose: family kind, then the serif style of text faces.
  const FT_Byte* p = os2->panose;
  switch (p[0]) {
    case 2:
      if (p[1] >= 11 && p[1] <= 13) return FF_SWISS;
      if (p[1] >= 2 && p[1] <= 10) return FF_ROMAN;
      break;
    case 3:
      return FF_SCRIPT;
    case 4:
    case 5:
      return FF_DECORATIVE;
    default:
      break;
  }
  return FF_DONTCARE;
}

BYTE FamilyFromName(const std::string& key) {
  if (key.find("mono") != std::string::npos || key.find("courier") != std::string::npos)
    return FF_MODERN;
  if (key.find("sans") != std::string::npos || key.find("gothic") != std::string::npos)
    return FF_SWISS;
  if (key.find("serif") != std::string::npos || key.find("roman") != std::string::npos)
    return FF_ROMAN;
  return FF_DONTCARE;
}

// The family as the face's name table gives it for Windows (name 1), so that
// condensed and light cuts stay families of their own.
std::string WindowsFamily(FT_Face face) {
  FT_UInt n = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < n; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0) continue;
    if (name.platform_id != TT_PLATFORM_MICROSOFT || name.name_id != kNameFamily ||
        name.language_id != kLangEnglishUs || name.encoding_id != TT_MS_ID_UNICODE_CS)
      continue;
    std::string out;
    for (FT_UInt k = 0; k + 1 < name.string_len; k += 2) {
      unsigned c = (unsigned(name.string[k]) << 8) | name.string[k + 1];
      if (c >= 0x20 && c < 0x80) out.push_back(char(c));
    }
    if (!out.empty()) return out;
  }
  return face->family_name ? face->family_name : "";
}

void ScanDirectory(const char* dir, Origin origin) {
  DIR* d = opendir(dir);
  if (!d) return;
  std::vector<std::string> files;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    files.push_back(std::string(dir) + "/" + name);
  }
  closedir(d);
  // Directory order differs between machines; the table must not.
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) AddFile(f, "", "", nullptr);
  for (auto& face : Table())
    if (face->origin == Origin::File && face->installKey.empty()) face->origin = origin;
}

void EnsureScanned() {
  if (g_scanned) return;
  g_scanned = true;
  for (const char* dir : kConfiguredDirs) ScanDirectory(dir, Origin::Configured);
  if (DIR* d = opendir(kUrwOpenTypeDir)) {
    closedir(d);
  } else {
    ScanDirectory(kUrwType1Dir, Origin::Configured);
  }
  for (const char* file : kWineFaceFiles) {
    const std::string path = std::string(kWineFontDir) + "/" + file;
    FT_Face face = nullptr;
    if (OpenFaceToDescribe(path, 0, &face) != 0) continue;
    auto info = std::make_shared<FaceInfo>();
    info->path = path;
    info->origin = Origin::Configured;
    const bool ok = DescribeFace(face, info.get());
    FT_Done_Face(face);
    if (ok) NameOnlyTable().push_back(info);
  }
}

std::vector<FacePtr> KnownByKey(const std::string& key) {
  std::vector<FacePtr> out;
  for (const FacePtr& f : Table())
    if (f->key == key) out.push_back(f);
  if (out.empty())
    for (const FacePtr& f : NameOnlyTable())
      if (f->key == key) out.push_back(f);
  return out;
}

// Faces of a family that only the system's font configuration knows; they
// join the table so that the next request finds them at once.
std::vector<FacePtr> FromFontconfig(const std::string& family) {
  std::vector<FacePtr> out;
  // A configuration of our own, kept for the program's life.
  static FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return out;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return out;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  FcFontSet* set = objects ? FcFontList(config, pattern, objects) : nullptr;
  std::vector<std::pair<std::string, int>> files;
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      files.emplace_back(reinterpret_cast<const char*>(file), index);
    }
    FcFontSetDestroy(set);
  }
  if (objects) FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  std::sort(files.begin(), files.end());
  const std::string key = NormaliseName(family);
  for (const auto& [path, index] : files) {
    bool known = false;
    for (const FacePtr& f : Table()) known = known || (f->path == path && f->index == index);
    if (known) continue;
    FT_Face face = nullptr;
    if (OpenFaceToDescribe(path, index, &face) != 0) continue;
    auto info = std::make_shared<FaceInfo>();
    info->path = path;
    info->index = index;
    info->origin = Origin::System;
    bool ok = DescribeFace(face, info.get());
    FT_Done_Face(face);
    if (ok && info->key == key) Table().push_back(info);
  }
  return KnownByKey(key);
}

}  // namespace

FaceFile::~FaceFile() {
  if (face) FT_Done_Face(face);
}

FT_UInt FaceFile::GlyphIndex(char32_t c) {
  if (!face) return 0;
  // Every font made on this face asks for the same characters again.
  if (auto it = indices.find(c); it != indices.end()) return it->second;
  const FT_UInt g = LookUpGlyph(c);
  indices.emplace(c, g);
  return g;
}

FT_UInt FaceFile::LookUpGlyph(char32_t c) {
  if (unicode && FT_Set_Charmap(face, unicode) == 0) {
    FT_UInt g = FT_Get_Char_Index(face, c);
    if (g) return g;
  }
  if (symbol && FT_Set_Charmap(face, symbol) == 0) {
    FT_UInt g = c < 0x100 ? FT_Get_Char_Index(face, 0xF000 + c) : 0;
    if (!g) g = FT_Get_Char_Index(face, c);
    if (g) return g;
  }
  if (mac && FT_Set_Charmap(face, mac) == 0) {
    char32_t raw = (c >= 0xF000 && c <= 0xF0FF) ? c - 0xF000 : c;
    if (raw < 0x100) return FT_Get_Char_Index(face, raw);
  }
  // A program without any character table (subsets from documents): codes
  // are glyph indices.
  if (!unicode && !symbol && !mac && face->num_charmaps == 0 && c < 0x100 &&
      FT_Long(c) < face->num_glyphs)
    return FT_UInt(c);
  return 0;
}

namespace {

// The system faces opened last stay open: fonts are made, measured and
// dropped again many times while a page is drawn, and each new opening maps
// and parses the file anew. Installed faces are not kept, so that removing
// them frees their file and memory at once.
constexpr std::size_t kKeptFaces = 16;

void KeepOpen(const FaceInfo& info, const std::shared_ptr<FaceFile>& file) {
  if (info.origin != Origin::Configured && info.origin != Origin::System) return;
  static auto* kept = new std::vector<std::shared_ptr<FaceFile>>;
  auto it = std::find(kept->begin(), kept->end(), file);
  if (it != kept->end()) kept->erase(it);
  kept->insert(kept->begin(), file);
  if (kept->size() > kKeptFaces) kept->pop_back();
}

}  // namespace

std::shared_ptr<FaceFile> FaceInfo::Open() {
  if (auto f = open_.lock()) {
    KeepOpen(*this, f);
    return f;
  }
  auto file = std::make_shared<FaceFile>();
  FT_Error error;
  if (bytes) {
    file->bytes = bytes;
    error =
        FT_New_Memory_Face(Library(), bytes->data(), FT_Long(bytes->size()), index, &file->face);
  } else {
    error = FT_New_Face(Library(), path.c_str(), index, &file->face);
  }
  if (error) {
    file->face = nullptr;
    return nullptr;
  }
  for (int i = 0; i < file->face->num_charmaps; ++i) {
    FT_CharMap cm = file->face->charmaps[i];
    if (cm->encoding == FT_ENCODING_UNICODE && !file->unicode) file->unicode = cm;
    if (cm->encoding == FT_ENCODING_MS_SYMBOL && !file->symbol) file->symbol = cm;
    if (cm->platform_id == TT_PLATFORM_MACINTOSH && cm->encoding_id == TT_MAC_ID_ROMAN &&
        !file->mac)
      file->mac = cm;
  }
  // Type 1 faces carry their own encoding instead of a table.
  if (!file->unicode && !file->symbol && !file->mac && file->face->charmap)
    file->unicode = file->face->charmap;
  open_ = file;
  KeepOpen(*this, file);
  return file;
}

std::mutex& ServiceLock() {
  static std::mutex lock;
  return lock;
}

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

std::string NormaliseName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_') continue;
    out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

std::string ToUtf8(const WCHAR* text, std::size_t maxUnits) {
  std::string out;
  if (!text) return out;
  std::size_t n = 0;
  while (n < maxUnits && text[n]) ++n;
  utf::Utf16ToUtf8(std::u16string_view(text, n), &out);
  return out;
}

void ToUtf16(const std::string& text, WCHAR* out, std::size_t outUnits) {
  if (!out || outUnits == 0) return;
  std::u16string wide;
  utf::Utf8ToUtf16(text, &wide);
  std::size_t n = std::min(wide.size(), outUnits - 1);
  // A pair is never cut in half.
  if (n > 0 && n < wide.size() && wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF) --n;
  std::copy_n(wide.begin(), n, out);
  out[n] = 0;
}

bool DescribeFace(FT_Face face, FaceInfo* info) {
  if (!face || !(face->face_flags & FT_FACE_FLAG_SCALABLE) || face->units_per_EM == 0) return false;
  info->sfnt = (face->face_flags & FT_FACE_FLAG_SFNT) != 0;
  info->family = info->sfnt ? WindowsFamily(face) : (face->family_name ? face->family_name : "");
  // Subset programs from documents may carry no names; they are installed
  // under a name of the caller's.
  if (info->family.empty()) info->family = "Unnamed";
  info->key = NormaliseName(info->family);
  info->unitsPerEm = face->units_per_EM;
  info->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  info->weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
  info->ascent = face->ascender;
  info->descent = -face->descender;
  info->lineGap = std::max(0, face->height - face->ascender + face->descender);
  info->maxAdvance = face->max_advance_width;
  info->underlinePosition = face->underline_position;
  info->underlineThickness = std::max<int>(1, face->underline_thickness);
  info->strikeoutPosition = face->units_per_EM / 4;
  info->strikeoutSize = info->underlineThickness;
  bool fixed = (face->face_flags & FT_FACE_FLAG_FIXED_WIDTH) != 0;
  BYTE family = FF_DONTCARE;
  bool unicode = false, symbol = false;
  for (int i = 0; i < face->num_charmaps; ++i) {
    unicode = unicode || face->charmaps[i]->encoding == FT_ENCODING_UNICODE;
    symbol = symbol || face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL;
  }
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->version != 0xFFFF) {
    if (os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) info->weight = os2->usWeightClass;
    info->italic = (os2->fsSelection & kFsSelectionItalic) != 0 || info->italic;
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      info->ascent = os2->usWinAscent;
      info->descent = os2->usWinDescent;
      info->lineGap = std::max(0, face->height - (os2->usWinAscent + os2->usWinDescent));
    }
    if (os2->xAvgCharWidth > 0) info->avgWidth = os2->xAvgCharWidth;
    if (os2->yStrikeoutSize > 0) {
      info->strikeoutPosition = os2->yStrikeoutPosition;
      info->strikeoutSize = os2->yStrikeoutSize;
    }
    info->firstChar = WCHAR(os2->usFirstCharIndex);
    info->lastChar = WCHAR(os2->usLastCharIndex);
    if (os2->ulCodePageRange1 & kCodePageSymbol) symbol = symbol || !unicode;
    family = FamilyFromClass(os2);
  }
  if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
    fixed = fixed || post->isFixedPitch != 0;
  if (family == FF_DONTCARE) family = FamilyFromName(info->key);
  if (fixed) family = FF_MODERN;
  info->charset =
      (symbol && !unicode) || info->key == "standardsymbolsps" || info->key == "d050000l"
          ? SYMBOL_CHARSET
          : ANSI_CHARSET;
  if (info->charset == SYMBOL_CHARSET && family == FF_DONTCARE) family = FF_DECORATIVE;
  info->pitchAndFamily = BYTE((fixed ? FIXED_PITCH : VARIABLE_PITCH) | family);
  if (info->avgWidth <= 0) info->avgWidth = info->maxAdvance / 2;
  if (info->ascent + info->descent <= 0) {
    info->ascent = face->units_per_EM * 4 / 5;
    info->descent = face->units_per_EM / 5;
  }
  return true;
}

const std::vector<FacePtr>& KnownFaces() {
  EnsureScanned();
  return Table();
}

const char* const* MappedFamilies(const std::string& name) {
  const std::string key = NormaliseName(name);
  for (const Mapping& m : kMappings)
    if (key == m.name) return m.families;
  return nullptr;
}

std::vector<FacePtr> FamilyFaces(const std::string& name) {
  EnsureScanned();
  const std::string key = NormaliseName(name);
  if (key.empty()) return {};
  // Installed fonts answer to their own name before any mapping.
  std::vector<FacePtr> out;
  for (const FacePtr& f : Table())
    if (f->key == key && (f->origin == Origin::Memory || f->origin == Origin::File))
      out.push_back(f);
  if (!out.empty()) return out;
  if (const char* const* families = MappedFamilies(name)) {
    for (const char* const* fam = families; *fam; ++fam) {
      out = KnownByKey(NormaliseName(*fam));
      if (out.empty()) out = FromFontconfig(*fam);
      if (!out.empty()) return out;
    }
  }
  out = KnownByKey(key);
  if (!out.empty()) return out;
  return FromFontconfig(name);
}

int AddFile(const std::string& path, const std::string& installKey, const std::string& faceName,
            std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
  FT_Library lib = Library();
  if (!lib) return 0;
  int added = 0;
  long count = 1;
  for (long index = 0; index < count; ++index) {
    FT_Face face = nullptr;
    FT_Error error =
        bytes ? FT_New_Memory_Face(lib, bytes->data(), FT_Long(bytes->size()), index, &face)
              : OpenFaceToDescribe(path, index, &face);
    if (error) break;
    count = std::min<long>(face->num_faces, 64);
    auto info = std::make_shared<FaceInfo>();
    info->path = path;
    info->index = index;
    info->bytes = bytes;
    info->origin = bytes ? Origin::Memory : Origin::File;
    info->installKey = installKey;
    bool ok = DescribeFace(face, info.get());
    FT_Done_Face(face);
    if (!ok) continue;
    if (!faceName.empty()) {
      info->family = faceName;
      info->key = NormaliseName(faceName);
    }
    Table().push_back(info);
    ++added;
  }
  return added;
}

bool RemoveInstalled(const std::string& installKey) {
  auto& table = Table();
  auto it = std::find_if(table.begin(), table.end(),
                         [&](const FacePtr& f) { return f->installKey == installKey; });
  if (it == table.end()) return false;
  table.erase(std::remove_if(table.begin(), table.end(),
                             [&](const FacePtr& f) { return f->installKey == installKey; }),
              table.end());
  return true;
}

}  // namespace fontsvc
