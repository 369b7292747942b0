#include "pdf/pdf_file.h"

// The standard security handler is not part of the reader yet: no password
// opens an encrypted file, which stays not valid.
bool PdfFile::Authenticate(const String*) { return false; }
