// PDF font dictionaries, descriptors and font files as the document parser
// types them, and the requests the "PDF" handlers make of them, on small files
// built in memory.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fonts/encoding/differences_list.h"
#include "fonts/font_names.h"
#include "fonts/font_renderer.h"
#include "fonts/font_request.h"
#include "fonts/manager/font_source_handlers.h"
#include "fonts/pdf/pdf_font_dict.h"
#include "foundation/warnings.h"
#include "pdf/document/pdf_document.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_stream.h"
#include "pdf/syntax/pdf_typed.h"
#include "tests/fonts/font_oracle.h"
#include "tests/pdf/pdf_test_util.h"

namespace {

using fontoracle::Text;
using Objects = std::vector<std::pair<int, std::string>>;

// A PDF built in memory and opened. The file holds a pointer to the stream and the document one to
// the file, so the members must stay declared in this order: they are built from first to last and
// destroyed in reverse.
struct Opened {
  explicit Opened(const Objects& objects)
      : stream(pdftest::BuildPdf(objects, "")), file(&stream, 0), document(&file) {}

  // Object n with a reference of the caller's.
  Ref<PdfObject> Load(int n) { return Ref<PdfObject>(file.LoadObject(n)); }
  // Null when the load gave nothing or the parser typed the object as something else, which lets a
  // test assert on it before use. The pointer is borrowed: it is good only while the caller keeps
  // its Ref.
  PdfFontDict* Font(const Ref<PdfObject>& o) {
    return o && o->Kind() == kPdfKindFontDict ? static_cast<PdfFontDict*>(o.get()) : nullptr;
  }

  pdftest::MemoryStream stream;
  PdfFile file;
  PdfDocument document;
};

// The text of a stream object. /Length counts the data alone, not the line break before endstream:
// "type1" gives /Length 5.
std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// A descriptor with its usual numbers present, so that a test adds only the entries it is about.
// /Flags 32 brings no style suffix into a request's name: the last test gets plain "sub+times"
// with it.
std::string Descriptor(const std::string& extra) {
  return "<< /Type /FontDescriptor /FontName /F /Ascent 700 /CapHeight 650 /Descent -200 "
         "/Flags 32 /ItalicAngle 0 /StemV 80 " +
         extra + " >>";
}

// The request a handler makes of a font dictionary, with its key.
struct Made {
  Ref<FontRequest> request;
  String key;
};

// Runs one handler on a font dictionary. The key starts with other text, so a handler that
// appended to it, or left it alone, would fail the key comparisons. The reset takes over the
// reference that the handler returns.
Made Request(FontSourceHandler handler, PdfFontDict* font) {
  Made made;
  made.key.AssignWStr(u"old text");
  made.request.reset(handler(FontDescription(FontDescriptionKind::kPdfFontDict, font), made.key));
  return made;
}

// Null for a missing request as well as for one of another kind, so a single ASSERT_NE covers
// both. The result is borrowed from m.
Type1FontRequest* AsType1(const Made& m) {
  return m.request && m.request->Kind() == FontRequest::kType1
             ? static_cast<Type1FontRequest*>(m.request.get())
             : nullptr;
}

TrueTypeFontRequest* AsTrueType(const Made& m) {
  return m.request && m.request->Kind() == FontRequest::kTrueType
             ? static_cast<TrueTypeFontRequest*>(m.request.get())
             : nullptr;
}

// Writes a list as code, name and a space for each entry, as in "65/bullet 66/A.sc ". A missing
// list gives "none", which keeps it apart from a list that is there but empty, which gives "".
std::string Differences(const DifferencesList* list) {
  if (list == nullptr) return "none";
  std::string out;
  for (int i = 0; i < list->Count(); ++i) {
    out += std::to_string(list->CodeAt(i)) + Text(list->NameAt(i)) + " ";
  }
  return out;
}

// /Subtype has to be a name that is known: /OpenType and the string (Type1) both leave a plain
// dictionary. The engine name "blah" belongs to the subtypes that have no engine of their own, and
// RequestFont then has to fall back on the registered ones.
TEST(PdfFontDict, ClassByTheSubtype) {
  struct Case {
    const char* subtype;
    int code;            // -1: stays a plain dictionary
    const char* prefix;  // FontTypePrefix
    const char* engine;
  };
  const Case cases[] = {
      {"/Type0", kPdfFontType0, "PDF_T0: ", "blah"},
      {"/Type1", kPdfFontType1, "PDF_T1: ", "Type1"},
      {"/TrueType", kPdfFontTrueType, "PDF_TT: ", "TrueType"},
      {"/Type3", kPdfFontType3, "PDF_T3: ", "Type3"},
      {"/MMType1", kPdfFontMMType1, "PDF_MMT1: ", "blah"},
      {"/CIDFontType0", kPdfFontCIDType0, "PDF_CID0: ", "blah"},
      {"/CIDFontType2", kPdfFontCIDType2, "PDF_CID2: ", "blah"},
      {"/OpenType", -1, "", ""},
      {"(Type1)", -1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subtype);
    Opened d({{1, std::string("<< /Type /Font /Subtype ") + c.subtype + " /BaseFont /Helv >>"}});
    Ref<PdfObject> o = d.Load(1);
    PdfFontDict* font = d.Font(o);
    // Font also gives null for an object that did not load, so the type check is needed to show
    // that the dictionary is still there, just not as a font.
    if (c.code < 0) {
      EXPECT_EQ(font, nullptr);
      EXPECT_EQ(o->Type(), kPdfTypeDict);
      continue;
    }
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->FontTypeCode(), c.code);
    // The key holds text beforehand and only the prefix is expected afterwards: FontTypePrefix
    // replaces the content and does not append.
    String key(u"kept", -1, 0);
    FontTypePrefix(*font, key);
    EXPECT_EQ(Text(key), c.prefix);
    EXPECT_EQ(Text(font->EngineName()), c.engine);
    EXPECT_EQ(font->GetId().number, 1);
  }
}

// Widths are kept in the order read, without their codes, so a skipped entry shifts those after
// it. In the second row 2 0 R resolves to 600 and (x) drops out, which leaves 100, 600, 300, -4.
// Missing or wrongly typed bounds become 0 and 255 without a warning.
TEST(PdfFontDict, WidthsAndCharacterBounds) {
  struct Case {
    std::string entries;
    std::vector<int> widths;
    int first, last;
    bool warned;
  };
  // Bounds are held to 0..256, not 0..255: 70000 becomes 256, one past the last code. /FirstChar
  // 300 also becomes 256 and, with the default last of 255, leaves an empty range. Code that loops
  // over the bounds or indexes with them has to allow for both.
  const Case cases[] = {
      {"/FirstChar 32 /LastChar 34 /Widths [250 500 750]", {250, 500, 750}, 32, 34, false},
      // A reference to a number counts; a string is skipped and the rest moves
      // down; reals are truncated toward zero.
      {"/Widths [100 2 0 R (x) 300.9 -4.5]", {100, 600, 300, -4}, 0, 255, false},
      {"/FirstChar (a) /LastChar /b", {}, 0, 255, false},
      // Bounds outside the 256 codes are held to them.
      {"/FirstChar -5 /LastChar 70000 /Widths [1]", {1}, 0, 256, true},
      {"/FirstChar 300 /Widths [1]", {1}, 256, 255, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    // Has to exist before the object is loaded, because the warnings are raised while the
    // dictionary is being read.
    WarningCollector warnings;
    Opened d({{1, "<< /Type /Font /Subtype /Type1 " + c.entries + " >>"}, {2, "600"}});
    Ref<PdfObject> o = d.Load(1);
    PdfFontDict* font = d.Font(o);
    ASSERT_NE(font, nullptr);
    std::vector<int> widths;
    for (int i = 0; i < font->Widths().Count(); ++i) widths.push_back(font->Widths()[i]);
    EXPECT_EQ(widths, c.widths);
    EXPECT_EQ(font->FirstChar(), c.first);
    EXPECT_EQ(font->LastChar(), c.last);
    EXPECT_EQ(warnings.Has(WarningCode::kFontDictDamaged), c.warned);
  }
}

// Two decisions are tested together: which key is used, and what kind its stream has. /FontFile
// wins over a /FontFile2 written before it, so the order in the dictionary does not matter. A
// /Subtype on the stream overrides the key: Type1C under /FontFile is Type1C, while without a
// /Subtype the key gives the kind, and /FontFile3 alone gives none.
TEST(PdfFontDescriptor, FontFileSelection) {
  struct Case {
    Objects files;  // objects 3 and 4
    std::string keys;
    int kind;
  };
  const Case cases[] = {
      {{{3, Stream("", "type1")}}, "/FontFile 3 0 R", kFontFileType1},
      {{{3, Stream("", "tt")}}, "/FontFile2 3 0 R", kFontFileTrueType},
      {{{3, Stream("/Subtype /Type1C", "cff")}}, "/FontFile3 3 0 R", kFontFileType1C},
      {{{3, Stream("/Subtype /CIDFontType0C", "cid")}}, "/FontFile3 3 0 R", kFontFileCIDType0C},
      {{{3, Stream("/Subtype /OpenType", "otf")}}, "/FontFile3 3 0 R", kFontFileNone},
      {{{3, Stream("", "x")}}, "/FontFile3 3 0 R", kFontFileNone},
      // The stream's own /Subtype decides first.
      {{{3, Stream("/Subtype /Type1C", "cff")}}, "/FontFile 3 0 R", kFontFileType1C},
      // Both: /FontFile is used.
      {{{3, Stream("", "t1")}, {4, Stream("", "tt")}},
       "/FontFile2 4 0 R /FontFile 3 0 R",
       kFontFileType1},
      // The first key that resolves to a stream decides, even to none.
      {{{3, Stream("/Subtype /OpenType", "otf")}, {4, Stream("", "tt")}},
       "/FontFile3 3 0 R /FontFile2 4 0 R",
       kFontFileTrueType},
      {{{3, "(not a stream)"}}, "/FontFile 3 0 R", kFontFileNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Objects objects = {{1, "<< /Type /Font /Subtype /Type1 /FontDescriptor 2 0 R >>"},
                       {2, Descriptor(c.keys)}};
    // Objects 1 and 2 are the font and its descriptor in each case, so the files of a case have to
    // be numbered from 3.
    for (const auto& f : c.files) objects.push_back(f);
    Opened d(objects);
    Ref<PdfObject> o = d.Load(1);
    PdfFontDict* font = d.Font(o);
    ASSERT_NE(font, nullptr);
    PdfFontDescriptor* descriptor = font->Descriptor();
    ASSERT_NE(descriptor, nullptr);
    const PdfFontFileStream* file = descriptor->FontFile();
    // No stream at all and a stream of no known kind count as the same outcome here.
    EXPECT_EQ(file != nullptr ? file->FileKind() : kFontFileNone, c.kind);
    // The answer is -1 for yes, not 1, so callers should test it against 0.
    EXPECT_EQ(font->HasEmbeddedFont(), c.kind != kFontFileNone ? -1 : 0);
  }
}

// The full descriptor shows how each form of number is read: 441.7 is truncated to 441, the
// reference 2 0 R is followed to 12, and the string given for /XHeight counts as 0 without a
// warning.
TEST(PdfFontDescriptor, NumbersAndDefaultsForMissingOnes) {
  WarningCollector none;
  Opened full(
      {{1, Descriptor("/AvgWidth 441.7 /MaxWidth 1000 /XHeight (x) /Leading 2 0 R")}, {2, "12"}});
  Ref<PdfObject> o = full.Load(1);
  ASSERT_EQ(o->Kind(), kPdfKindFontDescriptor);
  auto* d = static_cast<PdfFontDescriptor*>(o.get());
  EXPECT_EQ(d->ascent, 700);
  EXPECT_EQ(d->capHeight, 650);
  EXPECT_EQ(d->descent, -200);
  EXPECT_EQ(d->flags, 32);
  EXPECT_EQ(d->stemV, 80);
  EXPECT_EQ(d->avgWidth, 441);
  EXPECT_EQ(d->maxWidth, 1000);
  EXPECT_EQ(d->xHeight, 0);
  EXPECT_EQ(d->leading, 12);
  EXPECT_TRUE(none.Empty());

  // Without /CapHeight and /StemV (common) the descriptor stays, with its
  // program, and the two numbers are 0.
  WarningCollector warnings;
  Opened partial({{1,
                   "<< /Type /FontDescriptor /Ascent 700 /Descent -200 /Flags 4 "
                   "/ItalicAngle 0 /FontFile 2 0 R >>"},
                  {2, Stream("", "program")}});
  Ref<PdfObject> p = partial.Load(1);
  ASSERT_EQ(p->Kind(), kPdfKindFontDescriptor);
  auto* pd = static_cast<PdfFontDescriptor*>(p.get());
  EXPECT_EQ(pd->capHeight, 0);
  EXPECT_EQ(pd->stemV, 0);
  EXPECT_EQ(pd->flags, 4);
  ASSERT_NE(pd->FontFile(), nullptr);
  EXPECT_EQ(pd->FontFile()->FileKind(), kFontFileType1);
  EXPECT_EQ(warnings.Count(), 2u);
  EXPECT_TRUE(warnings.Has(WarningCode::kFontDictDamaged));
}

// Metrics out of any glyph space's range are held at its edge when read, with
// a warning: a /Descent of -2^31 is negated into the request without
// overflow. /Flags, a set of bits, is not held.
TEST(PdfFontDescriptor, MetricsOutOfRangeAreHeld) {
  Opened d({{1, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FontDescriptor 2 0 R >>"},
            {2,
             "<< /Type /FontDescriptor /FontName /Arial /Ascent 99999.5 /CapHeight 650 "
             "/Descent -2147483648 /Flags 2147483647 /ItalicAngle -99999 /StemV 80 "
             "/MaxWidth 40000 /AvgWidth -2147483648 /MissingWidth 32767 >>"}});
  // Made after the file is opened and still in time: the numbers are read, and held, when Load
  // types the object.
  WarningCollector warnings;
  Ref<PdfObject> o = d.Load(1);
  PdfFontDict* font = d.Font(o);
  ASSERT_NE(font, nullptr);
  PdfFontDescriptor* descriptor = font->Descriptor();
  ASSERT_NE(descriptor, nullptr);
  // The edges are symmetric, -32767 and 32767, and not those of a 16-bit integer, so a held value
  // can be negated and stay within the range.
  struct Case {
    std::int32_t value;
    std::int32_t want;
  } cases[] = {
      {descriptor->ascent, 32767},       {descriptor->descent, -32767},
      {descriptor->italicAngle, -32767}, {descriptor->maxWidth, 32767},
      {descriptor->avgWidth, -32767},    {descriptor->missingWidth, 32767},
      {descriptor->capHeight, 650},      {descriptor->flags, 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.want);
  // The five are ascent, descent, italic angle, maximum width and average width. /MissingWidth
  // 32767 lies exactly on the edge, so it is not changed and not counted.
  EXPECT_EQ(warnings.Count(), 5u) << "one per held number";
  EXPECT_TRUE(warnings.Has(WarningCode::kFontDictDamaged));
  Made m = Request(MakeTrueTypeRequestFromPdf, font);
  ASSERT_NE(AsTrueType(m), nullptr);
  // Descriptor numbers are thousandths, and the descent changes its sign on the way into the
  // request: -(-32767) / 1000 = 32.767.
  EXPECT_NEAR(AsTrueType(m)->descent, 32.767, 1e-9);
  EXPECT_NEAR(AsTrueType(m)->ascent, 32.767, 1e-9);
}

// A descriptor without its /Type, as some producers write it, still serves
// the font that points to it, with its program.
TEST(PdfFontDescriptor, UntypedDescriptorOfAFont) {
  // Object 4 is a second font whose /FontDescriptor points at the font program, a stream, and not
  // at a dictionary of metrics.
  Opened d({{1, "<< /Type /Font /Subtype /Type1 /BaseFont /N /FontDescriptor 2 0 R >>"},
            {2,
             "<< /Ascent 690 /CapHeight 690 /Descent -209 /ItalicAngle 0 /StemV 140 "
             "/Flags 6 /FontFile 3 0 R >>"},
            {3, Stream("", "program")},
            {4, "<< /Type /Font /Subtype /Type1 /BaseFont /N /FontDescriptor 3 0 R >>"}});
  Ref<PdfObject> o = d.Load(1);
  PdfFontDict* font = d.Font(o);
  ASSERT_NE(font, nullptr);
  PdfFontDescriptor* descriptor = font->Descriptor();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor, font->Descriptor());  // made once
  EXPECT_EQ(descriptor->flags, 6);
  EXPECT_EQ(font->HasEmbeddedFont(), -1);
  Made m = Request(MakeType1RequestFromPdf, font);
  // /Flags 6 is 2 + 4, serif and symbolic, and each adds its suffix to the lower-cased /BaseFont.
  EXPECT_EQ(Text(m.request->name), "n-serif-symbol");
  // A stream is no descriptor.
  Ref<PdfObject> other = d.Load(4);
  EXPECT_EQ(d.Font(other)->Descriptor(), nullptr);
}

// A number sets the running code; each name takes that code and moves it on by one. The string (s)
// is passed over without using a code, so /c is 20 and /d is 21. The reference 2 0 R counts as the
// number 40, which puts /e there. Code 12 follows /b but has no name of its own.
TEST(PdfEncodingDict, GlyphNameAtWalksTheDifferences) {
  Opened d({{1, "<< /Type /Encoding /Differences [10 /a /b 20 /c (s) /d 2 0 R /e] >>"}, {2, "40"}});
  Ref<PdfObject> o = d.Load(1);
  ASSERT_EQ(o->Kind(), kPdfKindEncodingDict);
  auto* e = static_cast<PdfEncodingDict*>(o.get());
  struct Case {
    int code;
    const char* name;
  };
  for (const Case& c : {Case{10, "/a"}, Case{11, "/b"}, Case{20, "/c"}, Case{12, ""},
                        Case{21, "/d"}, Case{40, "/e"}, Case{0, ""}, Case{65535, ""}}) {
    const PdfName* name = e->GlyphNameAt(c.code);
    EXPECT_EQ(name != nullptr ? Text(name->Str()) : "", c.name) << c.code;
  }
}

// ---- requests of the "PDF" handlers ----

TEST(PdfFontRequests, NamesWithStyleSuffixesAndKeys) {
  // Both handlers are run on the same dictionaries, whatever their /Subtype. The key keeps the
  // case of /BaseFont and takes its prefix from the dictionary's subtype, so it is the same for
  // both. The name is lower-cased and gets style suffixes from /Flags, joined with "-" for Type 1
  // and with "," for TrueType.
  Opened d({{1,
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold "
             "/Encoding /WinAnsiEncoding /FontDescriptor 2 0 R >>"},
            {2,
             "<< /Type /FontDescriptor /Ascent 718 /CapHeight 718 /Descent -207 /Flags 66 "
             "/ItalicAngle -12 /StemV 140 /AvgWidth 300 /MaxWidth 1000 >>"},
            {3,
             "<< /Type /Font /Subtype /TrueType /BaseFont /Arial,BoldItalic "
             "/FontDescriptor 4 0 R >>"},
            {4,
             "<< /Type /FontDescriptor /Ascent 905 /CapHeight 716 /Descent -212 "
             "/Flags 196679 /ItalicAngle 0 /StemV 80 >>"},
            {5, "<< /Type /Font /Subtype /Type0 /BaseFont /MSMincho /Encoding /Identity-H >>"},
            {6, "<< /Type /Font /Subtype /Type1 >>"}});
  struct Case {
    int object;
    bool trueType;
    const char* name;
    const char* key;
    const char* encoding;
  };
  // Object 1 has /Flags 66 = 64 + 2, italic and serif, and the suffixes come in a fixed order,
  // serif first. Its "bold" is only part of /BaseFont. With no /Encoding the Type 1 handler leaves
  // the name empty, while the TrueType handler goes by the font's subtype: WinAnsiEncoding for
  // /TrueType, StandartEncoding for /Type1.
  const Case cases[] = {
      {1, false, "helvetica-bold-serif-italic", "PDF_T1: Helvetica-Bold", "WinAnsiEncoding"},
      {1, true, "helvetica-bold,serif,italic", "PDF_T1: Helvetica-Bold", "WinAnsiEncoding"},
      // 196679 = all cap, small cap, italic, symbolic, serif, fixed pitch.
      {3, false, "arial,bolditalic-serif-italic-symbol-all_cap-smallcap-monospace",
       "PDF_TT: Arial,BoldItalic", ""},
      {3, true, "arial,bolditalic,serif,italic,symbol,all_cap,smallcap,monospace",
       "PDF_TT: Arial,BoldItalic", "WinAnsiEncoding"},
      {5, false, "msmincho", "PDF_T0: MSMincho", ""},
      {5, true, "msmincho", "PDF_T0: MSMincho", ""},  // an unknown name: empty
      {6, false, "", "PDF_T1: ", ""},
      {6, true, "", "PDF_T1: ", "StandartEncoding"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.object << (c.trueType ? " TrueType" : " Type1"));
    Ref<PdfObject> o = d.Load(c.object);
    PdfFontDict* font = d.Font(o);
    ASSERT_NE(font, nullptr);
    Made m = Request(c.trueType ? MakeTrueTypeRequestFromPdf : MakeType1RequestFromPdf, font);
    ASSERT_TRUE(m.request);
    EXPECT_EQ(m.request->Kind(), c.trueType ? FontRequest::kTrueType : FontRequest::kType1);
    EXPECT_EQ(Text(m.request->name), c.name);
    EXPECT_EQ(Text(m.key), c.key);
    // Only the chosen branch is evaluated, so the cast that would give null for this kind is not
    // read. The reference stays good as long as m holds the request.
    const String& encoding = c.trueType ? AsTrueType(m)->encodingName : AsType1(m)->encodingName;
    EXPECT_EQ(Text(encoding), c.encoding);
  }
}

// With a descriptor the metrics are its numbers divided by 1000, the descent made positive: -212
// becomes 0.212. Without one the average comes from /Widths, (250 + 500 + 750) / 3 = 500, so 0.5;
// the maximum is 0 and -1 marks an ascent or descent that is not known.
TEST(PdfFontRequests, TrueTypeMetrics) {
  Opened d({{1, "<< /Type /Font /Subtype /TrueType /BaseFont /A /FontDescriptor 2 0 R >>"},
            {2,
             "<< /Type /FontDescriptor /Ascent 905 /CapHeight 716 /Descent -212 /Flags 32 "
             "/ItalicAngle 0 /StemV 80 /AvgWidth 441 /MaxWidth 2000 >>"},
            {3,
             "<< /Type /Font /Subtype /TrueType /BaseFont /B /FirstChar 32 "
             "/Widths [250 500 750] >>"}});
  Ref<PdfObject> a = d.Load(1);
  Made ma = Request(MakeTrueTypeRequestFromPdf, d.Font(a));
  ASSERT_NE(AsTrueType(ma), nullptr);
  EXPECT_DOUBLE_EQ(AsTrueType(ma)->averageWidth, 0.441);
  EXPECT_DOUBLE_EQ(AsTrueType(ma)->maximumWidth, 2.0);
  EXPECT_DOUBLE_EQ(AsTrueType(ma)->ascent, 0.905);
  EXPECT_DOUBLE_EQ(AsTrueType(ma)->descent, 0.212);
  Ref<PdfObject> b = d.Load(3);
  Made mb = Request(MakeTrueTypeRequestFromPdf, d.Font(b));
  ASSERT_NE(AsTrueType(mb), nullptr);
  EXPECT_DOUBLE_EQ(AsTrueType(mb)->averageWidth, 0.5);  // the mean of /Widths
  EXPECT_DOUBLE_EQ(AsTrueType(mb)->maximumWidth, 0.0);
  EXPECT_DOUBLE_EQ(AsTrueType(mb)->ascent, -1.0);
  EXPECT_DOUBLE_EQ(AsTrueType(mb)->descent, -1.0);
}

// Unlike the dictionary's own list, a request's widths are indexed by character code, in
// thousandths, with 256 entries; with no widths the table is empty, not full of zeros.
TEST(PdfFontRequests, WidthsVectorTable) {
  struct Case {
    std::string entries;
    std::vector<std::pair<int, double>> nonZero;  // every other entry of 256 is 0
    int count;
  };
  // From /FirstChar 254 the four widths would go to codes 254 to 257; the last two fall outside
  // and are dropped. 900 is held to 256, so the table has its full size but nothing in it. -3 is
  // held to 0, and the first width goes to code 0 instead of being skipped.
  const Case cases[] = {
      {"/FirstChar 32 /Widths [250 500 750]", {{32, 0.25}, {33, 0.5}, {34, 0.75}}, 256},
      {"", {}, 0},
      {"/Widths []", {}, 0},
      {"/FirstChar 254 /Widths [1000 2000 3000 4000]", {{254, 1.0}, {255, 2.0}}, 256},
      {"/FirstChar 900 /Widths [1000]", {}, 256},
      {"/FirstChar -3 /Widths [1000]", {{0, 1.0}}, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    Opened f({{1, "<< /Type /Font /Subtype /Type1 /BaseFont /X " + c.entries + " >>"}});
    Ref<PdfObject> o = f.Load(1);
    for (FontSourceHandler handler : {MakeType1RequestFromPdf, MakeTrueTypeRequestFromPdf}) {
      Made m = Request(handler, f.Font(o));
      ASSERT_TRUE(m.request);
      const DoubleVector& w = AsType1(m) != nullptr ? AsType1(m)->widths : AsTrueType(m)->widths;
      ASSERT_EQ(w.Count(), c.count);
      std::vector<std::pair<int, double>> nonZero;
      for (int i = 0; i < w.Count(); ++i) {
        // An exact comparison with zero works because entries without a width are plain 0.0, not
        // the result of a calculation.
        if (w[i] != 0.0) nonZero.push_back({i, w[i]});
      }
      EXPECT_EQ(nonZero, c.nonZero);
    }
  }
}

// The font is a /TrueType one in each case, so WinAnsiEncoding is what the TrueType handler falls
// back on when no base encoding is recognised; the Type 1 handler leaves the name empty. Both must
// read the same differences from one dictionary.
TEST(PdfFontRequests, EncodingsAndDifferences) {
  struct Case {
    std::string encoding;  // the /Encoding entry, object 2 when a reference
    std::string object2;
    const char* type1Encoding;
    const char* trueTypeEncoding;
    const char* differences;
  };
  // /StandardEncoding is turned into the requests' own spelling, StandartEncoding, but that
  // spelling in a PDF is not recognised. In these lists a string does use up a code: 5 (x) /b puts
  // /b at 6, while GlyphNameAt passes strings without counting. In the row from -2 the names get
  // -2, -1, 0, then 255, 256, then 300, and just 0 and 255 are kept.
  const Case cases[] = {
      {"/MacRomanEncoding", "", "MacRomanEncoding", "MacRomanEncoding", "none"},
      {"/StandardEncoding", "", "StandartEncoding", "StandartEncoding", "none"},
      {"/StandartEncoding", "", "", "", "none"},
      {"", "", "", "WinAnsiEncoding", "none"},
      {"2 0 R",
       "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding "
       "/Differences [65 /bullet /A.sc 100 /c] >>",
       "WinAnsiEncoding", "WinAnsiEncoding", "65/bullet 66/A.sc 100/c "},
      // Without /BaseEncoding: Type 1 empty, TrueType the font type's default.
      {"2 0 R", "<< /Type /Encoding /Differences [0 /a 5 (x) /b] >>", "", "WinAnsiEncoding",
       "0/a 6/b "},
      // A dictionary without /Type in a font's /Encoding is an encoding.
      {"<< /BaseEncoding /MacRomanEncoding /Differences [32 /space.alt] >>", "", "MacRomanEncoding",
       "MacRomanEncoding", "32/space.alt "},
      // Codes outside 0..255 are dropped, the running code goes on.
      {"<< /Differences [-2 /m2 /m1 /zero 255 /last /over 300 /huge] >>", "", "", "WinAnsiEncoding",
       "0/zero 255/last "},
      {"(WinAnsiEncoding)", "", "", "WinAnsiEncoding", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    Objects objects = {{1, "<< /Type /Font /Subtype /TrueType /BaseFont /F " +
                               (c.encoding.empty() ? "" : "/Encoding " + c.encoding) + " >>"}};
    if (!c.object2.empty()) objects.push_back({2, c.object2});
    Opened d(objects);
    Ref<PdfObject> o = d.Load(1);
    Made t1 = Request(MakeType1RequestFromPdf, d.Font(o));
    Made tt = Request(MakeTrueTypeRequestFromPdf, d.Font(o));
    ASSERT_NE(AsType1(t1), nullptr);
    ASSERT_NE(AsTrueType(tt), nullptr);
    EXPECT_EQ(Text(AsType1(t1)->encodingName), c.type1Encoding);
    EXPECT_EQ(Text(AsTrueType(tt)->encodingName), c.trueTypeEncoding);
    EXPECT_EQ(Differences(AsType1(t1)->differences), c.differences);
    EXPECT_EQ(Differences(AsTrueType(tt)->differences), c.differences);
  }
}

// Each handler takes only programs its engine can read. The Type1C stream goes to the Type 1
// request, marked as compact, and the TrueType stream to the TrueType request. In the crossed
// pairs the request is still made, but without a program, so the engine has to find the font by
// its name.
TEST(PdfFontRequests, EmbeddedProgramsByHandler) {
  Opened d({{1, "<< /Type /Font /Subtype /Type1 /BaseFont /A /FontDescriptor 2 0 R >>"},
            {2, Descriptor("/FontFile3 3 0 R")},
            {3, Stream("/Subtype /Type1C", "compact program")},
            {4, "<< /Type /Font /Subtype /TrueType /BaseFont /B /FontDescriptor 5 0 R >>"},
            {5, Descriptor("/FontFile2 6 0 R")},
            {6, Stream("", "truetype program")}});
  Ref<PdfObject> a = d.Load(1);
  Made t1 = Request(MakeType1RequestFromPdf, d.Font(a));
  EXPECT_NE(AsType1(t1)->embeddedStream, nullptr);
  EXPECT_TRUE(AsType1(t1)->compactProgram);
  EXPECT_TRUE(AsType1(t1)->program.present);
  // "compact program" has 15 bytes; the line break before endstream is not part of the length.
  EXPECT_EQ(AsType1(t1)->program.length, 15u);
  Made tt = Request(MakeTrueTypeRequestFromPdf, d.Font(a));
  EXPECT_EQ(AsTrueType(tt)->embeddedStream, nullptr);  // not a TrueType program
  Ref<PdfObject> b = d.Load(4);
  Made bt = Request(MakeTrueTypeRequestFromPdf, d.Font(b));
  EXPECT_NE(AsTrueType(bt)->embeddedStream, nullptr);
  Made b1 = Request(MakeType1RequestFromPdf, d.Font(b));
  EXPECT_EQ(AsType1(b1)->embeddedStream, nullptr);
}

// The fallback pass hands one description to every engine's handler: a
// handler answers null for a form it does not read.
TEST(PdfFontRequests, HandlersRefuseForeignDescriptions) {
  // The test owns the reference that new gives and hands it back with the Release at its end,
  // after the last handler call that uses the object.
  auto* standard = new StandardFontDescription;
  standard->name.AssignWStr(u"Helvetica");
  Opened d({{1, "<< /Type /Font /Subtype /Type1 /BaseFont /A >>"}});
  Ref<PdfObject> font = d.Load(1);
  // The handlers have to go by the kind, not by whether a pointer is present: two of these carry a
  // standard description, which must not be cast to a font dictionary, and another has the Type 3
  // kind with a null pointer.
  const FontDescription foreign[] = {
      FontDescription(FontDescriptionKind::kStandard, standard),
      FontDescription(FontDescriptionKind::kType3Request, nullptr),
      FontDescription(FontDescriptionKind::kGui, standard),
      FontDescription(),
  };
  for (const FontDescription& description : foreign) {
    // A refusing handler must leave the key as it was, since the same key text may be seen by
    // whoever asks the next handler.
    String key(u"unchanged", -1, 0);
    EXPECT_EQ(MakeType1RequestFromPdf(description, key), nullptr);
    EXPECT_EQ(MakeTrueTypeRequestFromPdf(description, key), nullptr);
    EXPECT_EQ(Text(key), "unchanged");
  }
  // The other direction: the handlers for standard descriptions must refuse a font dictionary.
  String key;
  const FontDescription pdf(FontDescriptionKind::kPdfFontDict, font.get());
  EXPECT_EQ(MakeType1RequestFromStandard(pdf, key), nullptr);
  EXPECT_EQ(MakeTrueTypeRequestFromStandard(pdf, key), nullptr);
  standard->Release();
}

// Two fonts with one /BaseFont but different programs or widths must not
// share a renderer; the same program in two documents does.
TEST(PdfFontRequests, EqualityLooksAtWidthsAndProgramContent) {
  // Builds files that differ only in widths and program, so the name, flags and key give no help
  // in telling two fonts apart.
  auto font = [](const std::string& widths, const std::string& program) {
    return Objects{{1,
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Sub+Times /FirstChar 65 "
                    "/Widths [" +
                        widths + "] /FontDescriptor 2 0 R >>"},
                   {2, Descriptor("/FontFile 3 0 R")},
                   {3, Stream("", program)}};
  };
  struct Case {
    Objects a, b;
    bool type1Equal;
    bool trueTypeEqual;  // a Type 1 program is no TrueType request's program
  };
  // "program two" has the same 11 bytes of length as "program one", so a comparison of lengths
  // would not notice it; "program one!" differs in length too. The TrueType requests leave the
  // Type 1 program out and stay equal until a width changes, 600 to 601.
  const Case cases[] = {
      {font("500 600", "program one"), font("500 600", "program one"), true, true},
      {font("500 600", "program one"), font("500 600", "program two"), false, true},
      {font("500 600", "program one"), font("500 600", "program one!"), false, true},
      {font("500 600", "program one"), font("500 601", "program one"), false, false},
  };
  for (const Case& c : cases) {
    Opened da(c.a), db(c.b);
    Ref<PdfObject> fa = da.Load(1), fb = db.Load(1);
    Made ma = Request(MakeType1RequestFromPdf, da.Font(fa));
    Made mb = Request(MakeType1RequestFromPdf, db.Font(fb));
    ASSERT_TRUE(ma.request && mb.request);
    EXPECT_EQ(ma.request->Equals(*mb.request), c.type1Equal);
    // Equality is asked from both sides, since either request may be the one already in the cache.
    EXPECT_EQ(mb.request->Equals(*ma.request), c.type1Equal);
    Made ta = Request(MakeTrueTypeRequestFromPdf, da.Font(fa));
    Made tb = Request(MakeTrueTypeRequestFromPdf, db.Font(fb));
    EXPECT_EQ(ta.request->Equals(*tb.request), c.trueTypeEqual);
    EXPECT_FALSE(ta.request->Equals(*ma.request));  // another kind
  }
}

}  // namespace

namespace {

// ---- fonts asked for through the global manager ----

std::vector<std::string> gMadeFor;   // request names the fake Type 1 engine served
std::vector<std::string> gType3Saw;  // description kinds the fake Type 3 handler got

// Records a name only when it makes a renderer, so the size of gMadeFor counts renderers and a
// font served from the cache adds nothing.
FontRenderer* FakeType1(FontRequest* request, GDC* device) {
  if (request->Kind() != FontRequest::kType1) return nullptr;
  gMadeFor.push_back(Text(request->name));
  return new FontRenderer(&static_cast<Type1FontRequest*>(request)->widths, device);
}

// Refuses each request, so that the Type 3 engine is registered and can be asked but does not
// serve a font.
FontRenderer* NoType3(FontRequest*, GDC*) { return nullptr; }

// Notes what it was asked about, then passes on the request that a Type 3 description carries. For
// a font dictionary it has nothing to give, and the key is left alone.
FontRequest* FakeType3Handler(const FontDescription& description, String& key) {
  gType3Saw.push_back(description.kind == FontDescriptionKind::kType3Request ? "type3" : "other");
  return static_cast<FontRequest*>(description.As(FontDescriptionKind::kType3Request));
}

// Puts the fake engines and their "PDF" handlers into the global manager for the length of one
// test. The destructor takes them out again even when an ASSERT returns early, so that later tests
// do not meet them.
struct GlobalEngines {
  GlobalEngines() {
    gMadeFor.clear();
    gType3Saw.clear();
    // The two numbers set the order in which the fallback tries the engines: Type 1 at -100 comes
    // before Type 3 at 100000.
    GlobalFontManager.RegisterEngine(kFontEngineType1, &FakeType1, -100);
    GlobalFontManager.RegisterEngine(kFontEngineType3, &NoType3, 100000);
    GlobalFontManager.RegisterSourceHandler(kFontEngineType1, kFontSourcePdf,
                                            &MakeType1RequestFromPdf);
    GlobalFontManager.RegisterSourceHandler(kFontEngineType3, kFontSourcePdf, &FakeType3Handler);
  }
  ~GlobalEngines() {
    GlobalFontManager.UnregisterSourceHandler(kFontEngineType1, kFontSourcePdf);
    GlobalFontManager.UnregisterSourceHandler(kFontEngineType3, kFontSourcePdf);
    GlobalFontManager.UnregisterEngine(kFontEngineType1);
    GlobalFontManager.UnregisterEngine(kFontEngineType3);
    GlobalFontManager.FreeMemory(-1);
  }
};

TEST(PdfFontRequestFont, FallbackCacheAndForeignDescriptions) {
  // Declared first, therefore destroyed last: the font handles and documents below are gone before
  // the engines are unregistered and the manager's memory is freed.
  GlobalEngines engines;
  auto font = [](const std::string& subtype, const std::string& program) {
    return Objects{{1, "<< /Type /Font /Subtype " + subtype +
                           " /BaseFont /Sub+Times /FirstChar 65 /Widths [500 600] "
                           "/FontDescriptor 2 0 R >>"},
                   {2, Descriptor("/FontFile 3 0 R")},
                   {3, Stream("", program)}};
  };
  // The first two files are identical but separate documents; the third differs only in the bytes
  // of its program, which has the same length. All three lead to the same key, so the key alone
  // cannot decide what is shared.
  Opened a(font("/Type0", "one")), b(font("/Type0", "one")), c(font("/Type0", "two"));
  Ref<PdfObject> fa = a.Load(1), fb = b.Load(1), fc = c.Load(1);
  // "blah" names no engine: the fallback finds Type 1 first; the Type 3
  // handler is handed the font dictionary too and answers nothing for it.
  Ref<FontHandle> ha = a.Font(fa)->RequestFont(nullptr, nullptr);
  ASSERT_TRUE(ha);
  EXPECT_EQ(gMadeFor, std::vector<std::string>{"sub+times"});
  EXPECT_EQ(Text(GlobalFontManager.FindRecord(ha.get())->key), "PDF_T0: Sub+Times");
  EXPECT_EQ(GlobalFontManager.FindRecord(ha.get())->descriptionKind,
            FontDescriptionKind::kPdfFontDict);
  ASSERT_NE(ha->renderer, nullptr);
  // /FirstChar is 65, so code 66 takes the second width: 600 / 1000 = 0.6.
  EXPECT_DOUBLE_EQ(ha->renderer->GlyphWidth(66), 0.6);
  // The same font in another document: the cached renderer.
  Ref<FontHandle> hb = b.Font(fb)->RequestFont(nullptr, nullptr);
  EXPECT_EQ(hb.get(), ha.get());
  // Another program under the same name: a font of its own.
  Ref<FontHandle> hc = c.Font(fc)->RequestFont(nullptr, nullptr);
  ASSERT_TRUE(hc);
  EXPECT_NE(hc.get(), ha.get());
  // Three requests, two renderers: the second document was served from the cache.
  EXPECT_EQ(gMadeFor.size(), 2u);
  // Holds for however many times the handler was called, none included; it only rules out that a
  // font dictionary reached it as a Type 3 request.
  for (const std::string& saw : gType3Saw) EXPECT_EQ(saw, "other");

  // A Type 3 font without the page content's request maker gets no font.
  Opened t({{1,
             "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [1 0 0 1 0 0] "
             "/CharProcs << >> /Encoding << /Differences [] >> >>"}});
  Ref<PdfObject> ft = t.Load(1);
  // Checked first, so that the missing font below cannot come from a dictionary the parser did not
  // type as a font.
  ASSERT_NE(t.Font(ft), nullptr);
  EXPECT_FALSE(t.Font(ft)->RequestFont(nullptr, nullptr));
}

}  // namespace
