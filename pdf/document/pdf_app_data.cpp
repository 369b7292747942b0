#include "pdf/document/pdf_app_data.h"

#include "foundation/ref.h"
#include "foundation/warnings.h"

#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_reference.h"

namespace {

// The key of a group or value: a new name "/" + the name, or null.
PdfName* MakeKey(const String& name) {
  String text;
  text.AppendChar(u'/');
  text.Append(name);
  return new PdfName(text);
}

}  // namespace

// ---- PdfFile: the stored data ----

PdfDict* PdfFile::GetAppData() {
  if (valid_ == 0 || trailer_ == nullptr) return nullptr;
  PdfObject* root = trailer_->Get(&kNameRoot);
  if (root == nullptr || root->Kind() != kPdfKindReference) return nullptr;
  PdfDict* catalog = PdfObject::ResolveAsDict(root);
  if (catalog == nullptr) return nullptr;
  return PdfObject::ResolveAsDict(catalog->Get(&kNameLumenoData));
}

std::int16_t PdfFile::SaveAppData(PdfDict* data, const String& fileName) {
  // The data are the caller's to give away: released on every way out.
  Ref<PdfDict> held(data);
  if (!held || valid_ == 0 || trailer_ == nullptr) return kPdfSaveNothing;
  // A trailer misread there may have hidden the catalog: said as what it is.
  if ((permissions_ & kPdfPermModify) != 0 && TrailerSizeUnreadable()) return kPdfSaveRefused;
  PdfDocument::PutEntry(data, &kNameType, &kNameLumenoData);
  PdfDict* existing = GetAppData();
  PdfObject* root = trailer_->Get(&kNameRoot);
  PdfDict* catalog = root != nullptr && root->Kind() == kPdfKindReference
                         ? PdfObject::ResolveAsDict(root)
                         : nullptr;
  if (catalog == nullptr) return kPdfSaveNothing;

  ObjectVector objects(2);
  if (existing != nullptr) {
    // Only the stored object is written again: the entries of the data
    // replace those of the same key, the others stay.
    PdfObject* stored = catalog->Get(&kNameLumenoData);
    if (stored == nullptr || stored->Kind() != kPdfKindReference ||
        PdfObject::ResolveAsDict(stored) != existing) {
      return kPdfSaveNothing;
    }
    // What the keys held before, put back when the save fails: the stored
    // dictionary in memory must say what the file says.
    Ref<PdfDict> before(new PdfDict());
    if (!before) return kPdfSaveNoMemory;
    PdfDictCursor cursor(data->Entries());
    for (int more = cursor.First(); more != 0; more = cursor.Next()) {
      PdfObject* old = existing->Get(cursor.Key());
      if (old != nullptr && !before->Put(cursor.Key(), old)) return kPdfSaveNoMemory;
    }
    std::int16_t result = kPdfSaveNoMemory;
    bool copied = true;
    for (int more = cursor.First(); more != 0 && copied; more = cursor.Next()) {
      copied = PdfDocument::PutEntry(existing, cursor.Key(), cursor.Value());
    }
    if (copied && objects.Push(stored)) {
      // The copied values take the stored object's number for their strings'
      // keys (an encrypted file enciphers them with it).
      existing->SetId(existing->ObjectNumber(), existing->Generation(), true);
      result = SaveIncremental(objects, fileName);
    }
    if (result != kPdfSaveDone) {
      for (int more = cursor.First(); more != 0; more = cursor.Next()) {
        PdfObject* old = before->Get(cursor.Key());
        if (old != nullptr) {
          existing->Put(cursor.Key(), old);
        } else {
          existing->Remove(cursor.Key());
        }
      }
    }
    return result;
  }

  if (data->EntryCount() <= 1) return kPdfSaveNothing;
  Ref<PdfReference> reference(new PdfReference(this, -1, 0));
  if (!reference) return kPdfSaveNoMemory;
  if (!reference->Bind(data)) {
    if (table_ != nullptr && table_->NextNewNumber() >= table_->MaxEntries()) {
      // A trailer counts more objects than a file of this size can hold:
      // no number past them is left for the data.
      warnings::Reportf(WarningCode::kSaveRefused,
                        "not saved: the file's trailer counts %lld objects, more than it can hold",
                        static_cast<long long>(table_->NextNewNumber()));
      return kPdfSaveRefused;
    }
    return kPdfSaveNothing;
  }
  static_cast<void>(held.release());  // the reference holds the data now
  // Whatever the catalog held under the key (not a dictionary, or there
  // would be data) comes back when the save fails: the catalog in memory
  // stays as the file has it, so that a later save writes the catalog again
  // and readers do not see data the file lacks.
  Ref<PdfObject> previous = Ref<PdfObject>::Share(catalog->Get(&kNameLumenoData));
  std::int16_t result = kPdfSaveNothing;
  // The catalog goes back as the file has it, with only /LumenoData put in:
  // written from the parser's reading it could say something else to other
  // readers.
  PdfSaveCopy copy;
  copy.number = root->ObjectNumber();
  copy.key = &kNameLumenoData;
  if (catalog->Put(&kNameLumenoData, reference.get()) && objects.Push(root) &&
      objects.Push(reference.get())) {
    result = SaveIncremental(objects, fileName, &copy);
  }
  if (result != kPdfSaveDone) {
    if (previous) {
      catalog->Put(&kNameLumenoData, previous.get());
    } else {
      catalog->Remove(&kNameLumenoData);
    }
  }
  return result;
}

// ---- AppDataReader ----

std::int16_t AppDataReader::ReadGroup(const String&, AppDataRecord* record) {
  return record != nullptr && record->Load(this) != 0 ? -1 : 0;
}

// ---- PdfAppDataWriter ----

PdfAppDataWriter::PdfAppDataWriter(PdfFile* file, const String& fileName)
    : file_(file), fileName_(fileName), committed_(0), groups_(), current_(new PdfDict()) {}

PdfAppDataWriter::~PdfAppDataWriter() {
  // The groups around the current one exist only inside WriteGroup.
  if (current_ != nullptr) current_->Release();
  current_ = nullptr;
}

std::int16_t PdfAppDataWriter::WriteGroup(const String& name, AppDataRecord* record) {
  if (current_ == nullptr || committed_ != 0 || record == nullptr) return 0;
  if (groups_.Count() >= kPdfAppDataMaxDepth) {
    warnings::Reportf(WarningCode::kDepthLimit, "application data groups nested deeper than %d",
                      kPdfAppDataMaxDepth);
    return 0;
  }
  Ref<PdfDict> group(new PdfDict());
  Ref<PdfName> key(MakeKey(name));
  if (!group || !key || !groups_.Push(current_)) return 0;
  current_ = group.get();
  bool ok = record->Save(this) != 0;
  PdfDict* parent = groups_.Pop();
  current_ = parent;
  // A group whose record failed leaves no trace, nor what it wrote before.
  if (ok) ok = parent != nullptr && parent->Put(key.get(), group.get());
  return ok ? -1 : 0;
}

std::int16_t PdfAppDataWriter::WriteString(const String& name, const String& text) {
  if (current_ == nullptr || committed_ != 0) return 0;
  Ref<PdfName> key(MakeKey(name));
  Ref<PdfString> value(new PdfString(text));
  bool ok = key && value && current_->Put(key.get(), value.get());
  return ok ? -1 : 0;
}

std::int16_t PdfAppDataWriter::Commit() {
  if (committed_ != 0) return 0;
  committed_ = -1;
  PdfDict* data = current_;
  current_ = nullptr;
  if (file_ == nullptr || data == nullptr) {
    if (data != nullptr) data->Release();
    return kPdfSaveNothing;
  }
  return file_->SaveAppData(data, fileName_);
}

// ---- PdfAppDataReader ----

PdfAppDataReader::PdfAppDataReader(PdfFile* file)
    : file_(file), current_(file != nullptr ? file->GetAppData() : nullptr), groups_() {
  // Held while the reader is there: a memory release may drop objects that
  // only their references hold.
  if (current_ != nullptr) current_->AddRef();
}

PdfAppDataReader::~PdfAppDataReader() {
  if (current_ != nullptr) current_->Release();
  current_ = nullptr;
}

std::int16_t PdfAppDataReader::ReadGroup(const String& name, AppDataRecord* record) {
  if (current_ == nullptr || record == nullptr) return 0;
  if (groups_.Count() >= kPdfAppDataMaxDepth) {
    warnings::Reportf(WarningCode::kDepthLimit, "application data groups nested deeper than %d",
                      kPdfAppDataMaxDepth);
    return 0;
  }
  Ref<PdfName> key(MakeKey(name));
  if (!key) return 0;
  // Held while the record reads it.
  Ref<PdfDict> group = Ref<PdfDict>::Share(PdfObject::ResolveAsDict(current_->Get(key.get())));
  if (!group || !groups_.Push(current_)) return 0;
  current_ = group.get();
  bool ok = record->Load(this) != 0;
  current_ = groups_.Pop();
  return ok ? -1 : 0;
}

std::int16_t PdfAppDataReader::ReadString(const String& name, String* text) {
  if (current_ == nullptr) return 0;
  Ref<PdfName> key(MakeKey(name));
  if (!key) return 0;
  PdfString* value = PdfObject::ResolveAsString(current_->Get(key.get()));
  if (value == nullptr) return 0;
  if (text != nullptr) *text = value->Str();
  return -1;
}
