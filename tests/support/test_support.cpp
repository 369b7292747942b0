/*
 * Gives tests child processes with deadlines, small PDFs and PNGs, and access to the corpus,
 * scratch directories and environment variables. Commands start in SpawnShell as leaders of their
 * own process group, so RunCommand and BackgroundCommand can signal a shell together with its
 * descendants. Waiting goes through AwaitChild, which polls ChildEnded against a monotonic
 * deadline. A child's id must stay unreaped until the last signal to its group has been sent, and
 * the order of calls in both users keeps to that.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <zlib.h>

#include "platform/png_writer.h"
#include "platform/win_path.h"

extern char** environ;

namespace fs = std::filesystem;

namespace testsupport {

namespace {

long long MonotonicMs() {
  timespec t = {};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  // Monotonic time keeps the deadlines unaffected when the system clock is set.
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Looks (without waiting) whether the child has ended; `reap` takes its
// status, else it stays a zombie. An error (no such child) counts as ended.
bool ChildEnded(pid_t pid, bool reap, int* status) {
  for (;;) {
    if (reap) {
      const pid_t done = ::waitpid(pid, status, WNOHANG);
      if (done == pid) return true;
      if (done == 0) return false;
    } else {
      // waitid also returns 0 while the child still runs; si_pid then stays at the zero set here,
      // which the comparison below tells apart. WNOWAIT leaves the status to be collected later.
      siginfo_t info = {};
      if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
        return info.si_pid == pid;
    }
    // An interrupted call is repeated; another error stores -1, which callers read as a lost
    // child.
    if (errno != EINTR) {
      *status = -1;
      return true;
    }
  }
}

// Looks at the child until it has ended or the deadline has passed, napping
// a little longer each time (most commands are done at the first looks).
bool AwaitChild(pid_t pid, long long deadline, bool reap, int* status) {
  int nap = 1;
  for (;;) {
    if (ChildEnded(pid, reap, status)) return true;
    // Checked after the look at the child, so even an expired deadline allows one look. The naps
    // run 1, 2, 4, 8, 16, then 20 ms.
    if (MonotonicMs() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(nap));
    nap = std::min(nap * 2, 20);
  }
}

void Reap(pid_t pid, int* status) {
  while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
}

// Starts /bin/sh -c `command` as the leader of a new process group, its
// standard input /dev/null and its standard output `out` (-1: this
// program's); the shell's id, 0 when it could not start.
pid_t SpawnShell(const std::string& command, int out) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return 0;
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return 0;
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The duplicate on standard output does not inherit close-on-exec, so it survives into the shell
  // while the pipe's original descriptors close there.
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  // Group 0 means the child's own id becomes the group id, which is what makes kill(-pid) reach
  // the whole group.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  std::string shell = "sh", option = "-c", text = command;
  char* argv[] = {shell.data(), option.data(), text.data(), nullptr};
  pid_t pid = 0;
  const int started = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : 0;
}

}  // namespace

// Object i in the vector gets number i + 1, and the trailer names 1 0 R as root, so the catalog
// has to come first.
std::string PdfFromObjects(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (std::size_t o : offsets) {
    // A cross-reference entry must be exactly 20 bytes, hence the space before the newline. The
    // header takes 15 bytes, so the first object's entry starts 0000000015.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string SourceDir() { return LUMENO_SOURCE_DIR; }
std::string BuildDir() { return LUMENO_BINARY_DIR; }

std::string CorpusDir() {
  std::error_code ec;
  if (const char* env = std::getenv("LUMENO_CORPUS")) {
    // A variable that does not name a directory is passed over and the fixed candidates are tried.
    if (fs::is_directory(env, ec)) return env;
  }
  for (const std::string& candidate :
       {SourceDir() + "/../shared/corpus", std::string("/work/shared/corpus")}) {
    if (fs::is_directory(candidate, ec)) return fs::canonical(candidate, ec).string();
  }
  return "";
}

std::string CorpusFile(const std::string& name) {
  std::string dir = CorpusDir();
  return dir.empty() ? "" : dir + "/" + name;
}

std::vector<std::string> CorpusPdfs() {
  std::vector<std::string> names;
  std::string dir = CorpusDir();
  if (dir.empty()) return names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".pdf") names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting keeps the list the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

std::string IdentifierFrom(const std::string& text) {
  std::string n = text;
  for (char& c : n) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return n;
}

std::string FileParamName::BaseName(const std::string& path) {
  return fs::path(path).filename().string();
}

void AppendUtf8(std::string* out, unsigned long c) {
  utf::AppendUtf8(out, static_cast<char32_t>(c));
}

std::string Utf8(const std::u16string& text) {
  std::string out;
  utf::Utf16ToUtf8(text, &out);
  return out;
}

std::string ShellQuote(const std::string& text) {
  std::string q = "'";
  // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
  // escaped quote and reopens: it's becomes 'it'\''s'.
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string ScratchDir(const std::string& name) {
  fs::path dir = fs::path(BuildDir()) / "test-scratch" / name;
  std::error_code ec;
  // Earlier contents go first, so two users of one name would wipe each other's files.
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  return dir.string();
}

bool ReadFileBytes(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *out = ss.str();
  return true;
}

bool WriteFileBytes(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

int RunCommand(const std::string& command, std::string* output, int seconds) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  // The parent's copy of the write end is closed right after this; while it stayed open, read
  // would never report the end of the output.
  const pid_t pid = SpawnShell(command, pipeFds[1]);
  ::close(pipeFds[1]);
  if (pid == 0) {
    ::close(pipeFds[0]);
    return -1;
  }
  const long long deadline = MonotonicMs() + 1000LL * seconds;
  std::string text;
  bool timedOut = false;
  // The output ends when every process holding the pipe has closed it.
  for (;;) {
    const long long left = deadline - MonotonicMs();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd readable = {pipeFds[0], POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    if (ready < 0 && errno != EINTR) break;
    // A timeout or an interrupted poll goes back to the top, where the remaining time is worked
    // out anew.
    if (ready <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n > 0) {
      text.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipeFds[0]);
  int status = 0;
  // The same deadline covers reading and exit, since a command may close its output and keep
  // running. AwaitChild reaps only a child that has ended, so after a timeout the id is still
  // reserved.
  if (!timedOut && !AwaitChild(pid, deadline, true, &status)) timedOut = true;
  if (output) *output = text;
  if (timedOut) {
    // The shell is still unreaped, so the group's id is still its own.
    ::kill(-pid, SIGKILL);
    Reap(pid, &status);
    std::fprintf(stderr, "command timed out after %d s: %s\n", seconds, command.c_str());
    return kCommandTimedOut;
  }
  // A shell ended by a signal gives -1, like a failed start; an ordinary exit 3 gives 3.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

Ran RunCaptured(const std::string& command, const std::string& scratch, int seconds) {
  Ran r;
  std::string errFile = scratch + "/stderr.txt";
  // The redirection is appended to the text, so in a list such as "a; b" it applies to b alone.
  // The scratch directory must exist, or the shell cannot open the file and does not run that
  // command.
  r.status = RunCommand(command + " 2>" + ShellQuote(errFile), &r.out, seconds);
  ReadFileBytes(errFile, &r.err);
  return r;
}

BackgroundCommand::BackgroundCommand(const std::string& command)
    : pid_(SpawnShell(command, -1)) {}

// Reaches the shell process alone, whereas Stop signals its whole group.
bool BackgroundCommand::Signal(int signal) const {
  return pid_ > 0 && ::kill(pid_, signal) == 0;
}

bool BackgroundCommand::Ended() const {
  int status = 0;
  // Looks without reaping, so the id stays valid for a later Stop.
  return pid_ <= 0 || ChildEnded(pid_, false, &status);
}

void BackgroundCommand::Stop(int graceSeconds) {
  if (pid_ <= 0) return;
  int status = 0;
  ::kill(-pid_, SIGTERM);
  // The shell is left as a zombie even if it ends in time, so the SIGKILL that follows still finds
  // the right group and catches descendants that outlived it.
  AwaitChild(pid_, MonotonicMs() + 1000LL * graceSeconds, false, &status);
  ::kill(-pid_, SIGKILL);
  Reap(pid_, &status);
  // Makes a second Stop return at once instead of signalling an id that may since belong to
  // another process.
  pid_ = 0;
}

bool WaitForChild(int pid, int* status, int seconds) {
  // True means the child ended by itself in time, even with a failing exit code; the caller has to
  // inspect the status.
  if (AwaitChild(pid, MonotonicMs() + 1000LL * seconds, true, status)) return *status != -1;
  ::kill(pid, SIGKILL);
  Reap(pid, status);
  std::fprintf(stderr, "child %d killed after %d s\n", pid, seconds);
  return false;
}

std::string Python() {
  std::error_code ec;
  if (fs::exists("/usr/bin/python3", ec)) return "/usr/bin/python3";
  return "python3";
}

bool HaveProgram(const std::string& name) {
  return RunCommand("command -v " + name + " >/dev/null 2>&1", nullptr) == 0;
}

bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgb,
              std::size_t stride) {
  if (rgb == nullptr) return false;
  const std::size_t rowBytes = static_cast<std::size_t>(std::max(width, 0)) * 3;
  // Stride 0 means rows without padding: width 10 gives 30 bytes.
  if (stride == 0) stride = rowBytes;
  return winhost::WritePngRows(path, width, height, [&](int y, std::uint8_t* out) {
    std::copy_n(rgb + stride * static_cast<std::size_t>(y), rowBytes, out);
    return true;
  });
}

bool ReadRgbPng(const std::string& path, int* width, int* height,
                std::vector<std::uint32_t>* pixels) {
  std::string bytes;
  // 33 bytes are the 8-byte signature plus a complete IHDR chunk (4 length, 4 type, 13 data, 4
  // CRC).
  if (!ReadFileBytes(path, &bytes) || bytes.size() < 33 ||
      bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8))
    return false;
  auto be = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) |
           (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint8_t(bytes[at + 3]);
  };
  std::string idat;
  int w = 0, h = 0;
  std::size_t at = 8;
  while (at + 12 <= bytes.size()) {
    std::uint32_t len = be(at);
    // Subtracting from the size, which the loop condition keeps from going below zero, avoids an
    // overflow that adding a huge length could cause.
    if (len > bytes.size() - at - 12) return false;
    std::string type = bytes.substr(at + 4, 4);
    // The CRC covers the type and the data but not the length field, hence len + 4 bytes.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), len + 4);
    if (crc != be(at + 8 + len)) return false;
    if (type == "IHDR") {
      if (len < 13) return false;
      w = static_cast<int>(be(at + 8));
      h = static_cast<int>(be(at + 12));
      if (bytes[at + 16] != 8 || bytes[at + 17] != 2 || bytes[at + 20] != 0) return false;
    } else if (type == "IDAT") {
      // The IDAT chunks form one zlib stream, so they are joined before inflating.
      idat.append(bytes, at + 8, len);
    }
    at += 12 + len;
  }
  // Also rejects data without an IHDR, where both sizes are still 0. The cap of 16384 keeps w * 3
  // + 1 within int.
  if (w <= 0 || h <= 0 || w > 1 << 14 || h > 1 << 14) return false;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(w * 3 + 1) * h);
  uLongf rawLen = raw.size();
  if (uncompress(raw.data(), &rawLen, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) !=
          Z_OK ||
      rawLen != raw.size())
    return false;
  pixels->clear();
  pixels->reserve(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = &raw[static_cast<std::size_t>(y) * (w * 3 + 1)];
    // Only rows with filter type 0 are accepted, as no filter is undone here. On this failure the
    // pixels are already partly filled, while width and height are untouched.
    if (row[0] != 0) return false;
    for (int x = 0; x < w; ++x)
      pixels->push_back((std::uint32_t(row[1 + x * 3]) << 16) |
                        (std::uint32_t(row[2 + x * 3]) << 8) | row[3 + x * 3]);
  }
  *width = w;
  *height = h;
  return true;
}

std::string PicturePath(const std::string& name) {
  fs::path dir = fs::path(BuildDir()) / "test-pictures";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return (dir / (name + ".png")).string();
}

std::string OrdinaryUserDir(const std::string& name) {
  std::string pattern = "/tmp/lumeno-" + name + "-XXXXXX";
  for (char& c : pattern)
    if (c == ' ' || c == '\'') c = '_';
  if (mkdtemp(pattern.data()) == nullptr) return std::string();
  // mkdtemp creates the directory for its owner alone; this lets other users enter and read it.
  fs::permissions(pattern, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  return pattern;
}

void RemoveOrdinaryUserDir(const std::string& dir) {
  // The prefix check keeps remove_all away from other paths, including the empty string that a
  // failed OrdinaryUserDir returns.
  if (dir.rfind("/tmp/lumeno-", 0) != 0) return;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

EnvScope::EnvScope(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    had_ = true;
    // Copied before setenv, which may invalidate the string getenv returned.
    old_ = old;
  }
  setenv(name, value.c_str(), 1);
}

EnvScope::~EnvScope() {
  if (had_) {
    setenv(name_, old_.c_str(), 1);
  } else {
    // A variable that was unset before is removed again rather than left empty.
    unsetenv(name_);
  }
}

}  // namespace testsupport
