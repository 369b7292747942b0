// The font database "fonts.dsc": one PDF dictionary from font names to entries
// (file name, family name, key words, style numbers) that chooses a substitute
// font file for a request's name, by exact key first, else by the best score
// of style features and key words.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/string.h"

class FontRequest;
class InputStream;
class PdfDict;
class PdfName;

class FontDatabase {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Score parts.
  static constexpr int kScoreMonospace = 128;
  static constexpr int kScoreKeyword = 64;
  static constexpr int kScoreItalic = 0x20;
  static constexpr int kScoreBold = 0x10;
  static constexpr int kScoreSerif = 8;
  static constexpr std::int32_t kFileBuffer = 4096;

  FontDatabase() = default;
  FontDatabase(const FontDatabase&) = delete;
  FontDatabase& operator=(const FontDatabase&) = delete;
  ~FontDatabase();

  // Reads directory + "fonts.dsc" once; later calls do nothing, also after a
  // missing or damaged file.
  void Load(const String& fontsDirectory);
  bool IsLoaded() const { return loaded_ != 0; }
  bool HasDatabase() const { return database_ != nullptr; }
  const String& Directory() const { return directory_; }

  // An open buffered stream on the chosen font file (the caller owns it and
  // checks that it opened), or null. On success the chosen entry's name is
  // appended to the description.
  InputStream* Lookup(const FontRequest& request, String& description);
  InputStream* LookupName(const String& requestName, String& description);

  // What the choice came to, for the lookup and for tests.
  struct Choice {
    PdfName* key = nullptr;  // borrowed from the database
    PdfDict* entry = nullptr;
    int score = 0;
    int keywords = 0;
    bool exact = false;
    // Other entries that reached the same score and key-word count as the
    // chosen one (the first of them in the dictionary's order wins).
    int ties = 0;
  };
  // Chooses an entry for the name (lower-cased here) in strict mode or not;
  // false when none scored.
  bool Choose(const String& requestName, bool strict, Choice* out);

 private:
  String directory_;
  PdfDict* database_ = nullptr;
  std::int16_t loaded_ = 0;
};

// The program's one database, loaded when the Type 1 engine first needs a
// substitute.
extern FontDatabase TheFontDatabase;
