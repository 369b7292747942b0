/*
 * Makes fonts on demand, keeps them for reuse and frees them. FindFont drives the search:
 * TryEngine has an engine's source handler turn the description into a request, looks for a record
 * with an equal request and otherwise runs the engine's factory and files the renderer through
 * AddFont. The plain kind skips the handler, because its description already is the request. A
 * handle's last release comes back through RemoveFont, while FreeMemory drops the manager's
 * reference once nobody else holds one. The stepping cursors belong to the manager, so removals
 * and searches can end or restart a walk.
 */
#include "fonts/font_manager.h"

#include "fonts/font_names.h"
#include "fonts/font_renderer.h"
#include "fonts/font_request.h"
#include "foundation/ref.h"
#include "foundation/setting_names.h"
#include "foundation/settings_store.h"

namespace {

// The walks cast this key back to the handle, so a record has to leave the map before its handle's
// memory goes.
std::intptr_t KeyOf(const FontHandle* handle) { return reinterpret_cast<std::intptr_t>(handle); }

// Releases what a record holds and frees it; the record is already unlinked.
void DestroyRecord(FontRecord* record) {
  if (record->request != nullptr) record->request->Release();
  if (record->description != nullptr) record->description->Release();
  delete record->renderer;
  delete record;
}

}  // namespace

FontHandle::FontHandle(FontManager* manager, FontRenderer* renderer)
    : renderer(renderer), manager_(manager) {
  refCount_ = 2;  // the manager's reference and the caller's
}

FontHandle::~FontHandle() {
  // The pointer is null for a handle that AddFont gave up on and for one that outlived the
  // manager.
  if (manager_ != nullptr) manager_->RemoveFont(this);
}

FontManager::FontManager()
    : engines_(kNoFontEngine, 64, 64, 0.75),
      sources_(nullptr, 64, 64, 0.75),
      records_(nullptr, 64, 64, 0.75),
      engineCursor_(engines_),
      handlerCursor_(nullptr),
      fontCursor_(records_) {}

FontManager::~FontManager() {
  FreeMemory(-1);
  // Fonts still held by users: their renderers go now and the handles are
  // left empty, so that a late release does not reach a manager that is gone.
  HashMapCursor<FontRecordMap> cursor(records_);
  while (cursor.First() != 0) {
    auto* handle = reinterpret_cast<FontHandle*>(cursor.Key());
    FontRecord* record = records_.Remove(cursor.Key());
    handle->renderer = nullptr;
    handle->manager_ = nullptr;
    DestroyRecord(record);
  }
  HashMapCursor<FontSourceMap> kinds(sources_);
  for (int more = kinds.First(); more != 0; more = kinds.Next()) delete kinds.Value();
  sources_.Clear();
  engines_.Clear();
}

// At level -1 a renderer still in use can be asked more than once. With fonts A, B, C met in that
// order and only B held by a user: A is released, the walk restarts, B drops its caches, C is
// released, the walk restarts, B is asked again, and -1 is returned because B remains.
int FontManager::FreeMemory(int level) {
  HashMapCursor<FontRecordMap> cursor(records_);
  if (level == 0) {
    int freed = 0;
    for (int more = cursor.First(); more != 0; more = cursor.Next()) {
      FontRenderer* renderer = cursor.Value()->renderer;
      if (renderer != nullptr && renderer->FreeMemory(0) != 0) freed = -1;
    }
    return freed;
  }
  // Every release changes the map, so the walk starts again after each one.
  for (;;) {
    if (cursor.First() == 0) return 0;
    bool released = false;
    do {
      auto* handle = reinterpret_cast<FontHandle*>(cursor.Key());
      if (handle->RefCount() == 1) {
        handle->Release();  // deletes the handle and, through RemoveFont, its font
        released = true;
        break;
      }
      // Taken from the record, because the handle's own pointer may have been cleared by
      // ReleaseFontsOfSource.
      FontRenderer* renderer = cursor.Value()->renderer;
      if (renderer != nullptr) renderer->FreeMemory(-1);
    } while (cursor.Next() != 0);
    if (!released) return -1;
  }
}

FontHandle* FontManager::AddFont(FontRenderer* renderer, FontRequest* request,
                                 const FontDescription& descriptionTag, const String& key,
                                 const String& sourceKind, const String& engine) {
  RefCounted* description = descriptionTag.object;
  auto* handle = new FontHandle(this, renderer);
  auto* record =
      new FontRecord{renderer,           String(engine), request, description, descriptionTag.kind,
                     String(sourceKind), String(key)};
  if (handle == nullptr || record == nullptr || records_.Put(KeyOf(handle), record) == 0) {
    if (handle != nullptr) {
      handle->manager_ = nullptr;
      delete handle;
    }
    // A plain delete, not DestroyRecord: the references on request and description are not taken
    // yet, so releasing them here would drop somebody else's.
    delete record;
    delete renderer;
    return nullptr;
  }
  // TryEngine gives up its own reference when it returns, so this one keeps the request alive for
  // later cache comparisons.
  if (request != nullptr) request->AddRef();
  if (description != nullptr) description->AddRef();
  return handle;
}

void FontManager::RemoveFont(FontHandle* handle) {
  // Ends a second removal, such as the destructor's after a direct call.
  if (records_.Find(KeyOf(handle)) == nullptr) return;
  // Unlinked first: deleting a renderer may come back to the manager.
  FontRecord* record = records_.Remove(KeyOf(handle));
  fontCursorAtEnd_ = true;  // its node may have been the cursor's
  // The two differ after ReleaseFontsOfSource; when they are equal the handle must not keep a
  // pointer to the renderer deleted next.
  if (handle->renderer == record->renderer) handle->renderer = nullptr;
  DestroyRecord(record);
}

FontRecord* FontManager::FindRecord(const FontHandle* handle) const {
  return records_.Get(KeyOf(handle));
}

int FontManager::RegisterEngine(const String& name, FontEngineFactory factory,
                                std::int32_t priority) {
  if (engines_.Contains(&name)) return 0;
  engines_.Put(&name, FontEngineEntry{factory, priority});
  return -1;
}

int FontManager::RegisterSourceHandler(const String& engine, const String& kind,
                                       FontSourceHandler handler) {
  // Two lookups lead to a handler: the kind selects a map, then the engine selects the handler in
  // it. The inner map is made with the kind's first handler.
  FontHandlerMap* handlers = sources_.Get(&kind);
  if (handlers == nullptr) {
    handlers = new FontHandlerMap(nullptr, 64, 64, 0.75);
    if (handlers == nullptr) return 0;
    if (sources_.Put(&kind, handlers) == 0) {
      // Not stored in sources_, so nothing else would delete it.
      delete handlers;
      return 0;
    }
  }
  if (handlers->Contains(&engine)) return 0;
  return handlers->Put(&engine, handler) != 0 ? -1 : 0;
}

// The engine's source handlers stay registered; FindFont passes over them because it checks each
// name with IsEngineRegistered.
void FontManager::UnregisterEngine(const String& name) {
  engines_.Remove(&name);
  engineCursorAtEnd_ = true;
}

void FontManager::UnregisterSourceHandler(const String& engine, const String& kind) {
  FontHandlerMap* handlers = sources_.Get(&kind);
  if (handlers == nullptr) return;
  handlers->Remove(&engine);
  if (handlers->Count() == 0) {
    sources_.Remove(&kind);
    // The cursor may be walking this map, so it is unbound before the map is deleted.
    handlerCursor_ = HashMapCursor<FontHandlerMap>(nullptr);
    handlerCursorAtEnd_ = true;
    delete handlers;
  }
}

int FontManager::IsEngineRegistered(const String& name) const {
  return engines_.Contains(&name) ? -1 : 0;
}

// An unknown name yields kNoFontEngine, whose null factory the callers test before calling it.
FontEngineEntry FontManager::GetEngine(const String& name) const { return engines_.Get(&name); }

int FontManager::HasSourceHandler(const String& engine, const String& kind) const {
  const FontHandlerMap* handlers = sources_.Get(&kind);
  return handlers != nullptr && handlers->Contains(&engine) ? -1 : 0;
}

FontSourceHandler FontManager::GetSourceHandler(const String& engine, const String& kind) const {
  const FontHandlerMap* handlers = sources_.Get(&kind);
  return handlers != nullptr ? handlers->Get(&engine) : nullptr;
}

// FindFont also calls this to learn whether a kind has handlers, so a search for a non-plain kind
// restarts a handler walk in progress.
int FontManager::FirstSourceHandler(const String& kind) {
  handlerCursor_ = HashMapCursor<FontHandlerMap>(sources_.Get(&kind));
  const int found = handlerCursor_.First();
  handlerCursorAtEnd_ = found == 0;
  return found;
}

const String* FontManager::CurrentHandlerEngine() const {
  return !handlerCursorAtEnd_ && handlerCursor_.Current() != nullptr ? handlerCursor_.Key()
                                                                     : nullptr;
}

int FontManager::NextSourceHandler() {
  if (handlerCursorAtEnd_) return 0;
  const int found = handlerCursor_.Next();
  handlerCursorAtEnd_ = found == 0;
  return found;
}

int FontManager::FirstEngine() {
  const int found = engineCursor_.First();
  engineCursorAtEnd_ = found == 0;
  return found;
}

const String* FontManager::CurrentEngineName() const {
  return !engineCursorAtEnd_ && engineCursor_.Current() != nullptr ? engineCursor_.Key() : nullptr;
}

int FontManager::NextEngine() {
  // Keeps returning 0 after the end or after an engine was unregistered, until FirstEngine starts
  // a new walk.
  if (engineCursorAtEnd_) return 0;
  const int found = engineCursor_.Next();
  engineCursorAtEnd_ = found == 0;
  return found;
}

// Compares requests by content, since a handler makes a new object for each search. The cost grows
// with the number of records, and the engine's name is not looked at here.
FontHandle* FontManager::FindCachedFont(const FontRequest* request) {
  if (request == nullptr) return nullptr;
  HashMapCursor<FontRecordMap> cursor(records_);
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    const FontRecord* record = cursor.Value();
    if (record->request != nullptr && record->request->Equals(*request)) {
      return reinterpret_cast<FontHandle*>(cursor.Key());
    }
  }
  return nullptr;
}

FontHandle* FontManager::ServeCached(FontHandle* handle, GDC* device) {
  // Must come before the reload: ReloadFont ends with FreeMemory(-1), which would delete a handle
  // that only the manager holds.
  handle->AddRef();
  if (device != nullptr) {
    // Without a device the handle is returned as it is, possibly with a null renderer.
    if (handle->renderer == nullptr) ReloadFont(handle);
    if (handle->renderer != nullptr) handle->renderer->AttachDevice(device, nullptr);
  }
  return handle;
}

namespace {

void WriteStrictSubstitution(bool strict) {
  GlobalSettings.SetBoolean(SectionFontSystem, KeyStrictTTSubst, strict);
}

}  // namespace

// Null from any step means that this engine cannot serve the description, and FindFont goes on to
// the next. The handler reads current, which may carry a single alternative, while the record
// keeps original.
FontHandle* FontManager::TryEngine(const String& engine, FontSourceHandler handler,
                                   const FontDescription& current, const FontDescription& original,
                                   const String& kind, GDC* device, bool useCache, String& key,
                                   bool namedAttempt) {
  if (handler == nullptr) return nullptr;
  // Takes over the reference the handler returned, so every exit below releases it.
  Ref<FontRequest> request(handler(current, key));
  if (!request) return nullptr;
  if (useCache) {
    if (FontHandle* cached = FindCachedFont(request.get())) return ServeCached(cached, device);
  }
  // Written only after the cache lookup, so a hit for the named engine leaves the setting as it
  // was.
  if (namedAttempt) WriteStrictSubstitution(true);
  FontEngineFactory factory = GetEngine(engine).factory;
  FontRenderer* renderer = factory != nullptr ? factory(request.get(), device) : nullptr;
  if (renderer == nullptr) return nullptr;
  // Because original still holds the whole list, a font found as B from "A;B" is tried as A first
  // when it is reloaded.
  return AddFont(renderer, request.get(), original, key, kind, engine);
}

FontHandle* FontManager::FindFont(const String& engine, const String& kind,
                                  const FontDescription& description, GDC* device, bool useCache) {
  String key;
  if (StringEquals(kind, kFontSourcePlain) != 0) {
    // The plain kind has no fallback pass: the named engine serves the request or the search
    // fails.
    if (IsEngineRegistered(engine) == 0) return nullptr;
    auto* request = static_cast<FontRequest*>(description.As(FontDescriptionKind::kRequest));
    if (request == nullptr) return nullptr;
    if (useCache) {
      if (FontHandle* cached = FindCachedFont(request)) return ServeCached(cached, device);
    }
    FontEngineFactory factory = GetEngine(engine).factory;
    FontRenderer* renderer = factory != nullptr ? factory(request, device) : nullptr;
    if (renderer == nullptr) return nullptr;
    // For the engine "Type3" the display key becomes "Plain Type3".
    String plainKey;
    ConcatStringWStr(plainKey, kFontSourcePlain, u" ");
    plainKey.Append(engine);
    return AddFont(renderer, request, description, plainKey, kind, engine);
  }

  // Alternatives: "A;B;C" is tried as A, then B, then C, each time with the
  // named engine first and then the fallback pass, on a working copy that
  // carries one name at a time.
  Ref<StandardFontDescription> working;
  bool moreAlternatives = false;
  std::int32_t position = -1;
  const String* fullName = nullptr;
  FontDescription current = description;
  if (StringEquals(kind, kFontSourceStandard) != 0) {
    auto* standard =
        static_cast<StandardFontDescription*>(description.As(FontDescriptionKind::kStandard));
    if (standard != nullptr) {
      fullName = &standard->name;
      position = fullName->FindChar(u';');
      if (position >= 0) {
        // A copy, because its name is overwritten for each alternative while the caller's
        // description must keep the full list.
        working.reset(new StandardFontDescription(*standard));
        if (!working) return nullptr;
        fullName->Mid(working->name, 0, position);
        moreAlternatives = true;
        // Points at the working copy, so later changes of its name reach the handlers without
        // setting current again.
        current = FontDescription(FontDescriptionKind::kStandard, working.get());
      }
    }
  }

  // Past this test the kind has at least one handler, so the map fetched next is not null.
  if (FirstSourceHandler(kind) == 0) return nullptr;
  const FontHandlerMap* handlers = sources_.Get(&kind);

  for (;;) {
    // The named engine.
    if (IsEngineRegistered(engine) != 0) {
      if (FontHandle* found = TryEngine(engine, GetSourceHandler(engine, kind), current,
                                        description, kind, device, useCache, key, true)) {
        return found;
      }
    }
    // For "A;B" the fallback pass for A runs with true and the one for B, the last, with false.
    WriteStrictSubstitution(moreAlternatives);

    // Every engine with a handler for the kind, by priority (the named one
    // again among them); equal priorities go to the first met.
    Vector<const String*> tried(8);
    for (;;) {
      const String* chosen = nullptr;
      std::int32_t best = 0;
      // Each round picks the untried engine with the lowest priority value. With X = 5, Y = 1, Z =
      // 5 met in that order, the rounds give Y, then X, because Z's 5 is not below X's 5, then Z,
      // then nothing, which ends the pass.
      HashMapCursor<FontHandlerMap> walk(handlers);
      for (int more = walk.First(); more != 0; more = walk.Next()) {
        const String* name = walk.Key();
        bool wasTried = false;
        // Comparing addresses is enough, as the names are the keys of this one map.
        for (int i = 0; i < tried.Count(); ++i) wasTried = wasTried || tried[i] == name;
        if (wasTried || IsEngineRegistered(*name) == 0) continue;
        const std::int32_t priority = GetEngine(*name).priority;
        // The null test lets the first candidate in whatever its priority; best has no meaning
        // before that.
        if (chosen == nullptr || priority < best) {
          chosen = name;
          best = priority;
        }
      }
      if (chosen == nullptr) break;
      if (FontHandle* found = TryEngine(*chosen, handlers->Get(chosen), current, description, kind,
                                        device, useCache, key, false)) {
        return found;
      }
      // An engine that could not be noted as tried would be chosen again forever, so the pass
      // stops.
      if (tried.Push(chosen) == 0) break;
    }

    if (!moreAlternatives) return nullptr;
    // For "A;B;C" position is 1 after A; start 2 and next 3 give "B"; then start 4 finds no
    // separator, and 5 - 4 = 1 character gives "C" as the last name.
    const std::int32_t start = position + 1;
    const std::int32_t next = fullName->FindChar(u';', start);
    if (next >= 0) {
      fullName->Mid(working->name, start, next - start);
      position = next;
    } else {
      fullName->Mid(working->name, start, fullName->CharCount() - start);
      moreAlternatives = false;
    }
  }
}

// Swaps records between the old handle and a newly made one, so users keep their pointer. The
// caller must hold a reference of its own, or the closing FreeMemory(-1) deletes the handle too.
void FontManager::ReloadFont(FontHandle* handle) {
  FontRecord* record = FindRecord(handle);
  if (record == nullptr) return;
  // The handle's renderer is usually null here, but the record still has the old one and its
  // device.
  GDC* device = record->renderer != nullptr ? record->renderer->GetDevice() : nullptr;
  // Copies: the record may change while the font is looked for.
  const String engine(record->engine);
  const String kind(record->sourceKind);
  Ref<RefCounted> description = Ref<RefCounted>::Share(record->description);
  // The cache is off because this font's own record could match, and ServeCached would then call
  // back here while the handle's renderer is still null.
  FontHandle* fresh = FindFont(
      engine, kind, FontDescription(record->descriptionKind, description.get()), device, false);
  // Looked up again, since the search runs handlers and factories and the old pointer may no
  // longer be valid.
  record = FindRecord(handle);
  if (record == nullptr) {
    if (fresh != nullptr) fresh->Release();
    return;
  }
  if (fresh == nullptr) {
    // The font cannot be made again, so the handle gets back the renderer its record kept.
    handle->renderer = record->renderer;
    return;
  }
  // The handle keeps its identity and takes the new record; the new handle
  // takes the old record and goes with it below.
  FontRecord* freshRecord = FindRecord(fresh);
  records_.Put(KeyOf(handle), freshRecord);
  records_.Put(KeyOf(fresh), record);
  handle->renderer = freshRecord->renderer;
  fresh->renderer = record->renderer;
  // Leaves the manager's reference alone on the new handle, so the next call deletes it with the
  // old record, along with other fonts that no user holds.
  fresh->Release();
  FreeMemory(-1);
}

void FontManager::ReleaseFontsOfSource(const String& kind) {
  HashMapCursor<FontRecordMap> cursor(records_);
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    auto* handle = reinterpret_cast<FontHandle*>(cursor.Key());
    FontRecord* record = cursor.Value();
    if (StringEquals(record->sourceKind, kind) == 0 || handle->renderer == nullptr) continue;
    // Nothing is deleted here: until a reload or removal the renderer stays in the record, where
    // FreeMemory and ReloadSettings still reach it.
    if (handle->renderer->CanRelease(1) != 0) handle->renderer = nullptr;
  }
}

void FontManager::ReloadSettings() {
  HashMapCursor<FontRecordMap> cursor(records_);
  for (int more = cursor.First(); more != 0; more = cursor.Next()) {
    if (cursor.Value()->renderer != nullptr) cursor.Value()->renderer->ReloadSettings();
  }
}

int FontManager::FirstFont() {
  const int found = fontCursor_.First();
  fontCursorAtEnd_ = found == 0;
  return found;
}

void FontManager::GetCurrentFontInfo(String& key, String& description) {
  // At the end both strings keep what the caller had in them.
  if (fontCursorAtEnd_ || fontCursor_.Current() == nullptr) return;
  const FontRecord* record = fontCursor_.Value();
  key.Assign(record->key);
  if (record->renderer != nullptr) record->renderer->GetDescription(description);
}

int FontManager::NextFont() {
  // RemoveFont sets this flag for any font it removes, so a walk interrupted by a removal stops
  // here instead of stepping from a freed node.
  if (fontCursorAtEnd_) return 0;
  const int found = fontCursor_.Next();
  fontCursorAtEnd_ = found == 0;
  return found;
}
