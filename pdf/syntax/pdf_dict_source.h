// A dictionary object written back from its own bytes. The parser is lenient:
// a dictionary such as << /A 1e5 /B /C >> reads as /A 1, e5 /B, /C null, and
// written from that reading it would say something else than the file said
// (for other readers, a keyword used as a key). So an object that must be
// written back with one entry added (the catalog with /LumenoData) is copied
// from the file byte for byte and only that entry is put in front.
#pragma once

#include <cstdint>

#include "foundation/stream.h"
#include "foundation/string.h"

enum class PdfDictSourceResult : std::int16_t {
  kCopied = 0,
  kNotInFile,       // no "n g obj" header at the position
  kNotADictionary,  // the object is no dictionary
  kUnbalanced,      // brackets that do not close as they open, or object
                    // keywords ("endobj", "stream"...) inside: readers
                    // disagree where such an object ends
  kStream,          // the dictionary of a stream: its data cannot be copied
  kKeyAmbiguous,    // the key is there, in a dictionary whose entries cannot
                    // be told apart (a key that is no name, a keyword value,
                    // an odd count): it cannot be taken out safely
  kNoMemory,
};

// The object numbered `number` and `generation` at `position` of the stream
// must be a dictionary. *out receives its bytes from "<<" to the matching
// ">>", each byte one unit, with the entry "key valueSyntax" put right after
// the "<<" and every entry the dictionary had under the key left out. The
// stream's position is restored.
PdfDictSourceResult CopyDictWithEntry(SeekableInputStream* stream, std::uint32_t position,
                                      std::int32_t number, std::int32_t generation,
                                      const String& key, const String& valueSyntax, String* out);

// A short text for a result, for warnings and messages.
const char* PdfDictSourceText(PdfDictSourceResult result);
