#include "content/text/text_page.h"

#include <cmath>

#include "content/graphics/font_resource_map.h"
#include "content/text/glyph_decomposition.h"
#include "fonts/encoding/font_encoding.h"
#include "fonts/font_renderer.h"
#include "fonts/glyph_name_table.h"
#include "fonts/glyph_unicode_map.h"
#include "foundation/warnings.h"
#include "pdf/document/pdf_page.h"

namespace {

constexpr char16_t kSpace = 32;
// A character joins a word when it starts less than this many of its
// heights right of the word's right end.
constexpr double kJoinGap = 0.13;
// A character continues a line when it starts more than this many line
// heights left of, and less than kLineGapRight right of, its last word.
constexpr double kLineBackLimit = 0.65;
constexpr double kLineGapRight = 2.0;
// A glyph advancing by less than this in x advances vertically (or not).
constexpr double kMinHorizontalAdvance = 0.05;

// Inserts the unit at index; false when memory was short (text unchanged).
bool InsertUnit(String& text, char16_t unit, std::int32_t index) {
  const std::int32_t before = text.Length();
  text.InsertChar(unit, index);
  return text.Length() == before + 1;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The number that glyph names such as /C65, /g233 or /65 carry, truncated to
// 16 bits; -1 when the name carries none.
int NumberInName(const String& name) {
  const std::int32_t n = name.CharCount();
  std::int32_t from = -1;
  if (n == 4 && (name[1] == u'B' || name[1] == u'C' || name[1] == u'G')) {
    from = 2;
  } else if ((n == 3 || n == 4) && IsDigit(name[1]) && IsDigit(name[2])) {
    from = 1;
  } else if (n >= 4 && n <= 6 && IsDigit(name[2]) && IsDigit(name[3])) {
    from = 2;
  }
  if (from < 0) return -1;
  std::uint32_t v = 0;
  for (std::int32_t i = from; i < n && IsDigit(name[i]); ++i) v = v * 10u + (name[i] - u'0');
  return static_cast<std::int16_t>(v);
}

void DeleteTextPage(TextPage* page) { delete page; }

}  // namespace

bool IntervalsOverlap(double a, double la, double b, double lb) {
  if (b < a) return b + lb >= a;
  return b <= a + la;
}

void RegisterTextPageDeleter() { RegisterPdfTextPageDeleter(DeleteTextPage); }

// ---- TextHit ----

TextHit::TextHit(const TextHit& other)
    : x(other.x),
      y(other.y),
      width(other.width),
      height(other.height),
      font(other.font.Copy()),
      text(other.text) {}

TextHit& TextHit::operator=(const TextHit& other) {
  if (this == &other) return *this;
  x = other.x;
  y = other.y;
  width = other.width;
  height = other.height;
  font = other.font.Copy();
  text = other.text;
  return *this;
}

// ---- TextLine ----

TextLine::~TextLine() {
  for (int i = 0; i < words_.Count(); ++i) delete words_[i];
}

bool TextLine::AcceptsBaseline(double y) const {
  return baseline_ - height_ / 2 <= y && y <= baseline_ + height_ / 2;
}

bool TextLine::AcceptsX(double x) const {
  if (words_.Count() == 0) return false;
  const double d = x - words_[words_.Count() - 1]->right;
  return -kLineBackLimit * height_ < d && d < kLineGapRight * height_;
}

int TextLine::AddChar(char16_t unicode, double x, double y, double h, double w, FontHandle* font) {
  if (unicode == kSpace) return 0;
  const int n = words_.Count();
  for (int i = 0; i < n; ++i) {
    TextWord& word = *words_[i];
    if (!(x - word.right < kJoinGap * h)) continue;
    if (!InsertUnit(text_, unicode, word.end)) return 0;
    for (int j = i + 1; j < n; ++j) {
      ++words_[j]->first;
      ++words_[j]->end;
    }
    if (y > word.y) word.y = y;
    ++word.end;
    if (x + w > word.right) word.right = x + w;
    if (y + h - baseline_ > height_) height_ = y + h - baseline_;
    return -1;
  }

  if (n >= kMaxWords) return 0;
  // The new word's place among the words by left edge; its characters go
  // where that place is in the text, so that the text stays in x order.
  int f = n;
  while (f > 0 && words_[f - 1]->left > x) --f;
  const std::int32_t g = f == 0 ? 0 : words_[f - 1]->end;
  auto* word = new TextWord;
  if (word == nullptr) return 0;
  word->font = Ref<FontHandle>::Share(font);
  word->left = x;
  word->right = x + w;
  word->y = y;
  word->height = h;
  word->first = g;
  word->end = g + 1;
  if (!words_.Push(word)) {
    delete word;
    return 0;
  }
  if (!InsertUnit(text_, unicode, g)) {
    words_.Resize(n);
    delete word;
    return 0;
  }
  for (int j = n; j > f; --j) {
    TextWord* moved = words_[j - 1];
    ++moved->first;
    ++moved->end;
    words_[j] = moved;
  }
  words_[f] = word;
  if (y + h - baseline_ > height_) height_ = y + h - baseline_;
  return -1;
}

void TextLine::Finish() {
  if (finished_) return;
  finished_ = true;
  const int n = words_.Count();
  for (int j = 1; j < n; ++j) {
    if (!InsertUnit(text_, kSpace, words_[j - 1]->end)) return;
    for (int k = j; k < n; ++k) {
      ++words_[k]->first;
      ++words_[k]->end;
    }
  }
}

// ---- TextPage ----

TextPage::TextPage() : lines_(8) { BuildGlyphDecompositions(); }

TextPage::~TextPage() { Clear(); }

void TextPage::Clear() {
  for (int i = 0; i < lines_.Count(); ++i) delete lines_[i];
  lines_.Clear();
  chars_ = 0;
  tallest_ = 0.0;
  capReported_ = false;
}

void TextPage::Begin() { Clear(); }

void TextPage::Finish() {
  for (int i = 0; i < lines_.Count(); ++i) lines_[i]->Finish();
}

void TextPage::NoteCapLimit(const char* what) {
  if (capReported_) return;
  capReported_ = true;
  warnings::Reportf(WarningCode::kBudgetCap, "text capture stops at %s", what);
}

void TextPage::AddString(const String& text, Matrix& tm, FontHandle* font) {
  FontRenderer* renderer = FontHandleRenderer(font);
  if (renderer == nullptr || renderer->SupportsTextExtraction() == 0) return;
  const double size = renderer->GetFontSize();
  // The renderer scales the character and word spacing by the horizontal
  // scaling as it advances; the glyphs are placed where it draws them.
  const double scale = renderer->GetHorizontalScaling() * 0.01;
  const double rise = renderer->GetRise();
  const double wordSpacing = renderer->GetWordSpacing() * scale;
  const double charSpacing = renderer->GetCharSpacing() * scale;
  const double textHeight = renderer->GetTextHeight();
  const std::int32_t n = text.CharCount();
  for (std::int32_t i = 0; i < n; ++i) {
    const char16_t code = text[i];
    if (code == kSpace) {
      tm.e += wordSpacing * tm.a;
      tm.f += wordSpacing * tm.b;
    }
    const double x0 = rise * tm.c + tm.e;
    const double y0 = rise * tm.d + tm.f;
    const double advance = renderer->GlyphWidth(code) * size + charSpacing;
    tm.e += advance * tm.a;
    tm.f += advance * tm.b;
    const double dx = rise * tm.c + tm.e - x0;
    const double dy = rise * tm.d + tm.f - y0;
    if (code == kSpace) continue;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(dx) || !std::isfinite(dy)) {
      continue;
    }
    if (std::fabs(dx) >= kMinHorizontalAdvance) {
      AddChar(code, x0, y0, textHeight, dx, font);
    } else {
      AddChar(code, x0 - textHeight, y0, std::fabs(dy), textHeight, font);
    }
  }
}

void TextPage::AddChar(char16_t code, double x, double y, double h, double w, FontHandle* font) {
  if (code == kSpace) return;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(h) || !std::isfinite(w)) return;
  if (chars_ >= kMaxChars) {
    NoteCapLimit("its character limit");
    return;
  }
  const int n = lines_.Count();
  // Only lines whose baseline lies within half the tallest line's height can
  // take the character: the scan starts at the first of them.
  const double reach = tallest_ / 2;
  int lo = 0, hi = n;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (lines_[mid]->Baseline() < y - reach) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  for (int i = lo; i < n && !(lines_[i]->Baseline() > y + reach); ++i) {
    TextLine& line = *lines_[i];
    if (!line.AcceptsBaseline(y) || !line.AcceptsX(x)) continue;
    if (AddCodeToLine(code, x, y, h, w, font, line)) ++chars_;
    if (line.Height() > tallest_) tallest_ = line.Height();
    if (line.WordCount() > 0 && line.Word(0).left < leftmostX_) leftmostX_ = line.Word(0).left;
    return;
  }
  if (n >= kMaxLines) {
    NoteCapLimit("its line limit");
    return;
  }
  auto* line = new TextLine(y);
  if (line == nullptr) return;
  // A code that filed nothing (a space, or only spaces) opens no line.
  if (!AddCodeToLine(code, x, y, h, w, font, *line) || line->WordCount() == 0) {
    delete line;
    return;
  }
  ++chars_;
  if (line->Height() > tallest_) tallest_ = line->Height();
  if (line->Word(0).left < leftmostX_) leftmostX_ = line->Word(0).left;
  InsertLine(line);
}

void TextPage::InsertLine(TextLine* line) {
  const int n = lines_.Count();
  if (!lines_.Push(line)) {
    delete line;
    return;
  }
  int at = n;
  while (at > 0 && lines_[at - 1]->Baseline() > line->Baseline()) {
    lines_[at] = lines_[at - 1];
    --at;
  }
  lines_[at] = line;
}

int TextPage::AddCodeToLine(char16_t code, double x, double y, double h, double w, FontHandle* font,
                            TextLine& line) {
  FontRenderer* renderer = FontHandleRenderer(font);
  FontEncoding* encoding = renderer != nullptr ? renderer->Encoding() : nullptr;
  const String* name = encoding != nullptr ? encoding->GlyphNameAt(code) : nullptr;
  if (name == nullptr) return line.AddChar(code, x, y, h, w, font);
  char16_t unicode = GlobalGlyphUnicodeMap.Lookup(*name);
  if (unicode == 0) {
    // Names such as /C65 or /g233 carry the code of a glyph of the default
    // encoding.
    const int v = NumberInName(*name);
    const GlyphNameTable* fallback = FindBuiltInEncoding(renderer->DefaultEncodingName());
    const String* named = v > 0 && v < 256 && fallback != nullptr ? fallback->NameAt(v) : nullptr;
    if (named == nullptr) return line.AddChar(code, x, y, h, w, font);
    name = named;
    unicode = static_cast<char16_t>(v);
  }
  if (const GlyphComponents* parts = GlobalGlyphDecompositions.Find(*name)) {
    const int k = parts->Count();
    for (int i = 0; i < k; ++i) {
      const double share = w / k;
      line.AddChar(GlobalGlyphUnicodeMap.Lookup(*(*parts)[i]), x + i * share, y, h, share, font);
    }
    return -1;
  }
  return line.AddChar(unicode, x, y, h, w, font);
}

void TextPage::LineSpacing(double& mean, double& minimum) const {
  mean = 0.0;
  minimum = 0.0;
  const int n = lines_.Count();
  if (n < 2) return;
  double sum = 0.0;
  for (int i = 1; i < n; ++i) {
    const double d = lines_[i]->Baseline() - lines_[i - 1]->Baseline();
    if (i == 1 || d < minimum) minimum = d;
    sum += d;
  }
  mean = sum / (n - 1);
}
