// PdfVisited: the object numbers one walk over the document's objects has
// reached. Page trees, name trees, outlines and destination chains come from
// the file and may lead back to where they started (a /Kids entry naming an
// ancestor, an outline whose /Next comes round again); every walk over them
// enters the objects it reaches here and stops at one it has seen. A walk
// also stops at kMaxSteps objects or kMaxDepth levels, so that a file whose
// objects are not cached (each reference loading a fresh copy) cannot lead it
// on without end either.
#pragma once

#include <cstdint>

#include "foundation/hash_map.h"

class PdfObject;

class PdfVisited {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Levels of a tree a walk goes down at most (page trees, name trees,
  // outlines are far shallower in every real file).
  static constexpr int kMaxDepth = 256;
  // Objects one walk enters at most.
  static constexpr std::int32_t kMaxSteps = 1 << 20;

  PdfVisited();
  PdfVisited(const PdfVisited&) = delete;
  PdfVisited& operator=(const PdfVisited&) = delete;

  // True when the walk may go on to the object with this number: it was not
  // entered before and the step limit is not reached. Numbers below 0 (direct
  // objects) are only counted. False too when memory to remember the number
  // is short: the walk stops rather than risk going round.
  bool Enter(std::int32_t number);
  // Enter with the object number an object comes from: a reference's own
  // number, an indirect object's number, -1 for a direct object.
  bool EnterObject(const PdfObject* object);
  bool Contains(std::int32_t number) const { return numbers_.Contains(number); }
  std::int32_t Steps() const { return steps_; }
  // Numbers moved to a larger table so far: the walk's bookkeeping work.
  std::int64_t Rechained() const { return rechained_; }

 private:
  IntHashMap<std::int8_t> numbers_;
  std::int32_t steps_;
  std::int64_t rechained_;
};
