// pdfprobe on small generated files that attack the document structure:
// application data that refers to itself, page counts the file cannot hold,
// /Encrypt entries that are no dictionary, and saves into encrypted files
// whose /ID is not a pair. Each run is bounded by `timeout`, and what it
// prints is bounded too.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using testsupport::Ran;
using Objects = std::vector<std::pair<int, std::string>>;

std::string Quote(const std::string& s) { return testsupport::ShellQuote(s); }

// Runs pdfprobe under a time limit generous for a sanitized build: a run
// that walks without end is stopped (status 124) instead of hanging.
Ran Probe(const std::string& file, const std::string& args, const std::string& scratch,
          const std::string& password = "") {
  std::string option = password.empty() ? "" : "--password " + Quote(password) + " ";
  return testsupport::RunCaptured(
      "timeout 120 " + Quote(PDFPROBE_PATH) + " " + option + Quote(file) + " " + args, scratch);
}

// Exit 6 stands for a command that finished with warnings.
bool Finished(const Ran& r) { return r.status == 0 || r.status == 6; }

std::size_t LineCount(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

std::string R(int n) { return std::to_string(n) + " 0 R"; }

// A file with a classic table over the objects, the trailer's other entries
// given.
std::string BuildPdf(const Objects& objects, const std::string& trailer) {
  std::string out = "%PDF-1.4\n";
  int highest = 0;
  std::vector<long> offsets(1, -1);
  for (const auto& [n, body] : objects) {
    if (n >= static_cast<int>(offsets.size())) offsets.resize(n + 1, -1);
    offsets[n] = static_cast<long>(out.size());
    out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    if (n > highest) highest = n;
  }
  long xref = static_cast<long>(out.size());
  out += "xref\n0 " + std::to_string(highest + 1) + "\n";
  char row[32];
  for (int n = 0; n <= highest; ++n) {
    if (offsets[n] < 0) {
      std::snprintf(row, sizeof row, "%010d %05d f\r\n", 0, n == 0 ? 65535 : 0);
    } else {
      std::snprintf(row, sizeof row, "%010ld %05d n\r\n", offsets[n], 0);
    }
    out += row;
  }
  out += "trailer\n<< /Size " + std::to_string(highest + 1) + " " + trailer + " >>\n";
  out += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// A catalog (1) with application data (4), one page (3) under the root (2).
Objects WithAppData(const std::string& data) {
  return {{1, "<< /Type /Catalog /Pages 2 0 R /LumenoData 4 0 R >>"},
          {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
          {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"},
          {4, "<< /Type /LumenoData " + data + " >>"}};
}

std::string Write(const std::string& scratch, const std::string& name, const std::string& bytes) {
  std::string path = scratch + "/" + name;
  testsupport::WriteFileBytes(path, bytes);
  return path;
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  testsupport::ReadFileBytes(path, &bytes);
  return bytes;
}

// ---- application data that refers to itself ----

struct AppDataCase {
  const char* name;
  Objects objects;
  std::size_t maxLines;  // what `appdata` may print at most
  bool saves;            // whether appdata-set can copy the group
};

AppDataCase SelfGroup() {
  Objects o = WithAppData("/G 10 0 R");
  o.push_back({10, "<< /v (1) /Self 10 0 R >>"});
  return {"group holds itself", o, 1, true};
}

AppDataCase DataGroup() {
  Objects o = WithAppData("/G 10 0 R");
  o.push_back({10, "<< /v (1) /Up 4 0 R >>"});
  return {"group holds the data", o, 1, true};
}

AppDataCase RootGroup() {
  Objects o = WithAppData("/G 10 0 R");
  o.push_back({10, "<< /v (1) /Root 1 0 R >>"});
  // The catalog and what hangs below it, each once.
  return {"group holds the root", o, 20, true};
}

// Object 10 + i names object 11 + i twice: 2^40 paths through 41 objects.
AppDataCase DoubledGroups() {
  Objects o = WithAppData("/G 10 0 R");
  for (int i = 0; i < 40; ++i) {
    o.push_back(
        {10 + i, "<< /v (" + std::to_string(i) + ") /A " + R(11 + i) + " /B " + R(11 + i) + " >>"});
  }
  o.push_back({50, "<< /v (last) >>"});
  return {"group named twice", o, 45, true};
}

// A chain of 50,000 groups: deeper than groups nest.
AppDataCase DeepChain() {
  constexpr int kDepth = 50000;
  Objects o = WithAppData("/G 10 0 R");
  for (int i = 0; i < kDepth; ++i) {
    std::string next = i + 1 < kDepth ? " /Next " + R(11 + i) : "";
    o.push_back({10 + i, "<< /v (" + std::to_string(i) + ")" + next + " >>"});
  }
  return {"deep chain", o, 100, false};
}

TEST(PdfProbeHostile, SelfReferringApplicationDataIsWalkedOnce) {
  const AppDataCase cases[] = {SelfGroup(), DataGroup(), RootGroup(), DoubledGroups(), DeepChain()};
  std::string scratch = testsupport::ScratchDir("pdfprobe_hostile_appdata");
  for (const AppDataCase& c : cases) {
    std::string path = Write(scratch, "data.pdf", BuildPdf(c.objects, "/Root 1 0 R"));
    Ran listed = Probe(path, "appdata", scratch);
    EXPECT_TRUE(Finished(listed)) << c.name << ": " << listed.status << " " << listed.err;
    EXPECT_NE(listed.out.find("G/v = "), std::string::npos) << c.name;
    EXPECT_LE(LineCount(listed.out), c.maxLines) << c.name;

    std::string before = ReadAll(path);
    Ran set = Probe(path, "appdata-set G added yes", scratch);
    if (c.saves) {
      EXPECT_TRUE(Finished(set)) << c.name << ": " << set.status << " " << set.err;
      Ran after = Probe(path, "appdata", scratch);
      EXPECT_TRUE(Finished(after)) << c.name;
      EXPECT_NE(after.out.find("G/added = yes\n"), std::string::npos) << c.name;
      EXPECT_NE(after.out.find("G/v = "), std::string::npos) << c.name;
      EXPECT_LE(LineCount(after.out), c.maxLines + 1) << c.name;
    } else {
      // Cutting the chain would lose what lies below: nothing is saved.
      EXPECT_EQ(set.status, 5) << c.name << ": " << set.err;
      EXPECT_EQ(ReadAll(path), before) << c.name;
    }
  }
}

// ---- page counts ----

TEST(PdfProbeHostile, PageCountTheFileCannotHoldIsCounted) {
  std::string scratch = testsupport::ScratchDir("pdfprobe_hostile_count");
  for (const char* count : {"2147483647", "99999999999", "-1"}) {
    Objects o = {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                 {2, std::string("<< /Type /Pages /Kids [3 0 R] /Count ") + count + " >>"},
                 {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"}};
    std::string path = Write(scratch, "count.pdf", BuildPdf(o, "/Root 1 0 R"));
    Ran info = Probe(path, "info", scratch);
    EXPECT_TRUE(Finished(info)) << count;
    std::string want = std::string("pages ") + (std::string(count) == "-1" ? "0" : "1") + "\n";
    EXPECT_NE(info.out.find(want), std::string::npos) << count << "\n" << info.out;
    Ran pages = Probe(path, "pages", scratch);
    EXPECT_TRUE(Finished(pages)) << count;
    EXPECT_LE(LineCount(pages.out), 1u) << count;
    EXPECT_EQ(pages.out.find("missing"), std::string::npos) << count;
  }
}

// ---- /Encrypt that is no dictionary ----

TEST(PdfProbeHostile, EncryptThatIsNoDictionaryIsDamaged) {
  std::string scratch = testsupport::ScratchDir("pdfprobe_hostile_encrypt");
  // The title is ciphertext that must never be shown as text.
  Objects o = {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
               {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
               {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"},
               {4, "<< /Title <9a7c3e11> >>"},
               {7, "8 0 R"},
               {8, "7 0 R"}};
  for (const char* entry : {"/Encrypt 5", "/Encrypt [1 2]", "/Encrypt 7 0 R"}) {
    std::string path = Write(
        scratch, "enc.pdf",
        BuildPdf(o, std::string("/Root 1 0 R /Info 4 0 R ") + entry + " /ID [<0011> <0011>]"));
    Ran info = Probe(path, "info", scratch);
    EXPECT_EQ(info.status, 2) << entry << "\n" << info.out;
    EXPECT_NE(info.err.find("corrupted"), std::string::npos) << entry << ": " << info.err;
    EXPECT_EQ(info.out, "") << entry;
  }
}

// ---- saving into an RC4 file whose /ID has one element ----

TEST(PdfProbeHostile, SaveKeepsAnIdOfOneElement) {
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf not installed";
  std::string scratch = testsupport::ScratchDir("pdfprobe_hostile_id");
  Objects o = {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
               {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
               {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"},
               {4, "<< /Title (Secret) >>"}};
  std::string plain = Write(scratch, "plain.pdf", BuildPdf(o, "/Root 1 0 R /Info 4 0 R"));
  std::string path = scratch + "/enc.pdf";
  Ran made = testsupport::RunCaptured(
      "qpdf --allow-weak-crypto --encrypt u o 40 -- " + Quote(plain) + " " + Quote(path), scratch);
  ASSERT_EQ(made.status, 0) << made.err;
  // The second element of every /ID goes; the first is what the key is made of.
  std::string bytes = ReadAll(path);
  std::regex pair(R"(/ID\s*\[\s*(<[0-9A-Fa-f]+>)\s*<[0-9A-Fa-f]+>\s*\])");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(bytes, m, pair));
  std::string first = m[1].str();
  bytes = std::regex_replace(bytes, pair, "/ID[$1]");
  testsupport::WriteFileBytes(path, bytes);
  ASSERT_EQ(Probe(path, "info", scratch, "u").status, 0);

  Ran set = Probe(path, "appdata-set Bookmarks page 3", scratch, "u");
  ASSERT_EQ(set.status, 0) << set.err;
  // The new trailer carries /ID as it was, and the password still opens it.
  std::string saved = ReadAll(path);
  std::string update = saved.substr(bytes.size());
  std::string lowered = first;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(update.find("/ID[" + lowered + "]"), std::string::npos) << update;
  Ran data = Probe(path, "appdata", scratch, "u");
  EXPECT_EQ(data.status, 0) << data.err;
  EXPECT_EQ(data.out, "Bookmarks/page = 3\n");
  EXPECT_EQ(Probe(path, "info", scratch, "o").status, 0);
}

}  // namespace
