// Saves racing another program that appends to the same file without a lock
// (a logger, a sync tool): a child process appends numbered comment lines
// with plain appending writes while this process makes many saves, each
// through a freshly opened file. Afterwards every line of the other program
// is there, in order; every save either reads back or said that it did not
// save; the engine opens the file; and qpdf finds nothing wrong with it that
// it does not find with the same trailing lines after the untouched file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/file_stream.h"
#include "foundation/warnings.h"
#include "pdf/document/pdf_app_data.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_save_record.h"
#include "tests/pdf/pdf_test_util.h"
#include "tests/support/test_support.h"

namespace {

using pdftest::Str;

std::string ReadAll(const std::string& path) {
  std::string bytes;
  testsupport::ReadFileBytes(path, &bytes);
  return bytes;
}

class Value : public AppDataRecord {
 public:
  explicit Value(std::string value) : value_(std::move(value)) {}
  std::int16_t Save(AppDataWriter* w) override { return w->WriteString(Str("v"), Str(value_)); }
  std::int16_t Load(AppDataReader* r) override {
    String text;
    if (!r->ReadString(Str("v"), &text)) return 0;
    value_ = pdftest::Show(text);
    return -1;
  }
  const std::string& Got() const { return value_; }

 private:
  std::string value_;
};

// One save through a freshly opened file: group S<i> holding "<i>". Groups
// of earlier saves stay as the file has them.
std::int16_t SaveNumbered(const std::string& path, int i) {
  const String name = Str(path);
  FileInputStream stream(name, 4096);
  PdfFile file(&stream, 0);
  PdfDocument document(&file);
  if (!file.IsValid()) return -100;
  PdfAppDataWriter writer(&file, name);
  Value value(std::to_string(i));
  if (!writer.WriteGroup(Str("S" + std::to_string(i)), &value)) return -101;
  return writer.Commit();
}

// What the file holds for save i: its value, "<none>", or "<not opened>".
std::string Saved(PdfFile* file, int i) {
  PdfAppDataReader reader(file);
  Value value("");
  if (!reader.ReadGroup(Str("S" + std::to_string(i)), &value)) return "<none>";
  return value.Got();
}

// The other program: appends "% appender line N\n" lines with single
// appending writes, no lock, pausing between them by a fixed pseudo-random
// pattern (from nothing to a few milliseconds), until told to stop. Its own
// alarm ends it should this process never say so.
class Appender {
 public:
  static constexpr unsigned kTimeLimitSeconds = 120;

  Appender(const std::string& path, unsigned seed) {
    int stop[2], count[2];
    if (pipe(stop) != 0 || pipe(count) != 0) return;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      close(stop[1]);
      close(count[0]);
      alarm(kTimeLimitSeconds);
      Run(path, seed, stop[0], count[1]);
    }
    close(stop[0]);
    close(count[1]);
    stop_ = stop[1];
    count_ = count[0];
  }
  ~Appender() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stop_ >= 0) close(stop_);
    if (count_ >= 0) close(count_);
  }
  bool Started() const { return pid_ > 0; }

  // Stops the appender: the number of lines it wrote, or -1.
  long Stop() {
    close(stop_);
    stop_ = -1;
    long lines = -1;
    if (read(count_, &lines, sizeof lines) != sizeof lines) lines = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? lines : -1;
  }

 private:
  [[noreturn]] static void Run(const std::string& path, unsigned seed, int stop, int count) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) _exit(2);
    long lines = 0;
    unsigned state = seed;
    for (;;) {
      struct pollfd told = {stop, POLLIN, 0};
      if (poll(&told, 1, 0) > 0) break;
      char line[64];
      const int n = std::snprintf(line, sizeof line, "%% appender line %ld\n", lines);
      if (write(fd, line, static_cast<std::size_t>(n)) != n) _exit(3);
      ++lines;
      state = state * 1103515245u + 12345u;
      // Mostly short pauses, now and then a longer one, so that some saves
      // meet the other program's bytes and some do not.
      const unsigned r = (state >> 16) % 100;
      usleep(r < 60 ? r * 10 : r < 90 ? 2000 + r * 20 : 8000 + r * 50);
    }
    if (write(count, &lines, sizeof lines) != sizeof lines) _exit(4);
    _exit(0);
  }

  pid_t pid_ = -1;
  int stop_ = -1;
  int count_ = -1;
};

// Widens the moments between the save's last check and its write, and
// between the write and what follows it, now and then, so that the
// appender's lines also land there: timing only, to provoke the race.
unsigned gPause = 0;

void Pause(PdfSaveStage stage) {
  if (stage != PdfSaveStage::kChecked && stage != PdfSaveStage::kAppended) return;
  gPause = gPause * 1103515245u + 12345u;
  const unsigned r = (gPause >> 16) % 4;
  if (r != 0) usleep(r * 700);
}

// The numbers of the appender's lines in the order the file holds them.
std::vector<long> AppenderLines(const std::string& bytes) {
  static const std::string kMark = "% appender line ";
  std::vector<long> numbers;
  for (std::size_t at = bytes.find(kMark); at != std::string::npos;
       at = bytes.find(kMark, at + 1)) {
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) {
      numbers.push_back(-1);  // a line cut short
      break;
    }
    numbers.push_back(std::atol(bytes.substr(at + kMark.size(), end - at - kMark.size()).c_str()));
  }
  return numbers;
}

// qpdf --check's exit status and what it said, under a time limit.
int QpdfCheck(const std::string& path, std::string* said) {
  return testsupport::RunCommand(
      "qpdf --check " + testsupport::ShellQuote(path) + " 2>&1", said);
}

std::string Original() {
  return pdftest::BuildPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                            {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                            {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"}},
                           "/Root 1 0 R");
}

TEST(PdfSaveRace, AnUnlockedAppenderRacingManySaves) {
  constexpr int kSaves = 60;
  const std::string dir = testsupport::ScratchDir("pdf_save_race");
  PdfSaveRecord::SetFolder(Str(dir + "/records"));
  const std::string original = Original();
  const std::string path = dir + "/race.pdf";
  testsupport::WriteFileBytes(path, original);

  std::vector<std::int16_t> results;
  int inert = 0;  // saves whose bytes went out and were made inert
  long lines = -1;
  {
    const auto seed = static_cast<unsigned>(::testing::UnitTest::GetInstance()->random_seed());
    Appender appender(path, seed);
    ASSERT_TRUE(appender.Started());
    gPause = seed;
    PdfFile::SetSaveHook(Pause);
    for (int i = 0; i < kSaves; ++i) {
      WarningCollector collected;
      results.push_back(SaveNumbered(path, i));
      for (const Warning& w : collected.Warnings()) {
        if (w.text.find("made inert") != std::string::npos) ++inert;
      }
    }
    PdfFile::SetSaveHook(nullptr);
    lines = appender.Stop();
  }
  PdfSaveRecord::SetFolder(String());
  ASSERT_GE(lines, 0) << "the appender did not end by itself";
  const std::string after = ReadAll(path);

  // Every line of the other program, in order, none cut.
  std::vector<long> all(static_cast<std::size_t>(lines));
  for (long k = 0; k < lines; ++k) all[static_cast<std::size_t>(k)] = k;
  EXPECT_TRUE(AppenderLines(after) == all)
      << "lines of the other program lost: " << AppenderLines(after).size() << " of " << lines
      << " there";
  EXPECT_EQ(after.compare(0, original.size(), original), 0);

  // The engine opens the file, and it holds exactly the saves that said so.
  int done = 0;
  {
    FileInputStream stream(Str(path), 4096);
    PdfFile file(&stream, 0);
    PdfDocument document(&file);
    ASSERT_TRUE(file.IsValid() && document.IsValid()) << "the engine cannot open the file";
    for (int i = 0; i < kSaves; ++i) {
      SCOPED_TRACE(i);
      const std::int16_t r = results[static_cast<std::size_t>(i)];
      EXPECT_TRUE(r == kPdfSaveDone || r == kPdfSaveFileChanged || r == kPdfSaveCannotWrite ||
                  r == kPdfSaveWriteFailed)
          << r;
      EXPECT_EQ(Saved(&file, i), r == kPdfSaveDone ? std::to_string(i) : "<none>");
      if (r == kPdfSaveDone) ++done;
    }
  }
  std::printf("[ %d of %d saves went through, %d made inert; %ld lines appended ]\n", done, kSaves,
              inert, lines);

  // qpdf reads it as it reads the untouched file followed by the same
  // trailing lines (those after the last end of file marker).
  if (testsupport::HaveProgram("qpdf")) {
    const std::size_t eof = after.rfind("%%EOF");
    ASSERT_NE(eof, std::string::npos);
    const std::string reference = dir + "/reference.pdf";
    testsupport::WriteFileBytes(reference, original + after.substr(eof + 6));
    std::string said, expected;
    const int referenceStatus = QpdfCheck(reference, &expected);
    EXPECT_EQ(QpdfCheck(path, &said), referenceStatus)
        << "qpdf reads the file otherwise: " << said << "\nreference:\n"
        << expected;
  }
}

}  // namespace
