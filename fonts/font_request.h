// FontRequest: what a source handler makes from a description and an engine's
// factory turns into a renderer; its Equals is the font manager's cache key.
// Reference-counted: made with one reference, deleted with the last.
//
// Two requests for different fonts must never compare equal, or the second
// font is served by the first one's renderer: besides the names and the
// encodings, the requests compare their widths and the content of their
// embedded programs (object identity differs from one document to the next).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/heap_handle.h"
#include "foundation/ref_counted.h"
#include "foundation/string.h"
#include "foundation/vector.h"

class DifferencesList;
class PdfStream;

// The content of an embedded font program, as far as equality needs it: its
// decoded length and an MD5 digest of its bytes.
struct FontProgramDigest {
  bool present = false;
  std::uint32_t length = 0;
  std::uint8_t md5[16] = {};

  // Programs up to this size can be kept decoded by Of, so that loading them
  // does not decode the stream a second time.
  static constexpr std::uint32_t kMaxKeptBytes = 4u << 20;

  // Reads the stream once from the start (it is closed again after). With
  // keep, the decoded bytes are left there when the whole stream was read
  // and fits kMaxKeptBytes; else keep is left empty.
  static FontProgramDigest Of(PdfStream* program, std::vector<std::uint8_t>* keep = nullptr);
  bool operator==(const FontProgramDigest& other) const;
};

class FontRequest : public RefCounted {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Request kinds; each engine's factory accepts only its own.
  static constexpr int kTrueType = 0;
  static constexpr int kType3 = 3;
  static constexpr int kOutline = 256;
  static constexpr int kType1 = 257;

  FontRequest() = default;
  ~FontRequest() override = default;

  virtual int Kind() const = 0;
  // The same kind and names of the same length and units.
  virtual bool Equals(const FontRequest& other) const {
    return Kind() == other.Kind() && StringEquals(name, other.name) != 0;
  }

  // Style words read out of the name (case-sensitive); true is -1.
  int IsItalic() const;
  int IsUnderline() const;
  int IsStrikeOut() const;
  int IsSerif() const;
  int IsMonospace() const;
  int Weight() const;

  String name;
};

// The request of fonts drawn from outlines; the base of the Type 1 request.
class OutlineFontRequest : public FontRequest {
 public:
  OutlineFontRequest() = default;
  ~OutlineFontRequest() override;

  int Kind() const override { return kOutline; }
  // The base test, then equal encoding names, Differences, widths and
  // embedded programs.
  bool Equals(const FontRequest& other) const override;

  // Takes over the list (the old one is deleted).
  void SetDifferences(DifferencesList* list);

  String encodingName;                     // a built-in encoding's name, or empty
  DifferencesList* differences = nullptr;  // owned, or none
  DoubleVector widths;                     // text space units per code; empty: none given
  PdfStream* embeddedStream = nullptr;     // borrowed; the font dictionary holds it
  FontProgramDigest program;               // content of the embedded stream
};

class Type1FontRequest : public OutlineFontRequest {
 public:
  Type1FontRequest() = default;

  int Kind() const override { return kType1; }
  bool Equals(const FontRequest& other) const override;

  bool compactProgram = false;  // the stream is a Type1C program
  // The embedded stream already decoded (when the digest was just taken), for
  // the loader to take; empty: read the stream.
  std::vector<std::uint8_t> decodedProgram;
};

class TrueTypeFontRequest : public FontRequest {
 public:
  static constexpr double kUnknownMetric = -1.0;

  TrueTypeFontRequest() = default;
  ~TrueTypeFontRequest() override;

  int Kind() const override { return kTrueType; }
  // Kind, name, the four metrics, encoding name, Differences, widths and the
  // embedded program.
  bool Equals(const FontRequest& other) const override;

  void SetDifferences(DifferencesList* list);

  String encodingName;
  DifferencesList* differences = nullptr;
  DoubleVector widths;
  double averageWidth = 0.0;
  double maximumWidth = 0.0;
  double ascent = kUnknownMetric;
  double descent = kUnknownMetric;
  PdfStream* embeddedStream = nullptr;  // borrowed
  FontProgramDigest program;
};

// The description of source kind "Standard": a face by name (or several
// names separated by semicolons, tried in turn), with its encoding and style.
class StandardFontDescription : public RefCounted {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  StandardFontDescription() = default;
  // Every field copied, the Differences as a new list.
  StandardFontDescription(const StandardFontDescription& other);
  ~StandardFontDescription() override;

  void SetDifferences(DifferencesList* list);

  String encodingName;
  DifferencesList* differences = nullptr;  // owned, or none
  std::int32_t weight = 400;               // 100..900; anything else: none
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  String name;
};

// Appends the style words of the "Standard" and "GUI" handlers in their order:
// "italic", "underline", "strikeout" (only with withStrikeout), then the
// weight word (400 and unknown weights add none).
void AppendFontStyleWords(String& name, bool italic, bool underline, bool strikeout,
                          bool withStrikeout, std::int32_t weight);

// Equal widths vectors: the same count and the same values.
bool FontWidthsEqual(const DoubleVector& a, const DoubleVector& b);
