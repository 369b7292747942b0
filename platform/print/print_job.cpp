// Print jobs on printer device contexts: the temporary PDF beside the target,
// its pages as images, and at the end the rename onto the chosen file or the
// hand-over to the printer.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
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
int g_nextJob = 1;

// The printer's program gets this long to take a job.
constexpr int kPrinterTimeoutMs = 60 * 1000;
// Room kept in a temporary name for its prefix and the random suffix.
constexpr std::size_t kMaxTempBase = 200;
constexpr double kPointsPerInch = 72.0;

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

class PrintJob : public gdi::DcAttachment {
 public:
  explicit PrintJob(const JobTarget& target) : target_(target) {}
  ~PrintJob() override { Discard(); }

  int Start(const DOCINFOW* info);
  int BeginPage(gdi::Surface* page);
  int FinishPage(gdi::Surface* page);
  int Finish();
  int Abort();

 private:
  bool MakeTemporary();
  bool Publish();
  // Closes and removes the temporary file; the job is idle again.
  void Discard();

  JobTarget target_;
  JobState state_ = JobState::kIdle;
  std::u16string name_;
  int fd_ = -1;
  std::string temporary_;
  std::unique_ptr<PdfImageWriter> writer_;
  int pagesStarted_ = 0;
};

void PrintJob::Discard() {
  writer_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  state_ = JobState::kIdle;
}

bool PrintJob::MakeTemporary() {
  std::string pattern;
  if (target_.destination == Destination::kFile) {
    // Beside the target, so that the rename at the end stays on one file
    // system; hidden, and never a name the user chose.
    std::string base = NameOf(target_.file);
    if (base.size() > kMaxTempBase) base.resize(kMaxTempBase);
    pattern = FolderOf(target_.file) + "/." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
      SetErrnoError(errno);
      return false;
    }
    temporary_ = name.data();
    // The file gets the mode of the one it replaces, else a new file's.
    struct stat st;
    mode_t mode = NewFileMode();
    if (target_.replace && ::stat(target_.file.c_str(), &st) == 0) mode = st.st_mode & 07777;
    ::fchmod(fd_, mode);
    return true;
  }
  // The user's own temporary folder, which others can neither read nor
  // replace files in.
  char16_t folder[1024];
  const DWORD n = GetTempPathW(1024, folder);
  if (n == 0 || n >= 1024) return false;
  char* native = WinPathToNative(folder);
  if (native == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  pattern = native;
  std::free(native);
  if (pattern.empty() || pattern.back() != '/') pattern.push_back('/');
  pattern += "lumeno-print-XXXXXX.pdf";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  fd_ = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd_ < 0) {
    SetErrnoError(errno);
    return false;
  }
  temporary_ = name.data();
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
  auto rows = [page](int y, std::uint8_t* rgb) {
    const std::uint8_t* bgr = page->Row(y);
    for (int x = 0; x < page->width; ++x, bgr += 3, rgb += 3) {
      rgb[0] = bgr[2];
      rgb[1] = bgr[1];
      rgb[2] = bgr[0];
    }
  };
  if (!writer_->AddPage(page->width, page->height, page->width * kPointsPerInch / dpi,
                        page->height * kPointsPerInch / dpi, rows)) {
    SetLastError(ERROR_WRITE_FAULT);
    return SP_ERROR;
  }
  state_ = JobState::kOpen;
  return 1;
}

bool PrintJob::Publish() {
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
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) {
    Discard();
    SetLastError(ERROR_WRITE_FAULT);
    return SP_ERROR;
  }

  if (target_.destination == Destination::kFile) {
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
    temporary_.clear();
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
  // its own: nothing in them is read as an option or by a shell.
  const int status =
      RunProgram({kPrinterProgram, "-t", Utf8(name_), "--", temporary_}, kPrinterTimeoutMs);
  Discard();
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

}  // namespace winhost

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
