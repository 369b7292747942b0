// Inside of the file layer, for other parts of the platform: whether the
// program holds a file open (through a file or mapping handle, or a mapped
// view), so that nothing writes over a document being read.
#pragma once

// True when the path names a file (the same file, through any link) that an
// open handle or a mapped view holds.
bool ProgramHoldsFile(const char* nativePath);
