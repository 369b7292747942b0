// What a save puts over bytes of its own that must not count: an update that
// landed after another program's bytes (its offsets count from the wrong
// place), or one that fell short. The bytes are never cut off, since bytes
// that another program appended after them would go too: they are
// overwritten in place, and only they, with a filler that says nothing to a
// reader. Blanks with a line end every 80 bytes; when there is room, the
// filler ends with "startxref", the number of the last "startxref" that
// stands before it, and "%%EOF", so that a reader looking for the last
// "startxref" of the file finds what it would find without our bytes.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// How far before the filler the search for the last "startxref" looks.
constexpr std::uint64_t kPdfFillerSearchBytes = std::uint64_t{16} << 20;

// Overwrites `length` bytes of the file from `start` with the filler and
// flushes the file. The number in the filler is that of the last
// "startxref" in the file's bytes from `searchFrom` (at most
// kPdfFillerSearchBytes before `start`) to `start`, or `fallback` when there
// is none there (-1: none, the filler is blanks and line ends only). `file`
// is open for reading and writing, not appending; the range must lie within
// the file. True when the filler is on the disk.
bool PdfOverwriteWithFiller(HANDLE file, std::uint64_t searchFrom, std::uint64_t start,
                            std::uint64_t length, std::int64_t fallback);
