// The host clipboard under the program's clipboard, supplied by a back end
// that has one (the on-screen back end). Without one the clipboard lives in
// memory only.
#pragma once

#include <string>

namespace platform_system {

class ClipboardHost {
 public:
  virtual ~ClipboardHost() = default;
  // Places text on the host clipboard (an empty text clears it); false when
  // the host refused.
  virtual bool SetText(const std::u16string& text) = 0;
  // The host clipboard's text; false when it holds no text or cannot be read.
  virtual bool GetText(std::u16string* text) = 0;
};

// Plugs a host clipboard in (not owned; null unplugs it). The program's text
// is offered to the host when the clipboard is next closed after a change.
void SetClipboardHost(ClipboardHost* host);
ClipboardHost* GetClipboardHost();

}  // namespace platform_system
