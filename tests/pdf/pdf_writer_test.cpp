// The incremental-update writer and the application data: the layout of an
// update byte for byte, reading it back, and that a save either completes
// or leaves the file reading as it did, without a byte of another program's
// lost (short writes made inert, files changed on disk before and during
// the save, files gone, a second save through one opened file).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/allocator.h"
#include "foundation/file_stream.h"
#include "foundation/os_file.h"
#include "foundation/warnings.h"
#include "pdf/document/pdf_app_data.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_reference.h"
#include "pdf/syntax/pdf_save_record.h"
#include "pdf/syntax/pdf_stream.h"
#include "tests/pdf/inert_filler.h"
#include "tests/pdf/pdf_test_util.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using Objects = std::vector<std::pair<int, std::string>>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

String Wide(const std::string& utf8) {
  std::u16string u(utf8.begin(), utf8.end());
  return String(u.c_str(), -1, 0);
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  testsupport::ReadFileBytes(path, &bytes);
  return bytes;
}

// A file on disk opened the way the viewer opens it.
struct OnDisk {
  explicit OnDisk(const std::string& p, const char* password = nullptr) : path(p), name(Wide(p)) {
    stream = std::make_unique<FileInputStream>(name, 4096);
    file = std::make_unique<PdfFile>(stream.get(), 0);
    if (password != nullptr) {
      String pw = Wide(password);
      file->Authenticate(&pw);
    }
    document = std::make_unique<PdfDocument>(file.get());
  }
  ~OnDisk() {
    document.reset();
    file.reset();
    stream.reset();
  }

  // Stores one value in one group through the application-data writer.
  std::int16_t Store(const char* group, const char* name, const char* value);

  std::string path;
  String name;
  std::unique_ptr<FileInputStream> stream;
  std::unique_ptr<PdfFile> file;
  std::unique_ptr<PdfDocument> document;
};

// A record of named values.
class Values : public AppDataRecord {
 public:
  explicit Values(std::vector<std::pair<std::string, std::string>> values, bool fail = false)
      : values_(std::move(values)), fail_(fail) {}

  std::int16_t Save(AppDataWriter* writer) override {
    for (const auto& [name, value] : values_) {
      if (!writer->WriteString(Wide(name), Wide(value))) return 0;
    }
    return fail_ ? 0 : -1;
  }
  std::int16_t Load(AppDataReader* reader) override {
    for (auto& [name, value] : values_) {
      String text;
      if (!reader->ReadString(Wide(name), &text)) return 0;
      value = pdftest::Show(text);
    }
    return -1;
  }
  const std::vector<std::pair<std::string, std::string>>& Got() const { return values_; }

 private:
  std::vector<std::pair<std::string, std::string>> values_;
  bool fail_;
};

std::int16_t OnDisk::Store(const char* group, const char* name, const char* value) {
  PdfAppDataWriter writer(file.get(), this->name);
  Values record(Pairs{{name, value}});
  if (!writer.WriteGroup(Wide(group), &record)) return -100;
  return writer.Commit();
}

// The value of one name in one group of the file's data, or "<none>".
std::string Stored(const std::string& path, const char* group, const char* name,
                   const char* password = nullptr) {
  OnDisk d(path, password);
  PdfAppDataReader reader(d.file.get());
  Values record(Pairs{{name, ""}});
  if (!reader.ReadGroup(Wide(group), &record)) return "<none>";
  return record.Got()[0].second;
}

std::string WriteFixture(const std::string& dir, const std::string& name,
                         const std::string& bytes) {
  std::string path = dir + "/" + name;
  testsupport::WriteFileBytes(path, bytes);
  return path;
}

Objects SmallDocument() {
  return {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
          {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
          {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"},
          {4, "<< /Length 0 >>\nstream\n\nendstream"},
          {5, "(five)"},
          {6, "(six)"},
          {7, "(seven)"},
          {8, "(eight)"},
          {9, "(nine)"},
          {10, "(ten)"},
          {11, "(eleven)"}};
}

// The part of the file after the original bytes, with CR shown as "|".
std::string Update(const std::string& path, std::size_t base) {
  std::string tail = ReadAll(path).substr(base);
  for (char& c : tail) {
    if (c == '\r') c = '|';
  }
  return tail;
}

std::string Padded(long value, int width) {
  std::string s = std::to_string(value);
  return std::string(width - s.size(), '0') + s;
}

// ---- the layout ----

TEST(PdfWriter, UpdateLayoutByteForByte) {
  std::string dir = testsupport::ScratchDir("pdf_writer_layout");
  std::string original = pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R");
  std::string path = WriteFixture(dir, "a.pdf", original);
  const long base = static_cast<long>(original.size());
  const long prev = static_cast<long>(original.rfind("\nxref\n") + 1);

  OnDisk d(path);
  ASSERT_TRUE(d.file->IsValid());
  ASSERT_EQ(d.file->Table()->Count(), 12);
  PdfReference root(d.file.get(), 1, 0);
  root.MakeStatic();
  PdfReference fresh(d.file.get(), -1, 0);
  fresh.MakeStatic();
  PdfDict* dict = new PdfDict();
  dict->Put(&kNameType, &kNameLumenoData);
  ASSERT_TRUE(fresh.Bind(dict));
  EXPECT_EQ(fresh.ObjectNumber(), 12);
  ObjectVector objects(2);
  objects.Push(&root);
  objects.Push(&fresh);
  ASSERT_EQ(d.file->SaveIncremental(objects, d.name), kPdfSaveDone);

  std::string first = "1 0 obj|" + pdftest::Syntax(root.Resolve()) + "|endobj|";
  std::string second = "12 0 obj|" + pdftest::Syntax(dict) + "|endobj|";
  for (char& c : first) c = c == '\r' ? '|' : c;
  for (char& c : second) c = c == '\r' ? '|' : c;
  long xref = base + static_cast<long>(first.size() + second.size());
  std::string expected = first + second + "xref|1 1|" + Padded(base, 10) + " 00000 n|\n" + "12 1|" +
                         Padded(base + static_cast<long>(first.size()), 10) + " 00000 n|\n" +
                         "trailer|<<|/Size 13|/Root 1 0 R|/Prev " + std::to_string(prev) +
                         "|>>|startxref|" + std::to_string(xref) + "|%%EOF|";
  EXPECT_EQ(Update(path, base), expected);
  EXPECT_EQ(ReadAll(path).substr(0, original.size()), original);
}

TEST(PdfWriter, AFileEndingWithoutEndOfLineGetsOneFirst) {
  std::string dir = testsupport::ScratchDir("pdf_writer_eol");
  std::string original = pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R");
  ASSERT_EQ(original.back(), '\n');
  original.pop_back();  // "%%EOF" are the last bytes
  std::string path = WriteFixture(dir, "e.pdf", original);
  {
    OnDisk d(path);
    ASSERT_TRUE(d.file->IsValid());
    ASSERT_EQ(d.Store("G", "a", "1"), kPdfSaveDone);
  }
  std::string update = Update(path, original.size());
  EXPECT_EQ(update.substr(0, 9), "|1 0 obj|") << update;
  EXPECT_NE(update.find("xref|1 1|" + Padded(static_cast<long>(original.size()) + 1, 10)),
            std::string::npos)
      << update;
  EXPECT_EQ(Stored(path, "G", "a"), "1");
}

// The runs of the cross-reference section, as their headers.
std::string RunHeaders(const std::string& update) {
  std::string section = update.substr(update.find("xref|"));
  section = section.substr(0, section.find("trailer|"));
  std::string headers;
  std::size_t at = 5;
  while (at < section.size()) {
    std::size_t end = section.find('|', at);
    std::string line = section.substr(at, end - at);
    if (line.size() != 18) headers += line + ";";
    at = end + 1;
    if (at < section.size() && section[at] == '\n') ++at;
  }
  return headers;
}

TEST(PdfWriter, RunsOfTheSection) {
  struct Case {
    std::vector<int> numbers;
    std::string headers;
  } cases[] = {
      {{5, 6}, "5 2;"},        {{5, 7}, "5 1;7 1;"},
      {{7, 5}, "5 1;7 1;"},    {{1, 2, 3, 5, 6, 11}, "1 3;5 2;11 1;"},
      {{3, 4, 5}, "3 1;5 1;"}, {{4, 5}, "5 1;"},  // the stream is skipped
      {{5, 5}, "5 1;"},
  };
  std::string dir = testsupport::ScratchDir("pdf_writer_runs");
  std::string original = pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R");
  for (const Case& c : cases) {
    std::string path = WriteFixture(dir, "runs.pdf", original);
    OnDisk d(path);
    std::vector<Ref<PdfReference>> refs;
    ObjectVector objects(8);
    for (int n : c.numbers) {
      refs.emplace_back(new PdfReference(d.file.get(), n, 0));
      objects.Push(refs.back().get());
    }
    ASSERT_EQ(d.file->SaveIncremental(objects, d.name), kPdfSaveDone) << c.headers;
    std::string update = Update(path, original.size());
    EXPECT_EQ(RunHeaders(update), c.headers);
    // Every entry is exactly 20 bytes: 10 digits, a blank, 5 digits, " n", CR LF.
    std::size_t entry = update.find(" 00000 n|\n");
    ASSERT_NE(entry, std::string::npos);
    EXPECT_EQ(update.substr(entry - 10, 20).size(), 20u);
  }
}

TEST(PdfWriter, NothingToWriteLeavesTheFileAlone) {
  std::string dir = testsupport::ScratchDir("pdf_writer_nothing");
  std::string original = pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R");
  std::string path = WriteFixture(dir, "n.pdf", original);
  OnDisk d(path);
  ObjectVector empty(1);
  EXPECT_EQ(d.file->SaveIncremental(empty, d.name), kPdfSaveNothing);
  // Only a stream, or objects without a number in the table.
  PdfReference stream(d.file.get(), 4, 0);
  stream.MakeStatic();
  PdfDict loose;
  loose.MakeStatic();
  ObjectVector skipped(2);
  skipped.Push(&stream);
  skipped.Push(&loose);
  EXPECT_EQ(d.file->SaveIncremental(skipped, d.name), kPdfSaveNothing);
  EXPECT_EQ(ReadAll(path), original);
  // An empty commit, and a commit of a group that failed.
  PdfAppDataWriter writer(d.file.get(), d.name);
  EXPECT_EQ(writer.Commit(), kPdfSaveNothing);
  EXPECT_EQ(writer.Commit(), 0);
  PdfAppDataWriter failing(d.file.get(), d.name);
  Values bad(Pairs{{"a", "1"}}, true);
  EXPECT_EQ(failing.WriteGroup(Wide("G"), &bad), 0);
  EXPECT_EQ(failing.Commit(), kPdfSaveNothing);
  EXPECT_EQ(ReadAll(path), original);
  // The file can still be saved afterwards.
  EXPECT_EQ(d.Store("G", "a", "1"), kPdfSaveDone);
}

TEST(PdfWriter, ReusedFreeNumberWritesTheFreeListHead) {
  // Entry 0 heads a free list 0 -> 3 -> 0; the new object takes number 3.
  std::string body = "%PDF-1.4\n";
  std::vector<long> at(5, 0);
  at[1] = static_cast<long>(body.size());
  body += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  at[2] = static_cast<long>(body.size());
  body += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
  at[4] = static_cast<long>(body.size());
  body += "4 0 obj\n(four)\nendobj\n";
  long xref = static_cast<long>(body.size());
  body += "xref\n0 5\n0000000003 65535 f\r\n" + Padded(at[1], 10) + " 00000 n\r\n" +
          Padded(at[2], 10) + " 00000 n\r\n0000000000 00001 f\r\n" + Padded(at[4], 10) +
          " 00000 n\r\ntrailer\n<< /Size 5 /Root 1 0 R /ID [<0102> <ABCD>] >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
  std::string dir = testsupport::ScratchDir("pdf_writer_free");
  std::string path = WriteFixture(dir, "f.pdf", body);
  {
    OnDisk d(path);
    ASSERT_TRUE(d.file->IsValid());
    EXPECT_EQ(d.Store("G", "a", "1"), kPdfSaveDone);
  }
  std::string update = Update(path, body.size());
  EXPECT_EQ(RunHeaders(update), "0 2;3 1;");
  EXPECT_NE(update.find("xref|0 2|0000000000 65535 f|\n"), std::string::npos) << update;
  EXPECT_NE(update.find("3 0 obj|"), std::string::npos);
  EXPECT_NE(update.find("|/ID[<0102><abcd>]|"), std::string::npos) << update;
  EXPECT_NE(update.find("|/Size 5|"), std::string::npos) << update;
  EXPECT_EQ(Stored(path, "G", "a"), "1");
}

// ---- the application data ----

TEST(PdfAppData, WrittenAndReadBack) {
  std::string dir = testsupport::ScratchDir("pdf_appdata");
  std::string original = pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R");
  std::string path = WriteFixture(dir, "d.pdf", original);
  {
    OnDisk d(path);
    EXPECT_EQ(d.file->GetAppData(), nullptr);
    PdfAppDataReader none(d.file.get());
    Values nothing(Pairs{{"a", ""}});
    EXPECT_EQ(none.ReadGroup(Wide("G"), &nothing), 0);
    EXPECT_EQ(d.Store("G", "a", "1"), kPdfSaveDone);
    // A reader on the same file sees the new data.
    EXPECT_NE(d.file->GetAppData(), nullptr);
    PdfAppDataReader reader(d.file.get());
    Values got(Pairs{{"a", ""}});
    EXPECT_EQ(reader.ReadGroup(Wide("G"), &got), -1);
    EXPECT_EQ(got.Got()[0].second, "1");
  }
  // Two objects: the catalog, now pointing at the data, and the data.
  std::string update = Update(path, original.size());
  EXPECT_NE(update.find("1 0 obj|"), std::string::npos);
  EXPECT_NE(update.find("/LumenoData 12 0 R"), std::string::npos) << update;
  EXPECT_NE(update.find("12 0 obj|"), std::string::npos);
  EXPECT_EQ(Stored(path, "G", "a"), "1");
  EXPECT_EQ(ReadAll(path).substr(0, original.size()), original);

  // Saving again after reopening rewrites only the data object; groups not
  // written keep their contents, a group written again is replaced.
  std::size_t before = ReadAll(path).size();
  {
    OnDisk d(path);
    EXPECT_EQ(d.Store("H", "b", "2"), kPdfSaveDone);
  }
  update = Update(path, before);
  EXPECT_EQ(update.find("1 0 obj|"), std::string::npos) << update;
  EXPECT_NE(update.find("12 0 obj|"), std::string::npos);
  EXPECT_EQ(Stored(path, "G", "a"), "1");
  EXPECT_EQ(Stored(path, "H", "b"), "2");
  {
    OnDisk d(path);
    EXPECT_EQ(d.Store("G", "c", "3"), kPdfSaveDone);
  }
  EXPECT_EQ(Stored(path, "G", "a"), "<none>");
  EXPECT_EQ(Stored(path, "G", "c"), "3");
  EXPECT_EQ(Stored(path, "H", "b"), "2");
}

TEST(PdfAppData, ReadingWhatIsThere) {
  struct Case {
    const char* data;
    const char* value;  // of G/a
  } cases[] = {
      {"<< /Type /LumenoData /G << /a (1) >> >>", "1"},
      {"<< /G << /a 1 >> >>", "<none>"},
      {"<< /G << /a /One >> >>", "<none>"},
      {"<< /G (not a group) >>", "<none>"},
      {"<< /G 9 0 R >>", "x\\u{100}y"},
      {"(not a dictionary)", "<none>"},
  };
  std::string dir = testsupport::ScratchDir("pdf_appdata_read");
  for (const Case& c : cases) {
    Objects objects = {{1, "<< /Type /Catalog /Pages 2 0 R /LumenoData 8 0 R >>"},
                       {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                       {8, c.data},
                       {9, "<< /a <FEFF007801000079> >>"}};
    std::string path = WriteFixture(dir, "r.pdf", pdftest::BuildPdf(objects, "/Root 1 0 R"));
    EXPECT_EQ(Stored(path, "G", "a"), c.value) << c.data;
  }
}

TEST(PdfAppData, TextBeyondLatin1SurvivesTheRoundTrip) {
  std::string dir = testsupport::ScratchDir("pdf_appdata_wide");
  std::string path = WriteFixture(dir, "w.pdf", pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R"));
  {
    OnDisk d(path);
    PdfAppDataWriter writer(d.file.get(), d.name);
    struct WideRecord : AppDataRecord {
      std::int16_t Save(AppDataWriter* w) override {
        return w->WriteString(String(u"t", -1, 0), String(u"\u0416(\u00e9)\\", -1, 0));
      }
      std::int16_t Load(AppDataReader*) override { return 0; }
    } record;
    ASSERT_EQ(writer.WriteGroup(String(u"G", -1, 0), &record), -1);
    ASSERT_EQ(writer.Commit(), kPdfSaveDone);
  }
  EXPECT_EQ(Stored(path, "G", "t"), "\\u{416}(\\u{E9})\\u{5C}");
}

TEST(PdfAppData, NestedGroupsAndFailedRecords) {
  std::string dir = testsupport::ScratchDir("pdf_appdata_nested");
  std::string path = WriteFixture(dir, "g.pdf", pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R"));
  struct Outer : AppDataRecord {
    std::int16_t Save(AppDataWriter* w) override {
      Values inner(Pairs{{"x", "1"}});
      Values failing(Pairs{{"y", "2"}}, true);
      if (!w->WriteString(String(u"n", -1, 0), String(u"2", -1, 0))) return 0;
      if (!w->WriteGroup(String(u"Inner", -1, 0), &inner)) return 0;
      // A failed group leaves no trace, and the group around it goes on.
      if (w->WriteGroup(String(u"Failed", -1, 0), &failing)) return 0;
      return -1;
    }
    std::int16_t Load(AppDataReader* r) override {
      Values inner(Pairs{{"x", ""}});
      Values failing(Pairs{{"y", ""}});
      String n;
      ok = r->ReadString(String(u"n", -1, 0), &n) && pdftest::Show(n) == "2" &&
           r->ReadGroup(String(u"Inner", -1, 0), &inner) && inner.Got()[0].second == "1" &&
           !r->ReadGroup(String(u"Failed", -1, 0), &failing) &&
           // Back in the outer group after the inner one.
           r->ReadString(String(u"n", -1, 0), &n);
      return ok ? -1 : 0;
    }
    bool ok = false;
  } outer;
  {
    OnDisk d(path);
    PdfAppDataWriter writer(d.file.get(), d.name);
    ASSERT_EQ(writer.WriteGroup(String(u"Outer", -1, 0), &outer), -1);
    ASSERT_EQ(writer.Commit(), kPdfSaveDone);
    EXPECT_EQ(writer.WriteString(String(u"late", -1, 0), String(u"1", -1, 0)), 0);
    EXPECT_EQ(writer.WriteGroup(String(u"Late", -1, 0), &outer), 0);
    EXPECT_EQ(writer.Commit(), 0);
  }
  OnDisk d(path);
  PdfAppDataReader reader(d.file.get());
  EXPECT_EQ(reader.ReadGroup(String(u"Outer", -1, 0), &outer), -1);
  EXPECT_TRUE(outer.ok);
}

TEST(PdfAppData, AMemoryReleaseWhileReading) {
  // The data and a group kept as objects of their own, which only their
  // references hold: a release in the middle of a record's Load must not
  // take the groups the reader stands in.
  std::string dir = testsupport::ScratchDir("pdf_appdata_release");
  std::string path =
      WriteFixture(dir, "m.pdf",
                   pdftest::BuildPdf({{1, "<< /Type /Catalog /Pages 2 0 R /LumenoData 8 0 R >>"},
                                      {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                      {8, "<< /Type /LumenoData /G 9 0 R >>"},
                                      {9, "<< /a (1) /b (2) >>"}},
                                     "/Root 1 0 R"));
  OnDisk d(path);
  struct Releasing : AppDataRecord {
    std::int16_t Save(AppDataWriter*) override { return 0; }
    std::int16_t Load(AppDataReader* r) override {
      String a, b;
      if (!r->ReadString(String(u"a", -1, 0), &a)) return 0;
      document->FreeMemory(-1);
      if (!r->ReadString(String(u"b", -1, 0), &b)) return 0;
      got = pdftest::Show(a) + pdftest::Show(b);
      return -1;
    }
    PdfDocument* document = nullptr;
    std::string got;
  } record;
  record.document = d.document.get();
  PdfAppDataReader reader(d.file.get());
  d.document->FreeMemory(-1);
  EXPECT_EQ(reader.ReadGroup(String(u"G", -1, 0), &record), -1);
  EXPECT_EQ(record.got, "12");
}

TEST(PdfAppData, DirectDataDictionaryIsReadButNotSaved) {
  std::string dir = testsupport::ScratchDir("pdf_appdata_direct");
  std::string original =
      pdftest::BuildPdf({{1, "<< /Type /Catalog /Pages 2 0 R /LumenoData << /G << /a (1) >> >> >>"},
                         {2, "<< /Type /Pages /Kids [] /Count 0 >>"}},
                        "/Root 1 0 R");
  std::string path = WriteFixture(dir, "direct.pdf", original);
  EXPECT_EQ(Stored(path, "G", "a"), "1");
  OnDisk d(path);
  EXPECT_EQ(d.Store("G", "a", "2"), kPdfSaveNothing);
  EXPECT_EQ(ReadAll(path), original);
}

TEST(PdfAppData, NameTreesStayOutOfTheCatalog) {
  // The catalog's /Names is direct and its /Dests tree indirect: saving the
  // catalog writes /Names as the file had it, not the document's wrappers.
  std::string dir = testsupport::ScratchDir("pdf_appdata_names");
  std::string original = pdftest::BuildPdf(
      {{1, "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 4 0 R >> /Dests 5 0 R >>"},
       {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
       {3, "<< /Type /Page /Parent 2 0 R >>"},
       {4, "<< /Names [(a) [3 0 R /Fit]] >>"},
       {5, "<< /b [3 0 R /Fit] >>"}},
      "/Root 1 0 R");
  std::string path = WriteFixture(dir, "names.pdf", original);
  {
    OnDisk d(path);
    ASSERT_NE(d.document->Names(), nullptr);
    EXPECT_EQ(d.Store("G", "a", "1"), kPdfSaveDone);
  }
  std::string update = Update(path, original.size());
  std::string catalog = update.substr(0, update.find("endobj"));
  EXPECT_NE(catalog.find("/Dests 4 0 R"), std::string::npos) << catalog;
  EXPECT_NE(catalog.find("/Dests 5 0 R"), std::string::npos) << catalog;
  EXPECT_EQ(catalog.find("(a)"), std::string::npos) << catalog;
}

// ---- a save completes or leaves the file as it was ----

// qpdf --check's exit status (0 when qpdf is not installed), under a time
// limit.
int QpdfCheck(const std::string& path) {
  if (!testsupport::HaveProgram("qpdf")) return 0;
  std::string out;
  return testsupport::RunCommand(
      "qpdf --check " + testsupport::ShellQuote(path) + " >/dev/null 2>&1", &out);
}

// A write that falls short leaves what went out made inert in place: the
// original bytes, then a filler as long as the part written that ends with
// the original startxref; the file reads as before. A retry through the
// same opened file then appends after the filler, its offsets counted from
// there and its /Prev the same.
TEST(PdfWriter, ShortWritesAreMadeInertAndARetrySaves) {
  std::string dir = testsupport::ScratchDir("pdf_writer_short");
  std::string original = pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R");
  const long prev = inerttest::LastStartXref(original);
  std::string path = WriteFixture(dir, "s.pdf", original);
  std::size_t full;
  {
    std::string probe = WriteFixture(dir, "probe.pdf", original);
    OnDisk d(probe);
    ASSERT_EQ(d.Store("G", "a", "1"), kPdfSaveDone);
    full = ReadAll(probe).size() - original.size();
  }
  // Falling short in the first object, between objects, in the section, in
  // the trailer, and one byte before the end.
  for (std::int64_t limit :
       {std::int64_t{0}, std::int64_t{5}, std::int64_t{60}, static_cast<std::int64_t>(full) - 120,
        static_cast<std::int64_t>(full) - 30, static_cast<std::int64_t>(full) - 1}) {
    SCOPED_TRACE(limit);
    WriteFixture(dir, "s.pdf", original);
    OnDisk d(path);
    WarningCollector collected;
    PdfFile::SetSaveWriteLimit(limit);
    std::int16_t result = d.Store("G", "a", "1");
    PdfFile::SetSaveWriteLimit(-1);
    EXPECT_EQ(result, kPdfSaveWriteFailed);
    ASSERT_TRUE(collected.Has(WarningCode::kSaveFailed));
    EXPECT_NE(
        collected.Warnings().back().text.find(limit == 0 ? "nothing was written" : "made inert"),
        std::string::npos)
        << collected.Warnings().back().text;
    const std::string inert = ReadAll(path);
    EXPECT_EQ(inert, original + inerttest::Filler(static_cast<std::size_t>(limit), prev));
    EXPECT_EQ(Stored(path, "G", "a"), "<none>");
    EXPECT_EQ(QpdfCheck(path), 0);
    // Nothing of the failed save is left in memory either, and the file can
    // be saved again through a new writer once there is room.
    EXPECT_EQ(d.file->GetAppData(), nullptr);
    EXPECT_EQ(d.Store("G", "b", "2"), kPdfSaveDone);
    EXPECT_EQ(ReadAll(path).compare(0, inert.size(), inert), 0);
    const std::string update = Update(path, inert.size());
    EXPECT_EQ(update.substr(0, 8), "1 0 obj|") << update;
    EXPECT_NE(update.find("xref|1 1|" + Padded(static_cast<long>(inert.size()), 10)),
              std::string::npos)
        << update;
    EXPECT_NE(update.find("|/Prev " + std::to_string(prev) + "|"), std::string::npos) << update;
    EXPECT_EQ(Stored(path, "G", "b"), "2");
    EXPECT_EQ(QpdfCheck(path), 0);
  }
  // With room for all of it the save goes through.
  WriteFixture(dir, "s.pdf", original);
  OnDisk d(path);
  PdfFile::SetSaveWriteLimit(static_cast<std::int64_t>(full));
  EXPECT_EQ(d.Store("G", "a", "1"), kPdfSaveDone);
  PdfFile::SetSaveWriteLimit(-1);
}

void Touch(const std::string& path, int secondsLater) {
  auto t = fs::last_write_time(path);
  fs::last_write_time(path, t + std::chrono::seconds(secondsLater));
}

TEST(PdfWriter, FilesChangedOnDiskAreRefused) {
  // A file that changed answers a result of its own, since trying again
  // cannot help; a file that is gone cannot be opened, which a retry might
  // mend (a card put back).
  struct Case {
    const char* what;
    void (*change)(const std::string& path);
    std::int16_t result = kPdfSaveFileChanged;
  } cases[] = {
      {"bytes appended",
       [](const std::string& p) { testsupport::WriteFileBytes(p, ReadAll(p) + "\n%x\n"); }},
      {"rewritten in place, same size",
       [](const std::string& p) {
         std::string b = ReadAll(p);
         b[b.size() - 2] = 'X';
         testsupport::WriteFileBytes(p, b);
         Touch(p, 5);
       }},
      {"only touched", [](const std::string& p) { Touch(p, 5); }},
      {"replaced by another file",
       [](const std::string& p) {
         std::string b = ReadAll(p);
         testsupport::WriteFileBytes(p + ".new", b);
         fs::rename(p + ".new", p);
       }},
      {"removed", [](const std::string& p) { fs::remove(p); }, kPdfSaveCannotWrite},
  };
  std::string dir = testsupport::ScratchDir("pdf_writer_changed");
  std::string original = pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R");
  for (const Case& c : cases) {
    std::string path = WriteFixture(dir, "c.pdf", original);
    OnDisk d(path);
    ASSERT_TRUE(d.file->IsValid());
    c.change(path);
    std::string changed;
    bool exists = testsupport::ReadFileBytes(path, &changed);
    auto stamp = exists ? fs::last_write_time(path) : fs::file_time_type();
    EXPECT_EQ(d.Store("G", "a", "1"), c.result) << c.what;
    std::string after;
    EXPECT_EQ(testsupport::ReadFileBytes(path, &after), exists) << c.what;
    EXPECT_EQ(after, changed) << c.what;
    if (exists) {
      EXPECT_EQ(fs::last_write_time(path), stamp) << c.what;
    }
    EXPECT_EQ(d.file->GetAppData(), nullptr) << c.what;
  }
}

TEST(PdfWriter, OneSavePerOpenedFile) {
  std::string dir = testsupport::ScratchDir("pdf_writer_twice");
  std::string original = pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R");
  std::string path = WriteFixture(dir, "t.pdf", original);
  OnDisk d(path);
  ASSERT_EQ(d.Store("G", "a", "1"), kPdfSaveDone);
  std::string once = ReadAll(path);
  EXPECT_EQ(d.Store("G", "a", "2"), kPdfSaveFileChanged);
  PdfReference root(d.file.get(), 1, 0);
  root.MakeStatic();
  ObjectVector objects(1);
  objects.Push(&root);
  EXPECT_EQ(d.file->SaveIncremental(objects, d.name), kPdfSaveFileChanged);
  EXPECT_EQ(ReadAll(path), once);
  EXPECT_EQ(Stored(path, "G", "a"), "1");
}

TEST(PdfWriter, SavesOnlyToTheFileItWasOpenedFrom) {
  std::string dir = testsupport::ScratchDir("pdf_writer_other");
  std::string original = pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R");
  std::string path = WriteFixture(dir, "mine.pdf", original);
  std::string other = WriteFixture(dir, "other.pdf", original);
  OnDisk d(path);
  PdfAppDataWriter writer(d.file.get(), Wide(other));
  Values record(Pairs{{"a", "1"}});
  ASSERT_EQ(writer.WriteGroup(Wide("G"), &record), -1);
  EXPECT_EQ(writer.Commit(), kPdfSaveFileChanged);
  EXPECT_EQ(ReadAll(other), original);
  EXPECT_EQ(ReadAll(path), original);
}

TEST(PdfWriter, ReadOnlyFilesAreRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "file modes do not stop root (the pdfprobe test covers it)";
  std::string dir = testsupport::ScratchDir("pdf_writer_readonly");
  std::string original = pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R");
  std::string path = WriteFixture(dir, "ro.pdf", original);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  OnDisk d(path);
  EXPECT_EQ(d.Store("G", "a", "1"), kPdfSaveCannotWrite);
  EXPECT_EQ(ReadAll(path), original);
}

// ---- encrypted files ----

TEST(PdfWriter, EncryptedFilesNeedTheModifyPermission) {
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf not installed";
  std::string dir = testsupport::ScratchDir("pdf_writer_encrypted");
  std::string plain = WriteFixture(
      dir, "plain.pdf",
      pdftest::BuildPdf({{1, "<< /Type /Catalog /Pages 2 0 R /Extra (catalog text) >>"},
                         {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                         {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"}},
                        "/Root 1 0 R"));
  struct Case {
    const char* what;
    const char* restrict;
    const char* password;
    std::int16_t result;
  } cases[] = {
      {"user password, changes allowed", "", "u", kPdfSaveDone},
      {"user password, changes not allowed", " --modify=n", "u", kPdfSaveNothing},
      {"owner password, changes not allowed", " --modify=n", "o", kPdfSaveDone},
  };
  for (const Case& c : cases) {
    std::string path = dir + "/enc.pdf";
    std::string out;
    ASSERT_EQ(testsupport::RunCommand("qpdf --allow-weak-crypto --encrypt u o 40" +
                                          std::string(c.restrict) + " -- '" + plain + "' '" + path +
                                          "' 2>&1",
                                      &out),
              0)
        << out;
    std::string before = ReadAll(path);
    {
      OnDisk d(path, c.password);
      ASSERT_TRUE(d.file->IsValid()) << c.what;
      EXPECT_EQ(d.Store("G", "a", "(1)\\"), c.result) << c.what;
    }
    if (c.result != kPdfSaveDone) {
      EXPECT_EQ(ReadAll(path), before) << c.what;
      continue;
    }
    EXPECT_EQ(ReadAll(path).substr(0, before.size()), before) << c.what;
    EXPECT_EQ(Stored(path, "G", "a", "u"), "(1)\\u{5C}") << c.what;
    // The catalog's own string is still right, enciphered with its key.
    OnDisk again(path, "u");
    static PdfName extra(PdfObject::kStatic, u"/Extra");
    EXPECT_EQ(pdftest::Syntax(again.document->Catalog()->Get(&extra)), "(catalog text)");
    EXPECT_EQ(testsupport::RunCommand("qpdf --check --password=u '" + path + "' 2>&1", &out), 0)
        << out;
    EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
  }
}

// ---- what other readers read after a save ----

// How the general PDF tools read a file: qpdf --check's exit status, and the
// exit status and picture of pdftoppm and mutool at 10 dpi (-1: not
// installed).
struct OracleReading {
  int qpdf = -1;
  int poppler = -1;
  std::string popplerPicture;
  int mupdf = -1;
  std::string mupdfPicture;
};

OracleReading ReadWithOracles(const std::string& path, const std::string& scratch) {
  OracleReading r;
  std::string out;
  const std::string file = testsupport::ShellQuote(path);
  if (testsupport::HaveProgram("qpdf")) {
    r.qpdf = testsupport::RunCommand("qpdf --check " + file + " >/dev/null 2>&1", &out);
  }
  if (testsupport::HaveProgram("pdftoppm")) {
    const std::string picture = scratch + "/poppler";
    fs::remove(picture + ".ppm");
    r.poppler = testsupport::RunCommand("pdftoppm -r 10 -singlefile " + file + " " +
                                            testsupport::ShellQuote(picture) + " >/dev/null 2>&1",
                                        &out);
    testsupport::ReadFileBytes(picture + ".ppm", &r.popplerPicture);
  }
  if (testsupport::HaveProgram("mutool")) {
    const std::string picture = scratch + "/mupdf.ppm";
    fs::remove(picture);
    r.mupdf = testsupport::RunCommand("mutool draw -q -r 10 -o " + testsupport::ShellQuote(picture) +
                                          " " + file + " 1 >/dev/null 2>&1",
                                      &out);
    testsupport::ReadFileBytes(picture, &r.mupdfPicture);
  }
  return r;
}

// A document of one page (a blue square) with the given catalog as object 1.
std::string WithCatalog(const std::string& catalog,
                        const std::vector<std::pair<int, std::string>>& more = {}) {
  Objects objects = {{1, catalog},
                     {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                     {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>"},
                     {4, "<< /Length 27 >>\nstream\n0 0 1 rg 20 20 100 100 re f\nendstream"}};
  objects.insert(objects.end(), more.begin(), more.end());
  return pdftest::BuildPdf(objects, "/Root 1 0 R");
}

// Catalogs that the lenient parser reads otherwise than other readers, or
// that hold entries a rewrite would change: each is written back byte for
// byte with /LumenoData put in front, and every other reader reads the file
// at least as well as before.
TEST(PdfAppData, CatalogsAreWrittenBackAsTheFileHasThem) {
  struct Case {
    const char* what;
    std::string catalog;
    std::string written;  // what follows "<</LumenoData n 0 R " in the update
    std::vector<std::pair<int, std::string>> more;
  } cases[] = {
      {"a number with an exponent, names as values",
       "<< /Type /Catalog /Pages 2 0 R /A 1e5 /B /C >>", " /Type /Catalog /Pages 2 0 R /A 1e5 /B /C >>"},
      {"a version with an exponent", "<< /Type /Catalog /Pages 2 0 R /Version 1.0e5 >>",
       " /Type /Catalog /Pages 2 0 R /Version 1.0e5 >>"},
      {"numbers beyond 32 bits",
       "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /D /St 3000000000 >>] >> "
       "/X [4294967296 9999999999] /Y 3000000000.5 /Z 340282346638528859811704183484516925440.0 >>",
       " /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /D /St 3000000000 >>] >> "
       "/X [4294967296 9999999999] /Y 3000000000.5 /Z 340282346638528859811704183484516925440.0 >>"},
      {"a comment, escapes, a repeated key",
       "<< /Type /Catalog % not >> the end\n/Pages 2 0 R /Lang (en\\)US) /Dup 1 /Dup 2 >>",
       " /Type /Catalog % not >> the end\n/Pages 2 0 R /Lang (en\\)US) /Dup 1 /Dup 2 >>"},
      {"an old /LumenoData that is no dictionary",
       "<< /Type /Catalog /LumenoData 7 /Pages 2 0 R /LumenoData (x)>>",
       " /Type /Catalog   /Pages 2 0 R  >>"},
      {"an old /LumenoData that refers to a string",
       "<</Type/Catalog/LumenoData 5 0 R/Pages 2 0 R>>", "/Type/Catalog /Pages 2 0 R>>",
       {{5, "(not data)"}}},
  };
  std::string dir = testsupport::ScratchDir("pdf_appdata_catalogs");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string original = WithCatalog(c.catalog, c.more);
    const std::string path = WriteFixture(dir, "c.pdf", original);
    const OracleReading before = ReadWithOracles(path, dir);
    int dataNumber = 0;
    {
      OnDisk d(path);
      ASSERT_TRUE(d.file->IsValid());
      ASSERT_TRUE(d.document->IsValid());
      dataNumber = d.file->Table()->Count();
      ASSERT_EQ(d.Store("G", "a", "1"), kPdfSaveDone);
    }
    const std::string after = ReadAll(path);
    ASSERT_EQ(after.compare(0, original.size(), original), 0);
    std::string catalog = "1 0 obj\r<</LumenoData " + std::to_string(dataNumber) + " 0 R " +
                          c.written + "\rendobj\r";
    EXPECT_EQ(after.substr(original.size(), catalog.size()), catalog);
    EXPECT_EQ(Stored(path, "G", "a"), "1");

    const OracleReading now = ReadWithOracles(path, dir);
    if (before.qpdf == 0) {
      EXPECT_EQ(now.qpdf, 0);
    }
    if (before.qpdf == 3) {
      EXPECT_TRUE(now.qpdf == 0 || now.qpdf == 3) << now.qpdf;
    }
    EXPECT_EQ(now.poppler, before.poppler);
    EXPECT_EQ(now.popplerPicture, before.popplerPicture);
    EXPECT_EQ(now.mupdf, before.mupdf);
    EXPECT_EQ(now.mupdfPicture, before.mupdfPicture);
    if (before.poppler >= 0) {
      EXPECT_FALSE(now.popplerPicture.empty());
    }
    if (before.mupdf >= 0) {
      EXPECT_FALSE(now.mupdfPicture.empty());
    }
  }
}

// Catalogs that cannot be copied with one entry put in: the save is refused
// with a warning that says why, the file keeps its bytes, and the catalog in
// memory keeps what the file has.
TEST(PdfAppData, CatalogsThatCannotBeCopiedRefuseTheSave) {
  struct Case {
    const char* what;
    std::string catalog;
    const char* reason;
  } cases[] = {
      {"an old /LumenoData among entries that cannot be told apart",
       "<< /Type /Catalog /Pages 2 0 R /A 1e5 /LumenoData 7 >>", "cannot be told apart"},
      {"brackets that do not close as they open", "<< /Type /Catalog /Pages 2 0 R /X [1 2 >>",
       "do not close"},
      {"the dictionary of a stream",
       "<< /Type /Catalog /Pages 2 0 R /Length 0 >>\nstream\n\nendstream", "of a stream"},
  };
  std::string dir = testsupport::ScratchDir("pdf_appdata_refused");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string original = WithCatalog(c.catalog);
    const std::string path = WriteFixture(dir, "r.pdf", original);
    OnDisk d(path);
    ASSERT_TRUE(d.document->IsValid());
    WarningCollector collected;
    EXPECT_EQ(d.Store("G", "a", "1"), kPdfSaveRefused);
    ASSERT_TRUE(collected.Has(WarningCode::kSaveRefused));
    EXPECT_NE(collected.Warnings()[0].text.find(c.reason), std::string::npos)
        << collected.Warnings()[0].text;
    EXPECT_EQ(ReadAll(path), original);
    EXPECT_EQ(d.file->GetAppData(), nullptr);
  }
}

// Stored data that another program wrote go back with their numbers as
// written; data holding syntax that would not read back the same are not
// rewritten.
TEST(PdfAppData, StoredDataKeepTheirNumbersOrRefuseTheSave) {
  std::string dir = testsupport::ScratchDir("pdf_appdata_numbers");
  const std::string data =
      "<< /Type /LumenoData /X 3000000000 /Y [4294967296 9999999999] /Z 3000000000.5 "
      "/W 340282346638528859811704183484516925440.0 /G << /a (0) >> >>";
  const std::string original =
      WithCatalog("<< /Type /Catalog /Pages 2 0 R /LumenoData 5 0 R >>", {{5, data}});
  const std::string path = WriteFixture(dir, "n.pdf", original);
  {
    OnDisk d(path);
    ASSERT_EQ(d.Store("G", "a", "1"), kPdfSaveDone);
  }
  const std::string update = ReadAll(path).substr(original.size());
  for (const char* kept : {"/X 3000000000 ", "[ 4294967296 9999999999 ]", "/Z 3000000000.5 ",
                           "/W 340282346638528859811704183484516925440.0 "}) {
    EXPECT_NE(update.find(kept), std::string::npos) << kept << " in " << update;
  }
  EXPECT_EQ(Stored(path, "G", "a"), "1");

  const std::string odd = WithCatalog("<< /Type /Catalog /Pages 2 0 R /LumenoData 5 0 R >>",
                                      {{5, "<< /Type /LumenoData /K 1e5 >>"}});
  const std::string oddPath = WriteFixture(dir, "k.pdf", odd);
  OnDisk d(oddPath);
  WarningCollector collected;
  EXPECT_EQ(d.Store("G", "a", "1"), kPdfSaveRefused);
  EXPECT_TRUE(collected.Has(WarningCode::kSaveRefused));
  EXPECT_EQ(ReadAll(oddPath), odd);
}

// A save that fails leaves the stored data in memory as the file holds them:
// readers in the process see what the file says, and a later save starts
// from there rather than from data that never reached the file.
TEST(PdfAppData, AFailedSaveLeavesTheStoredDataAsTheFileHasThem) {
  struct Case {
    const char* what;
    std::int64_t writeLimit;  // -1: none
    bool appendElsewhere;     // another program appends first
    std::int16_t result;
    std::size_t inert;  // bytes made inert after the file's bytes
  } cases[] = {
      {"nothing could be written", 0, false, kPdfSaveWriteFailed, 0},
      {"a write fell short", 40, false, kPdfSaveWriteFailed, 40},
      {"the file changed", -1, true, kPdfSaveFileChanged, 0},
  };
  std::string dir = testsupport::ScratchDir("pdf_appdata_failed");
  const std::string original = WithCatalog("<< /Type /Catalog /Pages 2 0 R /LumenoData 5 0 R >>",
                                           {{5, "<< /Type /LumenoData /G << /a (0) >> >>"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteFixture(dir, "f.pdf", original);
    OnDisk d(path);
    ASSERT_NE(d.file->GetAppData(), nullptr);
    if (c.appendElsewhere) testsupport::WriteFileBytes(path, original + "%x\n");
    const std::string onDisk = ReadAll(path);
    {
      // G replaced, H new: both must be gone from memory again.
      PdfAppDataWriter writer(d.file.get(), d.name);
      Values g(Pairs{{"a", "1"}});
      Values h(Pairs{{"b", "2"}});
      ASSERT_EQ(writer.WriteGroup(Wide("G"), &g), -1);
      ASSERT_EQ(writer.WriteGroup(Wide("H"), &h), -1);
      PdfFile::SetSaveWriteLimit(c.writeLimit);
      EXPECT_EQ(writer.Commit(), c.result);
      PdfFile::SetSaveWriteLimit(-1);
    }
    EXPECT_EQ(ReadAll(path), onDisk + inerttest::Filler(c.inert, inerttest::LastStartXref(onDisk)));
    PdfAppDataReader reader(d.file.get());
    Values g(Pairs{{"a", ""}});
    Values h(Pairs{{"b", ""}});
    EXPECT_EQ(reader.ReadGroup(Wide("G"), &g), -1);
    EXPECT_EQ(g.Got()[0].second, "0");
    EXPECT_EQ(reader.ReadGroup(Wide("H"), &h), 0);
    if (c.appendElsewhere) continue;
    // Saved again with only H: G goes back as the file had it.
    EXPECT_EQ(d.Store("H", "b", "3"), kPdfSaveDone);
    EXPECT_EQ(Stored(path, "G", "a"), "0");
    EXPECT_EQ(Stored(path, "H", "b"), "3");
  }
}

// ---- files that list objects elsewhere, and large files ----

// A file of six objects whose classic table leaves out the outline (5, 6)
// and the cross-reference stream (7); or, the way qpdf writes such files, an
// older table lists them as free and a newer, empty section's trailer names
// the stream. The stream, named by /XRefStm, lists all.
std::string HybridPdf(bool listedFree) {
  const char* bodies[] = {
      "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /PageMode /UseOutlines >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
      "<< /Length 27 >>\nstream\n0 0 1 rg 20 20 100 100 re f\nendstream",
      "<< /Type /Outlines /First 6 0 R /Last 6 0 R /Count 1 >>",
      "<< /Title (Chapter One) /Parent 5 0 R /Dest [3 0 R /Fit] >>",
  };
  std::string out = "%PDF-1.5\n";
  std::vector<long> at(8, 0);
  for (int n = 1; n <= 6; ++n) {
    at[n] = static_cast<long>(out.size());
    out += std::to_string(n) + " 0 obj\n" + bodies[n - 1] + "\nendobj\n";
  }
  at[7] = static_cast<long>(out.size());
  // Rows of 1 + 4 + 2 bytes: type, offset (or next free), generation.
  std::string rows;
  for (int n = 0; n < 8; ++n) {
    const unsigned long field = n == 0 ? 0 : static_cast<unsigned long>(at[n]);
    rows += static_cast<char>(n == 0 ? 0 : 1);
    for (int shift = 24; shift >= 0; shift -= 8) rows += static_cast<char>((field >> shift) & 0xFF);
    rows += n == 0 ? std::string("\xFF\xFF") : std::string(2, '\0');
  }
  out += "7 0 obj\n<< /Type /XRef /Size 8 /W [1 4 2] /Length " + std::to_string(rows.size()) +
         " >>\nstream\n" + rows + "\nendstream\nendobj\n";
  long xref = static_cast<long>(out.size());
  std::string prev;
  if (listedFree) {
    out += "xref\n0 8\n0000000005 65535 f\r\n";
    for (int n = 1; n <= 4; ++n) out += Padded(at[n], 10) + " 00000 n\r\n";
    out += "0000000006 65535 f\r\n0000000007 65535 f\r\n0000000000 65535 f\r\n";
    out += "trailer\n<< /Size 8 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    prev = " /Prev " + std::to_string(xref);
    xref = static_cast<long>(out.size());
    out += "xref\n0 0\n";
  } else {
    out += "xref\n0 5\n0000000000 65535 f\r\n";
    for (int n = 1; n <= 4; ++n) out += Padded(at[n], 10) + " 00000 n\r\n";
  }
  out += "trailer\n<< /Size 8 /Root 1 0 R" + prev + " /XRefStm " + std::to_string(at[7]) +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// The outline as each general tool reads it: mutool's listing, poppler's
// (pdftohtml -xml) and qpdf's (JSON); empty for a tool not installed.
std::vector<std::string> OutlineReadings(const std::string& path) {
  const std::string file = testsupport::ShellQuote(path);
  std::vector<std::string> readings;
  std::string out;
  if (testsupport::HaveProgram("mutool")) {
    testsupport::RunCommand("mutool show " + file + " outline 2>/dev/null", &out);
    readings.push_back(out);
  }
  if (testsupport::HaveProgram("pdftohtml")) {
    testsupport::RunCommand("pdftohtml -xml -stdout -i -q " + file + " 2>/dev/null", &out);
    const std::size_t from = out.find("<outline>");
    const std::size_t to = out.rfind("</outline>");
    readings.push_back(from != std::string::npos && to != std::string::npos
                           ? out.substr(from, to - from)
                           : std::string());
  }
  if (testsupport::HaveProgram("qpdf")) {
    testsupport::RunCommand("qpdf --json --json-key=outlines " + file + " 2>/dev/null", &out);
    readings.push_back(out);
  }
  return readings;
}

// Objects that only a cross-reference stream lists keep their numbers: the
// data get a number past every one a trailer counts, no free entry of the
// table is reused, and every other reader keeps the outline it read before.
TEST(PdfAppData, HybridFilesKeepTheObjectsOnlyTheirStreamLists) {
  struct Case {
    const char* what;
    std::string bytes;
    int dataNumber;
    const char* size;
  } cases[] = {
      {"the table leaves the stream's objects out", HybridPdf(false), 8, "|/Size 9|"},
      {"an older table lists them as free", HybridPdf(true), 8, "|/Size 9|"},
      {"qpdf's hybrid file", "", 110, "|/Size 111|"},
  };
  std::string corpus;
  if (!testsupport::ReadFileBytes(testsupport::CorpusFile("qpdf__hybrid-xref.pdf"), &corpus)) {
    GTEST_SKIP() << "corpus not found";
  }
  cases[2].bytes = corpus;
  std::string dir = testsupport::ScratchDir("pdf_appdata_hybrid");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteFixture(dir, "h.pdf", c.bytes);
    const std::vector<std::string> outlineBefore = OutlineReadings(path);
    for (const std::string& reading : outlineBefore) {
      EXPECT_FALSE(reading.empty());
    }
    const OracleReading before = ReadWithOracles(path, dir);
    {
      OnDisk d(path);
      ASSERT_TRUE(d.document->IsValid());
      EXPECT_TRUE(d.file->HasXrefStreams());
      ASSERT_EQ(d.Store("G", "a", "1"), kPdfSaveDone);
    }
    const std::string update = Update(path, c.bytes.size());
    EXPECT_NE(update.find("|" + std::to_string(c.dataNumber) + " 0 obj|"), std::string::npos)
        << update;
    EXPECT_NE(update.find("/LumenoData " + std::to_string(c.dataNumber) + " 0 R"),
              std::string::npos);
    EXPECT_NE(update.find(c.size), std::string::npos) << update;
    // No free entry was taken, so entry 0 is not written.
    EXPECT_EQ(update.find("65535 f"), std::string::npos) << update;
    EXPECT_EQ(Stored(path, "G", "a"), "1");
    EXPECT_EQ(OutlineReadings(path), outlineBefore);
    const OracleReading now = ReadWithOracles(path, dir);
    EXPECT_EQ(now.qpdf, before.qpdf);
    EXPECT_EQ(now.popplerPicture, before.popplerPicture);
    EXPECT_EQ(now.mupdfPicture, before.mupdfPicture);
  }
}

// A file whose trailer counts more objects than the file can hold leaves no
// number for new data: the save is refused with a warning, the file as it was.
TEST(PdfAppData, ATrailerCountingTooManyObjectsRefusesTheSave) {
  std::string dir = testsupport::ScratchDir("pdf_appdata_size");
  const std::string original = pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R /Size 2000000000");
  const std::string path = WriteFixture(dir, "s.pdf", original);
  OnDisk d(path);
  ASSERT_TRUE(d.document->IsValid());
  WarningCollector collected;
  EXPECT_EQ(d.Store("G", "a", "1"), kPdfSaveRefused);
  EXPECT_TRUE(collected.Has(WarningCode::kSaveRefused));
  EXPECT_EQ(ReadAll(path), original);
}

// What a large sparse file looks like without reading its hole: size,
// allocated blocks, write time and the bytes around the hole.
struct SparseLook {
  std::uint64_t size = 0;
  std::uint64_t blocks = 0;
  fs::file_time_type written;
  std::string head;
  std::string tail;
  bool operator==(const SparseLook&) const = default;
};

SparseLook LookAt(const std::string& path, std::size_t headBytes, std::size_t tailBytes) {
  SparseLook look;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return look;
  look.size = static_cast<std::uint64_t>(st.st_size);
  look.blocks = static_cast<std::uint64_t>(st.st_blocks);
  look.written = fs::last_write_time(path);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return look;
  look.head.resize(headBytes);
  look.head.resize(std::fread(look.head.data(), 1, headBytes, f));
  const std::uint64_t from = look.size > tailBytes ? look.size - tailBytes : 0;
  fseeko(f, static_cast<off_t>(from), SEEK_SET);
  look.tail.resize(tailBytes);
  look.tail.resize(std::fread(look.tail.data(), 1, tailBytes, f));
  std::fclose(f);
  return look;
}

// Files past 2 GB, made sparse so that the hole costs no disk (and is never
// read): a table that lies past 2^31 is read, and a save after it writes
// 64-bit offsets, with /Prev naming that table; an update that would take
// the file past the largest size the file layer handles is refused before a
// byte is written.
TEST(PdfWriter, FilesPastTwoGigabytes) {
  struct Case {
    const char* what;
    std::uint64_t tableAt;
    std::int16_t result;
  } cases[] = {
      {"a table past 2^31", (std::uint64_t{1} << 31) + 4096, kPdfSaveDone},
      {"a table just below the largest size", kOsFileMaxSize - 400, kPdfSaveRefused},
  };
  const std::string dir = testsupport::ScratchDir("pdf_writer_large");
  const std::vector<std::pair<int, std::string>> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string head = "%PDF-1.4\n";
    std::vector<long> at;
    for (const auto& [n, body] : objects) {
      at.push_back(static_cast<long>(head.size()));
      head += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    }
    std::string table = "xref\n0 4\n0000000000 65535 f\r\n";
    for (long offset : at) table += Padded(offset, 10) + " 00000 n\r\n";
    table +=
        "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(c.tableAt) + "\n%%EOF\n";
    const std::string path = dir + "/large.pdf";
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(head.data(), 1, head.size(), f);
      ASSERT_EQ(fseeko(f, static_cast<off_t>(c.tableAt), SEEK_SET), 0);
      std::fwrite(table.data(), 1, table.size(), f);
      ASSERT_EQ(std::fclose(f), 0);
    }
    const std::uint64_t base = c.tableAt + table.size();
    const SparseLook before = LookAt(path, head.size(), 8192);
    ASSERT_EQ(before.size, base);
    {
      OnDisk d(path);
      ASSERT_TRUE(d.document->IsValid());
      EXPECT_EQ(d.file->Trailer()->XrefOffset(), static_cast<std::int64_t>(c.tableAt));
      WarningCollector collected;
      ASSERT_EQ(d.Store("G", "a", "1"), c.result);
      EXPECT_EQ(collected.Has(WarningCode::kSaveRefused), c.result == kPdfSaveRefused);
    }
    if (c.result != kPdfSaveDone) {
      EXPECT_TRUE(LookAt(path, head.size(), 8192) == before);
      fs::remove(path);
      continue;
    }
    const SparseLook after = LookAt(path, head.size(), 8192);
    ASSERT_GT(after.size, base);
    std::string update = after.tail.substr(after.tail.size() - (after.size - base));
    for (char& ch : update) ch = ch == '\r' ? '|' : ch;
    EXPECT_EQ(update.substr(0, 8), "1 0 obj|");
    EXPECT_NE(update.find("xref|1 1|" + Padded(static_cast<long>(base), 10) + " 00000 n|\n"),
              std::string::npos)
        << update;
    EXPECT_NE(update.find("|/Prev " + std::to_string(c.tableAt) + "|"), std::string::npos)
        << update;
    EXPECT_NE(update.find("|startxref|" + std::to_string(base + update.find("xref|"))),
              std::string::npos)
        << update;
    EXPECT_EQ(Stored(path, "G", "a"), "1");
    // Only when the update reads right: qpdf would rebuild a damaged file
    // by reading the hole.
    if (!HasFailure() && testsupport::HaveProgram("qpdf")) {
      std::string out;
      EXPECT_EQ(
          testsupport::RunCommand("qpdf --check " + testsupport::ShellQuote(path) + " 2>&1", &out),
          0)
          << out;
    }
    fs::remove(path);
  }
}

// ---- other programs ----

// A file that another handle (another program, or another copy of the
// viewer saving it) holds locked is not written; once the lock is gone the
// save goes through.
TEST(PdfWriter, ALockedFileIsRefused) {
  std::string dir = testsupport::ScratchDir("pdf_writer_locked");
  std::string original = pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R");
  std::string path = WriteFixture(dir, "l.pdf", original);
  OnDisk d(path);
  HANDLE other = OsFileOpen(d.name.Text(), kOsOpenWrite | kOsOpenAppend);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(OsFileLock(other));
  EXPECT_EQ(d.Store("G", "a", "1"), kPdfSaveCannotWrite);
  EXPECT_EQ(ReadAll(path), original);
  OsFileUnlock(other);
  EXPECT_EQ(d.Store("G", "a", "1"), kPdfSaveDone);
  OsFileClose(other);
  EXPECT_EQ(Stored(path, "G", "a"), "1");
}

// Another program that appends without a lock, played by the save hook:
// its bytes are appended at one stage of the save.
struct Interloper {
  PdfSaveStage stage;
  std::string path;
  std::string bytes;
};
Interloper gInterloper;

void AppendAsAnotherProgram(PdfSaveStage stage) {
  if (stage != gInterloper.stage) return;
  const int fd = open(gInterloper.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  const ssize_t n = write(fd, gInterloper.bytes.data(), gInterloper.bytes.size());
  static_cast<void>(n);
  close(fd);
}

// Bytes of another program's around the save's write. Before it (while the
// record went to the disk, or in the moment between the check and the
// write) they are kept as they are: the save is refused with nothing
// written, or its update, landed after them with offsets that do not hold
// there, is made inert, ending with the last startxref before it (theirs
// where they wrote one). After a whole write they follow the update, which
// counts; after a short one the part written is made inert under them. A
// later save through the same opened file is refused where they wrote.
TEST(PdfWriter, AnotherProgramsBytesAroundTheWrite) {
  const std::string dir = testsupport::ScratchDir("pdf_writer_interloper");
  const std::string records = dir + "/records";
  PdfSaveRecord::SetFolder(Wide(records));
  const std::string original = pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R");
  const long prev = inerttest::LastStartXref(original);
  const std::string line = "% another program was here\n";
  // Another program's own update: an empty section whose trailer leads back
  // to the original one.
  const std::string section =
      "xref\r0 1\r0000000000 65535 f\r\ntrailer\r<< /Size 12 /Root 1 0 R /Prev " +
      std::to_string(prev) + " >>\rstartxref\r" + std::to_string(original.size()) + "\r%%EOF\r";
  std::size_t full;
  {
    const std::string probe = WriteFixture(dir, "probe.pdf", original);
    OnDisk d(probe);
    ASSERT_EQ(d.Store("G", "a", "1"), kPdfSaveDone);
    full = ReadAll(probe).size() - original.size();
  }
  enum Layout { kTheirsOnly, kTheirsThenInert, kOursThenTheirs, kInertThenTheirs };
  struct Case {
    const char* what;
    PdfSaveStage stage;
    const std::string& bytes;
    std::int64_t writeLimit;  // -1: none
    std::int16_t result;
    Layout layout;
    long number;  // in the filler
  } cases[] = {
      {"while the record went to the disk", PdfSaveStage::kRecorded, line, -1, kPdfSaveFileChanged,
       kTheirsOnly, -1},
      {"between the check and the write", PdfSaveStage::kChecked, line, -1, kPdfSaveFileChanged,
       kTheirsThenInert, prev},
      {"an update of theirs between the check and the write", PdfSaveStage::kChecked, section, -1,
       kPdfSaveFileChanged, kTheirsThenInert, static_cast<long>(original.size())},
      {"after the whole write", PdfSaveStage::kAppended, line, -1, kPdfSaveDone, kOursThenTheirs,
       -1},
      {"after a short write", PdfSaveStage::kAppended, line, 60, kPdfSaveWriteFailed,
       kInertThenTheirs, prev},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteFixture(dir, "i.pdf", original);
    OnDisk d(path);
    gInterloper = {c.stage, path, c.bytes};
    PdfFile::SetSaveHook(AppendAsAnotherProgram);
    PdfFile::SetSaveWriteLimit(c.writeLimit);
    WarningCollector collected;
    EXPECT_EQ(d.Store("G", "a", "1"), c.result);
    PdfFile::SetSaveWriteLimit(-1);
    PdfFile::SetSaveHook(nullptr);
    const std::string after = ReadAll(path);
    switch (c.layout) {
      case kTheirsOnly:
        EXPECT_EQ(after, original + c.bytes);
        break;
      case kTheirsThenInert:
        EXPECT_EQ(after, original + c.bytes + inerttest::Filler(full, c.number));
        break;
      case kOursThenTheirs:
        EXPECT_EQ(after.size(), original.size() + full + c.bytes.size());
        EXPECT_EQ(after.substr(original.size() + full), c.bytes);
        break;
      case kInertThenTheirs:
        EXPECT_EQ(after, original + inerttest::Filler(60, c.number) + c.bytes);
        break;
    }
    if (c.result != kPdfSaveDone) {
      EXPECT_TRUE(collected.Has(WarningCode::kSaveRefused) ||
                  collected.Has(WarningCode::kSaveFailed));
    }
    EXPECT_EQ(Stored(path, "G", "a"), c.result == kPdfSaveDone ? "1" : "<none>");
    EXPECT_EQ(QpdfCheck(path), 0);
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(records, ec) || ec);
    // Their bytes stand where the next save would go.
    EXPECT_EQ(d.Store("G", "b", "2"), kPdfSaveFileChanged);
    EXPECT_EQ(ReadAll(path), after);
  }
  PdfSaveRecord::SetFolder(String());
}

// A trailer whose /Size is written as no number (the lenient parser reads
// "1e9" as 1 and a keyword, which may hide the entry after it, the catalog
// included): the save is refused with a warning that names the /Size as the
// file has it, and the file is left as it was. A /Size written as a number
// saves as before.
TEST(PdfAppData, ATrailerSizeWrittenAsNoNumberRefusesTheSave) {
  struct Case {
    const char* trailer;
    std::int16_t result;
    const char* named;
  } cases[] = {
      {"/Size 1e9 /Root 1 0 R", kPdfSaveRefused, "/Size 1e9 "},
      {"/Root 1 0 R /Size 1e9", kPdfSaveRefused, "/Size 1e9 "},
      {"/Size 1.5e3 /Root 1 0 R /Info 5 0 R", kPdfSaveRefused, "/Size 1.5e3 "},
      {"/Size 12.0 /Root 1 0 R", kPdfSaveDone, nullptr},
      {"/Size 12 /Root 1 0 R", kPdfSaveDone, nullptr},
  };
  const std::string dir = testsupport::ScratchDir("pdf_appdata_size_text");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trailer);
    std::string original = pdftest::BuildPdf(SmallDocument(), "");
    const std::size_t at = original.find("<< /Size 12 ");
    ASSERT_NE(at, std::string::npos);
    original.replace(at, 12, std::string("<< ") + c.trailer + " ");
    const std::string path = WriteFixture(dir, "s.pdf", original);
    OnDisk d(path);
    WarningCollector collected;
    EXPECT_EQ(d.Store("G", "a", "1"), c.result);
    if (c.named == nullptr) {
      EXPECT_EQ(Stored(path, "G", "a"), "1");
      continue;
    }
    ASSERT_TRUE(collected.Has(WarningCode::kSaveRefused));
    EXPECT_NE(collected.Warnings().back().text.find(c.named), std::string::npos)
        << collected.Warnings().back().text;
    EXPECT_EQ(ReadAll(path), original);
  }
}

// Under a file-size limit the write that crosses it fails instead of
// ending the program, and the 40 bytes that went out are made inert: run in
// a child process whose limit lies 40 bytes past the file's end, with the
// signal's default action (which ends a process) in place.
TEST(PdfWriter, AFileSizeLimitLeavesAnInertFiller) {
  std::string dir = testsupport::ScratchDir("pdf_writer_fsize");
  std::string original = pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R");
  std::string path = WriteFixture(dir, "z.pdf", original);
  OnDisk d(path);
  ASSERT_TRUE(d.file->IsValid());
  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_DFL);
    struct rlimit limit = {original.size() + 40, original.size() + 40};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(static_cast<int>(d.Store("G", "a", "1")) + 10);
  }
  int status = 0;
  ASSERT_TRUE(testsupport::WaitForChild(child, &status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kPdfSaveWriteFailed + 10);
  EXPECT_EQ(ReadAll(path), original + inerttest::Filler(40, inerttest::LastStartXref(original)));
  EXPECT_EQ(Stored(path, "G", "a"), "<none>");
}

}  // namespace

// No memory for the save's working table is a failure, not "nothing to save";
// the file is as it was, and a later save goes through.
TEST(PdfWriter, NoMemoryIsAFailureAndLeavesTheFileAlone) {
  std::string dir = testsupport::ScratchDir("pdf_writer_no_memory");
  std::string original = pdftest::BuildPdf(SmallDocument(), "/Root 1 0 R");
  std::string path = WriteFixture(dir, "m.pdf", original);
  OnDisk d(path);
  PdfReference one(d.file.get(), 1, 0);
  one.MakeStatic();
  ObjectVector objects(1);
  objects.Push(&one);
  HeapAllocator::InjectFailures(2);  // the allocation and its one retry
  EXPECT_EQ(d.file->SaveIncremental(objects, d.name), kPdfSaveNoMemory);
  HeapAllocator::InjectFailures(0);
  EXPECT_EQ(ReadAll(path), original);
  EXPECT_EQ(d.file->SaveIncremental(objects, d.name), kPdfSaveDone);
}
