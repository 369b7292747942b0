// Inside of the font service: the table of known faces and the open FreeType
// faces behind them. Nothing outside platform/font/ includes this header.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win_font.h"

namespace fontsvc {

// An open face. Fonts hold it by shared pointer, so removing a font file while
// a font still uses it leaves that font working.
struct FaceFile {
  FaceFile() = default;
  FaceFile(const FaceFile&) = delete;
  FaceFile& operator=(const FaceFile&) = delete;
  ~FaceFile();
  FT_Face face = nullptr;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // memory fonts
  FT_CharMap unicode = nullptr;
  FT_CharMap symbol = nullptr;
  FT_CharMap mac = nullptr;
  // Glyph of a character: the Unicode table; without a hit, a symbol table at
  // U+F000 + code and then the Mac table with the raw code. 0 when missing.
  FT_UInt GlyphIndex(char32_t c);

 private:
  FT_UInt LookUpGlyph(char32_t c);
  std::unordered_map<char32_t, FT_UInt> indices;  // answers given so far
};

enum class Origin : std::uint8_t { Configured, System, File, Memory };

struct FaceInfo {
  std::string path;  // empty for memory fonts
  long index = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  std::string family;  // as enumeration reports it (UTF-8)
  std::string key;     // normalised family for matching
  Origin origin = Origin::Configured;
  std::string installKey;  // the path or memory handle it was installed under
  int weight = FW_NORMAL;
  bool italic = false;
  bool sfnt = false;
  BYTE charset = ANSI_CHARSET;
  BYTE pitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
  // Font units; ascent and descent positive (the cell), as the face's own
  // tables give them.
  int unitsPerEm = 1000;
  int ascent = 800;
  int descent = 200;
  int lineGap = 0;
  int avgWidth = 0;
  int maxAdvance = 0;
  int underlinePosition = -100;
  int underlineThickness = 50;
  int strikeoutPosition = 250;
  int strikeoutSize = 50;
  WCHAR firstChar = 0x20;
  WCHAR lastChar = 0xFFFF;
  // For a bold face: whether its outlines are its regular sibling's (-1: not
  // yet looked at).
  int regularOutlines = -1;

  std::shared_ptr<FaceFile> Open();

 private:
  std::weak_ptr<FaceFile> open_;
};

using FacePtr = std::shared_ptr<FaceInfo>;

// Serialises the whole service: FreeType objects are not shared across threads.
std::mutex& ServiceLock();
FT_Library Library();

// Lower case, without blanks, hyphens and underscores.
std::string NormaliseName(const std::string& name);
std::string ToUtf8(const WCHAR* text, std::size_t maxUnits);
void ToUtf16(const std::string& text, WCHAR* out, std::size_t outUnits);

// Every known face (configured directories and fonts installed at run time).
const std::vector<FacePtr>& KnownFaces();
// The faces of a family by its name: installed names first, then the name
// mapping of well-known names, then the known faces, then the system's font
// configuration. Empty when no face carries the name.
std::vector<FacePtr> FamilyFaces(const std::string& name);
// The metric-compatible family a well-known name maps to, or null.
const char* const* MappedFamilies(const std::string& name);

// Reads the description of one face of an open FreeType face.
bool DescribeFace(FT_Face face, FaceInfo* info);

// Run-time installation.
int AddFile(const std::string& path, const std::string& installKey, const std::string& faceName,
            std::shared_ptr<const std::vector<std::uint8_t>> bytes);
bool RemoveInstalled(const std::string& installKey);

}  // namespace fontsvc
