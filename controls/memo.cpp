/*
 * Turns a string into a stack of line strings and shows the part of it that a view rectangle
 * covers. Relayout binds the font, has BreakLines cut the text into lines_, then sets content_ to
 * the measured size and pulls view_ back inside it. Paint and the scroll methods work from those
 * results alone, so a change of text, width or font shows correctly only after a Relayout. The
 * scrolling memos hook into the same path: their Relayout runs the base's first and then places
 * the bar from content_ and view_.
 */
#include "controls/memo.h"

#include <algorithm>
#include <cstring>

#include "controls/builtin_image.h"
#include "controls/window_class_names.h"
#include "fonts/font_renderer.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

// The handlers are virtual and called through member pointers, so an override in a derived memo is
// reached from this map. That is why GCScrollMemo overrides OnKeyDown but lists only its two
// scroll messages.
LUMENO_BEGIN_MESSAGE_MAP(GCBaseMemo, GControl)
LUMENO_ON_MESSAGE(WM_SIZE, &GCBaseMemo::OnSize)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &GCBaseMemo::OnKeyDown)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GCBaseMemo::OnLButtonDown)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCBaseMemo, kClassNameGCBaseMemo)

LUMENO_DEFINE_WINDOW_CLASS_NAME(GCMemo, kClassNameGCMemo)

LUMENO_BEGIN_MESSAGE_MAP(GCScrollMemo, GCMemo)
LUMENO_ON_MESSAGE(GM_PAGESCROLL, &GCScrollMemo::OnScrollPage)
LUMENO_ON_MESSAGE(GM_PIXELSCROLL, &GCScrollMemo::OnScrollPixels)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCScrollMemo, kClassNameGCScrollMemo)

LUMENO_DEFINE_WINDOW_CLASS_NAME(GCResizeMemo, kClassNameGCResizeMemo)

namespace {

constexpr COLORREF kForeground = 0x090909;
constexpr COLORREF kPlaceholderBackground = 0x80AA90;

// With this limit the sum of two clamped values, such as a position and a height, still fits a
// 32-bit int.
int ClampToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, -0x3FFFFFFF, 0x3FFFFFFF));
}

}  // namespace

// ---------------------------------------------------------------------------
// GCBaseMemo

GCBaseMemo::GCBaseMemo(int x, int y, int width, int height, GWindow* parent)
    : GControl(x, y, width, height, parent, kForeground, kPlaceholderBackground, 0, kLookBevelled),
      lines_(8) {
  SetTextAreaFromSize(width, height);
}

GCBaseMemo::~GCBaseMemo() { DeleteLines(); }

// With the default margins a 200 by 100 client gives a text area at (6, 1) of 193 by 98. Only the
// view's size is reset here; its position stays until Relayout clamps it.
void GCBaseMemo::SetTextAreaFromSize(int width, int height) {
  textArea_ = Rect{leftMargin_, topMargin_, width - rightMargin_ - leftMargin_,
                   height - bottomMargin_ - topMargin_};
  view_.width = textArea_.width;
  view_.height = textArea_.height;
}

int GCBaseMemo::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GControl::Create(scheme) != 1) return 0;
  const SchemeSlot slots[] = {
      {scheme_index::kWindowText, &textColour_},
      {scheme_index::kWindow, &backgroundColor_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

void GCBaseMemo::DeleteLines() {
  for (int i = 0; i < lines_.Count(); ++i) delete lines_[i];
  lines_.Clear();
}

// n may be 0: a blank line in the text is stored as an empty string, so it still takes up a line's
// height. The buffer gets one unit more than n for the terminator.
bool GCBaseMemo::AddLine(const char16_t* units, int n) {
  auto* line = new String(n);
  if (line == nullptr) return false;
  if (!line->SetLength(n + 1)) {
    delete line;
    return false;
  }
  if (n > 0) std::memcpy(line->Data(), units, sizeof(char16_t) * static_cast<std::size_t>(n));
  line->Data()[n] = 0;
  if (lines_.Push(line) == 0) {
    delete line;
    return false;
  }
  return true;
}

// On success the renderer stays attached to the device, and the caller must call DetachDevice when
// it is done, as Relayout and Paint do.
int GCBaseMemo::PrepareFont(FontRenderer** out) {
  if (device_ == nullptr || drawingColor_ == nullptr) return kStatusInvalid;
  if (ownFont_ != nullptr) {
    font_ = ownFont_;
  } else {
    GApplication* app = GetApplication();
    font_ = app != nullptr ? app->GetUiFont() : nullptr;
  }
  if (font_ == nullptr) return 0;
  if (font_->renderer == nullptr) GlobalFontManager.ReloadFont(font_);
  FontRenderer* r = font_->renderer;
  if (r == nullptr || r->AttachDevice(device_, nullptr) == 0) return 0;
  // Paint does not fill behind the text before drawing it, so it relies on the glyphs covering
  // what was there with the background colour.
  r->SetRenderMode(FontRenderer::kRenderToolkitOpaque);
  // One colour object serves both settings, so each SetColorRef must stay directly before the call
  // that uses it.
  drawingColor_->SetColorRef(textColour_);
  r->SetFillColor(*drawingColor_);
  drawingColor_->SetColorRef(backgroundColor_);
  r->SetBackgroundColor(*drawingColor_);
  r->SetFontSize(fontSize_);
  *out = r;
  return 1;
}

// Example with glyphs 10 wide and a wrap width of 60: in "one two three" the w would bring the
// prefix to 60, which already counts as too wide, so the line is cut at the space to "one" and the
// next starts at the t. The result is "one", "two", "three". Empty text gives no lines, and a
// break at the very end adds no blank one.
int GCBaseMemo::BreakLines(FontRenderer* r) {
  const char16_t* text = text_.Text();
  const int n = text_.CharCount();
  const bool wrap = wrap_ != 0;
  const int wrapWidth = textArea_.width;
  // With wrap on, each measured prefix stays below the wrap width, so the content is exactly as
  // wide as the text area and ScrollX has no room to move.
  int widest = wrap ? wrapWidth : 0;
  auto at = [&](int s) -> char16_t {
    const char16_t c = text[s];
    if (singleLine_ != 0 && (c == kCarriageReturn || c == kLineFeed)) return kSpace;
    return c;
  };
  // The line being built (tabs expanded) and where each of its units came
  // from in the text.
  Vector<char16_t> line(64);
  // Needed because a tab is one unit of text but up to eight of the line. In "ab", tab, "cd" the
  // tab becomes six spaces that all carry index 2, and the c at line position 8 carries index 3.
  Vector<int> source(64);
  int s = 0;
  while (s < n) {
    line.Clear();
    source.Clear();
    std::int64_t width = 0;  // of the line so far
    // Where the latest run of spaces began, or -1 while there is none. Cutting there leaves the
    // whole run off the end of a wrapped line.
    int lastBreak = -1;
    bool skipping = false;
    bool ended = false;
    int length = 0;  // of the line that ended
    int resume = n;  // where the text goes on after it
    auto push = [&](char16_t c, int from) {
      line.Push(c);
      source.Push(from);
      width += r->GlyphPixelWidth(c);
      ++layoutSteps_;
    };
    while (s < n) {
      const int i = line.Count();
      const char16_t c = at(s);
      if (c == kTab) {
        // Spaces to the next column of eight, counted from the line start.
        if (!skipping) lastBreak = i;
        skipping = true;
        for (int k = i % kTabColumns; k < kTabColumns; ++k) push(kSpace, s);
        ++s;
        continue;
      }
      // Further spaces of a run leave lastBreak at its start. Spaces are not tested against the
      // wrap width either; the next visible character triggers the break.
      if (skipping && c == kSpace) {
        push(c, s++);
        continue;
      }
      skipping = false;
      if (c == kSpace) {
        lastBreak = i;
        skipping = true;
        push(c, s++);
        continue;
      }
      if (c == kCarriageReturn || c == kLineFeed) {
        // CR LF and LF CR are one break; CR CR and LF LF two.
        resume = s + 1;
        if (resume < n) {
          const char16_t d = at(resume);
          if ((d == kCarriageReturn || d == kLineFeed) && d != c) ++resume;
        }
        length = i;
        ended = true;
        break;
      }
      const int glyph = r->GlyphPixelWidth(c);
      ++layoutSteps_;
      const std::int64_t w = width + glyph;
      if (wrap && w >= wrapWidth) {
        // The line ends before this character, at the last break; a line
        // keeps at least one character.
        length = std::max(lastBreak >= 0 ? lastBreak : i, 1);
        // True only when the first character of a line is by itself too wide. It is taken anyway
        // and the text moves past it; otherwise the outer loop would come back to the same
        // character forever.
        if (length > i) {
          line.Push(c);
          source.Push(s);
          resume = s + 1;
        } else {
          // The examined rest after the break goes to the next line.
          int j = length;
          while (j < i && line[j] == kSpace) ++j;
          resume = j < i ? source[j] : s;
        }
        ended = true;
        break;
      }
      // Reached only by characters that stay on the line, so spaces at the end of a line do not
      // widen the content.
      widest = std::max(widest, ClampToInt(w));
      line.Push(c);
      source.Push(s);
      width = w;
      ++s;
    }
    if (!ended) {
      if (line.Count() > 0) AddLine(line.Items(), line.Count());
      break;
    }
    AddLine(line.Items(), length);
    // Spaces at the start of the next line are dropped.
    s = resume;
    while (s < n && at(s) == kSpace) ++s;
  }
  return widest;
}

int GCBaseMemo::Relayout() {
  if (device_ == nullptr || !EnsureDrawingColor()) return kStatusInvalid;
  view_.width = textArea_.width;
  view_.height = textArea_.height;
  // Inside a paint the device is held already.
  bool acquired = false;
  // Only a device context acquired here is released again below; one held by a running paint must
  // stay with its holder.
  if (device_->IsAttached() == 0) {
    if (AcquireDC() != 1) return 0;
    acquired = true;
  }
  FontRenderer* r = nullptr;
  if (PrepareFont(&r) != 1) {
    if (acquired) ReleaseDC();
    return kStatusInvalid;
  }
  // The old lines go only once the font is bound, so a failure above leaves the previous layout
  // usable.
  DeleteLines();
  layoutSteps_ = 0;
  const int widest = BreakLines(r);
  content_.height = ClampToInt(static_cast<std::int64_t>(lines_.Count()) * r->GetPixelHeight());
  content_.width = widest;
  r->DetachDevice();
  if (acquired) ReleaseDC();

  // The view shrinks to the content first, then moves back if it reaches past the end. With
  // content 300 high, a view of 100 at 250 would end at 350 and is moved to 200.
  view_.width = std::min(view_.width, widest);
  view_.height = std::min(view_.height, content_.height);
  if (view_.x + view_.width > content_.x + widest) view_.x = content_.x + widest - view_.width;
  if (view_.y + view_.height > content_.y + content_.height)
    view_.y = content_.y + content_.height - view_.height;
  // Called last, when lines, content and view agree. Text exactly as tall as the text area does
  // not count as overflow.
  if (content_.height > textArea_.height)
    overflowRequest_.Call(0, static_cast<std::uintptr_t>(textArea_.width),
                          static_cast<std::uintptr_t>(content_.height));
  return 1;
}

int GCBaseMemo::EraseBackground() {
  if (device_ == nullptr || !EnsureDrawingColor()) return 1;
  FillFrame(backgroundColor_, Rect{0, 0, size_.x, size_.y}, textArea_);
  return 1;
}

int GCBaseMemo::Paint() {
  if (device_ == nullptr || !EnsureDrawingColor()) return kStatusInvalid;
  EraseBackground();
  FontRenderer* r = nullptr;
  if (PrepareFont(&r) != 1) {
    // No font: no lines, an empty text area.
    FillFrame(backgroundColor_, textArea_, Rect{});
    return 1;
  }
  drawingColor_->SetColorRef(backgroundColor_);
  device_->SetFillColor(*drawingColor_);
  // The first and last lines may be only partly in view; the clip keeps them off the margins.
  device_->IntersectClip(textArea_);
  const int lineHeight = r->GetPixelHeight();
  const int count = lines_.Count();
  int sum = 0, k = 0;
  while (k < count && sum + lineHeight <= view_.y) {
    sum += lineHeight;
    ++k;
  }
  for (; k < count && sum <= view_.y + view_.height; ++k, sum += lineHeight) {
    const int x = textArea_.x - view_.x;
    const int y = textArea_.y + sum - view_.y;
    r->DrawStringAt(*lines_[k], Point(x, y));
    const int w = r->StringPixelWidth(*lines_[k]);
    if (w < view_.width) device_->FillRect(Rect{x + w, y, view_.width - w, lineHeight});
  }
  const int end = sum - view_.y;
  if (end < textArea_.height)
    device_->FillRect(
        Rect{textArea_.x, textArea_.y + end, textArea_.width, textArea_.height - end});
  device_->ResetClip();
  r->DetachDevice();
  return 1;
}

void GCBaseMemo::Repaint() {
  if (AcquireDC() == 1) {
    Paint();
    ReleaseDC();
  }
}

// The low word is the width and the high word the height: 0x006400C8 is 200 by 100. Relayout is
// virtual, so a scrolling memo also moves its bar here.
int GCBaseMemo::OnSize(WPARAM, LPARAM lparam) {
  SetTextAreaFromSize(static_cast<int>(lparam & 0xFFFF), static_cast<int>((lparam >> 16) & 0xFFFF));
  Relayout();
  return 1;
}

int GCBaseMemo::OnLButtonDown(WPARAM, LPARAM) {
  SetFocus();
  return 1;
}

// The scroll position is not reset, only clamped by Relayout, so a long new text may appear
// scrolled down as far as the old one was.
int GCBaseMemo::SetText(const String& text) {
  text_.Assign(text);
  Relayout();
  Invalidate(FALSE);
  Update();
  return 1;
}

// Swaps the handle only. The line breaks still come from the old font until the next Relayout, for
// instance through SetText or SetFontSize.
int GCBaseMemo::SetFont(FontHandle* font) {
  FontHandle* old = ownFont_ != nullptr ? ownFont_ : font_;
  if (old != nullptr && old->renderer != nullptr && old->renderer->GetDevice() == device_)
    old->renderer->DetachDevice();
  ownFont_ = font;
  return 1;
}

int GCBaseMemo::SetFontSize(int size) {
  fontSize_ = size;
  Relayout();
  Invalidate(FALSE);
  Update();
  return 1;
}

// With content 300 high and a view of 100 at 180, a delta of 50 is cut to 20, written back to the
// caller, and the view stops at 200.
int GCBaseMemo::ScrollY(int* dy) {
  if (dy == nullptr || *dy == 0) return kStatusInvalid;
  int d = std::max(*dy, content_.y - view_.y);
  d = std::min(d, content_.y + content_.height - view_.height - view_.y);
  *dy = d;
  if (d == 0) return 1;
  view_.y += d;
  Repaint();
  return 1;
}

int GCBaseMemo::ScrollX(int* dx) {
  if (dx == nullptr || *dx == 0) return 1;
  int d = std::max(*dx, content_.x - view_.x);
  d = std::min(d, content_.x + content_.width - view_.width - view_.x);
  *dx = d;
  if (d == 0) return 1;
  view_.x += d;
  Repaint();
  return 1;
}

// ---------------------------------------------------------------------------
// GCMemo

GCMemo::GCMemo(int x, int y, int width, int height, GWindow* parent)
    : GCBaseMemo(x, y, width, height, parent) {}

GCMemo::~GCMemo() = default;

int GCMemo::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GCBaseMemo::Create(scheme) != 1) return 0;
  InvokeOnCreate();
  return 1;
}

// ---------------------------------------------------------------------------
// GCScrollMemo

GCScrollMemo::GCScrollMemo(int x, int y, int width, int height, GWindow* parent)
    : GCMemo(x, y, width, height, parent) {
  // The base constructor measured without the bar, so the text area is worked out again. For a
  // width of 200 the right margin becomes 15 and the text 179 wide, which puts the bar at x 185.
  rightMargin_ += barWidth_;
  SetTextAreaFromSize(width, height);
}

// The bar is the memo's own window and goes with it.
GCScrollMemo::~GCScrollMemo() = default;

int GCScrollMemo::CreateChildren() {
  if (bar_ == nullptr) {
    GApplication* app = GetApplication();
    if (app == nullptr) return kStatusInvalid;
    // The bounds are provisional; PlaceScrollBar gives the real ones. bar_ is set only after the
    // window exists, so after a failure a later call can try again.
    auto* bar = new GCScrollBar(10, 10, 10, 10, this, 0);
    if (bar == nullptr) return kStatusInvalid;
    const int created = app->CreateWindow(bar);
    if (created != 1) {
      DeleteWindow(bar);
      return created;
    }
    bar->CreateParts();
    bar->SetScrollTarget(this);
    bar_ = bar;
  }
  // Placed for the text already laid out; hidden while it fits.
  PlaceScrollBar();
  bar_->Show(barShown_);
  return 1;
}

int GCScrollMemo::Relayout() {
  const int answer = GCBaseMemo::Relayout();
  // Text may be set before the bar exists; CreateChildren then places the bar for that layout.
  if (answer == 1 && bar_ != nullptr) {
    PlaceScrollBar();
    bar_->Show(barShown_);
  }
  return answer;
}

// Records in barShown_ whether the bar is needed but does not show or hide it; callers follow up
// with Show.
int GCScrollMemo::PlaceScrollBar() {
  if (bar_ == nullptr) return kStatusInvalid;
  const int answer = bar_->SetRange(0, textArea_.x + textArea_.width, textArea_.y + barTopOffset_,
                                    barWidth_, textArea_.height - barBottomReserve_ - barTopOffset_,
                                    content_.height, view_.y, view_.height);
  barShown_ = answer == 1 ? -1 : 0;
  return answer;
}

int GCScrollMemo::OnKeyDown(WPARAM key, LPARAM) {
  if (key == VK_UP) OnScrollPixels(kScrollUp, kKeyStep);
  if (key == VK_DOWN) OnScrollPixels(kScrollDown, kKeyStep);
  return 1;
}

int GCScrollMemo::OnScrollPage(WPARAM direction) { return OnScrollPixels(direction, view_.height); }

// Any other direction leaves the distance at 0 and does nothing. The bar is given view_.y after
// ScrollY has clamped it, not the requested distance, so the two agree at the ends.
int GCScrollMemo::OnScrollPixels(WPARAM direction, LPARAM pixels) {
  int dy = 0;
  if (direction == kScrollUp) dy = -static_cast<int>(pixels);
  if (direction == kScrollDown) dy = static_cast<int>(pixels);
  if (dy == 0) return 1;
  ScrollY(&dy);
  if (barShown_ != 0 && bar_ != nullptr) bar_->SetPosition(view_.y);
  return 1;
}

// ---------------------------------------------------------------------------
// GCResizeMemo

GCResizeMemo::GCResizeMemo(int x, int y, int width, int height, GWindow* parent)
    : GCScrollMemo(x, y, width, height, parent) {
  // Shortens the bar to make room for the grip: in a text area 98 high the bar takes 84 and the
  // grip the last 14.
  barBottomReserve_ = kGripHeight;
}

// The grip is the memo's own window and goes with it.
GCResizeMemo::~GCResizeMemo() = default;

int GCResizeMemo::CreateChildren() {
  const int bar = GCScrollMemo::CreateChildren();
  if (bar != 1) return bar;
  if (grip_ == nullptr) {
    GApplication* app = GetApplication();
    if (app == nullptr) return kStatusInvalid;
    auto* grip = new GCSpeedButton(10, 10, 10, 10, this, GetBuiltinImage(BuiltinImage::kResizeGrip),
                                   nullptr, 0);
    if (grip == nullptr) return kStatusInvalid;
    const int created = app->CreateWindow(grip);
    if (created != 1) {
      DeleteWindow(grip);
      return created;
    }
    grip->SetOnClick(GCallback::Of<&GCResizeMemo::RequestResize>(this));
    grip_ = grip;
    // The base's CreateChildren placed the bar while grip_ was still null, so a second pass is
    // needed to position the grip.
    PlaceScrollBar();
  }
  return 1;
}

int GCResizeMemo::PlaceScrollBar() {
  const int answer = GCScrollMemo::PlaceScrollBar();
  if (grip_ != nullptr)
    grip_->SetBounds(textArea_.x + textArea_.width, textArea_.y + textArea_.height - kGripHeight,
                     barWidth_, kGripHeight);
  return answer;
}

// The memo does not change its own size here; a new size reaches it through OnSize.
int GCResizeMemo::RequestResize() {
  if (!resizeRequest_.IsSet()) return kStatusInvalid;
  resizeRequest_.Call(0);
  return 1;
}
