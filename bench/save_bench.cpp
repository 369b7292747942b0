// What a save of the application data costs: opening the file, building the
// update and appending it, with the write-ahead record and without one (as
// when no folder beside the settings takes records, which is how every save
// went before records were kept). The file is put back between runs, outside
// the timing. Run it on the disk the documents live on: the record's sync
// and its folder's are most of the difference.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/file_stream.h"
#include "pdf/document/pdf_app_data.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_save_record.h"

namespace {

namespace fs = std::filesystem;

String Wide(const std::string& text) {
  std::u16string units(text.begin(), text.end());
  return String(units.c_str(), -1, 0);
}

std::string SmallPdf() {
  const char* bodies[] = {"<< /Type /Catalog /Pages 2 0 R >>",
                          "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"};
  std::string out = "%PDF-1.4\n";
  long offsets[3];
  for (int i = 0; i < 3; ++i) {
    offsets[i] = static_cast<long>(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const long xref = static_cast<long>(out.size());
  out += "xref\n0 4\n0000000000 65535 f\r\n";
  char row[32];
  for (long offset : offsets) {
    std::snprintf(row, sizeof row, "%010ld 00000 n\r\n", offset);
    out += row;
  }
  out += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// Bookmarks as the viewer stores them: one group of six values each.
class Bookmarks : public AppDataRecord {
 public:
  explicit Bookmarks(int count) : count_(count) {}
  std::int16_t Save(AppDataWriter* writer) override {
    for (int i = 0; i < count_; ++i) {
      struct One : AppDataRecord {
        std::int16_t Save(AppDataWriter* w) override {
          return w->WriteString(Wide("pagenum"), Wide("12")) &&
                         w->WriteString(Wide("zoom"), Wide("1.250000")) &&
                         w->WriteString(Wide("x"), Wide("40")) &&
                         w->WriteString(Wide("y"), Wide("60")) &&
                         w->WriteString(Wide("name"), Wide("Page 12--125%")) &&
                         w->WriteString(Wide("doc"), Wide("bench.pdf"))
                     ? -1
                     : 0;
        }
        std::int16_t Load(AppDataReader*) override { return 0; }
      } one;
      if (!writer->WriteGroup(Wide(std::to_string(i)), &one)) return 0;
    }
    return -1;
  }
  std::int16_t Load(AppDataReader*) override { return 0; }

 private:
  int count_;
};

void Save(benchmark::State& state, bool record) {
  const std::string dir = (fs::temp_directory_path() / "lumeno_save_bench").string();
  fs::create_directories(dir);
  const std::string path = dir + "/bench.pdf";
  const std::string original = SmallPdf();
  // A folder under a plain file cannot be made: the save goes without a record.
  std::FILE* blocker = std::fopen((dir + "/blocker").c_str(), "wb");
  if (blocker != nullptr) std::fclose(blocker);
  PdfSaveRecord::SetFolder(Wide(record ? dir + "/records" : dir + "/blocker/records"));
  const String name = Wide(path);
  for (auto _ : state) {
    state.PauseTiming();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(original.data(), 1, original.size(), f);
    std::fclose(f);
    state.ResumeTiming();
    FileInputStream stream(name, 4096);
    PdfFile file(&stream, 0);
    PdfDocument document(&file);
    PdfAppDataWriter writer(&file, name);
    Bookmarks bookmarks(static_cast<int>(state.range(0)));
    writer.WriteGroup(Wide("Bookmarks"), &bookmarks);
    if (writer.Commit() != kPdfSaveDone) state.SkipWithError("not saved");
  }
  PdfSaveRecord::SetFolder(String());
  fs::remove_all(dir);
}

void BM_SaveWithRecord(benchmark::State& state) { Save(state, true); }
void BM_SaveWithoutRecord(benchmark::State& state) { Save(state, false); }
BENCHMARK(BM_SaveWithRecord)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWithoutRecord)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
