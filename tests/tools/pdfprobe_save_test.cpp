// pdfprobe's save (the code the viewer's bookmark save runs) against other
// programs and the system: another program that appends to the file or cuts
// it just before the save's first write (a preloaded shim plays it), and a
// file-size limit crossed in the middle of the update. In every case the
// save is whole or not at all, and the other program's change stays.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

using testsupport::Ran;

std::string Quote(const std::string& s) { return testsupport::ShellQuote(s); }

std::string ReadAll(const std::string& path) {
  std::string bytes;
  testsupport::ReadFileBytes(path, &bytes);
  return bytes;
}

// A small document of our own: one page, no application data yet.
std::string SmallPdf(const std::string& padding = "") {
  const char* bodies[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
  };
  std::string out = "%PDF-1.4\n" + padding;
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

Ran Save(const std::string& path, const std::string& scratch, const std::string& prefix = "") {
  return testsupport::RunCaptured(
      prefix + Quote(PDFPROBE_PATH) + " " + Quote(path) + " appdata-set Bookmarks page 3", scratch);
}

// Another program changes the file between the save's checks and its write:
// what it appended stays and the save is refused; what it cut stays cut,
// with none of the save's bytes and no gap of zeros after it.
TEST(PdfProbeSave, AProgramRacingTheSaveKeepsItsChange) {
  const std::string appended = "% another program was here\n";
  struct Case {
    const char* action;
    int status;
    const char* said;
  } cases[] = {
      {"append", 5, "race: appended"},
      {"truncate", 5, "race: truncated"},
      {"none", 0, ""},
  };
  std::string scratch = testsupport::ScratchDir("pdfprobe_save_race");
  const std::string original = SmallPdf();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    const std::string path = scratch + "/race.pdf";
    testsupport::WriteFileBytes(path, original);
    // The shim comes before the sanitizer's runtime in the preload order.
    const std::string prefix =
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" LD_PRELOAD=" +
        Quote(SAVE_RACE_SHIM_PATH) + " LUMENO_RACE_FILE=" + Quote(path) +
        " LUMENO_RACE_ACTION=" + c.action + " LUMENO_RACE_BYTES=" + Quote(appended) + " ";
    Ran r = Save(path, scratch, prefix);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    const std::string after = ReadAll(path);
    if (c.status == 0) {
      EXPECT_EQ(after.compare(0, original.size(), original), 0);
      EXPECT_GT(after.size(), original.size());
      continue;
    }
    EXPECT_NE(r.err.find("not saved (-4)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("another program changed the file"), std::string::npos) << r.err;
    if (std::string(c.action) == "append") {
      EXPECT_EQ(after, original + appended);
    } else {
      EXPECT_EQ(after, original.substr(0, original.size() / 2));
    }
  }
}

// A file-size limit 100 bytes past the file's end: the write that crosses
// it fails instead of ending the program (also when the signal it raises
// has its default action, as it has for a program started normally), and
// the save is cut back to the original bytes. With room it goes through.
TEST(PdfProbeSave, AFileSizeLimitLeavesTheOriginalBytes) {
  std::string scratch = testsupport::ScratchDir("pdfprobe_save_fsize");
  const std::string path = scratch + "/limit.pdf";
  // sh counts the limit in blocks of 512 bytes.
  std::string padding;
  std::string bytes = SmallPdf();
  const std::size_t blocks = (bytes.size() + 100) / 512 + 1;
  padding = "%" + std::string(blocks * 512 - 100 - bytes.size() - 2, 'p') + "\n";
  bytes = SmallPdf(padding);
  ASSERT_EQ(bytes.size(), blocks * 512 - 100);
  for (const char* signal : {"", "trap '' XFSZ; "}) {
    SCOPED_TRACE(*signal != 0 ? "signal ignored by the shell" : "signal as a program gets it");
    testsupport::WriteFileBytes(path, bytes);
    Ran r = testsupport::RunCaptured(
        "sh -c " + Quote(std::string(signal) + "ulimit -f " + std::to_string(blocks) + "; " +
                         Quote(PDFPROBE_PATH) + " " + Quote(path) +
                         " appdata-set Bookmarks page 3"),
        scratch);
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find("not saved (-2)"), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(path), bytes);
  }
  Ran ok = Save(path, scratch);
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ReadAll(path).compare(0, bytes.size(), bytes), 0);
}

}  // namespace
