// The write-ahead record of a save. Before an update is appended to a PDF
// file, the update's bytes go into a small record in a folder beside the
// user's settings, with what identifies the file: its volume and index, its
// length before the update and a checksum of the bytes just before that
// end. The record is written under a temporary name, renamed into place and
// put on the disk (the folder's entry too); the update is then appended and
// flushed, and the record removed.
//
// A save cut off at any instant (the program killed, the power gone) leaves
// either a temporary record (nothing was appended yet) or a record. From the
// record, the next start of the program, or the next open of that file,
// completes the update when the file is its old bytes followed by a first
// part of the update: the file then holds its old bytes and one whole
// update. Where the rest cannot be written, or lands after bytes another
// program appended meanwhile, everything of the update in the file is made
// inert in place (pdf_save_filler.h) and the file reads as before; so is a
// whole update found further on, after another program's bytes (a save cut
// off between such a write and its filler). The file is never cut: bytes
// after ours may be another program's. A file whose identity or bytes before
// the old end are anything else is not touched, and neither is a file
// another program holds locked. A record whose own bytes do not check (torn
// by a power cut) goes: no append began before the record was on the disk.
//
// A record is locked by the save that writes it for as long as the save
// runs, so that a recovery running meanwhile (another program, another
// copy) leaves it alone.
//
// Records hold the user's data and steer writes to the user's files, so
// they are the user's alone: the folder is used only when it is a folder
// (not a link) of the user's that group and others cannot enter, records
// are made readable and writable by the user alone, and a recovery runs
// only records that are so (told from the open record, never through a
// link), that check the bytes the writer checks, and whose file begins as
// a PDF.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/os_file.h"
#include "foundation/string.h"
#include "platform/win_types.h"

class PdfSaveRecord {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // How many bytes before the file's old end the record checks.
  static constexpr std::int32_t kTailBytes = 4096;
  // The bytes before the old end that a record checks: kTailBytes, or the
  // whole file when it is shorter. A record that checks any other number
  // is not one the writer made.
  static constexpr std::int32_t TailLength(std::uint64_t base) {
    return base < kTailBytes ? static_cast<std::int32_t>(base) : kTailBytes;
  }

  enum class Begun : std::int16_t {
    kWritten,     // the record is on the disk
    kNoFolder,    // no folder for records (no settings folder, or it cannot be made)
    kNotPrivate,  // the folder is a link, another user's or open to others: not used
    kFailed,      // the record could not be written whole; nothing is left of it
  };

  // What a recovery found, counted over the records it looked at.
  struct Recovered {
    int completed = 0;  // the rest of an update appended
    int takenBack = 0;  // the rest could not be written: what was there made inert
    int whole = 0;      // the file was as it was, or held the whole update already
    int changed = 0;    // the file changed otherwise: left alone, or bytes of ours that
                        // landed after another program's made inert; the record dropped
    int torn = 0;       // records whose own bytes do not check, or that check other bytes
                        // before the old end than the writer does: dropped
    int kept = 0;       // the file cannot be reached or locked now, or does not begin as a
                        // PDF: the record stays
    int refused = 0;    // records another user could have written or read: not run, left
  };

  PdfSaveRecord() = default;
  PdfSaveRecord(const PdfSaveRecord&) = delete;
  PdfSaveRecord& operator=(const PdfSaveRecord&) = delete;
  // Lets the record go: a record not ended stays for recovery.
  ~PdfSaveRecord();

  // Writes the record of an update of n bytes to be appended to the file at
  // fileName, whose state on disk is `file` and whose old length is `base`;
  // `tail` holds the tailLength (at most kTailBytes) bytes before base.
  Begun Begin(const String& fileName, const OsFileStamp& file, std::uint64_t base,
              const unsigned char* tail, std::int32_t tailLength, const unsigned char* update,
              std::int32_t n);
  // The file holds the whole update, or is as it was: the record goes.
  void End();

  // The folder of the records: the one set, or "save-records" in the
  // settings folder; "" goes back to that. For tests and tools.
  static void SetFolder(const String& folder);
  // Runs every record there is (at the program's start). Nothing is run
  // from a folder that is not the user's alone.
  static Recovered RecoverAll();
  // Runs the records of the file at the path, found by its identity (so
  // that a file renamed since is found too), before the file is opened.
  static Recovered RecoverFile(const String& path);

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  String path_;  // the record's path, once in place
};
