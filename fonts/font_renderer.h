// FontRenderer: the interface every text is drawn and measured through. This
// header holds what the font manager needs of it - ownership, memory release,
// release of the platform resources, settings reload and the device binding -
// and is where the text-state operations and the drawing join it.
#pragma once

#include <cstdint>

#include "foundation/heap_handle.h"
#include "foundation/string.h"

class GDC;

class FontRenderer {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  FontRenderer() = default;
  FontRenderer(const FontRenderer&) = delete;
  FontRenderer& operator=(const FontRenderer&) = delete;
  virtual ~FontRenderer() = default;

  // Drops caches (level 0, or -1 for the deeper level); non-zero when
  // something was freed. The base has none.
  virtual int FreeMemory(int level) { return 0; }
  // -1 when the renderer may be dropped now and made again later; renderers
  // that hold platform resources which must outlive them answer 0.
  virtual int CanRelease(int flag) { return -1; }
  // Re-reads the "FontSystem" settings; nothing in the base.
  virtual void ReloadSettings() {}
  // Binds the device unless one is bound or the device is null (then 0); -1.
  virtual int AttachDevice(GDC* device, void* interpreter) {
    if (device == nullptr || device_ != nullptr) return 0;
    device_ = device;
    return -1;
  }
  virtual GDC* GetDevice() { return device_; }
  // The description shown by the font information dialog; the base leaves
  // the String unchanged.
  virtual void GetDescription(String& out) {}

 protected:
  GDC* device_ = nullptr;
};
