/*
 * Turns tints into device colour in two steps: the tint transform maps them to components of the
 * alternate space, and the alternate converts those. The derived constructors record their
 * colorant names and call Setup, which alone makes a space usable. ConvertColor handles single
 * colours in doubles; ConvertImageRow works in bytes through TintToBytes and avoids repeated
 * evaluations with a table for one colorant or by copying the previous pixel. The table and the
 * work row live in the object, so conversions change it and must not overlap.
 */
#include "content/colour/tint_color_spaces.h"

#include <cstring>

#include "content/function/pdf_function.h"
#include "device/raster_image.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_dict.h"
#include "pdf/syntax/pdf_object.h"

namespace {

constexpr std::int16_t kUsable = -1;
constexpr int kMaxSampleBits = 16;
// Separation rows of up to this depth remember each sample's result.
constexpr int kCachedSampleBits = 8;

}  // namespace

TintColorSpace::TintColorSpace(int colorants) : ColorSpace(colorants) { valid_ = 0; }

TintColorSpace::~TintColorSpace() {
  if (alternate_ != nullptr) alternate_->Release();
  if (tint_ != nullptr) tint_->Release();
}

// The members are set only after every check has passed, so a non-zero valid_ means that both
// alternate_ and tint_ are present. Until then the local Ref objects own the two, and an early
// return lets them go.
void TintColorSpace::Setup(PdfObject* alternate, PdfObject* tintTransform) {
  if (alternate == nullptr || tintTransform == nullptr) return;
  if (inputComponents_ < 1 || inputComponents_ > kMaxColorants) return;
  Ref<PdfFunction> tint(PdfFunction::FromObject(tintTransform));
  if (!tint || !tint->IsValid()) return;
  Ref<ColorSpace> space(ColorSpace::Create(alternate));
  if (!space || !space->IsValid()) return;
  // The outputs are the alternate's components.
  if (tint->InputCount() != inputComponents_ || tint->OutputCount() != space->InputComponents()) {
    warnings::Reportf(WarningCode::kColorSpaceDamaged,
                      "tint transform maps %d to %d values; the space needs %d to %d",
                      tint->InputCount(), tint->OutputCount(), inputComponents_,
                      space->InputComponents());
    return;
  }
  alternate_ = space.release();
  tint_ = tint.release();
  valid_ = kUsable;
}

int TintColorSpace::ComponentCount() {
  return alternate_ != nullptr ? alternate_->ComponentCount() : 1;
}

void TintColorSpace::InitialColor(DoubleVector& components) {
  components.Clear();
  for (int i = 0; i < inputComponents_; ++i) components.Push(1.0);
}

// Inputs beyond the colorant count are ignored; fewer make it fail with output untouched. The
// alternate gets the function's results as doubles, without the rounding to bytes that image rows
// have.
std::int16_t TintColorSpace::ConvertColor(const DoubleVector& input, DoubleVector& output,
                                          int mode) {
  if (valid_ == 0 || mode != 0 || input.Count() < inputComponents_) return 0;
  DoubleVector tints(inputComponents_);
  for (int i = 0; i < inputComponents_; ++i) tints.Push(input[i]);
  DoubleVector values(8);
  ++evaluations_;
  if (tint_->Evaluate(tints, values) == 0) return 0;
  return alternate_->ConvertColor(values, output, 0);
}

// Writes one byte for each input component of the alternate, with 0 for an output the function did
// not give. On false nothing has been written to out.
bool TintColorSpace::TintToBytes(const DoubleVector& tints, DoubleVector& outputs,
                                 std::uint8_t* out) {
  ++evaluations_;
  if (tint_->Evaluate(tints, outputs) == 0) return false;
  const int a = alternate_->InputComponents();
  for (int j = 0; j < a; ++j) {
    const double v = j < outputs.Count() ? outputs[j] : 0.0;
    // A value a little above 1 must not wrap to a dark byte.
    out[j] = !(v > 0.0) ? 0 : (v >= 1.0 ? 255 : static_cast<std::uint8_t>(v * 255.0));
  }
  return true;
}

int TintColorSpace::ConvertImageRow(std::uint8_t* row, int bitsPerComponent, int width, int) {
  if (valid_ == 0 || row == nullptr || width <= 0) return 0;
  if (bitsPerComponent < 1 || bitsPerComponent > kMaxSampleBits) return 0;
  const int colorants = inputComponents_;
  const int a = alternate_->InputComponents();
  const int n = alternate_->ComponentCount();
  // Pixels are written with a bytes and then converted in place to n bytes, so the buffer must
  // hold the larger of the two.
  const int widest = a > n ? a : n;
  const std::int64_t workBytes = std::int64_t{width} * widest;
  if (workBytes > 0x7FFFFFFF || !work_.Resize(static_cast<int>(workBytes))) return 0;
  // Samples are packed across colorants: 5 pixels of 2 colorants at 4 bits take 40 bits, 5 bytes.
  const std::int64_t rowBytes = (std::int64_t{width} * bitsPerComponent * colorants + 7) / 8;
  if (rowBytes > 0x7FFFFFFF) return 0;
  SampleReader reader;
  reader.Init(bitsPerComponent, row, static_cast<std::int32_t>(rowBytes));
  const double max = static_cast<double>((1 << bitsPerComponent) - 1);
  const bool separation = colorants == 1;

  // A Separation row at 8 bits or less has at most 256 different tints:
  // each is evaluated once for as long as the space lives.
  bool useCache = separation && bitsPerComponent <= kCachedSampleBits && a <= kMaxColorants;
  // The table serves one depth at a time, so a row of another depth clears it and starts again. If
  // memory fails, this row runs without the table, and depth 0, which no row has, makes the next
  // one try again.
  if (useCache && tableBits_ != bitsPerComponent) {
    const int entries = 1 << bitsPerComponent;
    useCache = tableMade_.Resize(entries) != 0 && table_.Resize(entries * a) != 0;
    if (useCache) {
      std::memset(tableMade_.Items(), 0, std::size_t(entries));
      tableBits_ = bitsPerComponent;
    } else {
      tableBits_ = 0;
    }
  }

  DoubleVector tints(colorants);
  DoubleVector outputs(8);
  IntVector previous(colorants);
  if (!previous.Resize(colorants)) return 0;
  bool havePrevious = false;
  std::uint8_t* out = work_.Items();
  for (int i = 0; i < width; ++i, out += a) {
    tints.Clear();
    // The first pixel has no predecessor; starting from havePrevious keeps the copy below from
    // reaching before the buffer.
    bool same = havePrevious;
    int firstSample = 0;
    for (int c = 0; c < colorants; ++c) {
      int sample = reader.Next();
      if (reader.exhausted != 0) {
        if (!separation) return 0;  // a DeviceN row that ends early is left as it is
        // Past its data a Separation row goes on with -1. The mask below keeps real samples from
        // being negative, so -1 matches only another missing sample, and the rest of the row
        // repeats one result.
        sample = -1;
      } else {
        sample &= 0xFFFF;
      }
      if (c == 0) firstSample = sample;
      if (previous[c] != sample) same = false;
      previous[c] = sample;
      // At 4 bits max is 15, so sample 15 is full tint 1.0 and sample 3 is 0.2.
      tints.Push(sample / max);
    }
    havePrevious = true;
    // A missing sample, -1, must not be used as a table index.
    if (useCache && firstSample >= 0) {
      std::uint8_t* entry = table_.Items() + firstSample * a;
      if (tableMade_[firstSample] == 0) {
        if (!TintToBytes(tints, outputs, entry)) return 0;
        // Marked only after the evaluation succeeded, so a failed one never passes for a stored
        // result.
        tableMade_[firstSample] = 1;
      }
      std::memcpy(out, entry, std::size_t(a));
      continue;
    }
    if (same) {
      // A run of equal samples (flat areas of DeviceN images).
      std::memcpy(out, out - a, std::size_t(a));
      continue;
    }
    if (!TintToBytes(tints, outputs, out)) return 0;
  }
  // The alternate converts its own 8-bit components; no /Decode is left for it.
  alternate_->ConvertImageRow(work_.Items(), 8, width, 0);
  // The only write to row: each return of 0 above leaves the caller's samples as they were. The
  // row needs room for width * n bytes.
  std::memcpy(row, work_.Items(), std::size_t(std::int64_t{width} * n));
  return -1;
}

SeparationColorSpace::SeparationColorSpace(PdfName* name, PdfObject* alternate,
                                           PdfObject* tintTransform)
    : TintColorSpace(1) {
  // The name is optional and is kept even when Setup refuses the space; the reference taken here
  // is given back in the destructor.
  if (name != nullptr) {
    name->AddRef();
    name_ = name;
  }
  Setup(alternate, tintTransform);
}

SeparationColorSpace::~SeparationColorSpace() {
  if (name_ != nullptr) name_->Release();
}

DeviceNColorSpace::DeviceNColorSpace(PdfArray* names, PdfObject* alternate,
                                     PdfObject* tintTransform, PdfDict*)
    : TintColorSpace(names != nullptr ? names->Count() : 0) {
  if (names == nullptr) return;
  // Refused before the names are copied, so a huge array costs nothing. Setup is not reached and
  // the space stays invalid.
  if (names->Count() > kMaxColorants) {
    warnings::Reportf(WarningCode::kColorSpaceDamaged, "DeviceN space with %d colorants refused",
                      names->Count());
    return;
  }
  // An own array of the names: the space keeps no link into the file.
  names_ = new PdfArray();
  if (names_ == nullptr) return;
  for (int i = 0; i < names->Count(); ++i) {
    // Items that are not names are left out, so Colorants() can be shorter than InputComponents(),
    // which counts the whole array.
    if (PdfName* name = PdfObject::ResolveAsName(names->Item(i))) names_->Append(name);
  }
  Setup(alternate, tintTransform);
}

DeviceNColorSpace::~DeviceNColorSpace() {
  if (names_ != nullptr) names_->Release();
}
