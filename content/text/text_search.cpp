// Search and selection on a finished text page: matches are found in each
// line's text (words joined by single spaces) and reported as the words they
// touch.
#include "content/text/text_page.h"

namespace {

constexpr char16_t kSpace = 32;

bool MatchesCase(int mode) {
  return mode == TextPage::kAnywhereMatchCase || mode == TextPage::kWholeWordMatchCase;
}
bool WholeWords(int mode) {
  return mode == TextPage::kWholeWordIgnoreCase || mode == TextPage::kWholeWordMatchCase;
}

}  // namespace

int TextLine::WordHit(int i, TextHit& hit) const {
  if (i < 0 || i >= words_.Count()) return 0;
  const TextWord& word = *words_[i];
  hit.x = word.left;
  hit.width = word.right - word.left;
  hit.y = word.y;
  hit.height = word.height;
  hit.text.AssignMid(text_, word.first, word.end - word.first);
  hit.font = word.font.Copy();
  return -1;
}

int TextLine::ExtendHit(int i, TextHit& hit) const {
  if (i < 0 || i >= words_.Count()) return 0;
  const TextWord& word = *words_[i];
  // hit.x stays at the first word's left edge, so the width also covers the gaps between the
  // words.
  hit.width = word.right - hit.x;
  if (hit.y < word.y) {
    if (word.y + word.height < hit.y + hit.height) hit.height = word.y - hit.y + word.height;
    hit.y = word.y;
  }
  String part;
  part.AssignMid(text_, word.first, word.end - word.first);
  hit.text.AppendChar(kSpace);
  hit.text.Append(part);
  return -1;
}

// When nothing matches, position and hit keep their values, but a search that ignores case has
// already lowered the caller's pattern in place.
int TextLine::Find(String& pattern, std::int32_t& position, TextHit& hit, int mode) const {
  const String* text = &text_;
  String lowered;
  if (!MatchesCase(mode)) {
    lowered = text_;
    lowered.ToLower();
    pattern.ToLower();
    text = &lowered;
  }
  const std::int32_t length = text->CharCount();
  const std::int32_t size = pattern.CharCount();
  if (size <= 0 || position < 0) return 0;
  std::int32_t p = position;
  std::int32_t a = -1;
  for (;;) {
    if (p > length - size) return 0;
    a = text->Find(pattern, p);
    if (a < 0) return 0;
    if (!WholeWords(mode)) break;
    // Only spaces and the line's ends bound a word, so punctuation belongs to it: "cat" as a whole
    // word is not found in "cat, concat".
    const bool startsWord = a == 0 || (*text)[a - 1] == kSpace;
    const bool endsWord = a + size == length || (*text)[a + size] == kSpace;
    if (startsWord && endsWord) break;
    p = a + 1;
  }
  // A match that starts on the space after a word belongs to that word.
  int i = 0;
  const int n = words_.Count();
  while (i < n && !(words_[i]->first <= a && a <= words_[i]->end)) ++i;
  if (i == n) return 0;
  // Resumes beyond the space after the word, so a word that contains the pattern twice is reported
  // once.
  position = words_[i]->end + 1;
  WordHit(i, hit);
  // In "the cat sat", "cat sat" matches at 4 and ends at 11. Word 1 ends at 7, so word 2 is added
  // and position becomes 11, the end of the line's last word.
  while (a + size > words_[i]->end && i < n - 1) {
    ++i;
    ExtendHit(i, hit);
    position = words_[i]->end;
  }
  return -1;
}

int TextPage::FindFrom(String& pattern, std::int32_t& line, std::int32_t& position, TextHit& hit) {
  std::int32_t spaces = 0;
  while (spaces < pattern.CharCount() && pattern[spaces] == kSpace) ++spaces;
  // No match can then start on the space where a hit of several words leaves position.
  if (spaces > 0) pattern.Erase(0, spaces);
  if (pattern.IsEmpty() || line < 0) return 0;
  std::int32_t p = position;
  for (std::int32_t i = line; i < lines_.Count(); ++i) {
    const TextLine& current = *lines_[i];
    if (current.WordCount() == 0) {
      p = 0;
      continue;
    }
    if (current.Find(pattern, p, hit, searchMode_)) {
      // A hit of several words that reaches the line's last word moves the cursor to the next
      // line. After a single-word hit there, position lies past the text, so the next search fails
      // on this line and goes on to the following one.
      if (p == current.Word(current.WordCount() - 1).end) {
        line = i + 1;
        position = 0;
      } else {
        line = i;
        position = p;
      }
      return -1;
    }
    p = 0;
  }
  position = 0;
  return 0;
}

int TextPage::FindFirst(const String& pattern, TextHit& hit, int mode) {
  searchPosition_ = 0;
  searchLine_ = 0;
  searchPattern_ = pattern;
  searchMode_ = mode;
  // The cursor members are passed by reference, so FindFrom itself stores where FindNext resumes.
  // The mode must be set first, because FindFrom reads it from the member.
  return FindFrom(searchPattern_, searchLine_, searchPosition_, hit);
}

int TextPage::FindNext(TextHit& hit) {
  // The cursor starts at -1, so this finds nothing until FindFirst has run.
  if (searchPosition_ < 0 || searchLine_ < 0 || searchPattern_.IsEmpty()) return 0;
  return FindFrom(searchPattern_, searchLine_, searchPosition_, hit);
}

int TextPage::HitsInRect(TextHitVector& hits, double x, double y, double width,
                         double height) const {
  int result = 0;
  TextHit hit;
  for (int l = 0; l < lines_.Count(); ++l) {
    const TextLine& line = *lines_[l];
    const double h = line.Height();
    if (!IntervalsOverlap(line.Baseline() - 0.8 * h, h, y, height)) continue;
    for (int i = 0; i < line.WordCount(); ++i) {
      line.WordHit(i, hit);
      // The intervals are closed: a word with baseline 100 and height 10 spans 92 to 102, and a
      // rectangle of zero height at 102 still touches it.
      if (!IntervalsOverlap(hit.y - 0.8 * hit.height, hit.height, y, height) ||
          !IntervalsOverlap(x, width, hit.x, hit.width)) {
        continue;
      }
      // The vector gets its own copy, since the local hit is refilled for the next word; the
      // caller must delete these copies.
      auto* copy = new TextHit(hit);
      if (copy == nullptr) continue;
      if (!hits.Push(copy)) {
        delete copy;
        continue;
      }
      result = -1;
    }
  }
  return result;
}
