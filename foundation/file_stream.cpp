/*
 * Reads and writes files as byte streams: a reader with a buffer, a reader that maps the file into
 * memory, and an unbuffered writer. In all three, ok_ is zero once opening failed or the stream
 * was closed. In the readers position_ is the offset of the next byte to deliver, and one byte can
 * be pushed back, which sets position_ one back until it is read again. The buffered reader also
 * tracks where its buffer lies in the file and where the file pointer stands, so reading on in
 * sequence needs no seek.
 */
#include "foundation/file_stream.h"

#include <cstring>

#include "foundation/heap_handle.h"
#include "foundation/os_file.h"

namespace {
// The read buffers of the file streams.
constinit HeapHandle FileStreamHeap(kHeapGeneral, 0);

constexpr std::uint32_t kDefaultBufferSize = 4096;
}  // namespace

// ---- FileInputStream ----

FileInputStream::FileInputStream(const String& fileName, std::int32_t bufferSize)
    : file_(INVALID_HANDLE_VALUE) {
  bufferSize_ = bufferSize > 0 ? static_cast<std::uint32_t>(bufferSize) : kDefaultBufferSize;
  buffer_ = static_cast<unsigned char*>(FileStreamHeap.Alloc(bufferSize_));
  current_ = buffer_;
  if (buffer_ == nullptr) {
    ok_ = 0;
    openError_ = ERROR_NOT_ENOUGH_MEMORY;
    return;
  }
  file_ = OsFileOpen(fileName.Text(), kOsOpenRead);
  if (file_ == INVALID_HANDLE_VALUE) {
    ok_ = 0;
    openError_ = GetLastError();
    // A failed open must leave a non-zero openError_, even when the system reports none.
    if (openError_ == ERROR_SUCCESS) openError_ = ERROR_FILE_NOT_FOUND;
    return;
  }
  fileSize_ = OsFileSize(file_);
  if (fileSize_ == kOsFileInvalid) {
    fileSize_ = 0;
    // Read before OsFileClose, which may change the last error.
    openError_ = GetLastError();
    if (openError_ == ERROR_SUCCESS) openError_ = ERROR_READ_FAULT;
    OsFileClose(file_);
    file_ = INVALID_HANDLE_VALUE;
    ok_ = 0;
    return;
  }
  // The stamp is taken once at opening and kept, so SourceStamp can still answer it after Close.
  hasStamp_ = OsFileGetStamp(file_, &stamp_);
}

bool FileInputStream::SourceStamp(OsFileStamp* stamp) const {
  if (!hasStamp_ || stamp == nullptr) return false;
  *stamp = stamp_;
  return true;
}

FileInputStream::~FileInputStream() { Close(); }

// The two parts are guarded separately: after a failed open the buffer may still be held, while
// the constructor has already dealt with the file. A second call finds nothing to do.
void FileInputStream::Close() {
  if (buffer_ != nullptr) {
    FileStreamHeap.Free(buffer_);
    buffer_ = current_ = nullptr;
    inBuffer_ = 0;
  }
  if (ok_ != 0) {
    ok_ = 0;
    OsFileClose(file_);
    file_ = INVALID_HANDLE_VALUE;
  }
}

// Keeps the rule that buffer_[0] is the byte at file offset windowStart_. An empty window still
// has a place, the current position.
void FileInputStream::EmptyBuffer() {
  inBuffer_ = 0;
  current_ = buffer_;
  windowStart_ = position_;
}

// Reads at position_ but leaves moving it to the caller. An answer of 0 covers the end of the file
// and a failed seek alike.
std::uint32_t FileInputStream::ReadFromFile(void* dest, std::uint32_t count) {
  if (position_ >= fileSize_ || count == 0) return 0;
  // Only what the file held when it was opened; a file that grows meanwhile
  // does not make Size() wrong.
  if (count > fileSize_ - position_) count = fileSize_ - position_;
  // Skip can move position_ without touching the file, and filling the buffer runs the file
  // pointer ahead, so the pointer is put right here, just before it matters.
  if (filePointer_ != position_) {
    if (OsFileSeek(file_, position_, kOsSeekBegin) == kOsFileInvalid) return 0;
    filePointer_ = position_;
  }
  std::uint32_t got = OsFileRead(file_, dest, count);
  filePointer_ += got;
  return got;
}

int FileInputStream::GetChar() {
  if (ok_ == 0) return -1;
  int byte;
  if (TakePushedBack(&byte)) {
    ++position_;
    return byte;
  }
  if (current_ >= buffer_ + inBuffer_) {
    if (position_ >= fileSize_) return -1;
    EmptyBuffer();
    inBuffer_ = ReadFromFile(buffer_, bufferSize_);
    if (inBuffer_ == 0) return -1;
  }
  ++position_;
  return *current_++;
}

std::int32_t FileInputStream::Read(void* buffer, std::int32_t n) {
  if (buffer == nullptr) return Skip(n);
  if (ok_ == 0 || n <= 0) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  std::uint32_t want = static_cast<std::uint32_t>(n);
  std::uint32_t count = 0;
  int byte;
  if (TakePushedBack(&byte)) {
    out[count++] = static_cast<unsigned char>(byte);
    ++position_;
  }
  std::uint32_t rest = want - count;
  std::uint32_t buffered = BufferedLeft();
  // A request covered by the buffer does not touch the file. Otherwise, with 100 bytes left in it,
  // a request for 5000 copies those 100 and asks the file for 4900.
  if (buffered >= rest) {
    std::memcpy(out + count, current_, rest);
    current_ += rest;
    position_ += rest;
    return n;
  }
  std::memcpy(out + count, current_, buffered);
  count += buffered;
  position_ += buffered;
  // The rest goes straight into the caller's memory; the buffer stays empty
  // until the next single-byte read.
  EmptyBuffer();
  std::uint32_t got = ReadFromFile(out + count, want - count);
  count += got;
  position_ += got;
  // Without this, a Seek to the current position at the end of the file would miss the window and
  // be refused.
  windowStart_ = position_;
  return static_cast<std::int32_t>(count);
}

void FileInputStream::UngetChar(int byte) {
  // Nothing to give back for the end marker, or before the first byte.
  if (ok_ == 0 || byte == -1 || position_ == 0) return;
  // A second push before a read replaces the byte but does not move back again: from position 10
  // both leave 9. current_ is not moved, so it then stands for the offset after position_.
  if (pushedBack_ == 0) --position_;
  pushedByte_ = static_cast<std::int16_t>(byte & 0xFF);
  pushedBack_ = -1;
}

int FileInputStream::AtEnd() {
  if (ok_ == 0) return -1;
  if (pushedBack_ != 0 || current_ < buffer_ + inBuffer_ || position_ < fileSize_) return 0;
  return 1;
}

std::int32_t FileInputStream::Skip(std::int32_t n) {
  if (ok_ == 0 || n <= 0) return 0;
  std::uint32_t count = 0;
  int byte;
  if (TakePushedBack(&byte)) {
    ++position_;
    ++count;
  }
  std::uint32_t rest = static_cast<std::uint32_t>(n) - count;
  if (BufferedLeft() >= rest) {
    current_ += rest;
    position_ += rest;
    return n;
  }
  // Beyond the buffer: the next read refills at the new position. A skip past
  // the end stops at the end and says how far it got.
  std::uint64_t target = static_cast<std::uint64_t>(position_) + rest;
  // The sum is 64 bits wide because 32 would wrap: 4294967000 plus 1000 would come out as 704 and
  // move backwards.
  if (target > fileSize_) target = fileSize_;
  if (target > position_) count += static_cast<std::uint32_t>(target - position_);
  position_ = static_cast<std::uint32_t>(target);
  EmptyBuffer();
  return static_cast<std::int32_t>(count);
}

std::int16_t FileInputStream::Seek(std::uint32_t position) {
  if (ok_ == 0) return 0;
  // Inside the window a seek costs no file access. The bound includes the offset just after the
  // last buffered byte: a window at 4096 holding 4096 bytes serves targets 4096 to 8192, and a
  // read at 8192 refills the buffer or finds the end.
  if (position >= windowStart_ && position - windowStart_ <= inBuffer_) {
    pushedBack_ = 0;
    current_ = buffer_ + (position - windowStart_);
    position_ = position;
    return -1;
  }
  // Refused targets leave everything as it was: the cursor, the buffer, the
  // pushed-back byte and the file pointer (the file layer does not move it).
  if (position >= fileSize_) return 0;
  if (OsFileSeek(file_, position, kOsSeekBegin) == kOsFileInvalid) return 0;
  filePointer_ = position;
  pushedBack_ = 0;
  position_ = position;
  EmptyBuffer();
  return -1;
}

// ---- FileOutputStream ----

FileOutputStream::FileOutputStream(const String& fileName, int openFlags) : fileName_(fileName) {
  file_ = OsFileOpen(fileName.Text(), openFlags);
  ok_ = file_ != INVALID_HANDLE_VALUE ? -1 : 0;
}

FileOutputStream::~FileOutputStream() { Close(); }

void FileOutputStream::Close() {
  if (ok_ != 0) {
    ok_ = 0;
    OsFileClose(file_);
    file_ = INVALID_HANDLE_VALUE;
  }
}

std::int32_t FileOutputStream::Write(const void* bytes, std::int32_t n) {
  if (ok_ == 0 || n <= 0 || bytes == nullptr) return 0;
  return static_cast<std::int32_t>(OsFileWrite(file_, bytes, static_cast<std::uint32_t>(n)));
}

int FileOutputStream::PutChar(int byte) {
  // -1 is a request to flush, so a byte of value 255 must be passed as 255 and not as a negative
  // char.
  if (byte == -1) return Flush() != 0 ? 1 : 0;
  unsigned char b = static_cast<unsigned char>(byte);
  return Write(&b, 1);
}

std::int16_t FileOutputStream::Flush() {
  if (ok_ == 0) return 0;
  return OsFileFlush(file_);
}

bool FileOutputStream::GetStamp(OsFileStamp* stamp) const {
  return ok_ != 0 && OsFileGetStamp(file_, stamp);
}

std::uint32_t FileOutputStream::Tell() const {
  return ok_ != 0 ? OsFileTell(file_) : kOsFileInvalid;
}

bool FileOutputStream::Lock() { return ok_ != 0 && OsFileLock(file_); }

void FileOutputStream::Unlock() {
  if (ok_ != 0) OsFileUnlock(file_);
}

// Success ends the stream: the file is cut, flushed and closed, and later writes answer 0. When
// the cut fails, the stream stays open.
std::int16_t FileOutputStream::TruncateAt(std::uint32_t position) {
  if (ok_ == 0 || OsFileTruncate(file_, position) != -1) return 0;
  OsFileFlush(file_);
  Close();
  return -1;
}

// ---- MappedFileInputStream ----

MappedFileInputStream::MappedFileInputStream(const String& fileName) : file_(INVALID_HANDLE_VALUE) {
  view_ = static_cast<const unsigned char*>(
      OsFileMapOpen(fileName.Text(), kOsOpenRead, &file_, &mapping_));
  if (view_ != nullptr) {
    fileSize_ = OsFileSize(file_);
    if (fileSize_ == kOsFileInvalid) {
      OsFileMapClose(view_, file_, mapping_);
      view_ = nullptr;
      file_ = INVALID_HANDLE_VALUE;
      mapping_ = nullptr;
      fileSize_ = 0;
      ok_ = 0;
      return;
    }
    hasStamp_ = OsFileGetStamp(file_, &stamp_);
    return;
  }
  // An empty file cannot be mapped, but it is a file: an empty stream.
  HANDLE file = OsFileOpen(fileName.Text(), kOsOpenRead);
  if (file != INVALID_HANDLE_VALUE && OsFileSize(file) == 0) {
    // view_ stays null here, so the reading methods must test the size before they touch it; Read
    // also skips its memcpy when nothing is left.
    file_ = file;
    hasStamp_ = OsFileGetStamp(file_, &stamp_);
    return;
  }
  // A file that opens here but is not empty failed to map for some other reason, and that counts
  // as an error.
  if (file != INVALID_HANDLE_VALUE) OsFileClose(file);
  ok_ = 0;
}

MappedFileInputStream::~MappedFileInputStream() { Close(); }

bool MappedFileInputStream::SourceStamp(OsFileStamp* stamp) const {
  if (!hasStamp_ || stamp == nullptr) return false;
  *stamp = stamp_;
  return true;
}

void MappedFileInputStream::Close() {
  if (ok_ == 0) return;
  ok_ = 0;
  OsFileMapClose(view_, file_, mapping_);
  view_ = nullptr;
  file_ = INVALID_HANDLE_VALUE;
  mapping_ = nullptr;
}

int MappedFileInputStream::GetChar() {
  if (ok_ == 0) return -1;
  int byte;
  if (TakePushedBack(&byte)) {
    ++position_;
    return byte;
  }
  if (position_ >= fileSize_) return -1;
  return view_[position_++];
}

std::int32_t MappedFileInputStream::Read(void* buffer, std::int32_t n) {
  if (buffer == nullptr) return Skip(n);
  if (ok_ == 0 || n <= 0) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  std::uint32_t count = 0;
  int byte;
  if (TakePushedBack(&byte)) {
    out[count++] = static_cast<unsigned char>(byte);
    ++position_;
  }
  std::uint32_t rest = static_cast<std::uint32_t>(n) - count;
  // At position 95 of 100 with a byte pushed back, a request for 10 takes that byte, then the 4
  // left from 96 on, and answers 5.
  std::uint32_t left = position_ < fileSize_ ? fileSize_ - position_ : 0;
  if (rest > left) rest = left;
  if (rest > 0) std::memcpy(out + count, view_ + position_, rest);
  position_ += rest;
  return static_cast<std::int32_t>(count + rest);
}

void MappedFileInputStream::UngetChar(int byte) {
  if (ok_ == 0 || byte == -1 || position_ == 0) return;
  if (pushedBack_ == 0) --position_;
  pushedByte_ = static_cast<std::int16_t>(byte & 0xFF);
  pushedBack_ = -1;
}

int MappedFileInputStream::AtEnd() {
  if (ok_ == 0) return -1;
  return (pushedBack_ == 0 && position_ >= fileSize_) ? 1 : 0;
}

std::int32_t MappedFileInputStream::Skip(std::int32_t n) {
  if (ok_ == 0 || n <= 0) return 0;
  std::uint32_t count = 0;
  int byte;
  if (TakePushedBack(&byte)) {
    ++position_;
    ++count;
  }
  std::uint32_t rest = static_cast<std::uint32_t>(n) - count;
  std::uint32_t left = position_ < fileSize_ ? fileSize_ - position_ : 0;
  // Cut to what is left before adding, so the 32-bit position cannot wrap.
  if (rest > left) rest = left;
  position_ += rest;
  return static_cast<std::int32_t>(count + rest);
}

std::int16_t MappedFileInputStream::Seek(std::uint32_t position) {
  // The end itself is a valid target; a GetChar there answers -1.
  if (ok_ == 0 || position > fileSize_) return 0;
  pushedBack_ = 0;
  position_ = position;
  return -1;
}
