// Print jobs on printer device contexts: the PDF grows in a file without a
// name in the target's folder (else a hidden temporary beside the target,
// recorded so that the next start removes it when the program dies), its
// pages as images, and at the end the name of the chosen file or the
// hand-over to the printer.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/file_holds.h"
#include "platform/gdi_internal.h"
#include "platform/print/pdf_image_writer.h"
#include "platform/print/print_internal.h"
#include "platform/win_file.h"
#include "platform/win_path.h"
#include "platform/win_print.h"

namespace platform_print {

namespace {

winhost::PrintSetup g_setup;
winhost::PrintFaults g_faults;
std::function<void(int)> g_pageObserver;
int g_nextJob = 1;

// The printer's program gets this long to take a job.
constexpr int kPrinterTimeoutMs = 60 * 1000;
// Room kept in a temporary name for its prefix and the random suffix.
constexpr std::size_t kMaxTempBase = 200;
constexpr std::size_t kRandomLetters = 6;
constexpr int kNameAttempts = 100;
constexpr double kPointsPerInch = 72.0;
// While a page is compressed the abort procedure is asked this often.
constexpr int kRowsPerAbortCheck = 64;
// The printer's program reads the job through this inherited descriptor.
constexpr int kJobDescriptor = 3;
// A record still empty this long belongs to no job that is being set up.
constexpr time_t kEmptyRecordSeconds = 60;
constexpr char kRecordPrefix[] = "job-";

enum class JobState { kIdle, kOpen, kInPage };

void SetErrnoError(int e) {
  switch (e) {
    case EACCES:
    case EPERM:
    case EROFS:
      SetLastError(ERROR_ACCESS_DENIED);
      break;
    case ENOENT:
    case ENOTDIR:
      SetLastError(ERROR_PATH_NOT_FOUND);
      break;
    case ENOSPC:
    case EDQUOT:
      SetLastError(ERROR_DISK_FULL);
      break;
    case EEXIST:
      SetLastError(ERROR_FILE_EXISTS);
      break;
    case ENAMETOOLONG:
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      break;
    default:
      SetLastError(ERROR_GEN_FAILURE);
      break;
  }
}

std::string FolderOf(const std::string& path) {
  const std::string_view folder = path_rule::Folder(path);
  return folder.empty() ? "." : std::string(folder);
}

std::string NameOf(const std::string& path) { return std::string(path_rule::FileName(path)); }

std::string Utf8(const std::u16string& text) {
  std::string out;
  utf::Utf16ToUtf8(text, &out);
  return out;
}

// The mode a new file of the user gets.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Letters and digits from the system's random source (the clock and the
// process as a last resort).
std::string RandomLetters(std::size_t n) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<unsigned char> bytes(n);
  if (::getrandom(bytes.data(), n, GRND_NONBLOCK) != static_cast<ssize_t>(n)) {
    timespec t = {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    std::uint64_t x = static_cast<std::uint64_t>(t.tv_nsec) * 6364136223846793005ull ^
                      (static_cast<std::uint64_t>(::getpid()) << 32) ^
                      static_cast<std::uint64_t>(t.tv_sec);
    for (unsigned char& b : bytes) {
      x = x * 6364136223846793005ull + 1442695040888963407ull;
      b = static_cast<unsigned char>(x >> 56);
    }
  }
  std::string out;
  for (unsigned char b : bytes) out.push_back(kAlphabet[b % (sizeof kAlphabet - 1)]);
  return out;
}

// The hidden name of a temporary beside `target`: "." + its name + "." +
// random letters.
std::string HiddenNameBeside(const std::string& target) {
  std::string base = NameOf(target);
  if (base.size() > kMaxTempBase) base.resize(kMaxTempBase);
  return FolderOf(target) + "/." + base + "." + RandomLetters(kRandomLetters);
}

// A name HiddenNameBeside could have made.
bool LooksLikeHiddenName(const std::string& path) {
  const std::string name = NameOf(path);
  if (name.size() < kRandomLetters + 3 || name[0] != '.') return false;
  const std::size_t dot = name.size() - kRandomLetters - 1;
  if (name[dot] != '.') return false;
  for (std::size_t i = dot + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// A folder of the user's alone: really one (not a link), the user's, closed
// to others.
bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

// Where jobs record their named temporaries; empty when there is no such
// place. Made (private) when `make` is set.
std::string PendingFolder(bool make) {
  std::string folder = g_setup.pendingFolder;
  if (folder.empty()) {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state != nullptr && state[0] == '/') {
      folder = std::string(state) + "/lumeno/print-jobs";
    } else if (home != nullptr && home[0] == '/') {
      folder = std::string(home) + "/.local/state/lumeno/print-jobs";
    } else {
      return std::string();
    }
  }
  if (make) {
    // Each missing folder on the way is made for the user alone.
    for (std::size_t at = folder.find('/', 1); ; at = folder.find('/', at + 1)) {
      const std::string part = folder.substr(0, at);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
      if (at == std::string::npos) break;
    }
  }
  return IsPrivateFolder(folder) ? folder : std::string();
}

// Removes the temporary a record names when it is still the file the job
// made: a hidden name of ours, a plain file of the user's, the same file.
void RemoveRecordedTemporary(const std::string& record) {
  const std::size_t end = record.find('\0');
  if (end == std::string::npos || end == 0) return;
  const std::string path = record.substr(0, end);
  if (path[0] != '/' || !LooksLikeHiddenName(path)) return;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return;
  unsigned long long dev = 0, ino = 0;
  const std::string identity = record.substr(end + 1);
  if (std::sscanf(identity.c_str(), "%llu %llu", &dev, &ino) == 2 &&
      (static_cast<unsigned long long>(st.st_dev) != dev ||
       static_cast<unsigned long long>(st.st_ino) != ino))
    return;
  ::unlink(path.c_str());
}

// The record of a named temporary while its job lives: a file in the pending
// folder, locked for the job's life, holding the temporary's path and then
// its device and inode. A program that dies releases the lock, and the next
// start removes what the record names.
class PendingRecord {
 public:
  PendingRecord() = default;
  ~PendingRecord() { Drop(); }
  PendingRecord(const PendingRecord&) = delete;
  PendingRecord& operator=(const PendingRecord&) = delete;

  // Records `path` before the temporary is made; false when no record can be
  // kept (the job goes on without one).
  bool Open(const std::string& path) {
    Drop();
    const std::string folder = PendingFolder(true);
    if (folder.empty()) return false;
    std::string name = folder + "/" + kRecordPrefix + "XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back(0);
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) return false;
    name_ = pattern.data();
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || !Write(path + '\0')) {
      Drop();
      return false;
    }
    return true;
  }
  // The temporary as made.
  void Identify(int fd) {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd, &st) != 0) return;
    Write(std::to_string(static_cast<unsigned long long>(st.st_dev)) + " " +
          std::to_string(static_cast<unsigned long long>(st.st_ino)) + '\0');
  }
  // The temporary is gone or has become the target: no record is kept.
  void Drop() {
    if (fd_ < 0) return;
    ::unlink(name_.c_str());
    ::close(fd_);
    fd_ = -1;
    name_.clear();
  }

 private:
  bool Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  int fd_ = -1;
  std::string name_;
};

// Creates the hidden temporary beside `target` with a record of it; the
// descriptor, or -1 (errno set).
int MakeNamedBeside(const std::string& target, PendingRecord* record, std::string* path) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string candidate = HiddenNameBeside(target);
    record->Open(candidate);
    const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      record->Identify(fd);
      *path = candidate;
      return fd;
    }
    const int e = errno;
    record->Drop();
    if (e != EEXIST) {
      errno = e;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A file without a name in the folder, which can be linked in later; -1 when
// the file system has none (errno 0) or the folder refuses (errno set).
int MakeUnnamedIn(const std::string& folder) {
  if (g_faults.noUnnamedFiles) {
    errno = 0;
    return -1;
  }
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Kernels and file systems without such files answer one of these.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) errno = 0;
    return -1;
  }
  // Its name comes through the descriptor's entry in /proc.
  struct stat st;
  if (::stat(DescriptorPath(fd).c_str(), &st) != 0) {
    ::close(fd);
    errno = 0;
    return -1;
  }
  return fd;
}

// Gives the unnamed file `fd` the name `to`; false (errno set) when the name
// is taken or cannot be made.
bool LinkUnnamed(int fd, const std::string& to) {
  return ::linkat(AT_FDCWD, DescriptorPath(fd).c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) ==
         0;
}

class PrintJob : public gdi::DcAttachment {
 public:
  explicit PrintJob(const JobTarget& target) : target_(target) {}
  ~PrintJob() override { Discard(); }

  int Start(const DOCINFOW* info);
  int BeginPage(gdi::Surface* page);
  int FinishPage(gdi::Surface* page);
  int Finish();
  int Abort();
  void SetAbortProc(HDC hdc, ABORTPROC proc) {
    abortDc_ = hdc;
    abortProc_ = proc;
  }

 private:
  bool MakeTemporary();
  bool Publish();
  bool PublishUnnamed();
  // Closes and removes the temporary file; the job is idle again.
  void Discard();
  // The abort procedure's answer: false once it has cancelled the job.
  bool KeepGoing();

  JobTarget target_;
  JobState state_ = JobState::kIdle;
  std::u16string name_;
  int fd_ = -1;
  // The temporary's name; empty while it has none.
  std::string temporary_;
  PendingRecord record_;
  std::unique_ptr<PdfImageWriter> writer_;
  int pagesStarted_ = 0;
  HDC abortDc_ = nullptr;
  ABORTPROC abortProc_ = nullptr;
  bool cancelled_ = false;
};

void PrintJob::Discard() {
  writer_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  record_.Drop();
  state_ = JobState::kIdle;
}

bool PrintJob::KeepGoing() {
  if (cancelled_) return false;
  if (abortProc_ != nullptr && !abortProc_(abortDc_, 0)) cancelled_ = true;
  return !cancelled_;
}

bool PrintJob::MakeTemporary() {
  std::string folder;
  if (target_.destination == Destination::kFile) {
    // In the target's folder, so that naming it at the end stays on one
    // file system.
    folder = FolderOf(target_.file);
  } else {
    // The user's own temporary folder, which others can neither read nor
    // replace files in.
    char16_t wide[1024];
    const DWORD n = GetTempPathW(1024, wide);
    if (n == 0 || n >= 1024) return false;
    char* native = WinPathToNative(wide);
    if (native == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    folder = native;
    std::free(native);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  }
  fd_ = MakeUnnamedIn(folder);
  if (fd_ < 0 && errno != 0) {
    SetErrnoError(errno);
    return false;
  }
  if (fd_ < 0) {
    if (target_.destination == Destination::kFile) {
      // Named for the job's life; the record lets the next start remove it
      // should the program die meanwhile.
      fd_ = MakeNamedBeside(target_.file, &record_, &temporary_);
    } else {
      // The printer reads it through a descriptor: the name can go at once.
      std::string pattern = folder + "/lumeno-print-XXXXXX.pdf";
      std::vector<char> name(pattern.begin(), pattern.end());
      name.push_back(0);
      fd_ = ::mkostemps(name.data(), 4, O_CLOEXEC);
      if (fd_ >= 0) ::unlink(name.data());
    }
    if (fd_ < 0) {
      SetErrnoError(errno);
      return false;
    }
  }
  if (target_.destination == Destination::kFile) {
    // The file gets the mode of the one it replaces, else a new file's.
    struct stat st;
    mode_t mode = NewFileMode();
    if (target_.replace && ::stat(target_.file.c_str(), &st) == 0) mode = st.st_mode & 07777;
    ::fchmod(fd_, mode);
  }
  return true;
}

int PrintJob::Start(const DOCINFOW* info) {
  if (state_ != JobState::kIdle || info == nullptr ||
      info->cbSize != static_cast<int>(sizeof(DOCINFOW)) || info->lpszOutput != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  name_ = info->lpszDocName != nullptr ? std::u16string(info->lpszDocName) : u"Document";
  if (target_.destination == Destination::kFile) {
    // A document being read is never written over.
    if (ProgramHoldsFile(target_.file.c_str())) {
      SetLastError(ERROR_ACCESS_DENIED);
      return SP_ERROR;
    }
  }
  if (!MakeTemporary()) return SP_ERROR;
  writer_.reset(new (std::nothrow) PdfImageWriter(fd_));
  if (writer_ == nullptr || !writer_->Begin()) {
    Discard();
    SetLastError(writer_ == nullptr ? ERROR_NOT_ENOUGH_MEMORY : ERROR_WRITE_FAULT);
    return SP_ERROR;
  }
  state_ = JobState::kOpen;
  pagesStarted_ = 0;
  cancelled_ = false;
  const int job = g_nextJob;
  g_nextJob = g_nextJob >= 0x7FFFFFFF ? 1 : g_nextJob + 1;
  return job;
}

int PrintJob::BeginPage(gdi::Surface* page) {
  if (state_ != JobState::kOpen || page == nullptr || page->bits == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  ++pagesStarted_;
  if (g_faults.startPage == pagesStarted_) {
    SetLastError(ERROR_GEN_FAILURE);
    return SP_ERROR;
  }
  for (int y = 0; y < page->height; ++y)
    std::memset(page->Row(y), 0xFF, static_cast<std::size_t>(page->width) * 3);
  state_ = JobState::kInPage;
  return 1;
}

int PrintJob::FinishPage(gdi::Surface* page) {
  if (state_ != JobState::kInPage || page == nullptr || page->bits == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  if (g_faults.endPage == pagesStarted_) {
    SetLastError(ERROR_GEN_FAILURE);
    return SP_ERROR;
  }
  const double dpi = target_.dpi > 0 ? target_.dpi : 300;
  // The page's pixels are blue, green, red; the image's red, green, blue.
  // Compressing a page takes a while: the program handles its messages
  // between bands of rows.
  auto rows = [this, page](int y, std::uint8_t* rgb) {
    if (y % kRowsPerAbortCheck == 0 && !KeepGoing()) return false;
    const std::uint8_t* bgr = page->Row(y);
    for (int x = 0; x < page->width; ++x, bgr += 3, rgb += 3) {
      rgb[0] = bgr[2];
      rgb[1] = bgr[1];
      rgb[2] = bgr[0];
    }
    return true;
  };
  const bool added = writer_->AddPage(page->width, page->height, page->width * kPointsPerInch / dpi,
                                      page->height * kPointsPerInch / dpi, rows);
  if (cancelled_) {
    Discard();
    SetLastError(ERROR_CANCELLED);
    return SP_APPABORT;
  }
  if (!added) {
    SetLastError(ERROR_WRITE_FAULT);
    return SP_ERROR;
  }
  state_ = JobState::kOpen;
  if (g_pageObserver) g_pageObserver(pagesStarted_);
  return 1;
}

bool PrintJob::PublishUnnamed() {
  const std::string& to = target_.file;
  // Nothing the user did not agree to is replaced, also not a file that
  // appeared after the dialog.
  if (!target_.replace) return LinkUnnamed(fd_, to);
  // A hidden name first (recorded while it lasts), then the rename replaces
  // the target in one step.
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string hidden = HiddenNameBeside(to);
    record_.Open(hidden);
    record_.Identify(fd_);
    if (LinkUnnamed(fd_, hidden)) {
      const bool renamed = ::rename(hidden.c_str(), to.c_str()) == 0;
      const int e = errno;
      if (!renamed) ::unlink(hidden.c_str());
      record_.Drop();
      errno = e;
      return renamed;
    }
    const int e = errno;
    record_.Drop();
    errno = e;
    if (e != EEXIST) return false;
  }
  return false;
}

bool PrintJob::Publish() {
  if (temporary_.empty()) return PublishUnnamed();
  const char* from = temporary_.c_str();
  const char* to = target_.file.c_str();
  if (target_.replace) return ::rename(from, to) == 0;
  // Nothing the user did not agree to is replaced, also not a file that
  // appeared after the dialog.
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that rename: a second name, then the first goes.
  if (::link(from, to) != 0) return false;
  ::unlink(from);
  return true;
}

int PrintJob::Finish() {
  if (state_ != JobState::kOpen) {
    // Outside a job, or a page still open: whatever was written goes.
    Discard();
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  if (g_faults.endDoc || writer_->Pages() == 0 || !writer_->Finish(name_) || ::fsync(fd_) != 0) {
    Discard();
    SetLastError(ERROR_WRITE_FAULT);
    return SP_ERROR;
  }
  writer_.reset();

  if (target_.destination == Destination::kFile) {
    // A named temporary is closed first (a late write error shows there); a
    // file without a name needs its descriptor to be linked in.
    if (!temporary_.empty()) {
      const int closed = ::close(fd_);
      fd_ = -1;
      if (closed != 0) {
        Discard();
        SetLastError(ERROR_WRITE_FAULT);
        return SP_ERROR;
      }
    }
    if (ProgramHoldsFile(target_.file.c_str())) {
      Discard();
      SetLastError(ERROR_ACCESS_DENIED);
      return SP_ERROR;
    }
    if (!Publish()) {
      SetErrnoError(errno);
      Discard();
      return SP_ERROR;
    }
    // The temporary has become the target.
    temporary_.clear();
    record_.Drop();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // The new name reaches the disk with the folder.
    const int folder = ::open(FolderOf(target_.file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
    state_ = JobState::kIdle;
    return 1;
  }

  // The job name, the end of the options and the file, each an argument of
  // its own: nothing in them is read as an option or by a shell. The file has
  // no name; the program reads it through the descriptor it inherits.
  const int status = RunProgram(
      {kPrinterProgram, "-t", Utf8(name_), "--", "/dev/fd/" + std::to_string(kJobDescriptor)},
      kPrinterTimeoutMs, [this] { return KeepGoing(); }, fd_, kJobDescriptor);
  Discard();
  if (status == kProgramStopped) {
    SetLastError(ERROR_CANCELLED);
    return SP_APPABORT;
  }
  if (status != 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return SP_ERROR;
  }
  return 1;
}

int PrintJob::Abort() {
  if (state_ == JobState::kIdle) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  Discard();
  return 1;
}

// The job of a printer device context the dialog made, and its page.
PrintJob* JobOf(HDC hdc, gdi::Surface** page) {
  gdi::DcObject* dc = gdi::LookupAs<gdi::DcObject>(hdc);
  if (dc == nullptr || dc->type != gdi::DcType::Printer || dc->attachment == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (page != nullptr) *page = dc->surface;
  return static_cast<PrintJob*>(dc->attachment.get());
}

}  // namespace

void PaperPixels(Paper paper, int dpi, int* width, int* height) {
  // A4 is 210 x 297 mm, Letter 8.5 x 11 inches.
  const double w = paper == Paper::kA4 ? 210.0 / 25.4 : 8.5;
  const double h = paper == Paper::kA4 ? 297.0 / 25.4 : 11.0;
  *width = static_cast<int>(w * dpi + 0.5);
  *height = static_cast<int>(h * dpi + 0.5);
}

HDC MakePrinterDC(const JobTarget& target) {
  if (g_faults.printerPage) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  int width = 0, height = 0;
  PaperPixels(target.paper, target.dpi, &width, &height);
  HDC hdc = gdi::CreatePrinterDC(width, height, target.dpi);
  if (hdc == nullptr) return nullptr;
  gdi::DcObject* dc = gdi::LookupAs<gdi::DcObject>(hdc);
  PrintJob* job = new (std::nothrow) PrintJob(target);
  if (dc == nullptr || job == nullptr) {
    delete job;
    DeleteDC(hdc);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  dc->attachment.reset(job);
  return hdc;
}

const winhost::PrintFaults& Faults() { return g_faults; }

}  // namespace platform_print

namespace winhost {

void SetPrintSetup(const PrintSetup& setup) { platform_print::g_setup = setup; }
const PrintSetup& CurrentPrintSetup() { return platform_print::g_setup; }
void SetPrintFaults(const PrintFaults& faults) { platform_print::g_faults = faults; }
void SetPrintPageObserver(std::function<void(int page)> observer) {
  platform_print::g_pageObserver = std::move(observer);
}

void RemoveStalePrintTemporaries() {
  using namespace platform_print;
  const std::string folder = PendingFolder(false);
  if (folder.empty()) return;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dirFd = ::dirfd(dir);
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir)) {
    if (std::strncmp(e->d_name, kRecordPrefix, sizeof kRecordPrefix - 1) == 0)
      names.push_back(e->d_name);
  }
  for (const std::string& name : names) {
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    // A record whose job still runs stays locked.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    std::string record;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      record.append(buffer, static_cast<std::size_t>(n));
    // An empty record may be one a job is just making, not yet locked.
    const bool fresh = record.empty() && ::time(nullptr) - st.st_mtime < kEmptyRecordSeconds;
    if (!fresh) {
      RemoveRecordedTemporary(record);
      ::unlinkat(dirFd, name.c_str(), 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace winhost

int SetAbortProc(HDC hdc, ABORTPROC proc) {
  platform_print::PrintJob* job = platform_print::JobOf(hdc, nullptr);
  if (job == nullptr) return SP_ERROR;
  job->SetAbortProc(hdc, proc);
  return 1;
}

int StartDocW(HDC hdc, const DOCINFOW* info) {
  platform_print::PrintJob* job = platform_print::JobOf(hdc, nullptr);
  return job != nullptr ? job->Start(info) : SP_ERROR;
}

int StartPage(HDC hdc) {
  gdi::Surface* page = nullptr;
  platform_print::PrintJob* job = platform_print::JobOf(hdc, &page);
  return job != nullptr ? job->BeginPage(page) : SP_ERROR;
}

int EndPage(HDC hdc) {
  gdi::Surface* page = nullptr;
  platform_print::PrintJob* job = platform_print::JobOf(hdc, &page);
  return job != nullptr ? job->FinishPage(page) : SP_ERROR;
}

int EndDoc(HDC hdc) {
  platform_print::PrintJob* job = platform_print::JobOf(hdc, nullptr);
  return job != nullptr ? job->Finish() : SP_ERROR;
}

int AbortDoc(HDC hdc) {
  platform_print::PrintJob* job = platform_print::JobOf(hdc, nullptr);
  return job != nullptr ? job->Abort() : SP_ERROR;
}
