// Bookmarks: named places in the open document (a page, a zoom and the point
// of the page at the centre of the view), kept inside the PDF file itself in
// the application data, group "Bookmarks", one group "0", "1", ... per
// bookmark holding the strings "pagenum", "zoom", "x", "y", "name" and
// "doc".
//
// A name or file name with a character above U+00FF is stored as a PDF text
// string (the byte-order mark FE FF, then UTF-16BE), which the file reader
// decodes; Latin-1 texts are stored as they are.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/heap_handle.h"
#include "foundation/list.h"
#include "foundation/string.h"
#include "pdf/document/pdf_app_data.h"

class GWindow;

// What stores itself into a group of the application data.
using AppDataItem = AppDataRecord;

// The group the bookmarks live in.
extern const String kBookmarksGroup;

// The text as stored, one byte per unit: itself when every unit is at most
// U+00FF and it does not start with the byte-order mark (which the reader
// would take for one), else FE FF and its units big-endian.
String EncodeStoredText(const String& text);

class BookmarkRecord : public AppDataRecord {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Display quality of a bookmark made or loaded (kept in memory only).
  static constexpr std::int32_t kDefaultQuality = 2;

  BookmarkRecord() = default;
  BookmarkRecord(const BookmarkRecord& other);
  BookmarkRecord& operator=(const BookmarkRecord& other) { return Assign(other); }
  ~BookmarkRecord() override = default;

  // Writes the six strings in order; 0 at the first that fails, else -1.
  std::int16_t Save(AppDataWriter* writer) override;
  // Reads them in the same order, each field set as soon as it is read; 0 at
  // the first missing one, else -1.
  std::int16_t Load(AppDataReader* reader) override;
  // Everything but the quality back to the start values.
  virtual void Reset();

  BookmarkRecord& Assign(const BookmarkRecord& other);
  // -1 when page, zoom, document and quality are equal (name and position
  // are not compared), else 0.
  int Equals(const BookmarkRecord& other) const;
  // name = "Page N--Z%" (zoom x 100 truncated), with the flag followed by
  // "--" and the quality's name; an unknown quality becomes 2 ("Normal").
  void MakeLabel(int withQuality);

  std::int32_t pagenum = 0;
  double zoom = 0.0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  String name;
  String doc;
  std::int32_t quality = kDefaultQuality;
};

// The document's bookmarks in the order they were added. The list owns its
// records.
class BookmarkList : public AppDataRecord {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  BookmarkList() = default;
  BookmarkList(const BookmarkList&) = delete;
  BookmarkList& operator=(const BookmarkList&) = delete;
  // Deletes every record.
  ~BookmarkList() override { Clear(); }

  // One group per record, named by its index; the last group's answer (-1
  // for an empty list). Stops at the first group not written.
  std::int16_t Save(AppDataWriter* writer) override;
  // Groups "0", "1", ... appended while they load whole; -1 always.
  std::int16_t Load(AppDataReader* reader) override;

  // Deletes every record and empties the list.
  void Clear();
  // Takes the record over; false (record not taken) when memory fails.
  bool Append(BookmarkRecord* record);
  // -1 when a record's name equals the record's (case matters), else 0.
  int FindName(const BookmarkRecord& record);
  // Unlinks the entry holding the record (not deleted): 1, or -7 when the
  // record is null or not listed.
  int Remove(BookmarkRecord* record);

  int Count() const { return records_.Count(); }
  BookmarkRecord* At(int index);
  List<BookmarkRecord*>& Records() { return records_; }

 private:
  List<BookmarkRecord*> records_;
};

// The message of a failed save, by the commit's result (-1 locked, -2 disk
// full, -3 a file that cannot be updated as it stands, -4 a file another
// program changed since it was opened, -5 out of memory); empty for any
// other result. Without `retry` the advice to try again gives way to what
// became of the file: the box then offers no retry.
String SaveFailureText(int commitResult, bool retry = true);

// Saves the list as the group "Bookmarks" through a writer `makeWriter`
// gives; a writer commits once, so every new attempt takes a new writer and
// writes the group again. A locked file, a full disk or a want of memory asks
// the user (caption "Error", OK to try again, Cancel to give up); a file
// that cannot be updated as it stands, or that another program changed
// since it was opened, is said once (OK) and not tried again. While the
// program quits (`quitting`, or a quit waiting in the queue) no box offers
// a retry: each failure is said once. Answers the last commit's result (1
// saved), or 0 when no writer came. At most kMaxSaveAttempts attempts are
// made.
constexpr int kMaxSaveAttempts = 20;
int SaveBookmarkList(BookmarkList& list, const std::function<AppDataWriter*()>& makeWriter,
                     GWindow* owner, bool quitting = false);
