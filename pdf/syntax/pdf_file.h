// PdfFile opens one PDF file over a random-access stream and is the source of
// every indirect object of the document. At construction it reads the header,
// finds the newest cross-reference section through "startxref", reads it and
// every older one along the /Prev chain into one PdfXrefTable and keeps the
// newest trailer. Objects are loaded by number on demand and remembered in the
// table's cache column, through which references resolve.
//
// Only classic cross-reference tables are read: a file whose cross-reference
// is a stream does not open, and OpenStatus() tells that it is valid but not
// supported. A file with no readable table or trailer does not open either.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/os_file.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/vector.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_offset_set.h"
#include "pdf/security/pdf_security.h"

class PdfDocument;
class PdfDocumentParser;
class PdfParser;
class PdfProgramBudget;
class PdfReference;

// Result of reading the header.
struct PdfHeader {
  LUMENO_DEFAULT_HEAP_OPERATORS
  double version = 1.3;    // 1.3 until a header is accepted
  std::int16_t valid = 0;  // -1 accepted, 0 rejected
};

// The newest trailer dictionary: a copy of it plus the file offset of the
// cross-reference section it follows.
class PdfTrailer : public PdfDict {
 public:
  LUMENO_PDF_OBJECT_OPERATORS(PdfTrailer, heap_)

  PdfTrailer(const PdfDict& source, std::int64_t xrefOffset);

  // The dictionary's text, " (", the /Size value (-1 when missing), ") trailer".
  String* ToText() const override;

  std::int64_t XrefOffset() const { return xrefOffset_; }

 private:
  static HeapHandle heap_;
  std::int64_t xrefOffset_;
};

// One row of the cross-reference table.
struct PdfXrefEntry {
  // File offset of the object's header (files pass 2 GB); or one of the
  // marks below.
  std::int64_t position;
  // The loaded object (borrowed: the cache holds no reference), or null.
  PdfObject* cached;
  // A free entry's next free object number; any other entry's cache count.
  std::int32_t countOrNext;
};

enum : std::int64_t {
  kXrefNoEntry = -1,  // no section has listed the number
  kXrefFree = -2,     // free
  kXrefNew = -3,      // numbered in memory, not yet in the file
};

// The cross-reference table: one flat array indexed by object number, with
// entries from the general heap. Entry 0 heads the free list.
class PdfXrefTable {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // maxEntries bounds what subsections may ask for (no file can list more
  // objects than it has bytes).
  explicit PdfXrefTable(std::int32_t maxEntries);
  PdfXrefTable(const PdfXrefTable&) = delete;
  PdfXrefTable& operator=(const PdfXrefTable&) = delete;
  ~PdfXrefTable();

  // Reads one section at the parser's position: "xref" and its subsections.
  // The token that ended the section is left in the parser's tokenizer.
  bool ParseSection(PdfParser* parser);
  // Reads one subsection straight from the tokenizer; false at the first
  // token that is no number (normally "trailer") or at a malformed one.
  bool ParseSubsection(PdfParser* parser);

  // Enters, counts and forgets cached objects (see the .cpp); with n == -1
  // gives a new object a number (from the free list, else a new last entry).
  bool SetCached(std::int32_t n, PdfObject* object);
  // How new objects are numbered: never below `floor` (the largest /Size the
  // file's trailers name: numbers the sections do not list may still be in
  // use), and from the free list only when `reuseFree` (a file whose
  // sections are all tables, where a free entry is free for every reader).
  void SetNumbering(std::int64_t floor, bool reuseFree);
  // The number the next new object gets when the free list is not used.
  std::int64_t NextNewNumber() const { return numberFloor_ > count_ ? numberFloor_ : count_; }
  // The most entries this table may have.
  std::int32_t MaxEntries() const { return maxEntries_; }

  std::int32_t Count() const { return count_; }
  std::int32_t LowestFirst() const { return lowestFirst_; }
  // Entry n, or null when n is outside the table.
  PdfXrefEntry* Entry(std::int32_t n) const {
    return n >= 0 && n < count_ ? &entries_[n] : nullptr;
  }
  // Number of entries that hold a cached object.
  std::int32_t CachedCount() const;

 private:
  // Grows the table to n entries {-1, none, 0}.
  bool Grow(std::int32_t n);

  std::int32_t count_;
  std::int32_t lowestFirst_;
  PdfXrefEntry* entries_;
  std::int32_t capacity_;
  std::int32_t maxEntries_;
  std::int64_t numberFloor_ = 0;
  bool reuseFree_ = true;
};

// Results of PdfFile::SaveIncremental and PdfFile::SaveAppData.
enum : std::int16_t {
  kPdfSaveDone = 1,          // the update was written and flushed to disk
  kPdfSaveNothing = 0,       // nothing was written (nothing to save, no modify permission)
  kPdfSaveCannotWrite = -1,  // the file cannot be written now: it does not open for
                             // appending or another program holds it locked; a
                             // retry may succeed
  kPdfSaveFileChanged = -4,  // the file changed on disk since it was opened (another
                             // program wrote, cut or replaced it), or it was saved
                             // through this PdfFile already: a retry cannot help.
                             // Nothing was written, or what was written landed after
                             // the other program's bytes and was made inert in place:
                             // the file reads as the other program left it
  kPdfSaveWriteFailed = -2,  // a write fell short (of the update: what was written was
                             // made inert in place and the file reads as before; or of
                             // its write-ahead record: the file was not touched); a
                             // warning says which. A retry through the same PdfFile
                             // may go through
  kPdfSaveRefused = -3,      // an object cannot be written back as the file has it, or the
                             // file would grow past the largest size handled (a warning
                             // says which and why); nothing was written
  kPdfSaveNoMemory = -5,     // memory for the update was short; the file is as it was
};

// Points of a save at which a test may stop it (PdfFile::SetSaveHook).
enum class PdfSaveStage : std::int16_t {
  kRecorded,  // the write-ahead record is on the disk; nothing appended yet
  kChecked,   // the file checked again, right before the update's write
  kAppended,  // the update's write returned (whole or short); not flushed
  kFlushed,   // the update is on the disk; the record not yet removed
};

// An object that a save writes from its own bytes in the file rather than
// from what the parser made of them, with one entry (its value taken from
// the object in memory) put in and any old entry under that key left out.
struct PdfSaveCopy {
  std::int32_t number = -1;
  const PdfName* key = nullptr;
};

// Why a file did not open (kOpened when it did, or when only a password is
// missing).
enum class PdfOpenStatus : std::int16_t {
  kOpened = 0,
  kNoStream,    // no usable stream, or no memory for the reader
  kNoHeader,    // no "%PDF-" header
  kDamaged,     // no cross-reference table or trailer could be read
  kXrefStream,  // the cross-reference is a stream: a valid file, not supported
};

class PdfFile {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Loads nest (a stream's indirect /Length, typed constructors resolving
  // their entries) at most this deep.
  static constexpr int kMaxNestedLoads = 32;

  // Opens the file over the stream (not owned: the caller deletes it after the
  // file). The viewer passes tolerant 0. The result is told by IsValid().
  PdfFile(SeekableInputStream* stream, int tolerant);
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;
  // Objects loaded from the file that are still alive here are kept alive by
  // each other only (a page's /Parent and its parent's /Kids, an outline's
  // /Next and /Prev): every reference of the file drops its target, so that
  // they go. The stream is not deleted.
  virtual ~PdfFile();

  // The steps of construction.
  bool Open(int tolerant);
  bool ReadHeader(int tolerant);
  bool FindStartXref(int tolerant);
  bool ReadXrefStep(int tolerant);

  // Object n with one reference for the caller: a new null object when it
  // cannot be loaded (never null unless memory runs out). The stream position
  // is restored in every case.
  PdfObject* LoadObject(std::int32_t n);
  // Positions the stream on object n's header.
  bool SeekObject(std::int32_t n);
  // The cached object (borrowed), or null; also null when the file is not
  // valid or n is outside the table.
  PdfObject* GetCached(std::int32_t n) const;
  // Counts the cache entry down (the holder dropped its object).
  void ReleaseCached(std::int32_t n);
  void SetDocument(PdfDocument* document);
  // True while object n is being loaded (a reference resolved inside that load
  // gets a failed copy, which must not be cached).
  bool IsLoading(std::int32_t n) const;
  // The standard security handler (revision 2): true when the password (or
  // none) passed the user or the owner test. On a pass the file becomes
  // valid, the permission word is set and, the first time, the file key. The
  // text is what the user typed: it is turned into PDFDocEncoding bytes.
  bool Authenticate(const String* password);
  // The same for a password given as the bytes the handler hashes (null or
  // n <= 0: none). Only the first 32 bytes count.
  bool AuthenticateBytes(const std::uint8_t* password, std::int32_t n);
  // How the file is encrypted: kUnsupported tells that no password can open
  // it (another handler, or a revision above 2).
  PdfEncryption Encryption() const { return encryption_; }
  bool IsEncrypted() const { return encryption_ != PdfEncryption::kNone; }
  // Object number of the /Encrypt dictionary (-1 when it is direct or
  // missing): its strings are never enciphered.
  std::int32_t EncryptNumber() const { return encryptNumber_; }

  // Appends an incremental update to the file this PdfFile was opened from:
  // the objects the vector's entries resolve to (streams are skipped), a
  // cross-reference section for them and a trailer whose /Prev leads to the
  // newest section of the file as opened. The file must be the one opened and
  // unchanged since (a file only touched counts as changed); one successful
  // save per opened file (reopen it to save again; a save that fell short
  // right at the file's end may be tried again). Answers a kPdfSave...
  // result; the file is either complete with the update, flushed to disk, or
  // reads as it did, any bytes of the update in it made inert in place (see
  // pdf_writer.cpp). A save cut off by the end of the program is finished
  // from its write-ahead record (pdf_save_record.h).
  std::int16_t SaveIncremental(const ObjectVector& objects, const String& fileName);
  // The same, writing the object that `copy` names from its own bytes.
  std::int16_t SaveIncremental(const ObjectVector& objects, const String& fileName,
                               const PdfSaveCopy* copy);
  // The catalog's /LumenoData dictionary (borrowed), or null.
  PdfDict* GetAppData();
  // Stores the application data (taking over the caller's reference in every
  // case) through SaveIncremental; see pdf_app_data.h.
  std::int16_t SaveAppData(PdfDict* data, const String& fileName);
  // Tests only: the bytes the following saves may still write, after which
  // every write falls short as on a full disk; -1 lifts the limit.
  static void SetSaveWriteLimit(std::int64_t bytes);
  // Tests only: called at each stage of the following saves (null: none).
  static void SetSaveHook(void (*hook)(PdfSaveStage stage));

  bool IsValid() const { return valid_ != 0; }
  std::int16_t Valid() const { return valid_; }
  PdfOpenStatus OpenStatus() const { return openStatus_; }
  // Cross-reference sections read along the /Prev chain, and the work the
  // test for sections already read has done (both for tests).
  std::int32_t SectionsRead() const { return sectionsRead_.Count(); }
  std::int64_t SectionProbes() const { return sectionsRead_.Probes(); }
  SeekableInputStream* Stream() const { return stream_; }
  const PdfHeader* Header() const { return header_; }
  PdfTrailer* Trailer() const { return trailer_; }
  PdfXrefTable* Table() const { return table_; }
  PdfDocumentParser* Parser() const { return parser_; }
  std::uint32_t Permissions() const { return permissions_; }
  const std::uint8_t* FileKey() const { return fileKey_; }
  std::int64_t XrefOffset() const { return xrefOffset_; }
  // The largest /Size of the trailers along the /Prev chain and of the
  // cross-reference streams they name (0 when none names one).
  std::int64_t ChainSize() const { return chainSize_; }
  // True when a trailer of the chain names a cross-reference stream
  // (/XRefStm): a file whose objects are not all listed in its tables.
  bool HasXrefStreams() const { return hasXrefStreams_; }
  // What the document's embedded programs may hold in memory; every stream
  // read from the file shares it. Null only when memory was short.
  PdfProgramBudget* ProgramBudget() const { return programBudget_; }

 private:
  friend class PdfReference;
  void LinkReference(PdfReference* reference);
  void UnlinkReference(PdfReference* reference);
  bool Seek(std::int64_t position);
  // Reads the section at the offset and its trailer; the next offset of the
  // chain goes to xrefOffset_.
  bool ReadSection(std::int64_t offset);
  // Notes the /Size of a trailer and of the cross-reference stream its
  // /XRefStm names.
  void NoteTrailerSizes(PdfDict* trailer);
  // The dictionary of the cross-reference stream object ("N G obj << /Type
  // /XRef ...") at the offset, with one reference for the caller, or null.
  PdfDict* XrefStreamDictAt(std::int64_t offset);
  bool IsXrefStreamAt(std::int64_t offset);
  // Classifies the trailer's /Encrypt and notes its object number.
  PdfEncryption ReadEncryption();
  // Every reference of the file drops its target (loaded again on demand).
  void DropLoadedObjects();
  // True, with a warning that names it, when the newest trailer's /Size is
  // written as no number (such as "1e9", which the lenient parser reads as
  // 1 and a keyword): other readers call the file damaged, and no save can
  // count its objects.
  bool TrailerSizeUnreadable();
  // Appends the update's bytes to the file at `base` (its length when
  // opened, or after a filler of ours): locked, checked, whole or made inert
  // (see pdf_writer.cpp).
  std::int16_t AppendUpdate(const String& fileName, std::uint64_t base, const unsigned char* bytes,
                            std::int32_t n);

  std::int16_t valid_;
  SeekableInputStream* stream_;
  PdfHeader* header_;
  PdfTrailer* trailer_;
  PdfXrefTable* table_;
  PdfDocumentParser* parser_;
  std::int64_t xrefOffset_;
  std::uint32_t permissions_;
  std::uint8_t* fileKey_;
  PdfEncryption encryption_;
  std::int32_t encryptNumber_;
  PdfOpenStatus openStatus_;
  std::int64_t chainSize_ = 0;
  bool hasXrefStreams_ = false;
  // Offsets of the sections read: a /Prev chain that comes back ends.
  PdfOffsetSet sectionsRead_;
  // Object numbers being loaded, outermost first: a load that comes back to
  // one of them (a stream whose /Length names itself) fails.
  std::int32_t loading_[kMaxNestedLoads];
  int loadDepth_;
  // Every live reference made on this file.
  PdfReference* references_;
  // The file on disk as the stream found it when it was opened, when the
  // stream knows it; a save checks that it is still so.
  OsFileStamp openStamp_;
  bool hasOpenStamp_;
  // Set once a save has written to the file, but for a save whose bytes were
  // made inert right at the old end: no further save goes through.
  bool saveBlocked_;
  // The file's length after such a filler, which the next save appends to
  // (0: the length the stream found).
  std::uint64_t saveBase_ = 0;
  // Where the newest trailer's dictionary begins in the file (0: unknown).
  std::uint32_t trailerAt_ = 0;
  PdfProgramBudget* programBudget_ = nullptr;
};
