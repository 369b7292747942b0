/*
 * Edits one line of text by stylus, keys and clipboard. Two strings run in parallel, typed_ with
 * the text as entered and shown_ with the case mode applied; caret_, anchor_ and selectionEnd_
 * index both, so an edit must change both at the same place. The handlers update this state and
 * then repaint the whole field. Paint attaches the font, draws the frame, lets ComputeVisibleText
 * choose the part of shown_ that fits around the caret, draws it and inverts the caret on top.
 * Measuring needs a device, so hit tests run between AcquireDC and ReleaseDC.
 */
#include "controls/edit.h"

#include <algorithm>

#include "controls/window_class_names.h"
#include "fonts/font_renderer.h"
#include "platform/win_crt.h"
#include "toolkit/application.h"
#include "toolkit/clipboard.h"
#include "toolkit/scheme.h"

LUMENO_BEGIN_MESSAGE_MAP(GCEdit, GControl)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GCEdit::OnLButtonDown)
LUMENO_ON_MESSAGE(WM_LBUTTONUP, &GCEdit::OnLButtonUp)
LUMENO_ON_MESSAGE(WM_LBUTTONDBLCLK, &GCEdit::OnLButtonDblClk)
LUMENO_ON_MESSAGE(WM_MOUSEMOVE, &GCEdit::OnMouseMove)
LUMENO_ON_MESSAGE(WM_SETFOCUS, &GCEdit::OnSetFocus)
LUMENO_ON_MESSAGE(WM_KILLFOCUS, &GCEdit::OnKillFocus)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &GCEdit::OnKeyDown)
LUMENO_ON_MESSAGE(WM_KEYUP, &GCEdit::OnKeyUp)
LUMENO_ON_MESSAGE(WM_CHAR, &GCEdit::OnChar)
LUMENO_END_MESSAGE_MAP()

LUMENO_DEFINE_WINDOW_CLASS_NAME(GCEdit, kClassNameGCEdit)

GCEdit::GCEdit(int x, int y, int width, int height, GWindow* parent, COLORREF colorWord,
               std::int32_t frameStyle)
    : GControl(x, y, width, height, parent, colorWord, static_cast<COLORREF>(frameStyle), 0, 0),
      frameStyle_(frameStyle) {
  // Windows sends WM_LBUTTONDBLCLK only to classes with CS_DBLCLKS; without it a double tap
  // arrives as two presses and OnLButtonDblClk does not run.
  classStyle_ |= CS_DBLCLKS;
  ResetCaret();
  // OnKeyDown tries these from its default branch, so a key given its own case there no longer
  // reaches them.
  AddAccelerator(AcceleratorPair{VK_CONTROL, 'C'}, GCallback::Of<&GCEdit::Copy>(this));
  AddAccelerator(AcceleratorPair{VK_CONTROL, VK_INSERT}, GCallback::Of<&GCEdit::Copy>(this));
  AddAccelerator(AcceleratorPair{VK_CONTROL, 'X'}, GCallback::Of<&GCEdit::Cut>(this));
  AddAccelerator(AcceleratorPair{VK_CONTROL, 'V'}, GCallback::Of<&GCEdit::Paste>(this));
  AddAccelerator(AcceleratorPair{VK_SHIFT, VK_INSERT}, GCallback::Of<&GCEdit::Paste>(this));
}

GCEdit::~GCEdit() {
  // The renderer is reached through the font, so it is detached before the font reference is
  // dropped.
  ReleaseFont();
  if (font_ != nullptr) font_->Release();
  font_ = nullptr;
}

int GCEdit::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GControl::Create(scheme) != 1) return 0;
  // Colours and widths go through one table, and a failed read ends the creation with 0. The
  // button face fills three separate fields, so SetInnerBottomRightColor can later change one and
  // leave the other two.
  const SchemeSlot slots[] = {
      {scheme_index::kWindowText, &textColor_},
      {scheme_index::kWindow, &backColor_},
      {scheme_index::kBtnFace, &readOnlyBack_},
      {scheme_index::kBtnShadow, &outerTopLeft_},
      {scheme_index::kBtnHighlight, &outerBottomRight_},
      {scheme_index::k3DDkShadow, &innerTopLeft_},
      {scheme_index::kBtnFace, &innerBottomRight_},
      {scheme_index::kHighlight, &selectionBack_},
      {scheme_index::kHighlightText, &selectionText_},
      {scheme_index::kBtnShadow, &disabledText_},
      {scheme_index::kBtnFace, &disabledBack_},
      {scheme_index::kTextOuterFrame, &outerFrame_},
      {scheme_index::kTextInnerFrame, &innerFrame_},
      {scheme_index::kEditTextMargin, &textMargin_},
      {scheme_index::kEditCaretMargin, &caretMargin_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  // GControl::Create has already called this once, before the table was read; this second call
  // finds colours and margins in place.
  InvokeOnCreate();
  return 1;
}

// ---------------------------------------------------------------------------
// Text, caret and selection

namespace {

bool IsHighSurrogate(char16_t c) { return (c & 0xFC00) == 0xD800; }
bool IsLowSurrogate(char16_t c) { return (c & 0xFC00) == 0xDC00; }

}  // namespace

// The bound comes first, so a code up to kLastControlCode is refused even if iswctype counts it in
// a wanted class.
bool GCEdit::IsTypeable(char16_t c) {
  return c > kLastControlCode && iswctype(c, kTypedClasses) != 0;
}

// A character outside the Basic Multilingual Plane is two units, a surrogate
// pair: the caret never stands between them and they come and go together.
bool GCEdit::InsidePair(std::int32_t index) const {
  return index > 0 && index < shown_.CharCount() && IsLowSurrogate(shown_[index]) &&
         IsHighSurrogate(shown_[index - 1]);
}

// In the units a, H, L, b, where H and L form a pair, a step back from 3 reaches 2, which is
// inside the pair, and ends at 1; StepOn goes from 1 to 3. Both stop at the ends of the text, so
// callers need no range check.
std::int32_t GCEdit::StepBack(std::int32_t index) const {
  if (index <= 0) return 0;
  --index;
  return InsidePair(index) ? index - 1 : index;
}

std::int32_t GCEdit::StepOn(std::int32_t index) const {
  const std::int32_t count = shown_.CharCount();
  if (index >= count) return count;
  ++index;
  return InsidePair(index) ? index + 1 : index;
}

// Typed and pasted text keeps the characters of the typing classes, and the
// characters outside the Basic Multilingual Plane as whole pairs (none of
// them is a control code); a lone half is dropped.
String GCEdit::Typeable(const char16_t* text, std::int32_t length) {
  String kept;
  for (std::int32_t i = 0; i < length; ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
      kept.AppendChar(c);
      kept.AppendChar(text[++i]);
    } else if (IsTypeable(c)) {
      kept.AppendChar(c);
    }
  }
  return kept;
}

// Back to a field without focus: no selection (both ends -1), no caret mark, no drag. Shift is
// forgotten too, because a key released after the focus has gone is reported elsewhere and OnKeyUp
// would miss it. Nothing is repainted here.
void GCEdit::ResetCaret() {
  caret_ = 0;
  firstVisible_ = 0;
  anchor_ = -1;
  selectionEnd_ = -1;
  endOfVisible_ = shown_.CharCount();
  focusMark_ = 0;
  shiftHeld_ = 0;
  buttonDown_ = 0;
  dragging_ = 0;
  pendingHigh_ = 0;
}

// Call this after caret_ has moved. A missing anchor is set at the new position, which gives an
// empty selection; to select from the old position a caller must set anchor_ first, as OnMouseMove
// does.
void GCEdit::UpdateSelection(bool extend) {
  if (extend) {
    if (anchor_ == -1) anchor_ = caret_;
    selectionEnd_ = caret_;
  } else {
    anchor_ = -1;
    selectionEnd_ = -1;
  }
}

// The ends may stand in either order. The caret lands on the lower one: with 1 to 4 of abcdef
// selected, aef remains and the caret is at 1. An empty selection erases nothing but is still
// dismissed.
void GCEdit::DeleteSelection() {
  if (anchor_ == -1) return;
  const std::int32_t lo = std::min(anchor_, selectionEnd_);
  const std::int32_t hi = std::max(anchor_, selectionEnd_);
  if (hi > lo) {
    shown_.Erase(lo, hi - lo);
    typed_.Erase(lo, hi - lo);
  }
  caret_ = lo;
  anchor_ = -1;
  selectionEnd_ = -1;
}

// Extending moves selectionEnd_, so the caret must stand at that end. After SelectAll on five
// characters anchor_ and caret_ are 5 and selectionEnd_ is 0; the swap gives 0 and 5, and Shift
// with Left then leaves 0 to 4 selected. Without the swap just the last character would be.
void GCEdit::TakeEndAtCaret() {
  if (anchor_ != -1 && anchor_ == caret_ && selectionEnd_ != caret_) {
    anchor_ = selectionEnd_;
    selectionEnd_ = caret_;
  }
}

void GCEdit::SelectAll() {
  // In an empty field both ends become 0, which is an empty selection and not the -1 of none.
  anchor_ = shown_.CharCount();
  selectionEnd_ = 0;
  caret_ = shown_.CharCount();
  firstVisible_ = 0;
}

// Rebuilding from typed_ lets a change from upper case back to as typed restore the entered
// letters. The shared indices hold only while a case change keeps the number of units.
void GCEdit::ApplyCase() {
  shown_.Assign(typed_);
  if (caseMode_ == kCaseLower) shown_.ToLower();
  if (caseMode_ == kCaseUpper) shown_.ToUpper();
}

void GCEdit::PassToParent() {
  GMessageContext* context = CurrentContext();
  if (context == nullptr || parent_ == nullptr) return;
  context->Redirect(parent_, context->message, context->wparam, context->lparam);
}

int GCEdit::SetText(const String& text) {
  // ApplyCase derives shown_ from typed_, and ResetCaret takes the length of the new shown_, hence
  // this order.
  typed_.Assign(text);
  ApplyCase();
  ResetCaret();
  Invalidate(FALSE);
  Changed();
  return Update();
}

int GCEdit::SetCaseMode(int mode) {
  caseMode_ = static_cast<std::int16_t>(mode);
  if (mode != kCaseLower && mode != kCaseAsTyped && mode != kCaseUpper) return 0;
  ApplyCase();
  Invalidate(FALSE);
  Changed();
  return Update();
}

int GCEdit::SetPasswordMode(int flag) {
  // Both strings keep the real characters; the mask is applied when measuring and drawing. Nothing
  // is repainted here.
  passwordMode_ = flag != 0 ? -1 : 0;
  // A password leaves no copy in the blocks its buffers give back. The
  // mark stays when the mode goes: the buffers may still hold one.
  if (flag != 0) {
    typed_.SetSecret(true);
    shown_.SetSecret(true);
  }
  return 1;
}

int GCEdit::SetFont(FontHandle* font) {
  // The new font gains its reference before the old one loses its own, so passing the font already
  // set cannot drop the last one. Null makes the next PrepareFont fall back to the application's
  // font.
  if (font != nullptr) font->AddRef();
  if (font_ != nullptr) font_->Release();
  font_ = font;
  return 1;
}

int GCEdit::SetReadOnly(int flag) {
  readOnly_ = flag != 0 ? -1 : 0;
  Invalidate(FALSE);
  return Update();
}

int GCEdit::SetFrameStyle(int style) {
  frameStyle_ = style;
  return Redraw();
}

namespace {

int StoreColor(GCEdit* edit, COLORREF* field, COLORREF value) {
  *field = value;
  edit->Invalidate(FALSE);
  return edit->Update();
}

}  // namespace

int GCEdit::SetBackColor(COLORREF c) { return StoreColor(this, &backColor_, c); }
int GCEdit::SetOuterTopLeftColor(COLORREF c) { return StoreColor(this, &outerTopLeft_, c); }
int GCEdit::SetOuterBottomRightColor(COLORREF c) {
  return StoreColor(this, &outerBottomRight_, c);
}
int GCEdit::SetInnerTopLeftColor(COLORREF c) { return StoreColor(this, &innerTopLeft_, c); }
int GCEdit::SetInnerBottomRightColor(COLORREF c) {
  return StoreColor(this, &innerBottomRight_, c);
}
int GCEdit::SetTextColor(COLORREF c) { return StoreColor(this, &textColor_, c); }

int GCEdit::EnableInput(int flag) {
  GWindow::EnableInput(flag);
  // DrawText relies on the selection being gone here: a line with a selection is drawn in
  // textColor_, not in the disabled colour.
  ResetCaret();
  Invalidate(FALSE);
  return Update();
}

// ---------------------------------------------------------------------------
// Clipboard

int GCEdit::Copy() {
  if (passwordMode_ != 0) return 1;
  String text;
  if (anchor_ != -1) {
    const std::int32_t lo = std::min(anchor_, selectionEnd_);
    const std::int32_t hi = std::max(anchor_, selectionEnd_);
    // Taken from shown_, so the clipboard gets the case that is on screen.
    shown_.Mid(text, lo, hi - lo);
  }
  GClipboard clipboard;
  clipboard.PutText(text);
  return 1;
}

int GCEdit::Cut() {
  // Copy declines in password mode by itself, but the deletion below would still go ahead and lose
  // the text, so the mode is tested here too.
  if (readOnly_ != 0 || passwordMode_ != 0) return 1;
  Copy();
  DeleteSelection();
  Changed();
  Redraw();
  return 1;
}

int GCEdit::Paste() {
  if (readOnly_ != 0) return 1;
  String pasted;
  {
    // The inner block ends the clipboard object before the text is edited and repainted.
    GClipboard clipboard;
    if (clipboard.GetText(pasted) == 0) return 1;
  }
  const String kept = Typeable(pasted.Text(), pasted.CharCount());
  // Tested before the selection is deleted, so a paste without a usable character changes nothing.
  if (kept.IsEmpty()) return 1;
  // This moves the caret to the place of insertion, so it comes first. Pasting XY over 1 to 4 of
  // abcdef gives aef, then aXYef with the caret at 1 + 2 = 3.
  DeleteSelection();
  typed_.InsertWStr(kept.Text(), caret_);
  shown_.InsertWStr(kept.Text(), caret_);
  caret_ += kept.CharCount();
  ApplyCase();
  Changed();
  Redraw();
  return 1;
}

// ---------------------------------------------------------------------------
// Measuring

int GCEdit::ClientWidth() const {
  // Until the platform window exists, the size given at creation is used.
  if (handle_ != nullptr) {
    Rect r;
    if (GetClientRect(&r) == 1) return r.width;
  }
  return creation_.width;
}

int GCEdit::ClientHeight() const {
  if (handle_ != nullptr) {
    Rect r;
    if (GetClientRect(&r) == 1) return r.height;
  }
  return creation_.height;
}

int GCEdit::TextHeight() const { return ClientHeight() - 2 * FrameWidth(); }

int GCEdit::TextAreaWidth() { return ClientWidth() - 2 * FrameWidth() - textMargin_; }

// Answers -1 when a renderer is attached, even from before, and 0 without a font or device. The
// field's own font goes before the application's. The text is sized to the height inside the
// frame: 20 pixels with a frame of 2 give 16.
int GCEdit::PrepareFont() {
  if (renderer_ != nullptr) return -1;
  fontInUse_ = font_ != nullptr ? font_ : nullptr;
  if (fontInUse_ == nullptr) {
    GApplication* app = GetApplication();
    fontInUse_ = app != nullptr ? app->GetUiFont() : nullptr;
  }
  if (fontInUse_ == nullptr || device_ == nullptr) return 0;
  if (fontInUse_->renderer == nullptr) GlobalFontManager.ReloadFont(fontInUse_);
  FontRenderer* r = fontInUse_->renderer;
  if (r == nullptr || r->AttachDevice(device_, nullptr) == 0) return 0;
  renderer_ = r;
  r->SetRenderMode(FontRenderer::kRenderToolkitOpaque);
  if (EnsureDrawingColor()) {
    drawingColor_->SetColorRef(textColor_);
    r->SetFillColor(*drawingColor_);
  }
  r->SetSizeFromPixels(TextHeight());
  return -1;
}

void GCEdit::ReleaseFont() {
  if (renderer_ != nullptr) renderer_->DetachDevice();
  renderer_ = nullptr;
}

// Measures the mask in password mode, so hit tests and scrolling agree with what is drawn.
int GCEdit::CharWidth(std::int32_t index) {
  if (renderer_ == nullptr) return 0;
  return renderer_->GlyphPixelWidth(passwordMode_ != 0 ? kPasswordChar : shown_[index]);
}

int GCEdit::TextWidth(const String& text) {
  // Only an attachment made here is undone, so a call during painting leaves Paint its renderer.
  const bool bound = renderer_ != nullptr;
  if (!bound && PrepareFont() == 0) return 0;
  const int width = renderer_->StringPixelWidth(text);
  if (!bound) ReleaseFont();
  return width;
}

// Walks right from the first visible character until one reaches x. With widths of 8, x = 20
// passes 8 and 16 and stops at firstVisible_ + 2. Beyond the text the answer is its end; -1 means
// that nothing could be measured.
std::int32_t GCEdit::CharIndexAtX(int x) {
  const bool bound = renderer_ != nullptr;
  if (!bound && PrepareFont() == 0) return -1;
  std::int32_t i = firstVisible_;
  // A drag past the left edge answers the character before the visible part; the caret goes there
  // and the next paint scrolls to it.
  if (x <= 0 && i > 0) --i;
  const std::int32_t count = shown_.CharCount();
  int acc = 0;
  for (; i < count; ++i) {
    const int w = CharWidth(i);
    if (acc + w >= x) break;
    acc += w;
  }
  if (!bound) ReleaseFont();
  i = std::min(i, count);
  return InsidePair(i) ? i - 1 : i;
}

// Walks right from firstVisible_, then pulls it left while earlier characters still fit, so that
// deleting at the end brings hidden text back into view. If the caret still lies beyond the end,
// the range is measured back from it. A renderer must be attached, since CharWidth answers 0
// without one.
void GCEdit::ComputeVisibleText() {
  const std::int32_t count = shown_.CharCount();
  // A width of 100 with frame 2 and margin 2 leaves 100 - 4 - 2 - 1 = 93. The run must stay below
  // that, so nine characters of 10 pixels fit, with a column left for the caret.
  const int room = ClientWidth() - 2 * FrameWidth() - textMargin_ - 1;
  caret_ = std::clamp(caret_, 0, count);
  firstVisible_ = std::clamp(std::min(firstVisible_, caret_), 0, count);
  auto walkForward = [&](std::int32_t from, int* width) {
    std::int32_t i = from;
    int acc = 0;
    while (i < count && acc + CharWidth(i) < room) acc += CharWidth(i++);
    if (width != nullptr) *width = acc;
    return i;
  };
  int acc = 0;
  endOfVisible_ = walkForward(firstVisible_, &acc);
  while (firstVisible_ > 0 && acc + CharWidth(firstVisible_ - 1) < room) {
    --firstVisible_;
    acc += CharWidth(firstVisible_);
  }
  endOfVisible_ = walkForward(firstVisible_, nullptr);
  // The caret becomes the right end: with nine characters fitting and the caret at 15, the range
  // is 6 to 15.
  if (endOfVisible_ < caret_) {
    std::int32_t i = caret_;
    acc = 0;
    while (i > 0 && acc + CharWidth(i - 1) < room) acc += CharWidth(--i);
    firstVisible_ = i;
    endOfVisible_ = caret_;
  }
  // A pair is shown whole or not at all.
  if (InsidePair(firstVisible_)) ++firstVisible_;
  if (InsidePair(endOfVisible_)) --endOfVisible_;
  visible_.AssignWStr(u"");
  visibleWidth_ = 0;
  if (firstVisible_ > caret_ || caret_ > endOfVisible_) return;
  // One mask per unit keeps positions in visible_ equal to positions in shown_ minus
  // firstVisible_, which the selection and the caret count on.
  for (std::int32_t i = firstVisible_; i < endOfVisible_; ++i)
    visible_.AppendChar(passwordMode_ != 0 ? kPasswordChar : shown_[i]);
  visibleWidth_ = renderer_ != nullptr ? renderer_->StringPixelWidth(visible_) : 0;
}

// ---------------------------------------------------------------------------
// Painting

int GCEdit::Redraw() {
  // Without a device the field is only marked for a later paint, and the answer is 0.
  if (AcquireDC() != 1) {
    Invalidate(FALSE);
    return 0;
  }
  Paint();
  ReleaseDC();
  return 1;
}

int GCEdit::EraseBackground() { return Paint(); }

COLORREF GCEdit::CurrentBackground() const {
  // Disabled goes before read-only.
  if (inputEnabled_ == 0) return disabledBack_;
  return readOnly_ != 0 ? readOnlyBack_ : backColor_;
}

int GCEdit::Paint() {
  if (device_ == nullptr) return kStatusInvalid;
  if (!EnsureDrawingColor()) return 1;
  if (PrepareFont() == 0) return 1;
  // DrawText fills the inside and sets the visible range from which DrawCaret finds its place. The
  // caret is made by inverting, so it needs freshly painted pixels; a second inversion would
  // remove it.
  DrawFrame();
  DrawText();
  if (focusMark_ != 0) DrawCaret();
  const bool detached = renderer_->DetachDevice() != 0;
  renderer_ = nullptr;
  return detached ? 1 : 0;
}

int GCEdit::DrawFrame() {
  device_->SetLineWidth(1.0);
  const int w = ClientWidth() - 1;
  const int h = ClientHeight() - 1;
  COLORREF outerLight = outerTopLeft_, outerDark = outerBottomRight_;
  COLORREF innerLight = innerTopLeft_, innerDark = innerBottomRight_;
  if (frameStyle_ == kFrameFlat) {
    outerLight = outerDark = textColor_;
    innerLight = innerDark = CurrentBackground();
  }
  // The rings go from the outside in: at 100 by 20 with both widths 1, the outer runs from (0, 0)
  // to (99, 19) and the inner from (1, 1) to (98, 18). In the flat style the inner ring takes the
  // background colour and disappears.
  for (int i = 0; i < outerFrame_; ++i)
    DrawBevel(outerLight, outerDark, Point(i, i), Point(w - i, h - i));
  const int o = outerFrame_;
  for (int j = 0; j < innerFrame_; ++j)
    DrawBevel(innerLight, innerDark, Point(o + j, o + j), Point(w - o - j, h - o - j));
  return 1;
}

// Moves x on by the width drawn, so the parts join up in the order of the calls.
void GCEdit::DrawPart(const String& part, int* x, int y, COLORREF text, COLORREF back) {
  if (part.IsEmpty()) return;
  drawingColor_->SetColorRef(back);
  renderer_->SetBackgroundColor(*drawingColor_);
  drawingColor_->SetColorRef(text);
  renderer_->SetFillColor(*drawingColor_);
  renderer_->DrawStringAt(part, Point(*x, y));
  *x += renderer_->StringPixelWidth(part);
}

int GCEdit::DrawText() {
  const int b = FrameWidth();
  const Point origin(b + textMargin_, b);
  const COLORREF back = CurrentBackground();
  ComputeVisibleText();
  const int textHeight = renderer_->StringPixelHeight(visible_);
  FillFrame(back, Rect{b, b, ClientWidth() - 2 * b, ClientHeight() - 2 * b},
            Rect{origin.x, origin.y, visibleWidth_, textHeight});
  drawingColor_->SetColorRef(back);
  renderer_->SetBackgroundColor(*drawingColor_);
  const std::int32_t lo = std::min(anchor_, selectionEnd_);
  const std::int32_t hi = std::max(anchor_, selectionEnd_);
  const std::int32_t shownCount = visible_.CharCount();
  int x = origin.x;
  // Selection ends count from the start of the text, visible_ from firstVisible_, so they are
  // shifted and clipped. With 4 to 10 visible and 2 to 7 selected, from is 0 and to is 3; an end
  // at 12 would make to 6, the whole run.
  if (anchor_ != -1 && lo <= endOfVisible_ && hi > firstVisible_ && shownCount > 0) {
    const std::int32_t from = std::max(lo - firstVisible_, 0);
    const std::int32_t to = hi > endOfVisible_ ? shownCount : hi - firstVisible_;
    String before, selected, after;
    visible_.Mid(before, 0, from);
    visible_.Mid(selected, from, to - from);
    visible_.Mid(after, to, -1);
    DrawPart(before, &x, origin.y, textColor_, back);
    DrawPart(selected, &x, origin.y, selectionText_, selectionBack_);
    DrawPart(after, &x, origin.y, textColor_, back);
    return 1;
  }
  DrawPart(visible_, &x, origin.y, inputEnabled_ != 0 ? textColor_ : disabledText_, back);
  return 1;
}

int GCEdit::DrawCaret() {
  const int b = FrameWidth();
  String before;
  if (caret_ >= firstVisible_ && caret_ - firstVisible_ <= visible_.CharCount())
    visible_.Mid(before, 0, caret_ - firstVisible_);
  const int x = b + textMargin_ + renderer_->StringPixelWidth(before);
  // At a height of 20 with frame 2 and caret margin 1, the line starts at 3 and is 20 - 6 = 14
  // high.
  const int y = b + caretMargin_;
  return device_->InvertRect(Point(x, y), Point(1, ClientHeight() - 2 * (b + caretMargin_)));
}

// ---------------------------------------------------------------------------
// Stylus

int GCEdit::OnLButtonDown(WPARAM, LPARAM position) {
  buttonDown_ = -1;
  lastMove_ = position;
  if (focusMark_ == 0) {
    // The first tap focuses, and focusing selects all.
    SetFocus();
    return 1;
  }
  if (AcquireDC() != 1) return 1;
  const std::int32_t p = CharIndexAtX(GET_X_LPARAM(position));
  if (p == -1) {
    ReleaseDC();
    return 1;
  }
  bool changed = false;
  if (p != caret_) {
    if (shiftHeld_ != 0) TakeEndAtCaret();
    caret_ = p;
    UpdateSelection(dragging_ != 0 || shiftHeld_ != 0);
    changed = true;
  }
  // Without Shift this ends a selection even when the caret stays put, as on a tap at the end of a
  // fully selected text.
  if (dragging_ == 0) {
    UpdateSelection(shiftHeld_ != 0);
    changed = true;
  }
  if (changed) Paint();
  ReleaseDC();
  dragging_ = -1;
  // With the capture, moves and the release outside the field still come here; otherwise
  // buttonDown_ could stay set.
  SetCapture(1);
  return 1;
}

int GCEdit::OnMouseMove(WPARAM, LPARAM position) {
  // The platform repeats a position; each field remembers its own.
  if (position == lastMove_) return 1;
  lastMove_ = position;
  if (buttonDown_ == 0) {
    dragging_ = 0;
    return 1;
  }
  if (AcquireDC() != 1) return 1;
  const std::int32_t p = CharIndexAtX(GET_X_LPARAM(position));
  if (p != -1 && p != caret_) {
    // The anchor takes the caret's old place before it moves: pressing at 3 and dragging to 6
    // selects 3 to 6.
    if (anchor_ == -1) anchor_ = caret_;
    caret_ = p;
    UpdateSelection(true);
    Paint();
  }
  ReleaseDC();
  return 1;
}

int GCEdit::OnLButtonUp(WPARAM, LPARAM) {
  buttonDown_ = 0;
  dragging_ = 0;
  SetCapture(0);
  return 1;
}

int GCEdit::OnLButtonDblClk(WPARAM, LPARAM) {
  // Windows sends this in place of the second press, so buttonDown_ stays 0 and a move before the
  // release leaves the selection alone.
  SelectAll();
  Redraw();
  return 1;
}

// ---------------------------------------------------------------------------
// Focus

int GCEdit::OnSetFocus(WPARAM, LPARAM) {
  focusMark_ = -1;
  dragging_ = 0;
  // Forgets the press that brought the focus, or moving during that same press would replace the
  // full selection by a drag.
  buttonDown_ = 0;
  SelectAll();
  Redraw();
  if (GMessageContext* context = CurrentContext(); context != nullptr && parent_ != nullptr)
    context->Redirect(parent_, GM_CHILDACTIVATED, 0, reinterpret_cast<LPARAM>(this));
  return 1;
}

int GCEdit::OnKillFocus(WPARAM, LPARAM) {
  ResetCaret();
  Redraw();
  // Called last, so the callback finds the field without selection or caret mark.
  onFocusLost_.Call();
  return 1;
}

// ---------------------------------------------------------------------------
// Keys

int GCEdit::OnKeyDown(WPARAM key, LPARAM keyData) {
  // An answer of 1 swallows the key: no edit, no accelerator, no repaint.
  if (onKey_.Call(0, key, static_cast<std::uintptr_t>(keyData)) == 1) return 1;
  const std::int32_t count = shown_.CharCount();
  // With Shift the selection grows or shrinks at the caret's end, also
  // when the caret stands at the anchor (after a select-all).
  const auto move = [&](std::int32_t to) {
    if (shiftHeld_ != 0) TakeEndAtCaret();
    caret_ = to;
    UpdateSelection(shiftHeld_ != 0);
  };
  switch (static_cast<int>(key)) {
    case VK_BACK:
    case VK_DELETE:
      if (readOnly_ != 0) return 1;
      if (anchor_ != -1) {
        DeleteSelection();
        // The deletion cleared the anchor; with Shift still held a new one is set at the caret for
        // the next move.
        UpdateSelection(shiftHeld_ != 0);
      } else if (key == VK_BACK && caret_ > 0) {
        const std::int32_t from = StepBack(caret_);
        shown_.Erase(from, caret_ - from);
        typed_.Erase(from, caret_ - from);
        caret_ = from;
      } else if (key == VK_DELETE && caret_ < count) {
        const std::int32_t to = StepOn(caret_);
        shown_.Erase(caret_, to - caret_);
        typed_.Erase(caret_, to - caret_);
      }
      Changed();
      break;
    case VK_LEFT:
      move(StepBack(caret_));
      break;
    case VK_RIGHT:
      move(StepOn(caret_));
      break;
    case VK_HOME:
      move(0);
      break;
    case VK_END:
      move(count);
      break;
    case VK_SHIFT:
      // A held key repeats WM_KEYDOWN; the repeats end here.
      if (shiftHeld_ != 0) return 1;
      shiftHeld_ = -1;
      // Shift alone leaves a selection as it is; without one it anchors
      // one at the caret.
      if (anchor_ == -1) UpdateSelection(true);
      break;
    case VK_RETURN:
      // The field is rewound before the callback runs. Redraw still uses this object afterwards,
      // so onEnter_ must not destroy it.
      caret_ = 0;
      UpdateSelection(false);
      onEnter_.Call();
      PassToParent();
      break;
    case VK_TAB:
    case VK_ESCAPE:
      PassToParent();
      break;
    default:
      TranslateAccelerator(static_cast<int>(key));
      break;
  }
  Redraw();
  return 1;
}

int GCEdit::OnKeyUp(WPARAM key, LPARAM) {
  if (key == VK_SHIFT) shiftHeld_ = 0;
  return 1;
}

int GCEdit::OnChar(WPARAM character, LPARAM) {
  // A character outside the Basic Multilingual Plane comes as its two
  // surrogates one after the other (or, from some hosts, whole).
  char16_t units[2] = {0, 0};
  std::int32_t length = 1;
  // The next character uses up the stored half: a low half completes the pair, anything else drops
  // it.
  const char16_t high = pendingHigh_;
  pendingHigh_ = 0;
  if (character >= 0x10000 && character <= 0x10FFFF) {
    // For 0x1F600 the subtraction leaves 0xF600; its upper bits 0x3D give 0xD83D, its lower ten
    // bits 0x200 give 0xDE00.
    units[0] = static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
    length = 2;
  } else if (character > 0xFFFF) {
    return 1;
  } else if (IsHighSurrogate(static_cast<char16_t>(character))) {
    pendingHigh_ = static_cast<char16_t>(character);
    return 1;
  } else if (IsLowSurrogate(static_cast<char16_t>(character))) {
    if (high == 0) return 1;
    units[0] = high;
    units[1] = static_cast<char16_t>(character);
    length = 2;
  } else {
    units[0] = static_cast<char16_t>(character);
  }
  if (readOnly_ != 0) return 1;
  const String kept = Typeable(units, length);
  if (kept.IsEmpty()) return 1;
  // Shift held for a capital has set an empty selection in OnKeyDown; this clears it too, while a
  // real selection is replaced by the character.
  DeleteSelection();
  typed_.InsertWStr(kept.Text(), caret_);
  shown_.InsertWStr(kept.Text(), caret_);
  caret_ += kept.CharCount();
  ApplyCase();
  Changed();
  Redraw();
  return 1;
}
