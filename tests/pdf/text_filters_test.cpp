#include <gtest/gtest.h>

#include <string>

#include "filter_test_util.h"
#include "pdf/filters/ascii85_decode.h"
#include "pdf/filters/ascii_hex_decode.h"
#include "pdf/filters/run_length_decode.h"

using filtertest::BytesStream;
using filtertest::DrainByChar;
using filtertest::DrainByRead;
using filtertest::FromHex;
using filtertest::Hex;

namespace {

struct TextCase {
  std::string input;
  std::string output;  // hex bytes
};

template <typename Decoder>
void RunTable(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(Hex(c.input));
    {
      BytesStream source(c.input);
      Decoder decoder(&source, nullptr);
      EXPECT_EQ(Hex(DrainByChar(&decoder)), c.output);
      EXPECT_NE(decoder.AtEnd(), 0);
      EXPECT_EQ(decoder.GetChar(), -1);  // stays at the end
    }
    {
      BytesStream source(c.input);
      Decoder decoder(&source, nullptr);
      EXPECT_EQ(Hex(DrainByRead(&decoder, 3)), c.output);
    }
  }
}

}  // namespace

TEST(AsciiHexDecode, DecodesPairsAndEndsAtMarkerOrBadCharacter) {
  RunTable<AsciiHexDecodeStream>({
      {"48656c6C6f>", "48 65 6C 6C 6F"},
      {"7>", "70"},              // a lone last digit counts as if followed by 0
      {"4 8\r\n6 5>", "48 65"},  // white space anywhere
      {"\n4865>", "48 65"},      // leading line feed
      {"4G>", ""},               // bad character: the digit before it is lost
      {"48", "48"},              // no marker: the end of the source ends the data
      {"48 6", "48"},            // a lone digit at the end of the source is dropped
      {">", ""},
      {"", ""},
      {"4\t8 >", "48"},
      {"48\f65>", "48"},     // form feed is not white space here
      {"aBcD>ff", "AB CD"},  // nothing after the marker is read
  });
}

TEST(AsciiHexDecode, MarkerStopsReadingTheSource) {
  BytesStream source("41>42");
  AsciiHexDecodeStream decoder(&source, nullptr);
  EXPECT_EQ(DrainByChar(&decoder), "A");
  EXPECT_EQ(source.Position(), 3u);
}

TEST(AsciiHexDecode, HexDigitHelpers) {
  for (int c = -1; c < 256; ++c) {
    const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    EXPECT_EQ(IsHexDigit(c), digit) << c;
  }
  EXPECT_EQ(HexDigitValue('0'), 0);
  EXPECT_EQ(HexDigitValue('9'), 9);
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('F'), 15);
}

TEST(Ascii85Decode, WorkedExamples) {
  RunTable<Ascii85DecodeStream>({
      {"9jqo^~>", "4D 61 6E 20"},
      {"z~>", "00 00 00 00"},
      {"!!~>", "00"},
      {"!<<~>", "01 00"},  // three digits give two bytes
      {"rr~>", "FF"},
      {"5~>", ""},                 // a single digit yields nothing
      {"9jz", ""},                 // z inside a group ends the data
      {"9jqo^", "4D 61 6E 20"},    // no marker: complete groups still count
      {"9jqo^9j", "4D 61 6E 20"},  // an unfinished group at the end is dropped
      {"9j qo\n^~>", "4D 61 6E 20"},
      {"zz~>", "00 00 00 00 00 00 00 00"},
      {"~>", ""},
      {"", ""},
      {"s8W-!~>", "FF FF FF FF"},
      {"9jqo^~>9jqo^", "4D 61 6E 20"},  // nothing after the marker
  });
}

TEST(Ascii85Decode, LongTextRoundTrip) {
  // "Man is distinguished" and its well-known encoding.
  BytesStream source(
      "9jqo^BlbD-BleB1DJ+*+F(f,q/0JhKF<GL>Cj@.4Gp$d7F!,L7@<6@)/"
      "0JDEF<G%<+EV:2F!,O<DJ+*.@<*K0@<6L(Df-\\0Ec5e;DffZ(EZee.Bl.9pF\"AGXBPCsi+DGm>@3BB/F*&OCAfu2/"
      "AKYi(DIb:@FD,*)+C]U=@3BN#EcYf8ATD3s@q?d$AftVqCh[NqF<G:8+EV:.+Cf>-FD5W8ARlolDIal(DId<j@<?3r@:"
      "F%a+D58'ATD4$Bl@l3De:,-DJs`8ARoFb/0JMK@qB4^F!,R<AKZ&-DfTqBG%G>uD.RTpAKYo'+CT/"
      "5+Cei#DII?(E,9)oF*2M7/c~>");
  Ascii85DecodeStream decoder(&source, nullptr);
  EXPECT_EQ(DrainByRead(&decoder, 100),
            "Man is distinguished, not only by his reason, but by this singular passion from "
            "other animals, which is a lust of the mind, that by a perseverance of delight in "
            "the continued and indefatigable generation of knowledge, exceeds the short "
            "vehemence of any carnal pleasure.");
}

TEST(RunLengthDecode, WorkedExamples) {
  RunTable<RunLengthDecodeStream>({
      {FromHex("02 41 42 43 FE 5A 80"), "41 42 43 5A 5A 5A"},
      {FromHex("80"), ""},
      {FromHex("FF 58"), "58 58"},  // the end of the source ends the data
      {FromHex("00 41 81 07 80"), Hex("A" + std::string(128, '\x07'))},
      {FromHex("02 41 42"), "41 42"},  // a copy run cut short
      {FromHex("FF"), ""},             // a repeat without its byte
      {FromHex("7F") + std::string(128, 'x') + FromHex("80"), Hex(std::string(128, 'x'))},
      {FromHex("01 41 42 80 43"), "41 42"},  // nothing after the end marker
  });
}
