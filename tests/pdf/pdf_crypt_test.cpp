#include "pdf/security/pdf_crypt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pdf/syntax/pdf_object.h"
#include "pdf/syntax/pdf_tokenizer.h"
#include "pdf/security/rc4.h"
#include "tests/pdf/pdf_test_util.h"

using pdftest::MemoryStream;
using pdftest::Obj;

namespace {

const std::uint8_t kFileKey[5] = {1, 2, 3, 4, 5};

std::string Hex(const std::uint8_t* bytes, int n) {
  std::string out;
  char buf[4];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
    out += buf;
  }
  return out;
}

// The bytes enciphered with object (number, generation)'s key, as units.
std::u16string Encipher(std::vector<std::uint8_t> bytes, int number, int generation) {
  std::uint8_t key[16];
  PdfObjectKey(kFileKey, number, generation, key);
  Rc4 rc4(key, kPdfObjectKeyBytes);
  rc4.Crypt(bytes.data(), bytes.size());
  return std::u16string(bytes.begin(), bytes.end());
}

TEST(PdfCrypt, ObjectKeyIsMd5OfFileKeyNumberAndGeneration) {
  std::uint8_t key[16];
  // Three low bytes of the number and two of the generation, lowest first.
  PdfObjectKey(kFileKey, 0x7F123456, 0x10789, key);
  EXPECT_EQ(Hex(key, 16), "fc7be9949a95abbea3e14c4ed413657f");
}

TEST(PdfCrypt, DecipheredStringsThatBeginWithFeFfAreUtf16) {
  std::u16string c = Encipher({0xFE, 0xFF, 0x00, 0x41}, 7, 0);
  Obj s(PdfDecryptString(c.data(), static_cast<int>(c.size()), false, kFileKey, 7, 0));
  ASSERT_NE(s, nullptr);
  PdfString* str = static_cast<PdfString*>(s.get());
  EXPECT_TRUE(str->IsUtf16());
  EXPECT_EQ(pdftest::Show(*str), "A");

  // An odd last byte is dropped.
  c = Encipher({0xFE, 0xFF, 0x00, 0x41, 0x00}, 7, 0);
  Obj odd(PdfDecryptString(c.data(), static_cast<int>(c.size()), false, kFileKey, 7, 0));
  EXPECT_EQ(pdftest::Show(*static_cast<PdfString*>(odd.get())), "A");

  // Other data: one unit per byte, zeros included; the wrong object key gives
  // other bytes.
  c = Encipher({'a', 0, 'b'}, 9, 1);
  Obj plain(PdfDecryptString(c.data(), static_cast<int>(c.size()), false, kFileKey, 9, 1));
  EXPECT_EQ(pdftest::Show(*static_cast<PdfString*>(plain.get())), "a\\u{0}b");
  Obj wrong(PdfDecryptString(c.data(), static_cast<int>(c.size()), false, kFileKey, 9, 0));
  EXPECT_NE(pdftest::Show(*static_cast<PdfString*>(wrong.get())), "a\\u{0}b");
}

TEST(PdfCrypt, CipherTextTheTokenizerTookForUtf16KeepsItsBytes) {
  // Enciphered data that happen to begin with FE FF were read as UTF-16
  // units; the deciphering sees the same bytes either way.
  const char16_t units[] = {0x1234, 0xABCD};
  const char16_t bytes[] = {0xFE, 0xFF, 0x12, 0x34, 0xAB, 0xCD};
  Obj a(PdfDecryptString(units, 2, true, kFileKey, 3, 0));
  Obj b(PdfDecryptString(bytes, 6, false, kFileKey, 3, 0));
  EXPECT_TRUE(a->Equals(b.get()));
}

TEST(PdfCrypt, StringsWrittenWithAKeyReadBack) {
  struct {
    std::u16string text;
    bool utf16;
  } cases[] = {{u"Hello\n(world)\\", false},
               {u"", false},
               {u"caf\u00e9", false},
               {u"\u263a smile", false},
               {u"AB", true}};
  for (const auto& c : cases) {
    PdfString* s = new PdfString(c.text.data(), static_cast<int>(c.text.size()), c.utf16);
    Obj holder(s);
    s->SetId(12, 3, false);
    std::string written = pdftest::Raw(s->ToSyntax(kFileKey));
    ASSERT_EQ(written.front(), '(');
    for (char ch : written) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "plain ASCII";
    MemoryStream stream(written);
    PdfTokenizer t(&stream);
    ASSERT_EQ(t.NextToken(), kPdfTokenString);
    Obj back(PdfDecryptString(t.Text().Text(), t.Text().CharCount(), t.IsUtf16(), kFileKey, 12, 3));
    back->SetId(12, 3, false);
    EXPECT_TRUE(back->Equals(s)) << written;
  }
}

}  // namespace
