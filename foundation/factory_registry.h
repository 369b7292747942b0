// Named factories: a kind name -> a function that makes an object of that kind
// from a text argument. The program entry registers the stream kinds "file"
// and "mmaped"; files are otherwise opened by making their streams directly.
#pragma once

#include <cstdint>

#include "foundation/hash_map.h"
#include "foundation/heap_handle.h"
#include "foundation/string.h"

// Makes an object from the rest of a request; null when it cannot.
using FactoryFunction = void* (*)(const String& rest);

struct FactoryEntry {
  LUMENO_DEFAULT_HEAP_OPERATORS

  std::int32_t context;  // passed through untouched
  std::int16_t allowed;  // non-zero: may be made in restricted mode
  FactoryFunction factory;
};

class FactoryRegistry {
 public:
  // Empty; the map is made with the first registration.
  constexpr FactoryRegistry() = default;
  FactoryRegistry(const FactoryRegistry&) = delete;
  FactoryRegistry& operator=(const FactoryRegistry&) = delete;
  virtual ~FactoryRegistry();

  // Stores the entry under a copy of the name and answers it; a kind that is
  // already present keeps its first entry, which is answered. Null when memory
  // is short.
  const FactoryEntry* Register(const String& kind, std::int32_t context, std::int16_t allowed,
                               FactoryFunction factory);
  // The entry of a kind, or null.
  const FactoryEntry* Find(const String& kind) const;
  // Makes an object from "kind*rest": null without a '*', for a kind that is
  // not registered, for a kind not allowed in restricted mode (restricted
  // non-zero), or when the factory answers null.
  void* Create(const String& request, std::int16_t restricted) const;
  // Removes a kind: -1, or 0 when it was absent.
  std::int16_t Unregister(const String& kind);

 private:
  using EntryMap = StringHashMap<FactoryEntry*>;
  EntryMap* entries_ = nullptr;
};

extern FactoryRegistry GlobalFactoryRegistry;

// Registers "file" (a FileInputStream with a 4096-byte buffer on the rest) and
// "mmaped" (a MappedFileInputStream). Their factories answer an InputStream*
// (as void*), or null when the object's memory cannot be had.
void RegisterStreamKinds();
void* CreateFileStream(const String& fileName);
void* CreateMappedFileStream(const String& fileName);

// "kind*rest": kind and rest around the first '*', answering -1; without a '*'
// 0, and both outputs are left untouched.
std::int16_t SplitKindSpec(const String& request, String& kind, String& rest);
