/*
 * Wraps the path_rule functions, which work on views, so that they take and answer Strings.
 */
#include "foundation/file_path.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/win_path.h"

namespace {

// Borrows the characters, so the view must not outlive the String.
std::u16string_view View(const String& s) {
  return std::u16string_view(s.Text(), static_cast<std::size_t>(s.CharCount()));
}

// An empty String when memory is short.
String Of(std::u16string_view units) {
  String out;
  const auto n = static_cast<std::int32_t>(units.size());
  // One unit more than the text, for the closing zero.
  if (!out.SetLength(n + 1)) return out;
  if (n > 0) std::memcpy(out.Data(), units.data(), units.size() * sizeof(char16_t));
  out.Data()[n] = 0;
  return out;
}

}  // namespace

String PathFileName(const String& path) { return Of(path_rule::FileName(View(path))); }

String PathFolder(const String& path) { return Of(path_rule::Folder(View(path))); }

String PathJoin(const String& folder, const String& name) {
  return Of(path_rule::Join(View(folder), View(name)));
}
