// FontRequest: what a source handler makes from a description and an engine's
// factory turns into a renderer; its Equals is the font manager's cache key.
// Reference-counted: made with one reference, deleted with the last.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/ref_counted.h"
#include "foundation/string.h"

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

  String name;
};
