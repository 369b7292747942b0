#include "fonts/font_manager.h"

#include "fonts/font_renderer.h"
#include "fonts/font_request.h"

namespace {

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
      FontRenderer* renderer = cursor.Value()->renderer;
      if (renderer != nullptr) renderer->FreeMemory(-1);
    } while (cursor.Next() != 0);
    if (!released) return -1;
  }
}

FontHandle* FontManager::AddFont(FontRenderer* renderer, FontRequest* request,
                                 RefCounted* description, const String& key,
                                 const String& sourceKind, const String& engine) {
  auto* handle = new FontHandle(this, renderer);
  auto* record = new FontRecord{renderer,    String(engine),     request,
                                description, String(sourceKind), String(key)};
  if (handle == nullptr || record == nullptr || records_.Put(KeyOf(handle), record) == 0) {
    if (handle != nullptr) {
      handle->manager_ = nullptr;
      delete handle;
    }
    delete record;
    delete renderer;
    return nullptr;
  }
  if (request != nullptr) request->AddRef();
  if (description != nullptr) description->AddRef();
  return handle;
}

void FontManager::RemoveFont(FontHandle* handle) {
  if (records_.Find(KeyOf(handle)) == nullptr) return;
  // Unlinked first: deleting a renderer may come back to the manager.
  FontRecord* record = records_.Remove(KeyOf(handle));
  if (handle->renderer == record->renderer) handle->renderer = nullptr;
  DestroyRecord(record);
}

FontRecord* FontManager::FindRecord(const FontHandle* handle) const {
  return records_.Get(KeyOf(handle));
}
