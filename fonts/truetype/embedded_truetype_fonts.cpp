#include "fonts/truetype/embedded_truetype_fonts.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "fonts/font_request.h"
#include "foundation/warnings.h"
#include "pdf/security/md5.h"
#include "pdf/syntax/pdf_program_budget.h"
#include "pdf/syntax/pdf_stream.h"
#include "platform/win_font.h"

namespace {

constexpr int kNameDigestBytes = 12;
constexpr std::int32_t kReadChunk = 8192;
constexpr std::uint32_t kDirectoryStart = 12;
constexpr std::uint32_t kTableRecordSize = 16;
// A table directory longer than this is no font's.
constexpr std::uint32_t kMaxTables = 1024;
constexpr std::uint32_t kTagCollection = 0x74746366;  // 'ttcf'

std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint16_t Get16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }

constexpr std::uint32_t Tag(const char (&t)[5]) {
  return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
         std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint32_t(std::uint8_t(t[3]));
}

// Table count of a single font's directory, or 0 for a collection or
// anything that is no directory (such programs are kept whole).
std::uint32_t TableCount(const std::vector<std::uint8_t>& data) {
  if (data.size() < kDirectoryStart || Get32(data.data()) == kTagCollection) return 0;
  const std::uint32_t n = Get16(data.data() + 4);
  return n <= kMaxTables ? n : 0;
}

struct TableRecord {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  bool present = false;
};

TableRecord FindTable(const std::vector<std::uint8_t>& data, std::uint32_t tag) {
  const std::uint32_t n = TableCount(data);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::size_t at = kDirectoryStart + std::size_t(i) * kTableRecordSize;
    if (at + kTableRecordSize > data.size()) break;
    if (Get32(data.data() + at) != tag) continue;
    TableRecord r;
    r.offset = Get32(data.data() + at + 8);
    r.length = Get32(data.data() + at + 12);
    r.present = true;
    return r;
  }
  return {};
}

// Where the program's last table ends, within its length: bytes after it
// belong to no table and are not kept (producers pad programs, and a hostile
// file pads them with megabytes). The whole length for a collection or a
// directory that cannot be read.
std::uint32_t TablesEnd(const std::vector<std::uint8_t>& directory, std::uint32_t length) {
  const std::uint32_t n = TableCount(directory);
  const std::uint64_t directoryEnd = kDirectoryStart + std::uint64_t(n) * kTableRecordSize;
  if (n == 0 || directoryEnd > directory.size()) return length;
  std::uint64_t end = directoryEnd;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* record = directory.data() + kDirectoryStart + i * kTableRecordSize;
    const std::uint64_t tableEnd = std::uint64_t(Get32(record + 8)) + Get32(record + 12);
    if (tableEnd > end) end = tableEnd;
  }
  return end < length ? static_cast<std::uint32_t>(end) : length;
}

// False when the program certainly draws nothing: glyph outlines in 'glyf'
// and no other source of glyphs, every glyph of them empty (an empty 'glyf',
// or a 'loca' whose offsets never advance). What cannot be told passes.
bool HasGlyphOutlines(const std::vector<std::uint8_t>& data) {
  if (TableCount(data) == 0) return true;
  for (const std::uint32_t other :
       {Tag("CFF "), Tag("CFF2"), Tag("EBDT"), Tag("CBDT"), Tag("sbix")}) {
    if (FindTable(data, other).present) return true;
  }
  const TableRecord glyf = FindTable(data, Tag("glyf"));
  if (!glyf.present || glyf.length == 0) return false;
  const TableRecord loca = FindTable(data, Tag("loca"));
  const TableRecord head = FindTable(data, Tag("head"));
  const TableRecord maxp = FindTable(data, Tag("maxp"));
  if (!loca.present || !head.present || !maxp.present) return true;
  if (std::uint64_t(head.offset) + 52 > data.size() || std::uint64_t(maxp.offset) + 6 > data.size())
    return true;
  const bool longOffsets = Get16(data.data() + head.offset + 50) != 0;
  const std::uint32_t glyphs = Get16(data.data() + maxp.offset + 4);
  const std::uint32_t step = longOffsets ? 4 : 2;
  const std::uint64_t locaEnd = std::uint64_t(loca.offset) + std::uint64_t(glyphs + 1) * step;
  if (locaEnd > data.size() || locaEnd > std::uint64_t(loca.offset) + loca.length) return true;
  auto offsetAt = [&](std::uint32_t i) -> std::uint64_t {
    const std::uint8_t* p = data.data() + loca.offset + std::size_t(i) * step;
    return longOffsets ? Get32(p) : std::uint64_t(Get16(p)) * 2;
  };
  for (std::uint32_t i = 0; i < glyphs; ++i) {
    const std::uint64_t from = offsetAt(i);
    if (offsetAt(i + 1) > from && from < glyf.length) return true;
  }
  return false;
}

// Reads into out until it holds `upTo` bytes or the data end, hashing what
// comes.
void ReadInto(PdfStream* stream, std::vector<std::uint8_t>& out, std::size_t upTo, Md5& md5) {
  while (out.size() < upTo) {
    const std::size_t at = out.size();
    const std::size_t want = std::min<std::size_t>(kReadChunk, upTo - at);
    out.resize(at + want);
    const std::int32_t n = stream->Read(out.data() + at, static_cast<std::int32_t>(want));
    out.resize(at + std::size_t(n > 0 ? n : 0));
    if (n <= 0) return;
    md5.Update(out.data() + at, std::size_t(n));
  }
}

enum class ReadResult { kRead, kUnreadable, kOverBudget };

// The program's tables (what follows its last table is read and checked,
// not kept), read whole and checked against the digest. The bytes kept are
// taken from the budget first (when there is one): *taken tells how many
// were, to be given back when the program goes.
ReadResult ReadProgram(PdfStream* stream, const FontProgramDigest& digest, PdfProgramBudget* budget,
                       std::vector<std::uint8_t>& out, std::uint64_t* taken) {
  *taken = 0;
  if (stream == nullptr || !digest.present || digest.length == 0) return ReadResult::kUnreadable;
  if (stream->Open() == 0) return ReadResult::kUnreadable;
  Md5 md5;
  try {
    ReadInto(stream, out, std::min<std::uint32_t>(kDirectoryStart, digest.length), md5);
    const std::uint32_t n = TableCount(out);
    ReadInto(stream, out,
             std::min<std::uint64_t>(kDirectoryStart + std::uint64_t(n) * kTableRecordSize,
                                     digest.length),
             md5);
    const std::uint32_t keep = TablesEnd(out, digest.length);
    if (budget != nullptr && !budget->Take(keep)) {
      stream->Close();
      return ReadResult::kOverBudget;
    }
    *taken = budget != nullptr ? keep : 0;
    ReadInto(stream, out, keep, md5);
  } catch (const std::bad_alloc&) {
    stream->Close();
    if (budget != nullptr) budget->Give(*taken);
    *taken = 0;
    return ReadResult::kUnreadable;
  }
  // The rest goes through the digest only.
  std::uint64_t got = out.size();
  std::uint8_t chunk[kReadChunk];
  for (;;) {
    const std::int32_t n = stream->Read(chunk, kReadChunk);
    if (n <= 0) break;
    md5.Update(chunk, std::size_t(n));
    got += std::uint64_t(n);
    // Longer than the digest says: the data changed since.
    if (got > digest.length) break;
  }
  const bool failed = stream->Failed();
  stream->Close();
  std::uint8_t sum[16];
  md5.Final(sum);
  if (got != digest.length || failed || std::memcmp(sum, digest.md5, sizeof sum) != 0) {
    if (budget != nullptr) budget->Give(*taken);
    *taken = 0;
    return ReadResult::kUnreadable;
  }
  return ReadResult::kRead;
}

}  // namespace

EmbeddedTrueTypeFonts::EmbeddedTrueTypeFonts() : map_(Entry{}, 64, 64, 0.75) {}

EmbeddedTrueTypeFonts::~EmbeddedTrueTypeFonts() {
  HashMapCursor<Map> cursor(map_);
  for (int more = cursor.First(); more != 0; more = cursor.First()) {
    const String* key = cursor.Key();
    map_.Remove(key);
    delete key;
  }
}

void EmbeddedTrueTypeFonts::FaceNameOf(const FontProgramDigest& digest, String& out) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  out.AssignWStr(u"PdfTT");
  for (int i = 0; i < kNameDigestBytes; ++i) {
    out.AppendChar(kHex[digest.md5[i] >> 4]);
    out.AppendChar(kHex[digest.md5[i] & 0xF]);
  }
}

std::int32_t EmbeddedTrueTypeFonts::UseCount(const String& faceName) const {
  return map_.Get(&faceName).uses;
}

bool EmbeddedTrueTypeFonts::Acquire(PdfStream* stream, const FontProgramDigest& digest,
                                    String& faceName) {
  FaceNameOf(digest, faceName);
  if (Map::Node* node = map_.Find(&faceName); node != nullptr && node->value.uses > 0) {
    ++node->value.uses;
    return true;
  }
  PdfProgramBudget* budget = stream != nullptr ? stream->ProgramBudget() : nullptr;
  std::vector<std::uint8_t> program;
  std::uint64_t taken = 0;
  switch (ReadProgram(stream, digest, budget, program, &taken)) {
    case ReadResult::kRead:
      break;
    case ReadResult::kOverBudget:
      warnings::Reportf(WarningCode::kBudgetCap,
                        "embedded font programs of this document past %llu MB; a system face "
                        "stands in",
                        static_cast<unsigned long long>(budget->Limit() >> 20));
      return false;
    case ReadResult::kUnreadable:
      warnings::Report(
          WarningCode::kFontProgramDamaged,
          "embedded TrueType program could not be read whole; a system face stands in");
      return false;
  }
  // Gives the budget back on every way out that installs nothing.
  auto refuse = [&] {
    if (budget != nullptr) budget->Give(taken);
    return false;
  };
  if (!HasGlyphOutlines(program)) {
    warnings::Report(WarningCode::kFontProgramDamaged,
                     "embedded TrueType program has no glyph outlines; a system face stands in");
    return refuse();
  }
  HANDLE handle =
      AddFontMemoryResourceW(program.data(), static_cast<DWORD>(program.size()), faceName.Text());
  if (handle == nullptr) {
    warnings::Report(WarningCode::kFontProgramDamaged,
                     "embedded TrueType program is not a usable font; a system face stands in");
    return refuse();
  }
  Map::Node* node = map_.Find(&faceName);
  if (node == nullptr) {
    auto* key = new String(faceName);
    if (key == nullptr || key->Length() != faceName.Length() || map_.Put(key, Entry{}) == 0) {
      delete key;
      RemoveFontMemoryResource(handle);
      return refuse();
    }
    node = map_.Find(key);
  }
  node->value.uses = 1;
  node->value.handle = handle;
  if (budget != nullptr) budget->AddRef();
  node->value.budget = budget;
  node->value.taken = taken;
  ++installs_;
  return true;
}

bool EmbeddedTrueTypeFonts::AddUse(const String& faceName) {
  Map::Node* node = map_.Find(&faceName);
  if (node == nullptr || node->value.uses <= 0) return false;
  ++node->value.uses;
  return true;
}

bool EmbeddedTrueTypeFonts::Release(const String& faceName) {
  Map::Node* node = map_.Find(&faceName);
  if (node == nullptr || node->value.uses <= 0) return false;
  if (--node->value.uses > 0) return true;
  if (node->value.handle != nullptr) RemoveFontMemoryResource(node->value.handle);
  node->value.handle = nullptr;
  if (node->value.budget != nullptr) {
    node->value.budget->Give(node->value.taken);
    node->value.budget->Release();
  }
  node->value.budget = nullptr;
  node->value.taken = 0;
  ++removals_;
  return true;
}
