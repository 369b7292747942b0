// Paths in the program's Strings, taken apart by the file system's rule: '/'
// alone separates the names of a path, and '\' is a character of a name, so
// "report\v2.pdf" is one file.
//
//   PathFileName(u"/docs/report\\v2.pdf")    -> "report\v2.pdf"
//   PathFolder(u"/docs/report\\v2.pdf")      -> "/docs"
//   PathJoin(u"/docs", u"report\\v2.pdf")    -> "/docs/report\v2.pdf"
#pragma once

#include "foundation/string.h"

// The last name: the part after the last '/'; the whole path when it has
// none; empty when the path ends in '/'.
String PathFileName(const String& path);
// The folder that holds the last name, without the '/' before that name:
// "/" for a name in the root, empty when the path has no '/'.
String PathFolder(const String& path);
// The name below the folder, with one '/' between them; an empty folder
// gives the name alone.
String PathJoin(const String& folder, const String& name);
