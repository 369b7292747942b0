// The standard security handler: files encrypted by qpdf at test time with
// several passwords and permissions open with the right passwords only, give
// the right permission word, and decipher to what qpdf --decrypt gives; hand-
// built /Encrypt dictionaries cover the malformed and unsupported cases; typed
// passwords become PDFDocEncoding bytes.
#include "pdf/security/pdf_security.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_stream.h"
#include "pdf/security/md5.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_stream.h"
#include "pdf/security/rc4.h"
#include "pdf/security/secure_wipe.h"
#include "tests/pdf/filter_test_util.h"
#include "tests/pdf/pdf_test_util.h"
#include "tests/support/test_support.h"

using pdftest::MemoryStream;
using pdftest::Obj;

namespace {

// ---- helpers ----

struct Doc {
  explicit Doc(std::string bytes) : stream(std::move(bytes)), file(&stream, 0) {}
  MemoryStream stream;
  PdfFile file;
};

std::string Quote(const std::string& s) { return testsupport::ShellQuote(s); }

bool Authenticate(PdfFile* file, const std::u16string& password) {
  String text(password.c_str(), static_cast<int>(password.size()), 0);
  return file->Authenticate(&text);
}

std::string Utf8(const std::u16string& s) { return testsupport::Utf8(s); }

std::string DecodedData(PdfObject* o) {
  PdfStream* s = PdfStream::FromObject(o);
  if (s == nullptr || s->Open() == 0) return "<no data>";
  std::string data = filtertest::DrainByRead(s, 4096);
  s->Close();
  return data;
}

// The entry of the trailer, resolved, in file syntax (plain).
std::string TrailerEntry(PdfFile* file, PdfName* key) {
  if (file->Trailer() == nullptr) return "<no trailer>";
  PdfObject* entry = file->Trailer()->Get(key);
  return pdftest::Syntax(entry != nullptr ? entry->Resolve() : nullptr);
}

// A document with strings and streams of every kind: literal and hex
// strings, UTF-16 text, every byte value, strings inside arrays and
// dictionaries, a compressed content stream, a raw binary stream and a stream
// whose /Length is an indirect object.
std::string SampleDocument() {
  std::string every;
  for (int i = 0; i < 256; ++i) every.push_back(static_cast<char>(i));
  std::string content =
      "BT /F1 24 Tf 72 720 Td (Confidential \\(draft\\)) Tj ET\n"
      "BT /F1 12 Tf 72 700 Td <48656c6c6f> Tj ET\n";
  std::string deflated = filtertest::Deflate(content);
  return pdftest::BuildPdf(
      {
          {1, "<< /Type /Catalog /Pages 2 0 R /Extra 7 0 R >>"},
          {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
          {3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
           ">> >> >> >>"},
          {4, "<< /Length 5 0 R /Filter /FlateDecode >>\nstream\n" + deflated + "\nendstream"},
          {5, std::to_string(deflated.size())},
          {6,
           "<< /Title (Secret \\(report\\) \\\\ 100%) /Author <FEFF004D00FC006C006C00650072> "
           "/Subject <" +
               filtertest::Hex(every) + "> /Producer (Lumeno tests) >>"},
          {7, "<< /Nested [ (one) [ (two) << /Three (three) >> ] ] /Empty () /Raw 8 0 R >>"},
          {8, "<< /Length 256 >>\nstream\n" + every + "\nendstream"},
      },
      "/Root 1 0 R /Info 6 0 R /ID [<00112233445566778899aabbccddeeff> "
      "<00112233445566778899aabbccddeeff>]");
}

// ---- typed passwords ----

TEST(PdfPassword, TypedTextBecomesPdfDocEncoding) {
  struct Case {
    char16_t c;
    bool has;
    std::uint8_t byte;
  } cases[] = {
      {u'a', true, 'a'},    {u' ', true, ' '},    {u'~', true, '~'},
      {0x00F4, true, 0xF4},  // ô: Latin-1 is PDFDocEncoding from 0xA1 up
      {0x00E2, true, 0xE2}, {0x00FF, true, 0xFF}, {0x00A1, true, 0xA1},
      {0x20AC, true, 0xA0},  // €
      {0x2022, true, 0x80},  // •
      {0x2014, true, 0x84},  // —
      {0x0152, true, 0x96},  // Œ
      {0x017E, true, 0x9E},  // ž
      {0xFB02, true, 0x94},  // ﬂ
      {0x02D8, true, 0x18},  // ˘
      {0x02DC, true, 0x1F},  // ˜
      {0x0009, true, 0x09}, {0x0080, false, 0},   {0x009F, false, 0},
      {0x00A0, false, 0},  // no-break space: 0xA0 is the euro sign here
      {0x00AD, false, 0},   {0x007F, false, 0},   {0x0018, false, 0},
      {0x4E2D, false, 0},   {0xD83D, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.c));
    std::uint8_t byte = 0x55;
    EXPECT_EQ(PdfDocEncodeChar(c.c, &byte), c.has);
    if (c.has) {
      EXPECT_EQ(byte, c.byte);
    }
  }
  // A password: each character's byte, a missing one its low byte, at most 32.
  std::u16string text = u"\u20ACh\u00F4tel\u4E2D";
  std::uint8_t out[kPdfPasswordBytes];
  ASSERT_EQ(PdfPasswordBytes(text.data(), static_cast<int>(text.size()), out), 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 7), "\xA0h\xF4tel\x2D");
  std::u16string longer(40, u'x');
  EXPECT_EQ(PdfPasswordBytes(longer.data(), 40, out), 32);
  EXPECT_EQ(PdfPasswordBytes(nullptr, 3, out), 0);
  EXPECT_EQ(PdfPasswordBytes(text.data(), 0, out), 0);
}

TEST(PdfPassword, SecureWipeClearsEveryByte) {
  std::uint8_t buffer[37];
  std::memset(buffer, 0xA5, sizeof buffer);
  SecureWipe(buffer + 1, 35);
  EXPECT_EQ(buffer[0], 0xA5);
  for (int i = 1; i < 36; ++i) EXPECT_EQ(buffer[i], 0) << i;
  EXPECT_EQ(buffer[36], 0xA5);
  SecureWipe(static_cast<void*>(nullptr), 10);  // nothing
  // A String: its whole buffer, what an edit left past the end included.
  String typed(u"a long password typed in a dialog", -1, 0);
  typed.Erase(6, -1);
  const char16_t* units = typed.Data();
  std::int32_t capacity = typed.Capacity();
  SecureWipe(&typed);
  EXPECT_TRUE(typed.IsEmpty());
  EXPECT_EQ(typed.Data(), units) << "wiped in place";
  for (std::int32_t i = 0; i < capacity; ++i) EXPECT_EQ(units[i], 0) << i;
  String literal(String::kBorrow, u"constant");
  SecureWipe(&literal);  // a borrowed literal is not written
  EXPECT_EQ(literal.CharCount(), 8);
  String empty;
  SecureWipe(&empty);
  EXPECT_TRUE(empty.IsEmpty());
  Md5 md5;
  md5.Update("password", 8);
  md5.Wipe();
  EXPECT_TRUE(md5.Finished());
}

TEST(PdfPassword, CorpusFileWithLatinPasswords) {
  REQUIRE_CORPUS();
  std::string path = testsupport::CorpusFile("pdfium__encrypted_hello_world_r2.pdf");
  struct Case {
    const char* name;
    std::u16string text;  // typed
    std::string bytes;    // or given as bytes (when text is empty)
    bool pass;
    std::uint32_t word;
  } cases[] = {
      {"user, typed", u"h\u00F4tel", "", true, 0x7FC3},
      {"owner, typed", u"\u00E2ge", "", true, 0xFFFF},
      {"user as PDFDocEncoding bytes", u"", "h\xF4tel", true, 0x7FC3},
      {"user as UTF-8 bytes", u"", "h\xC3\xB4tel", false, 0},
      {"without the accent", u"hotel", "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileInputStream stream(pdftest::Str(path), 4096);
    PdfFile file(&stream, 0);
    ASSERT_EQ(file.Encryption(), PdfEncryption::kStandard);
    EXPECT_FALSE(file.IsValid());
    bool pass = c.text.empty()
                    ? file.AuthenticateBytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                             static_cast<int>(c.bytes.size()))
                    : Authenticate(&file, c.text);
    EXPECT_EQ(pass, c.pass);
    EXPECT_EQ(file.IsValid(), c.pass);
    EXPECT_EQ(file.Permissions(), c.word);
  }
}

// ---- files encrypted by qpdf ----

struct Encryption {
  const char* name;
  std::u16string user;
  std::u16string owner;
  const char* permissions;  // qpdf's options
  std::uint32_t userWord;   // after the user password
  std::uint32_t ownerWord;  // after the owner password
  bool ownerOpensAlone;     // false: the owner password is also the user's
};

const Encryption kEncryptions[] = {
    {"everything allowed", u"user", u"owner", "", 0x7FFF, 0xFFFF, true},
    {"no printing, empty user password", u"", u"owner", "--print=n", 0x7FFA, 0xFFFE, true},
    {"no printing or changes", u"u", u"o", "--print=n --modify=n", 0x7FF3, 0xFFFF, true},
    {"no copying or annotations", u"u", u"o", "--extract=n --annotate=n", 0x7FCF, 0xFFFF, true},
    {"nothing allowed", u"u", u"o", "--print=n --modify=n --extract=n --annotate=n", 0x7FC3, 0xFFFF,
     true},
    // Whoever passes the owner test has owner access, also with a password
    // that passes the user test too. Both passwords empty: no password
    // protects anything, and every reader is the owner.
    {"both empty", u"", u"", "--modify=n", 0xFFFC, 0xFFFC, false},
    {"one password for both", u"same", u"same", "--print=n", 0xFFFD, 0xFFFD, false},
    {"one password, no printing or changes", u"pw", u"pw", "--print=n --modify=n", 0xFFFD, 0xFFFD,
     false},
    // An empty owner password stands for the user password.
    {"no owner password", u"u", u"", "--annotate=n", 0xFFFD, 0xFFFD, false},
    {"a password of 40 characters", u"0123456789abcdefghijklmnopqrstuvwxyzABCD", u"owner", "",
     0x7FFF, 0xFFFF, true},
    {"typographic characters", u"\u20AC\u2022x\u00E9", u"\u0152uvre", "", 0x7FFF, 0xFFFF, true},
};

void PrintTo(const Encryption& e, std::ostream* os) { *os << e.name; }

class QpdfEncrypted : public ::testing::TestWithParam<Encryption> {
 protected:
  void SetUp() override {
    if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf not installed";
    const Encryption& e = GetParam();
    std::string name = testsupport::IdentifierFrom(e.name);
    scratch_ = testsupport::ScratchDir("security/" + name);
    std::string plain = scratch_ + "/plain.pdf";
    ASSERT_TRUE(testsupport::WriteFileBytes(plain, SampleDocument()));
    ASSERT_TRUE(testsupport::ReadFileBytes(plain, &plain_));
    std::string encrypted = scratch_ + "/encrypted.pdf";
    std::string command = "qpdf --allow-weak-crypto --encrypt " + Quote(Utf8(e.user)) + " " +
                          Quote(Utf8(e.owner)) + " 40 " + e.permissions + " -- " + Quote(plain) +
                          " " + Quote(encrypted) + " 2>&1";
    std::string out;
    ASSERT_EQ(testsupport::RunCommand(command, &out), 0) << out;
    ASSERT_TRUE(testsupport::ReadFileBytes(encrypted, &encrypted_));
    // qpdf's own deciphering, with the stream data left as they are.
    std::string decrypted = scratch_ + "/decrypted.pdf";
    command = "qpdf --decrypt --stream-data=preserve " +
              Quote("--password=" + Utf8(e.owner.empty() ? e.user : e.owner)) + " " +
              Quote(encrypted) + " " + Quote(decrypted) + " 2>&1";
    ASSERT_EQ(testsupport::RunCommand(command, &out), 0) << out;
    ASSERT_TRUE(testsupport::ReadFileBytes(decrypted, &decrypted_));
  }

  std::string scratch_;
  std::string plain_;
  std::string encrypted_;
  std::string decrypted_;
};

TEST_P(QpdfEncrypted, OpensWithTheRightPasswordsOnly) {
  const Encryption& e = GetParam();
  {
    // Opening tries the empty user password.
    Doc doc(encrypted_);
    EXPECT_EQ(doc.file.Encryption(), PdfEncryption::kStandard);
    EXPECT_TRUE(doc.file.IsEncrypted());
    EXPECT_EQ(doc.file.IsValid(), e.user.empty());
    if (e.user.empty()) {
      EXPECT_EQ(doc.file.Permissions(), e.userWord);
      EXPECT_NE(doc.file.FileKey(), nullptr);
    } else {
      EXPECT_EQ(doc.file.Permissions(), 0u) << "nothing is allowed before a password passed";
      EXPECT_EQ(doc.file.FileKey(), nullptr);
      // Wrong passwords change nothing.
      for (const std::u16string& wrong : {std::u16string(u"wrong"), std::u16string(u""),
                                          e.user + u"x", e.user.substr(0, e.user.size() - 1)}) {
        if (wrong == e.owner || (wrong.size() >= 32 && e.user.size() >= 32)) continue;
        EXPECT_FALSE(Authenticate(&doc.file, wrong)) << Utf8(wrong);
        EXPECT_FALSE(doc.file.IsValid());
        EXPECT_EQ(doc.file.Permissions(), 0u);
        EXPECT_EQ(doc.file.FileKey(), nullptr);
      }
      EXPECT_FALSE(doc.file.Authenticate(nullptr));
    }
  }
  {
    // The user password.
    Doc doc(encrypted_);
    EXPECT_TRUE(Authenticate(&doc.file, e.user));
    EXPECT_TRUE(doc.file.IsValid());
    EXPECT_EQ(doc.file.Permissions(), e.userWord);
    ASSERT_NE(doc.file.FileKey(), nullptr);
    std::string key(reinterpret_cast<const char*>(doc.file.FileKey()), kPdfFileKeySize);
    // Then the owner password (the security information dialog): owner
    // access, the first flags kept, the key unchanged. The /Encrypt
    // dictionary is read again with the key set: its strings must stay as
    // they are.
    EXPECT_TRUE(Authenticate(&doc.file, e.owner.empty() ? e.user : e.owner));
    EXPECT_EQ(doc.file.Permissions(), e.ownerOpensAlone ? (e.userWord & 3) | 0xFFFC : e.userWord);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(doc.file.FileKey()), kPdfFileKeySize), key);
    // A wrong password now changes nothing either.
    std::uint32_t word = doc.file.Permissions();
    EXPECT_FALSE(Authenticate(&doc.file, u"still wrong"));
    EXPECT_TRUE(doc.file.IsValid());
    EXPECT_EQ(doc.file.Permissions(), word);
  }
  if (!e.owner.empty()) {
    // The owner password on its own.
    Doc doc(encrypted_);
    EXPECT_TRUE(Authenticate(&doc.file, e.owner));
    EXPECT_EQ(doc.file.Permissions(), e.ownerWord);
  }
  if (e.user.size() > 32) {
    // Only the first 32 bytes count.
    Doc doc(encrypted_);
    EXPECT_FALSE(Authenticate(&doc.file, e.user.substr(0, 31)));
    EXPECT_TRUE(Authenticate(&doc.file, e.user.substr(0, 32)));
  }
}

TEST_P(QpdfEncrypted, DeciphersStringsAndStreamsLikeQpdf) {
  const Encryption& e = GetParam();
  Doc ours(encrypted_);
  ASSERT_TRUE(Authenticate(&ours.file, e.user));
  Doc theirs(decrypted_);
  ASSERT_TRUE(theirs.file.IsValid());
  ASSERT_FALSE(theirs.file.IsEncrypted());
  ASSERT_NE(ours.file.Table(), nullptr);
  int compared = 0;
  for (int n = 1; n < ours.file.Table()->Count(); ++n) {
    if (ours.file.Table()->Entry(n)->position < 0 || n == ours.file.EncryptNumber()) continue;
    SCOPED_TRACE(n);
    Obj a(ours.file.LoadObject(n));
    Obj b(theirs.file.LoadObject(n));
    EXPECT_EQ(pdftest::Syntax(a.get()), pdftest::Syntax(b.get()));
    if (PdfStream::FromObject(a.get()) != nullptr) {
      EXPECT_EQ(DecodedData(a.get()), DecodedData(b.get()));
    }
    ++compared;
  }
  // (qpdf writes the indirect /Length of the content stream directly.)
  EXPECT_GE(compared, 7);
  // And the strings are those of the document before it was encrypted.
  Doc plain(plain_);
  EXPECT_EQ(TrailerEntry(&ours.file, &kNameInfo), TrailerEntry(&plain.file, &kNameInfo));
  PdfDict* info = PdfObject::ResolveAsDict(ours.file.Trailer()->Get(&kNameInfo));
  ASSERT_NE(info, nullptr);
  PdfString* text = PdfObject::ResolveAsString(info->Get(&kNameTitle));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(pdftest::Show(text->Str()), "Secret (report) \\u{5C} 100%");
}

TEST_P(QpdfEncrypted, ObjectsLoadedBeforeThePasswordAreReadAgain) {
  const Encryption& e = GetParam();
  if (e.user.empty()) GTEST_SKIP() << "opens without a password";
  Doc doc(encrypted_);
  PdfObject* entry = doc.file.Trailer()->Get(&kNameInfo);
  ASSERT_NE(entry, nullptr);
  // Read while locked: nothing deciphered.
  std::string locked = pdftest::Syntax(entry->Resolve());
  ASSERT_TRUE(Authenticate(&doc.file, e.user));
  Doc plain(plain_);
  std::string open = pdftest::Syntax(entry->Resolve());
  EXPECT_NE(locked, open);
  EXPECT_EQ(open, TrailerEntry(&plain.file, &kNameInfo));
}

INSTANTIATE_TEST_SUITE_P(Permissions, QpdfEncrypted, ::testing::ValuesIn(kEncryptions),
                         [](const ::testing::TestParamInfo<Encryption>& info) {
                           return testsupport::IdentifierFrom(info.param.name);
                         });

// ---- hand-built /Encrypt dictionaries ----

const std::uint8_t kPad[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                               0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                               0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

std::string Padded(const std::string& password) {
  std::string p = password.substr(0, 32);
  p.append(reinterpret_cast<const char*>(kPad), 32 - p.size());
  return p;
}

std::string Md5Of(const std::string& data) {
  std::uint8_t out[16];
  Md5::Digest(data.data(), data.size(), out);
  return std::string(reinterpret_cast<char*>(out), 16);
}

std::string Rc4Of(const std::string& key, std::string data) {
  Rc4 rc4(key.data(), key.size());
  rc4.Crypt(data.data(), data.size());
  return data;
}

// /O and /U of revision 2, computed here from the published algorithms.
struct Revision2 {
  std::string o, u;
  Revision2(const std::string& user, const std::string& owner, std::int32_t p,
            const std::string& id) {
    std::string ownerKey = Md5Of(Padded(owner.empty() ? user : owner)).substr(0, 5);
    o = Rc4Of(ownerKey, Padded(user));
    std::string pBytes;
    for (int i = 0; i < 4; ++i)
      pBytes.push_back(static_cast<char>(static_cast<std::uint32_t>(p) >> (8 * i)));
    std::string key = Md5Of(Padded(user) + o + pBytes + id).substr(0, 5);
    u = Rc4Of(key, std::string(reinterpret_cast<const char*>(kPad), 32));
  }
};

const std::string kId = "0123456789abcdef";

// A small encrypted file: the /Encrypt entries and the trailer's /ID given.
std::string EncryptedFile(const std::string& encrypt, const std::string& id, bool direct = false) {
  std::string trailer = "/Root 1 0 R " + id;
  std::vector<std::pair<int, std::string>> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
      {3, "-4"},
  };
  if (direct) {
    trailer += " /Encrypt << " + encrypt + " >>";
  } else {
    objects.push_back({9, "<< " + encrypt + " >>"});
    trailer += " /Encrypt 9 0 R";
  }
  return pdftest::BuildPdf(objects, trailer);
}

TEST(PdfSecurity, HandBuiltDictionaries) {
  Revision2 r2("user", "owner", -4, kId);
  const std::string o = "<" + filtertest::Hex(r2.o) + ">";
  const std::string u = "<" + filtertest::Hex(r2.u) + ">";
  const std::string id = "/ID [<" + filtertest::Hex(kId) + "> <00>]";
  const std::string good = "/Filter /Standard /V 1 /R 2 /O " + o + " /U " + u + " /P -4";
  struct Case {
    const char* name;
    std::string bytes;
    PdfEncryption encryption;
    bool opens;  // with "user" and with "owner"
  } cases[] = {
      {"as qpdf would write it", EncryptedFile(good, id), PdfEncryption::kStandard, true},
      {"a direct /Encrypt dictionary", EncryptedFile(good, id, true), PdfEncryption::kStandard,
       true},
      {"/P by reference",
       EncryptedFile("/Filter /Standard /R 2 /O " + o + " /U " + u + " /P 3 0 R", id),
       PdfEncryption::kStandard, true},
      {"no /V, /R or /Length",
       EncryptedFile("/Filter /Standard /O " + o + " /U " + u + " /P -4", id),
       PdfEncryption::kStandard, true},
      {"/U of 16 bytes",
       EncryptedFile("/Filter /Standard /R 2 /O " + o + " /U <" +
                         filtertest::Hex(r2.u.substr(0, 16)) + "> /P -4",
                     id),
       PdfEncryption::kStandard, false},
      {"/O of 31 bytes",
       EncryptedFile("/Filter /Standard /R 2 /O <" + filtertest::Hex(r2.o.substr(0, 31)) + "> /U " +
                         u + " /P -4",
                     id),
       PdfEncryption::kStandard, false},
      {"/U a name", EncryptedFile("/Filter /Standard /R 2 /O " + o + " /U /U /P -4", id),
       PdfEncryption::kStandard, false},
      {"no /P", EncryptedFile("/Filter /Standard /R 2 /O " + o + " /U " + u, id),
       PdfEncryption::kStandard, false},
      {"another /P", EncryptedFile("/Filter /Standard /R 2 /O " + o + " /U " + u + " /P -8", id),
       PdfEncryption::kStandard, false},
      {"no /Filter", EncryptedFile("/R 2 /O " + o + " /U " + u + " /P -4", id),
       PdfEncryption::kStandard, false},
      {"no /ID", EncryptedFile(good, ""), PdfEncryption::kStandard, false},
      {"an empty /ID", EncryptedFile(good, "/ID []"), PdfEncryption::kStandard, false},
      {"/ID a string", EncryptedFile(good, "/ID <" + filtertest::Hex(kId) + ">"),
       PdfEncryption::kStandard, false},
      {"another /ID", EncryptedFile(good, "/ID [<00> <00>]"), PdfEncryption::kStandard, false},
      {"/Filter /Other", EncryptedFile("/Filter /Other /R 2 /O " + o + " /U " + u + " /P -4", id),
       PdfEncryption::kUnsupported, false},
      {"public-key security", EncryptedFile("/Filter /Adobe.PubSec /SubFilter /adbe.pkcs7.s3", id),
       PdfEncryption::kUnsupported, false},
      {"revision 3",
       EncryptedFile("/Filter /Standard /V 2 /R 3 /Length 40 /O " + o + " /U " + u + " /P -4", id),
       PdfEncryption::kUnsupported, false},
      {"revision 4 with crypt filters",
       EncryptedFile("/Filter /Standard /V 4 /R 4 /O " + o + " /U " + u + " /P -4", id),
       PdfEncryption::kUnsupported, false},
      {"/V 4 whatever /R says",
       EncryptedFile("/Filter /Standard /V 4 /R 2 /O " + o + " /U " + u + " /P -4", id),
       PdfEncryption::kUnsupported, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::u16string& password : {std::u16string(u"user"), std::u16string(u"owner")}) {
      Doc doc(c.bytes);
      ASSERT_NE(doc.file.Trailer(), nullptr);
      EXPECT_EQ(doc.file.Encryption(), c.encryption);
      EXPECT_FALSE(doc.file.IsValid());
      EXPECT_EQ(Authenticate(&doc.file, password), c.opens);
      EXPECT_EQ(doc.file.IsValid(), c.opens);
      if (c.opens) {
        EXPECT_EQ(doc.file.Permissions(), password == u"user" ? 0x7FFFu : 0xFFFFu);
      } else {
        EXPECT_EQ(doc.file.Permissions(), 0u);
        EXPECT_EQ(doc.file.FileKey(), nullptr);
      }
    }
  }
}

TEST(PdfSecurity, ReservedBitsOfPDoNotPassForTheHandlersFlags) {
  // /P -1 sets the two low bits, which the standard reserves; here they
  // would say "a password is needed" of a file that opens without one.
  Revision2 r2("", "owner", -1, kId);
  Doc doc(EncryptedFile("/Filter /Standard /R 2 /O <" + filtertest::Hex(r2.o) + "> /U <" +
                            filtertest::Hex(r2.u) + "> /P -1",
                        "/ID [<" + filtertest::Hex(kId) + ">]"));
  EXPECT_TRUE(doc.file.IsValid());
  EXPECT_EQ(doc.file.Permissions(), 0x7FFEu) << "flag 2 only: an owner password exists";
}

TEST(PdfSecurity, HandBuiltFileOpensInQpdfToo) {
  // The dictionaries above are built by this test's own reading of the
  // algorithms; qpdf confirms that reading.
  if (!testsupport::HaveProgram("qpdf")) GTEST_SKIP() << "qpdf not installed";
  Revision2 r2("user", "owner", -4, kId);
  std::string good = "/Filter /Standard /V 1 /R 2 /O <" + filtertest::Hex(r2.o) + "> /U <" +
                     filtertest::Hex(r2.u) + "> /P -4";
  std::string path = testsupport::ScratchDir("security_hand") + "/file.pdf";
  ASSERT_TRUE(testsupport::WriteFileBytes(
      path, EncryptedFile(good, "/ID [<" + filtertest::Hex(kId) + "> <00>]")));
  for (const char* password : {"user", "owner"}) {
    std::string out;
    EXPECT_EQ(
        testsupport::RunCommand(
            "qpdf --check --password=" + std::string(password) + " " + Quote(path) + " 2>&1", &out),
        0)
        << out;
  }
}

TEST(PdfSecurity, NotEncryptedFilesAllowEverything) {
  Doc doc(pdftest::BuildPdf({{1, "<< /Type /Catalog >>"}}));
  EXPECT_TRUE(doc.file.IsValid());
  EXPECT_FALSE(doc.file.IsEncrypted());
  EXPECT_EQ(doc.file.Encryption(), PdfEncryption::kNone);
  EXPECT_EQ(doc.file.Permissions(), 0xFFFCu);
  EXPECT_EQ(doc.file.FileKey(), nullptr);
  // A password changes nothing.
  EXPECT_FALSE(Authenticate(&doc.file, u"anything"));
  EXPECT_EQ(doc.file.Permissions(), 0xFFFCu);
  // An /Encrypt entry that is not a dictionary does not make the file clear
  // text: the file is damaged (more cases with the hostile documents).
  Doc odd(pdftest::BuildPdf({{1, "<< /Type /Catalog >>"}}, "/Root 1 0 R /Encrypt 5"));
  EXPECT_FALSE(odd.file.IsValid());
  EXPECT_FALSE(odd.file.IsEncrypted());
}

}  // namespace

// Every defined PDFDocEncoding byte decodes to a character that encodes back
// to the same byte; the typographic block decodes away from Latin-1.
TEST(PdfPassword, PdfDocBytesDecodeAndEncodeBack) {
  for (int b = 0; b < 256; ++b) {
    if (b == 0x7F || b == 0x9F || b == 0xAD) continue;  // undefined in the encoding
    char16_t c = PdfDocDecodeByte(static_cast<std::uint8_t>(b));
    std::uint8_t back = 0;
    ASSERT_TRUE(PdfDocEncodeChar(c, &back)) << b;
    EXPECT_EQ(back, b) << b;
  }
  EXPECT_EQ(PdfDocDecodeByte(0x80), u'\u2022');
  EXPECT_EQ(PdfDocDecodeByte(0xA0), u'\u20AC');
  EXPECT_EQ(PdfDocDecodeByte(0x18), u'\u02D8');
  EXPECT_EQ(PdfDocDecodeByte(0xE9), u'\u00E9');
  EXPECT_EQ(PdfDocDecodeByte(0x9F), u'\uFFFD');
}
