// The font manager: the one place where fonts come into existence. Engines
// (a name, a factory and a priority) and, per source kind, one source handler
// per engine are registered at start-up; every font made is kept in a record
// behind a reference-counted FontHandle, which is what users hold. The manager
// is a MemoryConsumer: level 0 lets every renderer drop its caches, level -1
// deletes the fonts that only the manager still holds.
#pragma once

#include <climits>
#include <cstdint>

#include "foundation/hash_map.h"
#include "foundation/heap_handle.h"
#include "foundation/memory_consumer.h"
#include "foundation/ref_counted.h"
#include "foundation/string.h"

class FontManager;
class FontRenderer;
class FontRequest;
class GDC;

// (request, device or null) -> a new renderer, or null for a request the
// engine cannot serve.
using FontEngineFactory = FontRenderer* (*)(FontRequest* request, GDC* device);
// (description, key) -> a new request with one reference for the caller, or
// null; the handler overwrites the key with the font's display key.
using FontSourceHandler = FontRequest* (*)(RefCounted* description, String& key);

struct FontEngineEntry {
  FontEngineFactory factory;
  std::int32_t priority;  // lower values are tried first
};

// What an engine name that is not registered reads as.
constexpr FontEngineEntry kNoFontEngine = {nullptr, INT_MAX};

// The handle users hold. A new handle has two references: the manager's and
// the caller's; one held by the manager alone (count 1) goes at the next
// release at level -1. Its renderer is null while the renderer is released;
// users then ask the manager to reload it. The last release removes the
// handle's font from its manager.
class FontHandle : public RefCounted {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  FontHandle(FontManager* manager, FontRenderer* renderer);
  ~FontHandle() override;

  FontRenderer* renderer;

 private:
  friend class FontManager;
  FontManager* manager_;  // null once the manager is gone
};

// One loaded font, owned by the manager.
struct FontRecord {
  LUMENO_DEFAULT_HEAP_OPERATORS

  FontRenderer* renderer;   // owned
  String engine;            // copy
  FontRequest* request;     // one reference held
  RefCounted* description;  // one reference held (may be null)
  String sourceKind;        // copy
  String key;               // copy of the display key
};

using FontEngineMap = StringHashMap<FontEngineEntry>;
using FontHandlerMap = StringHashMap<FontSourceHandler>;  // engine name -> handler
using FontSourceMap = StringHashMap<FontHandlerMap*>;     // source kind -> handlers (owned)
using FontRecordMap = IntHashMap<FontRecord*>;            // handle address -> record (owned)

class FontManager : public MemoryConsumer {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // The three maps empty (64 buckets, minimum 64, step 64, load factor 0.75),
  // the cursors at rest; registers as a memory consumer.
  FontManager();
  // Frees the memory of every font (level -1), then deletes what the maps
  // still hold - the records of fonts that users still hold too, whose handles
  // are left without a renderer, and the handler maps - and leaves the
  // consumer list. Renderers are deleted here, while the other font globals
  // (the embedded font file table among them) still exist.
  ~FontManager() override;

  // Level 0: every renderer drops its caches; -1 when one of them freed
  // something. Any other level: releases every font that only the manager
  // holds and lets the others drop their caches at level -1; -1 when the
  // manager still holds a font, 0 when it holds none.
  int FreeMemory(int level) override;

  // Keeps a new font: a handle with two references and its record (a
  // reference on the request and the description, copies of the strings).
  // The manager owns the renderer from here on: when the record cannot be
  // made the renderer is deleted and null answered.
  FontHandle* AddFont(FontRenderer* renderer, FontRequest* request, RefCounted* description,
                      const String& key, const String& sourceKind, const String& engine);
  // Deletes the handle's record: releases the request and the description and
  // deletes the renderer. Nothing for a handle without a record.
  void RemoveFont(FontHandle* handle);

  // The record of a handle, or null.
  FontRecord* FindRecord(const FontHandle* handle) const;
  int FontCount() const { return records_.Count(); }

  const FontEngineMap& Engines() const { return engines_; }
  const FontSourceMap& Sources() const { return sources_; }
  const FontRecordMap& Records() const { return records_; }

 private:
  FontEngineMap engines_;
  FontSourceMap sources_;
  FontRecordMap records_;
  HashMapCursor<FontEngineMap> engineCursor_;
  HashMapCursor<FontHandlerMap> handlerCursor_;
  HashMapCursor<FontRecordMap> fontCursor_;
};

// The one font manager of the program.
extern FontManager GlobalFontManager;
