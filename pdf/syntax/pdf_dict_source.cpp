#include "pdf/syntax/pdf_dict_source.h"

#include "foundation/heap_handle.h"
#include "foundation/vector.h"
#include "pdf/syntax/pdf_parser.h"
#include "pdf/syntax/pdf_tokenizer.h"

namespace {

enum class ItemKind : std::uint8_t {
  kName,     // a name token: "/" and its characters
  kInteger,  // an integer within the 32-bit range (may start a reference)
  kValue,    // any other complete value: a number, string, array, dictionary,
             // true, false, null, or a folded "n g R"
  kKeyword,  // any other keyword, or a malformed number (12abc)
  kR,        // the keyword R
};

// One object of the dictionary's own level, by its bytes.
struct Item {
  std::uint32_t start;
  std::uint32_t end;
  ItemKind kind;
  bool isKey;  // a name equal to the key looked for
};

struct Span {
  std::uint32_t start;
  std::uint32_t end;
};

bool TextIs(const String& text, const char16_t* word) {
  std::int32_t i = 0;
  for (; word[i] != 0; ++i) {
    if (i >= text.CharCount() || text[i] != word[i]) return false;
  }
  return i == text.CharCount();
}

// Keywords that frame objects in the file: inside a dictionary they mean
// that it never closed where its writer meant it to.
bool IsFrameKeyword(const String& text) {
  static constexpr const char16_t* kWords[] = {u"obj",  u"endobj",  u"stream",   u"endstream",
                                               u"xref", u"trailer", u"startxref"};
  for (const char16_t* word : kWords) {
    if (TextIs(text, word)) return true;
  }
  return false;
}

// Puts the stream back where it stood, whatever way the copy ends.
class PositionKeeper {
 public:
  explicit PositionKeeper(SeekableInputStream* stream) : stream_(stream), at_(stream->Tell()) {}
  ~PositionKeeper() { stream_->Seek(at_); }
  PositionKeeper(const PositionKeeper&) = delete;
  PositionKeeper& operator=(const PositionKeeper&) = delete;

 private:
  SeekableInputStream* stream_;
  std::uint32_t at_;
};

// Reads the dictionary that starts at the stream's position ("<<" next) item
// by item on its own level: *end is where its ">>" ends.
PdfDictSourceResult ScanItems(SeekableInputStream* stream, PdfTokenizer* t, const String& key,
                              Vector<Item>* items, std::uint32_t* end) {
  if (t->NextToken() != kPdfTokenOpenDict) return PdfDictSourceResult::kNotADictionary;
  Vector<std::uint8_t> open(16);  // the brackets open below the dictionary's level
  std::uint32_t itemStart = 0;
  for (;;) {
    t->SkipWhiteSpace();
    const std::uint32_t start = stream->Tell();
    const int kind = t->NextToken();
    const std::uint32_t after = stream->Tell();
    const bool top = open.Count() == 0;
    Item item{start, after, ItemKind::kValue, false};
    switch (kind) {
      case kPdfTokenOpenArray:
      case kPdfTokenOpenDict:
        if (top) itemStart = start;
        if (open.Count() >= PdfParser::kMaxDepth) return PdfDictSourceResult::kUnbalanced;
        if (!open.Push(static_cast<std::uint8_t>(kind))) return PdfDictSourceResult::kNoMemory;
        continue;
      case kPdfTokenCloseArray:
      case kPdfTokenCloseDict: {
        if (top) {
          if (kind != kPdfTokenCloseDict) return PdfDictSourceResult::kUnbalanced;
          *end = after;
          return PdfDictSourceResult::kCopied;
        }
        const int opener = kind == kPdfTokenCloseArray ? kPdfTokenOpenArray : kPdfTokenOpenDict;
        if (open[open.Count() - 1] != opener) return PdfDictSourceResult::kUnbalanced;
        open.Resize(open.Count() - 1);
        if (open.Count() > 0) continue;
        item.start = itemStart;
        break;
      }
      case kPdfTokenKeyword:
        if (IsFrameKeyword(t->Text())) return PdfDictSourceResult::kUnbalanced;
        if (!top) continue;
        if (TextIs(t->Text(), u"R")) {
          item.kind = ItemKind::kR;
        } else if (!TextIs(t->Text(), u"true") && !TextIs(t->Text(), u"false") &&
                   !TextIs(t->Text(), u"null")) {
          item.kind = ItemKind::kKeyword;
        }
        break;
      case kPdfTokenNumber:
        if (!top) continue;
        if (t->IsReal() == 0 && !t->IsOutOfRange()) item.kind = ItemKind::kInteger;
        break;
      case kPdfTokenName:
        if (!top) continue;
        // A malformed number (12abc) is a name token without the "/".
        if (t->Text().CharCount() > 0 && t->Text()[0] == u'/') {
          item.kind = ItemKind::kName;
          item.isKey = t->Text() == key;
        } else {
          item.kind = ItemKind::kKeyword;
        }
        break;
      case kPdfTokenString:
        if (!top) continue;
        break;
      default:
        // The end of the data, a brace or a stray "~": the parser ends a
        // dictionary there, other readers do not.
        return PdfDictSourceResult::kUnbalanced;
    }
    if (!items->Push(item)) return PdfDictSourceResult::kNoMemory;
  }
}

// Folds "n g R" into one value, as the document parser does.
void FoldReferences(Vector<Item>* items) {
  int out = 0;
  for (int i = 0; i < items->Count(); ++i) {
    Item item = (*items)[i];
    if (item.kind == ItemKind::kInteger && i + 2 < items->Count() &&
        (*items)[i + 1].kind == ItemKind::kInteger && (*items)[i + 2].kind == ItemKind::kR) {
      item = {item.start, (*items)[i + 2].end, ItemKind::kValue, false};
      i += 2;
    }
    (*items)[out++] = item;
  }
  items->Resize(out);
}

}  // namespace

PdfDictSourceResult CopyDictWithEntry(SeekableInputStream* stream, std::uint32_t position,
                                      std::int32_t number, std::int32_t generation,
                                      const String& key, const String& valueSyntax, String* out) {
  if (stream == nullptr || out == nullptr || stream->Ok() == 0) {
    return PdfDictSourceResult::kNotInFile;
  }
  PositionKeeper keeper(stream);
  if (stream->Seek(position) == 0) return PdfDictSourceResult::kNotInFile;
  PdfTokenizer t(stream);
  if (t.NextToken() != kPdfTokenNumber || t.IsReal() != 0 || t.IntValue() != number ||
      t.NextToken() != kPdfTokenNumber || t.IsReal() != 0 || t.IntValue() != generation ||
      t.NextToken() != kPdfTokenKeyword || !TextIs(t.Text(), u"obj")) {
    return PdfDictSourceResult::kNotInFile;
  }
  t.SkipWhiteSpace();
  const std::uint32_t open = stream->Tell();
  Vector<Item> items(32);
  std::uint32_t end = 0;
  PdfDictSourceResult scanned = ScanItems(stream, &t, key, &items, &end);
  if (scanned != PdfDictSourceResult::kCopied) return scanned;
  if (t.NextToken() == kPdfTokenKeyword && TextIs(t.Text(), u"stream")) {
    return PdfDictSourceResult::kStream;
  }
  FoldReferences(&items);

  // Entries can be told apart when keys are names and values are values.
  bool clean = items.Count() % 2 == 0;
  for (int i = 0; clean && i < items.Count(); i += 2) {
    clean = items[i].kind == ItemKind::kName && items[i + 1].kind != ItemKind::kKeyword &&
            items[i + 1].kind != ItemKind::kR;
  }
  Vector<Span> cuts(4);
  for (int i = 0; i < items.Count(); ++i) {
    if (!items[i].isKey) continue;
    if (!clean) return PdfDictSourceResult::kKeyAmbiguous;
    if (i % 2 != 0) continue;  // the key's name as a value
    if (!cuts.Push(Span{items[i].start, items[i + 1].end})) return PdfDictSourceResult::kNoMemory;
  }

  // The bytes after "<<", up to and with the closing ">>".
  const std::uint32_t length = end - open - 2;
  auto* bytes = static_cast<unsigned char*>(DefaultAlloc(length > 0 ? length : 1));
  if (bytes == nullptr) return PdfDictSourceResult::kNoMemory;
  const bool read = stream->Seek(open + 2) != 0 &&
                    stream->Read(bytes, static_cast<std::int32_t>(length)) ==
                        static_cast<std::int32_t>(length);
  if (!read) {
    DefaultFree(bytes);
    return PdfDictSourceResult::kNotInFile;
  }
  const std::int32_t want = 2 + key.CharCount() + 1 + valueSyntax.CharCount() + 1 +
                            static_cast<std::int32_t>(length);
  String text(want);
  if (text.Capacity() <= want) {
    DefaultFree(bytes);
    return PdfDictSourceResult::kNoMemory;
  }
  text.AppendWStr(u"<<");
  text.Append(key);
  text.AppendChar(u' ');
  text.Append(valueSyntax);
  text.AppendChar(u' ');
  int cut = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    const std::uint32_t at = open + 2 + i;
    if (cut < cuts.Count() && at >= cuts[cut].start) {
      // An entry left out leaves one blank, so that its neighbours stay apart.
      text.AppendChar(u' ');
      i = cuts[cut].end - open - 2 - 1;
      ++cut;
      continue;
    }
    text.AppendChar(static_cast<char16_t>(bytes[i]));
  }
  DefaultFree(bytes);
  *out = static_cast<String&&>(text);
  return PdfDictSourceResult::kCopied;
}

const char* PdfDictSourceText(PdfDictSourceResult result) {
  switch (result) {
    case PdfDictSourceResult::kCopied:
      return "copied";
    case PdfDictSourceResult::kNotInFile:
      return "its bytes are not where the file says";
    case PdfDictSourceResult::kNotADictionary:
      return "it is no dictionary";
    case PdfDictSourceResult::kUnbalanced:
      return "its brackets do not close as they open";
    case PdfDictSourceResult::kStream:
      return "it is the dictionary of a stream";
    case PdfDictSourceResult::kKeyAmbiguous:
      return "it holds the key among entries that cannot be told apart";
    case PdfDictSourceResult::kNoMemory:
      return "memory is short";
  }
  return "";
}
