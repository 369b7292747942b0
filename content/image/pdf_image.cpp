/*
 * Checks an image dictionary and delivers its pixels one row at a time, ready for the renderer.
 * The base constructor works out all row sizes and sets valid_ last, so a usable image has
 * consistent sizes. ReadSampleRow fetches raw bytes and reduces them to at most 8 bits per sample;
 * FinishRow applies the decode array and converts the colours in the same buffer. An XObject image
 * reads its stream as rows are asked for, while an inline image stores its rows during
 * construction and replays them. Callers bracket ReadRow with BeginRows and EndRows.
 */
#include "content/image/pdf_image.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "content/colour/color_space.h"
#include "content/interpreter/content_interpreter.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_object.h"
#include "pdf/syntax/pdf_typed_factory.h"

namespace {

PdfObject* MakeImageXObject(PdfDict* dict, SeekableInputStream* stream, const std::uint8_t* key) {
  return PdfImageXObject::Create(dict, stream, key);
}

// Installed at start-up, so that files parsed before the first page renders
// get their images typed too.
const bool gRegistered = [] {
  RegisterPdfImageXObjectMaker(MakeImageXObject);
  return true;
}();

// Reads until n bytes or the end of the data; answers the bytes read.
std::int32_t ReadFully(InputStream& s, std::uint8_t* out, std::int32_t n) {
  // A stream may hand over less than asked for before its end, so reading goes on until a call
  // yields nothing or fails.
  std::int32_t got = 0;
  while (got < n) {
    const std::int32_t r = s.Read(out + got, n - got);
    if (r <= 0) break;
    got += r;
  }
  return got;
}

// Writes an n-bit sample at bit position `bit` of the row (MSB first).
void PutSample(std::uint8_t* row, std::int64_t bit, int n, int value) {
  // Samples narrower than a byte share it, so the neighbours' bits are kept. A 2-bit sample at bit
  // 10 is in byte 1 with shift 8 - 2 - 2 = 4 and mask 0x30. A sample must not cross a byte edge,
  // which holds for depths 1, 2, 4 and 8.
  if (n == 8) {
    row[bit >> 3] = static_cast<std::uint8_t>(value);
    return;
  }
  const std::int64_t byte = bit >> 3;
  const int shift = 8 - n - static_cast<int>(bit & 7);
  const int mask = ((1 << n) - 1) << shift;
  row[byte] = static_cast<std::uint8_t>((row[byte] & ~mask) | ((value << shift) & mask));
}

int GetSample(const std::uint8_t* row, std::int64_t bit, int n) {
  if (n == 8) return row[bit >> 3];
  const int shift = 8 - n - static_cast<int>(bit & 7);
  return (row[bit >> 3] >> shift) & ((1 << n) - 1);
}

// Inline-image abbreviations.
constinit PdfName kNameAbbrevD(PdfObject::kStatic, u"/D");
constinit PdfName kNameAbbrevI(PdfObject::kStatic, u"/I");
constinit PdfName kNameFullInterpolate(PdfObject::kStatic, u"/Interpolate");

// The expansion of a value name, or the name itself.
PdfObject* ExpandValueName(PdfObject* value) {
  // The result carries no new reference: it is the argument itself or a static name. /I means
  // Indexed as a value here, but Interpolate as a key in ExpandKey.
  if (value == nullptr || value->Type() != kPdfTypeName) return value;
  if (value->Equals(&kNameG)) return &kNameDeviceGray;
  if (value->Equals(&kNameRGB)) return &kNameDeviceRGB;
  if (value->Equals(&kNameCMYK)) return &kNameDeviceCMYK;
  if (value->Equals(&kNameAbbrevI)) return &kNameIndexed;
  return value;
}

// Keys without an abbreviation, full names among them, pass through unchanged.
PdfObject* ExpandKey(PdfObject* key) {
  if (key->Equals(&kNameBPC)) return &kNameBitsPerComponent;
  if (key->Equals(&kNameCS)) return &kNameColorSpace;
  if (key->Equals(&kNameAbbrevD)) return &kNameDecode;
  if (key->Equals(&kNameH)) return &kNameHeight;
  if (key->Equals(&kNameIM)) return &kNameImageMask;
  if (key->Equals(&kNameAbbrevI)) return &kNameFullInterpolate;
  if (key->Equals(&kNameW)) return &kNameWidth;
  return key;
}

bool IsKeywordBI(const PdfObject* o) {
  static constinit PdfKeyword kBI(PdfObject::kStatic, u"BI");
  return o->Equals(&kBI);
}

// A number as an int: reals truncated, clamped to the 32-bit range.
std::int32_t IntOf(const PdfNumber* n) {
  if (n->IsInteger()) return n->IntValue();
  const double v = n->RealValue();
  // Written so that NaN fails the range test too; it becomes INT_MIN, which the constructor
  // refuses as a width, height or depth.
  if (!(v > INT_MIN && v < INT_MAX)) return v > 0 ? INT_MAX : INT_MIN;
  return static_cast<std::int32_t>(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// SampleDecoder

SampleDecoder::~SampleDecoder() { delete reader; }

// The row stays the caller's and is only pointed at, so it must outlive the decoding; the reader
// belongs to the decoder.
void SampleDecoder::SetBuffer(std::uint8_t* r, std::int32_t len, int comps, int bits) {
  row = r;
  cursor = r;
  length = len;
  components = comps;
  bitsPerComponent = bits;
  // One reader serves every row: Init resets all of its state.
  if (reader == nullptr) reader = new SampleReader();
  if (reader != nullptr) reader->Init(bits, r, len);
}

// ---------------------------------------------------------------------------
// PdfImage

PdfImage::PdfImage(const PdfDict& dict, SeekableInputStream* stream, std::int16_t exactRead,
                   const std::uint8_t* fileKey)
    : PdfStream(dict, stream, exactRead, fileKey) {
  // The base class's verdict is saved and valid_ cleared, so each early return below leaves the
  // image unusable.
  const bool usable = valid_ != 0 && HasData();
  valid_ = 0;
  // Null when the entry is absent or no array; FinishRow then leaves the samples unmapped.
  decode_ = ResolveAsArray(Get(&kNameDecode));
  if (!usable) return;
  PdfNumber* w = ResolveAsNumber(Get(&kNameWidth));
  if (w == nullptr) return;
  PdfNumber* h = ResolveAsNumber(Get(&kNameHeight));
  if (h == nullptr) return;
  if (PdfObject* m = Get(&kNameImageMask)) {
    PdfObject* r = m->Resolve();
    if (r != nullptr && r->Type() == kPdfTypeBoolean && static_cast<PdfBoolean*>(r)->IsTrue()) {
      imageMask_ = -1;
    }
  }
  PdfNumber* bpc = ResolveAsNumber(Get(&kNameBitsPerComponent));
  if (bpc != nullptr) {
    bitsPerComponent_ = IntOf(bpc);
  } else if (imageMask_ != 0) {
    bitsPerComponent_ = 1;  // a stencil has one bit per pixel whether it says so or not
  } else {
    // Other images must state their depth; without it the row size cannot be known.
    return;
  }
  width_ = IntOf(w);
  height_ = IntOf(h);
  if (imageMask_ != 0 && bitsPerComponent_ != 1) {
    warnings::Reportf(WarningCode::kImageRefused, "image mask of %d bits refused",
                      bitsPerComponent_);
    return;
  }
  if (!IsSupportedDepth(bitsPerComponent_)) {
    warnings::Reportf(WarningCode::kImageRefused, "image of %d bits per component refused",
                      bitsPerComponent_);
    return;
  }
  // The product is taken in 64 bits, since two valid ints can multiply beyond 32.
  if (width_ <= 0 || height_ <= 0 ||
      static_cast<std::int64_t>(width_) * height_ > kMaxPixels) {
    warnings::Reportf(WarningCode::kImageRefused, "image of %d x %d pixels refused", width_,
                      height_);
    return;
  }
  ColorSpace* space = nullptr;
  if (imageMask_ != 0) {
    space = ColorSpace::Create(&kNameDeviceGray);
  } else {
    space = ColorSpace::Create(Get(&kNameColorSpace));
  }
  // The space is handed over before it is tested, so an unusable one is freed along with the
  // image.
  colorSpace_.reset(space);
  if (space == nullptr || !space->IsValid()) {
    warnings::Report(WarningCode::kImageRefused, "image colour space not usable");
    return;
  }
  components_ = space->InputComponents();
  if (components_ < 1 || components_ > kMaxComponents) return;
  // 16-bit samples are cut to their high byte on reading, so a pixel of three components takes 6
  // bytes in the raw row and 3 afterwards. Decoding and colour conversion work at this reduced
  // depth.
  sampleBits_ = bitsPerComponent_ == 16 ? 8 : bitsPerComponent_;
  const std::int64_t raw = RasterImage::RowBytes(width_, components_, bitsPerComponent_);
  const std::int64_t samples = RasterImage::RowBytes(width_, components_, sampleBits_);
  const std::int64_t outBits = space->OutputBitsPerPixel(sampleBits_);
  // Bits are rounded up to whole bytes: 3 pixels of 1 bit need (3 + 7) / 8 = 1 byte. A space that
  // gives no output depth yields -1 and is refused below.
  const std::int64_t out = outBits > 0 ? (outBits * width_ + 7) / 8 : -1;
  if (raw <= 0 || samples <= 0 || out <= 0 || raw > kMaxRowBytes || out > kMaxRowBytes) {
    warnings::Reportf(WarningCode::kImageRefused, "image rows of %d pixels too long", width_);
    return;
  }
  rawBytesPerRow_ = static_cast<std::int32_t>(raw);
  sampleBytesPerRow_ = static_cast<std::int32_t>(samples);
  outputBytesPerRow_ = static_cast<std::int32_t>(out);
  // One buffer receives the raw row and is converted in place, so it must hold the larger of the
  // two forms.
  bufferBytes_ = rawBytesPerRow_ > outputBytesPerRow_ ? rawBytesPerRow_ : outputBytesPerRow_;
  valid_ = -1;
}

PdfImage::~PdfImage() = default;

std::int16_t PdfImage::Kind() const { return kPdfKindImage; }

std::int32_t PdfImage::MapSample(std::int32_t sample, int bits, double dmin, double dmax) {
  const double max = std::ldexp(1.0, bits) - 1.0;
  // Spreads the sample range evenly over dmin to dmax and truncates: a 4-bit sample 5 over 0 to
  // 255 gives 5 * 255 / 15 = 85. Results outside the int range are clamped.
  const double v = dmin + sample * (dmax - dmin) / max;
  if (!(v > INT_MIN && v < INT_MAX)) return v > 0 ? INT_MAX : INT_MIN;
  return static_cast<std::int32_t>(v);
}

std::int16_t PdfImage::DecodeSamples(PdfArray* decode) {
  const int n = decoder_.components;
  const int b = decoder_.bitsPerComponent;
  // Works on the row last given to decoder_.SetBuffer and rewrites it in place. The array must
  // hold exactly one pair per component; a zero answer makes FinishRow fail the row.
  if (decode == nullptr || decoder_.reader == nullptr || decoder_.row == nullptr) return 0;
  if (n < 1 || n > kMaxComponents || decode->Count() != 2 * n) return 0;
  if (b != 1 && b != 2 && b != 4 && b != 8) return 0;
  const int levels = 1 << b;
  // The table is built once and reused for later rows while array, depth and component count stay
  // the same. State 0 means no table, 1 a table that changes nothing, 2 one to apply.
  if (decodeTableState_ == 0 || decodeTableOf_ != decode || decodeTableBits_ != b ||
      decodeTableComponents_ != n) {
    // Cleared first, so a failure halfway does not leave a partly filled table marked as ready.
    decodeTableState_ = 0;
    double pairs[2 * kMaxComponents];
    for (int i = 0; i < 2 * n; ++i) {
      PdfNumber* v = ResolveAsNumber(decode->Item(i));
      if (v == nullptr) return 0;
      pairs[i] = v->RealValue();
      if (!std::isfinite(pairs[i])) return 0;
    }
    // Each component's mapping, at the row's depth, onto the space's own unit
    // range and back to a sample of that depth.
    const int max = levels - 1;
    if (decodeTable_.Resize(n * levels) == 0) return 0;
    bool identity = true;
    ColorSpace* space = colorSpace_.get();
    for (int c = 0; c < n; ++c) {
      double low = 0.0, high = 1.0;
      // A stencil keeps the range 0 to 1. For other images the space supplies the range that its
      // full sample scale stands for.
      if (space != nullptr && imageMask_ == 0) space->DecodeRange(c, b, low, high);
      const double dmin = pairs[2 * c], dmax = pairs[2 * c + 1];
      for (int s = 0; s < levels; ++s) {
        // At 1 bit, [1 0] sends sample 0 to 1 and 1 to 0, which inverts the image. At 8 bits over
        // a range of 0 to 1, [0 0.5] sends 200 to about 0.392 and from there to sample 100.
        const double v = dmin + s * (dmax - dmin) / max;
        double t = high != low ? (v - low) / (high - low) * max : 0.0;
        // The negated test also turns a NaN into 0; together with the upper limit it keeps the
        // result within one sample of this depth.
        if (!(t > 0.0)) t = 0.0;
        if (t > max) t = max;
        const int mapped = static_cast<int>(std::floor(t + 0.5));
        decodeTable_[c * levels + s] = static_cast<std::uint8_t>(mapped);
        if (mapped != s) identity = false;
      }
    }
    decodeTableOf_ = decode;
    decodeTableBits_ = b;
    decodeTableComponents_ = n;
    decodeTableState_ = identity ? 1 : 2;
  }
  // A mapping that changes no sample costs nothing per row.
  if (decodeTableState_ == 1) return -1;
  std::uint8_t* row = decoder_.row;
  // Whole bytes are counted, so padding bits at the row's end are mapped as well. Each row starts
  // again at component 0, which lets i % n pick the table section.
  const std::int64_t total = static_cast<std::int64_t>(decoder_.length) * 8 / b;
  const std::uint8_t* t = decodeTable_.Items();
  if (b == 8) {
    for (std::int64_t i = 0; i < total; ++i) {
      row[i] = t[(i % n) * levels + row[i]];
    }
  } else {
    for (std::int64_t i = 0; i < total; ++i) {
      const std::int64_t bit = i * b;
      PutSample(row, bit, b, t[(i % n) * levels + GetSample(row, bit, b)]);
    }
  }
  return -1;
}

bool PdfImage::ReadSampleRow(std::uint8_t* buffer) {
  // Clearing the whole buffer makes the missing tail of a short row read as zero samples, not as
  // remains of the row before.
  std::memset(buffer, 0, static_cast<std::size_t>(bufferBytes_));
  if (dataEnded_) return false;
  const std::int32_t got = ReadFully(*this, buffer, rawBytesPerRow_);
  if (got < rawBytesPerRow_) {
    // A partly filled row is still delivered, and the next call stops at the flag above. The flag
    // also keeps the warning from being repeated for every later row.
    dataEnded_ = true;
    if (got == 0) {
      warnings::Report(WarningCode::kImageRefused, "image data ended before its last row");
      return false;
    }
    warnings::Report(WarningCode::kImageRefused, "image data ended inside a row");
  }
  if (bitsPerComponent_ == 16) {
    // The high byte of each sample; what a short read left is zero already.
    for (std::int32_t i = 0; i < sampleBytesPerRow_; ++i) buffer[i] = buffer[2 * i];
    std::memset(buffer + sampleBytesPerRow_, 0,
                static_cast<std::size_t>(rawBytesPerRow_ - sampleBytesPerRow_));
  }
  return true;
}

std::int16_t PdfImage::FinishRow(std::uint8_t* buffer) {
  // Decoding must come before the colour conversion, because its table is indexed by the samples
  // as stored and the conversion overwrites them. The decoder is set up again for each row.
  decoder_.SetBuffer(buffer, sampleBytesPerRow_, components_, sampleBits_);
  if (decode_ != nullptr && DecodeSamples(decode_) == 0) return 0;
  colorSpace_->ConvertImageRow(buffer, sampleBits_, width_, 0);
  return -1;
}

// ---------------------------------------------------------------------------
// PdfImageXObject

PdfImageXObject::PdfImageXObject(const PdfDict& dict, SeekableInputStream* stream,
                                 const std::uint8_t* fileKey)
    : PdfImage(dict, stream, 0, fileKey) {}

PdfImageXObject::~PdfImageXObject() {
  // An image may be released between BeginRows and EndRows, so an open stream is closed here too.
  if (IsOpen()) Close();
  rowsDelivered_ = height_;
}

PdfImageXObject* PdfImageXObject::Create(PdfDict* dict, SeekableInputStream* stream,
                                         const std::uint8_t* fileKey) {
  if (dict == nullptr) return nullptr;
  auto* image = new PdfImageXObject(*dict, stream, fileKey);
  if (image == nullptr) return nullptr;
  // An image that failed its checks is released here, so callers get either a usable image with a
  // reference to release or null.
  if (!image->IsUsable()) {
    image->Release();
    return nullptr;
  }
  return image;
}

void PdfImageXObject::RegisterWithParser() { RegisterPdfImageXObjectMaker(MakeImageXObject); }

std::int16_t PdfImageXObject::BeginRows() {
  if (IsOpen()) EndRows();
  // Reset after EndRows, which sets the count to the full height. Clearing both fields lets the
  // same image be drawn again from its first row.
  rowsDelivered_ = 0;
  dataEnded_ = false;
  return Open();
}

void PdfImageXObject::EndRows() {
  if (IsOpen()) Close();
  rowsDelivered_ = height_;
}

std::int16_t PdfImageXObject::ReadRow(std::uint8_t* buffer) {
  if (!colorSpace_ || !IsOpen() || rowsDelivered_ >= height_ || valid_ == 0) return 0;
  // Counted before the read, so a failed row uses up its place and the following call goes on to
  // the next one.
  ++rowsDelivered_;
  if (!ReadSampleRow(buffer)) return 0;
  return FinishRow(buffer);
}

// ---------------------------------------------------------------------------
// InlineDataStream

InlineDataStream::InlineDataStream(InputStream* contents)
    : contents_(contents), enabled_(contents != nullptr ? -1 : 0) {}

void InlineDataStream::Close() {
  // Whether calls are forwarded is settled at construction by the presence of a content stream;
  // without one this does nothing.
  if (enabled_ != 0) contents_->Close();
}

std::int32_t InlineDataStream::Read(void* buffer, std::int32_t n) {
  // Without a content stream the reading calls answer as an ended stream would: no bytes here, -1
  // from GetChar and true from AtEnd.
  return enabled_ != 0 ? contents_->Read(buffer, n) : 0;
}

int InlineDataStream::GetChar() { return enabled_ != 0 ? contents_->GetChar() : -1; }

void InlineDataStream::UngetChar(int byte) {
  if (enabled_ != 0) contents_->UngetChar(byte);
}

int InlineDataStream::AtEnd() { return enabled_ != 0 ? contents_->AtEnd() : -1; }

std::int32_t InlineDataStream::Skip(std::int32_t n) {
  return enabled_ != 0 ? contents_->Skip(n) : -1;
}

std::int16_t InlineDataStream::IsOk() {
  return enabled_ != 0 && contents_->IsOk() != 0 ? -1 : 0;
}

// ---------------------------------------------------------------------------
// PdfInlineImage

PdfInlineImage::PdfInlineImage(const PdfDict& dict, SeekableInputStream* data)
    : PdfImage(dict, data, -1, nullptr), rows_(1) {
  // The base checks have passed, so bufferBytes_ is positive and can divide the cap below. valid_
  // is cleared again until the rows are in memory.
  if (valid_ == 0) return;
  valid_ = 0;
  // The white-space byte after ID, which the tokenizer gave back.
  if (data->GetChar() < 0) return;
  // All data is read within this constructor, because Parse passes a stream object that lives only
  // until Parse returns.
  if (Open() == 0) return;
  // Rows are kept as they arrive, so a height the data cannot fill costs
  // nothing; rows beyond the cap are read and dropped.
  const std::int64_t cap = kMaxStoredBytes / bufferBytes_;
  Vector<std::uint8_t> row(bufferBytes_);
  if (row.Resize(bufferBytes_) == 0) {
    Close();
    return;
  }
  bool capped = false;
  for (std::int32_t i = 0; i < height_; ++i) {
    // Data that ends early stops the loop without making the image invalid; it simply has fewer
    // stored rows than its height.
    if (!ReadSampleRow(row.Items())) break;
    if (i >= cap) {
      capped = true;
      // Reading goes on without storing, so the content stream moves past the image data and its
      // bytes are not taken for operators.
      continue;
    }
    const std::int64_t at = static_cast<std::int64_t>(storedRows_) * sampleBytesPerRow_;
    if (rows_.Resize(static_cast<int>(at + sampleBytesPerRow_)) == 0) {
      capped = true;
      continue;
    }
    // Rows are kept as samples, before decoding and colour conversion; ReadRow does both on a
    // copy.
    std::memcpy(rows_.Items() + at, row.Items(), static_cast<std::size_t>(sampleBytesPerRow_));
    ++storedRows_;
    // A row that was cut short has been stored, zero-filled at its end, and nothing can follow it.
    if (dataEnded_) break;
  }
  if (capped) warnings::Report(WarningCode::kBudgetCap, "inline image rows beyond the cap dropped");
  Close();
  valid_ = -1;
}

PdfInlineImage::~PdfInlineImage() = default;

std::int16_t PdfInlineImage::BeginRows() {
  if (rowsOpen_ != 0) EndRows();
  // No stream is opened, since the rows are in memory; resetting the count is enough to replay
  // them.
  rowsDelivered_ = 0;
  rowsOpen_ = -1;
  return -1;
}

void PdfInlineImage::EndRows() {
  if (rowsOpen_ == 0) return;
  rowsDelivered_ = height_;
  rowsOpen_ = 0;
}

std::int16_t PdfInlineImage::ReadRow(std::uint8_t* buffer) {
  if (!colorSpace_ || rowsOpen_ == 0 || rowsDelivered_ >= height_ || valid_ == 0) return 0;
  // Rows that were not stored fail without moving the count, so each later call fails as well.
  if (rowsDelivered_ >= storedRows_) return 0;
  std::memset(buffer, 0, static_cast<std::size_t>(bufferBytes_));
  // The stored row is copied because FinishRow works in place; converting the original would spoil
  // a second drawing.
  std::memcpy(buffer, rows_.Items() + static_cast<std::int64_t>(rowsDelivered_) * sampleBytesPerRow_,
              static_cast<std::size_t>(sampleBytesPerRow_));
  ++rowsDelivered_;
  return FinishRow(buffer);
}

// Reads the dictionary backwards from the operand stack, so each value comes before its key: after
// BI /W 8 /H 4 the pops give 4, /H, 8, /W and then BI, which ends the loop. A value waits in
// pending until its key arrives. On success the caller owns the returned image; null means no
// usable image.
PdfInlineImage* PdfInlineImage::Parse(ContentInterpreter& in) {
  PdfOperandStack& stack = in.operands;
  Ref<PdfDict> dict(new PdfDict());
  if (!dict) return nullptr;
  Ref<PdfObject> pending;
  for (;;) {
    if (stack.Count() == 0) {
      // The stack ran out before BI, so a value still waiting for its key is put back.
      if (pending) stack.Push(pending.get());
      return nullptr;
    }
    Ref<PdfObject> top(stack.Pop());
    PdfObject* object = top.get();
    if (object == nullptr) continue;
    if (object->Type() == kPdfTypeKeyword) {
      // BI is taken off the stack for good. Another keyword means these operands are no inline
      // image, and it goes back on top of the waiting value.
      if (IsKeywordBI(object)) break;
      if (pending) stack.Push(pending.get());
      stack.Push(object);
      return nullptr;
    }
    if (!pending) {
      // A value.
      if (object->Type() == kPdfTypeArray) {
        PdfArray* source = static_cast<PdfArray*>(object);
        // A fresh array is filled, so expanding names, as in a colour space [/I /RGB ...], leaves
        // the operand's own array alone. Only its direct items are expanded.
        Ref<PdfArray> copy(new PdfArray());
        if (!copy) return nullptr;
        for (std::int32_t i = 0; i < source->Count(); ++i) {
          copy->Append(ExpandValueName(source->Item(i)));
        }
        pending.reset(copy.release());
      } else {
        PdfObject* expanded = ExpandValueName(object);
        // pending releases what it holds, while the expanded name may be a static one or the
        // operand that top releases, so it needs a reference of its own.
        expanded->AddRef();
        pending.reset(expanded);
      }
      continue;
    }
    // A key.
    if (object->Type() != kPdfTypeName) {
      stack.Push(pending.get());
      return nullptr;
    }
    dict->Put(ExpandKey(object), pending.get());
    pending.reset();
  }
  if (pending) {
    // A value without a key stands before the first pair; it is dropped.
    pending.reset();
  }
  // A colour space named by a resource.
  if (PdfObject* cs = dict->Get(&kNameColorSpace)) {
    // A name with no matching resource stays in the dictionary, so device spaces such as
    // DeviceGray reach the image constructor by name.
    PdfObject* resolved = cs->Resolve();
    if (resolved != nullptr && resolved->Type() == kPdfTypeName) {
      if (PdfObject* resource = in.FindResource(&kNameColorSpace, resolved)) {
        dict->Put(&kNameColorSpace, resource);
      }
    }
  }
  InlineDataStream data(in.contents);
  auto* image = new PdfInlineImage(*dict, &data);
  if (image == nullptr) return nullptr;
  // Unusable images are released here. The content stream keeps the position reached by then,
  // since its bytes are not given back.
  if (image->valid_ == 0) {
    image->Release();
    return nullptr;
  }
  return image;
}
