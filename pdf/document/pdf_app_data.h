// The application's own data inside the PDF file: the catalog carries the
// private key /LumenoData, an indirect dictionary (/Type /LumenoData) of named
// groups (nested dictionaries under "/" + the group's name) and named text
// values (literal strings under "/" + the value's name). The data travel with
// the file and are read back when it is opened again.
//
// The viewer's records implement AppDataRecord; it saves them through a
// PdfAppDataWriter, which collects everything in memory and writes once, as
// an incremental update, on Commit; it loads them through a PdfAppDataReader.
#pragma once

#include <cstdint>

#include "foundation/stack.h"
#include "foundation/string.h"

class AppDataReader;
class AppDataWriter;

// Groups nest at most this deep: a deeper WriteGroup or ReadGroup fails
// (and says so on the warning channel) rather than recurse without end.
constexpr int kPdfAppDataMaxDepth = 64;
class PdfDict;
class PdfFile;

// A record the application keeps in the file.
class AppDataRecord {
 public:
  virtual ~AppDataRecord() = default;
  // Writes the record's values (WriteString) and nested records (WriteGroup),
  // stopping at and answering 0 on the first call that fails; non-zero when
  // everything was written.
  virtual std::int16_t Save(AppDataWriter* writer) = 0;
  // Reads the same names back; 0 when one is missing.
  virtual std::int16_t Load(AppDataReader* reader) = 0;
};

class AppDataWriter {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  AppDataWriter() = default;
  AppDataWriter(const AppDataWriter&) = delete;
  AppDataWriter& operator=(const AppDataWriter&) = delete;
  virtual ~AppDataWriter() = default;

  // Opens the group in the current one, runs the record's Save inside it and
  // keeps the group only when that answered non-zero: -1 kept, 0 not.
  virtual std::int16_t WriteGroup(const String& name, AppDataRecord* record) = 0;
  // Stores the text under the name in the current group: -1, or 0 when
  // nothing can be written.
  virtual std::int16_t WriteString(const String& name, const String& text) = 0;
  // Writes everything once: a kPdfSave... result of pdf_file.h.
  virtual std::int16_t Commit() = 0;
};

class AppDataReader {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  AppDataReader() = default;
  AppDataReader(const AppDataReader&) = delete;
  AppDataReader& operator=(const AppDataReader&) = delete;
  virtual ~AppDataReader() = default;

  // The base runs the record's Load wherever the reader stands.
  virtual std::int16_t ReadGroup(const String& name, AppDataRecord* record);
  // -1 and the text when the current group holds a string under the name;
  // 0 otherwise (a name or a number under it counts as missing).
  virtual std::int16_t ReadString(const String& name, String* text) = 0;
};

class PdfAppDataWriter : public AppDataWriter {
 public:
  // Collects data for the file, to be appended to the file at the path.
  PdfAppDataWriter(PdfFile* file, const String& fileName);
  // Drops what was not committed.
  ~PdfAppDataWriter() override;

  std::int16_t WriteGroup(const String& name, AppDataRecord* record) override;
  std::int16_t WriteString(const String& name, const String& text) override;
  // 0 when committed already. Otherwise hands the collected data to
  // PdfFile::SaveAppData and answers its result; the writer is committed
  // afterwards, whatever the answer.
  std::int16_t Commit() override;

  bool IsCommitted() const { return committed_ != 0; }

 private:
  PdfFile* file_;
  String fileName_;
  std::int16_t committed_;
  Stack<PdfDict*> groups_;  // the groups around the current one
  PdfDict* current_;        // the group being written; the data at the top
};

class PdfAppDataReader : public AppDataReader {
 public:
  // Reads the file's /LumenoData; the reader holds the groups it reads but
  // must not outlive the file and its document.
  explicit PdfAppDataReader(PdfFile* file);
  ~PdfAppDataReader() override;

  std::int16_t ReadGroup(const String& name, AppDataRecord* record) override;
  std::int16_t ReadString(const String& name, String* text) override;

  // True when the file holds application data.
  bool HasData() const { return current_ != nullptr; }

 private:
  PdfFile* file_;
  PdfDict* current_;  // the group being read (one reference), or null
  Stack<PdfDict*> groups_;
};
