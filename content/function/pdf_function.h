// PdfFunction: a typed dictionary (kind 43) mapping m input numbers to n
// output numbers. Kinds: 0 sampled, 2 exponential, 3 stitching, 4 calculator.
// The document parser's typed factory makes the dictionary kinds (2 and 3)
// while the file is read; a function stream (kinds 0 and 4) stays a stream,
// and its function is made from it when first asked for (FromObject) and kept
// with it.
#pragma once

#include <cstdint>

#include "foundation/stream.h"
#include "foundation/vector.h"
#include "pdf/syntax/pdf_dict.h"

class PdfStream;
class String;

class PdfFunction : public PdfDict {
 public:
  // Builds the function the dictionary describes, or null when it is none or
  // unusable. Types 0 and 4 need the file stream standing on the first data
  // byte (the key deciphers it, null when the file is not encrypted).
  static PdfFunction* Create(PdfDict* dict, SeekableInputStream* fileStream,
                             const std::uint8_t* fileKey);
  // The same with the data of a stream object (null: none).
  static PdfFunction* CreateFromData(PdfDict* dict, PdfStream* data);
  // The function an object is or resolves to: a function itself, a function
  // stream (its function made once and kept with the stream), or a plain
  // function dictionary made into one here. A reference for the caller, or
  // null.
  static PdfFunction* FromObject(PdfObject* object);
  // A calculator from a program text already in hand (no stream is read).
  static PdfFunction* CreateCalculatorFromText(PdfDict* dict, const String& program);
  // Installs Create as the parser's maker for functions.
  static void RegisterWithParser();

  std::int16_t Kind() const override;

  // -1 on success with n outputs, 0 on failure (outputs not to be used).
  // The inputs are not changed.
  virtual std::int16_t Evaluate(const DoubleVector& inputs, DoubleVector& outputs) const = 0;
  virtual int FunctionType() const = 0;

  void ClipInputs(DoubleVector& values) const;
  void ClipOutputs(DoubleVector& values) const;

  int InputCount() const { return inputCount_; }
  int OutputCount() const { return outputCount_; }
  const DoubleVector& Domain() const { return domain_; }
  const DoubleVector& Range() const { return range_; }

 protected:
  // Base construction: copies the dictionary, reads /Domain and /Range.
  explicit PdfFunction(const PdfDict& dict);

  static bool Usable(const PdfFunction* f) { return f->Valid() != 0; }

  std::int32_t inputCount_ = 0;
  std::int32_t outputCount_ = 0;
  DoubleVector domain_;
  DoubleVector range_;
};

class PdfSampledFunction : public PdfFunction {
 public:
  // Largest sample table built: Size product × n values.
  static constexpr std::int64_t kMaxSampleValues = std::int64_t{1} << 23;

  PdfSampledFunction(const PdfDict& dict, PdfStream* data);
  std::int16_t Evaluate(const DoubleVector& inputs, DoubleVector& outputs) const override;
  int FunctionType() const override { return 0; }

  int ValueCount() const { return samples_.Count(); }
  std::uint32_t Sample(int i) const { return samples_[i]; }

 private:
  bool ReadSamples(PdfStream* data, std::int64_t valueCount);

  IntVector sizes_;
  DoubleVector encode_;
  DoubleVector decode_;
  std::int32_t bitsPerSample_ = 0;
  Vector<std::uint32_t> samples_;
};

class PdfExponentialFunction : public PdfFunction {
 public:
  explicit PdfExponentialFunction(const PdfDict& dict);
  std::int16_t Evaluate(const DoubleVector& inputs, DoubleVector& outputs) const override;
  int FunctionType() const override { return 2; }

 private:
  DoubleVector c0_;
  DoubleVector c1_;
  double exponent_ = 1.0;
};

class PdfStitchingFunction : public PdfFunction {
 public:
  // Nested evaluations (stitching within stitching) stop here, so that a
  // function reaching itself through /Functions fails instead of recursing.
  static constexpr int kMaxDepth = 32;

  explicit PdfStitchingFunction(const PdfDict& dict);
  std::int16_t Evaluate(const DoubleVector& inputs, DoubleVector& outputs) const override;
  int FunctionType() const override { return 3; }

 private:
  std::int32_t functionCount_ = 0;
  DoubleVector bounds_;
  DoubleVector encode_;
};
