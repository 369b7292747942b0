// The fonts a content run attached to the device, by resource name, and the
// way from a font handle to its renderer.
#pragma once

#include "foundation/hash_map.h"
#include "pdf/syntax/pdf_object.h"

class FontHandle;
class FontRenderer;

class FontResourceMap : public ObjectHashMap<PdfObject, FontHandle*> {
 public:
  FontResourceMap(FontHandle* defaultValue = nullptr, int buckets = 64, int step = 64,
                  double loadFactor = 0.75);
  // Releases every key and every value.
  ~FontResourceMap() override;

  // Takes a reference on the name; the caller hands one reference on the
  // handle over to the map (a replaced handle loses the map's reference).
  int Put(PdfObject* name, FontHandle* handle);
};

// The handle's renderer, or null when the handle has none (a released
// renderer is made again by the font manager once it can reload fonts).
FontRenderer* FontHandleRenderer(FontHandle* handle);
