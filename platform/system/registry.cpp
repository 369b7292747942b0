// The registry functions over the hive file. Every call reads the file again
// (it is small), so values written by another running copy are seen at once;
// every change is written back before the call answers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/system/registry_store.h"
#include "platform/system/system_state.h"
#include "platform/win_path.h"
#include "platform/win_registry.h"

namespace {

using registry_store::Fold;
using registry_store::Hive;

// Both limits count UTF-16 units, without a terminator.
constexpr std::size_t kMaxKeyPartUnits = 255;
constexpr std::size_t kMaxValueNameUnits = 16383;

// Handles of open keys are numbers counted up from here and never reused, so a
// closed handle stays invalid for good.
constexpr std::uintptr_t kFirstKeyHandle = 0x10000;

// One per process. The mutex guards all the fields and is held through a whole call, file access
// included, so threads do not interleave their read, change and write.
struct RegistryState {
  std::recursive_mutex lock;
  // Paths (below HKEY_CURRENT_USER) of the open keys, by handle.
  std::map<std::uintptr_t, std::u16string> open;
  // Goes up by 4 for each opened key and is not set back, even when all keys are closed.
  std::uintptr_t nextHandle = kFirstKeyHandle;
  // The hive of a process that has no place for the file.
  Hive memoryHive;
};

// Left alive at exit, so registry calls from static destructors still find it.
RegistryState& State() {
  static auto* state = new RegistryState;
  return *state;
}

// ERROR_SUCCESS and the hive, or why the file cannot be read; then nothing may
// be written either.
DWORD LoadHive(RegistryState& state, const std::string& file, Hive* hive) {
  // Callers get a copy even of the memory hive, so a change that fails half way leaves the kept
  // one as it was.
  if (!file.empty()) return registry_store::Load(file, hive);
  *hive = state.memoryHive;
  return ERROR_SUCCESS;
}

// The counterpart of LoadHive. The file must be the same string that was loaded, since an empty
// one selects the memory hive.
DWORD SaveHive(RegistryState& state, const std::string& file, const Hive& hive) {
  if (file.empty()) {
    state.memoryHive = hive;
    return ERROR_SUCCESS;
  }
  return registry_store::Save(file, hive);
}

// The path of an open key; false for a handle that is neither the user's hive
// nor a live key below it.
bool KeyPath(RegistryState& state, HKEY key, std::u16string* path) {
  // The user's hive needs no opening and has the empty path; any other handle must be in the
  // table.
  if (key == HKEY_CURRENT_USER) {
    path->clear();
    return true;
  }
  auto it = state.open.find(reinterpret_cast<std::uintptr_t>(key));
  if (it == state.open.end()) return false;
  *path = it->second;
  return true;
}

// Null and "" give the same empty text, which as a value name means the key's unnamed value and as
// a sub-key the key itself.
std::u16string Text(LPCWSTR s) {
  if (s == nullptr) return std::u16string();
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return std::u16string(s, n);
}

// The full path of a sub-key below a key; an error code when the name is bad.
DWORD JoinPath(const std::u16string& base, LPCWSTR subKey, std::u16string* out) {
  const std::u16string sub = Text(subKey);
  // Only a leading separator is an error. Doubled and trailing ones make empty parts, which are
  // skipped below, so "a\\b\" under "x" becomes "x\a\b".
  if (!sub.empty() && sub.front() == '\\') return ERROR_BAD_PATHNAME;
  std::u16string path = base;
  std::size_t start = 0;
  // The last part ends at the size, which moves the start one past it and ends the loop; an empty
  // name makes one pass and adds nothing.
  while (start <= sub.size()) {
    std::size_t end = sub.find('\\', start);
    if (end == std::u16string::npos) end = sub.size();
    const std::u16string part = sub.substr(start, end - start);
    // The output is written only after all parts pass, so a bad name leaves it alone.
    if (part.size() > kMaxKeyPartUnits) return ERROR_INVALID_PARAMETER;
    if (!part.empty()) {
      if (!path.empty()) path.push_back('\\');
      path += part;
    }
    start = end + 1;
  }
  *out = path;
  return ERROR_SUCCESS;
}

// Shared by create and open. The order matters: the handle is resolved to a path, the file locked
// and read, a missing key added and saved, and only then a new handle given out, so a failed write
// leaves no open key behind.
LONG OpenOrCreate(HKEY key, LPCWSTR subKey, PHKEY result, LPDWORD disposition, bool create) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  RegistryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  std::u16string base;
  if (!KeyPath(state, key, &base)) return ERROR_INVALID_HANDLE;
  std::u16string path;
  if (DWORD error = JoinPath(base, subKey, &path); error != ERROR_SUCCESS) return LONG(error);

  const std::string file = registry_store::FilePath();
  // Held from before the read until return. Without it, another process could save between this
  // read and write, and its change would be lost.
  registry_store::FileLock fileLock(file);
  Hive hive;
  if (DWORD error = LoadHive(state, file, &hive); error != ERROR_SUCCESS) return LONG(error);
  // The user's hive itself is always there, even without a file.
  const bool existed = path.empty() || hive.keys.count(Fold(path)) != 0;
  if (!existed) {
    // Opening a missing key leaves the file as it is.
    if (!create) return ERROR_FILE_NOT_FOUND;
    registry_store::AddKeyWithParents(&hive, path);
    if (DWORD error = SaveHive(state, file, hive); error != ERROR_SUCCESS) return LONG(error);
  }
  const std::uintptr_t handle = state.nextHandle;
  state.nextHandle += 4;
  auto known = hive.keys.find(Fold(path));
  // The spelling already in the hive wins over the caller's. The lookup can miss for the hive's
  // root when nothing has been stored yet, and then the empty path is used.
  state.open[handle] = known != hive.keys.end() ? known->second.path : path;
  *result = reinterpret_cast<HKEY>(handle);
  if (disposition != nullptr)
    *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return ERROR_SUCCESS;
}

// These two types hold UTF-16 text, for which this code looks after the terminator.
bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

}  // namespace

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                     REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                     LPDWORD disposition) {
  // The class, options, access and security arguments are not used, so a key opened for reading
  // can also be written.
  return OpenOrCreate(key, subKey, result, disposition, true);
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  // Without a place for the disposition, since a missing key is an error here.
  return OpenOrCreate(key, subKey, result, nullptr, false);
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  RegistryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  // A second close of the same handle finds nothing to erase and fails.
  if (state.open.erase(reinterpret_cast<std::uintptr_t>(key)) == 0) return ERROR_INVALID_HANDLE;
  return ERROR_SUCCESS;
}

// Callers may ask twice: first with null data to learn the size, then with a buffer. Type and size
// are reported even when the buffer is too small.
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
  if (reserved != nullptr || (data != nullptr && dataSize == nullptr))
    return ERROR_INVALID_PARAMETER;
  RegistryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  std::u16string path;
  if (!KeyPath(state, key, &path)) return ERROR_INVALID_HANDLE;
  Hive hive;
  // Needs no file lock, because a save renames a finished file into place: the read sees the old
  // hive or the new one, not a mixture.
  if (DWORD error = LoadHive(state, registry_store::FilePath(), &hive); error != ERROR_SUCCESS)
    return LONG(error);
  auto k = hive.keys.find(Fold(path));
  // An open handle does not promise that the key is still in the file, as another process may have
  // rewritten it. A missing key then answers like a missing value.
  if (k == hive.keys.end()) return ERROR_FILE_NOT_FOUND;
  auto v = k->second.values.find(Fold(Text(valueName)));
  if (v == k->second.values.end()) return ERROR_FILE_NOT_FOUND;
  const registry_store::Value& value = v->second;
  if (type != nullptr) *type = value.type;
  const auto size = static_cast<DWORD>(value.data.size());
  if (data == nullptr) {
    if (dataSize != nullptr) *dataSize = size;
    return ERROR_SUCCESS;
  }
  // The size pointer cannot be null here, as data without it was refused at the top.
  if (*dataSize < size) {
    // Never leave a caller's text buffer holding a cut or stale text.
    if (IsTextType(value.type) && *dataSize >= 2) data[0] = data[1] = 0;
    *dataSize = size;
    return ERROR_MORE_DATA;
  }
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (size != 0) std::memcpy(data, value.data.data(), size);
  *dataSize = size;
  return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataSize) {
  if (data == nullptr && dataSize != 0) return ERROR_INVALID_PARAMETER;
  if (dataSize > registry_store::kMaxValueBytes) return ERROR_INVALID_PARAMETER;
  // The file parser refuses the same mismatches, so such a value, if saved, would be lost at the
  // next read.
  if ((type == REG_DWORD && dataSize != 4) || (type == REG_QWORD && dataSize != 8))
    return ERROR_INVALID_PARAMETER;
  const std::u16string name = Text(valueName);
  if (name.size() > kMaxValueNameUnits) return ERROR_INVALID_PARAMETER;

  registry_store::Value value;
  value.name = name;
  value.type = type;
  // Bytes are counted in pairs, so an odd last byte is dropped. "ab" with two terminators comes in
  // as 8 bytes, or 4 units; these shrink to 2, and one terminator makes 6 bytes stored.
  if (IsTextType(type)) {
    // Exactly one terminator, whatever the caller counted.
    DWORD units = dataSize / 2;
    while (units > 0 && data[2 * (units - 1)] == 0 && data[2 * (units - 1) + 1] == 0) --units;
    value.data.assign(data, data + std::size_t(units) * 2);
    value.data.push_back(0);
    value.data.push_back(0);
  } else if (dataSize != 0) {
    value.data.assign(data, data + dataSize);
  }

  RegistryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  std::u16string path;
  if (!KeyPath(state, key, &path)) return ERROR_INVALID_HANDLE;
  const std::string file = registry_store::FilePath();
  registry_store::FileLock fileLock(file);
  Hive hive;
  if (DWORD error = LoadHive(state, file, &hive); error != ERROR_SUCCESS) return LONG(error);
  // The key may have gone from the file since it was opened; it is made again with its parents, so
  // the lookup below finds an entry with its path filled in.
  registry_store::AddKeyWithParents(&hive, path);
  auto& values = hive.keys[Fold(path)].values;
  auto existing = values.find(Fold(name));
  // Overwriting keeps the first spelling: after "Width", setting "WIDTH" changes the value and
  // leaves the name.
  if (existing != values.end()) value.name = existing->second.name;
  values[Fold(name)] = std::move(value);
  return LONG(SaveHive(state, file, hive));
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  RegistryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  std::u16string path;
  if (!KeyPath(state, key, &path)) return ERROR_INVALID_HANDLE;
  const std::string file = registry_store::FilePath();
  registry_store::FileLock fileLock(file);
  Hive hive;
  if (DWORD error = LoadHive(state, file, &hive); error != ERROR_SUCCESS) return LONG(error);
  auto k = hive.keys.find(Fold(path));
  // A missing key or value returns before the save, so the file is not rewritten for nothing.
  if (k == hive.keys.end() || k->second.values.erase(Fold(Text(valueName))) == 0)
    return ERROR_FILE_NOT_FOUND;
  return LONG(SaveHive(state, file, hive));
}

DWORD RegGetHiveFileW(DWORD units, LPWSTR buffer) {
  const std::string file = registry_store::FilePath();
  if (file.empty()) return 0;
  std::u16string path;
  utf::PathFromNative(file, &path);
  // Too small a buffer answers the units needed with the terminator, a filled one the length
  // without it. For a path of 20 units that is 21 against 20, so with a buffer, an answer below
  // its size means success.
  if (buffer == nullptr || units < path.size() + 1) return static_cast<DWORD>(path.size() + 1);
  std::memcpy(buffer, path.data(), path.size() * sizeof(char16_t));
  buffer[path.size()] = 0;
  return static_cast<DWORD>(path.size());
}

DWORD GetRegistryFolderW(DWORD bufferLength, LPWSTR buffer) {
  const std::string file = registry_store::FilePath();
  const std::size_t slash = file.rfind('/');
  // An override may be a bare file name, which has no folder to report.
  if (file.empty() || slash == std::string::npos) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  // For a file directly under the root, cutting at the slash would leave nothing.
  const std::string folder = slash == 0 ? std::string("/") : file.substr(0, slash);
  char16_t* wide = WinPathFromNative(folder.c_str());
  if (wide == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  DWORD length = 0;
  while (wide[length] != 0) ++length;
  // The length excludes the terminator, so an equal buffer is one unit short: a folder of 9 units
  // needs 10.
  if (buffer == nullptr || bufferLength <= length) {
    std::free(wide);
    return length + 1;
  }
  std::memcpy(buffer, wide, (length + 1) * sizeof(char16_t));
  std::free(wide);
  SetLastError(ERROR_SUCCESS);
  return length;
}

namespace platform_system {

// Forgets the open handles and the memory hive but leaves a hive file alone. The handle counter
// goes on, so an old handle cannot match a key opened later.
void CloseAllRegistryKeys() {
  RegistryState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  state.open.clear();
  state.memoryHive = Hive();
}

}  // namespace platform_system
