// The table of the TrueType font files written from fonts embedded in PDFs:
// path -> use count. The TrueType renderer enters a path when it installs the
// file and takes a use away when it goes; the last user uninstalls the font
// and deletes the file.
//
// The file names come from font names inside the PDF, so they are never used
// as they are: the name part is reduced to letters, digits and "-_+," (a hash
// of the whole name keeps names apart that reduce alike), files are only ever
// created new - never over an existing file and never through a link - and
// only files the table created are deleted. Unless "FontSystem" /
// "DirToPlaceEmbeddedTT" names a directory, the files go to the user's private
// temporary directory.
#pragma once

#include <cstdint>

#include "foundation/hash_map.h"
#include "foundation/string.h"

class FileOutputStream;

struct EmbeddedFontFile {
  std::int32_t useCount;
  std::int16_t created;  // -1 while a file this program created is there
};

class EmbeddedFontFileTable {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Results of OpenForFont.
  static constexpr int kFailed = 0;
  static constexpr int kInstalled = 1;  // a file in use already; nothing to write
  static constexpr int kCreated = -1;   // a new empty file, open for writing

  // Empty: 64 buckets (also the minimum), growth step 64, load factor 0.75.
  EmbeddedFontFileTable();
  EmbeddedFontFileTable(const EmbeddedFontFileTable&) = delete;
  EmbeddedFontFileTable& operator=(const EmbeddedFontFileTable&) = delete;
  // Deletes the files it created that are still there, then every key.
  ~EmbeddedFontFileTable();

  // The path's use count; 0 for a path the table does not hold.
  std::int32_t UseCount(const String& path) const;
  // One use more; a new entry is keyed by its own copy of the path. Answers
  // the new count, 0 when a new entry could not be made.
  std::int32_t AddUse(const String& path);
  // One use less (not below 0). Answers the count left; 0 also for a path the
  // table does not hold. The entry stays.
  std::int32_t RemoveUse(const String& path);
  // -1 while a file that this table created is at the path, else 0.
  int Created(const String& path) const;

  // Finds or makes the file of an embedded font called faceName. Answers
  // kInstalled with the path of the face's file when that is in use already;
  // kCreated with the path of a new empty file, created exclusively and open
  // for writing in *out (the caller writes, closes and deletes the stream),
  // whose entry has no use yet; kFailed when no file could be made. A name
  // taken by a file the table did not make is passed over for the next one.
  int OpenForFont(const String& faceName, String& path, FileOutputStream** out);

  // Deletes the file at the path when this table created it and it has not
  // been deleted since; -1 when deleted, else 0. Files it did not create are
  // never touched.
  int DeleteCreatedFile(const String& path);

  int Count() const { return map_.Count(); }

  // Tables alive now (the exit-order checks read it).
  static int LiveTables();

 private:
  using Map = StringHashMap<EmbeddedFontFile>;
  Map::Node* Enter(const String& path);

  Map map_;
};

// Attempts OpenForFont makes before it gives up on a face name.
constexpr int kEmbeddedFontNameAttempts = 64;
// Longest kept part of a face name in a file name, in units.
constexpr int kEmbeddedFontNameMax = 64;

// The directory of the files, ending in a separator: the text of "FontSystem"
// / "DirToPlaceEmbeddedTT" when it is set and not empty (a separator is added
// when it lacks one), else the user's private temporary directory. -1, or 0
// when there is none.
int EmbeddedFontDirectory(String& out);

// The file name for a face name, the attempt-th choice (0 first): the name
// with every unit other than ASCII letters, digits and "-_+," turned into "_",
// at most kEmbeddedFontNameMax units of it, then - when anything was changed or
// cut - "-" and eight hex digits of a hash of the whole name, "~attempt" for
// attempts after the first, and ".ttf". An empty name reads "font".
void EmbeddedFontFileName(const String& faceName, int attempt, String& out);

// The one table of the program.
extern EmbeddedFontFileTable EmbeddedTrueTypeFiles;
