// pdfprobe on the hand-made fixtures and on the corpus, compared with qpdf.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/tools/pdf_syntax.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Ran;

std::string Quote(const std::string& s) { return testsupport::ShellQuote(s); }

Ran RunShell(const std::string& command, const std::string& scratch) {
  return testsupport::RunCaptured(command, scratch);
}

// pdfprobe with a password: none when empty (an empty password is given as
// --password '').
Ran Probe(const std::string& file, const std::string& args, const std::string& scratch,
          const std::string* password = nullptr) {
  std::string option = password != nullptr ? "--password " + Quote(*password) + " " : "";
  return RunShell(Quote(PDFPROBE_PATH) + " " + option + Quote(file) + " " + args, scratch);
}

// The same option for qpdf.
std::string QpdfPassword(const std::string* password) {
  return password != nullptr ? " " + Quote("--password=" + *password) : "";
}

std::string Fixture(const std::string& name) {
  return std::string(LUMENO_PDF_FIXTURE_DIR) + "/" + name;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) lines.push_back(line);
  return lines;
}

// ---- the command line on the fixtures ----

TEST(PdfProbe, InfoObjectAndXref) {
  std::string scratch = testsupport::ScratchDir("pdfprobe_cli");
  Ran info = Probe(Fixture("basic.pdf"), "info", scratch);
  EXPECT_EQ(info.status, 0) << info.err;
  std::vector<std::string> lines = Lines(info.out);
  ASSERT_EQ(lines.size(), 5u) << info.out;
  EXPECT_EQ(lines[0], "objects 14");
  EXPECT_EQ(lines[1], "encrypted no");
  EXPECT_EQ(lines[2], "permissions 0xFFFC");
  EXPECT_EQ(lines[3], "pages 1");
  ASSERT_EQ(lines[4].rfind("trailer ", 0), 0u);
  EXPECT_EQ(pdfsyntax::CanonicalOf(lines[4].substr(8)),
            pdfsyntax::CanonicalOf("<< /Size 14 /Root 1 0 R /Info 7 0 R >>"));

  Ran five = Probe(Fixture("basic.pdf"), "object 5", scratch);
  EXPECT_EQ(five.status, 0);
  EXPECT_EQ(five.out, "36\n");
  Ran eight = Probe(Fixture("basic.pdf"), "object 8", scratch);
  EXPECT_EQ(eight.out, "[ <<\r/A 1 \r>> 5 0 R ]\n");
  Ran missing = Probe(Fixture("basic.pdf"), "object 99", scratch);
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out, "null\n");

  Ran xref = Probe(Fixture("incremental.pdf"), "xref", scratch);
  EXPECT_EQ(xref.status, 0);
  lines = Lines(xref.out);
  ASSERT_EQ(lines.size(), 8u) << xref.out;
  EXPECT_EQ(lines[0], "0 free 6");
  EXPECT_EQ(lines[6], "6 free 0");
  EXPECT_EQ(lines[7].rfind("7 offset ", 0), 0u);

  Ran all = Probe(Fixture("incremental.pdf"), "objects", scratch);
  EXPECT_EQ(all.status, 0);
  EXPECT_NE(all.out.find("7 0 obj\n(new object)\nendobj\n"), std::string::npos) << all.out;
  EXPECT_EQ(all.out.find("6 0 obj"), std::string::npos) << "free objects are not listed";
}

TEST(PdfProbe, FailuresGiveTheSystemsMessages) {
  std::string scratch = testsupport::ScratchDir("pdfprobe_fail");
  struct {
    std::string file;
    std::string message;
  } cases[] = {
      {scratch + "/missing.pdf", "No such file\n"},
      {Fixture("xref_stream.pdf"), "cross-reference streams are not supported\n"},
      {Fixture("header_lowercase.pdf"), "This file may be corrupted\n"},
      {Fixture("empty.pdf"), "This file may be corrupted\n"},
      {Fixture("no_startxref.pdf"), "This file may be corrupted\n"},
      {Fixture("subsection_negative_first.pdf"), "This file may be corrupted\n"},
  };
  for (const auto& c : cases) {
    Ran r = Probe(c.file, "info", scratch);
    EXPECT_EQ(r.status, 2) << c.file;
    EXPECT_EQ(r.out, "") << c.file;
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << c.file;
  }
  // Wrong command lines.
  for (const std::string& args : {std::string("frobnicate"), std::string("object"),
                                  std::string("object x"), std::string("info extra")}) {
    Ran r = Probe(Fixture("basic.pdf"), args, scratch);
    EXPECT_EQ(r.status, 1) << args;
  }
}

// File names are bytes: a Latin-1 name and a backslash in a name open as
// any other; a file of 4 GB and a path past the system's length say so.
TEST(PdfProbe, NamesAreBytesAndOversizedFilesSaySo) {
  const std::string scratch = testsupport::ScratchDir("pdfprobe_names");
  std::string bytes;
  ASSERT_TRUE(testsupport::ReadFileBytes(Fixture("basic.pdf"), &bytes));
  for (const std::string name : {"caf\xe9.pdf", "a\\b.pdf", "\xff\xfe.pdf"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(testsupport::WriteFileBytes(scratch + "/" + name, bytes));
    const Ran r = Probe(scratch + "/" + name, "info", scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 5u) << r.out;
  }
  const std::string huge = scratch + "/huge.pdf";
  ASSERT_TRUE(testsupport::WriteFileBytes(huge, bytes));
  std::filesystem::resize_file(huge, (std::uintmax_t(1) << 32) + 1);
  Ran r = Probe(huge, "info", scratch);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "This file is 4 GB or larger, which is not supported\n");
  std::string deep = scratch;
  while (deep.size() < 5000) deep += "/" + std::string(200, 'x');
  r = Probe(deep + "/a.pdf", "info", scratch);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "The path of this file is too long to be opened.\n");
}

// The damaged-file message is the viewer's: three lines, the middle one
// sending the user to whoever gave them the program (no address that
// cannot be answered).
TEST(PdfProbe, DamagedFileMessageHasTheViewersThreeLines) {
  std::string scratch = testsupport::ScratchDir("pdfprobe_damaged_text");
  Ran r = Probe(Fixture("empty.pdf"), "info", scratch);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "This file may be corrupted\n"
            "Please write to the distributor of this program\n"
            "for assistance\n");
  EXPECT_EQ(r.err.find('@'), std::string::npos);
}

TEST(PdfProbe, DamagedInputGivesItsDataTheWarningsAndStatus6) {
  std::string scratch = testsupport::ScratchDir("pdfprobe_damaged");
  std::string data;
  for (int i = 0; i < 400; ++i) data += "line " + std::to_string(i) + " of the damaged stream\n";
  struct Case {
    const char* file;
    const char* args;
    const char* out;      // standard output; null: a prefix of the damaged data
    const char* warning;  // the warning line's start
  } cases[] = {
      {"flate_cut.pdf", "stream 3", nullptr, "warning: stream-decode-error: "},
      {"flate_predictor_cut.pdf", "stream 3", nullptr, "warning: stream-decode-error: "},
      {"prev_unreadable.pdf", "object 4", "null\n", "warning: xref-section-unreadable: "},
      {"wrong_offset.pdf", "object 4", "null\n", "warning: object-not-found: object 4 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Ran r = Probe(Fixture(c.file), c.args, scratch);
    EXPECT_EQ(r.status, 6) << r.err;
    if (c.out != nullptr) {
      EXPECT_EQ(r.out, c.out);
    } else {
      EXPECT_GT(r.out.size(), data.size() / 4);
      EXPECT_LT(r.out.size(), data.size());
      EXPECT_EQ(r.out, data.substr(0, r.out.size()));
    }
    std::vector<std::string> lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind(c.warning, 0), 0u) << lines[0];
  }
  // The undamaged parts of the same files are clean.
  Ran clean = Probe(Fixture("wrong_offset.pdf"), "object 5", scratch);
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.err, "");
}

// A small document for qpdf to write out properly (its offsets need not be
// right: qpdf rebuilds them): a page with a content stream in hex, a stream
// with a filter no one decodes and a string. The objects are numbered in the
// order qpdf numbers them when it writes, so that they keep their numbers.
const char kSmallDocument[] =
    "%PDF-1.4\n"
    "1 0 obj << /Type /Catalog /Pages 3 0 R >> endobj\n"
    "2 0 obj << /Title (Top secret) >> endobj\n"
    "3 0 obj << /Type /Pages /Kids [4 0 R] /Count 1 >> endobj\n"
    "4 0 obj << /Type /Page /Parent 3 0 R /MediaBox [0 0 200 200] /Contents 5 0 R "
    "/Resources << /XObject << /Im 6 0 R >> >> >> endobj\n"
    "5 0 obj << /Length 27 /Filter /ASCIIHexDecode >>\nstream\n"
    "42542028536563726574292045>\nendstream endobj\n"
    "6 0 obj << /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 1 "
    "/ImageMask true /Length 3 /Filter /JBIG2Decode >>\nstream\nabc\nendstream endobj\n"
    "trailer << /Size 7 /Root 1 0 R /Info 2 0 R >>\n%%EOF\n";

// kSmallDocument written out by qpdf, encrypted when options are given.
std::string SmallDocument(const std::string& scratch, const std::string& encryptOptions) {
  std::string in = scratch + "/small-in.pdf";
  std::string out =
      scratch + "/small" + std::to_string(std::hash<std::string>()(encryptOptions)) + ".pdf";
  testsupport::WriteFileBytes(in, kSmallDocument);
  std::string options = encryptOptions.empty()
                            ? std::string()
                            : "--allow-weak-crypto --encrypt " + encryptOptions + " --";
  Ran r = RunShell("qpdf --stream-data=preserve " + options + " " + Quote(in) + " " + Quote(out),
                   scratch);
  EXPECT_TRUE(r.status == 0 || r.status == 3) << r.err;
  return out;
}

TEST(PdfProbe, StreamWritesTheDecodedData) {
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf not installed";
  std::string scratch = testsupport::ScratchDir("pdfprobe_stream");
  for (const std::string& encryption : {std::string(), std::string("'' owner 40")}) {
    SCOPED_TRACE(encryption);
    std::string file = SmallDocument(scratch, encryption);
    Ran pages = RunShell("qpdf --show-pages --password=owner " + Quote(file), scratch);
    ASSERT_NE(pages.out.find("content:\n    5 0 R"), std::string::npos) << pages.out;
    Ran content = Probe(file, "stream 5", scratch);
    EXPECT_EQ(content.status, 0) << content.err;
    EXPECT_EQ(content.out, "BT (Secret) E");
    Ran qpdf = RunShell("qpdf --show-object=5 --filtered-stream-data " + Quote(file), scratch);
    EXPECT_EQ(content.out, qpdf.out);
    // A filter no one decodes, an object that is no stream, one that is not
    // there, and a number that is none.
    Ran jbig2 = Probe(file, "stream 6", scratch);
    EXPECT_EQ(jbig2.status, 2);
    EXPECT_EQ(jbig2.out, "");
    EXPECT_EQ(jbig2.err, "pdfprobe: the data of object 6 cannot be decoded\n");
    Ran dict = Probe(file, "stream 1", scratch);
    EXPECT_EQ(dict.status, 2);
    EXPECT_EQ(dict.err, "pdfprobe: object 1 is not a stream\n");
    EXPECT_EQ(Probe(file, "stream 99", scratch).status, 2);
    EXPECT_EQ(Probe(file, "stream x", scratch).status, 1);
    EXPECT_EQ(Probe(file, "stream", scratch).status, 1);
  }
}

// A stream with /FunctionType is a stream to every command, also once a page
// has used it as a tint transform.
TEST(PdfProbe, FunctionStreamsAreStreams) {
  std::string scratch = testsupport::ScratchDir("pdfprobe_function_stream");
  const std::string program = "{ 1 exch sub dup dup }";
  const std::string file = scratch + "/function.pdf";
  ASSERT_TRUE(testsupport::WriteFileBytes(
      file, testsupport::PdfFromObjects(
                {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] /Contents 4 0 R "
                 "/Resources << /ColorSpace << /S [/Separation /Spot /DeviceRGB 5 0 R] >> >> >>",
                 "<< /Length 29 >>\nstream\n/S cs 0.25 scn 0 0 20 20 re f\nendstream",
                 "<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1] /Length " +
                     std::to_string(program.size()) + " >>\nstream\n" + program + "\nendstream"})));
  Ran stream = Probe(file, "stream 5", scratch);
  EXPECT_EQ(stream.status, 0) << stream.err;
  EXPECT_EQ(stream.out, program);
  Ran object = Probe(file, "object 5", scratch);
  EXPECT_EQ(object.status, 0) << object.err;
  EXPECT_EQ(pdfsyntax::CanonicalOf(object.out),
            pdfsyntax::CanonicalOf("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1] "
                                   "/Length " +
                                   std::to_string(program.size()) + " >>"));
  // The page draws through the function: 0.25 tint, 0.75 gray.
  Ran render = RunShell(
      Quote(PDFPROBE_PATH) + " " + Quote(file) + " render 1 72 " + Quote(scratch + "/page.png"),
      scratch);
  ASSERT_EQ(render.status, 0) << render.err;
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(testsupport::ReadRgbPng(scratch + "/page.png", &width, &height, &pixels));
  ASSERT_EQ(pixels.size(), 400u);
  EXPECT_NEAR(int(pixels[210] & 0xFF), 191, 1);
}

TEST(PdfProbe, PasswordsOpenEncryptedFilesAndAreNeverShown) {
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf not installed";
  std::string scratch = testsupport::ScratchDir("pdfprobe_password");
  const std::string user = "SeCrEt-user";
  const std::string owner = "SeCrEt-owner";
  std::string file = SmallDocument(scratch, Quote(user) + " " + Quote(owner) + " 40 --print=n");
  struct Case {
    const char* name;
    const std::string* password;
    int status;
    std::string permissions;
  } cases[] = {
      {"no password", nullptr, 3, ""},
      {"a wrong one", &owner, 0, "permissions 0xFFFF"},
      {"the user password", &user, 0, "permissions 0x7FFB"},
      {"the owner password", &owner, 0, "permissions 0xFFFF"},
  };
  const std::string wrong = "SeCrEt-wrong";
  cases[1].password = &wrong;
  cases[1].status = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* command : {"info", "objects", "stream 5"}) {
      Ran r = Probe(file, command, scratch, c.password);
      EXPECT_EQ(r.status, c.status) << r.err;
      // The password is never printed, whatever happens.
      for (const std::string& secret : {user, owner, wrong}) {
        EXPECT_EQ(r.out.find(secret), std::string::npos) << command;
        EXPECT_EQ(r.err.find(secret), std::string::npos) << command;
      }
      if (c.status == 3) {
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Password is incorrect.\n");
      } else if (std::string(command) == "info") {
        std::vector<std::string> lines = Lines(r.out);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], "encrypted yes");
        EXPECT_EQ(lines[2], c.permissions);
      } else if (std::string(command) == "objects") {
        EXPECT_NE(r.out.find("(Top secret)"), std::string::npos) << "strings are deciphered";
      } else {
        EXPECT_EQ(r.out, "BT (Secret) E");
      }
    }
  }
  // A password on a file that is not encrypted is not needed, and not used.
  std::string plain = SmallDocument(scratch, "");
  EXPECT_EQ(Probe(plain, "info", scratch, &wrong).status, 0);
  // The option needs its value and a file.
  EXPECT_EQ(RunShell(Quote(PDFPROBE_PATH) + " --password", scratch).status, 1);
  EXPECT_EQ(RunShell(Quote(PDFPROBE_PATH) + " --password x " + Quote(file), scratch).status, 1);
}

TEST(PdfProbe, EveryFixtureOpensOrFailsCleanly) {
  std::string scratch = testsupport::ScratchDir("pdfprobe_fixtures");
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(LUMENO_PDF_FIXTURE_DIR)) {
    if (entry.path().extension() != ".pdf") continue;
    ++seen;
    Ran r = Probe(entry.path().string(), "objects", scratch);
    // 6: read around damage, which the warnings name.
    const bool warned = r.status == 6 && r.err.rfind("warning: ", 0) == 0;
    EXPECT_TRUE(r.status == 0 || r.status == 2 || warned)
        << entry.path() << " status " << r.status << "\n"
        << r.err;
  }
  EXPECT_GT(seen, 15);
}

// ---- the corpus against qpdf ----

// How the file's own bytes say its cross-reference is kept.
enum class XrefKind { kClassic, kStream, kNoStartxref, kBadOffset, kBadHeader };

XrefKind Classify(const std::string& bytes) {
  if (bytes.compare(0, 5, "%PDF-") != 0) return XrefKind::kBadHeader;
  std::string::size_type at = bytes.rfind("startxref");
  if (at == std::string::npos) return XrefKind::kNoStartxref;
  std::string::size_type p = at + 9;
  while (p < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[p]))) ++p;
  long offset = std::strtol(bytes.c_str() + p, nullptr, 10);
  if (offset <= 0 || static_cast<std::size_t>(offset) >= bytes.size()) return XrefKind::kBadOffset;
  if (bytes.compare(offset, 4, "xref") == 0) return XrefKind::kClassic;
  std::string head = bytes.substr(offset, 20);
  int n, g;
  char word[8] = {};
  if (std::sscanf(head.c_str(), "%d %d %3s", &n, &g, word) == 3 && std::string(word) == "obj") {
    return XrefKind::kStream;
  }
  return XrefKind::kBadOffset;
}

struct ProbeDump {
  std::map<long, long> offsets;         // object number -> file offset
  std::map<long, std::string> objects;  // object number -> syntax
  std::map<long, long> generations;     // object number -> generation read
  std::string trailer;
  long tableSize = -1;
};

ProbeDump ReadDump(const Ran& info, const Ran& xref, const Ran& objects) {
  ProbeDump d;
  for (const std::string& line : Lines(info.out)) {
    if (line.rfind("objects ", 0) == 0) d.tableSize = std::stol(line.substr(8));
    if (line.rfind("trailer ", 0) == 0) d.trailer = line.substr(8);
  }
  for (const std::string& line : Lines(xref.out)) {
    long n, o;
    if (std::sscanf(line.c_str(), "%ld offset %ld", &n, &o) == 2) d.offsets[n] = o;
  }
  std::vector<std::string> lines = Lines(objects.out);
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    long n, g;
    char word[8] = {};
    if (std::sscanf(lines[i].c_str(), "%ld %ld %3s", &n, &g, word) == 3 &&
        std::string(word) == "obj" && lines[i + 2] == "endobj") {
      d.objects[n] = lines[i + 1];
      d.generations[n] = g;
      i += 2;
    }
  }
  return d;
}

// The page tree root's /Count, read through the dump: trailer /Root, the
// catalog's /Pages.
long PageCount(const ProbeDump& d) {
  pdfsyntax::Value trailer;
  if (!pdfsyntax::Parse(d.trailer, &trailer)) return -1;
  auto root = trailer.entries.find("Root");
  if (root == trailer.entries.end() || root->second.kind != pdfsyntax::Value::kRef) return -1;
  auto catalogText = d.objects.find(root->second.integer);
  if (catalogText == d.objects.end()) return -1;
  pdfsyntax::Value catalog;
  pdfsyntax::Parse(catalogText->second, &catalog);
  auto pages = catalog.entries.find("Pages");
  if (pages == catalog.entries.end() || pages->second.kind != pdfsyntax::Value::kRef) return -1;
  auto pagesText = d.objects.find(pages->second.integer);
  if (pagesText == d.objects.end()) return -1;
  pdfsyntax::Value node;
  pdfsyntax::Parse(pagesText->second, &node);
  auto count = node.entries.find("Count");
  if (count == node.entries.end() || count->second.kind != pdfsyntax::Value::kInt) return -1;
  return static_cast<long>(count->second.integer);
}

std::string QpdfObject(const Ran& r) {
  std::string out = r.out;
  const std::string streamPrefix = "Object is stream.  Dictionary:\n";
  if (out.rfind(streamPrefix, 0) == 0) out = out.substr(streamPrefix.size());
  return out;
}

// Opens the file with pdfprobe and compares what it sees with qpdf: the
// offsets of the objects, the trailer, the page count and a sample of objects.
void CompareWithQpdf(const std::string& path, const std::string& scratch,
                     const std::string* password = nullptr) {
  Ran info = Probe(path, "info", scratch, password);
  Ran xref = Probe(path, "xref", scratch, password);
  Ran objects = Probe(path, "objects", scratch, password);
  ASSERT_EQ(info.status, 0) << path << "\n" << info.err;
  ASSERT_EQ(xref.status, 0);
  ASSERT_EQ(objects.status, 0);
  ProbeDump d = ReadDump(info, xref, objects);

  // Offsets: every object number qpdf finds uncompressed, at the same offset.
  Ran qx = RunShell("qpdf --show-xref" + QpdfPassword(password) + " " + Quote(path), scratch);
  ASSERT_EQ(qx.status, 0) << qx.err;
  std::map<long, std::set<long>> qpdfOffsets;
  std::set<long> compressed;
  long highest = -1;
  for (const std::string& line : Lines(qx.out)) {
    long n, g, o;
    if (std::sscanf(line.c_str(), "%ld/%ld: uncompressed; offset = %ld", &n, &g, &o) == 3) {
      qpdfOffsets[n].insert(o);
      highest = std::max(highest, n);
    } else if (std::sscanf(line.c_str(), "%ld/%ld: compressed", &n, &g) == 2) {
      compressed.insert(n);
      highest = std::max(highest, n);
    }
  }
  EXPECT_GT(d.tableSize, highest) << "objects N covers every object qpdf lists";
  for (const auto& [n, offsets] : qpdfOffsets) {
    auto ours = d.offsets.find(n);
    ASSERT_NE(ours, d.offsets.end()) << "object " << n << " missing";
    EXPECT_EQ(offsets.count(ours->second), 1u) << "object " << n << " at " << ours->second;
  }
  for (const auto& [n, offset] : d.offsets) {
    if (compressed.count(n) != 0) continue;
    EXPECT_EQ(qpdfOffsets.count(n), 1u)
        << "object " << n << " at " << offset << " is not one qpdf lists";
  }

  // The trailer.
  Ran qt =
      RunShell("qpdf --show-object=trailer" + QpdfPassword(password) + " " + Quote(path), scratch);
  EXPECT_EQ(pdfsyntax::CanonicalOf(d.trailer), pdfsyntax::CanonicalOf(qt.out)) << "trailer";

  // The page count from the page tree root.
  Ran qn = RunShell("qpdf --show-npages" + QpdfPassword(password) + " " + Quote(path), scratch);
  long pages = PageCount(d);
  if (pages >= 0) {
    EXPECT_EQ(pages, std::stol(qn.out)) << "page count";
  }

  // A sample of objects: the first three, the last two and three between.
  std::vector<long> numbers;
  for (const auto& [n, text] : d.objects) numbers.push_back(n);
  std::set<long> sample;
  for (std::size_t i = 0; i < numbers.size() && i < 3; ++i) sample.insert(numbers[i]);
  for (std::size_t i = 0; i < 2 && i < numbers.size(); ++i) {
    sample.insert(numbers[numbers.size() - 1 - i]);
  }
  for (int k = 1; k <= 3; ++k) {
    if (!numbers.empty()) sample.insert(numbers[numbers.size() * k / 4]);
  }
  for (long n : sample) {
    Ran qo =
        RunShell("qpdf --show-object=" + std::to_string(n) + "," +
                     std::to_string(d.generations[n]) + QpdfPassword(password) + " " + Quote(path),
                 scratch);
    EXPECT_EQ(qo.status, 0) << "object " << n << ": " << qo.err;
    EXPECT_EQ(pdfsyntax::CanonicalOf(d.objects[n]), pdfsyntax::CanonicalOf(QpdfObject(qo)))
        << "object " << n << "\nours: " << d.objects[n] << "\nqpdf: " << qo.out;
  }
}

// The same document with a classic table only, written by qpdf.
void CompareClassicCopy(const std::string& path, const std::string& scratch) {
  std::string classic = scratch + "/classic.pdf";
  Ran conv =
      RunShell("qpdf --object-streams=disable " + Quote(path) + " " + Quote(classic), scratch);
  ASSERT_TRUE(conv.status == 0 || conv.status == 3) << conv.err;
  CompareWithQpdf(classic, scratch);
}

// The encrypted corpus files (passwords from the corpus manifest, UTF-8 as on
// a command line) and the permission words they must open with.
struct Encrypted {
  const char* file;
  bool supported;          // revision 2 (40-bit RC4); the others are refused
  const char* user;        // "" for the empty user password
  const char* owner;       // null where unknown
  std::uint32_t userWord;  // permissions with the user password
  std::uint32_t ownerWord;
};

const Encrypted kEncrypted[] = {
    // /P -64: print, modify, copy and annotations all denied.
    {"pdfium__encrypted_hello_world_r2.pdf", true, "h\xc3\xb4tel", "\xc3\xa2ge", 0x7FC3, 0xFFFF},
    // /P -60: print allowed; the empty user password opens it.
    {"pdfjs__bug900822.pdf", true, "", nullptr, 0x7FC6, 0},
    {"pdfminer__rc4-40.pdf", true, "baz", "foo", 0x7FFF, 0xFFFF},
    // Opened without a password first: the owner password then keeps flag 1
    // clear (no password is needed to open it).
    {"qpdf__enc-R2_V1_O-master.pdf", true, "", "master", 0x7FC2, 0xFFFE},
    {"qpdf__enc-R2_V1_U-view_O-master.pdf", true, "view", "master", 0x7FC3, 0xFFFF},
    {"qpdf__enc-R3_V2_U-view_O-master.pdf", false, "view", "master", 0, 0},
    {"qpdf__encrypted-40-bit-R3.pdf", false, "623", nullptr, 0, 0},
    {"qpdf__V4-aes.pdf", false, "", nullptr, 0, 0},
    {"qpdf__leading-junk.pdf", false, "", nullptr, 0, 0},
};

std::string PermissionsLine(std::uint32_t word) {
  char text[32];
  std::snprintf(text, sizeof text, "permissions 0x%04X", word);
  return text;
}

void CheckEncrypted(const std::string& name, const std::string& path, XrefKind kind,
                    const Ran& withoutPassword, const std::string& scratch) {
  const Encrypted* e = nullptr;
  for (const Encrypted& candidate : kEncrypted) {
    if (name == candidate.file) e = &candidate;
  }
  ASSERT_NE(e, nullptr) << "an encrypted file without an entry in the table";
  const std::string user = e->user;
  const std::string wrong = "wrong";
  if (!e->supported) {
    // Refused as unsupported whatever the password: never "incorrect".
    for (const std::string* password : {static_cast<const std::string*>(nullptr), &user}) {
      Ran r = Probe(path, "info", scratch, password);
      if (kind != XrefKind::kClassic && r.status == 2) continue;  // not even read
      EXPECT_EQ(r.status, 4) << r.err;
      EXPECT_EQ(r.err, "This document is encrypted with a method that is not supported.\n");
    }
    return;
  }
  ASSERT_EQ(kind, XrefKind::kClassic);
  // Without a password: opens when the user password is empty.
  if (user.empty()) {
    EXPECT_EQ(withoutPassword.status, 0) << withoutPassword.err;
  } else {
    EXPECT_EQ(withoutPassword.status, 3);
    EXPECT_EQ(withoutPassword.err, "Password is incorrect.\n");
  }
  // A wrong password.
  Ran bad = Probe(path, "info", scratch, &wrong);
  EXPECT_EQ(bad.status, 3);
  EXPECT_EQ(bad.err, "Password is incorrect.\n");
  EXPECT_EQ(bad.out, "");
  // The user password, and the owner password where it is known.
  Ran info = Probe(path, "info", scratch, &user);
  ASSERT_EQ(info.status, 0) << info.err;
  std::vector<std::string> lines = Lines(info.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "encrypted yes");
  EXPECT_EQ(lines[2], PermissionsLine(e->userWord));
  if (e->owner != nullptr) {
    const std::string owner = e->owner;
    Ran o = Probe(path, "info", scratch, &owner);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Lines(o.out)[2], PermissionsLine(e->ownerWord));
  }
  // What the file holds, deciphered, against qpdf with the same password.
  Ran check = RunShell("qpdf --check" + QpdfPassword(&user) + " " + Quote(path), scratch);
  // (Warnings about linearization hints do not matter here; a damaged table
  // would.)
  bool damaged = check.out.find("damaged") != std::string::npos ||
                 check.err.find("damaged") != std::string::npos;
  ASSERT_TRUE(check.status == 0 || (check.status == 3 && !damaged)) << check.err;
  CompareWithQpdf(path, scratch, &user);
  // The owner password reads the same objects.
  if (e->owner != nullptr) {
    const std::string owner = e->owner;
    CompareWithQpdf(path, scratch, &owner);
  }
}

class CorpusFile : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusFile, AgreesWithQpdf) {
  REQUIRE_CORPUS();
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf not installed";
  const std::string name = GetParam();
  const std::string path = testsupport::CorpusFile(name);
  std::string scratch = testsupport::ScratchDir("pdfprobe_corpus/" + name);
  std::string bytes;
  ASSERT_TRUE(testsupport::ReadFileBytes(path, &bytes));
  XrefKind kind = Classify(bytes);

  Ran ours = Probe(path, "objects", scratch);
  // 0 opened, 2 damaged, 3 password needed, 4 encryption not supported, 6
  // opened with warnings.
  ASSERT_TRUE(ours.status == 0 || ours.status == 2 || ours.status == 3 || ours.status == 4 ||
              ours.status == 6)
      << "status " << ours.status << " (a crash?)\n"
      << ours.err;
  Ran check = RunShell("qpdf --check " + Quote(path), scratch);
  bool qpdfClean = check.status == 0;
  // (qpdf cannot say for a file it cannot read.)
  bool encrypted = bytes.find("/Encrypt") != std::string::npos;
  std::string outcome = ours.status == 0   ? "opens"
                        : ours.status == 6 ? "opens with warnings: " + Lines(ours.err)[0]
                                           : "fails: " + Lines(ours.err)[0];
  RecordProperty("outcome", outcome);
  std::printf("[corpus] %s: %s\n", name.c_str(), outcome.c_str());

  if (encrypted) {
    CheckEncrypted(name, path, kind, ours, scratch);
    return;
  }
  // A hybrid file keeps a classic table for older readers and an
  // additional cross-reference stream (/XRefStm), which qpdf reads and this
  // reader does not: the two see different objects.
  bool hybrid = bytes.find("/XRefStm") != std::string::npos;
  switch (kind) {
    case XrefKind::kClassic:
      if (hybrid) {
        EXPECT_EQ(ours.status, 0) << "the classic table of a hybrid file is read";
        CompareClassicCopy(path, scratch);
      } else if (qpdfClean) {
        CompareWithQpdf(path, scratch);
      }
      break;
    case XrefKind::kStream: {
      EXPECT_EQ(ours.status, 2) << "cross-reference streams are not read";
      EXPECT_EQ(ours.err, "cross-reference streams are not supported\n");
      // (Unless qpdf cannot read it either.)
      if (check.status != 2) CompareClassicCopy(path, scratch);
      break;
    }
    case XrefKind::kNoStartxref:
    case XrefKind::kBadOffset:
    case XrefKind::kBadHeader:
      // Files that need a repair: the reader does not rebuild tables, so
      // these fail cleanly (or open with what the table gives).
      EXPECT_FALSE(qpdfClean && kind == XrefKind::kBadHeader);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusFile, ::testing::ValuesIn(testsupport::CorpusPdfs()),
                         testsupport::FileParamName());
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusFile);

}  // namespace
