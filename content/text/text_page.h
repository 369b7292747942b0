// The text of one rendered page as lines of words, filled by the
// text-showing operators while capture is on; search and selection work on it.
// Coordinates are those of the rendered page's device (y grows downwards);
// a word's box spans its baseline y - 0.8 height to y + 0.2 height.
#pragma once

#include <cstdint>

#include "fonts/font_manager.h"
#include "foundation/heap_handle.h"
#include "foundation/matrix.h"
#include "foundation/ref.h"
#include "foundation/string.h"
#include "foundation/vector.h"

class FontRenderer;

// A word: its font holds a reference of its own, so that the font stays
// valid for as long as the word can be reported.
struct TextWord {
  LUMENO_DEFAULT_HEAP_OPERATORS

  Ref<FontHandle> font;
  double left = 0.0;
  double right = 0.0;      // the largest x + width of its characters
  double y = 0.0;          // its baseline: the largest y of its characters
  double height = 0.0;     // the height of the character that opened it
  std::int32_t first = 0;  // its characters in the line text: [first, end)
  std::int32_t end = 0;
};

// A search or selection result: the box and text of the word or words a
// match touches. A blank hit has -1 in the four numbers.
struct TextHit {
  LUMENO_DEFAULT_HEAP_OPERATORS

  TextHit() = default;
  TextHit(const TextHit& other);
  TextHit& operator=(const TextHit& other);

  double x = -1.0;
  double y = -1.0;  // the baseline
  double width = -1.0;
  double height = -1.0;
  Ref<FontHandle> font;
  String text;
};

// Growable vector of hits that the caller owns.
using TextHitVector = Vector<TextHit*>;

// One line: words sharing a baseline, sorted by left edge, and their text.
class TextLine {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // A line holds no more words than this; further words are dropped.
  static constexpr int kMaxWords = 4096;

  explicit TextLine(double baseline) : baseline_(baseline) {}
  ~TextLine();
  TextLine(const TextLine&) = delete;
  TextLine& operator=(const TextLine&) = delete;

  // The two geometric tests of a character against this line.
  bool AcceptsBaseline(double y) const;
  bool AcceptsX(double x) const;
  // Files a character into a word: -1 filed, 0 not (a space, or memory).
  int AddChar(char16_t unicode, double x, double y, double h, double w, FontHandle* font);
  // Puts one space between consecutive words; once.
  void Finish();

  // Search one line from position p (in/out); -1 found, hit filled.
  int Find(String& pattern, std::int32_t& position, TextHit& hit, int mode) const;
  // -1 with the hit filled from word i; 0 (hit unchanged) when there is none.
  int WordHit(int i, TextHit& hit) const;
  // Widens the hit by word i (which follows its words). -1.
  int ExtendHit(int i, TextHit& hit) const;

  const String& Text() const { return text_; }
  double Baseline() const { return baseline_; }
  double Height() const { return height_; }
  int WordCount() const { return words_.Count(); }
  const TextWord& Word(int i) const { return *words_[i]; }

 private:
  String text_;
  double baseline_;
  Vector<TextWord*> words_;
  double height_ = 0.0;
  bool finished_ = false;
};

class TextPage {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // Search modes.
  static constexpr int kAnywhereIgnoreCase = 0;
  static constexpr int kAnywhereMatchCase = 1;
  static constexpr int kWholeWordIgnoreCase = 2;
  static constexpr int kWholeWordMatchCase = 3;

  // Limits that keep a hostile page's capture bounded in time and memory;
  // what lies beyond them is not captured.
  static constexpr int kMaxLines = 8192;
  static constexpr std::int32_t kMaxChars = 1 << 18;

  TextPage();
  ~TextPage();
  TextPage(const TextPage&) = delete;
  TextPage& operator=(const TextPage&) = delete;

  // Deletes the lines; the search cursor and the leftmost x stay.
  void Clear();
  void Begin();
  // `textMatrix` is the caller's copy of the renderer's device text matrix;
  // it is advanced glyph by glyph.
  void AddString(const String& text, Matrix& textMatrix, FontHandle* font);
  void Finish();

  // Places one character code of the font into a line.
  void AddChar(char16_t code, double x, double y, double h, double w, FontHandle* font);
  // Maps a code to Unicode (with its decomposition) and adds it to the
  // line; -1 when something was filed.
  int AddCodeToLine(char16_t code, double x, double y, double h, double w, FontHandle* font,
                    TextLine& line);

  // Search (modes above). -1 found with the hit filled, else 0.
  int FindFirst(const String& pattern, TextHit& hit, int mode);
  int FindNext(TextHit& hit);
  int FindFrom(String& pattern, std::int32_t& line, std::int32_t& position, TextHit& hit);
  // Appends one new hit per word the rectangle touches, line by line and
  // left to right; -1 when at least one was appended.
  int HitsInRect(TextHitVector& hits, double x, double y, double width, double height) const;

  // Smallest and mean distance between consecutive baselines; 0 and 0 for
  // fewer than two lines.
  void LineSpacing(double& mean, double& minimum) const;

  int LineCount() const { return lines_.Count(); }
  const TextLine& Line(int i) const { return *lines_[i]; }
  double LeftmostX() const { return leftmostX_; }
  std::int32_t SearchLine() const { return searchLine_; }
  std::int32_t SearchPosition() const { return searchPosition_; }

 private:
  void InsertLine(TextLine* line);
  void NoteCapLimit(const char* what);

  Vector<TextLine*> lines_;
  double leftmostX_ = 65535.0;
  std::int32_t searchPosition_ = -1;
  std::int32_t searchLine_ = -1;
  String searchPattern_;
  int searchMode_ = kAnywhereIgnoreCase;
  std::int32_t chars_ = 0;  // characters filed since the last Clear
  double tallest_ = 0.0;    // the largest line height since the last Clear
  bool capReported_ = false;
};

// Whether the closed intervals [a, a + la] and [b, b + lb] share a point.
bool IntervalsOverlap(double a, double la, double b, double lb);

// Lets the pages delete their text pages (the document layer cannot name
// this class); called by the engine's set-up.
void RegisterTextPageDeleter();
