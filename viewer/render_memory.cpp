/*
 * Sizes and tries the trial allocation made before a page bitmap grows, and keeps the process-wide
 * counters and test hooks around it. A saturated ProbeRequest lies above kMaxProbeBytes, so Probe
 * turns it down without allocating.
 */
#include "viewer/render_memory.h"

#include <cstdlib>
#include <limits>

namespace render_memory {

namespace {

int failures = 0;
std::int64_t probes = 0;
std::int64_t lastRequest = 0;
LadderObserver observer = nullptr;
// Called through volatile pointers so that the compiler cannot drop the
// pair as an allocation whose block is never used.
void* (*volatile allocate)(std::size_t) = std::malloc;
void (*volatile release)(void*) = std::free;

}  // namespace

std::int64_t ProbeRequest(std::int64_t newPixels, std::int64_t oldPixels, int depth) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  if (newPixels < 0) newPixels = kMax;
  if (oldPixels < 0) oldPixels = 0;
  if (depth < 1) depth = 1;
  const std::int64_t growth = newPixels > oldPixels ? newPixels - oldPixels : 0;
  // Dividing the limit keeps this check itself from overflowing. Growing from 40000 to 100000
  // pixels at 16 bits gives 60000 * 16 / 8 + 524288 = 644288 bytes.
  if (growth > (kMax - kProbeReserve) / depth) return kMax;
  return growth * depth / 8 + kProbeReserve;
}

bool Probe(std::int64_t bytes) {
  ++probes;
  lastRequest = bytes;
  // A positive count runs down by one per probe; a negative one stays until FailProbes sets
  // another value.
  if (failures != 0) {
    if (failures > 0) --failures;
    return false;
  }
  if (bytes < 0 || bytes > kMaxProbeBytes) return false;
  void* block = allocate(static_cast<std::size_t>(bytes));
  if (block == nullptr) return false;
  release(block);
  return true;
}

void FailProbes(int n) { failures = n; }

std::int64_t ProbeCount() { return probes; }

std::int64_t LastProbeRequest() { return lastRequest; }

LadderObserver SetLadderObserver(LadderObserver next) {
  LadderObserver previous = observer;
  observer = next;
  return previous;
}

void NoteLadderStep(int step, int level) {
  if (observer != nullptr) observer(step, level);
}

}  // namespace render_memory
