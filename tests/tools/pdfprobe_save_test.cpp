// pdfprobe's save (the code the viewer's bookmark save runs) against other
// programs and the system: another program that appends to the file or cuts
// it just before the save's first write (a preloaded shim plays it), and a
// file-size limit crossed in the middle of the update. In every case the
// save is whole or counts for nothing (what went out made inert in place),
// the other program's change stays, and pdfprobe says what became of the
// file.
#include <gtest/gtest.h>

#include <string>

#include "tests/pdf/inert_filler.h"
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
// what it appended stays, the save is refused and its update, which landed
// after their bytes, is made inert; what it cut stays cut, with the save's
// bytes inert after it and no gap of zeros.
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
    EXPECT_NE(r.err.find("not saved (-4): another program changed the file"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("made inert"), std::string::npos) << r.err;
    const std::string kept = std::string(c.action) == "append"
                                 ? original + appended
                                 : original.substr(0, original.size() / 2);
    ASSERT_GT(after.size(), kept.size());
    EXPECT_EQ(after, kept + inerttest::Filler(after.size() - kept.size(),
                                              inerttest::LastStartXref(original)));
  }
}

// A file-size limit 100 bytes past the file's end: the write that crosses
// it fails instead of ending the program (also when the signal it raises
// has its default action, as it has for a program started normally), and
// the 100 bytes that went out are made inert after the original bytes. With
// room it goes through.
TEST(PdfProbeSave, AFileSizeLimitLeavesTheOriginalBytesAndAFiller) {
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
    EXPECT_NE(r.err.find("not saved (-2): the update's write fell short (a full disk?); what was "
                         "written was made inert and the file reads as before"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadAll(path), bytes + inerttest::Filler(100, inerttest::LastStartXref(bytes)));
  }
  Ran ok = Save(path, scratch);
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ReadAll(path).compare(0, bytes.size(), bytes), 0);
}

// Saves that fail before the file is touched say so: a record of the save
// that cannot be written (a file-size limit below its size stands for a
// full disk), and a trailer whose /Size is written as no number, named.
TEST(PdfProbeSave, FailuresBeforeTheFileIsTouchedSaySo) {
  const std::string scratch = testsupport::ScratchDir("pdfprobe_save_untouched");
  std::string sized = SmallPdf();
  sized.replace(sized.find("<< /Size 4 "), 11, "<< /Size 1e9 ");
  struct Case {
    const char* what;
    std::string bytes;
    std::string command;
    const char* said;
  } cases[] = {
      {"no room for the record", SmallPdf(std::string(600, ' ') + "\n"),
       "ulimit -f 1; " + Quote(PDFPROBE_PATH) + " FILE appdata-set Bookmarks title " +
           std::string(700, 't'),
       "not saved (-2): the write-ahead record could not be written (a full disk?); the file "
       "was not touched"},
      {"a /Size that is no number", sized,
       Quote(PDFPROBE_PATH) + " FILE appdata-set Bookmarks page 3",
       "not saved (-3): the trailer's /Size 1e9 is not a count of objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = scratch + "/untouched.pdf";
    testsupport::WriteFileBytes(path, c.bytes);
    std::string command = c.command;
    command.replace(command.find("FILE"), 4, Quote(path));
    Ran r = testsupport::RunCaptured("LUMENO_REGISTRY=" + Quote(scratch + "/settings/registry") +
                                         " sh -c " + Quote("trap '' XFSZ; " + command),
                                     scratch);
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(path), c.bytes);
  }
}

}  // namespace
