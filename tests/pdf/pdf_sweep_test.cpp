// Every corpus file and every hand-made fixture: open it, load every object
// of its table, write each one out, and walk every reference reachable from
// the trailer. Nothing may crash, hang or trip the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/file_stream.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_reference.h"
#include "tests/pdf/pdf_test_util.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

struct SweepResult {
  bool valid = false;
  bool trailer = false;
  int entries = 0;
  int loaded = 0;
  int reached = 0;
};

// Resolves every reference reachable from the object, without recursion.
int Walk(PdfObject* root) {
  std::vector<PdfObject*> todo{root};
  std::set<const PdfObject*> seen;
  int resolved = 0;
  while (!todo.empty() && resolved < 100000) {
    PdfObject* o = todo.back();
    todo.pop_back();
    if (o == nullptr || !seen.insert(o).second) continue;
    if (o->Kind() == kPdfKindReference) {
      ++resolved;
      todo.push_back(o->Resolve());
      continue;
    }
    if (o->Type() == kPdfTypeArray) {
      PdfArray* a = static_cast<PdfArray*>(o);
      for (int i = 0; i < a->Count(); ++i) todo.push_back(a->Item(i));
    } else if (o->Type() == kPdfTypeDict) {
      PdfDictCursor cursor(static_cast<PdfDict*>(o)->Entries());
      for (int more = cursor.First(); more != 0; more = cursor.Next()) {
        todo.push_back(cursor.Value());
      }
    }
  }
  return resolved;
}

SweepResult SweepFile(const std::string& path) {
  SweepResult r;
  FileInputStream stream(pdftest::Str(path), 4096);
  PdfFile file(&stream, 0);
  r.valid = file.IsValid();
  r.trailer = file.Trailer() != nullptr;
  int count = file.Table() != nullptr ? file.Table()->Count() : 0;
  r.entries = count;
  for (int n = 0; n < count; ++n) {
    PdfObject* o = file.LoadObject(n);
    if (o == nullptr) continue;
    ++r.loaded;
    delete o->ToSyntax(nullptr);
    delete o->ToText();
    o->Release();
  }
  // A file that is not valid (encrypted, no password yet) caches nothing: every
  // resolve loads a fresh copy, and a walk along /Parent and /Kids would never
  // come back to an object it has seen.
  if (file.Trailer() != nullptr && file.IsValid()) {
    r.reached = Walk(file.Trailer());
    file.Trailer()->FreeMemory(-1);
    // Walked again after the release: dropped targets load again.
    r.reached += Walk(file.Trailer());
  }
  return r;
}

std::vector<std::string> SweepFiles() {
  std::vector<std::string> files;
  std::error_code ec;
  for (const std::string& dir : {testsupport::CorpusDir(), std::string(LUMENO_PDF_FIXTURE_DIR)}) {
    if (dir.empty()) continue;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (entry.path().extension() == ".pdf") files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

class FileSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(FileSweep, OpensAndLoadsEveryObject) {
  SweepResult r = SweepFile(GetParam());
  RecordProperty("objects", r.loaded);
  // Every number of the table gives an object (a null one when it cannot be
  // loaded).
  EXPECT_EQ(r.loaded, r.entries);
  if (r.valid && r.trailer && r.entries > 1) {
    EXPECT_GT(r.reached, 0) << "the trailer names objects";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, FileSweep, ::testing::ValuesIn(SweepFiles()),
                         testsupport::FileParamName());

}  // namespace
