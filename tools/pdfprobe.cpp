// pdfprobe: opens a PDF file through the system's reader and prints what it
// sees, so that the reader can be compared with other tools.
//
//   pdfprobe [--password PW] FILE COMMAND
//
//   pdfprobe FILE info        objects N (the cross-reference table's size),
//                             encrypted yes|no, permissions 0xNNNN (the
//                             permission word), pages N (the document's page
//                             count) and
//                             trailer <the trailer in file syntax>
//   pdfprobe FILE object N    object N in file syntax
//   pdfprobe FILE objects     every object the table places in the file, each
//                             as "N G obj", its syntax and "endobj"
//   pdfprobe FILE xref        the table, one line per entry: "N offset O",
//                             "N free F", "N new" or "N none"
//   pdfprobe FILE stream N    object N's decoded data, as they are
//   pdfprobe FILE pages       one line per page: "page N media X1 Y1 X2 Y2 crop
//                             X1 Y1 X2 Y2 rotate R size W H" (the crop box is
//                             the box the page shows: /CropBox, else the
//                             media box; "-" for a box that is missing)
//   pdfprobe FILE outline     the outline items in reading order, each as its
//                             title indented by two blanks per level, a tab
//                             and the number of the page it leads to ("-"
//                             when it leads to no page of the document)
//   pdfprobe FILE appdata     the application data, one "group/name = value"
//                             line per value, sorted
//   pdfprobe FILE appdata-set GROUP NAME VALUE
//                             stores the value in the group (keeping the
//                             group's other values) as an incremental update;
//                             a save that does not go through says why in
//                             one line "pdfprobe: not saved (RESULT): WHY"
//   pdfprobe FILE render PAGES [DPI] OUT
//                             page PAGES (from 1), or each page of a range
//                             N-M, at DPI (96 by default): its visible box
//                             with /Rotate applied, on white, as PNG, or as
//                             PPM when OUT ends in ".ppm"; the first "%d" or
//                             "%0Nd" in OUT is the page number (a range
//                             needs one)
//   pdfprobe FILE text PAGE   the text the page shows, captured as the viewer
//                             does (at 72 dpi: points from the top left of the
//                             visible box, y down): per line "line BASELINE
//                             HEIGHT TEXT", then per word "  word X1 Y1 X2 Y2
//                             WORD" (the box from the baseline and the text
//                             height)
//   pdfprobe FILE find PAGE WORD [MODE]
//                             each hit of WORD (UTF-8) on the page as "hit X1
//                             Y1 X2 Y2 TEXT"; MODE 0 (default) anywhere, case
//                             ignored, 1 anywhere, 2 whole words, 3 whole
//                             words with case kept
//
// --set GROUP:KEY=VALUE (repeatable, before FILE) overrides one engine
// setting after the viewer's default presets: true, false, a number or a text.
//
// --password PW opens an encrypted file with PW (UTF-8, turned into the
// PDFDocEncoding bytes the security handler hashes; other bytes are taken as
// they are), as the user or the owner password; without it the empty user password is tried. The
// password is never printed, and it is wiped from memory (the command line included) once it has
// been tried.
//
// Where the reader met damage and went on, each warning goes to standard error
// as one line "warning: CODE: TEXT".
//
// Exit status 0 on success, 1 for a wrong command line, 2 with the system's
// own message on standard error when the file cannot be opened or loaded, 3
// when the password is wrong (or a needed one was not given), 4 when the
// file's encryption is not supported, 5 when a save did not succeed, 6 when
// the command finished but with warnings (damaged data read as far as it
// went).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/file_stream.h"
#include "foundation/ref.h"
#include "foundation/string.h"
#include "foundation/warnings.h"
#include "pdf/document/pdf_action.h"
#include "pdf/document/pdf_app_data.h"
#include "pdf/document/pdf_destination.h"
#include "pdf/document/pdf_document.h"
#include "pdf/document/pdf_outline.h"
#include "pdf/document/pdf_page.h"
#include "pdf/security/pdf_security.h"
#include "pdf/security/secure_wipe.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_object.h"
#include "pdf/syntax/pdf_stream.h"
#include "pdf/syntax/pdf_typed.h"
#include "pdf/syntax/pdf_visited.h"
#include "platform/win_file.h"
#include "platform/win_path.h"
#include "tools/pdfprobe_render.h"
#include "tools/pdfprobe_text.h"

namespace {

// The viewer's messages for a file it cannot open.
constexpr const char* kNoSuchFile = "No such file";
constexpr const char* kFileTooLarge = "This file is 4 GB or larger, which is not supported";
constexpr const char* kPathTooLong = "The path of this file is too long to be opened.";
constexpr const char* kDamagedFile =
    "This file may be corrupted\n"
    "Please write to the distributor of this program\n"
    "for assistance";
constexpr const char* kPasswordIncorrect = "Password is incorrect.";
constexpr const char* kUnsupportedEncryption =
    "This document is encrypted with a method that is not supported.";
constexpr const char* kXrefStreamsUnsupported = "cross-reference streams are not supported";

// The exit status of a command that finished with warnings.
constexpr int kExitWarnings = 6;

// Prints every warning as it comes, one line each; a flood is cut short.
class WarningPrinter : public WarningListener {
 public:
  static constexpr std::size_t kMaxPrinted = 100;

  WarningPrinter() : previous_(warnings::CurrentListener()) { warnings::CurrentListener() = this; }
  ~WarningPrinter() override {
    if (count_ > kMaxPrinted) {
      std::fprintf(stderr, "warning: %zu more warnings not shown\n", count_ - kMaxPrinted);
    }
    warnings::CurrentListener() = previous_;
  }
  WarningPrinter(const WarningPrinter&) = delete;
  WarningPrinter& operator=(const WarningPrinter&) = delete;

  void OnWarning(WarningCode code, const char* text) override {
    if (++count_ <= kMaxPrinted) {
      std::fprintf(stderr, "warning: %s: %s\n", warnings::CodeName(code), text);
    }
  }
  std::size_t Count() const { return count_; }

 private:
  WarningListener* previous_;
  std::size_t count_ = 0;
};

// An opened file; the stream outlives the PdfFile built on it, the file the
// document.
struct Probe {
  String path;
  FileInputStream* stream = nullptr;
  PdfFile* file = nullptr;
  PdfDocument* document = nullptr;

  ~Probe() {
    delete document;
    delete file;
    delete stream;
  }
};

// Writes a String's units as bytes: the file syntax is 8-bit text.
void PrintText(const String* text) {
  if (text == nullptr) return;
  for (std::int32_t i = 0; i < text->CharCount(); ++i) {
    std::putchar(static_cast<unsigned char>((*text)[i] & 0xFF));
  }
}

void PrintSyntax(const PdfObject* object) {
  String* syntax = object != nullptr ? object->ToSyntax(nullptr) : nullptr;
  if (syntax == nullptr) {
    std::fputs("null", stdout);
    return;
  }
  PrintText(syntax);
  delete syntax;
}

// Tries the password given on the command line, wiping every copy of it
// afterwards, the command line's own included. UTF-8 text is turned into
// PDFDocEncoding; anything else is taken as the bytes to hash (a terminal in
// Latin-1).
bool TryPassword(PdfFile* file, char* password) {
  std::size_t length = std::strlen(password);
  std::uint8_t bytes[kPdfPasswordBytes];
  std::int32_t n = 0;
  std::u16string wide;
  wide.reserve(length + 1);  // no reallocation leaves an unwiped copy behind
  if (utf::Utf8ToUtf16(std::string_view(password, length), &wide)) {
    n = PdfPasswordBytes(wide.data(), static_cast<std::int32_t>(wide.size()), bytes);
  } else {
    n = length < sizeof bytes ? static_cast<std::int32_t>(length) : kPdfPasswordBytes;
    std::memcpy(bytes, password, static_cast<std::size_t>(n));
  }
  SecureWipe(wide.data(), sizeof(char16_t) * wide.size());
  SecureWipe(password, length);
  bool pass = file->AuthenticateBytes(bytes, n);
  SecureWipe(bytes, sizeof bytes);
  return pass;
}

// Opens the file the way the viewer does: a 4096-byte buffered stream and a
// PdfFile that must come out valid with a trailer; an encrypted one with the
// password when one is given.
int Open(const char* path, char* password, Probe* probe) {
  char16_t* wide = WinPathFromNative(path);
  if (wide == nullptr) {
    std::fprintf(stderr, "%s\n", kNoSuchFile);
    return 2;
  }
  String name(wide, -1, 0);
  std::free(wide);
  probe->path = name;
  probe->stream = new FileInputStream(name, 4096);
  if (probe->stream == nullptr || probe->stream->Ok() == 0) {
    const DWORD why = probe->stream != nullptr ? probe->stream->OpenError() : ERROR_SUCCESS;
    std::fprintf(stderr, "%s\n",
                 why == ERROR_FILE_TOO_LARGE         ? kFileTooLarge
                 : why == ERROR_FILENAME_EXCED_RANGE ? kPathTooLong
                                                     : kNoSuchFile);
    return 2;
  }
  probe->file = new PdfFile(probe->stream, 0);
  if (probe->file == nullptr) {
    std::fprintf(stderr, "%s\n", kDamagedFile);
    return 2;
  }
  PdfTrailer* trailer = probe->file->Trailer();
  if (probe->file->Encryption() == PdfEncryption::kUnsupported) {
    std::fprintf(stderr, "%s\n", kUnsupportedEncryption);
    return 4;
  }
  if (password != nullptr && probe->file->IsEncrypted() && !TryPassword(probe->file, password)) {
    std::fprintf(stderr, "%s\n", kPasswordIncorrect);
    return 3;
  }
  if (!probe->file->IsValid()) {
    if (probe->file->IsEncrypted()) {
      std::fprintf(stderr, "%s\n", kPasswordIncorrect);
      return 3;
    }
    const bool xrefStream = probe->file->OpenStatus() == PdfOpenStatus::kXrefStream;
    std::fprintf(stderr, "%s\n", xrefStream ? kXrefStreamsUnsupported : kDamagedFile);
    return 2;
  }
  if (trailer == nullptr) {
    std::fprintf(stderr, "%s\n", kDamagedFile);
    return 2;
  }
  probe->document = new PdfDocument(probe->file);
  return 0;
}

// The commands that need the catalog and the page tree.
int RequireDocument(const Probe& probe) {
  if (probe.document != nullptr && probe.document->IsValid() != 0) return 0;
  std::fprintf(stderr, "%s\n", kDamagedFile);
  return 2;
}

// A text string of the document as UTF-8: UTF-16 when it was written so,
// PDFDocEncoding otherwise.
std::string TextString(const PdfString* s) {
  std::string out;
  if (s == nullptr) return out;
  const String& text = s->Str();
  if (s->IsUtf16()) {
    utf::Utf16ToUtf8(std::u16string_view(text.Text(), static_cast<std::size_t>(text.CharCount())),
                     &out);
    return out;
  }
  for (std::int32_t i = 0; i < text.CharCount(); ++i) {
    utf::AppendUtf8(&out, PdfDocDecodeByte(static_cast<std::uint8_t>(text[i])));
  }
  return out;
}

// A String from UTF-8 text.
bool FromUtf8(const char* text, String* out) {
  std::u16string wide;
  if (!utf::Utf8ToUtf16(text, &wide)) return false;
  *out = String(wide.c_str(), -1, 0);
  return true;
}

std::int32_t TableSize(const PdfFile& file) {
  return file.Table() != nullptr ? file.Table()->Count() : 0;
}

int Info(Probe& probe, char**) {
  std::printf("objects %d\n", TableSize(*probe.file));
  std::printf("encrypted %s\n", probe.file->IsEncrypted() ? "yes" : "no");
  std::printf("permissions 0x%04X\n", static_cast<unsigned>(probe.file->Permissions()));
  std::printf("pages %d\n", probe.document != nullptr ? probe.document->PageCount() : 0);
  std::fputs("trailer ", stdout);
  PrintSyntax(probe.file->Trailer());
  std::putchar('\n');
  return 0;
}

bool ParseNumber(const char* text, std::int32_t* out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || value < 0 || value > 0x7FFFFFFF) return false;
  *out = static_cast<std::int32_t>(value);
  return true;
}

int Object(Probe& probe, char** args) {
  std::int32_t n;
  if (!ParseNumber(args[0], &n)) {
    std::fprintf(stderr, "pdfprobe: not an object number: %s\n", args[0]);
    return 1;
  }
  PdfObject* object = probe.file->LoadObject(n);
  PrintSyntax(object);
  std::putchar('\n');
  if (object != nullptr) object->Release();
  return 0;
}

int Objects(Probe& probe, char**) {
  std::int32_t count = TableSize(*probe.file);
  for (std::int32_t n = 0; n < count; ++n) {
    if (probe.file->Table()->Entry(n)->position < 0) continue;
    PdfObject* object = probe.file->LoadObject(n);
    std::printf("%d %d obj\n", n, object != nullptr ? object->Generation() : -1);
    PrintSyntax(object);
    std::fputs("\nendobj\n", stdout);
    if (object != nullptr) object->Release();
  }
  return 0;
}

int Xref(Probe& probe, char**) {
  std::int32_t count = TableSize(*probe.file);
  for (std::int32_t n = 0; n < count; ++n) {
    const PdfXrefEntry* e = probe.file->Table()->Entry(n);
    switch (e->position) {
      case kXrefNoEntry:
        std::printf("%d none\n", n);
        break;
      case kXrefFree:
        std::printf("%d free %d\n", n, e->countOrNext);
        break;
      case kXrefNew:
        std::printf("%d new\n", n);
        break;
      default:
        std::printf("%d offset %lld\n", n, static_cast<long long>(e->position));
        break;
    }
  }
  return 0;
}

int Stream(Probe& probe, char** args) {
  std::int32_t n;
  if (!ParseNumber(args[0], &n)) {
    std::fprintf(stderr, "pdfprobe: not an object number: %s\n", args[0]);
    return 1;
  }
  PdfObject* object = probe.file->LoadObject(n);
  PdfStream* stream = PdfStream::FromObject(object);
  int status = 0;
  if (stream == nullptr) {
    std::fprintf(stderr, "pdfprobe: object %d is not a stream\n", n);
    status = 2;
  } else if (stream->Open() == 0) {
    std::fprintf(stderr, "pdfprobe: the data of object %d cannot be decoded\n", n);
    status = 2;
  } else {
    static char buffer[8192];
    for (;;) {
      std::int32_t got = stream->Read(buffer, sizeof buffer);
      if (got <= 0) break;
      std::fwrite(buffer, 1, static_cast<std::size_t>(got), stdout);
    }
    stream->Close();
    // What was written is the part before a decoding error.
    if (stream->Failed()) status = kExitWarnings;
  }
  if (object != nullptr) object->Release();
  return status;
}

// A number as the shortest text that reads back the same (at most six
// significant digits are ever needed for page boxes).
std::string Number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  return buffer;
}

std::string Box(const PdfRect* r) {
  if (r == nullptr) return "-";
  return Number(r->X1()) + " " + Number(r->Y1()) + " " + Number(r->X2()) + " " + Number(r->Y2());
}

int Pages(Probe& probe, char**) {
  if (int status = RequireDocument(probe)) return status;
  std::int32_t count = probe.document->PageCount();
  for (std::int32_t n = 1; n <= count; ++n) {
    PdfPage* page = probe.document->PageAt(n);
    if (page == nullptr) {
      std::printf("page %d missing\n", n);
      continue;
    }
    std::int32_t width = -1, height = -1;
    page->GetSize(&width, &height);
    std::printf("page %d media %s crop %s rotate %d size %d %d\n", n, Box(page->MediaBox()).c_str(),
                Box(page->VisibleBox()).c_str(), page->Rotation(), width, height);
    page->Release();
  }
  return 0;
}

// The page an outline item leads to through /Dest or a GoTo action's /D; 0
// for none.
std::int32_t OutlinePage(PdfDocument* document, PdfDict* item) {
  PdfObject* target = item->Get(&kNameDest);
  PdfAction* made = nullptr;
  if (target == nullptr) {
    std::int16_t created = 0;
    PdfAction* action = PdfAction::FromObject(item->Get(&kNameA), &created);
    if (created != 0) made = action;
    if (action != nullptr && action->ActionType() == kPdfActionGoTo) {
      target = static_cast<PdfGoToAction*>(action)->Destination();
    }
  }
  std::int32_t number = 0;
  if (PdfDestination* d = PdfDestination::FromObject(document, target)) {
    if (d->IsValid()) number = document->NumberOfPage(d->Page());
    d->Release();
  }
  if (made != nullptr) made->Release();
  return number;
}

int Outline(Probe& probe, char**) {
  if (int status = RequireDocument(probe)) return status;
  PdfOutlineNode* outline = probe.document->Outline();
  if (outline == nullptr) return 0;
  PdfOutlineWalk walk(outline->Root());
  PdfDict* item = nullptr;
  int depth = 0;
  while (walk.Next(&item, &depth)) {
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    line += TextString(PdfObject::ResolveAsString(item->Get(&kNameTitle)));
    std::int32_t page = OutlinePage(probe.document, item);
    line += page > 0 ? "\t" + std::to_string(page) : std::string("\t-");
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

// The values below a group of the application data, as "path = value".
// Each group object is walked once (a group that holds itself, the data
// dictionary or a group named twice would otherwise be walked round, or along
// every path), and no deeper than the data can be written.
void CollectAppData(PdfDict* group, const std::string& prefix, int depth, PdfVisited* visited,
                    std::vector<std::string>* lines) {
  if (group == nullptr) return;
  if (depth > kPdfAppDataMaxDepth) {
    warnings::Reportf(WarningCode::kDepthLimit, "application data nested deeper than %d groups",
                      kPdfAppDataMaxDepth);
    return;
  }
  PdfDictCursor cursor(group->Entries());
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    const PdfString* key = static_cast<const PdfString*>(cursor.Key());
    std::string name = TextString(key);
    if (!name.empty() && name[0] == '/') name.erase(0, 1);
    if (depth == 0 && name == "Type") continue;
    PdfObject* value = cursor.Value()->Resolve();
    if (value == nullptr) continue;
    if (value->Type() == kPdfTypeString) {
      lines->push_back(prefix + name + " = " + TextString(static_cast<PdfString*>(value)));
    } else if (value->Type() == kPdfTypeDict) {
      if (!visited->EnterObject(cursor.Value())) {
        warnings::Reportf(WarningCode::kDepthLimit, "application data group %s%s reached again",
                          prefix.c_str(), name.c_str());
        continue;
      }
      CollectAppData(static_cast<PdfDict*>(value), prefix + name + "/", depth + 1, visited, lines);
    } else {
      String* syntax = value->ToSyntax(nullptr);
      std::string text;
      for (std::int32_t i = 0; syntax != nullptr && i < syntax->CharCount(); ++i) {
        text.push_back(static_cast<char>((*syntax)[i] & 0xFF));
      }
      delete syntax;
      lines->push_back(prefix + name + " = " + text);
    }
  }
}

// The data dictionary is entered first: a group that names it is not walked
// into again.
void EnterAppData(PdfFile* file, PdfVisited* visited) {
  PdfDict* catalog = PdfObject::ResolveAsDict(file->Trailer()->Get(&kNameRoot));
  PdfObject* data = catalog != nullptr ? catalog->Get(&kNameLumenoData) : nullptr;
  if (data != nullptr) visited->EnterObject(data);
}

int AppData(Probe& probe, char**) {
  std::vector<std::string> lines;
  PdfVisited visited;
  EnterAppData(probe.file, &visited);
  CollectAppData(probe.file->GetAppData(), "", 0, &visited, &lines);
  std::sort(lines.begin(), lines.end());
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  return 0;
}

// The group as it is stored, with one value set: the stored strings and
// groups are written back, so that setting one value keeps the others. A
// group object is copied once: reached again (it holds itself, the data
// dictionary, or is named twice) it is left out, since the copy is a tree.
class CopyRecord : public AppDataRecord {
 public:
  CopyRecord(PdfDict* stored, const String* name, const String* value, PdfVisited* visited)
      : stored_(stored), name_(name), value_(value), visited_(visited) {}

  std::int16_t Save(AppDataWriter* writer) override {
    if (stored_ != nullptr) {
      PdfDictCursor cursor(stored_->Entries());
      for (int more = cursor.First(); more != 0; more = cursor.Next()) {
        const String& key = static_cast<const PdfString*>(cursor.Key())->Str();
        String bare;
        key.Mid(bare, 1, key.CharCount() - 1);
        if (name_ != nullptr && StringEquals(bare, *name_)) continue;
        PdfObject* value = cursor.Value()->Resolve();
        if (value == nullptr) continue;
        if (value->Type() == kPdfTypeString) {
          if (!writer->WriteString(bare, static_cast<PdfString*>(value)->Str())) return 0;
        } else if (value->Type() == kPdfTypeDict) {
          if (!visited_->EnterObject(cursor.Value())) {
            warnings::Report(WarningCode::kDepthLimit,
                             "application data group reached again; not copied twice");
            continue;
          }
          CopyRecord nested(static_cast<PdfDict*>(value), nullptr, nullptr, visited_);
          // Deeper than the writer goes, the save fails rather than lose the
          // data below.
          if (!writer->WriteGroup(bare, &nested)) return 0;
        }
      }
    }
    if (name_ != nullptr && !writer->WriteString(*name_, *value_)) return 0;
    return -1;
  }
  std::int16_t Load(AppDataReader*) override { return 0; }

 private:
  PdfDict* stored_;
  const String* name_;
  const String* value_;
  PdfVisited* visited_;
};

// Passes every warning on to the listener before it, keeping the text of the
// last one a save gave for failing (without its "not saved: ").
class SaveWarnings : public WarningListener {
 public:
  SaveWarnings() : previous_(warnings::CurrentListener()) { warnings::CurrentListener() = this; }
  ~SaveWarnings() override { warnings::CurrentListener() = previous_; }
  SaveWarnings(const SaveWarnings&) = delete;
  SaveWarnings& operator=(const SaveWarnings&) = delete;

  void OnWarning(WarningCode code, const char* text) override {
    if (code == WarningCode::kSaveRefused || code == WarningCode::kSaveFailed) {
      static constexpr char kPrefix[] = "not saved: ";
      last_ =
          std::strncmp(text, kPrefix, sizeof kPrefix - 1) == 0 ? text + sizeof kPrefix - 1 : text;
    }
    if (previous_ != nullptr) previous_->OnWarning(code, text);
  }
  const std::string& Last() const { return last_; }

 private:
  WarningListener* previous_;
  std::string last_;
};

int AppDataSet(Probe& probe, char** args) {
  String group, name, value;
  if (!FromUtf8(args[0], &group) || !FromUtf8(args[1], &name) || !FromUtf8(args[2], &value)) {
    std::fprintf(stderr, "pdfprobe: arguments must be UTF-8 text\n");
    return 1;
  }
  PdfDict* stored = nullptr;
  PdfVisited visited;
  EnterAppData(probe.file, &visited);
  if (PdfDict* data = probe.file->GetAppData()) {
    String key(u"/", -1, 0);
    key.Append(group);
    Ref<PdfName> k(new PdfName(key));
    if (k) {
      PdfObject* entry = data->Get(k.get());
      stored = PdfObject::ResolveAsDict(entry);
      // The data dictionary itself under a group name is not copied into it.
      if (stored != nullptr && !visited.EnterObject(entry)) stored = nullptr;
    }
  }
  CopyRecord record(stored, &name, &value, &visited);
  PdfAppDataWriter writer(probe.file, probe.path);
  SaveWarnings said;
  std::int16_t status = 0;
  if (writer.WriteGroup(group, &record) != 0) status = writer.Commit();
  if (status == kPdfSaveDone) return 0;
  const char* reason = "";
  switch (status) {
    case kPdfSaveNothing:
      reason = "nothing to save, or changes are not permitted";
      break;
    case kPdfSaveCannotWrite:
      reason = "the file cannot be written now (read-only, missing, or locked by another program)";
      break;
    case kPdfSaveFileChanged:
      reason = "the file changed on disk since it was opened; nothing was written";
      break;
    case kPdfSaveWriteFailed:
      reason = "a write fell short (a full disk?); the file reads as before";
      break;
    case kPdfSaveRefused:
      reason = "the file cannot be updated as it stands";
      break;
    case kPdfSaveNoMemory:
      reason = "not enough memory";
      break;
  }
  // The save's own word on what happened, where it gave one.
  const bool own = (status == kPdfSaveFileChanged || status == kPdfSaveWriteFailed ||
                    status == kPdfSaveRefused) &&
                   !said.Last().empty();
  std::fprintf(stderr, "pdfprobe: not saved (%d): %s\n", status,
               own ? said.Last().c_str() : reason);
  return 5;
}

int Render(Probe& probe, char** args);

int Text(Probe& probe, char** args) {
  if (int status = RequireDocument(probe); status != 0) return status;
  return TextCommand(probe.document, args);
}

int Find(Probe& probe, char** args) {
  if (int status = RequireDocument(probe); status != 0) return status;
  return FindCommand(probe.document, args);
}

struct Command {
  const char* name;
  int arguments;
  const char* usage;
  int (*run)(Probe& probe, char** args);
  int optional = 0;  // arguments that may follow the required ones
};

const Command kCommands[] = {
    {"info", 0, "info", Info},
    {"object", 1, "object N", Object},
    {"objects", 0, "objects", Objects},
    {"xref", 0, "xref", Xref},
    {"stream", 1, "stream N", Stream},
    {"pages", 0, "pages", Pages},
    {"outline", 0, "outline", Outline},
    {"appdata", 0, "appdata", AppData},
    {"appdata-set", 3, "appdata-set GROUP NAME VALUE", AppDataSet},
    {"render", 2, "render PAGES [DPI] OUT", Render},
    {"text", 1, "text PAGE", Text},
    {"find", 2, "find PAGE WORD [MODE]", Find, 1},
};

// The argument count of the render command: its DPI is optional.
int RenderArgumentCount = 2;

int Render(Probe& probe, char** args) {
  if (int status = RequireDocument(probe); status != 0) return status;
  return RenderCommand(probe.document, RenderArgumentCount, args);
}

int Usage() {
  std::fputs("usage: pdfprobe [--password PW] [--set GROUP:KEY=VALUE]... FILE COMMAND\ncommands:\n",
             stderr);
  for (const Command& c : kCommands) std::fprintf(stderr, "  %s\n", c.usage);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  char* password = nullptr;
  int first = 1;
  std::vector<const char*> overrides;
  while (argc > first + 1) {
    if (std::strcmp(argv[first], "--password") == 0) {
      password = argv[first + 1];
    } else if (std::strcmp(argv[first], "--set") == 0) {
      overrides.push_back(argv[first + 1]);
    } else {
      break;
    }
    first += 2;
  }
  for (const char* o : overrides) {
    if (!ApplySettingOverride(o)) {
      std::fprintf(stderr, "pdfprobe: bad setting %s (GROUP:KEY=VALUE)\n", o);
      if (password != nullptr) SecureWipe(password, std::strlen(password));
      return 1;
    }
  }
  // The password's copy on the command line goes whatever happens next.
  auto wipe = [&]() {
    if (password != nullptr) SecureWipe(password, std::strlen(password));
  };
  if (argc < first + 2) {
    wipe();
    return Usage();
  }
  const Command* command = nullptr;
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[first + 1], c.name) == 0) command = &c;
  }
  if (command != nullptr && command->run == Render && argc == first + 2 + 3) {
    RenderArgumentCount = 3;
  } else if (command != nullptr && command->run == Render) {
    RenderArgumentCount = 2;
  }
  const int given = argc - (first + 2);
  const int required = command == nullptr       ? 0
                       : command->run == Render ? RenderArgumentCount
                                                : command->arguments;
  if (command == nullptr || given < required ||
      given > required + (command->run == Render ? 0 : command->optional)) {
    wipe();
    return Usage();
  }
  WarningPrinter printer;
  // Commands that run a page's content need the font engines.
  if (command->run == Render || command->run == Text || command->run == Find) {
    InitFontEngines(argv[0]);
  }
  Probe probe;
  int status = Open(argv[first], password, &probe);
  wipe();
  if (status != 0) return status;
  status = command->run(probe, argv + first + 2);
  std::fflush(stdout);
  if (status == 0 && printer.Count() > 0) status = kExitWarnings;
  return status;
}
