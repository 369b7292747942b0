// Every page of every corpus file that opens, rendered by `pdfprobe render` at
// 96 dpi and compared tolerantly with pdftoppm at the same size. The pages
// that do not pass are listed with their cause in corpus_failures.txt beside
// this file; a page that fails and is not listed fails the test, so that a new
// failure shows. A listed page that passes now is reported (and fails with
// LUMENO_CORPUS_STRICT=1), so that the table can be kept short.
//
// Environment:
//   LUMENO_CORPUS_PAGES   pages per file, from the first (default 6; 0 = all)
//   LUMENO_CORPUS_SET     settings for pdfprobe, GROUP:KEY=VALUE separated by ';'
//   LUMENO_CORPUS_TABLE_OUT  a folder that receives, per file, the rows of the
//                         failing pages in the table's form (tests/corpus/corpus_table.py
//                         gathers them into a fresh table)
//   LUMENO_CORPUS_STRICT  1: a listed page that passes fails the test
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/image_compare.h"
#include "tests/support/page_render.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using testsupport::CompareImages;
using testsupport::ImageComparison;
using testsupport::Ran;
using testsupport::RgbImage;

constexpr int kDpi = 96;
constexpr int kDefaultPagesPerFile = 6;

// User passwords of the encrypted corpus files that need one (raw bytes).
const std::map<std::string, std::string>& Passwords() {
  static const std::map<std::string, std::string> passwords = {
      {"pdfium__encrypted_hello_world_r2.pdf", "h\xF4tel"},
      {"pdfminer__rc4-40.pdf", "baz"},
      {"qpdf__enc-R2_V1_U-view_O-master.pdf", "view"},
      {"qpdf__enc-R3_V2_U-view_O-master.pdf", "view"},
      {"qpdf__encrypted-40-bit-R3.pdf", "623"},
  };
  return passwords;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? "" : v;
}

int PagesPerFile() {
  std::string v = Env("LUMENO_CORPUS_PAGES");
  if (v.empty()) return kDefaultPagesPerFile;
  return std::atoi(v.c_str());
}

// The table: "FILE PAGE CAUSE..." per line, PAGE a number or "*" for every
// page; '#' starts a comment line.
struct Listed {
  std::map<int, std::string> pages;
  std::string everyPage;
};

std::map<std::string, Listed> ReadTable() {
  std::map<std::string, Listed> table;
  std::ifstream in(LUMENO_CORPUS_TABLE);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string file, page, cause;
    fields >> file >> page;
    std::getline(fields >> std::ws, cause);
    if (file.empty() || page.empty()) continue;
    if (page == "*") {
      table[file].everyPage = cause;
    } else {
      table[file].pages[std::atoi(page.c_str())] = cause;
    }
  }
  return table;
}

std::string CauseOf(const std::map<std::string, Listed>& table, const std::string& file, int page) {
  auto f = table.find(file);
  if (f == table.end()) return "";
  auto p = f->second.pages.find(page);
  if (p != f->second.pages.end()) return p->second;
  return f->second.everyPage;
}

std::string RenderDir() {
  std::string dir = testsupport::BuildDir() + "/tests/renders/corpus";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

std::string PasswordArg(const std::string& file, const char* option) {
  auto p = Passwords().find(file);
  if (p == Passwords().end()) return "";
  return std::string(" ") + option + " " + testsupport::ShellQuote(p->second);
}

// The number of pages pdfprobe finds, or -1 when the file does not open.
int OurPageCount(const std::string& file, const std::string& scratch) {
  Ran ran = testsupport::RunCaptured(
      testsupport::ShellQuote(PDFPROBE_PATH) + PasswordArg(file, "--password") + " " +
          testsupport::ShellQuote(testsupport::CorpusFile(file)) + " info",
      scratch);
  if (ran.status != 0) return -1;
  std::istringstream lines(ran.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("pages ", 0) == 0) return std::atoi(line.c_str() + 6);
  }
  return -1;
}

class CorpusCompare : public testing::TestWithParam<std::string> {};

TEST_P(CorpusCompare, PagesMatchPdftoppm) {
  REQUIRE_CORPUS();
  const std::string file = GetParam();
  if (!testsupport::PdfprobeCanRender(PDFPROBE_PATH)) GTEST_SKIP() << "pdfprobe cannot render";
  if (!testsupport::HaveProgram("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
  const std::string scratch = testsupport::ScratchDir("corpus_compare_" + file);
  const int count = OurPageCount(file, scratch);
  if (count < 0) GTEST_SKIP() << file << " does not open";
  const int cap = PagesPerFile();
  const int last = cap > 0 && cap < count ? cap : count;

  std::vector<std::string> settings;
  std::string set = Env("LUMENO_CORPUS_SET");
  for (size_t start = 0; start < set.size();) {
    size_t end = set.find(';', start);
    if (end == std::string::npos) end = set.size();
    if (end > start) settings.push_back(set.substr(start, end - start));
    start = end + 1;
  }
  std::string setArgs;
  for (const std::string& s : settings) setArgs += " --set " + testsupport::ShellQuote(s);

  const auto table = ReadTable();
  const std::string tableOut = Env("LUMENO_CORPUS_TABLE_OUT");
  const bool strict = Env("LUMENO_CORPUS_STRICT") == "1";
  std::string rows;
  int passed = 0, listed = 0;
  for (int page = 1; page <= last; ++page) {
    const std::string name = file.substr(0, file.size() - 4) + "_p" + std::to_string(page);
    const std::string ours = RenderDir() + "/" + name + "_ours.png";
    const std::string ref = RenderDir() + "/" + name + "_pdftoppm.png";
    const std::string diffPath = RenderDir() + "/" + name + "_diff.png";
    std::error_code ec;
    fs::remove(ours, ec);
    const std::string pdf = testsupport::ShellQuote(testsupport::CorpusFile(file));
    Ran a = testsupport::RunCaptured(testsupport::ShellQuote(PDFPROBE_PATH) +
                                         PasswordArg(file, "--password") + setArgs + " " + pdf +
                                         " render " + std::to_string(page) + " " +
                                         std::to_string(kDpi) + " " + testsupport::ShellQuote(ours),
                                     scratch);
    const std::string p = std::to_string(page);
    Ran b = testsupport::RunCaptured("pdftoppm -cropbox -r " + std::to_string(kDpi) + " -f " + p +
                                         " -l " + p + " -singlefile -png" +
                                         PasswordArg(file, "-upw") + " " + pdf + " " +
                                         testsupport::ShellQuote(ref.substr(0, ref.size() - 4)),
                                     scratch);
    if (b.status != 0) {
      std::printf("%s: pdftoppm fails (%d), not compared\n", name.c_str(), b.status);
      continue;
    }
    std::string failure;
    RgbImage mine, theirs, diff;
    std::string error;
    // Exit status 6: rendered, with warnings about the content.
    if (a.status != 0 && a.status != 6) {
      failure = "pdfprobe render exits " + std::to_string(a.status) + ": " + a.err.substr(0, 200);
    } else if (!testsupport::LoadImage(ours, &mine, &error) ||
               !testsupport::LoadImage(ref, &theirs, &error)) {
      failure = "picture unreadable: " + error;
    } else {
      ImageComparison r = CompareImages(mine, theirs, testsupport::CompareLimits(), &diff);
      testsupport::SaveImage(diffPath, diff);
      if (!r.same) failure = r.reason + " (" + r.Figures() + ")";
    }
    const std::string cause = CauseOf(table, file, page);
    if (failure.empty()) {
      ++passed;
      if (!cause.empty()) {
        std::printf("%s passes now; listed as: %s\n", name.c_str(), cause.c_str());
        if (strict)
          ADD_FAILURE() << name << " passes now: remove it from the table (" << cause << ")";
      }
      continue;
    }
    rows += file + " " + p + " " + (cause.empty() ? "unexplained: " + failure : cause) + "\n";
    if (cause.empty()) {
      ADD_FAILURE() << name << " does not match pdftoppm and is not in the table: " << failure
                    << "\n  pictures: " << ours << ", " << ref << ", " << diffPath;
    } else {
      ++listed;
      std::printf("%s: listed (%s): %s\n", name.c_str(), cause.c_str(), failure.c_str());
    }
  }
  if (!tableOut.empty()) {
    fs::create_directories(tableOut);
    std::ofstream(tableOut + "/" + file + ".txt") << rows;
  }
  RecordProperty("pages", last);
  RecordProperty("passed", passed);
  RecordProperty("listed", listed);
  std::printf("%s: %d of %d pages compared pass, %d listed\n", file.c_str(), passed, last, listed);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusCompare, testing::ValuesIn(testsupport::CorpusPdfs()),
                         testsupport::FileParamName());
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusCompare);

}  // namespace
