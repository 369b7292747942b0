/*
 * Expands palette indices into colours of a base space. A constructor makes the base through
 * Begin, fills lookup_ from a stream or a string and ends in Finish, which pads the table and sets
 * valid_; until then both conversions return 0. ConvertColor and ConvertImageRow clamp the index,
 * take the EntrySize() bytes at index * EntrySize() and let the base convert them. Image rows pass
 * through work_, a buffer kept in the object, so one space cannot convert two rows at the same
 * time.
 */
#include "content/colour/indexed_color_space.h"

#include <cstring>

#include "device/raster_image.h"
#include "foundation/maths.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_object.h"
#include "pdf/syntax/pdf_stream.h"

namespace {

constexpr std::int16_t kUsable = -1;
constexpr double kInv255 = 1.0 / 255.0;
constexpr int kMaxHival = 255;
constexpr int kUnitEndsText = 0xFFFF;

}  // namespace

// Both constructors call this first. On false base_ is null and valid_ is 0, so they can return
// with nothing to undo.
bool IndexedColorSpace::Begin(PdfObject* base, int hival) {
  valid_ = 0;
  hival_ = hival;
  if (hival < 0 || hival > kMaxHival) return false;
  base_ = ColorSpace::Create(base);
  if (base_ != nullptr && !base_->IsValid()) {
    base_->Release();
    base_ = nullptr;
  }
  return base_ != nullptr;
}

int IndexedColorSpace::EntrySize() const { return base_ != nullptr ? base_->InputComponents() : 0; }

IndexedColorSpace::IndexedColorSpace(PdfObject* base, int hival, PdfStream* lookup)
    : ColorSpace(1) {
  if (!Begin(base, hival)) return;
  // With hival 3 over an RGB base, (3 + 1) * 3 = 12 bytes are wanted.
  const int needed = (hival + 1) * EntrySize();
  if (lookup == nullptr || lookup->Open() == 0 || !lookup_.Resize(needed)) {
    if (lookup != nullptr) lookup->Close();
    base_->Release();
    base_ = nullptr;
    return;
  }
  // Only the entries hival names are read; a longer stream keeps the rest.
  int got = 0;
  // One Read may give less than was asked, so reading goes on until the table is full or a result
  // of 0 or less ends the data.
  while (got < needed) {
    const std::int32_t n = lookup->Read(lookup_.Items() + got, needed - got);
    if (n <= 0) break;
    got += n;
  }
  lookup->Close();
  // Cut to the bytes really read: Finish takes this count as the place where padding starts.
  lookup_.Resize(got);
  Finish(got < needed);
}

IndexedColorSpace::IndexedColorSpace(PdfObject* base, int hival, PdfString* lookup)
    : ColorSpace(1) {
  if (!Begin(base, hival)) return;
  const int needed = (hival + 1) * EntrySize();
  const int units = lookup != nullptr ? lookup->CharCount() : 0;
  const char16_t* text = lookup != nullptr ? lookup->Text() : nullptr;
  for (int i = 0; i < units && lookup_.Count() < needed; ++i) {
    if (text[i] == kUnitEndsText) break;
    if (!lookup_.Push(static_cast<std::uint8_t>(text[i] & 0xFF))) break;
  }
  Finish(lookup_.Count() < needed);
}

// If 10 of 12 bytes came, bytes 10 and 11 become 0 and the last RGB entry keeps just its first
// component. A failed resize drops the base and leaves valid_ at 0.
void IndexedColorSpace::Finish(bool shortData) {
  const int needed = (hival_ + 1) * EntrySize();
  const int had = lookup_.Count();
  if (!lookup_.Resize(needed)) {
    base_->Release();
    base_ = nullptr;
    return;
  }
  if (needed > had) {
    std::memset(lookup_.Items() + had, 0, std::size_t(needed - had));
  }
  if (shortData) {
    warnings::Reportf(WarningCode::kColorSpaceDamaged,
                      "indexed lookup holds %d of %d bytes; the rest read as 0", had, needed);
  }
  valid_ = kUsable;
}

IndexedColorSpace::~IndexedColorSpace() {
  if (base_ != nullptr) base_->Release();
}

int IndexedColorSpace::ComponentCount() { return base_ != nullptr ? base_->ComponentCount() : 1; }

// The high end is the largest sample, 15 at 4 bits, so mapping samples onto this range leaves
// indices as they are. The clamp to 1..16 keeps the shift defined.
void IndexedColorSpace::DecodeRange(int, int bitsPerComponent, double& low, double& high) {
  int bits = bitsPerComponent;
  if (bits < 1) bits = 1;
  if (bits > 16) bits = 16;
  low = 0.0;
  high = static_cast<double>((1 << bits) - 1);
}

std::int16_t IndexedColorSpace::ConvertColor(const DoubleVector& input, DoubleVector& output,
                                             int mode) {
  if (valid_ == 0 || mode != 0 || input.Count() < 1) return 0;
  // An index beyond the table is brought to the nearest entry, as in images.
  std::int32_t index = TruncToInt(input[0]);
  if (index < 0) index = 0;
  if (index > hival_) index = hival_;
  const int m = EntrySize();
  DoubleVector components(m > 0 ? m : 1);
  // Table bytes become components in 0..1: 255 gives 1.0, and index 2 with three components reads
  // bytes 6 to 8.
  for (int j = 0; j < m; ++j) components.Push(lookup_[index * m + j] * kInv255);
  return base_->ConvertColor(components, output, 0);
}

int IndexedColorSpace::ConvertImageRow(std::uint8_t* row, int bitsPerComponent, int width, int) {
  if (valid_ == 0 || row == nullptr || width <= 0) return 0;
  const int m = EntrySize();
  const int n = ComponentCount();
  // The base converts in place, from m bytes a pixel to n. A one-component base giving CMYK reads
  // 1 byte and writes 4, so the buffer is sized for the larger.
  const int widest = m > n ? m : n;
  const std::int64_t workBytes = std::int64_t{width} * widest;
  if (workBytes > 0x7FFFFFFF || !work_.Resize(static_cast<int>(workBytes))) return 0;
  std::int64_t rowBytes = (std::int64_t{width} * bitsPerComponent + 7) / 8;
  if (rowBytes > width) rowBytes = width;
  SampleReader reader;
  reader.Init(bitsPerComponent, row, static_cast<std::int32_t>(rowBytes));
  std::uint8_t* out = work_.Items();
  for (int i = 0; i < width; ++i) {
    int index = reader.Next();
    // An index beyond the table, or one the row does not hold, is brought
    // to the nearest entry.
    if (index < 0) index = 0;
    if (index > hival_) index = hival_;
    std::memcpy(out, lookup_.Items() + index * m, std::size_t(m));
    out += m;
  }
  // The base maps its own samples (the lookup bytes), never a /Decode.
  base_->ConvertImageRow(work_.Items(), 8, width, 0);
  // The caller's row must have room for width * n bytes, which can be far more than the packed
  // indices took.
  std::memcpy(row, work_.Items(), std::size_t(std::int64_t{width} * n));
  return -1;
}
