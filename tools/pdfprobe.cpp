// pdfprobe: opens a PDF file through the system's reader and prints what it
// sees, so that the reader can be compared with other tools.
//
//   pdfprobe [--password PW] FILE COMMAND
//
//   pdfprobe FILE info        objects N (the cross-reference table's size),
//                             encrypted yes|no, permissions 0xNNNN (the
//                             permission word) and
//                             trailer <the trailer in file syntax>
//   pdfprobe FILE object N    object N in file syntax
//   pdfprobe FILE objects     every object the table places in the file, each
//                             as "N G obj", its syntax and "endobj"
//   pdfprobe FILE xref        the table, one line per entry: "N offset O",
//                             "N free F", "N new" or "N none"
//   pdfprobe FILE stream N    object N's decoded data, as they are
//
// --password PW opens an encrypted file with PW (UTF-8, turned into the
// PDFDocEncoding bytes the security handler hashes; other bytes are taken as
// they are), as the user or the owner password; without it the empty user password is tried. The
// password is never printed, and it is wiped from memory (the command line included) once it has
// been tried.
//
// Exit status 0 on success, 1 for a wrong command line, 2 with the system's
// own message on standard error when the file cannot be opened or loaded, 3
// when the password is wrong (or a needed one was not given), 4 when the
// file's encryption is not supported.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/file_stream.h"
#include "foundation/string.h"
#include "pdf/pdf_file.h"
#include "pdf/pdf_names.h"
#include "pdf/pdf_object.h"
#include "pdf/pdf_security.h"
#include "pdf/pdf_stream.h"
#include "pdf/secure_wipe.h"
#include "platform/win_path.h"

namespace {

// The viewer's messages for a file it cannot open.
constexpr const char* kNoSuchFile = "No such file";
constexpr const char* kDamagedFile =
    "This file may be corrupted\n"
    "Please write to support@lumeno.invalid\n"
    "for assistance";
constexpr const char* kPasswordIncorrect = "Password is incorrect.";
constexpr const char* kUnsupportedEncryption =
    "This document is encrypted with a method that is not supported.";

// An opened file; the stream outlives the PdfFile built on it.
struct Probe {
  FileInputStream* stream = nullptr;
  PdfFile* file = nullptr;

  ~Probe() {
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

// True when the text is well-formed UTF-8.
bool IsUtf8(const unsigned char* s) {
  while (*s != 0) {
    int follow = *s < 0x80         ? 0
                 : (*s >> 5) == 6  ? 1
                 : (*s >> 4) == 14 ? 2
                 : (*s >> 3) == 30 ? 3
                                   : -1;
    if (follow < 0) return false;
    ++s;
    for (int i = 0; i < follow; ++i, ++s) {
      if ((*s >> 6) != 2) return false;
    }
  }
  return true;
}

// Tries the password given on the command line, wiping every copy of it
// afterwards, the command line's own included. UTF-8 text is turned into
// PDFDocEncoding; anything else is taken as the bytes to hash (a terminal in
// Latin-1).
bool TryPassword(PdfFile* file, char* password) {
  std::size_t length = std::strlen(password);
  std::uint8_t bytes[kPdfPasswordBytes];
  std::int32_t n = 0;
  bool ok = true;
  if (IsUtf8(reinterpret_cast<const unsigned char*>(password))) {
    char16_t* wide = WinUtf8ToUtf16(password);
    if (wide == nullptr) {
      ok = false;
    } else {
      std::int32_t units = 0;
      while (wide[units] != 0) ++units;
      n = PdfPasswordBytes(wide, units, bytes);
      SecureWipe(wide, sizeof(char16_t) * static_cast<std::size_t>(units));
      std::free(wide);
    }
  } else {
    n = length < sizeof bytes ? static_cast<std::int32_t>(length) : kPdfPasswordBytes;
    std::memcpy(bytes, password, static_cast<std::size_t>(n));
  }
  SecureWipe(password, length);
  bool pass = ok && file->AuthenticateBytes(bytes, n);
  SecureWipe(bytes, sizeof bytes);
  return pass;
}

// Opens the file the way the viewer does: a 4096-byte buffered stream and a
// PdfFile that must come out valid with a trailer; an encrypted one with the
// password when one is given.
int Open(const char* path, char* password, Probe* probe) {
  char16_t* wide = WinUtf8ToUtf16(path);
  if (wide == nullptr) {
    std::fprintf(stderr, "%s\n", kNoSuchFile);
    return 2;
  }
  String name(wide, -1, 0);
  std::free(wide);
  probe->stream = new FileInputStream(name, 4096);
  if (probe->stream == nullptr || probe->stream->Ok() == 0) {
    std::fprintf(stderr, "%s\n", kNoSuchFile);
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
    std::fprintf(stderr, "%s\n", kDamagedFile);
    return 2;
  }
  if (trailer == nullptr) {
    std::fprintf(stderr, "%s\n", kDamagedFile);
    return 2;
  }
  return 0;
}

std::int32_t TableSize(const PdfFile& file) {
  return file.Table() != nullptr ? file.Table()->Count() : 0;
}

int Info(Probe& probe, char**) {
  std::printf("objects %d\n", TableSize(*probe.file));
  std::printf("encrypted %s\n", probe.file->IsEncrypted() ? "yes" : "no");
  std::printf("permissions 0x%04X\n", static_cast<unsigned>(probe.file->Permissions()));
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
        std::printf("%d offset %d\n", n, e->position);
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
  }
  if (object != nullptr) object->Release();
  return status;
}

struct Command {
  const char* name;
  int arguments;
  const char* usage;
  int (*run)(Probe& probe, char** args);
};

const Command kCommands[] = {
    {"info", 0, "info", Info},          {"object", 1, "object N", Object},
    {"objects", 0, "objects", Objects}, {"xref", 0, "xref", Xref},
    {"stream", 1, "stream N", Stream},
};

int Usage() {
  std::fputs("usage: pdfprobe [--password PW] FILE COMMAND\ncommands:\n", stderr);
  for (const Command& c : kCommands) std::fprintf(stderr, "  %s\n", c.usage);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  char* password = nullptr;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--password") == 0) {
    password = argv[2];
    first = 3;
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
  if (command == nullptr || argc != first + 2 + command->arguments) {
    wipe();
    return Usage();
  }
  Probe probe;
  int status = Open(argv[first], password, &probe);
  wipe();
  if (status != 0) return status;
  status = command->run(probe, argv + first + 2);
  std::fflush(stdout);
  return status;
}
