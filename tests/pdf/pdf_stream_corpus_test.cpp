// Every stream of every corpus file with a classic cross-reference table,
// decoded through the filter chain, against qpdf's decoding of the same
// object (qpdf --json with the stream data inline, all filters decoded, DCT
// included). Encrypted files are opened with their passwords, so that the
// RC4 layer is checked on real files too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/file_stream.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_stream.h"
#include "tests/pdf/json_value.h"
#include "tests/pdf/pdf_test_util.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The corpus passwords (see the corpus manifest): the user password where the
// empty one does not open the file.
const std::map<std::string, std::u16string> kPasswords = {
    {"pdfium__encrypted_hello_world_r2.pdf", u"h\u00f4tel"},
    {"pdfminer__rc4-40.pdf", u"baz"},
    {"qpdf__enc-R2_V1_U-view_O-master.pdf", u"view"},
};

// Where we and qpdf legitimately differ: a wrong /Length, which qpdf repairs
// by looking for the keyword endstream, while the reader takes /Length as
// the file says (a missing one reads on to the end of the file).
enum class Relation {
  kShorter,  // ours is a proper prefix of qpdf's (/Length too small)
  kLonger,   // qpdf's is a proper prefix of ours (/Length too large or missing)
};

struct Exception {
  const char* file;
  int object;
  Relation relation;
  const char* reason;
};

const Exception kExceptions[] = {
    {"pdfium__bookmarks_circular.pdf", 21, Relation::kShorter,
     "/Length 0 before 37 bytes of page content"},
    {"pdfium__bookmarks_circular.pdf", 22, Relation::kShorter,
     "/Length 0 before 37 bytes of page content"},
    {"pdfium__bug_512557.pdf", 5, Relation::kLonger,
     "/Length 32 for 31 bytes: one byte of the keyword endstream is read"},
    {"pdfium__form_object_with_image.pdf", 5, Relation::kLonger,
     "no /Length: the data run on to the end of the file"},
    {"pdfjs__xobject-image.pdf", 5, Relation::kShorter, "/Length 14 before 33 bytes of content"},
};

const Exception* FindException(const std::string& file, int object) {
  for (const Exception& e : kExceptions) {
    if (file == e.file && object == e.object) return &e;
  }
  return nullptr;
}

std::string Utf8(const std::u16string& s) { return testsupport::Utf8(s); }

// Where the corpus file's own cross-reference is a classic table that
// startxref names directly.
bool ClassicXref(const std::string& bytes) {
  if (bytes.compare(0, 5, "%PDF-") != 0) return false;
  std::string::size_type at = bytes.rfind("startxref");
  if (at == std::string::npos) return false;
  long offset = std::strtol(bytes.c_str() + at + 9, nullptr, 10);
  if (offset <= 0 || static_cast<std::size_t>(offset) >= bytes.size()) return false;
  return bytes.compare(static_cast<std::size_t>(offset), 4, "xref") == 0;
}

// A stream's decoded data against qpdf's, read side by side in chunks (some
// images decode to a hundred megabytes).
struct Comparison {
  bool opened = false;
  std::uint64_t ours = 0;
  std::uint64_t theirs = 0;
  std::uint64_t common = 0;  // length of the common prefix
};

Comparison Compare(PdfStream* stream, const std::string& qpdfFile) {
  Comparison c;
  std::FILE* f = std::fopen(qpdfFile.c_str(), "rb");
  if (f == nullptr) return c;
  c.opened = stream != nullptr && stream->Open() != 0;
  std::vector<char> a(1 << 16), b(1 << 16);
  bool same = true;
  std::size_t haveA = 0, haveB = 0, atA = 0, atB = 0;
  bool endA = !c.opened, endB = false;
  for (;;) {
    if (atA == haveA && !endA) {
      std::int32_t got = stream->Read(a.data(), static_cast<std::int32_t>(a.size()));
      haveA = got > 0 ? static_cast<std::size_t>(got) : 0;
      atA = 0;
      endA = haveA == 0;
      c.ours += haveA;
    }
    if (atB == haveB && !endB) {
      haveB = std::fread(b.data(), 1, b.size(), f);
      atB = 0;
      endB = haveB == 0;
      c.theirs += haveB;
    }
    if (endA && endB) break;
    // Walk the common prefix while both have bytes.
    while (same && atA < haveA && atB < haveB) {
      if (a[atA] != b[atB]) {
        same = false;
        break;
      }
      ++atA;
      ++atB;
      ++c.common;
    }
    if (!same || endA || endB) {
      // Only the totals matter from here on.
      atA = haveA;
      atB = haveB;
    }
  }
  if (c.opened) stream->Close();
  std::fclose(f);
  return c;
}

class CorpusStreams : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusStreams, DecodeLikeQpdf) {
  REQUIRE_CORPUS();
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf not installed";
  const std::string name = GetParam();
  const std::string path = testsupport::CorpusFile(name);
  std::string bytes;
  ASSERT_TRUE(testsupport::ReadFileBytes(path, &bytes));
  if (!ClassicXref(bytes)) GTEST_SKIP() << "no classic cross-reference table";

  FileInputStream stream(pdftest::Str(path), 4096);
  PdfFile file(&stream, 0);
  std::string password;
  if (file.Encryption() == PdfEncryption::kUnsupported) {
    GTEST_SKIP() << "encryption not supported (revision above 2)";
  }
  if (file.IsEncrypted() && !file.IsValid()) {
    auto it = kPasswords.find(name);
    ASSERT_NE(it, kPasswords.end()) << "no password known";
    String typed(it->second.c_str(), -1, 0);
    ASSERT_TRUE(file.Authenticate(&typed));
    password = Utf8(it->second);
  }
  ASSERT_TRUE(file.IsValid());
  ASSERT_NE(file.Trailer(), nullptr);

  std::string scratch = testsupport::ScratchDir("stream_corpus/" + name);
  std::string jsonPath = scratch + "/qpdf.json";
  std::string errPath = scratch + "/qpdf.err";
  std::string command = "qpdf --json --json-key=qpdf --json-stream-data=file --decode-level=all";
  command += " '--json-stream-prefix=" + scratch + "/s'";
  if (!password.empty()) command += " '--password=" + password + "'";
  command += " '" + path + "' >'" + jsonPath + "' 2>'" + errPath + "'";
  int status = testsupport::RunCommand(command, nullptr);
  ASSERT_TRUE(status == 0 || status == 3) << "qpdf failed: " << status;
  std::string err;
  testsupport::ReadFileBytes(errPath, &err);
  if (err.find("Attempting to reconstruct") != std::string::npos) {
    GTEST_SKIP() << "qpdf rebuilds the table: the objects differ";
  }
  std::string text;
  ASSERT_TRUE(testsupport::ReadFileBytes(jsonPath, &text));
  jsontest::Value json;
  std::string error;
  ASSERT_TRUE(jsontest::Parse(text, &json, &error)) << error;
  const jsontest::Value* qpdf = json.Find("qpdf");
  ASSERT_TRUE(qpdf != nullptr && qpdf->kind == jsontest::Value::kArray && qpdf->items.size() == 2);

  int compared = 0;
  int skipped = 0;
  int excepted = 0;
  const bool hybrid = bytes.find("/XRefStm") != std::string::npos;
  const bool updated = file.Trailer()->Get(&kNamePrev) != nullptr;
  for (const auto& [key, entry] : qpdf->items[1].members) {
    int number, generation;
    if (std::sscanf(key.c_str(), "obj:%d %d R", &number, &generation) != 2) continue;
    const jsontest::Value* s = entry.Find("stream");
    if (s == nullptr) continue;
    const jsontest::Value* dict = s->Find("dict");
    const jsontest::Value* data = s->Find("datafile");
    ASSERT_TRUE(dict != nullptr && data != nullptr) << key;
    if (const jsontest::Value* filter = dict->Find("/Filter")) {
      // qpdf keeps the filter where it could not decode: JBIG2, JPX, CCITT,
      // or damaged data.
      std::string names = filter->kind == jsontest::Value::kString ? filter->text : "[...]";
      std::printf("[streams] %s %d: qpdf does not decode %s\n", name.c_str(), number,
                  names.c_str());
      ++skipped;
      continue;
    }
    const std::string expected = data->text;

    // qpdf also lists what our table does not place in the file: objects
    // that only a hybrid file's cross-reference stream names, and older
    // generations that an incremental update replaced.
    const PdfXrefEntry* e = file.Table()->Entry(number);
    if (e == nullptr || e->position < 0) {
      EXPECT_TRUE(hybrid) << name << " object " << number << " is missing from our table";
      std::printf("[streams] %s %d: only in the cross-reference stream\n", name.c_str(), number);
      ++skipped;
      continue;
    }
    pdftest::Obj object(file.LoadObject(number));
    if (object->Generation() != generation) {
      EXPECT_TRUE(updated) << name << " object " << number << " generation " << object->Generation()
                           << ", qpdf " << generation;
      std::printf("[streams] %s %d %d: replaced by generation %d\n", name.c_str(), number,
                  generation, object->Generation());
      ++skipped;
      continue;
    }
    PdfStream* ours = PdfStream::FromObject(object.get());
    Comparison c = Compare(ours, expected);
    std::remove(expected.c_str());
    ++compared;
    const Exception* exception = FindException(name, number);
    if (exception != nullptr) {
      ++excepted;
      bool related = exception->relation == Relation::kShorter
                         ? c.common == c.ours && c.ours < c.theirs
                         : c.common == c.theirs && c.theirs < c.ours;
      EXPECT_TRUE(c.opened && related)
          << name << " object " << number << " (" << exception->reason << "): ours " << c.ours
          << " bytes, qpdf " << c.theirs << ", the same for " << c.common;
      continue;
    }
    if (!c.opened || c.common != c.ours || c.common != c.theirs) {
      ADD_FAILURE() << name << " object " << number << ": "
                    << (ours == nullptr ? "not a stream"
                        : !c.opened     ? "does not open"
                                        : "differs")
                    << ": ours " << c.ours << " bytes, qpdf " << c.theirs << ", the same for "
                    << c.common;
    }
  }
  // Every exception listed for the file was met.
  int listed = 0;
  for (const Exception& e : kExceptions) listed += name == e.file ? 1 : 0;
  EXPECT_EQ(excepted, listed) << "an exception of the table no longer happens";
  std::printf("[streams] %s: %d compared, %d not decoded by qpdf\n", name.c_str(), compared,
              skipped);
  RecordProperty("compared", compared);
  // The decoded data of the images take room: they go.
  std::error_code ec;
  fs::remove_all(scratch, ec);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusStreams, ::testing::ValuesIn(testsupport::CorpusPdfs()),
                         testsupport::FileParamName());
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusStreams);

}  // namespace
