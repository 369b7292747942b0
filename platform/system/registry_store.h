// The hive file behind the registry functions: its text form, where it lives,
// and how it is read and replaced.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace registry_store {

struct Value {
  std::u16string name;  // as first written
  DWORD type = 0;
  std::vector<BYTE> data;  // text types end in one zero unit
};

struct Key {
  std::u16string path;  // below HKEY_CURRENT_USER, parts joined by '\', as first written
  std::map<std::u16string, Value> values;  // by folded name
};

// Keys by folded path; the user's hive root is the empty path.
struct Hive {
  std::map<std::u16string, Key> keys;
};

// Upper-cased copy for comparing names ignoring case.
std::u16string Fold(const std::u16string& name);

// Adds a key and every key above it that is missing.
void AddKeyWithParents(Hive* hive, const std::u16string& path);

// The largest value the file keeps, and the largest file read.
constexpr std::size_t kMaxValueBytes = 1u << 20;
constexpr std::size_t kMaxFileBytes = 16u << 20;

// The file's text for a hive, and a hive from a text: lines that cannot be read
// (garbage, bad escapes, a last line without its end) are skipped and counted.
// A line may end in CR LF (a file edited elsewhere); it is written back with LF.
std::string Serialize(const Hive& hive);
Hive Parse(const std::string& text, int* skippedLines = nullptr);

// Where the hive file lives: the path set for tests, else $LUMENO_REGISTRY,
// else $XDG_CONFIG_HOME/lumeno/registry, else $HOME/.config/lumeno/registry.
// "" when none can be found (the hive then lives in memory only).
std::string FilePath();
// Sets the file for tests; "" goes back to the environment's choice.
void SetFilePath(const std::string& path);

// Reads the hive file into *hive. A missing file is an empty hive and a
// damaged one gives what could be read: both ERROR_SUCCESS. A file that is
// there but cannot be read whole (no permission, no regular file, too large,
// a read error) answers its error code and leaves *hive empty: writing then
// would replace the user's settings with what little the program knows.
DWORD Load(const std::string& path, Hive* hive);
// Replaces the hive file atomically: a private temporary in the file's own
// folder, written, flushed and renamed over it; missing directories are made
// 0700. A symbolic link is followed, so its target is what gets replaced and
// the link stays. Answers an error code (ERROR_SUCCESS when stored).
DWORD Save(const std::string& path, const Hive& hive);
// The file a path names once its symbolic links are followed (the path itself
// when it is none).
std::string FollowLinks(const std::string& path);

// Holds the lock that keeps another running copy from writing the hive file
// between a read and the write that follows it.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace registry_store
