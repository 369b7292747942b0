// The memory probe made before a larger page bitmap is created, and the
// seams through which tests make it fail and watch the ladder that frees
// memory when it does.
#pragma once

#include <cstdint>

namespace render_memory {

// Extra bytes asked for beyond the bitmap's growth.
constexpr std::int64_t kProbeReserve = 512 * 1024;
// No page bitmap the platform makes is near this size: a larger probe fails
// without being tried.
constexpr std::int64_t kMaxProbeBytes = std::int64_t{1} << 30;

// The probe's size for a bitmap growing from `oldPixels` to `newPixels` at
// `depth` bits per pixel: (new - old) * depth / 8 + the reserve, computed in
// 64 bits and saturating.
std::int64_t ProbeRequest(std::int64_t newPixels, std::int64_t oldPixels, int depth);

// malloc of the request, freed at once; false when the block cannot be had.
bool Probe(std::int64_t bytes);

// Tests: the next n probes fail without allocating (a negative n: every
// probe); 0 lifts it.
void FailProbes(int n);
// Probes tried so far, and the size the last one asked for.
std::int64_t ProbeCount();
std::int64_t LastProbeRequest();

// Tests: told of every ladder step the controller runs (step 0 to 4 and the
// compaction level after it).
using LadderObserver = void (*)(int step, int level);
LadderObserver SetLadderObserver(LadderObserver observer);
void NoteLadderStep(int step, int level);

}  // namespace render_memory
