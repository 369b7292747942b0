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

// What a description is. One source kind can carry descriptions of several
// forms ("PDF": a font dictionary, or a Type 3 request), and the fallback pass
// hands the same description to every engine's handler for the kind, so each
// handler tests the tag and answers null for a form it does not read.
enum class FontDescriptionKind : std::int16_t {
  kNone = 0,
  kPdfFontDict = 1,   // PdfFontDict
  kType3Request = 2,  // a Type 3 FontRequest made by the Type 3 font dictionary
  kStandard = 3,      // StandardFontDescription
  kGui = 4,           // the toolkit's GuiFontDescription
  kRequest = 5,       // a ready FontRequest ("Plain")
};

struct FontDescription {
  FontDescriptionKind kind = FontDescriptionKind::kNone;
  RefCounted* object = nullptr;  // borrowed by the call; a record holds one reference

  constexpr FontDescription() = default;
  constexpr FontDescription(FontDescriptionKind k, RefCounted* o) : kind(k), object(o) {}
  // The object when it is of that kind, else null.
  RefCounted* As(FontDescriptionKind wanted) const { return kind == wanted ? object : nullptr; }
};

// (request, device or null) -> a new renderer, or null for a request the
// engine cannot serve.
using FontEngineFactory = FontRenderer* (*)(FontRequest* request, GDC* device);
// (description, key) -> a new request with one reference for the caller, or
// null; the handler overwrites the key with the font's display key.
using FontSourceHandler = FontRequest* (*)(const FontDescription& description, String& key);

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
  FontDescriptionKind descriptionKind;
  String sourceKind;  // copy
  String key;         // copy of the display key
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
  FontHandle* AddFont(FontRenderer* renderer, FontRequest* request,
                      const FontDescription& description, const String& key,
                      const String& sourceKind, const String& engine);
  // Deletes the handle's record: releases the request and the description and
  // deletes the renderer. Nothing for a handle without a record.
  void RemoveFont(FontHandle* handle);

  // The record of a handle, or null.
  FontRecord* FindRecord(const FontHandle* handle) const;
  int FontCount() const { return records_.Count(); }

  // Registration. The name strings are kept as the maps' keys (no copy), so
  // they must live as long as the manager. -1 added; 0 when the engine (the
  // engine's handler for the kind) is registered already: the first stays.
  int RegisterEngine(const String& name, FontEngineFactory factory, std::int32_t priority);
  int RegisterSourceHandler(const String& engine, const String& kind, FontSourceHandler handler);
  void UnregisterEngine(const String& name);
  // Deletes the kind's handler map when it becomes empty.
  void UnregisterSourceHandler(const String& engine, const String& kind);

  int IsEngineRegistered(const String& name) const;
  // {no factory, 2147483647} when the name is not registered.
  FontEngineEntry GetEngine(const String& name) const;
  int HasSourceHandler(const String& engine, const String& kind) const;
  FontSourceHandler GetSourceHandler(const String& engine, const String& kind) const;

  // Handler cursor over one kind's handlers: 0 when the kind has none.
  int FirstSourceHandler(const String& kind);
  const String* CurrentHandlerEngine() const;
  int NextSourceHandler();
  // Engine cursor over the registered engines.
  int FirstEngine();
  const String* CurrentEngineName() const;
  int NextEngine();

  // A font for the description: from the cache (useCache), from the named
  // engine, or from the others in order of priority; the "Standard" kind also
  // tries the alternatives of a name separated by semicolons. One reference
  // for the caller, or null. Writes "FontSystem"/"StrictTTSubst": true while
  // the named engine makes the font, false (or true while alternatives
  // remain) for the fallback pass.
  FontHandle* FindFont(const String& engine, const String& kind, const FontDescription& description,
                       GDC* device, bool useCache);
  // The handle of the first record whose request equals the given one; no
  // reference added.
  FontHandle* FindCachedFont(const FontRequest* request);
  // Gives a handle whose renderer was released a new renderer; keeps the old
  // one when the font can no longer be made.
  void ReloadFont(FontHandle* handle);
  // Takes the renderer away from every handle of the kind whose renderer
  // agrees (the record keeps it).
  void ReleaseFontsOfSource(const String& kind);
  void ReloadSettings();

  // Font-information cursor.
  int FirstFont();
  // The current record's key and its renderer's description; nothing at the
  // end.
  void GetCurrentFontInfo(String& key, String& description);
  int NextFont();

  const FontEngineMap& Engines() const { return engines_; }
  const FontSourceMap& Sources() const { return sources_; }
  const FontRecordMap& Records() const { return records_; }

 private:
  FontEngineMap engines_;
  FontSourceMap sources_;
  FontRecordMap records_;
  // A cache hit: one more reference; with a device the renderer (reloaded
  // when it was released) is bound to it.
  FontHandle* ServeCached(FontHandle* handle, GDC* device);
  // One engine's attempt: its handler, the cache, its factory. With
  // namedAttempt the strict substitution setting is written true before the
  // factory runs.
  FontHandle* TryEngine(const String& engine, FontSourceHandler handler,
                        const FontDescription& current, const FontDescription& original,
                        const String& kind, GDC* device, bool useCache, String& key,
                        bool namedAttempt);

  HashMapCursor<FontEngineMap> engineCursor_;
  HashMapCursor<FontHandlerMap> handlerCursor_;
  HashMapCursor<FontRecordMap> fontCursor_;
  // A cursor stays on its last node when it passes the end; these tell.
  bool engineCursorAtEnd_ = true;
  bool handlerCursorAtEnd_ = true;
  bool fontCursorAtEnd_ = true;
};

// The one font manager of the program.
extern FontManager GlobalFontManager;
