// Streams over files, through the file layer (os_file.h).
#pragma once

#include <cstdint>

#include "foundation/os_file.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "platform/win_types.h"

// Buffered read-only file stream: every PDF file and the font database are read
// through it. It reads bufferSize bytes at a time and serves single bytes from
// memory; larger reads go straight into the caller's buffer.
class FileInputStream : public SeekableInputStream {
 public:
  // ok is 0 when the buffer cannot be had or the file cannot be opened (also a
  // file of 4 GB or more). A buffer size of 0 or less means 4096.
  FileInputStream(const String& fileName, std::int32_t bufferSize);
  ~FileInputStream() override;

  std::int16_t Rewind() override { return 0; }  // callers Seek to 0
  void Close() override;
  std::int32_t Read(void* buffer, std::int32_t n) override;
  int GetChar() override;
  std::uint32_t Size() override { return fileSize_; }
  std::uint32_t Tell() override { return position_; }
  void UngetChar(int byte) override;
  int AtEnd() override;
  // Skips up to n bytes and answers how many it skipped: fewer than n only when
  // the end of the file came first, and the stream then stands at its end.
  std::int32_t Skip(std::int32_t n) override;
  // Within the buffered window (its end included) only the cursor moves;
  // elsewhere the buffer is dropped. A target at or past the end of the file is
  // refused (0) and the stream stays exactly as it was, push-back included.
  std::int16_t Seek(std::uint32_t position) override;
  bool SourceStamp(OsFileStamp* stamp) const override;
  // Why a stream that is not ok could not open its file: the platform's code
  // (ERROR_FILE_TOO_LARGE for 4 GB or more, ERROR_FILENAME_EXCED_RANGE for a
  // path longer than the system takes); ERROR_SUCCESS when it opened.
  DWORD OpenError() const { return openError_; }

 private:
  std::uint32_t BufferedLeft() const {
    return static_cast<std::uint32_t>(buffer_ + inBuffer_ - current_);
  }
  // Drops the buffer; the window starts again at the position.
  void EmptyBuffer();
  // Reads into dest at the position from the file, moving the file pointer
  // there first when needed; answers the bytes read.
  std::uint32_t ReadFromFile(void* dest, std::uint32_t count);

  std::uint32_t position_ = 0;    // bytes consumed from the start of the file
  std::uint32_t bufferSize_ = 0;  // capacity of the buffer
  std::uint32_t inBuffer_ = 0;    // bytes the last refill brought
  std::uint32_t fileSize_ = 0;    // size when the file was opened
  unsigned char* buffer_ = nullptr;
  unsigned char* current_ = nullptr;  // next byte to deliver
  HANDLE file_;
  std::uint32_t windowStart_ = 0;  // file offset of buffer_[0]
  std::uint32_t filePointer_ = 0;  // where the file layer's pointer stands
  OsFileStamp stamp_;              // the file when it was opened
  bool hasStamp_ = false;
  DWORD openError_ = ERROR_SUCCESS;
};

// Output stream on a file: the incremental-update writer appends with it
// (kOsOpenWrite | kOsOpenAppend: every write goes to the end of the file),
// the font subsystem creates files
// (kOsOpenWrite | kOsOpenCreate).
class FileOutputStream : public OutputStream {
 public:
  FileOutputStream(const String& fileName, int openFlags);
  ~FileOutputStream() override;

  void Close() override;
  std::int32_t Write(const void* bytes, std::int32_t n) override;
  // -1 flushes and answers 1 when the flush succeeded (0 otherwise); any other
  // value writes its low byte and answers the bytes written.
  int PutChar(int byte) override;
  // -1 flushed, 0 failed or not ok.
  std::int16_t Flush() override;
  // Cuts the file at the position, which must lie below its present size; on
  // success the file is flushed and closed (ok 0) and -1 answered, otherwise 0
  // and nothing changes.
  std::int16_t TruncateAt(std::uint32_t position);
  // True and the stamp of the open file; false when not ok.
  bool GetStamp(OsFileStamp* stamp) const;
  // Where the file pointer stands: after a write, where the written bytes
  // end (for an appending stream, wherever the end of the file was). -1 as
  // a 32-bit value when not ok.
  std::uint32_t Tell() const;
  // Locks the whole file for this stream, without waiting: false when
  // another program holds a lock on it (or when not ok). Closing unlocks.
  bool Lock();
  void Unlock();

  const String& FileName() const { return fileName_; }

 private:
  String fileName_;
  HANDLE file_;
};

// Read-only stream over a memory-mapped file (the factory kind "mmaped").
class MappedFileInputStream : public SeekableInputStream {
 public:
  // ok is -1 when the file was mapped (an empty file gives an empty stream).
  explicit MappedFileInputStream(const String& fileName);
  ~MappedFileInputStream() override;

  void Close() override;
  std::int32_t Read(void* buffer, std::int32_t n) override;
  int GetChar() override;
  std::uint32_t Size() override { return fileSize_; }
  std::uint32_t Tell() override { return position_; }
  void UngetChar(int byte) override;
  int AtEnd() override;
  std::int32_t Skip(std::int32_t n) override;
  // Any position below the size; the size itself too (the end).
  std::int16_t Seek(std::uint32_t position) override;
  bool SourceStamp(OsFileStamp* stamp) const override;

 private:
  std::uint32_t fileSize_ = 0;
  const unsigned char* view_ = nullptr;
  HANDLE mapping_ = nullptr;
  HANDLE file_;
  std::uint32_t position_ = 0;
  OsFileStamp stamp_;  // the file when it was mapped
  bool hasStamp_ = false;
};
