/*
 * Builds PDF function objects from dictionaries and evaluates types 0, 2 and 3; type 4 is only
 * constructed here. The base constructor reads Domain and Range, then a derived constructor
 * withdraws the valid mark, reads its own entries and sets the mark again as its last step, so an
 * early return leaves an unusable object that CreateFromData releases. Evaluate works on a clipped
 * copy of the inputs and answers -1 on success and 0 on failure. A stitching function finds its
 * sub-function through FromObject at evaluation time, and FromObject keeps a function made from a
 * stream on that stream for reuse.
 */
#include "content/function/pdf_function.h"

#include <cmath>

#include "content/function/pdf_calculator_function.h"
#include "foundation/bit_reader.h"
#include "foundation/ref.h"
#include "foundation/warnings.h"
#include "pdf/syntax/pdf_array.h"
#include "pdf/syntax/pdf_names.h"
#include "pdf/syntax/pdf_stream.h"
#include "pdf/syntax/pdf_typed_factory.h"

namespace {

constexpr std::int16_t kUsable = -1;

PdfArray* ArrayEntry(const PdfDict& dict, PdfName* key) {
  return PdfObject::ResolveAsArray(dict.Get(key));
}

// Appends every element's value; false (vector emptied) when one is not a number.
bool AppendNumbers(const PdfArray* array, DoubleVector& out) {
  for (int i = 0; i < array->Count(); ++i) {
    PdfNumber* number = PdfObject::ResolveAsNumber(array->Item(i));
    if (number == nullptr || !out.Push(number->RealValue())) {
      // Entries that were in out before the call go too, so a list ends up either whole or empty.
      // The sampled constructor relies on this when it tests for a count of 0 to choose its
      // defaults.
      out.Clear();
      return false;
    }
  }
  return true;
}

// The clipping rule: a value that is not a number becomes lo, and lo > hi
// gives hi.
double Clip(double x, double lo, double hi) {
  const double t = x > lo ? x : lo;
  return t < hi ? t : hi;
}

PdfObject* MakeFunction(PdfDict* dict, SeekableInputStream* stream, const std::uint8_t* key) {
  return PdfFunction::Create(dict, stream, key);
}

// Installed at start-up, so that files parsed before the first page renders
// get their functions too.
const bool gRegistered = [] {
  RegisterPdfFunctionMaker(MakeFunction);
  return true;
}();

// Evaluation depth of stitching functions on this thread.
thread_local int gStitchDepth = 0;

}  // namespace

PdfFunction::PdfFunction(const PdfDict& dict) : PdfDict(dict) {
  SetValid(0);
  PdfArray* domain = ArrayEntry(*this, &kNameDomain);
  if (domain == nullptr || domain->Count() < 2 || domain->Count() % 2 != 0) return;
  if (!AppendNumbers(domain, domain_)) return;
  inputCount_ = domain->Count() / 2;
  SetValid(kUsable);
  // From here on the function counts as valid whatever Range holds. Types that cannot do without
  // Range, such as type 0, have to test range_ themselves.
  outputCount_ = 0;
  PdfArray* range = ArrayEntry(*this, &kNameRange);
  if (range == nullptr) return;
  outputCount_ = range->Count() / 2;
  // An odd Range such as [0 1 0] leaves outputCount_ at 1 with range_ empty, so outputCount_ alone
  // does not prove that there are bounds to read.
  if (outputCount_ == 0 || range->Count() % 2 != 0) return;
  AppendNumbers(range, range_);
}

std::int16_t PdfFunction::Kind() const { return kPdfKindFunction; }

void PdfFunction::ClipInputs(DoubleVector& values) const {
  for (int i = 0; i < values.Count() && i < inputCount_; ++i) {
    values[i] = Clip(values[i], domain_[2 * i], domain_[2 * i + 1]);
  }
}

void PdfFunction::ClipOutputs(DoubleVector& values) const {
  // The pairs really stored are counted because outputCount_ can be larger: range_ may be empty,
  // and the type 2 constructor raises outputCount_ to the length of C0 or C1. Outputs without a
  // pair pass unclipped.
  const int pairs = range_.Count() / 2;
  for (int i = 0; i < values.Count() && i < outputCount_ && i < pairs; ++i) {
    values[i] = Clip(values[i], range_[2 * i], range_[2 * i + 1]);
  }
}

PdfFunction* PdfFunction::Create(PdfDict* dict, SeekableInputStream* fileStream,
                                 const std::uint8_t* fileKey) {
  if (dict == nullptr) return nullptr;
  if (fileStream == nullptr) return CreateFromData(dict, nullptr);
  Ref<PdfStream> data(new PdfStream(*dict, fileStream, 0, fileKey));
  return data ? CreateFromData(dict, data.get()) : nullptr;
}

PdfFunction* PdfFunction::CreateFromData(PdfDict* dict, PdfStream* data) {
  if (dict == nullptr) return nullptr;
  PdfNumber* type = PdfObject::ResolveAsNumber(dict->Get(&kNameFunctionType));
  if (type == nullptr) return nullptr;
  PdfFunction* f = nullptr;
  switch (type->IntValue()) {
    case 0:
      if (data == nullptr) return nullptr;
      f = new PdfSampledFunction(*dict, data);
      break;
    case 2:
      f = new PdfExponentialFunction(*dict);
      break;
    case 3:
      f = new PdfStitchingFunction(*dict);
      break;
    case 4:
      f = new PdfCalculatorFunction(*dict, data);
      break;
    default:
      return nullptr;
  }
  if (f == nullptr) return nullptr;
  // A constructor cannot return a failure, so it reports one through the valid mark. Releasing
  // here means callers get either a usable function or null.
  if (!f->IsValid()) {
    f->Release();
    return nullptr;
  }
  return f;
}

PdfFunction* PdfFunction::FromObject(PdfObject* object) {
  PdfObject* resolved = object != nullptr ? object->Resolve() : nullptr;
  if (resolved == nullptr || resolved->Type() != kPdfTypeDict) return nullptr;
  if (resolved->Kind() == kPdfKindFunction) {
    // Each successful path hands the caller a reference to release: an added one for an existing
    // function, the initial one for a function made from a plain dictionary.
    resolved->AddRef();
    return static_cast<PdfFunction*>(resolved);
  }
  if (resolved->Kind() == kPdfKindPlain) {
    return CreateFromData(static_cast<PdfDict*>(resolved), nullptr);
  }
  PdfStream* stream = PdfStream::FromObject(resolved);
  if (stream == nullptr) return nullptr;
  if (!stream->HasDerived()) {
    if (stream->IsOpen()) {
      // Reading it now would lose the place of whoever reads it (a content
      // stream named as its own page's tint transform).
      warnings::Report(WarningCode::kNestingLimit,
                       "a stream being read is named as a function; refused");
      return nullptr;
    }
    Ref<PdfFunction> made(CreateFromData(stream, stream));
    stream->SetDerived(made.get());
  }
  PdfObject* derived = stream->Derived();
  // The derived slot is not reserved for functions, so the kind is checked before the cast.
  if (derived == nullptr || derived->Kind() != kPdfKindFunction) return nullptr;
  derived->AddRef();
  return static_cast<PdfFunction*>(derived);
}

void PdfFunction::RegisterWithParser() { RegisterPdfFunctionMaker(MakeFunction); }

// ---- type 0 ----

PdfSampledFunction::PdfSampledFunction(const PdfDict& dict, PdfStream* data) : PdfFunction(dict) {
  // The base result is saved first because the next line overwrites it.
  const bool baseOk = IsValid();
  SetValid(0);
  if (!baseOk || range_.Count() == 0) return;
  const int m = inputCount_;
  const int n = outputCount_;

  PdfArray* size = ArrayEntry(*this, &kNameSize);
  if (size == nullptr || size->Count() != m) return;
  std::int64_t valueCount = n;
  for (int i = 0; i < m; ++i) {
    PdfNumber* number = PdfObject::ResolveAsNumber(size->Item(i));
    if (number == nullptr) return;
    // A dimension without samples has no nearest sample to take.
    if (number->IntValue() < 1) return;
    sizes_.Push(number->IntValue());
    valueCount *= number->IntValue();
    // Testing after each factor keeps the product within the limit from one dimension to the next,
    // so it cannot grow unchecked. Sizes 4 and 3 with 3 outputs give 3, 12, then 36 values.
    if (valueCount > kMaxSampleValues) {
      warnings::Reportf(WarningCode::kBudgetCap,
                        "sampled function of more than %lld values refused",
                        static_cast<long long>(kMaxSampleValues));
      return;
    }
  }
  // The pushes above are not checked one by one; a failed one shows here as a short list.
  if (sizes_.Count() != m) return;

  PdfNumber* bits = PdfObject::ResolveAsNumber(Get(&kNameBitsPerSample));
  if (bits == nullptr) return;
  switch (bits->IntValue()) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 12:
    case 16:
    case 24:
    case 32:
      bitsPerSample_ = bits->IntValue();
      break;
    default:
      return;
  }

  PdfArray* encode = ArrayEntry(*this, &kNameEncode);
  if (encode != nullptr && encode->Count() == 2 * m) AppendNumbers(encode, encode_);
  // A missing, wrongly sized or non-numeric Encode falls back to the whole sample range: a
  // dimension of 5 samples gets 0 to 4.
  if (encode_.Count() == 0) {
    for (int i = 0; i < m; ++i) {
      encode_.Push(0.0);
      encode_.Push(double(sizes_[i]) - 1.0);
    }
  }
  PdfArray* decode = ArrayEntry(*this, &kNameDecode);
  if (decode != nullptr && decode->Count() == 2 * n) AppendNumbers(decode, decode_);
  if (decode_.Count() == 0) decode_.Assign(range_);
  if (encode_.Count() != 2 * m || decode_.Count() != 2 * n) return;

  if (!ReadSamples(data, valueCount)) return;
  SetValid(kUsable);
}

bool PdfSampledFunction::ReadSamples(PdfStream* stream, std::int64_t valueCount) {
  if (stream == nullptr) return false;
  // Samples are packed without padding and only the total is rounded up to bytes: 5 values of 12
  // bits are 60 bits, so 8 bytes.
  const std::int64_t neededBytes = (valueCount * bitsPerSample_ + 7) / 8;
  // Unfiltered data hold exactly their length: a table they cannot fill is
  // refused before anything is read.
  if (Get(&kNameFilter) == nullptr && stream->Length() >= 0 && neededBytes > stream->Length()) {
    warnings::Report(WarningCode::kStreamTooLarge, "sampled function larger than its data");
    return false;
  }
  if (!stream->HasData() || stream->Open() == 0) return false;
  BitReader reader(stream);
  bool ok = reader.Ok() != 0;
  // The table grows as samples arrive, so short (filtered) data never cost
  // the whole table.
  for (std::int64_t i = 0; ok && i < valueCount; ++i) {
    std::uint32_t value = 0;
    // Takes at most 8 bits per read, high bits first. A 12-bit sample 0xABC arrives as 0xAB and
    // then 0xC, joined as (0xAB << 4) | 0xC.
    for (int left = bitsPerSample_; left > 0;) {
      const int take = left < 8 ? left : 8;
      const int chunk = reader.ReadBits(take);
      if (chunk < 0) {
        ok = false;
        break;
      }
      value = (take == 32 ? 0 : value << take) | std::uint32_t(chunk);
      left -= take;
    }
    if (ok && !samples_.Push(value)) ok = false;
  }
  // Once the stream is open, every failure only clears ok and leaves the loops, so this Close is
  // always reached.
  stream->Close();
  if (!ok) samples_.Clear();
  return ok;
}

std::int16_t PdfSampledFunction::Evaluate(const DoubleVector& inputs, DoubleVector& outputs) const {
  if (!IsValid() || inputs.Count() != inputCount_) return 0;
  DoubleVector x;
  if (!x.Assign(inputs)) return 0;
  ClipInputs(x);
  const int n = outputCount_;
  std::int64_t offset = 0;
  // The first input varies fastest and the outputs of one grid point lie side by side. With sizes
  // 4 and 3 and 3 outputs, indices (2, 1) give 2 * 3 + 1 * 12 = 18.
  std::int64_t stride = n;
  for (int i = 0; i < inputCount_; ++i) {
    const double d0 = domain_[2 * i];
    const double d1 = domain_[2 * i + 1];
    const double e0 = encode_[2 * i];
    const double e1 = encode_[2 * i + 1];
    // Maps Domain onto Encode: 0.3 in 0..1 with Encode 0..4 gives 1.2. Equal Domain bounds give
    // 0/0, which Clip on the next line turns into 0.
    double v = e0 + (x[i] - d0) * (e1 - e0) / (d1 - d0);
    v = Clip(v, 0.0, double(sizes_[i]) - 1.0);
    // Rounds to the nearest sample, with no interpolation between neighbours: 1.2 takes sample 1,
    // 1.5 takes sample 2.
    std::int64_t index = v > 0 ? std::int64_t(v + 0.5) : std::int64_t(v - 0.5);
    if (index < 0) index = 0;
    if (index > sizes_[i] - 1) index = sizes_[i] - 1;
    offset += index * stride;
    stride *= sizes_[i];
  }
  if (offset < 0 || offset + n > samples_.Count()) return 0;
  outputs.Clear();
  const double maxSample =
      bitsPerSample_ == 32 ? 4294967295.0 : double((std::uint64_t{1} << bitsPerSample_) - 1);
  for (int j = 0; j < n; ++j) {
    const double y = double(samples_[int(offset) + j]);
    // Scales the raw sample from 0..maxSample to its Decode pair: 51 of 255 with Decode -1 1 gives
    // -1 + 51 * 2 / 255 = -0.6.
    if (!outputs.Push(decode_[2 * j] + y * (decode_[2 * j + 1] - decode_[2 * j]) / maxSample)) {
      return 0;
    }
  }
  ClipOutputs(outputs);
  return -1;
}

// ---- type 2 ----

PdfExponentialFunction::PdfExponentialFunction(const PdfDict& dict) : PdfFunction(dict) {
  const bool baseOk = IsValid();
  SetValid(0);
  if (!baseOk || inputCount_ != 1) return;
  PdfNumber* exponent = PdfObject::ResolveAsNumber(Get(&kNameN));
  if (exponent == nullptr) return;
  exponent_ = exponent->RealValue();
  PdfArray* c0 = ArrayEntry(*this, &kNameC0);
  PdfArray* c1 = ArrayEntry(*this, &kNameC1);
  // The output count is the largest of 1, the Range pairs and the lengths of C0 and C1. Entries
  // that give no number become 0 for C0 and 1 for C1, so both lists always have n entries for
  // Evaluate to index.
  int n = outputCount_ > 1 ? outputCount_ : 1;
  if (c0 != nullptr && c0->Count() > n) n = c0->Count();
  if (c1 != nullptr && c1->Count() > n) n = c1->Count();
  outputCount_ = n;
  for (int i = 0; i < n; ++i) {
    PdfNumber* a = c0 != nullptr ? PdfObject::ResolveAsNumber(c0->Item(i)) : nullptr;
    PdfNumber* b = c1 != nullptr ? PdfObject::ResolveAsNumber(c1->Item(i)) : nullptr;
    if (!c0_.Push(a != nullptr ? a->RealValue() : 0.0)) return;
    if (!c1_.Push(b != nullptr ? b->RealValue() : 1.0)) return;
  }
  SetValid(kUsable);
}

std::int16_t PdfExponentialFunction::Evaluate(const DoubleVector& inputs,
                                              DoubleVector& outputs) const {
  if (!IsValid() || inputs.Count() < 1) return 0;
  DoubleVector x;
  if (!x.Assign(inputs)) return 0;
  ClipInputs(x);
  const double power = std::pow(x[0], exponent_);
  outputs.Clear();
  for (int j = 0; j < outputCount_; ++j) {
    // With C0 0.2, C1 1, exponent 2 and input 0.5, power is 0.25 and the output 0.2 + 0.25 * 0.8 =
    // 0.4.
    if (!outputs.Push(c0_[j] + power * (c1_[j] - c0_[j]))) return 0;
  }
  ClipOutputs(outputs);
  return -1;
}

// ---- type 3 ----

PdfStitchingFunction::PdfStitchingFunction(const PdfDict& dict) : PdfFunction(dict) {
  const bool baseOk = IsValid();
  SetValid(0);
  if (!baseOk || inputCount_ != 1) return;
  PdfArray* functions = ArrayEntry(*this, &kNameFunctions);
  if (functions == nullptr || functions->Count() < 1) return;
  const int k = functions->Count();
  PdfArray* bounds = ArrayEntry(*this, &kNameBounds);
  if (bounds == nullptr || bounds->Count() != k - 1) return;
  // The Domain ends are stored around Bounds, so k functions have k + 1 limits and interval j runs
  // from bounds_[j] to bounds_[j + 1] without special cases at either end.
  bounds_.Push(domain_[0]);
  if (!AppendNumbers(bounds, bounds_)) return;
  bounds_.Push(domain_[1]);
  // AppendNumbers empties on failure, so the count tells whether all were read.
  if (bounds_.Count() != k + 1) return;
  PdfArray* encode = ArrayEntry(*this, &kNameEncode);
  if (encode == nullptr || encode->Count() != 2 * k || !AppendNumbers(encode, encode_)) return;
  // The sub-functions themselves are not looked up here, so an unusable one shows only when
  // Evaluate selects it and returns 0.
  functionCount_ = k;
  SetValid(kUsable);
}

std::int16_t PdfStitchingFunction::Evaluate(const DoubleVector& inputs,
                                            DoubleVector& outputs) const {
  if (!IsValid() || inputs.Count() < 1) return 0;
  DoubleVector x;
  if (!x.Assign(inputs)) return 0;
  ClipInputs(x);
  const double v = x[0];
  // A value on a bound belongs to the interval that starts there: with Domain 0 1 and one bound
  // 0.5, input 0.5 picks j = 1. Stopping at functionCount_ - 1 keeps the upper Domain end in the
  // last interval.
  int j = 0;
  while (j < functionCount_ - 1 && v >= bounds_[j + 1]) ++j;
  // Maps the interval onto the sub-function's Encode pair, which may run backwards: 0.6 in 0.5..1
  // with Encode 1 0 gives 1 + 0.1 * -1 / 0.5 = 0.8.
  x[0] = encode_[2 * j] +
         (v - bounds_[j]) * (encode_[2 * j + 1] - encode_[2 * j]) / (bounds_[j + 1] - bounds_[j]);
  PdfArray* functions = ArrayEntry(*this, &kNameFunctions);
  if (functions == nullptr) return 0;
  Ref<PdfFunction> sub(FromObject(functions->Item(j)));
  if (!sub) return 0;
  // Functions can lead back to the same stitching function, so the nesting is bounded here rather
  // than by the stack.
  if (gStitchDepth >= kMaxDepth) {
    warnings::Report(WarningCode::kDepthLimit, "stitching functions nested past their limit");
    return 0;
  }
  // No return may come between the increment and the decrement, or the depth would stay raised for
  // later evaluations on this thread.
  ++gStitchDepth;
  const std::int16_t result = sub->Evaluate(x, outputs);
  --gStitchDepth;
  return result;
}
