/*
 * Chooses disk paths for embedded TrueType fonts and tracks each path's use count and whether its
 * file was created here. OpenForFont joins the configured or temporary directory to a name derived
 * from the face, trying numbered variants until one is in use already or can be created. AddUse
 * and RemoveUse then move the count, and DeleteCreatedFile removes the file; the destructor
 * deletes files still marked as created.
 */
#include "fonts/embedded_font_files.h"

#include "foundation/file_stream.h"
#include "foundation/os_file.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"
#include "platform/win_file.h"

namespace {

// Trivially destructible, so that it can be read at any point of the exit.
int gLiveTables = 0;

// Dots, slashes, backslashes and colons are not kept, so a face name cannot add a path step or an
// extension of its own.
bool IsKeptUnit(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
         (unit >= u'0' && unit <= u'9') || unit == u'-' || unit == u'_' || unit == u'+' ||
         unit == u',';
}

// FNV-1a over the units, low byte first.
std::uint32_t NameHash(const String& name) {
  std::uint32_t h = 2166136261u;
  for (std::int32_t i = 0; i < name.CharCount(); ++i) {
    const char16_t unit = name[i];
    h = (h ^ (unit & 0xFFu)) * 16777619u;
    h = (h ^ (unit >> 8)) * 16777619u;
  }
  return h;
}

}  // namespace

EmbeddedFontFileTable::EmbeddedFontFileTable() : map_(EmbeddedFontFile{0, 0}, 64, 64, 0.75) {
  ++gLiveTables;
}

EmbeddedFontFileTable::~EmbeddedFontFileTable() {
  // Files are deleted in a first pass that leaves the map unchanged. The second pass removes
  // entries, so it starts again from First() each time instead of stepping a cursor over a changed
  // map.
  HashMapCursor<Map> cursor(map_);
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    if (cursor.Value().created != 0) DeleteFileW(cursor.Key()->Text());
  }
  // The keys are the table's own copies.
  for (int more = cursor.First(); more != 0; more = cursor.First()) {
    const String* key = cursor.Key();
    // The entry leaves the map before its key is deleted, because the removal looks it up through
    // that key.
    map_.Remove(key);
    delete key;
  }
  --gLiveTables;
}

int EmbeddedFontFileTable::LiveTables() { return gLiveTables; }

std::int32_t EmbeddedFontFileTable::UseCount(const String& path) const {
  return map_.Get(&path).useCount;
}

int EmbeddedFontFileTable::Created(const String& path) const {
  return map_.Get(&path).created != 0 ? -1 : 0;
}

EmbeddedFontFileTable::Map::Node* EmbeddedFontFileTable::Enter(const String& path) {
  if (Map::Node* node = map_.Find(&path)) return node;
  auto* key = new String(path);
  // The length comparison catches a copy that did not receive the whole text; such a key would
  // stand for another path.
  if (key == nullptr || key->Length() != path.Length() ||
      map_.Put(key, EmbeddedFontFile{0, 0}) == 0) {
    delete key;
    return nullptr;
  }
  return map_.Find(key);
}

std::int32_t EmbeddedFontFileTable::AddUse(const String& path) {
  Map::Node* node = Enter(path);
  if (node == nullptr) return 0;
  return ++node->value.useCount;
}

std::int32_t EmbeddedFontFileTable::RemoveUse(const String& path) {
  Map::Node* node = map_.Find(&path);
  if (node == nullptr) return 0;
  if (node->value.useCount > 0) --node->value.useCount;
  return node->value.useCount;
}

int EmbeddedFontFileTable::DeleteCreatedFile(const String& path) {
  Map::Node* node = map_.Find(&path);
  if (node == nullptr || node->value.created == 0) return 0;
  // The mark is cleared whatever DeleteFileW answers, so the destructor does not try this path
  // again.
  node->value.created = 0;
  return DeleteFileW(path.Text()) ? -1 : 0;
}

int EmbeddedFontFileTable::OpenForFont(const String& faceName, String& path,
                                       FileOutputStream** out) {
  *out = nullptr;
  String directory;
  if (EmbeddedFontDirectory(directory) == 0) return kFailed;
  String name;
  String candidate;
  for (int attempt = 0; attempt < kEmbeddedFontNameAttempts; ++attempt) {
    EmbeddedFontFileName(faceName, attempt, name);
    ConcatStrings(candidate, directory, name);
    // A count of 1 or more means the face's file is installed, so it is shared. For "Arial" the
    // candidates run "Arial.ttf", "Arial~1.ttf", "Arial~2.ttf" and so on.
    if (UseCount(candidate) >= 1) {
      path.Assign(candidate);
      return kInstalled;
    }
    // Written but not installed (count 0): another font's, left alone.
    if (Created(candidate) != 0) continue;
    auto* stream = new FileOutputStream(candidate, kOsOpenWrite | kOsOpenCreate | kOsOpenExclusive);
    if (stream == nullptr) return kFailed;
    if (stream->Ok() == 0) {
      // The error is read before the stream is deleted, since that may call the system and
      // overwrite it. A name already taken moves on to the next attempt; other errors end the
      // search.
      const DWORD error = GetLastError();
      delete stream;
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return kFailed;
    }
    Map::Node* node = Enter(candidate);
    if (node == nullptr) {
      delete stream;
      DeleteFileW(candidate.Text());
      return kFailed;
    }
    // The use count is still 0 here. Until the caller adds a use, another call for the same face
    // passes over this file.
    node->value.created = -1;
    path.Assign(candidate);
    *out = stream;
    return kCreated;
  }
  return kFailed;
}

int EmbeddedFontDirectory(String& out) {
  GlobalSettings.GetText(SectionFontSystem, KeyDirToPlaceEmbeddedTT, out, EmptyString);
  if (!out.IsEmpty()) {
    const std::int32_t last = out.CharCount() - 1;
    // The setting may end in the handheld's '\'; the file system takes
    // only '/' as a separator (a backslash elsewhere is part of a name).
    if (out[last] == u'\\') {
      String directory;
      directory.AssignMid(out, 0, last);
      out.Assign(directory);
    }
    // A setting of "\" alone is empty by now and becomes "/"; "fonts\" becomes "fonts/".
    if (out.IsEmpty() || out[out.CharCount() - 1] != u'/') out.AppendChar(u'/');
    return -1;
  }
  char16_t buffer[1024];
  const DWORD length = GetTempPathW(sizeof buffer / sizeof buffer[0], buffer);
  // GetTempPathW answers the size it needs when the buffer is too small, so a length of 1024 or
  // more means no usable path.
  if (length == 0 || length >= sizeof buffer / sizeof buffer[0]) return 0;
  out.AssignWStr(buffer);
  return -1;
}

void EmbeddedFontFileName(const String& faceName, int attempt, String& out) {
  out.AssignWStr(u"");
  // "Arial,Bold" stays as it is, while "My Font" becomes "My_Font-" plus the hash, which keeps it
  // apart from a face really called "My_Font".
  bool changed = faceName.CharCount() > kEmbeddedFontNameMax;
  for (std::int32_t i = 0; i < faceName.CharCount() && i < kEmbeddedFontNameMax; ++i) {
    const char16_t unit = faceName[i];
    if (IsKeptUnit(unit)) {
      out.AppendChar(unit);
    } else {
      out.AppendChar(u'_');
      changed = true;
    }
  }
  if (out.IsEmpty()) {
    out.AssignWStr(u"font");
    changed = true;
  }
  if (changed) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    const std::uint32_t h = NameHash(faceName);
    out.AppendChar(u'-');
    for (int shift = 28; shift >= 0; shift -= 4) out.AppendChar(kHex[(h >> shift) & 0xF]);
  }
  if (attempt > 0) {
    String number;
    number.SetInt(attempt);
    // "~" is not a kept unit, so a numbered name cannot equal the first choice of another face.
    out.AppendChar(u'~');
    out.Append(number);
  }
  out.AppendWStr(u".ttf");
}
