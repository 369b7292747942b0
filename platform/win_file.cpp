/*
 * Carries out Windows-style file, lock, mapping and view calls with POSIX system calls. A path
 * becomes a native one, is opened and wrapped in a FileObject, and later calls resolve its handle
 * through FindFile. A mapping object takes a duplicate of that descriptor, while a view is a bare
 * address remembered in the g_views list. Failures show in the return value and the last error,
 * with errno translated by ErrorFromErrno. The view list has no lock of its own and relies on the
 * program running on one thread.
 */
#include "platform/win_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/file_holds.h"
#include "platform/win_path.h"

namespace {

// Owns the descriptor from construction on: the destructor closes it. Code that fails to create
// the object must close the descriptor itself, and code that has the object must not.
class FileObject : public WinKernelObject {
 public:
  FileObject(int fd, bool canRead, bool canWrite, bool isFolder = false, bool appendOnly = false)
      : WinKernelObject(WinObjectKind::File),
        fd(fd),
        canRead(canRead),
        canWrite(canWrite),
        isFolder(isFolder),
        appendOnly(appendOnly) {}
  ~FileObject() override { ::close(fd); }
  // ProgramHoldsFile reads the descriptor through this to compare files without knowing the kind
  // of object.
  int Descriptor() const override { return fd; }

  int fd;
  bool canRead;
  bool canWrite;
  bool isFolder;    // opened only to flush the folder's entries
  bool appendOnly;  // FILE_APPEND_DATA alone: every write lands at the end
};

// Like FileObject it owns its descriptor. The size is fixed when the mapping is made and bounds
// each view, so later growth of the file does not widen what can be mapped.
class MappingObject : public WinKernelObject {
 public:
  MappingObject(int fd, std::uint64_t size, bool writable)
      : WinKernelObject(WinObjectKind::FileMapping), fd(fd), size(size), writable(writable) {}
  ~MappingObject() override { ::close(fd); }
  int Descriptor() const override { return fd; }

  int fd;  // its own descriptor, so the mapping outlives the file handle
  std::uint64_t size;
  bool writable;
};

// Mapped views, found again by their base address.
struct ViewRecord {
  void* base;
  // The same length that went to mmap; munmap needs it again, and FlushViewOfFile uses it to find
  // the end of the view.
  std::size_t length;
  ViewRecord* next;
  // The file the view shows, which it holds after its handles are closed.
  dev_t device = 0;
  // Device and inode together identify the file. They stay 0 when fstat fails while the view is
  // being made.
  ino_t inode = 0;
};
// Head of a singly linked list, newest view first. MapViewOfFile adds records and UnmapViewOfFile
// removes and deletes them.
ViewRecord* g_views = nullptr;

// Windows aligns view offsets to its allocation granularity.
constexpr std::uint64_t kViewAlignment = 64 * 1024;

DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    // Opening a pipe for writing without blocking gives ENXIO when nobody reads it. Mapped here,
    // it gets the same answer CreateFileW gives for other names that are not regular files.
    case ENXIO:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EFBIG:
    case EOVERFLOW:
      return ERROR_FILE_TOO_LARGE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EIO:
      return ERROR_GEN_FAILURE;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// Call this straight after the failed system call, since another call in between may change errno.
void SetErrnoError() { SetLastError(ErrorFromErrno(errno)); }

// A write past the process's file size limit raises SIGXFSZ, which ends the
// process before the caller can take back what it wrote. Ignored, the write
// fails with EFBIG instead. A handler someone installed is left alone. Asked
// before every write: a child process may have been given the default back.
void KeepFileSizeSignalFromKilling() {
  struct sigaction current;
  if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
  // With SA_SIGINFO the handler is kept in sa_sigaction, so sa_handler alone does not tell whether
  // one is installed. The flag has to be tested too.
  if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO) != 0) return;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

// The downcast rests on the kind passed to Find: FileObject is the class here that registers
// itself as WinObjectKind::File. On null, callers return failure at once and set no error of their
// own.
FileObject* FindFile(HANDLE handle) {
  return static_cast<FileObject*>(WinKernelObject::Find(handle, WinObjectKind::File));
}

// Repeats an open that a signal interrupted and leaves errno for the caller. The descriptor comes
// back non-blocking, and CreateFileW clears that once it knows it has a regular file.
int OpenNative(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool FileSize(int fd, std::uint64_t* size) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    SetErrnoError();
    return false;
  }
  *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

// Seeking by 0 from the current position reports the file pointer without moving it.
bool CurrentPosition(int fd, std::uint64_t* position) {
  off_t p = ::lseek(fd, 0, SEEK_CUR);
  if (p < 0) {
    SetErrnoError();
    return false;
  }
  *position = static_cast<std::uint64_t>(p);
  return true;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile) {
  bool canRead = (desiredAccess & GENERIC_READ) != 0;
  // GENERIC_WRITE wins: when both rights are asked for, the handle writes at its file pointer like
  // an ordinary one and O_APPEND stays off.
  bool appendOnly = (desiredAccess & GENERIC_WRITE) == 0 && (desiredAccess & FILE_APPEND_DATA) != 0;
  bool canWrite = (desiredAccess & GENERIC_WRITE) != 0 || appendOnly;
  int access = canWrite ? (canRead ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (appendOnly) access |= O_APPEND;
  if ((flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) != 0) access |= O_NOFOLLOW;
  const mode_t mode = (flagsAndAttributes & FILE_FLAG_OWNER_ONLY) != 0 ? 0600 : 0666;
  // Checked before the path is converted, so there is nothing to free on this return. Truncating
  // needs write access, hence the extra condition for TRUNCATE_EXISTING.
  if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING ||
      (creationDisposition == TRUNCATE_EXISTING && !canWrite)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  char* path = WinPathToNative(fileName);
  if (path == nullptr) return INVALID_HANDLE_VALUE;

  bool existed = false;
  int fd = -1;
  switch (creationDisposition) {
    case CREATE_NEW:
      fd = OpenNative(path, access | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
      break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
      // Try to create first so that we know whether the file was there.
      fd = OpenNative(path, access | O_CREAT | O_EXCL, mode);
      // The second open has no O_CREAT. If the file disappears between the two calls it fails with
      // ENOENT, rather than creating a new file that would then be reported as already existing.
      if (fd < 0 && errno == EEXIST) {
        existed = true;
        fd = OpenNative(path, access | (creationDisposition == CREATE_ALWAYS ? O_TRUNC : 0), mode);
      }
      break;
    case OPEN_EXISTING:
      fd = OpenNative(path, access, mode);
      break;
    case TRUNCATE_EXISTING:
      fd = OpenNative(path, access | O_TRUNC, mode);
      break;
  }
  std::free(path);
  if (fd < 0) {
    SetErrnoError();
    return INVALID_HANDLE_VALUE;
  }
  // Only regular files are files here; the open was non-blocking so that a
  // pipe name cannot hang the program. A folder opens only as a folder.
  struct stat st;
  // The flag alone is not enough: asking for any access right or another disposition leaves a
  // folder to be refused below. A regular file opened with this combination goes on to the
  // ordinary path.
  const bool folder = (flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) != 0 &&
                      creationDisposition == OPEN_EXISTING && desiredAccess == 0;
  if (folder && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    // Both access rights are false, so reads, writes and SetEndOfFile are refused on this handle;
    // isFolder is what lets FlushFileBuffers through.
    FileObject* object = new (std::nothrow) FileObject(fd, false, false, true);
    if (object == nullptr) {
      ::close(fd);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return WinKernelObject::Add(object);
  }
  // A read-only open of a folder succeeds on POSIX, so the type has to be checked here and not
  // left to open.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // The present flags are read first and only O_NONBLOCK is taken out, so that O_APPEND survives
  // on an append-only handle.
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);

  FileObject* object = new (std::nothrow) FileObject(fd, canRead, canWrite, false, appendOnly);
  if (object == nullptr) {
    ::close(fd);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = WinKernelObject::Add(object);
  // ERROR_ALREADY_EXISTS accompanies a valid handle here, so callers must judge success by the
  // handle and not by the last error.
  SetLastError(existed && creationDisposition != OPEN_EXISTING &&
                       creationDisposition != TRUNCATE_EXISTING
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return handle;
}

// The handle must include GENERIC_READ to be of use, because CreateFileMappingW refuses a file
// that cannot be read, even for a writable mapping.
HANDLE CreateFileForMappingW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                             LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                             DWORD flagsAndAttributes, HANDLE templateFile) {
  return CreateFileW(fileName, desiredAccess, shareMode, securityAttributes, creationDisposition,
                     flagsAndAttributes, templateFile);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
  if (read != nullptr) *read = 0;
  FileObject* f = FindFile(file);
  if (f == nullptr) return FALSE;
  // A null buffer is accepted when 0 bytes are asked for, as the loop below then never touches it.
  if (overlapped != nullptr || (buffer == nullptr && toRead != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!f->canRead) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD done = 0;
  auto* out = static_cast<unsigned char*>(buffer);
  // One read may return less than asked, so the loop goes on until the request is filled or the
  // file ends. Asking for 1000 bytes of a 600-byte file takes 600, then 0, and succeeds with 600.
  while (done < toRead) {
    ssize_t n = ::read(f->fd, out + done, toRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErrnoError();
      // The bytes already read stay in the buffer and the file pointer has moved past them, so the
      // caller needs the count even on failure.
      if (read != nullptr) *read = done;
      return FALSE;
    }
    if (n == 0) break;  // end of file
    done += static_cast<DWORD>(n);
  }
  if (read != nullptr) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
               LPOVERLAPPED overlapped) {
  // Cleared before the first check, so that a caller who looks at the count after an early failure
  // finds 0 and not an old value.
  if (written != nullptr) *written = 0;
  FileObject* f = FindFile(file);
  if (f == nullptr) return FALSE;
  // A positional write on an appending descriptor would append all the
  // same (POSIX ignores the offset there).
  if ((buffer == nullptr && toWrite != 0) || (overlapped != nullptr && f->appendOnly)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!f->canWrite) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  KeepFileSizeSignalFromKilling();
  // Joins the two halves into one offset: OffsetHigh 1 and Offset 0x10 give 0x100000010. The high
  // half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  const std::uint64_t at =
      overlapped != nullptr
          ? (static_cast<std::uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset
          : 0;
  DWORD done = 0;
  auto* in = static_cast<const unsigned char*>(buffer);
  while (done < toWrite) {
    // pwrite leaves the file pointer alone, so the position must advance by hand with done when a
    // write comes back short. Plain write moves the pointer by itself.
    ssize_t n = overlapped != nullptr
                    ? ::pwrite(f->fd, in + done, toWrite - done, static_cast<off_t>(at + done))
                    : ::write(f->fd, in + done, toWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErrnoError();
      if (written != nullptr) *written = done;
      return FALSE;
    }
    // A result of 0 has to end the loop, or it could spin forever. For an append of 100 bytes of
    // which 60 went out, the caller gets FALSE and a count of 60; an ordinary handle would go on
    // with the other 40.
    if (n == 0 || (f->appendOnly && static_cast<DWORD>(n) < toWrite - done)) {
      // An appending write is one piece: a second one could land after
      // another program's bytes, where the caller would not look for it.
      if (written != nullptr) *written = done + static_cast<DWORD>(n);
      SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written != nullptr) *written = done;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
  FileObject* f = FindFile(file);
  if (f == nullptr) return INVALID_SET_FILE_POINTER;
  // With a high part the two halves form one signed 64-bit distance: high -1 and low -16 give
  // 0xFFFFFFFFFFFFFFF0, which is -16. The low half goes through an unsigned type so that its sign
  // bit does not spread over the high half. Without a high part the distance is sign-extended
  // instead.
  std::int64_t move =
      distanceHigh != nullptr
          ? static_cast<std::int64_t>(
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh)) << 32) |
                static_cast<std::uint32_t>(distance))
          : static_cast<std::int64_t>(distance);
  std::uint64_t base = 0;
  switch (moveMethod) {
    case FILE_BEGIN:
      break;
    case FILE_CURRENT:
      if (!CurrentPosition(f->fd, &base)) return INVALID_SET_FILE_POINTER;
      break;
    case FILE_END:
      if (!FileSize(f->fd, &base)) return INVALID_SET_FILE_POINTER;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
  }
  // Positions stay far below 2^63, so the sum cannot overflow in practice; a
  // wrapped sum would still be caught as negative.
  std::int64_t target = static_cast<std::int64_t>(base) + move;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // Tested before lseek, so that a position the caller could not be told in full leaves the file
  // pointer where it was.
  if (distanceHigh == nullptr && static_cast<std::uint64_t>(target) > 0xFFFFFFFFull) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (::lseek(f->fd, static_cast<off_t>(target), SEEK_SET) < 0) {
    SetErrnoError();
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(target >> 32);
  // The low half of a valid position can equal INVALID_SET_FILE_POINTER, for example at
  // 0x1FFFFFFFF. The cleared last error is how a caller tells that from a failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(target & 0xFFFFFFFF);
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  FileObject* f = FindFile(file);
  if (f == nullptr) return INVALID_FILE_SIZE;
  std::uint64_t size;
  if (!FileSize(f->fd, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh != nullptr) {
    *sizeHigh = static_cast<DWORD>(size >> 32);
  } else if (size > 0xFFFFFFFFull) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return INVALID_FILE_SIZE;
  }
  // As in SetFilePointer, a low half of 0xFFFFFFFF can be a real answer when sizeHigh is given,
  // and the last error decides.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFF);
}

namespace {

// 100-ns ticks between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ull;

// One second and 500 ns after 1970 is 10000000 + 5 ticks, giving 116444736010000005. Times before
// 1970 make ticks negative, but the unsigned addition wraps around to the right value: one second
// before gives 116444735990000000.
FILETIME FileTimeFrom(const struct timespec& t) {
  std::int64_t ticks = static_cast<std::int64_t>(t.tv_sec) * 10000000 + t.tv_nsec / 100;
  std::uint64_t value = static_cast<std::uint64_t>(ticks) + kUnixEpochTicks;
  return {static_cast<DWORD>(value & 0xFFFFFFFF), static_cast<DWORD>(value >> 32)};
}

}  // namespace

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
  FileObject* f = FindFile(file);
  if (f == nullptr) return FALSE;
  if (information == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat st;
  if (::fstat(f->fd, &st) != 0) {
    SetErrnoError();
    return FALSE;
  }
  BY_HANDLE_FILE_INFORMATION& i = *information;
  // Read-only means that no write bit is set for anyone, whoever runs the program.
  // GetFileAttributesW asks access instead, so the two can differ for the same file.
  i.dwFileAttributes = (st.st_mode & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  if (S_ISDIR(st.st_mode)) i.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  i.ftCreationTime = FileTimeFrom(st.st_ctim);
  i.ftLastAccessTime = FileTimeFrom(st.st_atim);
  i.ftLastWriteTime = FileTimeFrom(st.st_mtim);
  std::uint64_t device = static_cast<std::uint64_t>(st.st_dev);
  // Folds the device number into 32 bits by mixing its halves. A number that fits in 32 bits comes
  // through unchanged; larger ones may collide.
  i.dwVolumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  i.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  i.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
  i.nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  std::uint64_t index = static_cast<std::uint64_t>(st.st_ino);
  i.nFileIndexHigh = static_cast<DWORD>(index >> 32);
  i.nFileIndexLow = static_cast<DWORD>(index & 0xFFFFFFFF);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  FileObject* f = FindFile(file);
  if (f == nullptr) return FALSE;
  // A folder handle has no write access, yet flushing is what it is opened for, hence the
  // exception.
  if (!f->canWrite && !f->isFolder) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::fsync(f->fd) != 0) {
    SetErrnoError();
    return FALSE;
  }
  return TRUE;
}

// FALSE covers both a failed check and a plain no, and a plain no leaves the last error as it was.
BOOL IsFileOwnerOnly(HANDLE file) {
  FileObject* f = FindFile(file);
  if (f == nullptr) return FALSE;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) {
    SetErrnoError();
    return FALSE;
  }
  // The mask 077 holds the bits of group and others: mode 0600 leaves 0 and passes, while 0640
  // leaves 040 and does not.
  return st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 ? TRUE : FALSE;
}

BOOL SetEndOfFile(HANDLE file) {
  FileObject* f = FindFile(file);
  if (f == nullptr) return FALSE;
  if (!f->canWrite) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::uint64_t position;
  if (!CurrentPosition(f->fd, &position)) return FALSE;
  // Extending a file past the size limit raises the same signal as a write does.
  KeepFileSizeSignalFromKilling();
  int r;
  do {
    r = ::ftruncate(f->fd, static_cast<off_t>(position));
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    SetErrnoError();
    return FALSE;
  }
  return TRUE;
}

namespace {

// The range as a lock record; false when it does not fit the file offsets.
bool LockRange(DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh,
               struct flock* lock) {
  const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
  const std::uint64_t bytes = (static_cast<std::uint64_t>(bytesHigh) << 32) | bytesLow;
  // A length of 0 means "to the end of the file" to fcntl, so an empty range passed on would lock
  // far more than asked.
  if (offset > 0x7FFFFFFFFFFFFFFFull || bytes == 0) return false;
  *lock = {};
  lock->l_whence = SEEK_SET;
  lock->l_start = static_cast<off_t>(offset);
  // Everything from the offset on, however far the file grows.
  const bool toTheEnd = bytes == 0xFFFFFFFFFFFFFFFFull || bytes > 0x7FFFFFFFFFFFFFFFull - offset;
  lock->l_len = toTheEnd ? 0 : static_cast<off_t>(bytes);
  return true;
}

// Open-file-description locks: held by this handle, not by the process, so
// that closing another handle to the same file does not drop them, and two
// handles of one process exclude each other as two programs do.
BOOL SetLock(HANDLE file, short type, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow,
             DWORD bytesHigh) {
  FileObject* f = FindFile(file);
  if (f == nullptr) return FALSE;
  struct flock lock;
  if (!LockRange(offsetLow, offsetHigh, bytesLow, bytesHigh, &lock)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only taking a lock needs write access; releasing one passes through.
  if (type == F_WRLCK && !f->canWrite) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  lock.l_type = type;
  int r;
  do {
    // This command demands that l_pid be 0, which LockRange sees to by clearing the whole record.
    // It does not wait for a lock held elsewhere but fails at once.
    r = ::fcntl(f->fd, F_OFD_SETLK, &lock);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    // POSIX lets a system report a conflicting lock with either of these codes.
    if (errno == EAGAIN || errno == EACCES) {
      SetLastError(ERROR_LOCK_VIOLATION);
    } else if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS) {
      SetLastError(ERROR_NOT_SUPPORTED);  // a file system without such locks
    } else {
      SetErrnoError();
    }
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh) {
  return SetLock(file, F_WRLCK, offsetLow, offsetHigh, bytesLow, bytesHigh);
}

// fcntl does not complain when nothing in the range was locked, so TRUE does not prove that a lock
// was held.
BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh) {
  return SetLock(file, F_UNLCK, offsetLow, offsetHigh, bytesLow, bytesHigh);
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
  char* path = WinPathToNative(fileName);
  if (path == nullptr) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  const int r = ::stat(path, &st);
  // When stat fails, access is skipped, so it cannot replace the errno that is reported below.
  // Asking access rather than reading the mode bits also takes a read-only file system into
  // account.
  const bool writable = r == 0 && ::access(path, W_OK) == 0;
  std::free(path);
  if (r != 0) {
    SetErrnoError();
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISREG(st.st_mode)) return writable ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY | (writable ? 0 : FILE_ATTRIBUTE_READONLY);
  return FILE_ATTRIBUTE_DEVICE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
  char* path = WinPathToNative(fileName);
  if (path == nullptr) return FALSE;
  // Removes the name only: handles and views still open on the file keep its contents alive until
  // they are gone.
  int r = ::unlink(path);
  std::free(path);
  if (r != 0) {
    SetErrnoError();
    return FALSE;
  }
  return TRUE;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalNumberOfBytes,
                         PULARGE_INTEGER totalNumberOfFreeBytes) {
  char* path = directoryName != nullptr ? WinPathToNative(directoryName) : nullptr;
  // A null path has two meanings here: none was given, which selects the current directory, or the
  // conversion failed, which ends the call.
  if (directoryName != nullptr && path == nullptr) return FALSE;
  struct statvfs st;
  int r = ::statvfs(path != nullptr ? path : ".", &st);
  std::free(path);
  if (r != 0) {
    SetErrnoError();
    return FALSE;
  }
  // statvfs counts blocks in units of f_frsize; f_bsize stands in when a file system leaves that
  // at 0. For example, 1000 blocks of 4096 bytes make 4096000 bytes.
  std::uint64_t unit = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
  // f_bavail leaves out blocks reserved for privileged users, while f_bfree below includes them,
  // so the caller's figure can be the smaller one.
  if (freeBytesAvailableToCaller != nullptr)
    freeBytesAvailableToCaller->QuadPart = static_cast<ULONGLONG>(st.f_bavail) * unit;
  if (totalNumberOfBytes != nullptr)
    totalNumberOfBytes->QuadPart = static_cast<ULONGLONG>(st.f_blocks) * unit;
  if (totalNumberOfFreeBytes != nullptr)
    totalNumberOfFreeBytes->QuadPart = static_cast<ULONGLONG>(st.f_bfree) * unit;
  return TRUE;
}

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                          DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name) {
  if (name != nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  FileObject* f = FindFile(file);
  if (f == nullptr) return nullptr;
  bool writable;
  if (protect == PAGE_READONLY) {
    writable = false;
  } else if (protect == PAGE_READWRITE) {
    writable = true;
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Reading is required for a writable mapping too, because mmap needs a descriptor open for
  // reading whatever protection is asked for.
  if (!f->canRead || (writable && !f->canWrite)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::uint64_t fileSize;
  if (!FileSize(f->fd, &fileSize)) return nullptr;
  std::uint64_t size = (static_cast<std::uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
  // An empty file is refused here because mmap does not accept a length of 0.
  if (size == 0) {
    if (fileSize == 0) {
      SetLastError(ERROR_FILE_INVALID);
      return nullptr;
    }
    size = fileSize;
  } else if (size > fileSize) {
    // A writable mapping larger than the file grows the file; a read-only one cannot.
    if (!writable) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (::ftruncate(f->fd, static_cast<off_t>(size)) != 0) {
      SetErrnoError();
      return nullptr;
    }
  }
  // The last argument is the lowest descriptor number allowed, so 0 takes any free one. Until a
  // MappingObject owns the duplicate, a failure must close it by hand.
  int fd = ::fcntl(f->fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    SetErrnoError();
    return nullptr;
  }
  MappingObject* object = new (std::nothrow) MappingObject(fd, size, writable);
  if (object == nullptr) {
    ::close(fd);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return WinKernelObject::Add(object);
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD fileOffsetHigh, DWORD fileOffsetLow,
                     SIZE_T bytesToMap) {
  auto* m = static_cast<MappingObject*>(WinKernelObject::Find(mapping, WinObjectKind::FileMapping));
  if (m == nullptr) return nullptr;
  bool wantWrite = (desiredAccess & FILE_MAP_WRITE) != 0;
  // Compared as a whole and not as a bit: FILE_MAP_ALL_ACCESS (0xF001F) contains the copy bit as
  // well, and a bit test would turn such a view private, so its changes would never reach the
  // file.
  bool copy = desiredAccess == FILE_MAP_COPY;
  if ((desiredAccess & (FILE_MAP_READ | FILE_MAP_WRITE | FILE_MAP_COPY)) == 0 ||
      (wantWrite && !m->writable)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::uint64_t offset = (static_cast<std::uint64_t>(fileOffsetHigh) << 32) | fileOffsetLow;
  if (offset % kViewAlignment != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  // The offset is checked first so that the subtraction cannot wrap. With a mapping of 0x18000
  // bytes and offset 0x10000, up to 0x8000 bytes can be asked for.
  if (offset >= m->size || bytesToMap > m->size - offset) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::size_t length = bytesToMap != 0 ? bytesToMap : static_cast<std::size_t>(m->size - offset);
  // Allocated before mmap, so that running out of memory leaves no mapped range to undo.
  ViewRecord* record = new (std::nothrow) ViewRecord{nullptr, length, nullptr};
  if (record == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A copy view is writable in memory even on a read-only mapping: MAP_PRIVATE gives changed pages
  // to this process alone and never writes them back.
  int prot = PROT_READ | (wantWrite || copy ? PROT_WRITE : 0);
  void* base = ::mmap(nullptr, length, prot, copy ? MAP_PRIVATE : MAP_SHARED, m->fd,
                      static_cast<off_t>(offset));
  if (base == MAP_FAILED) {
    SetErrnoError();
    delete record;
    return nullptr;
  }
  record->base = base;
  struct stat st;
  // The identity is taken now because the mapping's descriptor may be closed long before the view
  // is unmapped, and ProgramHoldsFile needs it then.
  if (::fstat(m->fd, &st) == 0) {
    record->device = st.st_dev;
    record->inode = st.st_ino;
  }
  record->next = g_views;
  g_views = record;
  return base;
}

BOOL UnmapViewOfFile(LPCVOID baseAddress) {
  // Walks over the links rather than the records, so the first record is taken out in the same way
  // as a later one.
  for (ViewRecord** link = &g_views; *link != nullptr; link = &(*link)->next) {
    ViewRecord* v = *link;
    // Only the exact base address matches; an address further inside the view ends in
    // ERROR_INVALID_ADDRESS, unlike in FlushViewOfFile.
    if (v->base == baseAddress) {
      *link = v->next;
      ::munmap(v->base, v->length);
      delete v;
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_ADDRESS);
  return FALSE;
}

BOOL FlushViewOfFile(LPCVOID baseAddress, SIZE_T bytesToFlush) {
  auto address = reinterpret_cast<std::uintptr_t>(baseAddress);
  for (ViewRecord* v = g_views; v != nullptr; v = v->next) {
    auto start = reinterpret_cast<std::uintptr_t>(v->base);
    if (address < start || address >= start + v->length) continue;
    std::uintptr_t end = start + v->length;
    // Comparing with the bytes left avoids an overflowing sum, and a request that is too long is
    // cut to the end of the view.
    if (bytesToFlush != 0 && bytesToFlush < end - address) end = address + bytesToFlush;
    long page = ::sysconf(_SC_PAGESIZE);
    // msync needs a page-aligned start, and the view itself begins on a page. With start 0x10000,
    // address 0x11234 and 0x1000-byte pages, 0x234 is taken off and flushing begins at 0x11000.
    std::uintptr_t from = address - (address - start) % static_cast<std::uintptr_t>(page);
    if (::msync(reinterpret_cast<void*>(from), end - from, MS_SYNC) != 0) {
      SetErrnoError();
      return FALSE;
    }
    return TRUE;
  }
  SetLastError(ERROR_INVALID_ADDRESS);
  return FALSE;
}

bool ProgramHoldsFile(const char* nativePath) {
  struct stat target;
  // stat follows symbolic links, so the question is about the target. A name that leads nowhere
  // counts as not held.
  if (nativePath == nullptr || ::stat(nativePath, &target) != 0) return false;
  for (WinKernelObject* o = WinKernelObject::First(); o != nullptr; o = o->Next()) {
    struct stat st;
    const int fd = o->Descriptor();
    // Device and inode are compared, not names, so a file opened through another path or a hard
    // link is found as well. Objects with a negative descriptor are passed over.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == target.st_dev &&
        st.st_ino == target.st_ino)
      return true;
  }
  // A view can outlive both its file handle and its mapping handle, in which case this list is the
  // only trace of the file.
  for (ViewRecord* v = g_views; v != nullptr; v = v->next)
    if (v->device == target.st_dev && v->inode == target.st_ino) return true;
  return false;
}
