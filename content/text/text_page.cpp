// Capture is not filled in yet: the page stays empty.
#include "content/text/text_page.h"

TextPage::TextPage() = default;
TextPage::~TextPage() = default;
void TextPage::Clear() {}
void TextPage::Begin() { Clear(); }
void TextPage::AddString(const String&, Matrix&, FontHandle*) {}
void TextPage::Finish() {}
