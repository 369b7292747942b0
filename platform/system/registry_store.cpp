// The hive file. One entry a line, fields separated by tabs:
//   K <key path>
//   V <key path> <value name> <type> <data>
// Texts are UTF-8 with '\' escapes (\\ \t \n \r and \uXXXX for every other
// control unit and for lone surrogates); text values are stored as text
// without their terminator, every other type as lower-case hex bytes. Every
// line stands alone, so a damaged line loses only itself.
#include "platform/system/registry_store.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/win_crt.h"
#include "platform/win_path.h"
#include "platform/win_registry.h"

namespace registry_store {

namespace {

// Starts with '#', which makes the parser pass over it.
constexpr char kHeader[] = "# Lumeno settings: written by the program, one entry a line.\n";
// Stands before each key path in the file but not in memory. It must stay in upper case, because
// the parser compares it with folded text.
constexpr char kRootName[] = "HKEY_CURRENT_USER";

// Chooses between text and hex both when writing and when reading; the two sides must agree or
// stored data is misread.
bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// Writes exactly four digits, highest first, which is the width Unescape expects: unit 0x1F gives
// 001f.
void AppendUnitEscape(std::string* out, char16_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out->append("\\u");
  for (int shift = 12; shift >= 0; shift -= 4) out->push_back(kHex[(unit >> shift) & 0xF]);
}

// UTF-16 units (any, lone surrogates too) as escaped UTF-8.
void AppendEscaped(std::string* out, const char16_t* units, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = units[i];
    // Backslash starts an escape, tab parts the fields and newline ends the entry, so a raw one
    // inside a text would break the line's structure.
    if (c == '\\') {
      out->append("\\\\");
    } else if (c == '\t') {
      out->append("\\t");
    } else if (c == '\n') {
      out->append("\\n");
    } else if (c == '\r') {
      out->append("\\r");
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      AppendUnitEscape(out, c);
    } else {
      std::size_t next = i;
      char32_t cp = 0;
      if (utf::NextUtf16(std::u16string_view(units, n), &next, &cp)) {
        utf::AppendUtf8(out, cp);
        // The loop adds one itself. For a surrogate pair at 3 and 4, next is 5, so i becomes 4 and
        // the loop goes on at 5.
        i = next - 1;
      } else {
        AppendUnitEscape(out, c);  // a lone surrogate
      }
    }
  }
}

// Gives -1 for a non-digit. Upper case is read too, though the writer uses lower case.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Strict UTF-8 with escapes back to UTF-16; false for anything malformed.
bool Unescape(const std::string& field, std::u16string* out) {
  out->clear();
  const auto* s = reinterpret_cast<const unsigned char*>(field.data());
  const std::size_t n = field.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = s[i];
    if (b == '\\') {
      if (i + 1 >= n) return false;
      const char e = static_cast<char>(s[i + 1]);
      if (e == '\\') {
        out->push_back('\\');
      } else if (e == 't') {
        out->push_back('\t');
      } else if (e == 'n') {
        out->push_back('\n');
      } else if (e == 'r') {
        out->push_back('\r');
      } else if (e == 'u') {
        // An escape takes six bytes in all: the backslash, the 'u' and four digits.
        if (i + 6 > n) return false;
        unsigned value = 0;
        for (std::size_t k = i + 2; k < i + 6; ++k) {
          const int d = HexValue(static_cast<char>(s[k]));
          if (d < 0) return false;
          value = value * 16 + unsigned(d);
        }
        // Stored as it is, without a surrogate check, so a lone surrogate comes back just as it
        // was written.
        out->push_back(static_cast<char16_t>(value));
        i += 6;
        continue;
      } else {
        return false;
      }
      i += 2;
      continue;
    }
    if (b < 0x20 || b == 0x7F) return false;  // raw control bytes are never written
    if (b < 0x80) {
      out->push_back(b);
      ++i;
      continue;
    }
    char32_t c = 0;
    // This call moves i forward itself, past the whole sequence.
    if (!utf::NextUtf8(field, &i, &c)) return false;
    utf::AppendUtf16(out, c);
  }
  return true;
}

// Empty fields are kept and there is at least one field, so the first may be read without a check.
// A value with no name and no data still splits into five.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// "HKEY_CURRENT_USER\a\b" to "a\b"; false for another root or an empty part.
bool ParseKeyPath(const std::string& field, std::u16string* path) {
  std::u16string text;
  if (!Unescape(field, &text)) return false;
  const std::u16string root(kRootName, kRootName + sizeof(kRootName) - 1);
  // The root matches in any case. A match means the text is at least as long as the root, and with
  // equal length dealt with next, the unit behind the root exists when it is read.
  if (Fold(text.substr(0, root.size())) != root) return false;
  if (text.size() == root.size()) {
    path->clear();
    return true;
  }
  if (text[root.size()] != '\\') return false;
  *path = text.substr(root.size() + 1);
  // Empty parts are refused because AddKeyWithParents splits at each separator and would make keys
  // without a name.
  if (path->empty() || path->front() == '\\' || path->back() == '\\' ||
      path->find(u"\\\\") != std::u16string::npos)
    return false;
  return true;
}

bool ParseType(const std::string& field, DWORD* type) {
  // The largest type, 4294967295, has ten digits; no ten-digit number overflows 64 bits, so the
  // range can be tested after the loop.
  if (field.empty() || field.size() > 10) return false;
  std::uint64_t value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + unsigned(c - '0');
  }
  if (value > 0xFFFFFFFFull) return false;
  *type = static_cast<DWORD>(value);
  return true;
}

bool ParseData(DWORD type, const std::string& field, std::vector<BYTE>* data) {
  data->clear();
  if (IsTextType(type)) {
    std::u16string text;
    if (!Unescape(field, &text)) return false;
    // The file leaves the terminator off, so it is put back here before the units are split into
    // bytes, low byte first: 'A' becomes 41 00.
    text.push_back(0);
    data->resize(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
      (*data)[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
      (*data)[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
    }
  } else {
    // Two characters make one byte; an even count also keeps the second read of each pair inside
    // the field.
    if (field.size() % 2 != 0) return false;
    data->reserve(field.size() / 2);
    for (std::size_t i = 0; i < field.size(); i += 2) {
      const int hi = HexValue(field[i]);
      const int lo = HexValue(field[i + 1]);
      if (hi < 0 || lo < 0) return false;
      data->push_back(static_cast<BYTE>(hi * 16 + lo));
    }
    if ((type == REG_DWORD && data->size() != 4) || (type == REG_QWORD && data->size() != 8))
      return false;
  }
  return data->size() <= kMaxValueBytes;
}

// The reverse of ParseKeyPath. The separators are escaped along with the rest, so each shows
// doubled in the file, and the reader must unescape before it looks for them.
std::string KeyField(const std::u16string& path) {
  std::u16string full(kRootName, kRootName + sizeof(kRootName) - 1);
  if (!path.empty()) full.append(u"\\").append(path);
  std::string out;
  AppendEscaped(&out, full.data(), full.size());
  return out;
}

std::mutex& PathMutex() {
  static std::mutex m;
  return m;
}

// To be touched only with PathMutex held. Empty means that no override is set.
std::string& OverridePath() {
  static std::string path;
  return path;
}

// Serves the saving side, hence the general write error as the default; Load sorts its own errors.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    default:
      return ERROR_CANTWRITE;
  }
}

// A bare file name gives ".", so the result can be opened as a directory.
std::string DirectoryOf(const std::string& path) {
  const std::string_view folder = path_rule::Folder(path);
  return folder.empty() ? "." : std::string(folder);
}

// Makes the directory and any missing ones above it, each private to the user.
bool MakeDirectories(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::string parent = DirectoryOf(dir);
  // Parents come first, since mkdir makes one level. The recursion ends at a directory that exists
  // or at a path that is its own parent.
  if (parent != dir && !MakeDirectories(parent)) return false;
  // Another process may have made it since the check above, which is just as good.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return true;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // write may take less than it is offered, so each round goes on from what is done; an
    // interrupted call is repeated.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

}  // namespace

// Makes the lookup keys of both maps, so names match whatever their case. The original spelling is
// kept beside them, in the key's path and the value's name.
std::u16string Fold(const std::u16string& name) {
  std::u16string out(name);
  for (char16_t& c : out) c = towupper(c);
  return out;
}

// Walks upwards: "a\b", then "a", then the empty root. Keys already there keep their spelling and
// values, and after it each ancestor of the path has an entry.
void AddKeyWithParents(Hive* hive, const std::u16string& path) {
  std::u16string part = path;
  for (;;) {
    const std::u16string folded = Fold(part);
    if (hive->keys.count(folded) == 0) hive->keys[folded].path = part;
    if (part.empty()) return;
    const std::size_t end = part.rfind('\\');
    part = end == std::u16string::npos ? std::u16string() : part.substr(0, end);
  }
}

std::string Serialize(const Hive& hive) {
  std::string out(kHeader);
  for (const auto& [folded, key] : hive.keys) {
    const std::string keyField = KeyField(key.path);
    // Only a key without values needs its own line; for the others, reading a value line makes the
    // key and its parents again.
    if (key.values.empty()) {
      out.append("K\t").append(keyField).push_back('\n');
      continue;
    }
    for (const auto& [valueFolded, value] : key.values) {
      out.append("V\t").append(keyField).push_back('\t');
      AppendEscaped(&out, value.name.data(), value.name.size());
      out.push_back('\t');
      out.append(std::to_string(value.type)).push_back('\t');
      if (IsTextType(value.type)) {
        std::u16string text;
        // Joins the bytes low first, as ParseData splits them; a single byte left at the end is
        // passed over.
        for (std::size_t i = 0; i + 1 < value.data.size(); i += 2)
          text.push_back(static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8)));
        // Takes off one terminator, the one ParseData adds back. Zeros before it are kept as
        // escapes.
        if (!text.empty() && text.back() == 0) text.pop_back();
        AppendEscaped(&out, text.data(), text.size());
      } else {
        static constexpr char kHex[] = "0123456789abcdef";
        for (BYTE b : value.data) {
          out.push_back(kHex[b >> 4]);
          out.push_back(kHex[b & 0xF]);
        }
      }
      out.push_back('\n');
    }
  }
  return out;
}

// A line is taken whole or not at all: a value is built on the side and enters the hive once each
// field has passed.
Hive Parse(const std::string& text, int* skippedLines) {
  Hive hive;
  int skipped = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      // Even one that would parse is dropped, because a text cut from "abc" to "ab" looks
      // complete.
      ++skipped;  // a last line cut short
      break;
    }
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // A CR is never written raw (the file escapes it), so one before the LF
    // is a line end from another system.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = SplitTabs(line);
    std::u16string path;
    if (fields[0] == "K" && fields.size() == 2 && ParseKeyPath(fields[1], &path)) {
      AddKeyWithParents(&hive, path);
      continue;
    }
    Value value;
    // The type must be read before the data, as it decides how the data is decoded.
    if (fields[0] == "V" && fields.size() == 5 && ParseKeyPath(fields[1], &path) &&
        Unescape(fields[2], &value.name) && ParseType(fields[3], &value.type) &&
        ParseData(value.type, fields[4], &value.data)) {
      AddKeyWithParents(&hive, path);
      // When two lines name the same value, in whatever case, the later one wins.
      hive.keys[Fold(path)].values[Fold(value.name)] = std::move(value);
      continue;
    }
    ++skipped;
  }
  if (skippedLines != nullptr) *skippedLines = skipped;
  return hive;
}

// The first hit wins: the path set by SetFilePath, the program's own variable, the configuration
// folder, then the home folder. An empty result makes the registry functions keep the hive in
// memory.
std::string FilePath() {
  {
    std::lock_guard<std::mutex> guard(PathMutex());
    if (!OverridePath().empty()) return OverridePath();
  }
  const char* env = std::getenv("LUMENO_REGISTRY");
  // Taken as it stands, even when relative; the folders below must be absolute.
  if (env != nullptr && env[0] != 0) return env;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/lumeno/registry";
  const char* home = std::getenv("HOME");
  // Without a usable HOME, the user database names the home folder; it may have no entry for this
  // user.
  if (home == nullptr || home[0] != '/') {
    const passwd* entry = ::getpwuid(::getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/lumeno/registry";
  return "";
}

// An empty path removes the override and brings back the search through the environment.
void SetFilePath(const std::string& path) {
  std::lock_guard<std::mutex> guard(PathMutex());
  OverridePath() = path;
}

// The hive is empty after a failure, so a caller must stop at an error; saving that hive would
// wipe the settings.
DWORD Load(const std::string& path, Hive* hive) {
  *hive = Hive();
  // Without blocking: a pipe or device in the file's place must not hang the
  // program; only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // Nothing there yet (or a plain file where a folder should be, which the
    // first write reports) is an empty hive; anything else keeps its file.
    if (errno == ENOENT || errno == ENOTDIR) return ERROR_SUCCESS;
    return errno == EACCES || errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT;
  }
  struct stat st;
  // Asks about the open descriptor rather than the path, so the file tested is the one that is
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ERROR_FILE_INVALID;
  }
  std::string text;
  char chunk[65536];
  DWORD error = ERROR_SUCCESS;
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = ERROR_READ_FAULT;
    if (n <= 0) break;
    // Checked before appending, so the text stays within the limit even if the file grows during
    // the read.
    if (text.size() + std::size_t(n) > kMaxFileBytes) {
      error = ERROR_FILE_TOO_LARGE;
      break;
    }
    text.append(chunk, std::size_t(n));
  }
  ::close(fd);
  // A partly read file is not parsed, since it would pass for a smaller hive and the next save
  // would drop the rest.
  if (error == ERROR_SUCCESS) *hive = Parse(text);
  return error;
}

std::string FollowLinks(const std::string& path) {
  std::string current = path;
  // Past this many links the open fails (ELOOP), so the hive is never written.
  constexpr int kMaxLinks = 40;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st;
    // Also stops at a name that does not exist, so for a link whose target is missing the target's
    // path is returned and the save creates it.
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    // The reported size can be zero or out of date, hence the spare 256 bytes. A result that fills
    // the buffer may be cut and is not followed.
    std::string target(std::size_t(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n <= 0 || std::size_t(n) >= target.size()) return current;
    target.resize(std::size_t(n));
    // A relative target counts from the link's own folder: "/a/link" to "../b/file" gives
    // "/a/../b/file".
    current = target[0] == '/' ? target : DirectoryOf(current) + "/" + target;
  }
  return current;
}

DWORD Save(const std::string& linkOrPath, const Hive& hive) {
  // A link to a file elsewhere (settings kept with other dotfiles) stays a
  // link: the temporary is made beside its target, which the rename replaces.
  const std::string path = FollowLinks(linkOrPath);
  const std::string dir = DirectoryOf(path);
  if (!MakeDirectories(dir)) return ErrorFromErrno(errno);
  // The temporary shares the folder because a rename cannot cross file systems; mkstemp fills in
  // the X's and creates the file.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return ErrorFromErrno(errno);
  const std::string text = Serialize(hive);
  // The data must reach the disk before the rename; otherwise a crash could leave the real name on
  // an incomplete file. The chain stops at the first failure, whose errno is read next, before
  // close can change it.
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  // close can report a late write error. It counts only if nothing failed earlier, so the first
  // cause is the one returned.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  // Up to here the old file is untouched, so only the temporary has to go.
  if (!ok) {
    ::unlink(temp.c_str());
    return ErrorFromErrno(error);
  }
  // The rename itself reaches the disk with the directory.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failing to open or sync the folder is no error, as the new file is already in place.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return ERROR_SUCCESS;
}

// Locks the folder, not the file: each save puts a new file under the name, so a lock on the old
// one would not hold back a process that opens the new one. The lock is advisory and works between
// processes that take it too.
FileLock::FileLock(const std::string& path) {
  // A hive in memory belongs to this process alone and needs no file lock.
  if (path.empty()) return;
  const std::string dir = DirectoryOf(path);
  // Without the folder there is no lock and no error; the save that follows makes its own attempt
  // and reports the failure.
  if (!MakeDirectories(dir)) return;
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ >= 0) {
    // Waits until the present holder lets go; a signal merely starts the wait again.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace registry_store
