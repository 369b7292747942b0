// The incremental-update writer. The system never rewrites a PDF file: it
// appends the changed and new objects, a cross-reference section for them and
// a trailer whose /Prev leads back to the section that was newest when the
// file was opened. Every piece is built as text in memory and written as the
// low bytes of its units, with a carriage return as the end of line (CR LF
// inside the 20-byte cross-reference entries).
//
// A save is whole or counts for nothing, and never costs another program's
// bytes:
// - the update is built whole in memory first, and objects that would not
//   read back as the file has them refuse the save before anything is
//   written;
// - the file is locked for the save, and the save only starts on the very
//   file that was opened, unchanged since (same file, size and write time);
// - before the first byte goes out, a write-ahead record of the update is
//   put on the disk beside the settings (pdf_save_record.h): a save cut off
//   in the middle (the program killed, the power gone) is completed, or
//   taken back, at the next start or the next open of the file;
// - the record takes milliseconds, in which a program that appends without
//   a lock may write: the file is checked again right before the write, and
//   any change refuses the save with nothing written;
// - the update goes out in one appending write, which lands whole at the end
//   the file has then, so that where it landed is known: where that is not
//   the old end (another program appended or cut in the moment between),
//   the update's offsets are wrong there;
// - bytes of ours that must not count (landed in the wrong place, a short
//   write, a failed flush) are never cut off, since another program may
//   have appended after them: they are overwritten in place, and only they,
//   with an inert filler (pdf_save_filler.h), and the file reads as before;
//   a filler right at the old end with nothing after it becomes the end a
//   later save through the same PdfFile appends to;
// - success is only reported once the update is on the disk.
#include <cstring>

#include "foundation/file_stream.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_dict_source.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_parser.h"
#include "pdf/syntax/pdf_reference.h"
#include "pdf/syntax/pdf_save_filler.h"
#include "pdf/syntax/pdf_save_record.h"
#include "pdf/syntax/pdf_tokenizer.h"

namespace {

// Tests only: what the saves may still write (-1: no limit), and who is told
// of each stage of a save.
std::int64_t gWriteLimit = -1;
void (*gSaveHook)(PdfSaveStage stage) = nullptr;

void Stage(PdfSaveStage stage) {
  if (gSaveHook != nullptr) gSaveHook(stage);
}

// One row of the working table: where an object of the update starts.
struct SavedEntry {
  std::int64_t position;  // -1 until the object is written
  std::int32_t generation;
};

void AppendInt(String* s, std::int64_t value) {
  char16_t digits[24];
  int n = 0;
  bool negative = value < 0;
  std::uint64_t v =
      negative ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
  do {
    digits[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) s->AppendChar(u'-');
  while (n > 0) s->AppendChar(digits[--n]);
}

// The value in decimal with zeros in front up to `width` characters.
void AppendPadded(String* s, std::int64_t value, int width, const char16_t* suffix) {
  String text;
  AppendInt(&text, value);
  if (suffix != nullptr) text.AppendWStr(suffix);
  for (std::int32_t i = text.CharCount(); i < width; ++i) s->AppendChar(u'0');
  s->Append(text);
}

// "n g R".
void AppendReference(String* s, const PdfObject* reference) {
  AppendInt(s, reference->ObjectNumber());
  s->AppendChar(u' ');
  AppendInt(s, reference->Generation());
  s->AppendWStr(u" R");
}

// Objects whose data follow their dictionary in the file: the writer never
// writes stream data, so it writes no stream at all.
bool IsStream(const PdfObject* object) {
  std::int16_t kind = object->Kind();
  return kind == kPdfKindStream || kind == kPdfKindImage || kind == kPdfKindForm;
}

// True when ToSyntax writes the object so that every reader reads it back
// as it was read: every key a name and no keyword standing as a value (what
// the lenient parser makes of syntax it does not understand).
bool WritesBackAsRead(PdfObject* object, int depth) {
  if (object == nullptr || object->Kind() == kPdfKindReference) return true;
  if (depth > PdfParser::kMaxDepth) return false;
  switch (object->Type()) {
    case kPdfTypeKeyword:
      return false;
    case kPdfTypeArray: {
      auto* array = static_cast<PdfArray*>(object);
      for (std::int32_t i = 0; i < array->Count(); ++i) {
        if (!WritesBackAsRead(array->Item(i), depth + 1)) return false;
      }
      return true;
    }
    case kPdfTypeDict: {
      PdfDictCursor cursor(static_cast<PdfDict*>(object)->Entries());
      for (int more = cursor.First(); more != 0; more = cursor.Next()) {
        if (cursor.Key() == nullptr || cursor.Key()->Type() != kPdfTypeName) return false;
        if (!WritesBackAsRead(cursor.Value(), depth + 1)) return false;
      }
      return true;
    }
    default:
      return true;
  }
}

// The update's text as bytes (the low byte of each unit), or null.
unsigned char* Narrow(const String& text) {
  const std::int32_t n = text.CharCount();
  auto* bytes = static_cast<unsigned char*>(DefaultAlloc(static_cast<std::size_t>(n > 0 ? n : 1)));
  if (bytes == nullptr) return nullptr;
  for (std::int32_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(text[i] & 0xFF);
  return bytes;
}

// Appends a piece of the update; false when memory ran short (the String
// is then left as it was).
bool AppendPiece(String* update, const String& piece) {
  const std::int32_t before = update->CharCount();
  update->Append(piece);
  return update->CharCount() == before + piece.CharCount();
}

// True when the text is a number as PDF writes one: a sign, digits and at
// most one point.
bool IsPdfNumber(const char* text, int n) {
  int at = 0;
  if (at < n && (text[at] == '+' || text[at] == '-')) ++at;
  int digits = 0;
  bool point = false;
  for (; at < n; ++at) {
    if (text[at] >= '0' && text[at] <= '9') {
      ++digits;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits > 0;
}

}  // namespace

bool PdfFile::TrailerSizeUnreadable() {
  // The newest trailer's dictionary as bytes: the value after its "/Size"
  // as written (the parser may have read "1e9" as 1 and a keyword, which
  // may also have cost an entry after it). A trailer is short.
  static constexpr std::uint32_t kMostBytes = 64 * 1024;
  if (trailerAt_ == 0 || stream_ == nullptr) return false;
  const std::uint32_t at = stream_->Tell();
  if (stream_->Seek(trailerAt_) == 0) return false;
  static constexpr char kSize[] = "/Size";
  int matched = 0;
  char value[32];
  int length = 0;
  bool inValue = false;
  for (std::uint32_t read = 0; read < kMostBytes; ++read) {
    const int c = stream_->GetChar();
    if (c < 0) break;
    if (inValue) {
      if (PdfTokenizer::IsWhiteSpace(c) && length == 0) continue;
      if (PdfTokenizer::IsDelimiter(c) || c == '/' || c == '(' || c == ')' || length == 31) break;
      value[length++] = static_cast<char>(c);
      continue;
    }
    if (c == kSize[matched]) {
      if (kSize[++matched] != 0) continue;
      // "/Size" and not a longer name.
      const int next = stream_->GetChar();
      if (next < 0) break;
      if (!PdfTokenizer::IsDelimiter(next) && next != '/' && next != '(') {
        matched = 0;
        continue;
      }
      inValue = true;
      if (!PdfTokenizer::IsWhiteSpace(next)) break;
      continue;
    }
    matched = c == kSize[0] ? 1 : 0;
  }
  stream_->Seek(at);
  if (!inValue || length == 0 || IsPdfNumber(value, length)) return false;
  value[length] = 0;
  warnings::Reportf(WarningCode::kSaveRefused,
                    "not saved: the trailer's /Size %s is not a count of objects", value);
  return true;
}

void PdfFile::SetSaveWriteLimit(std::int64_t bytes) { gWriteLimit = bytes < 0 ? -1 : bytes; }

void PdfFile::SetSaveHook(void (*hook)(PdfSaveStage stage)) { gSaveHook = hook; }

std::int16_t PdfFile::SaveIncremental(const ObjectVector& objects, const String& fileName) {
  return SaveIncremental(objects, fileName, nullptr);
}

std::int16_t PdfFile::SaveIncremental(const ObjectVector& objects, const String& fileName,
                                      const PdfSaveCopy* copy) {
  if (objects.Count() == 0 || (permissions_ & kPdfPermModify) == 0) return kPdfSaveNothing;
  if (valid_ == 0 || table_ == nullptr || trailer_ == nullptr || stream_ == nullptr) {
    return kPdfSaveNothing;
  }
  // Offsets count from the length the file had when it was opened and /Prev
  // names its newest section then: after one save neither holds any more.
  if (saveBlocked_) return kPdfSaveFileChanged;
  if (TrailerSizeUnreadable()) return kPdfSaveRefused;
  PdfObject* root = trailer_->Get(&kNameRoot);
  if (root == nullptr || root->Kind() != kPdfKindReference) return kPdfSaveNothing;

  const std::int32_t count = table_->Count();
  auto* saved = static_cast<SavedEntry*>(
      DefaultAlloc(sizeof(SavedEntry) * static_cast<std::size_t>(count > 0 ? count : 1)));
  if (saved == nullptr) return kPdfSaveNoMemory;
  for (std::int32_t i = 0; i < count; ++i) saved[i] = {-1, 0};

  // Offsets count from the file's length when it was opened, or from the
  // end of the inert filler that a failed save through this PdfFile left.
  const std::uint64_t base = saveBase_ != 0 ? saveBase_ : stream_->Size();

  // A file whose last line has no end of line ("%%EOF" as the last bytes)
  // gets one first, so that the update does not run on in that line. A
  // filler always ends with one.
  bool needsEol = false;
  if (saveBase_ == 0 && base > 0) {
    std::uint32_t at = stream_->Tell();
    if (stream_->Seek(static_cast<std::uint32_t>(base - 1)) != 0) {
      int last = stream_->GetChar();
      needsEol = last != '\r' && last != '\n';
    }
    stream_->Seek(at);
  }

  // ---- the whole update, in memory ----
  const std::uint8_t* key = fileKey_;
  std::int16_t result = kPdfSaveDone;
  String update;
  std::int64_t offset = static_cast<std::int64_t>(base);
  bool any = false;
  if (needsEol) {
    update.AppendChar(u'\r');
    ++offset;
  }
  for (std::int32_t i = 0; i < objects.Count() && result == kPdfSaveDone; ++i) {
    PdfObject* entry = objects[i];
    PdfObject* object = entry != nullptr ? entry->Resolve() : nullptr;
    if (object == nullptr) continue;
    PdfObjectId id = entry->GetId();
    const bool copied = copy != nullptr && copy->key != nullptr && id.number == copy->number;
    // Stream data are never written, so no stream is; but an object that
    // must be written from its bytes is not skipped: it refuses the save.
    if (IsStream(object) && !copied) continue;
    // Only objects that have a number in the table can be entered in it.
    if (id.number <= 0 || id.number >= count) continue;
    const std::int32_t generation = id.generation < 0 ? 0 : id.generation;
    String syntax;
    if (copied) {
      // Written from its own bytes in the file, with only the one entry put in.
      PdfDict* dict = PdfObject::ResolveAsDict(object);
      PdfObject* value = dict != nullptr ? dict->Get(copy->key) : nullptr;
      String* valueSyntax = value != nullptr ? value->ToSyntax(key) : nullptr;
      const PdfXrefEntry* e = table_->Entry(id.number);
      PdfDictSourceResult source = PdfDictSourceResult::kNotInFile;
      if (valueSyntax == nullptr) {
        source = PdfDictSourceResult::kNoMemory;
      } else if (e != nullptr && e->position >= 0) {
        source = CopyDictWithEntry(stream_, static_cast<std::uint32_t>(e->position), id.number,
                                  generation, *copy->key, *valueSyntax, &syntax);
      }
      delete valueSyntax;
      if (source == PdfDictSourceResult::kNoMemory) {
        result = kPdfSaveNoMemory;
      } else if (source != PdfDictSourceResult::kCopied) {
        warnings::Reportf(WarningCode::kSaveRefused,
                          "not saved: object %d cannot be written back as the file has it (%s)",
                          id.number, PdfDictSourceText(source));
        result = kPdfSaveRefused;
      }
      if (result != kPdfSaveDone) break;
    } else {
      if (!WritesBackAsRead(object, 0)) {
        warnings::Reportf(WarningCode::kSaveRefused,
                          "not saved: object %d holds syntax that would not read back the same",
                          id.number);
        result = kPdfSaveRefused;
        break;
      }
      String* text = object->ToSyntax(key);
      if (text == nullptr) {
        result = kPdfSaveNoMemory;
        break;
      }
      syntax = static_cast<String&&>(*text);
      delete text;
    }
    String record;
    AppendInt(&record, id.number);
    record.AppendChar(u' ');
    AppendInt(&record, generation);
    record.AppendWStr(u" obj\r");
    record.Append(syntax);
    record.AppendWStr(u"\rendobj\r");
    saved[id.number] = {offset, generation};
    if (!AppendPiece(&update, record)) result = kPdfSaveNoMemory;
    offset += record.CharCount();
    any = true;
  }
  if (result == kPdfSaveDone && !any) result = kPdfSaveNothing;

  if (result == kPdfSaveDone) {
    // A reused free number changed the head of the free list.
    const PdfXrefEntry* head = table_->Entry(0);
    if (head != nullptr && head->position == kXrefNew) saved[0].position = head->countOrNext;

    String xref;
    xref.AppendWStr(u"xref\r");
    for (std::int32_t j = 0; j < count;) {
      if (saved[j].position < 0) {
        ++j;
        continue;
      }
      std::int32_t end = j + 1;
      while (end < count && saved[end].position > 0) ++end;
      AppendInt(&xref, j);
      xref.AppendChar(u' ');
      AppendInt(&xref, end - j);
      xref.AppendChar(u'\r');
      for (; j < end; ++j) {
        AppendPadded(&xref, saved[j].position, 10, nullptr);
        xref.AppendChar(u' ');
        if (j == 0) {
          xref.AppendWStr(u"65535 f");
        } else {
          AppendPadded(&xref, saved[j].generation, 7, u" n");
        }
        xref.AppendWStr(u"\r\n");
      }
    }
    if (!AppendPiece(&update, xref)) result = kPdfSaveNoMemory;
  }

  if (result == kPdfSaveDone) {
    String trailer;
    trailer.AppendWStr(u"trailer\r<<\r/Size ");
    // Never below what an older trailer counts: the numbers a cross-reference
    // stream holds are not in the table.
    AppendInt(&trailer, ChainSize() > count ? ChainSize() : count);
    trailer.AppendChar(u'\r');
    if (PdfObject* info = trailer_->Get(&kNameInfo)) {
      if (info->Kind() == kPdfKindReference) {
        trailer.AppendWStr(u"/Info ");
        AppendReference(&trailer, info);
        trailer.AppendChar(u'\r');
      }
    }
    trailer.AppendWStr(u"/Root ");
    AppendReference(&trailer, root);
    trailer.AppendWStr(u"\r/Prev ");
    AppendInt(&trailer, trailer_->XrefOffset());
    trailer.AppendChar(u'\r');
    if (PdfObject* encrypt = trailer_->Get(&kNameEncrypt)) {
      if (PdfObject::ResolveAsDict(encrypt) != nullptr) {
        trailer.AppendWStr(u"/Encrypt ");
        if (encrypt->Kind() == kPdfKindReference) {
          AppendReference(&trailer, encrypt);
        } else {
          // A direct dictionary has no number to refer to: it goes along as
          // it is (its strings are never enciphered).
          String* syntax = encrypt->ToSyntax(nullptr);
          if (syntax == nullptr) result = kPdfSaveNoMemory;
          if (syntax != nullptr) trailer.Append(*syntax);
          delete syntax;
        }
        trailer.AppendChar(u'\r');
      }
    }
    // /ID goes along as the file has it, whatever its length: the
    // handler hashes its first string, so a save that dropped or changed it
    // would leave a file its own password no longer opens.
    if (PdfArray* ids = PdfObject::ResolveAsArray(trailer_->Get(&kNameID))) {
      static constexpr char16_t kHex[] = u"0123456789abcdef";
      trailer.AppendWStr(u"/ID[");
      for (std::int32_t k = 0; k < ids->Count() && result == kPdfSaveDone; ++k) {
        PdfObject* item = ids->Item(k)->Resolve();
        PdfString* text = item != nullptr && item->Type() == kPdfTypeString
                              ? static_cast<PdfString*>(item)
                              : nullptr;
        if (text == nullptr) {
          String* syntax = item != nullptr ? item->ToSyntax(nullptr) : nullptr;
          if (syntax == nullptr) result = kPdfSaveNothing;
          if (syntax != nullptr) {
            if (k > 0) trailer.AppendChar(u' ');
            trailer.Append(*syntax);
          }
          delete syntax;
          continue;
        }
        // The bytes as they stood: a string read as UTF-16 had its marker.
        trailer.AppendChar(u'<');
        const String& units = text->Str();
        if (text->IsUtf16()) trailer.AppendWStr(u"feff");
        for (std::int32_t i = 0; i < units.CharCount(); ++i) {
          const unsigned unit = static_cast<std::uint16_t>(units[i]);
          if (text->IsUtf16()) {
            trailer.AppendChar(kHex[(unit >> 12) & 15]);
            trailer.AppendChar(kHex[(unit >> 8) & 15]);
          }
          trailer.AppendChar(kHex[(unit >> 4) & 15]);
          trailer.AppendChar(kHex[unit & 15]);
        }
        trailer.AppendChar(u'>');
      }
      trailer.AppendWStr(u"]\r");
    }
    trailer.AppendWStr(u">>\rstartxref\r");
    AppendInt(&trailer, offset);
    trailer.AppendWStr(u"\r%%EOF\r");
    if (result == kPdfSaveDone && !AppendPiece(&update, trailer)) result = kPdfSaveNoMemory;
  }
  DefaultFree(saved);
  if (result != kPdfSaveDone) return result;
  // The layer writes no file past its largest size, and offsets past it
  // would not read back: refused before a byte goes out.
  if (base + static_cast<std::uint64_t>(update.CharCount()) > kOsFileMaxSize) {
    warnings::Reportf(WarningCode::kSaveRefused,
                      "not saved: the update would take the file past %u bytes",
                      static_cast<unsigned>(kOsFileMaxSize));
    return kPdfSaveRefused;
  }
  unsigned char* bytes = Narrow(update);
  if (bytes == nullptr) return kPdfSaveNoMemory;
  result = AppendUpdate(fileName, base, bytes, update.CharCount());
  DefaultFree(bytes);
  return result;
}

std::int16_t PdfFile::AppendUpdate(const String& fileName, std::uint64_t base,
                                   const unsigned char* bytes, std::int32_t n) {
  FileOutputStream out(fileName, kOsOpenWrite | kOsOpenAppend);
  if (out.Ok() == 0) return kPdfSaveCannotWrite;
  // Another program that locks the file while it changes it (another copy
  // of this viewer saving the same file) is waited for by nobody: the save
  // is refused, and may be tried again once the lock is gone.
  if (!out.Lock()) return kPdfSaveCannotWrite;
  // Only the file as it was opened may be appended to: another file under the
  // name, or the same file written, cut or touched since, would be corrupted.
  // A touched file is refused too: its bytes could only be proven the same
  // by a checksum of the whole file taken at open, and opening reads no more
  // than the sections.
  OsFileStamp checked;
  bool unchanged =
      out.GetStamp(&checked) && checked.size == base && (!hasOpenStamp_ || checked == openStamp_);
  if (!unchanged) return kPdfSaveFileChanged;
  // The same file once more, for reading its bytes and for writing over our
  // own in place, which an appending handle cannot do.
  OsFileHolder inPlace(OsFileOpen(fileName.Text(), kOsOpenRead | kOsOpenWrite));
  if (!inPlace.Ok()) return kPdfSaveCannotWrite;
  OsFileStamp same;
  if (!OsFileGetStamp(inPlace.Get(), &same) || same.volume != checked.volume ||
      same.index != checked.index) {
    return kPdfSaveFileChanged;
  }

  // The record first, with the bytes before the old end as the file has
  // them (after a filler that this PdfFile wrote they are not in the stream).
  unsigned char tail[PdfSaveRecord::kTailBytes];
  const std::int32_t tailLength = PdfSaveRecord::TailLength(base);
  const bool haveTail =
      tailLength == 0 || (OsFileSeek(inPlace.Get(), static_cast<std::int64_t>(base - tailLength),
                                     kOsSeekBegin) != kOsFileInvalid &&
                          OsFileRead(inPlace.Get(), tail, static_cast<std::uint32_t>(tailLength)) ==
                              static_cast<std::uint32_t>(tailLength));
  if (!haveTail) return kPdfSaveCannotWrite;
  PdfSaveRecord record;
  switch (record.Begin(fileName, checked, base, tail, tailLength, bytes, n)) {
    case PdfSaveRecord::Begun::kWritten:
      break;
    case PdfSaveRecord::Begun::kNoFolder:
      warnings::Report(WarningCode::kSaveUnrecorded,
                       "saving without a write-ahead record: no folder beside the settings "
                       "takes one");
      break;
    case PdfSaveRecord::Begun::kNotPrivate:
      warnings::Report(WarningCode::kSaveUnrecorded,
                       "saving without a write-ahead record: the folder for records is a link, "
                       "another user's, or open to others");
      break;
    case PdfSaveRecord::Begun::kFailed:
      warnings::Report(WarningCode::kSaveFailed,
                       "not saved: the write-ahead record could not be written (a full disk?); "
                       "the file was not touched");
      return kPdfSaveWriteFailed;
  }
  Stage(PdfSaveStage::kRecorded);

  // Putting the record on the disk takes milliseconds, in which a program
  // that appends without a lock may have written: checked again right
  // before the write.
  OsFileStamp now;
  if (!out.GetStamp(&now) || now != checked) {
    record.End();
    warnings::Report(WarningCode::kSaveRefused,
                     "not saved: another program changed the file while it was being saved; "
                     "nothing was written");
    return kPdfSaveFileChanged;
  }
  Stage(PdfSaveStage::kChecked);

  std::int32_t allowed = n;
  if (gWriteLimit >= 0 && gWriteLimit < n) allowed = static_cast<std::int32_t>(gWriteLimit);
  const std::int32_t written = allowed > 0 ? out.Write(bytes, allowed) : 0;
  if (gWriteLimit >= 0) gWriteLimit -= written;
  // Where the bytes went: one appending write lands whole at the end the
  // file had at that moment, which is the end checked unless another
  // program appended to the file or cut it in between.
  const std::uint32_t told = out.Tell();
  const bool located = told != kOsFileInvalid && told >= static_cast<std::uint32_t>(written);
  const std::uint64_t end = told;
  const std::uint64_t start = located ? end - static_cast<std::uint64_t>(written) : base;
  const bool landedRight = located && start == base;
  Stage(PdfSaveStage::kAppended);

  std::int16_t result = kPdfSaveDone;
  const char* failure = nullptr;
  if (written > 0 && !landedRight) {
    result = kPdfSaveFileChanged;
  } else if (written != n) {
    result = kPdfSaveWriteFailed;
    failure = "the update's write fell short (a full disk?)";
  } else if (out.Flush() == 0) {
    result = kPdfSaveWriteFailed;
    failure = "the update could not be put on the disk";
  } else if (!out.GetStamp(&now) || now.size < end) {
    // Cut under the save, after the write: what was written is not all in
    // the file. A file that grew after the update keeps it whole.
    result = kPdfSaveFileChanged;
  }
  if (result == kPdfSaveDone) {
    Stage(PdfSaveStage::kFlushed);
    record.End();
    saveBlocked_ = true;
    return result;
  }
  if (written == 0) {
    record.End();
    if (failure != nullptr) {
      warnings::Reportf(WarningCode::kSaveFailed, "not saved: %s; nothing was written", failure);
    }
    return result;  // nothing went out: the file is as it was
  }

  // Our bytes must not count, and bytes after them may be another
  // program's: ours are overwritten in place, never cut off.
  OsFileStamp size;
  const bool sized = OsFileGetStamp(inPlace.Get(), &size);
  const std::uint64_t there = sized && size.size < end ? size.size : end;
  const bool inert =
      located && sized &&
      PdfOverwriteWithFiller(inPlace.Get(), base, start, there > start ? there - start : 0,
                             trailer_->XrefOffset());
  const WarningCode code =
      failure != nullptr ? WarningCode::kSaveFailed : WarningCode::kSaveRefused;
  const char* why =
      failure != nullptr ? failure : "another program changed the file while it was being saved";
  if (!inert) {
    // The record stays: the next start, or the next open of the file, runs
    // it (pdf_save_record.h).
    warnings::Reportf(code,
                      "not saved: %s, and what was written could not be made inert; the save's "
                      "record is left for the next start",
                      why);
    saveBlocked_ = true;
    return result;
  }
  record.End();
  warnings::Reportf(code,
                    failure != nullptr ? "not saved: %s; what was written was made inert and the "
                                         "file reads as before"
                                       : "not saved: %s; what was written of the update was made "
                                         "inert",
                    why);
  // Where our bytes landed at the old end and nobody wrote after them, the
  // file is the opened one with an inert filler after its old bytes: a later
  // save through this PdfFile appends after the filler, its offsets counted
  // from there and its /Prev the same. Otherwise no later save goes through.
  OsFileStamp after;
  if (landedRight && out.GetStamp(&after) && after.size == end && after.volume == checked.volume &&
      after.index == checked.index) {
    saveBase_ = end;
    if (hasOpenStamp_) openStamp_ = after;
    return result;
  }
  saveBlocked_ = true;
  return result;
}
