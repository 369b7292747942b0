// The warning channel: where the engine says that it met bad input, degraded
// and went on. Nothing is formatted or stored unless a listener is installed,
// so the channel costs one pointer test when nobody listens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class WarningCode : std::uint16_t {
  kNone = 0,
  // Files and objects
  kXrefSectionUnreadable = 100,  // an older section of the /Prev chain; its objects load as null
  kObjectNotFound,               // no object at the offset the table gives
  kObjectDamaged,                // object syntax broken; what was read is kept
  kCountNotTrusted,              // a /Count or size the file cannot hold; counted instead
  kDepthLimit,                   // nesting or a reference chain cut at its limit
  kSaveRefused,                  // a save refused: an object cannot be written back as read
  kPageBoxDefaulted,             // a page without a usable box; US Letter serves
  kSaveRecovered,                // a save cut off before its end was completed or taken back
  kSaveUnrecorded,               // a save went without its write-ahead record (no private folder)
  kSaveRecordSkipped,            // a write-ahead record not run: not the user's alone, or not
                                 // one the writer makes, or its file is no PDF
  kSaveFailed,                   // a save's write fell short: of its record (the file untouched)
                                 // or of the update (what went out made inert)
  // Streams
  kStreamDecodeError = 200,  // a filter stopped on bad data; the bytes before it are kept
  kStreamTooLarge,           // a filter refused a row or buffer larger than the data can fill
  kStreamTruncated,          // stream data ends before its length
  // Drawing
  kImageNotDrawn = 300,  // an image failed to decode or to blit
  kRegionCap,            // a region or edge list reached its cap
  kBudgetCap,            // a work or memory budget reached
  kImageRefused,         // image parameters refused, or its data ended early; the rest is blank
  // Page content
  kContentSyntax = 400,  // a stray token or malformed operator skipped
  kContentOperand,       // an operator with missing or wrong operands ignored
  kResourceMissing,      // a named resource not found
  kNestingLimit,         // forms, q or Type 3 glyphs nested past their limit
  kColorSpaceDamaged,    // a colour space with entries out of range or missing; defaulted
  // Fonts
  kFontFallback = 500,  // a font could not be loaded; a substitute serves
  kFontProgramDamaged,  // a font program with bad data; glyphs skipped
  kFontDictDamaged,     // a font, descriptor or encoding entry out of range or missing; defaulted
};

struct Warning {
  WarningCode code;
  std::string text;
};

class WarningListener {
 public:
  virtual ~WarningListener() = default;
  virtual void OnWarning(WarningCode code, const char* text) = 0;
};

namespace warnings {

// The installed listener, or null; one per thread.
WarningListener*& CurrentListener();

inline bool Listening() { return CurrentListener() != nullptr; }

// Reports a warning with a fixed text.
void Report(WarningCode code, const char* text);
// Reports a warning whose text is formatted (printf style, "C" locale
// numbers only through %d/%u/%s/%lld); the format runs only when listened to.
void Reportf(WarningCode code, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Short stable name of a code ("stream-decode-error").
const char* CodeName(WarningCode code);

}  // namespace warnings

// Installs itself as the listener for its lifetime, restoring the previous
// one after; keeps every warning reported meanwhile (up to a cap, counting
// the rest).
class WarningCollector : public WarningListener {
 public:
  static constexpr std::size_t kMaxKept = 1000;

  WarningCollector();
  ~WarningCollector() override;
  WarningCollector(const WarningCollector&) = delete;
  WarningCollector& operator=(const WarningCollector&) = delete;

  void OnWarning(WarningCode code, const char* text) override;

  const std::vector<Warning>& Warnings() const { return kept_; }
  std::size_t Count() const { return count_; }
  bool Has(WarningCode code) const;
  bool Empty() const { return count_ == 0; }

 private:
  WarningListener* previous_;
  std::vector<Warning> kept_;
  std::size_t count_ = 0;
};
