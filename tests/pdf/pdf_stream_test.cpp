// Stream objects read through their filter chain: filters and parameters as
// the dictionary names them, the length-limited view of the file, the RC4
// stream of enciphered objects, restarting, nesting on the one file stream,
// and the faults a damaged or hostile file brings.
#include "pdf/syntax/pdf_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/security/pdf_crypt.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/filters/pdf_filter_chain.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/security/rc4.h"
#include "pdf/security/rc4_decrypt_stream.h"
#include "tests/pdf/filter_test_util.h"
#include "tests/pdf/pdf_test_util.h"

using filtertest::Deflate;
using pdftest::MemoryStream;
using pdftest::Obj;

namespace {

// The first four characters, "BT /", are what the /Length 4 case further down expects, so the
// opening cannot change alone.
const std::string kText =
    "BT /F1 12 Tf 72 712 Td (A line of page content, long enough to compress) Tj ET\n"
    "BT /F1 12 Tf 72 700 Td (and a second line of it, with (nested) parentheses) Tj ET\n";

// ASCII85 with its end marker.
std::string A85(const std::string& data) {
  std::string out;
  // Each group of up to four bytes is read as one big-endian number, with zeros standing in for
  // the bytes a short last group lacks.
  for (std::size_t i = 0; i < data.size(); i += 4) {
    std::size_t n = std::min<std::size_t>(4, data.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      v = (v << 8) | (k < n ? static_cast<unsigned char>(data[i + k]) : 0);
    }
    // The short form 'z' stands for four zero bytes. A short group of zeros has to be written out,
    // or the decoder would give back too many bytes.
    if (n == 4 && v == 0) {
      out += 'z';
      continue;
    }
    char group[5];
    // The division yields the lowest digit first, so the group is filled from its end.
    for (int k = 4; k >= 0; --k) {
      group[k] = static_cast<char>('!' + v % 85);
      v /= 85;
    }
    // A group of n bytes needs n + 1 digits, which is how the decoder knows its length. A lone "a"
    // becomes 97 << 24, whose first two digits are 31 and 14, written "@/".
    out.append(group, n + 1);
  }
  return out + "~>";
}

// ASCIIHex data end at '>', which the shared helper's digits do not have.
std::string Hex(const std::string& data) { return filtertest::Hex(data) + ">"; }

// A stream object's text: the dictionary with /Length (unless told not to)
// and the entries given, the data, the end.
std::string StreamObject(const std::string& entries, const std::string& data,
                         bool withLength = true) {
  std::string dict = "<< ";
  // The length counts the data alone, not the line end before endstream. Cases that test /Length
  // itself pass false and put their own in the entries, so the key is not there twice.
  if (withLength) dict += "/Length " + std::to_string(data.size()) + " ";
  return dict + entries + " >>\nstream\n" + data + "\nendstream";
}

// A file opened from memory.
struct Doc {
  // The file is given the stream's address, so the stream has to be declared first: it is then
  // built before the file and destroyed after it.
  explicit Doc(std::string bytes) : stream(std::move(bytes)), file(&stream, 0) {}
  Obj Load(int n) { return Obj(file.LoadObject(n)); }
  MemoryStream stream;
  PdfFile file;
};

std::unique_ptr<Doc> MakeDoc(std::vector<std::pair<int, std::string>> objects) {
  // Object 1 is the catalog that BuildPdf's default trailer names as /Root, so callers number
  // their own objects from elsewhere, here from 4.
  objects.insert(objects.begin(), {1, "<< /Type /Catalog >>"});
  return std::make_unique<Doc>(pdftest::BuildPdf(objects));
}

// The small odd piece splits the data over many Read calls, so state carried from one call to the
// next is tested too.
std::string ReadByRead(PdfStream* s, std::int32_t piece = 7) {
  return filtertest::DrainByRead(s, piece);
}

std::string ReadByChar(PdfStream* s) { return filtertest::DrainByChar(s); }

// ---- decoding as the dictionary says ----

TEST(PdfStream, DecodesThroughTheFiltersItNames) {
  const std::string deflated = Deflate(kText);
  // Some expected values worked out. Run-length: 2 copies three bytes, 0xFE repeats the next byte
  // 257 - 254 = 3 times and 0x80 ends, giving "abczzz". Predictor: both rows carry tag 2, which
  // adds the row above, so "abc" stays and 1 1 1 turns it into "bcd". Literals holding a zero byte
  // or a long escape are given with their length, since a plain C string would stop early.
  struct Case {
    const char* name;
    std::string object;
    std::string expected;
    std::vector<std::pair<int, std::string>> more;  // objects it refers to
  } cases[] = {
      {"no filter: the raw bytes", StreamObject("", std::string("raw\0bytes\xff", 10)),
       std::string("raw\0bytes\xff", 10)},
      {"/Fl", StreamObject("/Filter /Fl", deflated), kText},
      {"/FlateDecode", StreamObject("/Filter /FlateDecode", deflated), kText},
      {"ASCII85 first, then Flate", StreamObject("/Filter [/A85 /Fl]", A85(deflated)), kText},
      {"full names in an array",
       StreamObject("/Filter [/ASCIIHexDecode /FlateDecode]", Hex(deflated)), kText},
      {"/F when there is no /Filter", StreamObject("/F /AHx", "48656C6C6F>"), "Hello"},
      {"/Filter wins over /F", StreamObject("/Filter /AHx /F /A85", "48656C6C6F>"), "Hello"},
      {"an empty filter list", StreamObject("/Filter []", "as is"), "as is"},
      {"the filter name by reference",
       StreamObject("/Filter 9 0 R", "48656C6C6F>"),
       "Hello",
       {{9, "/AHx"}}},
      {"the filter list by reference",
       StreamObject("/Filter 9 0 R", Hex(deflated)),
       kText,
       {{9, "[/AHx 10 0 R]"}, {10, "/Fl"}}},
      {"run-length",
       StreamObject("/Filter /RL", std::string("\x02"
                                               "abc"
                                               "\xfe"
                                               "z"
                                               "\x80",
                                               7)),
       "abczzz"},
      {"/DecodeParms null", StreamObject("/Filter /Fl /DecodeParms null", deflated), kText},
      {"a Flate PNG predictor through /DP",
       StreamObject("/Filter /Fl /DP << /Predictor 12 /Columns 3 >>",
                    Deflate(std::string("\x02"
                                        "abc"
                                        "\x02"
                                        "\x01\x01\x01",
                                        8))),
       "abcbcd"},
      {"/Length by reference", StreamObject("/Length 9 0 R", "12345", false), "12345", {{9, "5"}}},
      {"a real /Length counts its integer part", StreamObject("/Length 3.9", "abcdef", false),
       "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stream under test is object 4 in every case, so the objects it refers to take other
    // numbers, 9 and 10.
    std::vector<std::pair<int, std::string>> objects = {{4, c.object}};
    objects.insert(objects.end(), c.more.begin(), c.more.end());
    auto doc = MakeDoc(objects);
    Obj o = doc->Load(4);
    PdfStream* s = PdfStream::FromObject(o.get());
    ASSERT_NE(s, nullptr);
    // Open answers -1 for success and 0 for failure, so a plain test for non-zero would also do,
    // but one for a positive value would not.
    ASSERT_EQ(s->Open(), -1);
    EXPECT_EQ(ReadByRead(s), c.expected);
    EXPECT_EQ(s->GetChar(), -1) << "the data end";
    // Again through GetChar: every Open decodes from the start.
    ASSERT_EQ(s->Open(), -1);
    EXPECT_EQ(ReadByChar(s), c.expected);
    s->Close();
  }
}

TEST(PdfStream, RefusesWhatItCannotDecode) {
  std::string many = "/Filter [";
  // The loop runs up to and including kMaxFilters, which makes the list exactly one name too long.
  for (int i = 0; i <= PdfFilterChain::kMaxFilters; ++i) many += "/AHx ";
  many += "]";
  // A list far past the limit has to be refused in the same quiet way as one that is over by a
  // single name.
  std::string hostile = "/Filter [";
  for (int i = 0; i < 100000; ++i) hostile += "/Fl ";
  hostile += "]";
  // A /Filter that is there but null, or that refers to a missing object, is a failure, while a
  // dictionary without the key gives the raw bytes. For /DecodeParms it is different: null counts
  // as none, and only a wrong type is refused.
  struct Case {
    const char* name;
    std::string entries;
  } cases[] = {
      {"/Crypt", "/Filter /Crypt"},
      {"JBIG2", "/Filter /JBIG2Decode"},
      {"JPX", "/Filter [/FlateDecode /JPXDecode]"},
      {"a number in the list", "/Filter [/FlateDecode 5]"},
      {"a number", "/Filter 5"},
      {"null", "/Filter null"},
      {"a missing object", "/Filter 77 0 R"},
      {"/DecodeParms of the wrong type", "/Filter /Fl /DecodeParms 5"},
      {"/DP of the wrong type", "/Filter /Fl /DP (x)"},
      {"more filters than the chain takes", many},
      {"a hundred thousand filters", hostile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = MakeDoc({{4, StreamObject(c.entries, Deflate(kText))}});
    Obj o = doc->Load(4);
    PdfStream* s = PdfStream::FromObject(o.get());
    ASSERT_NE(s, nullptr);
    // Loading has moved the file, so it is put at a position of the test's own choosing. Any move
    // that the failed Open leaves behind then shows in Tell.
    doc->stream.Seek(3);
    std::uint32_t refs = s->RefCount();
    EXPECT_EQ(s->Open(), 0);
    EXPECT_EQ(s->RefCount(), refs) << "a failed Open takes no reference";
    EXPECT_EQ(doc->stream.Tell(), 3u) << "the file position is kept";
    EXPECT_FALSE(s->HasData());
    // The readers need no check of their own after a failed Open: GetChar reports the end and Read
    // gives no bytes.
    EXPECT_EQ(s->GetChar(), -1);
    char buffer[8];
    EXPECT_EQ(s->Read(buffer, 8), 0);
    // Every later Open fails at once.
    EXPECT_EQ(s->Open(), 0);
  }
}

// ---- decode parameters ----

TEST(PdfStream, EveryDecoderGetsItsOwnParameters) {
  // The two decoders are looked at separately, because parameters handed to the wrong one would
  // otherwise go unseen. The default -99 is a value that no case stores, so it can only mean that
  // /K is absent.
  struct Case {
    const char* name;
    std::string entries;
    // /K of the CCITT decoder (the second), -99 when its map lacks it; and
    // whether the first decoder got an empty map (false: /Columns 8).
    int k;
    bool firstEmpty;
    bool params;  // false: no decoder got a map
  } cases[] = {
      {"[null << /K -1 >>]", "/Filter [/AHx /CCF] /DecodeParms [null << /K -1 >>]", -1, true, true},
      {"a dictionary goes to the first filter only",
       "/Filter [/AHx /CCF] /DecodeParms << /Columns 8 >>", -99, false, true},
      {"a list shorter than the filters", "/Filter [/AHx /CCF] /DP [<< /Columns 8 >>]", -99, false,
       true},
      {"a dictionary by reference", "/Filter [/AHx /CCF] /DecodeParms [null 9 0 R]", 4, true, true},
      {"no parameters at all", "/Filter [/AHx /CCF]", -99, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Object 9 is in every file, though only the case with a reference uses it. The data "00>" are
    // never read, since the test looks at the set-up and not at the output.
    auto doc = MakeDoc({{4, StreamObject(c.entries, "00>")}, {9, "<< /K 4 >>"}});
    Obj o = doc->Load(4);
    PdfStream* s = PdfStream::FromObject(o.get());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Open(), -1);
    // The chain is asked for between Open and Close, while the stream has its decoders set up.
    PdfFilterChain* chain = s->FilterChain();
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->DecoderCount(), 2);
    FilterParamMap* first = chain->Decoder(0)->Params();
    FilterParamMap* second = chain->Decoder(1)->Params();
    // Without a parameter key the decoders have no map at all. Once the key is there both get one,
    // empty where the list has null or is too short, so code using Params() must allow for null as
    // well as for an empty map.
    if (!c.params) {
      EXPECT_EQ(first, nullptr);
      EXPECT_EQ(second, nullptr);
    } else {
      ASSERT_NE(first, nullptr);
      ASSERT_NE(second, nullptr);
      EXPECT_EQ(first->Count() == 0, c.firstEmpty);
      if (!c.firstEmpty) {
        EXPECT_EQ(first->Lookup(u"/Columns", 0), 8);
      }
      EXPECT_EQ(second->Lookup(u"/K", -99), c.k);
    }
    s->Close();
  }
}

TEST(PdfFilterChain, ParameterMapsTakeNumbersAndBooleans) {
  // Five of the nine entries are numbers or booleans and are kept; the name, string, array and
  // dictionary are left out without failing the rest. Reals lose their fraction towards zero, so
  // -3.7 becomes -3 and not -4.
  Obj dict = pdftest::ParseDocument(
      "<< /K -1 /Columns 17.9 /Rows -3.7 /BlackIs1 true /EncodedByteAlign false "
      "/Name /X /Text (t) /Array [1] /Dict << /A 1 >> >>");
  ASSERT_NE(dict, nullptr);
  std::unique_ptr<FilterParamMap> map(
      PdfFilterChain::MakeParamMap(static_cast<PdfDict*>(dict.get())));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Count(), 5);
  EXPECT_EQ(map->Lookup(u"/K", 0), -1);
  EXPECT_EQ(map->Lookup(u"/Columns", 0), 17);
  EXPECT_EQ(map->Lookup(u"/Rows", 0), -3);
  EXPECT_EQ(map->Lookup(u"/BlackIs1", 0), 1);
  // The default 9 differs from the stored 0, so the answer proves that false was put in the map
  // and not merely left out.
  EXPECT_EQ(map->Lookup(u"/EncodedByteAlign", 9), 0);
  EXPECT_FALSE(map->Has(u"/Name"));
  // No dictionary gives an empty map, not null, so a decoder's place in the list can still be
  // filled.
  std::unique_ptr<FilterParamMap> none(PdfFilterChain::MakeParamMap(nullptr));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Count(), 0);
}

TEST(PdfFilterChain, WithoutAStreamItIsNotValid) {
  // A chain built on nulls stays unusable: Open fails even when it is then handed a good stream.
  PdfFilterChain chain(nullptr, 0, nullptr);
  EXPECT_FALSE(chain.IsValid());
  MemoryStream data("abc");
  EXPECT_EQ(chain.Open(&data), 0);
}

// ---- /Length faults ----

TEST(PdfStream, AWrongLengthEndsCleanlyAtTheEndOfTheFile) {
  // A length that is missing, unusable or too large lets the data run on to the end of the file,
  // past endstream and the cross-reference table. Zero is a proper length and gives no data. In
  // the case of the self-reference, 4 is the number of the stream object being read.
  struct Case {
    const char* name;
    std::string entries;
    bool restOfFile;  // the data run to the end of the file
    std::string expected;
  } cases[] = {
      {"missing", "", true, ""},
      {"negative", "/Length -5", true, ""},
      {"minus one", "/Length -1", true, ""},
      {"larger than the file", "/Length 999999", true, ""},
      {"the largest number", "/Length 2147483647", true, ""},
      {"not a number", "/Length (5)", true, ""},
      {"a reference to nothing", "/Length 66 0 R", true, ""},
      {"a reference to the stream itself", "/Length 4 0 R", true, ""},
      {"zero", "/Length 0", false, ""},
      {"shorter than the data", "/Length 4", false, "BT /"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is built here and not through MakeDoc because its bytes are needed again below to
    // cut out the expected data.
    std::string bytes = pdftest::BuildPdf(
        {{1, "<< /Type /Catalog >>"}, {4, StreamObject(c.entries, kText, false)}});
    Doc doc(bytes);
    Obj o = doc.Load(4);
    PdfStream* s = PdfStream::FromObject(o.get());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Open(), -1);
    // Where the data begin is known only once the object has been loaded, so the expected rest of
    // the file cannot stand in the table.
    std::string expected = c.restOfFile ? bytes.substr(s->DataOffset()) : c.expected;
    // The view stops where the file does, and says so.
    EXPECT_EQ(s->Size(), expected.size());
    EXPECT_EQ(ReadByRead(s, 100), expected);
    s->Close();
  }
}

// ---- restarting, positions and push-back ----

TEST(PdfStream, OpenAgainStartsOverAndCloseRestoresThePosition) {
  auto doc = MakeDoc({{4, StreamObject("/Filter /Fl", Deflate(kText))}});
  Obj o = doc->Load(4);
  PdfStream* s = PdfStream::FromObject(o.get());
  ASSERT_NE(s, nullptr);
  // This is the position the final Close has to bring back. It is set after loading, which moves
  // the file itself.
  doc->stream.Seek(11);
  std::uint32_t refs = s->RefCount();
  ASSERT_EQ(s->Open(), -1);
  EXPECT_TRUE(s->IsOpen());
  EXPECT_EQ(s->RefCount(), refs + 1) << "an open stream holds itself";
  // Six zeroed bytes for a read of five leave a terminator, so the buffer can be compared as a
  // string.
  char first[6] = {};
  ASSERT_EQ(s->Read(first, 5), 5);
  EXPECT_EQ(std::string(first), kText.substr(0, 5));
  ASSERT_EQ(s->Rewind(), -1);  // Rewind is Open
  EXPECT_EQ(s->RefCount(), refs + 1) << "a restart takes no second reference";
  char again[6] = {};
  ASSERT_EQ(s->Read(again, 5), 5);
  EXPECT_EQ(std::string(again), kText.substr(0, 5));
  s->Close();
  EXPECT_FALSE(s->IsOpen());
  EXPECT_EQ(s->RefCount(), refs);
  // Rewind ran while the file stood somewhere inside the data. Had it saved the position anew,
  // Close would end up there and not at 11.
  EXPECT_EQ(doc->stream.Tell(), 11u) << "back where the first Open found the file";
  EXPECT_EQ(s->GetChar(), -1) << "nothing after Close";
  EXPECT_EQ(s->Read(again, 5), 0);
  s->Close();  // a second Close does nothing
  EXPECT_EQ(s->RefCount(), refs);
}

TEST(PdfStream, ReadAfterUngetCharCountsThePushedBackByte) {
  auto doc = MakeDoc({{4, StreamObject("", "abcdef")}});
  Obj o = doc->Load(4);
  PdfStream* s = PdfStream::FromObject(o.get());
  ASSERT_EQ(s->Open(), -1);
  EXPECT_EQ(s->GetChar(), 'a');
  s->UngetChar('a');
  char buffer[8] = {};
  EXPECT_EQ(s->Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer), "abc");
  // The byte pushed back need not be the one last read. 'Z' is given out once and the data do not
  // move, so the next byte from the file is still 'd'.
  s->UngetChar('Z');
  EXPECT_EQ(s->Read(buffer, 1), 1);
  EXPECT_EQ(buffer[0], 'Z');
  s->UngetChar('Y');
  // Eight are asked for and four come: the pushed-back 'Y' and the remaining "def". The count
  // covers both sources.
  EXPECT_EQ(s->Read(buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "Ydef");
  // Reading without a buffer skips.
  ASSERT_EQ(s->Open(), -1);
  EXPECT_EQ(s->Read(nullptr, 2), 2);
  EXPECT_EQ(s->GetChar(), 'c');
  EXPECT_EQ(s->Read(buffer, 0), 0);
  s->Close();
}

TEST(PdfStream, ASecondReaderOfAnOpenStreamEndsTheFirstOneCleanly) {
  // A form that draws itself, say: the inner Open restarts the stream and its
  // Close closes it; the outer reader then meets the end of the data.
  auto doc = MakeDoc({{4, StreamObject("/Filter /Fl", Deflate(kText))}});
  Obj o = doc->Load(4);
  PdfStream* s = PdfStream::FromObject(o.get());
  doc->stream.Seek(21);
  std::uint32_t refs = s->RefCount();
  ASSERT_EQ(s->Open(), -1);
  char outer[5];
  ASSERT_EQ(s->Read(outer, 5), 5);
  // The restart takes no further reference, so the inner Close gives up the only one and the outer
  // Close must not release again.
  ASSERT_EQ(s->Open(), -1);  // the inner reader
  EXPECT_EQ(ReadByRead(s), kText);
  s->Close();
  EXPECT_EQ(s->GetChar(), -1);
  EXPECT_EQ(s->Read(outer, 5), 0);
  s->Close();  // the outer reader's Close finds it closed
  EXPECT_EQ(s->RefCount(), refs);
  // The inner Open came in the middle of the data, yet the position restored is the one from
  // before the outer Open.
  EXPECT_EQ(doc->stream.Tell(), 21u);
}

TEST(PdfStream, StreamsNestOnTheOneFileStream) {
  std::string other = "Another stream's own content, different from the first one.\n";
  auto doc = MakeDoc({{4, StreamObject("/Filter /Fl", Deflate(kText))},
                      {5, StreamObject("/Filter /AHx", Hex(other))}});
  Obj a = doc->Load(4);
  Obj b = doc->Load(5);
  PdfStream* sa = PdfStream::FromObject(a.get());
  PdfStream* sb = PdfStream::FromObject(b.get());
  ASSERT_EQ(sa->Open(), -1);
  std::string got;
  // Ten bytes are taken first, so that the decoder is part of the way through its data when the
  // other stream moves the file.
  for (int i = 0; i < 10; ++i) got.push_back(static_cast<char>(sa->GetChar()));
  // A second stream (a form inside a page, say) is read in the middle.
  ASSERT_EQ(sb->Open(), -1);
  EXPECT_EQ(ReadByRead(sb), other);
  sb->Close();
  // And an object is loaded in the middle too.
  Obj loaded = doc->Load(1);
  EXPECT_EQ(loaded->Type(), kPdfTypeDict);
  // Both interruptions left the file elsewhere. The first stream has to go on from its own place,
  // or the inflated text would break off or turn to garbage.
  got += ReadByRead(sa);
  EXPECT_EQ(got, kText);
  sa->Close();
}

TEST(PdfStream, AnOpenStreamOutlivesItsLastHolder) {
  auto doc = MakeDoc({{4, StreamObject("/Filter /Fl", Deflate(kText))}});
  // A bare pointer is used here, since an Obj would release the object a second time at the end of
  // the scope.
  PdfObject* o = doc->file.LoadObject(4);
  PdfStream* s = PdfStream::FromObject(o);
  ASSERT_EQ(s->Open(), -1);
  o->Release();  // the reader's own reference goes; the open stream stays
  EXPECT_EQ(ReadByRead(s), kText);
  s->Close();  // the last reference: the object goes (the sanitizers watch)
}

TEST(PdfStream, WithoutAUsableFileStreamItHasNoData) {
  Obj dict = pdftest::ParseDocument("<< /Length 3 >>");
  PdfStream none(*static_cast<PdfDict*>(dict.get()), nullptr, 0, nullptr);
  // The stream is a local variable, so it is marked static before Open and Close change its
  // reference count.
  none.MakeStatic();
  EXPECT_FALSE(none.HasData());
  EXPECT_EQ(none.Open(), 0);
  // A stream that exists but is closed must fail like one that is absent: Open gives 0 and reading
  // reports the end.
  MemoryStream closed("abc");
  closed.Close();
  PdfStream dead(*static_cast<PdfDict*>(dict.get()), &closed, 0, nullptr);
  dead.MakeStatic();
  EXPECT_EQ(dead.Open(), 0);
  EXPECT_EQ(dead.GetChar(), -1);
}

// ---- inline image data ----

TEST(PdfStream, ExactReadStopsRightAfterTheCompressedData) {
  // Inline image data: no /Length; what follows the data belongs to the
  // content stream and must not be consumed.
  std::string deflated = Deflate(kText);
  // The long tail gives buffered reading something to run into; without bytes after the data both
  // modes would stop at the same place.
  std::string after = "\nEI Q\n" + std::string(2000, '%');
  // The value -1 asks for exact reading and 0 for buffered. The decoded text is the same, and only
  // the place where the content stream is left differs.
  for (std::int16_t exact : {std::int16_t{-1}, std::int16_t{0}}) {
    SCOPED_TRACE(exact);
    MemoryStream content(deflated + after);
    Obj dict = pdftest::ParseDocument("<< /Filter /Fl >>");
    PdfStream s(*static_cast<PdfDict*>(dict.get()), &content, exact, nullptr);
    s.MakeStatic();
    ASSERT_EQ(s.Open(), -1);
    EXPECT_EQ(ReadByRead(&s, 64), kText);
    if (exact != 0) {
      EXPECT_EQ(content.Tell(), deflated.size()) << "nothing after the data was taken";
    } else {
      EXPECT_GT(content.Tell(), deflated.size()) << "buffered reading runs ahead";
    }
    s.Close();
    // Close goes back to where Open found the file in both modes. A caller that wants to go on
    // behind the image must therefore take the position before it closes.
    EXPECT_EQ(content.Tell(), 0u);
  }
}

// ---- enciphered streams ----

const std::uint8_t kFileKey[5] = {0x11, 0x22, 0x33, 0x44, 0x55};

// RC4 is its own inverse, so the same call enciphers here what the stream later deciphers. The
// data come by value and are changed in place.
std::string Encipher(std::string data, int number, int generation) {
  std::uint8_t key[16];
  // The key depends on the object's number and generation as well as the file key, so equal data
  // in two objects have different cipher bytes.
  PdfObjectKey(kFileKey, number, generation, key);
  Rc4 rc4(key, kPdfObjectKeyBytes);
  rc4.Crypt(data.data(), data.size());
  return data;
}

TEST(PdfStream, EncipheredDataAreDecipheredBeforeTheFilters) {
  struct Case {
    const char* name;
    std::string entries;
    std::string plain;  // the bytes before enciphering
    std::string expected;
  } cases[] = {
      {"no filter", "", kText, kText},
      {"Flate", "/Filter /Fl", Deflate(kText), kText},
      {"ASCII85 and Flate", "/Filter [/A85 /Fl]", A85(Deflate(kText)), kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs buffered and exact, since the decipher step sits below the filters in both.
    for (std::int16_t exact : {std::int16_t{0}, std::int16_t{-1}}) {
      std::string data = Encipher(c.plain, 12, 3);
      // The end keyword is left in the clear, so a read past /Length would add wrongly deciphered
      // bytes to the unfiltered case.
      MemoryStream file(data + "\nendstream");
      Obj dict = pdftest::ParseDocument("<< /Length " + std::to_string(data.size()) + " " +
                                        c.entries + " >>");
      // The id goes into the key and must match the one given to Encipher. It is set before the
      // stream is built from the dictionary.
      dict->SetId(12, 3, false);
      PdfStream s(*static_cast<PdfDict*>(dict.get()), &file, exact, kFileKey);
      s.MakeStatic();
      EXPECT_TRUE(s.IsEncrypted());
      ASSERT_EQ(s.Open(), -1);
      EXPECT_EQ(ReadByRead(&s, 13), c.expected);
      // Opening again has to restart the RC4 key stream along with the data; going on with the old
      // state would garble the second pass.
      ASSERT_EQ(s.Open(), -1);
      EXPECT_EQ(ReadByChar(&s), c.expected);
      s.Close();
    }
  }
  // Another object's key gives garbage, not a crash.
  std::string data = Encipher(Deflate(kText), 12, 3);
  MemoryStream file(data);
  Obj dict = pdftest::ParseDocument("<< /Filter /Fl >>");
  dict->SetId(13, 3, false);
  PdfStream s(*static_cast<PdfDict*>(dict.get()), &file, 0, kFileKey);
  s.MakeStatic();
  // A wrong key is not noticed by Open, which still succeeds; it shows only in what is read.
  ASSERT_EQ(s.Open(), -1);
  EXPECT_NE(ReadByRead(&s), kText);
  s.Close();
}

TEST(Rc4DecryptStream, KeepsTheKeyStreamInStepAcrossReadsSkipsAndPushBack) {
  std::string plain;
  // The step 7 is odd, so the first 256 bytes take every value once, among them 0 and 255, which
  // must not be mistaken for an end or an error.
  for (int i = 0; i < 300; ++i) plain.push_back(static_cast<char>(i * 7));
  std::uint8_t key[16];
  PdfObjectKey(kFileKey, 5, 0, key);
  std::string cipher = Encipher(plain, 5, 0);
  filtertest::BytesStream source(cipher);
  Rc4DecryptStream rc4(&source, key);
  EXPECT_NE(rc4.Ok(), 0);
  EXPECT_EQ(rc4.Size(), 300u);
  std::string got;
  for (int i = 0; i < 3; ++i) got.push_back(static_cast<char>(rc4.GetChar()));
  int c = rc4.GetChar();
  // The byte pushed back is already deciphered. It must come out again as it is, without using up
  // another key byte.
  rc4.UngetChar(c);
  char buffer[64];
  ASSERT_EQ(rc4.Read(buffer, 10), 10);
  got.append(buffer, 10);
  EXPECT_EQ(rc4.Skip(20), 20);
  // Skipped bytes are filled in from the plain text so that the whole can be compared. Skip has to
  // use up 20 key bytes, or all that follows would be wrong.
  got.append(plain.substr(13, 20));
  // 3 single bytes, 10 read and 20 skipped make 33; the byte that was pushed back counts once.
  EXPECT_EQ(rc4.Tell(), 33u);
  got += filtertest::DrainByRead(&rc4, 64);
  EXPECT_EQ(got, plain);
  EXPECT_EQ(rc4.GetChar(), -1);
  EXPECT_NE(rc4.AtEnd(), 0);
  EXPECT_EQ(rc4.Read(buffer, 4), 0);
  EXPECT_EQ(rc4.Read(nullptr, 4), 0);
  // Unlike PdfStream, this stream cannot start over by itself and answers 0.
  EXPECT_EQ(rc4.Rewind(), 0);

  Rc4DecryptStream none(nullptr, key);
  EXPECT_EQ(none.Ok(), 0);
  EXPECT_EQ(none.GetChar(), -1);
}

}  // namespace
