// Folders only this user may enter, for what other local users must neither
// read nor replace: temporary files and the running copies' meeting place.
// A well-known name under a shared folder can be taken by another user first;
// the user then gets another folder, never none.
#pragma once

#include <string>

namespace platform_system {

// True when `path` is a directory (not a link to one) of this user's that
// group and others cannot enter; nothing is made.
bool IsPrivateFolder(const std::string& path);

// True when `path` is a directory (not a link to one) of this user's that
// group and others cannot enter; made so (mode 0700) when it is missing and
// its parent exists.
bool UsePrivateFolder(const std::string& path);

// `path` when UsePrivateFolder takes it; else, when something else stands
// there (another user's folder, one open to others, a link, a file), a new
// folder beside it, `path` plus "-" and six random characters, made 0700 and
// checked to be this user's. Empty when neither can be had.
std::string PrivateFolderOrFresh(const std::string& path);

// $XDG_RUNTIME_DIR when it names, by an absolute path, a directory of this
// user's closed to others (as the desktop makes it); else empty.
std::string RuntimeFolder();

// The variable's value when it is an absolute path, without trailing
// separators (but "/" for the root); else empty.
std::string AbsoluteFromEnvironment(const char* name);

}  // namespace platform_system
