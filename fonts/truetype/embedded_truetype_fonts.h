// The TrueType programs embedded in PDFs that are installed in the platform's
// font service while renderers use them. A program is installed without the
// bytes that follow its last table, and the bytes it keeps are taken from
// the budget of the document it came from until it is removed. A program is keyed by its content
// (length and MD5), never by its name: producers reuse subset tags, and two
// fonts whose names begin alike must not share one program. Each program is
// registered under a face name of its own made from that key, installed from
// memory once all of it was read, and removed when its last user goes.
#pragma once

#include <cstdint>

#include "foundation/hash_map.h"
#include "foundation/string.h"
#include "platform/win_types.h"

class PdfProgramBudget;
class PdfStream;
struct FontProgramDigest;

class EmbeddedTrueTypeFonts {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  EmbeddedTrueTypeFonts();
  EmbeddedTrueTypeFonts(const EmbeddedTrueTypeFonts&) = delete;
  EmbeddedTrueTypeFonts& operator=(const EmbeddedTrueTypeFonts&) = delete;
  // Forgets its keys; fonts still installed stay with the service until it
  // goes at exit.
  ~EmbeddedTrueTypeFonts();

  // One use more of the program: installed on its first use. faceName gets
  // the name it is registered under. False when the stream cannot be read
  // whole, does not match its digest, has no glyph outlines, does not fit in
  // its document's budget, or the service refuses it (each with a warning).
  bool Acquire(PdfStream* stream, const FontProgramDigest& digest, String& faceName);
  // One use more of a program that is installed now (a copy of a renderer
  // keeps it in use on its own). False when it is not.
  bool AddUse(const String& faceName);
  // One use less; the last use removes the program from the service. False
  // for a name the table does not hold.
  bool Release(const String& faceName);
  std::int32_t UseCount(const String& faceName) const;

  // Work done, for tests: programs installed and removed.
  std::int64_t Installs() const { return installs_; }
  std::int64_t Removals() const { return removals_; }

  // The face name of a program's content: "PdfTT" and 24 hex digits, well
  // within the platform's 32-unit face names.
  static void FaceNameOf(const FontProgramDigest& digest, String& out);

 private:
  struct Entry {
    std::int32_t uses = 0;
    HANDLE handle = nullptr;
    PdfProgramBudget* budget = nullptr;  // one reference while installed
    std::uint64_t taken = 0;             // the bytes taken from it
  };
  using Map = StringHashMap<Entry>;
  Map map_;
  std::int64_t installs_ = 0;
  std::int64_t removals_ = 0;
};

// The one table of the program (defined with the font globals, so that it
// outlives the font manager and its renderers).
extern EmbeddedTrueTypeFonts EmbeddedTrueTypePrograms;
