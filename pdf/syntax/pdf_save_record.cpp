#include "pdf/syntax/pdf_save_record.h"

#include <cstring>

#include "foundation/warnings.h"
#include "pdf/syntax/pdf_save_filler.h"

// A record, all numbers little-endian:
//   "LmnSave1"; volume (4); index (8); old length (8); tail length (4);
//   tail checksum (8); path length in units (4) and the path's UTF-16
//   units; update length (4) and the update's bytes; a checksum (8) of
//   everything before it.
// Its name is "<volume>-<index>-<n>.rec" in hexadecimal (.tmp while it is
// being written), so that the records of one file are found by name.

namespace {

constexpr unsigned char kMagic[8] = {'L', 'm', 'n', 'S', 'a', 'v', 'e', '1'};
constexpr std::int32_t kHeaderBytes = 8 + 4 + 8 + 8 + 4 + 8 + 4;
// No update of the program's comes near it; a larger file is not a record.
constexpr std::int64_t kMaxRecordBytes = 64 << 20;
constexpr std::int32_t kMaxPathUnits = 32768;
// Records of one file at once (left by saves cut off and not recovered).
constexpr int kMaxSequence = 64;
// Where a file must show "%PDF-" to count as one, as readers accept it.
constexpr std::uint32_t kPdfHeaderWindow = 1024;

String& FolderOverride() {
  static String folder;
  return folder;
}

std::uint64_t Checksum(const unsigned char* bytes, std::size_t n) {
  // FNV-1a: a cheap sum that no torn or zero-filled write passes.
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < n; ++i) {
    h ^= bytes[i];
    h *= 1099511628211ull;
  }
  return h;
}

void Put(unsigned char** at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) *(*at)++ = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t Get(const unsigned char* at, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

void AppendHex(String* s, std::uint64_t value, int digits) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  for (int i = digits - 1; i >= 0; --i) s->AppendChar(kHex[(value >> (4 * i)) & 15]);
}

// "<volume>-<index>-": how the records of one file begin.
String IdentityPrefix(std::uint32_t volume, std::uint64_t index) {
  String s;
  AppendHex(&s, volume, 8);
  s.AppendChar(u'-');
  AppendHex(&s, index, 16);
  s.AppendChar(u'-');
  return s;
}

bool RecordFolder(String* folder) {
  if (!FolderOverride().IsEmpty()) {
    *folder = FolderOverride();
    return true;
  }
  char16_t buffer[1024];
  const std::int32_t n = OsSettingsFolder(buffer, 1024);
  if (n <= 0) return false;
  String path(buffer, n, 0);
  path.AppendWStr(u"/save-records");
  if (path.CharCount() != n + 13) return false;
  *folder = static_cast<String&&>(path);
  return true;
}

bool Joined(const String& folder, const String& name, String* path) {
  String joined(folder);
  joined.AppendChar(u'/');
  joined.Append(name);
  if (joined.CharCount() != folder.CharCount() + 1 + name.CharCount()) return false;
  *path = static_cast<String&&>(joined);
  return true;
}

// Reads n bytes at the position; false when they are not all there.
bool ReadAt(HANDLE file, std::uint64_t position, unsigned char* into, std::uint64_t n) {
  if (n == 0) return true;
  if (position > kOsFileMaxSize) return false;
  if (OsFileSeek(file, static_cast<std::int64_t>(position), kOsSeekBegin) == kOsFileInvalid) {
    return false;
  }
  return OsFileRead(file, into, static_cast<std::uint32_t>(n)) == n;
}

// One record read and checked.
struct Parsed {
  std::uint32_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t base = 0;
  std::uint32_t tailLength = 0;
  std::uint64_t tailSum = 0;
  String path;
  const unsigned char* update = nullptr;
  std::uint32_t updateLength = 0;
};

bool Parse(const unsigned char* bytes, std::int64_t size, Parsed* r) {
  if (size < kHeaderBytes + 4 + 8 || std::memcmp(bytes, kMagic, 8) != 0) return false;
  const std::int64_t body = size - 8;
  if (Checksum(bytes, static_cast<std::size_t>(body)) != Get(bytes + body, 8)) return false;
  const unsigned char* at = bytes + 8;
  r->volume = static_cast<std::uint32_t>(Get(at, 4));
  r->index = Get(at + 4, 8);
  r->base = Get(at + 12, 8);
  r->tailLength = static_cast<std::uint32_t>(Get(at + 20, 4));
  r->tailSum = Get(at + 24, 8);
  const std::uint32_t units = static_cast<std::uint32_t>(Get(at + 32, 4));
  at = bytes + kHeaderBytes;
  if (units == 0 || units > kMaxPathUnits || r->tailLength > PdfSaveRecord::kTailBytes ||
      r->tailLength > r->base || at + 2 * std::int64_t{units} + 4 > bytes + body) {
    return false;
  }
  String path(static_cast<int>(units));
  if (!path.SetLength(static_cast<std::int32_t>(units) + 1)) return false;
  for (std::uint32_t i = 0; i < units; ++i) {
    path.Data()[i] = static_cast<char16_t>(Get(at + 2 * i, 2));
  }
  path.Data()[units] = 0;
  at += 2 * units;
  r->updateLength = static_cast<std::uint32_t>(Get(at, 4));
  at += 4;
  if (at + r->updateLength != bytes + body || r->updateLength == 0) return false;
  r->update = at;
  r->path = static_cast<String&&>(path);
  return true;
}

enum class Outcome { kCompleted, kTakenBack, kWhole, kChanged, kTorn, kKept, kRefused };

void Count(Outcome outcome, PdfSaveRecord::Recovered* into) {
  switch (outcome) {
    case Outcome::kCompleted:
      ++into->completed;
      break;
    case Outcome::kTakenBack:
      ++into->takenBack;
      break;
    case Outcome::kWhole:
      ++into->whole;
      break;
    case Outcome::kChanged:
      ++into->changed;
      break;
    case Outcome::kTorn:
      ++into->torn;
      break;
    case Outcome::kKept:
      ++into->kept;
      break;
    case Outcome::kRefused:
      ++into->refused;
      break;
  }
}

// The number after the last "/Prev" of the update (its trailer's, which
// names the newest section before it), or -1.
std::int64_t PrevOf(const Parsed& r) {
  static constexpr char kPrev[] = "/Prev";
  constexpr std::uint32_t kLength = sizeof kPrev - 1;
  for (std::uint32_t i = r.updateLength >= kLength ? r.updateLength - kLength + 1 : 0; i-- > 0;) {
    if (std::memcmp(r.update + i, kPrev, kLength) != 0) continue;
    std::uint32_t at = i + kLength;
    while (at < r.updateLength &&
           (r.update[at] == ' ' || r.update[at] == '\r' || r.update[at] == '\n')) {
      ++at;
    }
    std::int64_t value = 0;
    int digits = 0;
    for (; at < r.updateLength && r.update[at] >= '0' && r.update[at] <= '9' && digits < 18;
         ++at, ++digits) {
      value = value * 10 + (r.update[at] - '0');
    }
    return digits > 0 ? value : -1;
  }
  return -1;
}

// Overwrites bytes of the update at `start` in place (never cutting the
// file: what follows them may be another program's): see pdf_save_filler.h.
bool MakeInert(HANDLE inPlace, const Parsed& r, std::uint64_t start, std::uint64_t length) {
  return PdfOverwriteWithFiller(inPlace, r.base, start, length, PrevOf(r));
}

// How many bytes from `at` of the file are the update's from its start, up
// to `most`.
std::uint64_t MatchLength(HANDLE file, std::uint64_t at, const Parsed& r, std::uint64_t most) {
  constexpr std::uint32_t kChunk = 64 * 1024;
  auto* there = static_cast<unsigned char*>(DefaultAlloc(kChunk));
  if (there == nullptr) return 0;
  std::uint64_t matched = 0;
  while (matched < most) {
    const auto n = static_cast<std::uint32_t>(most - matched > kChunk ? kChunk : most - matched);
    if (!ReadAt(file, at + matched, there, n)) break;
    std::uint32_t k = 0;
    while (k < n && there[k] == r.update[matched + k]) ++k;
    matched += k;
    if (k < n) break;
  }
  DefaultFree(there);
  return matched;
}

// Bytes after the old end are not the update's: it may have landed further
// on, after another program's bytes (a save killed between such a write and
// the filler over it). A solid match (its first min(n, 64) bytes at least,
// and on to the update's end or the file's) within the first
// kPdfFillerSearchBytes after the old end is made inert; else the file is
// left alone.
Outcome FinishElsewhere(HANDLE file, HANDLE inPlace, const Parsed& r, std::uint64_t size) {
  const std::uint32_t needle = r.updateLength < 64 ? r.updateLength : 64;
  if (size < needle || size - needle <= r.base) return Outcome::kChanged;
  const std::uint64_t last = size - needle;  // the last place where a match may begin
  const std::uint64_t bound =
      r.base + kPdfFillerSearchBytes < last ? r.base + kPdfFillerSearchBytes : last;
  constexpr std::uint32_t kChunk = 64 * 1024;
  auto* window = static_cast<unsigned char*>(DefaultAlloc(kChunk + 64));
  if (window == nullptr) return Outcome::kKept;
  Outcome outcome = Outcome::kChanged;
  bool found = false;
  for (std::uint64_t lo = r.base + 1; lo <= bound && !found;) {
    const std::uint64_t hi = bound - lo >= kChunk ? lo + kChunk : bound + 1;  // starts in [lo, hi)
    const auto n = static_cast<std::uint32_t>(hi - lo + needle - 1);
    if (!ReadAt(file, lo, window, n)) {
      outcome = Outcome::kKept;
      break;
    }
    for (std::uint32_t i = 0; i < hi - lo && !found; ++i) {
      if (window[i] != r.update[0] || std::memcmp(window + i, r.update, needle) != 0) continue;
      const std::uint64_t at = lo + i;
      const std::uint64_t room = size - at < r.updateLength ? size - at : r.updateLength;
      const std::uint64_t matched = MatchLength(file, at, r, room);
      if (matched < needle || (matched != r.updateLength && at + matched != size)) continue;
      found = true;
      if (!MakeInert(inPlace, r, at, matched)) {
        outcome = Outcome::kKept;
        break;
      }
      warnings::Reportf(WarningCode::kSaveRecovered,
                        "%llu bytes of a save cut off were found after another program's bytes "
                        "and made inert",
                        static_cast<unsigned long long>(matched));
    }
    lo = hi;
  }
  DefaultFree(window);
  return outcome;
}

// Nothing is appended to a file that is not a PDF, whatever a record says:
// true when "%PDF-" stands within its first bytes.
bool StartsLikePdf(HANDLE file) {
  static constexpr unsigned char kMagic[] = {'%', 'P', 'D', 'F', '-'};
  unsigned char head[kPdfHeaderWindow];
  const std::uint32_t size = OsFileSize(file);
  const std::uint32_t n = size < kPdfHeaderWindow ? size : kPdfHeaderWindow;
  bool found = false;
  if (size != kOsFileInvalid && n >= sizeof kMagic && ReadAt(file, 0, head, n)) {
    for (std::uint32_t at = 0; at + sizeof kMagic <= n && !found; ++at) {
      found = std::memcmp(head + at, kMagic, sizeof kMagic) == 0;
    }
  }
  if (!found) {
    warnings::Report(WarningCode::kSaveRecordSkipped,
                     "a save record was not run: its file does not begin as a PDF");
  }
  return found;
}

// Brings the file to its old bytes or its old bytes and the whole update,
// when it is the record's file and holds its old bytes followed by a first
// part of the update; bytes of the update that cannot count (the rest did
// not fit, or landed after another program's bytes) are made inert in
// place, never cut off. `file` is open for reading and appending and
// locked; `inPlace` is the same file open for reading and writing.
Outcome Finish(HANDLE file, HANDLE inPlace, const Parsed& r) {
  if (!StartsLikePdf(file)) return Outcome::kKept;
  OsFileStamp stamp;
  if (!OsFileGetStamp(file, &stamp)) return Outcome::kKept;
  if (stamp.volume != r.volume || stamp.index != r.index) return Outcome::kKept;
  const std::uint64_t size = stamp.size;
  if (size < r.base) return Outcome::kChanged;
  // The bytes before the old end are those the record saw.
  unsigned char tail[PdfSaveRecord::kTailBytes];
  if (!ReadAt(file, r.base - r.tailLength, tail, r.tailLength)) return Outcome::kKept;
  if (Checksum(tail, r.tailLength) != r.tailSum) return Outcome::kChanged;
  const std::uint64_t landed = size - r.base;
  if (landed == 0) return Outcome::kWhole;  // nothing was appended
  const std::uint64_t compared = landed < r.updateLength ? landed : r.updateLength;
  auto* there = static_cast<unsigned char*>(DefaultAlloc(static_cast<std::size_t>(compared)));
  if (there == nullptr) return Outcome::kKept;
  const bool read = ReadAt(file, r.base, there, compared);
  const bool same = read && std::memcmp(there, r.update, static_cast<std::size_t>(compared)) == 0;
  DefaultFree(there);
  if (!read) return Outcome::kKept;
  // Bytes of another program's at the old end, or after a first part of
  // ours (how much of that part is ours cannot be told): only a whole match
  // further on is ours for certain.
  if (!same) return FinishElsewhere(file, inPlace, r, size);
  if (landed >= r.updateLength) {
    // Whole already (and perhaps appended to since): on the disk, and done.
    OsFileFlush(file);
    return Outcome::kWhole;
  }
  const auto rest = static_cast<std::uint32_t>(r.updateLength - landed);
  const std::uint32_t written = OsFileWrite(file, r.update + landed, rest);
  // Where the rest went: one appending write lands whole at the end the file
  // has then, which is right after the first part unless another program
  // appended meanwhile.
  const std::uint32_t told = OsFileTell(file);
  const bool located = told != kOsFileInvalid && told >= written;
  const std::uint64_t start = located ? std::uint64_t{told} - written : size;
  const bool ours = located && start == size;
  if (written == rest && ours && OsFileFlush(file) != 0) {
    warnings::Reportf(WarningCode::kSaveRecovered,
                      "a save cut off after %llu of %u bytes was completed",
                      static_cast<unsigned long long>(landed), r.updateLength);
    return Outcome::kCompleted;
  }
  // Not whole, or not in its place: everything of ours goes inert, the first
  // part and what went out of the rest.
  bool inert = MakeInert(inPlace, r, r.base, landed);
  if (written > 0) inert = inert && located && MakeInert(inPlace, r, start, written);
  if (!inert) return Outcome::kKept;
  if (ours) {
    warnings::Report(WarningCode::kSaveRecovered,
                     "a save cut off before its end could not be completed; what it had written "
                     "was made inert and the file reads as before");
    return Outcome::kTakenBack;
  }
  warnings::Report(WarningCode::kSaveRecovered,
                   "the rest of a save cut off landed after another program's bytes; all of it "
                   "was made inert");
  return Outcome::kChanged;
}

// Opens a record, never through a link, when it is the user's alone (told
// from the open file, whatever was at the name before): one that another
// user could have written or read is not run, and stays where it is.
HANDLE OpenRecord(const String& recordPath, bool* refused) {
  *refused = false;
  HANDLE record = OsFileOpen(recordPath.Text(), kOsOpenRead | kOsOpenWrite | kOsOpenNoLink);
  if (record == INVALID_HANDLE_VALUE || OsFileIsPrivate(record)) return record;
  OsFileClose(record);
  *refused = true;
  warnings::Report(WarningCode::kSaveRecordSkipped,
                   "a save record was not run: it is another user's, or open to others");
  return INVALID_HANDLE_VALUE;
}

// Runs one record: `target` is the file to finish, or null for the path the
// record names; either way only the record's own file is touched.
Outcome RunRecord(const String& recordPath, const String* target) {
  bool refused = false;
  HANDLE record = OpenRecord(recordPath, &refused);
  if (refused) return Outcome::kRefused;
  if (record == INVALID_HANDLE_VALUE) return Outcome::kKept;
  // A save that is still running holds its record locked.
  if (!OsFileLock(record)) {
    OsFileClose(record);
    return Outcome::kKept;
  }
  const std::uint32_t size = OsFileSize(record);
  if (size == kOsFileInvalid || size > kMaxRecordBytes) {
    OsFileClose(record);
    return Outcome::kKept;
  }
  auto* bytes = static_cast<unsigned char*>(DefaultAlloc(size > 0 ? size : 1));
  if (bytes == nullptr) {
    OsFileClose(record);
    return Outcome::kKept;
  }
  Parsed r;
  const bool whole = OsFileRead(record, bytes, size) == size;
  if (!whole || !Parse(bytes, size, &r)) {
    DefaultFree(bytes);
    if (!whole) {
      OsFileClose(record);
      return Outcome::kKept;
    }
    // Torn: the append it was written for never began.
    OsFileDelete(recordPath.Text());
    OsFileClose(record);
    return Outcome::kTorn;
  }
  const auto expected = static_cast<std::uint32_t>(PdfSaveRecord::TailLength(r.base));
  if (r.tailLength != expected) {
    // Not a record the writer makes (one with no tail would match any
    // file): not run, and it goes from the user's own folder as a torn one.
    warnings::Reportf(WarningCode::kSaveRecordSkipped,
                      "a save record was dropped: it checks %u bytes before the old end, not %u",
                      r.tailLength, expected);
    DefaultFree(bytes);
    OsFileDelete(recordPath.Text());
    OsFileClose(record);
    return Outcome::kTorn;
  }
  const String& path = target != nullptr ? *target : r.path;
  Outcome outcome = Outcome::kKept;
  {
    OsFileHolder file(OsFileOpen(path.Text(), kOsOpenRead | kOsOpenWrite | kOsOpenAppend));
    OsFileHolder inPlace(file.Ok() ? OsFileOpen(path.Text(), kOsOpenRead | kOsOpenWrite)
                                   : INVALID_HANDLE_VALUE);
    OsFileStamp one, other;
    if (inPlace.Ok() && OsFileGetStamp(file.Get(), &one) && OsFileGetStamp(inPlace.Get(), &other) &&
        one.volume == other.volume && one.index == other.index && OsFileLock(file.Get())) {
      outcome = Finish(file.Get(), inPlace.Get(), r);
    }
  }
  DefaultFree(bytes);
  // Once the file is settled the record has served. A removal that does not
  // reach the disk leaves a record of a finished file, which the next
  // recovery finds whole.
  if (outcome != Outcome::kKept) OsFileDelete(recordPath.Text());
  OsFileClose(record);
  return outcome;
}

struct Listing {
  String folder;
  String prefix;  // only records whose name begins so; empty: all
  const String* target = nullptr;
  PdfSaveRecord::Recovered recovered;
  bool tmp = false;  // this pass looks at temporary records
};

bool StartsWith(const char16_t* name, const String& prefix) {
  for (std::int32_t i = 0; i < prefix.CharCount(); ++i) {
    if (name[i] != prefix[i]) return false;
  }
  return true;
}

bool Visit(const char16_t* name, void* context) {
  auto* listing = static_cast<Listing*>(context);
  if (!StartsWith(name, listing->prefix)) return true;
  String path;
  if (!Joined(listing->folder, String(name, -1, 0), &path)) return true;
  if (listing->tmp) {
    // A record cut off while it was written: no append had begun. One that
    // is locked belongs to a save still writing it.
    bool refused = false;
    HANDLE record = OpenRecord(path, &refused);
    if (refused) ++listing->recovered.refused;
    if (record == INVALID_HANDLE_VALUE) return true;
    if (OsFileLock(record)) {
      OsFileDelete(path.Text());
      ++listing->recovered.torn;
    }
    OsFileClose(record);
    return true;
  }
  Count(RunRecord(path, listing->target), &listing->recovered);
  return true;
}

PdfSaveRecord::Recovered Recover(const String& prefix, const String* target) {
  Listing listing;
  if (!RecordFolder(&listing.folder)) return listing.recovered;
  // Records in a folder someone else can reach could be anybody's.
  switch (OsFolderCheckPrivate(listing.folder.Text())) {
    case OsFolderPrivacy::kPrivate:
      break;
    case OsFolderPrivacy::kMissing:
      return listing.recovered;
    case OsFolderPrivacy::kNotPrivate:
      warnings::Report(WarningCode::kSaveRecordSkipped,
                       "save records were not run: their folder is a link, another user's, or "
                       "open to others");
      return listing.recovered;
  }
  listing.prefix = prefix;
  listing.target = target;
  OsFolderList(listing.folder.Text(), u".rec", Visit, &listing);
  listing.tmp = true;
  OsFolderList(listing.folder.Text(), u".tmp", Visit, &listing);
  return listing.recovered;
}

}  // namespace

PdfSaveRecord::~PdfSaveRecord() {
  if (handle_ != INVALID_HANDLE_VALUE) OsFileClose(handle_);
}

PdfSaveRecord::Begun PdfSaveRecord::Begin(const String& fileName, const OsFileStamp& file,
                                          std::uint64_t base, const unsigned char* tail,
                                          std::int32_t tailLength, const unsigned char* update,
                                          std::int32_t n) {
  String folder;
  if (!RecordFolder(&folder) || !OsFolderMake(folder.Text())) return Begun::kNoFolder;
  // Looked at itself after it was made, so that a link or a folder someone
  // else made first takes no record.
  if (OsFolderCheckPrivate(folder.Text()) != OsFolderPrivacy::kPrivate) return Begun::kNotPrivate;
  const std::int32_t units = fileName.CharCount();
  if (n <= 0 || units <= 0 || units > kMaxPathUnits || tailLength < 0 || tailLength > kTailBytes) {
    return Begun::kFailed;
  }
  const std::int64_t size = std::int64_t{kHeaderBytes} + 2 * std::int64_t{units} + 4 + n + 8;
  if (size > kMaxRecordBytes) return Begun::kFailed;
  auto* bytes = static_cast<unsigned char*>(DefaultAlloc(static_cast<std::size_t>(size)));
  if (bytes == nullptr) return Begun::kFailed;
  unsigned char* at = bytes;
  std::memcpy(at, kMagic, 8);
  at += 8;
  Put(&at, file.volume, 4);
  Put(&at, file.index, 8);
  Put(&at, base, 8);
  Put(&at, static_cast<std::uint32_t>(tailLength), 4);
  Put(&at, Checksum(tail, static_cast<std::size_t>(tailLength)), 8);
  Put(&at, static_cast<std::uint32_t>(units), 4);
  for (std::int32_t i = 0; i < units; ++i) Put(&at, fileName[i], 2);
  Put(&at, static_cast<std::uint32_t>(n), 4);
  std::memcpy(at, update, static_cast<std::size_t>(n));
  at += n;
  Put(&at, Checksum(bytes, static_cast<std::size_t>(at - bytes)), 8);

  // Written whole under a temporary name, locked, then renamed into place:
  // a recovery never meets a record half written.
  const String prefix = IdentityPrefix(file.volume, file.index);
  // A folder where no record can be made at all serves as none.
  Begun begun = Begun::kNoFolder;
  for (int sequence = 0; sequence < kMaxSequence && begun == Begun::kNoFolder; ++sequence) {
    String name(prefix);
    AppendHex(&name, static_cast<std::uint64_t>(sequence), 2);
    String tmpName(name), recName(name);
    tmpName.AppendWStr(u".tmp");
    recName.AppendWStr(u".rec");
    String temporary, placed;
    if (!Joined(folder, tmpName, &temporary) || !Joined(folder, recName, &placed)) {
      begun = Begun::kFailed;
      break;
    }
    HANDLE record = OsFileOpen(temporary.Text(),
                               kOsOpenWrite | kOsOpenCreate | kOsOpenExclusive | kOsOpenPrivate);
    if (record == INVALID_HANDLE_VALUE) continue;  // taken: the next number
    const bool written =
        OsFileLock(record) && OsFileWrite(record, bytes, static_cast<std::uint32_t>(size)) ==
                                  static_cast<std::uint32_t>(size);
    if (!written) {
      OsFileDelete(temporary.Text());
      OsFileClose(record);
      begun = Begun::kFailed;
      break;
    }
    if (!OsFileRename(temporary.Text(), placed.Text())) {
      // A record of that name is there already: the next number.
      OsFileDelete(temporary.Text());
      OsFileClose(record);
      continue;
    }
    // On the disk, and its name in the folder, before the file is touched.
    if (OsFileFlush(record) == 0 || !OsFolderSync(folder.Text())) {
      OsFileDelete(placed.Text());
      OsFileClose(record);
      begun = Begun::kFailed;
      break;
    }
    handle_ = record;
    path_ = static_cast<String&&>(placed);
    begun = Begun::kWritten;
  }
  DefaultFree(bytes);
  return begun;
}

void PdfSaveRecord::End() {
  if (handle_ == INVALID_HANDLE_VALUE) return;
  OsFileDelete(path_.Text());
  OsFileClose(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

void PdfSaveRecord::SetFolder(const String& folder) { FolderOverride() = folder; }

PdfSaveRecord::Recovered PdfSaveRecord::RecoverAll() { return Recover(String(), nullptr); }

PdfSaveRecord::Recovered PdfSaveRecord::RecoverFile(const String& path) {
  HANDLE file = OsFileOpen(path.Text(), kOsOpenRead);
  if (file == INVALID_HANDLE_VALUE) return Recovered();
  OsFileStamp stamp;
  const bool known = OsFileGetStamp(file, &stamp);
  OsFileClose(file);
  if (!known) return Recovered();
  return Recover(IdentityPrefix(stamp.volume, stamp.index), &path);
}
