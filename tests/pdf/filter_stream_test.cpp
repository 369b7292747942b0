/*
 * Checks the parts that the decoders share: the parameter map, the defaults of the stream base,
 * string comparison, and the factory that turns a filter name into a decoder. The tests read from
 * in-memory sources and look at results through the public calls. Decoders are chained by passing
 * one as the source of the next, and each is deleted before the stream it reads from. Parameter
 * maps are handed over to the decoder and not deleted by the tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "filter_test_util.h"
#include "pdf/filters/ascii85_decode.h"
#include "pdf/filters/ccitt_fax_decode.h"
#include "pdf/filters/dct_decode.h"
#include "pdf/filters/filter_factory.h"
#include "pdf/filters/filter_stream.h"
#include "pdf/filters/flate_decode.h"
#include "pdf/filters/lzw_decode.h"

using filtertest::BytesStream;
using filtertest::Deflate;
using filtertest::DrainByRead;
using filtertest::Params;

namespace {

String S(const char16_t* text) { return String(text, -1, 0); }

}  // namespace

TEST(FilterParamMap, KeepsItsOwnKeysAndLooksThemUp) {
  FilterParamMap map;
  EXPECT_EQ(map.BucketCount(), 64);
  EXPECT_EQ(map.Step(), 64);
  EXPECT_DOUBLE_EQ(map.LoadFactor(), 0.75);
  {
    String key = S(u"/Columns");
    // Set answers -1 on success, for a new key as well as for one that is already there.
    EXPECT_EQ(map.Set(key, 81), -1);
  }  // the caller's key is gone; the map has its own copy
  EXPECT_EQ(map.Lookup(u"/Columns", 1728), 81);
  EXPECT_TRUE(map.Has(u"/Columns"));
  EXPECT_EQ(map.Set(u"/Columns", 16), -1);  // an existing key takes the new value
  EXPECT_EQ(map.Count(), 1);
  EXPECT_EQ(map.Lookup(u"/Columns", 0), 16);
  // A missing key gives back the caller's fallback, so only Has can tell it from a stored value
  // that equals the fallback.
  EXPECT_EQ(map.Lookup(u"/Rows", -7), -7);
  EXPECT_FALSE(map.Has(u"Columns"));  // keys keep their "/"
  // Many keys: the map grows and finds them all.
  for (int i = 0; i < 200; ++i) {
    String key;
    key.SetInt(i);
    EXPECT_EQ(map.Set(key, i * 3), -1);
  }
  EXPECT_EQ(map.Count(), 201);
  EXPECT_EQ(map.Lookup(u"150", -1), 450);
  EXPECT_EQ(map.Lookup(u"/Columns", 0), 16);
}

TEST(FilterStream, BaseDefaults) {
  // Every decoder: Rewind refuses, Size and Tell are the source's.
  BytesStream source("GhVa~>");
  Ascii85DecodeStream decoder(&source, nullptr);
  EXPECT_EQ(decoder.Rewind(), 0);
  // Size counts the six encoded bytes, not the decoded ones. Tell is still 0 here, so building the
  // decoder has read nothing.
  EXPECT_EQ(decoder.Size(), 6u);
  EXPECT_EQ(decoder.Tell(), 0u);
  decoder.GetChar();
  EXPECT_GT(decoder.Tell(), 0u);
  EXPECT_EQ(decoder.Source(), &source);

  // No source: not ok; the parameters are taken and released all the same.
  Ascii85DecodeStream orphan(nullptr, Params({{u"/K", 1}}));
  EXPECT_EQ(orphan.Ok(), 0);
  EXPECT_EQ(orphan.Params(), nullptr);
  EXPECT_EQ(orphan.GetChar(), -1);

  // Parameters handed over later replace earlier ones.
  BytesStream s2("");
  Ascii85DecodeStream kept(&s2, Params({{u"/A", 1}}));
  ASSERT_NE(kept.Params(), nullptr);
  kept.SetParams(Params({{u"/B", 2}}));
  // The new map replaces the old one and is not merged with it, so /A is back to the fallback.
  EXPECT_EQ(kept.Params()->Lookup(u"/A", 0), 0);
  EXPECT_EQ(kept.Params()->Lookup(u"/B", 0), 2);
}

// Pins the exact results -1, 0 and 1, not just their sign. Z (5A) sorts before a (61), so case is
// not folded. FFFF sorts after a, so units compare as unsigned. 0100 sorts after 00FF, which a
// comparison of low bytes alone would get wrong.
TEST(CompareStrings, OrdersByUnitsThenLength) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int result;
  } cases[] = {
      {u"ab", u"abc", -1}, {u"b", u"abc", 1},    {u"", u"", 0},
      {u"abc", u"abc", 0}, {u"", u"a", -1},      {u"a", u"", 1},
      {u"Z", u"a", -1},    {u"\xFFFF", u"a", 1}, {u"a\x0100", u"a\x00FF", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareStrings(S(c.a), S(c.b)), c.result);
    // Swapping the arguments must turn the sign around, and equal strings stay at 0.
    EXPECT_EQ(CompareStrings(S(c.b), S(c.a)), -c.result);
  }
}

TEST(FilterFactory, NamesFullAndAbbreviated) {
  struct Case {
    const char16_t* name;
    FilterKind kind;
  } cases[] = {
      {u"/ASCIIHexDecode", FilterKind::kAsciiHex},
      {u"/AHx", FilterKind::kAsciiHex},
      {u"/ASCII85Decode", FilterKind::kAscii85},
      {u"/A85", FilterKind::kAscii85},
      {u"/LZWDecode", FilterKind::kLzw},
      {u"/LZW", FilterKind::kLzw},
      {u"/FlateDecode", FilterKind::kFlate},
      {u"/Fl", FilterKind::kFlate},
      {u"/DCTDecode", FilterKind::kDct},
      {u"/DCT", FilterKind::kDct},
      {u"/CCITTFaxDecode", FilterKind::kCcittFax},
      {u"/CCF", FilterKind::kCcittFax},
      {u"/RunLengthDecode", FilterKind::kRunLength},
      {u"/RL", FilterKind::kRunLength},
      {u"FlateDecode", FilterKind::kFlate},
      {u"/Crypt", FilterKind::kUnknown},
      {u"/JBIG2Decode", FilterKind::kUnknown},
      {u"/JPXDecode", FilterKind::kUnknown},
      {u"/flatedecode", FilterKind::kUnknown},
      {u"/FlateDecodeX", FilterKind::kUnknown},
      {u"/Flat", FilterKind::kUnknown},
      {u"/", FilterKind::kUnknown},
      {u"", FilterKind::kUnknown},
  };
  // Names match as a whole and with their case, so a prefix, a suffix or lower case gives
  // kUnknown. The leading slash may be missing, as in FlateDecode.
  for (const Case& c : cases) {
    EXPECT_EQ(FindFilterKind(S(c.name)), c.kind);
  }
  BytesStream source("x");
  // An unknown name gives null instead of a decoder. The test keeps no pointer to the map it
  // passes in.
  EXPECT_EQ(CreateFilterDecoder(S(u"/Crypt"), &source, Params({{u"/K", 1}}), 0), nullptr);
}

TEST(FilterFactory, BuildsChainsThatDecode) {
  // /Filter [/A85 /Fl]: ASCII85 undone first, then Flate.
  const std::string text = "stream data through two filters, twice: stream data through two";
  const std::string z = Deflate(text);
  // ASCII85 of the compressed bytes.
  std::string a85;
  // Each 4 bytes become one big-endian number and then five base-85 digits. A short last group is
  // filled with zeros and keeps n + 1 digits: a lone A is 0x41000000, whose first digits 20 and 75
  // give 5l.
  for (std::size_t i = 0; i < z.size(); i += 4) {
    std::uint32_t v = 0;
    const std::size_t n = std::min<std::size_t>(4, z.size() - i);
    for (std::size_t k = 0; k < 4; ++k)
      v = (v << 8) | (k < n ? static_cast<unsigned char>(z[i + k]) : 0);
    char group[5];
    // The remainder yields the lowest digit first, so the group is filled from its end.
    for (int k = 4; k >= 0; --k) {
      group[k] = static_cast<char>('!' + v % 85);
      v /= 85;
    }
    a85.append(group, n + 1);
  }
  a85 += "~>";
  BytesStream source(a85);
  FilterStream* first = CreateFilterDecoder(S(u"/A85"), &source, nullptr, 0);
  ASSERT_NE(first, nullptr);
  FilterStream* second = CreateFilterDecoder(S(u"/Fl"), first, new FilterParamMap(), 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(DrainByRead(second, 10), text);
  // The second decoder reads from the first and does not own it, so both are deleted, the reader
  // first.
  delete second;
  delete first;

  // Parameters reach the decoder that reads them; the exact-read flag reaches
  // Flate and DCT.
  BytesStream s2("");
  FilterStream* ccitt =
      CreateFilterDecoder(S(u"/CCITTFaxDecode"), &s2, Params({{u"/K", -1}, {u"/Columns", 81}}), 0);
  ASSERT_NE(ccitt, nullptr);
  // The casts are unchecked and rely on the factory having built exactly this class for the name.
  EXPECT_EQ(static_cast<CcittFaxDecodeStream*>(ccitt)->K(), -1);
  EXPECT_EQ(static_cast<CcittFaxDecodeStream*>(ccitt)->Columns(), 81);
  delete ccitt;
  BytesStream s3(z);
  FilterStream* flate = CreateFilterDecoder(S(u"/FlateDecode"), &s3, nullptr, -1);
  // With the flag at -1 the input buffer holds a single byte, so the decoder fetches no more of
  // its source than it needs.
  EXPECT_EQ(static_cast<FlateDecodeStream*>(flate)->BufferSize(), 1);
  delete flate;
  BytesStream s4(std::string("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 9));
  FilterStream* lzw = CreateFilterDecoder(S(u"/LZW"), &s4, Params({{u"/EarlyChange", 0}}), 0);
  EXPECT_FALSE(static_cast<LzwDecodeStream*>(lzw)->EarlyChange());
  delete lzw;
  BytesStream s5("not a jpeg");
  FilterStream* dct = CreateFilterDecoder(S(u"/DCT"), &s5, nullptr, 0);
  ASSERT_NE(dct, nullptr);
  // Data that are no JPEG still give a decoder. A non-null result therefore does not prove good
  // data; Failed and an immediate end tell.
  EXPECT_TRUE(static_cast<DctDecodeStream*>(dct)->Failed());
  EXPECT_EQ(dct->GetChar(), -1);
  delete dct;
}
