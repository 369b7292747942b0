// Byte streams. Stream is the root; InputStream and OutputStream are the two
// directions; Seekable is the second base of input streams with random access.
// Streams report through return values and their ok flag (-1 usable, 0 closed
// or failed) and never raise errors.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"

class Stream {
 public:
  // Streams come from the default heap; a new-expression yields null when
  // memory cannot be had.
  LUMENO_DEFAULT_HEAP_OPERATORS

  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  virtual ~Stream() = default;

  // Goes back to the start: -1 done, 0 not supported (the default).
  virtual std::int16_t Rewind();
  // Releases what the stream holds and sets ok to 0.
  virtual void Close() = 0;

  std::int16_t Ok() const { return ok_; }

 protected:
  // The Close of streams that hold nothing to release.
  void SimpleClose() { ok_ = 0; }

  std::int16_t ok_ = -1;
};

class InputStream : public Stream {
 public:
  // Bytes stored, up to n. Without a buffer it skips n bytes. The default calls
  // GetChar until n bytes or the end.
  virtual std::int32_t Read(void* buffer, std::int32_t n);
  // The next byte 0 to 255, or -1 at the end or when not ok.
  virtual int GetChar() = 0;
  // Total length in bytes.
  virtual std::uint32_t Size() = 0;
  // Bytes consumed so far.
  virtual std::uint32_t Tell() = 0;
  // One byte of push-back; a second call replaces the first.
  virtual void UngetChar(int byte);
  // 1 at the end, 0 before it, -1 when not ok: non-zero means no more data.
  virtual int AtEnd() = 0;
  // Bytes skipped, up to n (never negative). The default calls GetChar.
  virtual std::int32_t Skip(std::int32_t n);
  // The ok flag.
  virtual std::int16_t IsOk() { return ok_; }

 protected:
  // Delivers the pushed-back byte when one waits: true and *byte set.
  bool TakePushedBack(int* byte) {
    if (pushedBack_ == 0) return false;
    pushedBack_ = 0;
    *byte = pushedByte_ & 0xFF;
    return true;
  }
  // For Read: stores the pushed-back byte at out[0] (when out is not null) and
  // answers 1, or answers 0 when none waits.
  std::int32_t TakePushedBackInto(std::uint8_t* out) {
    int byte;
    if (!TakePushedBack(&byte)) return 0;
    if (out != nullptr) out[0] = static_cast<std::uint8_t>(byte);
    return 1;
  }

  std::int16_t pushedBack_ = 0;
  std::int16_t pushedByte_ = 0;
};

// The random-access side of an input stream.
class Seekable {
 public:
  virtual ~Seekable() = default;
  // Moves to an absolute position: -1 done, 0 refused (the stream unchanged).
  virtual std::int16_t Seek(std::uint32_t position) = 0;
};

struct OsFileStamp;

// An input stream with random access: the file streams, the memory streams.
class SeekableInputStream : public InputStream, public Seekable {
 public:
  // For a stream over a file: true and the file's stamp as it was when the
  // stream opened it, so that a writer can tell whether the file has changed
  // since. Other streams answer false.
  virtual bool SourceStamp(OsFileStamp*) const { return false; }
};

class OutputStream : public Stream {
 public:
  // Bytes written, n when all went out. The default calls PutChar for each
  // byte and stops at the first that fails.
  virtual std::int32_t Write(const void* bytes, std::int32_t n);
  // 1 written, 0 failed.
  virtual int PutChar(int byte) = 0;
  // The default answers the ok flag.
  virtual std::int16_t Flush();
};

// Copies the source to the target through a buffer of bufferSize bytes (0:
// 8192) from the default heap, until a read comes back short. Answers the bytes
// read, or -1 when a write did not take everything that was read (or the buffer
// could not be had: 0).
std::int64_t CopyStream(InputStream* source, OutputStream* target, std::int32_t bufferSize);
