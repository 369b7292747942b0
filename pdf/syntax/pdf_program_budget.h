// The bytes of embedded programs (font programs installed from its streams)
// that one document may have held in memory at once. A font program is
// bounded on its own; this bounds their sum, so that a file of many large
// programs cannot take memory without end. The file makes one, and every
// stream it reads shares it, so that it lives as long as any of them.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/ref_counted.h"

class PdfProgramBudget : public RefCounted {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // What a document's programs may hold together unless it is set otherwise.
  static constexpr std::uint64_t kDefaultLimit = std::uint64_t{128} << 20;

  PdfProgramBudget() = default;

  // Takes n bytes when they fit under the limit with what is held; false
  // (nothing taken, the refusal counted) when they do not.
  bool Take(std::uint64_t n) {
    if (n > limit_ || held_ > limit_ - n) {
      ++refusals_;
      return false;
    }
    held_ += n;
    return true;
  }
  // Gives back what a Take took.
  void Give(std::uint64_t n) { held_ = n < held_ ? held_ - n : 0; }

  std::uint64_t Held() const { return held_; }
  std::uint64_t Limit() const { return limit_; }
  void SetLimit(std::uint64_t limit) { limit_ = limit; }
  std::int64_t Refusals() const { return refusals_; }

 private:
  std::uint64_t limit_ = kDefaultLimit;
  std::uint64_t held_ = 0;
  std::int64_t refusals_ = 0;
};
