/*
 * Draws a square box with a tick and a caption, and flips check_ on a click or Space. State
 * changes put a value in part_ to say which piece is stale; the next Paint takes it, resets it to
 * kPaintAll and redraws that piece alone. The drawing steps share tool_, a colour object made on
 * first use by EnsureTool, and each sets its own colour in it before drawing. The layout is
 * derived from the height, the margins and the ring widths.
 */
#include "controls/checkbox.h"

#include "controls/window_class_names.h"
#include "fonts/font_renderer.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

LUMENO_BEGIN_MESSAGE_MAP(GCCheckbox, GControl)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &GCCheckbox::OnKeyDown)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GCCheckbox::OnLButtonDown)
LUMENO_ON_MESSAGE(WM_KILLFOCUS, &GCCheckbox::OnKillFocus)
LUMENO_ON_MESSAGE(WM_SETFOCUS, &GCCheckbox::OnSetFocus)
LUMENO_ON_MESSAGE(WM_CHAR, &GCCheckbox::OnChar)
LUMENO_END_MESSAGE_MAP()

LUMENO_DEFINE_WINDOW_CLASS_NAME(GCCheckbox, kClassNameGCCheckbox)

GCCheckbox::GCCheckbox(int x, int y, int width, int height, GWindow* parent,
                       const String& caption, COLORREF foreground, COLORREF background)
    : GControl(x, y, width, height, parent, foreground, background, 0, 0) {
  caption_.Assign(caption);
}

GCCheckbox::GCCheckbox(int x, int y, int width, int height, GWindow* parent,
                       COLORREF foreground, COLORREF background)
    : GControl(x, y, width, height, parent, foreground, background, 0, 0) {}

GCCheckbox::~GCCheckbox() {
  // tool_ belongs to this object; EnsureTool makes it at most once and keeps it between paints.
  delete tool_;
  tool_ = nullptr;
}

int GCCheckbox::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GControl::Create(scheme) != 1) return 0;
  // The ring widths and insets read here place the box, the tick and the caption, so all three
  // move together when the scheme changes them.
  const SchemeSlot slots[] = {
      {scheme_index::kBtnFace, &faceColor_},
      {scheme_index::kWindowText, &captionColor_},
      {scheme_index::kBtnHighlight, &disabledCaptionLight_},
      {scheme_index::kBtnShadow, &disabledCaptionShadow_},
      {scheme_index::kWindow, &interiorColor_},
      {scheme_index::kWindowText, &markColor_},
      {scheme_index::kBtnFace, &disabledInteriorColor_},
      {scheme_index::kBtnShadow, &disabledMarkColor_},
      {scheme_index::kBtnShadow, &outerShadowColor_},
      {scheme_index::kBtnHighlight, &outerLightColor_},
      {scheme_index::k3DDkShadow, &innerDarkColor_},
      {scheme_index::kBtnFace, &innerLightColor_},
      {scheme_index::kCheckOuterRing, &outerWidth_},
      {scheme_index::kCheckInnerRing, &innerWidth_},
      {scheme_index::kCheckBoxMargin, &boxMargin_},
      {scheme_index::kCheckMarkInset, &markInset_},
      {scheme_index::kCheckCaptionInset, &captionInset_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

// ---------------------------------------------------------------------------
// State

int GCCheckbox::Store(COLORREF* field, COLORREF value) {
  *field = value;
  Invalidate(FALSE);
  return Update();
}

int GCCheckbox::SetCheck(int flag) {
  // Any non-zero flag is stored as -1. The toggle callback is not called from here, so an owner
  // can set the state without hearing back.
  check_ = flag != 0 ? -1 : 0;
  part_ = kPaintMark;
  Invalidate(FALSE);
  return Update();
}

int GCCheckbox::SetCaption(const String& caption) {
  caption_.Assign(caption);
  Invalidate(FALSE);
  part_ = kPaintCaption;
  return Update();
}

int GCCheckbox::GetCaption(String& out) {
  out.Assign(caption_);
  return 1;
}

int GCCheckbox::EnableInput(int flag) {
  // The base class gets the flag before the painting, which picks its colours by inputEnabled_. A
  // return of 0 means only that nothing was painted; the flag has been passed on.
  GWindow::EnableInput(flag);
  if (AcquireDC() != 1) return 0;
  Paint();
  ReleaseDC();
  return 1;
}

bool GCCheckbox::Toggle(std::int16_t part) {
  // The callback runs before check_ changes, so it still sees the old state, and its 0 vetoes the
  // toggle. With no callback set, the toggle goes ahead.
  if (onToggle_.IsSet() && onToggle_.Call(0, 0, 0) == 0) return false;
  check_ = check_ != 0 ? 0 : -1;
  Invalidate(FALSE);
  part_ = part;
  Update();
  return true;
}

// ---------------------------------------------------------------------------
// Input

int GCCheckbox::OnLButtonDown(WPARAM, LPARAM) {
  SetFocus();
  focus_ = -1;
  // Focus and tick are redrawn together, since the click may have changed both. A veto still
  // answers 1, as the click has been handled.
  Toggle(kPaintFocusAndMark);
  return 1;
}

int GCCheckbox::OnChar(WPARAM character, LPARAM) {
  // Space toggles here, on the character message. OnKeyDown handles no toggling, so one key stroke
  // does not flip the state twice.
  if (character != u' ') return 0;
  Toggle(kPaintMark);
  return 1;
}

int GCCheckbox::OnKeyDown(WPARAM key, LPARAM data) {
  if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) {
    if (GMessageContext* context = CurrentContext(); context != nullptr && parent_ != nullptr)
      context->Redirect(parent_, WM_KEYDOWN, key, data);
  }
  return 1;
}

int GCCheckbox::OnSetFocus(WPARAM, LPARAM) {
  focus_ = -1;
  if (GMessageContext* context = CurrentContext(); context != nullptr && parent_ != nullptr)
    context->Redirect(parent_, GM_CHILDACTIVATED, 0, reinterpret_cast<LPARAM>(this));
  return Invalidate(FALSE);
}

int GCCheckbox::OnKillFocus(WPARAM, LPARAM) {
  focus_ = 0;
  if (AcquireDC() == 1) {
    // Only the focus mark has changed, so the box and caption are left as they are.
    part_ = kPaintFocus;
    Paint();
    ReleaseDC();
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Painting

bool GCCheckbox::EnsureTool() {
  if (tool_ == nullptr && device_ != nullptr) tool_ = device_->NewColor();
  return tool_ != nullptr && EnsureDrawingColor();
}

int GCCheckbox::Paint() {
  const std::int16_t part = part_;
  // Reset before drawing, so a partial request holds for one paint and a step that fails cannot
  // leave it behind.
  part_ = kPaintAll;
  switch (part) {
    case kPaintMark:
      return DrawMark();
    case kPaintCaption:
      // The old caption goes first; the focus mark around it comes back.
      if (!EnsureTool()) return kStatusInvalid;
      tool_->SetColorRef(faceColor_);
      device_->SetFillColor(*tool_);
      // At 100 x 20 with an inset of 3 this clears 77 x 14 pixels from (20, 3). That includes the
      // top line of the focus mark at y = 3, so the mark has to be drawn again.
      device_->FillRect(Rect{Height(), captionInset_, Width() - Height() - captionInset_,
                             Height() - 2 * captionInset_});
      DrawCaption();
      return DrawFocusMark();
    case kPaintFocusAndMark: {
      const int r = DrawFocusMark();
      if (r != 1) return r;
      return DrawMark();
    }
    case kPaintFocus:
      return DrawFocusMark();
    default: {
      // The order matters: Erase covers the whole control, and DrawBox fills the interior on which
      // the tick is drawn. A step that returns 0 ends the paint.
      int (GCCheckbox::*steps[])() = {&GCCheckbox::Erase, &GCCheckbox::DrawBox,
                                      &GCCheckbox::DrawMark, &GCCheckbox::DrawCaption,
                                      &GCCheckbox::DrawFocusMark};
      int r = 1;
      for (auto step : steps) {
        r = (this->*step)();
        if (r == 0) break;
      }
      return r;
    }
  }
}

int GCCheckbox::Erase() {
  if (!EnsureTool()) return kStatusInvalid;
  tool_->SetColorRef(faceColor_);
  device_->SetFillColor(*tool_);
  device_->FillRect(Rect{0, 0, Width(), Height()});
  return 1;
}

// Needs a successful EnsureTool before it, as tool_ is used unchecked.
void GCCheckbox::LineIn(COLORREF c, const Point& from, const Point& to) {
  tool_->SetColorRef(c);
  device_->SetStrokeColor(*tool_);
  device_->Line(from, to);
}

int GCCheckbox::DrawBox() {
  if (!EnsureTool()) return kStatusInvalid;
  device_->SetLineWidth(1.0);
  const int h = Height(), m = boxMargin_, n = outerWidth_, k = innerWidth_;
  // The box is a square of side s at the left edge. Height 20 and margin 3 give s = 14, so it
  // covers x 0 to 13 and y 3 to 16.
  const int s = h - 2 * m;
  const bool flat = styleFlags_ == kLookFlat;
  const bool enabled = inputEnabled_ != 0;
  const COLORREF interior = enabled ? interiorColor_ : disabledInteriorColor_;
  const COLORREF outerDark = flat ? innerDarkColor_ : outerShadowColor_;
  const COLORREF outerLight = flat ? innerDarkColor_ : outerLightColor_;
  // Each further dark line ends one pixel sooner and each further light line below starts one
  // pixel later, so the two colours meet in a slant at the corners.
  for (int i = 0; i < n; ++i) {
    LineIn(outerDark, Point(0, m + i), Point(s - 1 - i, m + i));
    LineIn(outerDark, Point(i, m), Point(i, h - m - 1 - i));
  }
  for (int i = 0; i < n; ++i) {
    LineIn(outerLight, Point(i, m + s - 1 - i), Point(s, m + s - 1 - i));
    LineIn(outerLight, Point(s - 1 - i, m + i), Point(s - 1 - i, h - m));
  }
  // In the flat look the inner ring takes the interior colour and disappears, while its width
  // still counts in the layout.
  const COLORREF innerDark = flat ? interior : innerDarkColor_;
  const COLORREF innerLight = flat ? interior : innerLightColor_;
  for (int i = 0; i < k; ++i) {
    LineIn(innerDark, Point(n, m + n + i), Point(s - n - 1 - i, m + n + i));
    LineIn(innerDark, Point(n + i, m + n), Point(n + i, h - m - n - 1 - i));
    LineIn(innerLight, Point(n + i, m + s - n - 1 - i), Point(s - n, m + s - n - 1 - i));
    LineIn(innerLight, Point(s - n - 1 - i, m + n + i), Point(s - n - 1 - i, h - m - n));
  }
  // With height 20, margin 3 and both rings 1 wide, the side is 20 - 2 * 5 = 10 and the fill
  // starts at (2, 5).
  const int side = h - 2 * (m + n + k);
  tool_->SetColorRef(interior);
  device_->SetFillColor(*tool_);
  device_->FillRect(Rect{n + k, m + n + k, side, side});
  return 1;
}

int GCCheckbox::DrawMark() {
  if (!EnsureTool()) return kStatusInvalid;
  const bool enabled = inputEnabled_ != 0;
  COLORREF color;
  // An unchecked box draws the same strokes in the interior colour, which removes an old tick
  // without refilling the box.
  if (check_ != 0)
    color = enabled ? markColor_ : disabledMarkColor_;
  else
    color = enabled ? interiorColor_ : disabledInteriorColor_;
  tool_->SetColorRef(color);
  device_->SetStrokeColor(*tool_);
  device_->SetLineWidth(1.0);
  // Height 20, margin 3, rings of 1 and a mark inset of 1 give d = 6 and e = 8. The tick then
  // starts at x = 3, y = 8 with strokes of length 4.
  const int d = boxMargin_ + outerWidth_ + innerWidth_ + markInset_;
  const int e = Height() - 2 * d;
  int x = outerWidth_ + innerWidth_ + markInset_;
  int y = d + e / 3;
  int h = e - 2 * (e / 3);
  bool descending = true;
  // A short falling stroke, then a long rising one.
  for (int column = 0; column < e; ++column, ++x) {
    device_->Line(Point(x, y), Point(x, y + h));
    if (descending)
      ++y;
    else if (y > d)
      --y;
    else
      --h;
    if (y + h >= d + e) descending = false;
  }
  return 1;
}

int GCCheckbox::DrawCaption() {
  GApplication* app = GetApplication();
  FontHandle* font = app != nullptr ? app->GetUiFont() : nullptr;
  if (font == nullptr) return kStatusInvalid;
  if (font->renderer == nullptr) GlobalFontManager.ReloadFont(font);
  FontRenderer* r = font->renderer;
  // The tests run left to right and AttachDevice comes last, so an early return leaves nothing
  // attached. Past this line DetachDevice must be reached.
  if (!EnsureTool() || r == nullptr || r->AttachDevice(device_, nullptr) == 0) return 0;
  r->SetRenderMode(FontRenderer::kRenderToolkitBlend);
  const int h = Height(), c = captionInset_;
  // The text starts at x = h, right of the box, and its size is the height less both insets: 20 -
  // 2 * 3 = 14.
  r->SetSizeFromPixels(h - 2 * c);
  if (inputEnabled_ != 0) {
    tool_->SetColorRef(captionColor_);
    r->SetFillColor(*tool_);
    r->DrawStringAt(caption_, Point(h, c));
  } else {
    tool_->SetColorRef(disabledCaptionLight_);
    r->SetFillColor(*tool_);
    r->DrawStringAt(caption_, Point(h + 1, c + 1));
    tool_->SetColorRef(disabledCaptionShadow_);
    r->SetFillColor(*tool_);
    r->DrawStringAt(caption_, Point(h, c - 1));
  }
  return r->DetachDevice() != 0 ? 1 : 0;
}

int GCCheckbox::DrawFocusMark() {
  if (styleFlags_ == kLookFlat) return 1;
  if (!EnsureTool()) return kStatusInvalid;
  const int h = Height(), w = Width(), c = captionInset_;
  // At 100 x 20 with inset 3 the corners are (19, 3) and (98, 17), just around the caption.
  const Point a(h - 1, c), b(w - c + 1, h - c);
  // Without focus a solid frame in disabledInteriorColor_ wipes out the dots. Create reads that
  // colour from the same scheme entry as faceColor_, so the frame blends into the face; giving the
  // two different colours would make it visible.
  if (focus_ != 0) DrawDottedFrame(captionColor_, a, b);
  else DrawBevel(disabledInteriorColor_, disabledInteriorColor_, a, b);
  return 1;
}
