// pdfprobe's document commands on the corpus: pages and boxes against
// pdfinfo, outlines against mutool, and application data written back into
// copies of the files (checked with qpdf and pdftoppm), including saves that
// must leave the file as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Ran;

std::string Quote(const std::string& s) { return testsupport::ShellQuote(s); }

Ran Shell(const std::string& command, const std::string& scratch) {
  return testsupport::RunCaptured(command, scratch);
}

Ran Probe(const std::string& file, const std::string& args, const std::string& scratch,
          const std::string& password = "", const std::string& prefix = "") {
  std::string option = password.empty() ? "" : "--password " + Quote(password) + " ";
  return Shell(prefix + Quote(PDFPROBE_PATH) + " " + option + Quote(file) + " " + args, scratch);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) lines.push_back(line);
  return lines;
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  testsupport::ReadFileBytes(path, &bytes);
  return bytes;
}

// The passwords that open the encrypted corpus files for changing them (the
// owner's), and whether the files' own permissions let their user change
// them.
struct Encrypted {
  const char* file;
  const char* owner;  // null where unknown
  const char* user;
  bool userMayChange;
};

const Encrypted kEncrypted[] = {
    {"pdfium__encrypted_hello_world_r2.pdf", "\xc3\xa2ge", "h\xc3\xb4tel", false},
    {"pdfjs__bug900822.pdf", nullptr, "", false},
    {"pdfminer__rc4-40.pdf", "foo", "baz", true},
    {"qpdf__enc-R2_V1_O-master.pdf", "master", "", false},
    {"qpdf__enc-R2_V1_U-view_O-master.pdf", "master", "view", false},
};

const Encrypted* FindEncrypted(const std::string& name) {
  for (const Encrypted& e : kEncrypted) {
    if (name == e.file) return &e;
  }
  return nullptr;
}

class CorpusDocument : public ::testing::TestWithParam<std::string> {
 protected:
  // Opens the file with pdfprobe info; false (the test skips) for files the
  // reader does not open (cross-reference streams, damaged tables, encryption
  // it does not support or that needs an unknown password).
  bool Opens(const std::string& path, const std::string& scratch, std::string* password) {
    const Encrypted* e = FindEncrypted(GetParam());
    *password = e != nullptr ? (e->owner != nullptr ? e->owner : e->user) : "";
    Ran info = Probe(path, "info", scratch, *password);
    return info.status == 0;
  }
};

// ---- pages and boxes against pdfinfo ----

struct Box {
  double x1, y1, x2, y2;
};

Box Normal(double a, double b, double c, double d) {
  return {std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d)};
}

bool Near(const Box& a, const Box& b) {
  return std::fabs(a.x1 - b.x1) < 0.006 && std::fabs(a.y1 - b.y1) < 0.006 &&
         std::fabs(a.x2 - b.x2) < 0.006 && std::fabs(a.y2 - b.y2) < 0.006;
}

TEST_P(CorpusDocument, PagesAgreeWithPdfinfo) {
  REQUIRE_CORPUS();
  if (!testsupport::HaveProgram("pdfinfo")) GTEST_SKIP() << "pdfinfo not installed";
  const std::string path = testsupport::CorpusFile(GetParam());
  std::string scratch = testsupport::ScratchDir("pdfprobe_pages/" + GetParam());
  std::string password;
  if (!Opens(path, scratch, &password)) GTEST_SKIP() << "not opened by the reader";
  if (FindEncrypted(GetParam()) != nullptr) GTEST_SKIP() << "pdfinfo needs other password bytes";

  Ran pages = Probe(path, "pages", scratch);
  ASSERT_EQ(pages.status, 0) << pages.err;
  std::vector<std::string> ours = Lines(pages.out);
  Ran info = Probe(path, "info", scratch);
  int count = 0;
  for (const std::string& line : Lines(info.out)) std::sscanf(line.c_str(), "pages %d", &count);
  ASSERT_EQ(static_cast<int>(ours.size()), count);
  if (count == 0) return;

  // pdfinfo once for all pages.
  Ran theirs = Shell("pdfinfo -box -f 1 -l " + std::to_string(count) + " " + Quote(path), scratch);
  ASSERT_EQ(theirs.status, 0) << theirs.err;
  struct Theirs {
    double w = -1, h = -1;
    int rot = -1;
    Box media{}, crop{};
  };
  std::map<int, Theirs> pdfinfo;
  std::regex row(R"(Page\s+(\d+) (size|rot|MediaBox|CropBox):\s+(.*))");
  for (const std::string& line : Lines(theirs.out)) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    Theirs& t = pdfinfo[std::stoi(m[1])];
    std::string what = m[2], value = m[3];
    if (what == "size") std::sscanf(value.c_str(), "%lf x %lf", &t.w, &t.h);
    if (what == "rot") t.rot = std::stoi(value);
    Box b{};
    if (std::sscanf(value.c_str(), "%lf %lf %lf %lf", &b.x1, &b.y1, &b.x2, &b.y2) == 4) {
      (what == "MediaBox" ? t.media : t.crop) = b;
    }
  }
  for (const std::string& line : ours) {
    int n, rot, w, h;
    Box m, c;
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "page %d media %lf %lf %lf %lf crop %lf %lf %lf %lf rotate %d size %d %d",
                          &n, &m.x1, &m.y1, &m.x2, &m.y2, &c.x1, &c.y1, &c.x2, &c.y2, &rot, &w, &h),
              12)
        << line;
    ASSERT_EQ(pdfinfo.count(n), 1u) << line;
    const Theirs& t = pdfinfo[n];
    EXPECT_TRUE(Near(Normal(m.x1, m.y1, m.x2, m.y2), t.media)) << line;
    EXPECT_TRUE(Near(Normal(c.x1, c.y1, c.x2, c.y2), t.crop)) << line;
    EXPECT_EQ(rot, t.rot) << line;
    // pdfinfo gives the crop box's size unturned and unrounded.
    double tw = t.rot % 180 == 0 ? t.w : t.h;
    double th = t.rot % 180 == 0 ? t.h : t.w;
    EXPECT_EQ(w, static_cast<int>(std::floor(tw + 0.5))) << line;
    EXPECT_EQ(h, static_cast<int>(std::floor(th + 0.5))) << line;
  }
}

// ---- outlines against mutool ----

// mutool show FILE outline: a marker, a tab per level, the title in quotes
// (tabs inside written as \t), a tab and "#page=N..." for a page of the
// document. In our form: two blanks per level, the title, a tab and the page
// number or "-".
std::string FromMutool(const std::string& text, bool* cycle) {
  std::string out;
  std::regex row(R"re(^[|+-]\t(\t*)"(.*)"\t(.*)$)re");
  for (const std::string& line : Lines(text)) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    std::string title = std::regex_replace(std::string(m[2]), std::regex(R"(\\t)"), "\t");
    std::smatch page;
    std::string target = m[3];
    out += std::string(m[1].length() * 2, ' ') + title + "\t" +
           (std::regex_search(target, page, std::regex(R"(^#page=(\d+))")) ? std::string(page[1])
                                                                           : std::string("-")) +
           "\n";
  }
  *cycle = text.find("Cycle") != std::string::npos;
  return out;
}

TEST_P(CorpusDocument, OutlinesAgreeWithMutool) {
  REQUIRE_CORPUS();
  if (!testsupport::HaveProgram("mutool")) GTEST_SKIP() << "mutool not installed";
  const std::string path = testsupport::CorpusFile(GetParam());
  std::string scratch = testsupport::ScratchDir("pdfprobe_outline/" + GetParam());
  std::string password;
  if (!Opens(path, scratch, &password)) GTEST_SKIP() << "not opened by the reader";
  Ran ours = Probe(path, "outline", scratch, password);
  ASSERT_EQ(ours.status, 0) << ours.err;
  if (FindEncrypted(GetParam()) != nullptr) return;
  // A hybrid file keeps some objects only in its cross-reference stream and
  // object streams, which the reader does not read: its outline is not seen.
  if (ReadAll(path).find("/XRefStm") != std::string::npos) {
    EXPECT_EQ(ours.out, "");
    return;
  }
  Ran theirs = Shell("mutool show " + Quote(path) + " outline", scratch);
  bool cycle = false;
  std::string expected = FromMutool(theirs.out + theirs.err, &cycle);
  if (cycle) {
    // mutool gives up on an outline that comes round; ours lists each item
    // once.
    EXPECT_FALSE(ours.out.empty());
    return;
  }
  EXPECT_EQ(ours.out, expected);
}

// ---- writing back ----

// Renders the first pages at 30 dpi; the PPM bytes of each page in order.
std::vector<std::string> Render(const std::string& path, const std::string& dir,
                                const std::string& tag) {
  std::string out;
  testsupport::RunCommand(
      "pdftoppm -r 30 -f 1 -l 2 " + Quote(path) + " " + Quote(dir + "/" + tag) + " 2>/dev/null",
      &out);
  std::vector<std::string> pages;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(tag + "-", 0) == 0 && entry.path().extension() == ".ppm") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) pages.push_back(ReadAll(f.string()));
  return pages;
}

// qpdf --check's verdict: 0 clean, 3 warnings, 2 errors.
int QpdfCheck(const std::string& path, const std::string& password, const std::string& scratch) {
  std::string option = password.empty() ? "" : " " + Quote("--password=" + password);
  return Shell("qpdf --check" + option + " " + Quote(path), scratch).status;
}

TEST_P(CorpusDocument, ApplicationDataWrittenBack) {
  REQUIRE_CORPUS();
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf not installed";
  const std::string original = testsupport::CorpusFile(GetParam());
  std::string scratch = testsupport::ScratchDir("pdfprobe_writeback/" + GetParam());
  std::string password;
  if (!Opens(original, scratch, &password)) GTEST_SKIP() << "not opened by the reader";
  const Encrypted* encrypted = FindEncrypted(GetParam());
  std::string copy = scratch + "/copy.pdf";
  fs::copy_file(original, copy);
  const std::string before = ReadAll(copy);

  if (encrypted != nullptr) {
    // The user's own permissions decide whether the user may save.
    Ran asUser = Probe(copy, "appdata-set Bookmarks page 3", scratch, encrypted->user);
    if (!encrypted->userMayChange) {
      EXPECT_EQ(asUser.status, 5) << asUser.err;
      EXPECT_EQ(ReadAll(copy), before);
      if (encrypted->owner == nullptr) return;
    } else {
      EXPECT_EQ(asUser.status, 0) << asUser.err;
      fs::copy_file(original, copy, fs::copy_options::overwrite_existing);
    }
  }

  Ran set = Probe(copy, "appdata-set Bookmarks page 3", scratch, password);
  ASSERT_EQ(set.status, 0) << set.err;
  Ran more =
      Probe(copy, "appdata-set Bookmarks title " + Quote("Caf\xc3\xa9 (1)"), scratch, password);
  ASSERT_EQ(more.status, 0) << more.err;
  Ran data = Probe(copy, "appdata", scratch, password);
  EXPECT_EQ(data.status, 0) << data.err;
  EXPECT_EQ(data.out, "Bookmarks/page = 3\nBookmarks/title = Caf\xc3\xa9 (1)\n");

  // The original bytes are an untouched prefix; the pages are still there.
  const std::string after = ReadAll(copy);
  ASSERT_GT(after.size(), before.size());
  EXPECT_EQ(after.compare(0, before.size(), before), 0);
  EXPECT_EQ(Probe(copy, "pages", scratch, password).out,
            Probe(original, "pages", scratch, password).out);
  // qpdf finds the updated file no worse than the original.
  int was = QpdfCheck(original, password, scratch);
  int is = QpdfCheck(copy, password, scratch);
  if (was == 0) {
    EXPECT_EQ(is, 0);
  } else {
    EXPECT_LE(is, was == 3 ? 3 : 2);
  }
  // And the pages render the same.
  if (encrypted == nullptr && testsupport::HaveProgram("pdftoppm")) {
    std::vector<std::string> old = Render(original, scratch, "old");
    std::vector<std::string> updated = Render(copy, scratch, "new");
    EXPECT_EQ(old.size(), updated.size());
    EXPECT_TRUE(old == updated) << "the pages render differently after the update";
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusDocument, ::testing::ValuesIn(testsupport::CorpusPdfs()),
                         testsupport::FileParamName());
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusDocument);

// ---- saves that must leave the file as it was ----

// A copy of a small corpus file.
std::string SmallCopy(const std::string& scratch, const std::string& name = "copy.pdf") {
  std::string path = scratch + "/" + name;
  fs::copy_file(testsupport::CorpusFile("pdfjs__nested_outline.pdf"), path,
                fs::copy_options::overwrite_existing);
  return path;
}

TEST(PdfProbeSave, ReadOnlyFileIsLeftAsItWas) {
  REQUIRE_CORPUS();
  std::string scratch = testsupport::ScratchDir("pdfprobe_readonly");
  std::string path = SmallCopy(scratch);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::string before = ReadAll(path);
  // File modes do not stop the superuser: run without its override.
  std::string prefix;
  if (geteuid() == 0) {
    if (!testsupport::HaveProgram("setpriv")) GTEST_SKIP() << "setpriv not installed";
    prefix =
        "setpriv --bounding-set=-dac_override,-dac_read_search "
        "--inh-caps=-dac_override,-dac_read_search ";
  }
  Ran r = Probe(path, "appdata-set Bookmarks page 3", scratch, "", prefix);
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.err.find("(-1)"), std::string::npos) << r.err;
  EXPECT_EQ(ReadAll(path), before);
}

TEST(PdfProbeSave, FullDiskLeavesTheFileAsItWas) {
  REQUIRE_CORPUS();
  // The file is padded to 100 bytes below a 512-byte block and the shell's
  // file-size limit set at that block: the update starts, falls short, and
  // the 100 bytes that went out are made inert; the file reads as before.
  std::string scratch = testsupport::ScratchDir("pdfprobe_fulldisk");
  std::string path = SmallCopy(scratch);
  std::string bytes = ReadAll(path);
  std::size_t blocks = (bytes.size() + 100) / 512 + 1;
  bytes += std::string(blocks * 512 - 100 - bytes.size(), ' ');
  testsupport::WriteFileBytes(path, bytes);
  Ran r = Shell(
      "sh -c " + Quote("trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; " +
                       Quote(PDFPROBE_PATH) + " " + Quote(path) + " appdata-set Bookmarks page 3"),
      scratch);
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.err.find("(-2)"), std::string::npos) << r.err;
  const std::string after = ReadAll(path);
  EXPECT_EQ(after.size(), bytes.size() + 100);
  EXPECT_EQ(after.compare(0, bytes.size(), bytes), 0);
  EXPECT_EQ(after.find_first_not_of(" \r", bytes.size()), after.rfind("startxref"));
  EXPECT_EQ(Probe(path, "appdata", scratch).out, "");
  // With room the same save goes through.
  Ran ok = Probe(path, "appdata-set Bookmarks page 3", scratch);
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(Probe(path, "appdata", scratch).out, "Bookmarks/page = 3\n");
}

// A value that is not UTF-8 is refused before anything is written; it used
// to be saved with U+FFFD in place of the bad bytes.
TEST(PdfProbeSave, ValuesThatAreNotUtf8AreRefused) {
  REQUIRE_CORPUS();
  std::string scratch = testsupport::ScratchDir("pdfprobe_notutf8");
  std::string path = SmallCopy(scratch);
  const std::string before = ReadAll(path);
  Ran bad = Probe(path, "appdata-set Bookmarks title " + Quote("Caf\xe9"), scratch);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("must be UTF-8"), std::string::npos) << bad.err;
  EXPECT_EQ(ReadAll(path), before);
}

TEST(PdfProbeSave, PermissionWithoutModifyBitSavesNothing) {
  REQUIRE_CORPUS();
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf not installed";
  std::string scratch = testsupport::ScratchDir("pdfprobe_nomodify");
  std::string plain = SmallCopy(scratch, "plain.pdf");
  std::string path = scratch + "/enc.pdf";
  Ran made = Shell(
      "qpdf --allow-weak-crypto --encrypt u o 40 --modify=n -- " + Quote(plain) + " " + Quote(path),
      scratch);
  ASSERT_EQ(made.status, 0) << made.err;
  std::string before = ReadAll(path);
  Ran user = Probe(path, "appdata-set Bookmarks page 3", scratch, "u");
  EXPECT_EQ(user.status, 5);
  EXPECT_NE(user.err.find("(0)"), std::string::npos) << user.err;
  EXPECT_EQ(ReadAll(path), before);
  Ran owner = Probe(path, "appdata-set Bookmarks page 3", scratch, "o");
  EXPECT_EQ(owner.status, 0) << owner.err;
  EXPECT_EQ(Probe(path, "appdata", scratch, "u").out, "Bookmarks/page = 3\n");
  EXPECT_EQ(QpdfCheck(path, "u", scratch), 0);
}

TEST(PdfProbeOutline, CircularOutlineEnds) {
  REQUIRE_CORPUS();
  std::string scratch = testsupport::ScratchDir("pdfprobe_circular");
  Ran r = Shell("timeout 20 " + Quote(PDFPROBE_PATH) + " " +
                    Quote(testsupport::CorpusFile("pdfium__bookmarks_circular.pdf")) + " outline",
                scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "A Good Beginning\t-\nA Good Ending\t-\n");
}

}  // namespace
