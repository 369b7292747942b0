// pdfprobe text and find: the command lines, a hand-made page, and the words
// of real pages against pdftotext -bbox-layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using testsupport::Ran;

std::string Quote(const std::string& s) { return testsupport::ShellQuote(s); }

// The high display quality: fonts without a program draw through the
// substitutes.
const char* const kHigh = "--set FontSystem:UseOwnT1=true ";

Ran Probe(const std::string& args, const std::string& scratch) {
  return testsupport::RunCaptured(Quote(PDFPROBE_PATH) + " " + args, scratch);
}

std::string OnePage(const std::string& content, const std::string& mediaBox = "[0 0 300 200]") {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox +
          " /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
  };
  return testsupport::PdfFromObjects(objects);
}

class PdfprobeText : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ =
        testsupport::ScratchDir(std::string("pdfprobe_text_") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = scratch_ + "/" + name;
    EXPECT_TRUE(testsupport::WriteFileBytes(path, bytes));
    return path;
  }
  std::string scratch_;
};

TEST_F(PdfprobeText, CommandLines) {
  const std::string file = Quote(Write("blank.pdf", OnePage("0 0 1 rg 0 0 10 10 re f")));
  struct Case {
    std::string args;
    int status;
  };
  const Case cases[] = {
      {file + " text", 1},
      {file + " text 1 2", 1},
      {file + " text 0", 1},
      {file + " text 2", 1},
      {file + " text x", 1},
      {file + " find 1", 1},
      {file + " find 1 a 4", 1},
      {file + " find 1 a x", 1},
      {file + " find 1 a 0 0", 1},
      {file + " text 1", 0},
      {file + " find 1 a", 0},
      {file + " find 1 a 3", 0},
      {Quote(scratch_ + "/none.pdf") + " text 1", 2},
  };
  for (const Case& c : cases) {
    const Ran r = Probe(c.args, scratch_);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.out, "") << c.args;  // a page without text
    }
  }
}

TEST_F(PdfprobeText, LinesWordsAndHits) {
  const std::string file =
      Quote(Write("hello.pdf", OnePage("BT /F1 20 Tf 20 150 Td (Hello brave) Tj ( new) Tj 0 -40 Td "
                                       "(World, Caf\\351!) Tj ET")));
  const Ran text = Probe(kHigh + file + " text 1", scratch_);
  ASSERT_EQ(text.status, 0) << text.err;
  std::istringstream lines(text.out);
  std::vector<std::string> rows;
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 7u) << text.out;
  // Baseline 50 from the top of the 200 high page; Helvetica's widths place
  // the words.
  EXPECT_EQ(rows[0], "line 50.00 20.00 Hello brave new");
  double x1, y1, x2, y2;
  char word[64];
  ASSERT_EQ(std::sscanf(rows[1].c_str(), "  word %lf %lf %lf %lf %63s", &x1, &y1, &x2, &y2, word),
            5);
  EXPECT_STREQ(word, "Hello");
  EXPECT_DOUBLE_EQ(x1, 20);
  EXPECT_NEAR(x2, 20 + 20 * (0.722 + 0.556 + 0.222 + 0.222 + 0.556), 0.01);
  EXPECT_DOUBLE_EQ(y1, 50 - 16);
  EXPECT_DOUBLE_EQ(y2, 50 + 4);
  EXPECT_EQ(rows[4], "line 90.00 20.00 World, Cafe!");

  const Ran find = Probe(kHigh + file + " find 1 cafe", scratch_);
  ASSERT_EQ(find.status, 0) << find.err;
  ASSERT_EQ(std::sscanf(find.out.c_str(), "hit %lf %lf %lf %lf %63s", &x1, &y1, &x2, &y2, word), 5)
      << find.out;
  EXPECT_STREQ(word, "Cafe!");
  EXPECT_EQ(Probe(kHigh + file + " find 1 cafe 3", scratch_).out, "");
  EXPECT_EQ(Probe(kHigh + file + " find 1 E 2", scratch_).out, "");
  const Ran both = Probe(kHigh + file + " find 1 e", scratch_);
  // Hello, brave, new and Cafe! (from the accented letter), once each.
  EXPECT_EQ(std::count(both.out.begin(), both.out.end(), '\n'), 4) << both.out;
}

// A page of 14,400 x 14,400 points (200 inches, the largest PDF allows): at
// 72 dpi its picture would be over the bitmap cap, but text capture makes
// none. A page far beyond that is refused with the capture's limit named.
TEST_F(PdfprobeText, HugePagesAreCapturedWithoutAPicture) {
  const std::string content =
      "0 0 1 rg 0 0 14400 14400 re f BT /F1 100 Tf 7000 7200 Td (Far out) Tj ET";
  const std::string file = Quote(Write("huge.pdf", OnePage(content, "[0 0 14400 14400]")));
  const Ran text = Probe(kHigh + file + " text 1", scratch_);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "line 7200.00 100.00 Far out") << text.out;
  const Ran find = Probe(kHigh + file + " find 1 out", scratch_);
  ASSERT_EQ(find.status, 0) << find.err;
  double x1, y1, x2, y2;
  char word[64];
  ASSERT_EQ(std::sscanf(find.out.c_str(), "hit %lf %lf %lf %lf %63s", &x1, &y1, &x2, &y2, word), 5)
      << find.out;
  EXPECT_STREQ(word, "out");
  EXPECT_GT(x1, 7000);
  EXPECT_DOUBLE_EQ(y2, 7200 + 20);

  const std::string beyond =
      Quote(Write("beyond.pdf", OnePage("BT /F1 10 Tf 0 0 Td (x) Tj ET", "[0 0 1000000000 100]")));
  const Ran refused = Probe(kHigh + beyond + " text 1", scratch_);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("1000000000 x 100 points, beyond the 16777216 points a side"),
            std::string::npos)
      << refused.err;
  // A box of no area is no box: the page is US Letter, as other readers
  // take it, and its text is captured with the warning that says so.
  const Ran empty = Probe(
      kHigh + Quote(Write("empty.pdf", OnePage("BT /F1 10 Tf 5 700 Td (x) Tj ET", "[0 0 0 100]"))) +
          " text 1",
      scratch_);
  EXPECT_EQ(empty.status, 6) << empty.err;
  EXPECT_NE(empty.err.find("warning: page-box-defaulted"), std::string::npos) << empty.err;
  EXPECT_EQ(empty.out.substr(0, empty.out.find('\n')).substr(0, 5), "line ") << empty.out;
}

// ---- against pdftotext ----

struct Word {
  std::string text;
  double x1, y1, x2, y2;
  double Middle() const { return (y1 + y2) / 2; }
  double Height() const { return y2 - y1; }
};

double Attribute(const std::string& tag, const char* name) {
  const std::string key = std::string(name) + "=\"";
  const std::size_t at = tag.find(key);
  return at == std::string::npos ? 0 : std::atof(tag.c_str() + at + key.size());
}

std::string Unescape(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
  for (const auto& [from, to] : entities) {
    for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, strlen(from), to);
  }
  return s;
}

std::vector<Word> PdftotextWords(const std::string& html) {
  std::vector<Word> out;
  for (std::size_t at = 0; (at = html.find("<word ", at)) != std::string::npos;) {
    const std::size_t close = html.find('>', at);
    const std::size_t end = html.find("</word>", close);
    if (close == std::string::npos || end == std::string::npos) break;
    const std::string tag = html.substr(at, close - at);
    out.push_back({Unescape(html.substr(close + 1, end - close - 1)), Attribute(tag, "xMin"),
                   Attribute(tag, "yMin"), Attribute(tag, "xMax"), Attribute(tag, "yMax")});
    at = end;
  }
  return out;
}

std::vector<Word> OurWords(const std::string& out) {
  std::vector<Word> words;
  std::istringstream lines(out);
  for (std::string row; std::getline(lines, row);) {
    if (row.rfind("  word ", 0) != 0) continue;
    Word w;
    int used = 0;
    if (std::sscanf(row.c_str(), "  word %lf %lf %lf %lf %n", &w.x1, &w.y1, &w.x2, &w.y2, &used) <
        4) {
      continue;
    }
    w.text = row.substr(used);
    words.push_back(w);
  }
  return words;
}

// Accents, dashes, quotes and ligatures as plain ASCII; other characters
// beyond ASCII stay.
std::string Normalise(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned long c = static_cast<unsigned char>(utf8[i]);
    int n = 1;
    if (c >= 0xF0) {
      c &= 0x07, n = 4;
    } else if (c >= 0xE0) {
      c &= 0x0F, n = 3;
    } else if (c >= 0xC0) {
      c &= 0x1F, n = 2;
    }
    for (int k = 1; k < n && i + k < utf8.size(); ++k) c = c << 6 | (utf8[i + k] & 0x3F);
    i += n;
    static const char* const kLatin1 =  // U+00C0 to U+00FF
        "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTs"
        "aaaaaaaceeeeiiiidnooooo/ouuuuyty";
    if (c >= 0xC0 && c <= 0xFF && c != 0xC6 && c != 0xE6) {
      out += kLatin1[c - 0xC0];
    } else if (c == 0xC6 || c == 0xE6) {
      out += c == 0xC6 ? "AE" : "ae";
    } else if (c == 0x132 || c == 0x133 || c == 0x152 || c == 0x153) {
      out += c == 0x132 ? "IJ" : c == 0x133 ? "ij" : c == 0x152 ? "OE" : "oe";
    } else if (c >= 0x100 && c <= 0x17F) {
      // Latin Extended-A: the base letter.
      static const char* const kExtA =
          "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNn?"
          "NnOoOoOoOoRrRrRr"
          "SsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
      out += kExtA[c - 0x100];
    } else if (c == 0x2010 || c == 0x2011 || c == 0x2012 || c == 0x2013 || c == 0x2014 ||
               c == 0x2212 || c == 0xAD) {
      out += '-';
    } else if (c == 0x2018 || c == 0x2019 || c == 0x201A) {
      out += '\'';
    } else if (c == 0x201C || c == 0x201D || c == 0x201E) {
      out += '"';
    } else if (c == 0xFB00) {
      out += "ff";
    } else if (c == 0xFB01) {
      out += "fi";
    } else if (c == 0xFB02) {
      out += "fl";
    } else if (c == 0xFB03) {
      out += "ffi";
    } else if (c == 0xFB04) {
      out += "ffl";
    } else if (c == 0x2026) {
      out += "...";
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      testsupport::AppendUtf8(&out, c);
    }
  }
  return out;
}

// Words gathered into rows by their vertical middles, each row in x order.
struct Row {
  double middle;
  double height;
  std::vector<Word> words;
  std::string Joined() const {
    std::string s;
    for (const Word& w : words) s += Normalise(w.text);
    return s;
  }
};

std::vector<Row> Rows(std::vector<Word> words) {
  std::sort(words.begin(), words.end(),
            [](const Word& a, const Word& b) { return a.Middle() < b.Middle(); });
  std::vector<Row> rows;
  for (const Word& w : words) {
    // Superscripts and symbols of another size join the row they stand in.
    if (!rows.empty() && std::fabs(w.Middle() - rows.back().middle) <
                             0.5 * std::max(w.Height(), rows.back().height)) {
      rows.back().words.push_back(w);
    } else {
      rows.push_back({w.Middle(), w.Height(), {w}});
    }
  }
  for (Row& r : rows) {
    std::sort(r.words.begin(), r.words.end(),
              [](const Word& a, const Word& b) { return a.x1 < b.x1; });
  }
  return rows;
}

struct CorpusPage {
  const char* file;
  int page;
};

// Single-column pages without Type 3 fonts whose fonts carry widths and a
// known encoding. Left out: files with cross-reference streams (not read),
// subset TrueType fonts whose codes are not in their encoding (pdftotext
// reads their /ToUnicode, which capture does not), and embedded Type 1 and
// CFF programs (not drawn yet, so not captured). Pages turned by /Rotate are
// left out too: their text runs right to left or downwards on the device,
// where capture files every few characters as a line of its own.
const CorpusPage kPages[] = {
    {"pdfjs__asciihexdecode.pdf", 1},
    {"pdfjs__alphatrans.pdf", 1},
    {"opf__455746.pdf", 1},
    {"opf__455746.pdf", 5},
    {"opf__455746.pdf", 3},
    {"opf__455746.pdf", 8},
    {"opf__455746.pdf", 15},
    {"opf__455746.pdf", 40},
    {"qpdf__lin5.pdf", 1},
    {"pdfjs__issue6204.pdf", 1},
    {"pdfjs__nested_outline.pdf", 1},
    {"pdfium__bookmarks.pdf", 1},
    {"qpdf__rotated.pdf", 1},
    {"opf__219789.pdf", 2},
};

class PdfprobeTextCorpus : public ::testing::TestWithParam<CorpusPage> {};

TEST_P(PdfprobeTextCorpus, WordsAndBoxesAsPdftotext) {
  REQUIRE_CORPUS();
  if (!testsupport::HaveProgram("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  const CorpusPage& c = GetParam();
  const std::string scratch = testsupport::ScratchDir(
      "pdfprobe_text_corpus_" + testsupport::IdentifierFrom(c.file) + "_" + std::to_string(c.page));
  const std::string path = testsupport::CorpusFile(c.file);
  const std::string page = std::to_string(c.page);
  const Ran ours = Probe(kHigh + Quote(path) + " text " + page, scratch);
  ASSERT_TRUE(ours.status == 0 || ours.status == 6) << ours.err;
  const Ran theirs = testsupport::RunCaptured(
      "pdftotext -bbox-layout -f " + page + " -l " + page + " " + Quote(path) + " -", scratch);
  ASSERT_EQ(theirs.status, 0) << theirs.err;

  const std::vector<Row> a = Rows(OurWords(ours.out));
  const std::vector<Row> b = Rows(PdftotextWords(theirs.out));
  ASSERT_FALSE(b.empty());
  // Row by row: the same characters (word breaks may fall apart).
  ASSERT_EQ(a.size(), b.size()) << ours.out;
  int words = 0, boxed = 0;
  double worstX = 0, worstY = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Joined(), b[i].Joined()) << "row " << i;
    // Boxes of the words both sides break alike: x within a fifth of the
    // height, the middles within a third of it.
    for (const Word& w : b[i].words) {
      ++words;
      for (const Word& v : a[i].words) {
        if (Normalise(v.text) != Normalise(w.text) || std::fabs(v.x1 - w.x1) > w.Height()) continue;
        const double tolerance = 0.2 * w.Height() + 0.5;
        EXPECT_NEAR(v.x1, w.x1, tolerance) << w.text;
        EXPECT_NEAR(v.x2, w.x2, tolerance) << w.text;
        EXPECT_NEAR(v.Middle(), w.Middle(), w.Height() / 3) << w.text;
        worstX = std::max({worstX, std::fabs(v.x1 - w.x1), std::fabs(v.x2 - w.x2)});
        worstY = std::max(worstY, std::fabs(v.Middle() - w.Middle()));
        ++boxed;
        break;
      }
    }
  }
  // Most words break where pdftotext breaks them (dot leaders of a table of
  // contents run into the page number here).
  EXPECT_GE(boxed * 10, words * 6) << boxed << " of " << words;
  std::printf(
      "%s page %d: %zu rows, %d of %d words compared by box, x off by %.2f at most, "
      "middles by %.2f\n",
      c.file, c.page, a.size(), boxed, words, worstX, worstY);
}

std::string PageName(const ::testing::TestParamInfo<CorpusPage>& info) {
  return testsupport::IdentifierFrom(std::string(info.param.file) + "_" +
                                     std::to_string(info.param.page));
}

INSTANTIATE_TEST_SUITE_P(Pages, PdfprobeTextCorpus, ::testing::ValuesIn(kPages), PageName);

}  // namespace
