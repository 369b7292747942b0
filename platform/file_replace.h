// Writing a file as a whole: the new contents go to a new file beside the
// target, which is renamed over the target only once it is complete, so a
// failed or interrupted write leaves the old file as it was and a reader never
// sees half a file.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace winhost {

// Calls `write` with a new file in the target's folder; when it answers true
// and the file is flushed and closed, renames it over `path` (keeping the
// permission bits of a file that was there). False on any failure, with the
// new file removed and the target untouched.
bool WriteFileReplacing(const std::string& path, const std::function<bool(std::FILE*)>& write);

}  // namespace winhost
