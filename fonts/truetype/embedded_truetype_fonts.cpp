#include "fonts/truetype/embedded_truetype_fonts.h"

#include <cstring>
#include <new>
#include <vector>

#include "fonts/font_request.h"
#include "foundation/warnings.h"
#include "pdf/security/md5.h"
#include "pdf/syntax/pdf_stream.h"
#include "platform/win_font.h"

namespace {

constexpr int kNameDigestBytes = 12;
constexpr std::int32_t kReadChunk = 8192;

// The whole decoded program, checked against its digest; false when any of
// it is missing, so that a half-read font is never installed.
bool ReadProgram(PdfStream* stream, const FontProgramDigest& digest,
                 std::vector<std::uint8_t>& out) {
  if (stream == nullptr || !digest.present || digest.length == 0) return false;
  try {
    out.resize(digest.length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (stream->Open() == 0) return false;
  std::uint32_t got = 0;
  bool more = true;
  while (got < digest.length) {
    const std::uint32_t want = std::min<std::uint32_t>(kReadChunk, digest.length - got);
    const std::int32_t n = stream->Read(out.data() + got, static_cast<std::int32_t>(want));
    if (n <= 0) break;
    got += static_cast<std::uint32_t>(n);
  }
  // Longer than the digest says: the data changed since.
  std::uint8_t probe = 0;
  if (got == digest.length) more = stream->Read(&probe, 1) > 0;
  const bool failed = stream->Failed();
  stream->Close();
  if (got != digest.length || more || failed) return false;
  Md5 md5;
  md5.Update(out.data(), out.size());
  std::uint8_t sum[16];
  md5.Final(sum);
  return std::memcmp(sum, digest.md5, sizeof sum) == 0;
}

}  // namespace

EmbeddedTrueTypeFonts::EmbeddedTrueTypeFonts() : map_(Entry{0, nullptr}, 64, 64, 0.75) {}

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
  std::vector<std::uint8_t> program;
  if (!ReadProgram(stream, digest, program)) {
    warnings::Report(WarningCode::kFontProgramDamaged,
                     "embedded TrueType program could not be read whole; a system face stands in");
    return false;
  }
  HANDLE handle =
      AddFontMemoryResourceW(program.data(), static_cast<DWORD>(program.size()), faceName.Text());
  if (handle == nullptr) {
    warnings::Report(WarningCode::kFontProgramDamaged,
                     "embedded TrueType program is not a usable font; a system face stands in");
    return false;
  }
  Map::Node* node = map_.Find(&faceName);
  if (node == nullptr) {
    auto* key = new String(faceName);
    if (key == nullptr || key->Length() != faceName.Length() ||
        map_.Put(key, Entry{0, nullptr}) == 0) {
      delete key;
      RemoveFontMemoryResource(handle);
      return false;
    }
    node = map_.Find(key);
  }
  node->value.uses = 1;
  node->value.handle = handle;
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
  ++removals_;
  return true;
}
