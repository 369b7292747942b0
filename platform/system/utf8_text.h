// UTF-8 and UTF-16 for the texts exchanged with the host.
#pragma once

#include <string>

namespace platform_system {

// A lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16(const std::u16string& text);
// Every malformed sequence becomes U+FFFD; the text is never refused.
std::u16string Utf16FromUtf8(const std::string& text);

}  // namespace platform_system
