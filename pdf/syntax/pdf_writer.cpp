// The incremental-update writer. The system never rewrites a PDF file: it
// appends the changed and new objects, a cross-reference section for them and
// a trailer whose /Prev leads back to the section that was newest when the
// file was opened. Every piece is built as text in memory and written as the
// low bytes of its units, with a carriage return as the end of line (CR LF
// inside the 20-byte cross-reference entries).
//
// The file is never left half-written: the save only starts on the very file
// that was opened, unchanged since (same file, size and write time); a write
// that falls short, or a flush to disk that fails, cuts the file back to the
// length it had; success is only reported once the update is on the disk.
#include <cstring>

#include "foundation/file_stream.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_reference.h"

namespace {

// Tests only: what the saves may still write (-1: no limit).
std::int64_t gWriteLimit = -1;

// One row of the working table: where an object of the update starts.
struct SavedEntry {
  std::int32_t position;  // -1 until the object is written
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

// Writes the text as bytes (the low byte of each unit) with one write; true
// when everything went out.
bool WriteText(FileOutputStream* out, const String& text) {
  std::int32_t n = text.CharCount();
  if (n == 0) return true;
  auto* bytes = static_cast<unsigned char*>(DefaultAlloc(static_cast<std::size_t>(n)));
  if (bytes == nullptr) return false;
  for (std::int32_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(text[i] & 0xFF);
  std::int32_t allowed = n;
  if (gWriteLimit >= 0 && gWriteLimit < n) allowed = static_cast<std::int32_t>(gWriteLimit);
  std::int32_t written = allowed > 0 ? out->Write(bytes, allowed) : 0;
  if (gWriteLimit >= 0) gWriteLimit -= written;
  DefaultFree(bytes);
  return written == n;
}

// Objects whose data follow their dictionary in the file: the writer never
// writes stream data, so it writes no stream at all.
bool IsStream(const PdfObject* object) {
  std::int16_t kind = object->Kind();
  return kind == kPdfKindStream || kind == kPdfKindImage || kind == kPdfKindForm;
}

// Cuts the file back to its length before the save; true when it has that
// length again.
bool CutBack(FileOutputStream* out, std::uint32_t base) {
  OsFileStamp now;
  if (out->GetStamp(&now) && now.size == base) return true;
  return out->TruncateAt(base) != 0;
}

}  // namespace

void PdfFile::SetSaveWriteLimit(std::int64_t bytes) { gWriteLimit = bytes < 0 ? -1 : bytes; }

std::int16_t PdfFile::SaveIncremental(const ObjectVector& objects, const String& fileName) {
  if (objects.Count() == 0 || (permissions_ & kPdfPermModify) == 0) return kPdfSaveNothing;
  if (valid_ == 0 || table_ == nullptr || trailer_ == nullptr || stream_ == nullptr) {
    return kPdfSaveNothing;
  }
  // Offsets count from the length the file had when it was opened and /Prev
  // names its newest section then: after one save neither holds any more.
  if (saveBlocked_) return kPdfSaveCannotWrite;
  PdfObject* root = trailer_->Get(&kNameRoot);
  if (root == nullptr || root->Kind() != kPdfKindReference) return kPdfSaveNothing;

  const std::int32_t count = table_->Count();
  auto* saved = static_cast<SavedEntry*>(
      DefaultAlloc(sizeof(SavedEntry) * static_cast<std::size_t>(count > 0 ? count : 1)));
  if (saved == nullptr) return kPdfSaveNoMemory;
  for (std::int32_t i = 0; i < count; ++i) saved[i] = {-1, 0};

  const std::uint32_t base = stream_->Size();
  FileOutputStream out(fileName, kOsOpenWrite | kOsOpenAppend);
  if (out.Ok() == 0) {
    DefaultFree(saved);
    return kPdfSaveCannotWrite;
  }
  // Only the file as it was opened may be appended to: another file under the
  // name, or the same file written, cut or touched since, would be corrupted.
  OsFileStamp now;
  bool unchanged = out.GetStamp(&now) && now.size == base && (!hasOpenStamp_ || now == openStamp_);
  if (!unchanged) {
    DefaultFree(saved);
    return kPdfSaveCannotWrite;
  }

  // A file whose last line has no end of line ("%%EOF" as the last bytes)
  // gets one first, so that the update does not run on in that line.
  bool needsEol = false;
  if (base > 0) {
    std::uint32_t saved = stream_->Tell();
    if (stream_->Seek(base - 1) != 0) {
      int last = stream_->GetChar();
      needsEol = last != '\r' && last != '\n';
    }
    stream_->Seek(saved);
  }

  const std::uint8_t* key = fileKey_;
  std::int16_t result = kPdfSaveDone;
  std::int64_t offset = base;
  bool wrote = false;
  for (std::int32_t i = 0; i < objects.Count() && result == kPdfSaveDone; ++i) {
    PdfObject* entry = objects[i];
    PdfObject* object = entry != nullptr ? entry->Resolve() : nullptr;
    if (object == nullptr || IsStream(object)) continue;
    PdfObjectId id = entry->GetId();
    // Only objects that have a number in the table can be entered in it.
    if (id.number <= 0 || id.number >= count) continue;
    String* syntax = object->ToSyntax(key);
    if (syntax == nullptr) {
      result = kPdfSaveNoMemory;
      break;
    }
    String record;
    int leading = 0;  // the end of line put before the first record
    if (needsEol) {
      record.AppendChar(u'\r');
      ++offset;
      leading = 1;
      needsEol = false;
    }
    AppendInt(&record, id.number);
    record.AppendChar(u' ');
    AppendInt(&record, id.generation < 0 ? 0 : id.generation);
    record.AppendWStr(u" obj\r");
    record.Append(*syntax);
    record.AppendWStr(u"\rendobj\r");
    delete syntax;
    saved[id.number] = {static_cast<std::int32_t>(offset), id.generation < 0 ? 0 : id.generation};
    wrote = true;
    if (!WriteText(&out, record)) {
      result = kPdfSaveWriteFailed;
      break;
    }
    offset += record.CharCount() - leading;
  }
  if (result == kPdfSaveDone && !wrote) result = kPdfSaveNothing;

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
    if (!WriteText(&out, xref)) result = kPdfSaveWriteFailed;
  }

  if (result == kPdfSaveDone) {
    String trailer;
    trailer.AppendWStr(u"trailer\r<<\r/Size ");
    AppendInt(&trailer, count);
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
    if (result == kPdfSaveDone && !WriteText(&out, trailer)) result = kPdfSaveWriteFailed;
  }

  // Success only once the update is on the disk.
  if (result == kPdfSaveDone && out.Flush() == 0) result = kPdfSaveWriteFailed;
  DefaultFree(saved);
  if (result == kPdfSaveDone) {
    saveBlocked_ = true;
    return result;
  }
  // Whatever went out is taken back. A file that cannot be cut back is not
  // written to again through this PdfFile.
  if (!CutBack(&out, base)) {
    saveBlocked_ = true;
    return kPdfSaveWriteFailed;
  }
  // Cut back, the file holds the bytes it held when it was opened again;
  // only its write time moved. That is the file a later save may append to.
  if (wrote && hasOpenStamp_) {
    out.Close();
    HANDLE file = OsFileOpen(fileName.Text(), kOsOpenRead);
    OsFileStamp cut;
    if (file != INVALID_HANDLE_VALUE && OsFileGetStamp(file, &cut) && cut.size == base &&
        cut.volume == openStamp_.volume && cut.index == openStamp_.index) {
      openStamp_ = cut;
    }
    if (file != INVALID_HANDLE_VALUE) OsFileClose(file);
  }
  return result;
}
