/*
 * Keeps one counted reference on each name and handle in the map, taken in Put and given back by
 * the destructor, and has the font manager reload a handle whose renderer is gone.
 */
#include "content/graphics/font_resource_map.h"

#include "fonts/font_manager.h"

FontResourceMap::FontResourceMap(FontHandle* defaultValue, int buckets, int step, double loadFactor)
    : ObjectHashMap<PdfObject, FontHandle*>(defaultValue, buckets, step, loadFactor) {}

FontResourceMap::~FontResourceMap() {
  HashMapCursor<ObjectHashMap<PdfObject, FontHandle*>> cursor(this);
  for (int more = cursor.First(); more; more = cursor.Next()) {
    if (cursor.Value() != nullptr) cursor.Value()->Release();
    if (cursor.Key() != nullptr) cursor.Key()->Release();
  }
}

int FontResourceMap::Put(PdfObject* name, FontHandle* handle) {
  // For a name already in the map the new handle is stored before the old one is released, so the
  // entry does not point at a handle given up.
  FontHandle* old = Get(name);
  if (old != nullptr) {
    ObjectHashMap<PdfObject, FontHandle*>::Put(name, handle);
    if (old != handle) old->Release();
    return -1;
  }
  // A failed insert returns before the name gains a reference that no entry would give back.
  if (!ObjectHashMap<PdfObject, FontHandle*>::Put(name, handle)) return 0;
  name->AddRef();
  return -1;
}

FontRenderer* FontHandleRenderer(FontHandle* handle) {
  if (handle == nullptr) return nullptr;
  if (handle->renderer == nullptr) GlobalFontManager.ReloadFont(handle);
  return handle->renderer;
}
