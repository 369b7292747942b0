/*
 * Turns mouse and key input into a pressed look and a click. Both kinds of input meet in Press and
 * Release: Press captures the mouse and sets state_ to kDown, Release undoes both and calls Click.
 * keyPress_ and mousePress_ record what still holds the button, and Release waits until both are
 * zero. Paint derives the bevels, frame and caption offset from state_, so a handler changes the
 * look by setting state_ and repainting.
 */
#include "controls/button.h"

#include <algorithm>

#include "controls/window_class_names.h"
#include "fonts/font_renderer.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

LUMENO_BEGIN_MESSAGE_MAP(GCButton, GCStatic)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GCButton::OnLButtonDown)
LUMENO_ON_MESSAGE(WM_LBUTTONUP, &GCButton::OnLButtonUp)
LUMENO_ON_MESSAGE(WM_MOUSEMOVE, &GCButton::OnMouseMove)
LUMENO_ON_MESSAGE(WM_SETFOCUS, &GCButton::OnSetFocus)
LUMENO_ON_MESSAGE(WM_KILLFOCUS, &GCButton::OnKillFocus)
LUMENO_ON_MESSAGE(WM_KEYDOWN, &GCButton::OnKeyDown)
LUMENO_ON_MESSAGE(WM_KEYUP, &GCButton::OnKeyUp)
LUMENO_END_MESSAGE_MAP()

LUMENO_DEFINE_WINDOW_CLASS_NAME(GCButton, kClassNameGCButton)

namespace {

// The caption never gets smaller than this.
constexpr int kMinCaptionPixels = 5;
// The caption is this much smaller than the button.
constexpr int kCaptionSpace = 10;

}  // namespace

GCButton::GCButton(int x, int y, int width, int height, GWindow* parent, const String& caption,
                   int tabIndex, std::int32_t styleFlags)
    : GCButton(x, y, width, height, parent, tabIndex, styleFlags) {
  caption_.Assign(caption);
}

GCButton::GCButton(int x, int y, int width, int height, GWindow* parent, int tabIndex,
                   std::int32_t styleFlags)
    : GCStatic(x, y, width, height, parent, tabIndex, styleFlags) {
  innerKind_ = kBevelRaised;
  outerKind_ = kBevelRaised;
  frameKind_ = kFrameNone;
  // Non-zero makes BevelColours use the inner and outer pairs below instead of shadowColor_ and
  // faceColor_.
  fourColour_ = -1;
  // Placeholders until Create reads the scheme.
  innerShadow_ = 0x00CA00;
  innerLight_ = 0x006600;
  outerShadow_ = 0xCC;
  outerLight_ = 0x66;
  frameColor_ = 0x101010;
  frameLightColor_ = 0x101010;
  textColor_ = 0xAAAACC;
  bevelWidth_ = 10;
  frameLines_ = 3;
}

GCButton::~GCButton() = default;

int GCButton::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GCStatic::Create(scheme) != 1) return 0;
  // Sizes come from the scheme as well as colours, so a bevel width set before Create is replaced.
  // The two pairs use four different scheme entries, which gives the inner and outer bevel their
  // own shading.
  const SchemeSlot slots[] = {
      {scheme_index::kBtnFace, &backgroundColor_},
      {scheme_index::kBtnShadow, &innerShadow_},
      {scheme_index::kBtnFace, &innerLight_},
      {scheme_index::k3DDkShadow, &outerShadow_},
      {scheme_index::kBtnHighlight, &outerLight_},
      {scheme_index::kBtnHighlight, &frameLightColor_},
      {scheme_index::k3DDkShadow, &frameColor_},
      {scheme_index::kBtnText, &textColor_},
      {scheme_index::kButtonBevel, &bevelWidth_},
      {scheme_index::kButtonFrameLines, &frameLines_},
      {scheme_index::kButtonFocusInset, &focusInset_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

// ---------------------------------------------------------------------------
// Pressing and releasing

bool GCButton::Inside(LPARAM position) const {
  // The macros give signed values. With the mouse captured, a position left of or above the button
  // is negative and fails the test, where an unsigned reading would turn it into a large number.
  const int x = GET_X_LPARAM(position), y = GET_Y_LPARAM(position);
  return x >= 0 && x <= creation_.width && y >= 0 && y <= creation_.height;
}

int GCButton::Click() {
  if (!onClick_.IsSet()) return kStatusInvalid;
  return onClick_.Call(0, 0, 0);
}

void GCButton::Repaint() {
  // Paint needs the device acquired here, and ReleaseDC must follow it. The fallback leaves the
  // drawing to a later paint message.
  if (AcquireDC() != 1) {
    Invalidate(FALSE);
    return;
  }
  Paint();
  ReleaseDC();
}

int GCButton::OnLButtonDown(WPARAM wparam, LPARAM lparam) {
  // Focus comes first because OnSetFocus sets state_ to kOutlined; done after Press, it would undo
  // the pressed look. If focus is refused, nothing is pressed.
  const int focused = SetFocus();
  if (focused != 1) return focused;
  mousePress_ = -1;
  return Press(wparam, lparam);
}

int GCButton::Press(WPARAM, LPARAM) {
  if (state_ == kDown) return 1;
  // Capture lets the button see the release even outside its area. It is taken before state_
  // changes, so a failure leaves the look as it was.
  const int captured = SetCapture(1);
  if (captured != 1) return captured;
  state_ = kDown;
  Repaint();
  return 1;
}

int GCButton::OnLButtonUp(WPARAM wparam, LPARAM lparam) {
  mousePress_ = 0;
  return Release(wparam, lparam);
}

int GCButton::Release(WPARAM, LPARAM lparam) {
  // With both Space and the mouse holding the button, the first one let go returns here and the
  // second one completes the release.
  if (state_ == kUp || keyPress_ != 0 || mousePress_ != 0) return 1;
  const int released = SetCapture(0);
  if (released != 1) return released;
  state_ = kUp;
  // The button is drawn up before the callback runs, so it does not look pressed while the
  // callback works.
  Repaint();
  if (!Inside(lparam)) return 1;
  return Click();
}

int GCButton::OnMouseMove(WPARAM, LPARAM lparam) {
  // Tracks only a mouse hold. Dragging out shows kOutlined and dragging back shows kDown; Release
  // then decides by position whether this is a click.
  if (keyPress_ != 0 || mousePress_ == 0) return 1;
  const std::int32_t before = state_;
  const bool inside = Inside(lparam);
  if (state_ == kDown && !inside) state_ = kOutlined;
  else if (state_ == kOutlined && inside) state_ = kDown;
  if (state_ != before) Repaint();
  return 1;
}

void GCButton::PassToParent(WPARAM key, LPARAM lparam) {
  if (GMessageContext* context = CurrentContext(); context != nullptr && parent_ != nullptr)
    context->Redirect(parent_, WM_KEYDOWN, key, lparam);
}

int GCButton::OnKeyDown(WPARAM key, LPARAM lparam) {
  switch (static_cast<int>(key)) {
    case VK_TAB:
    case VK_ESCAPE:
      PassToParent(key, lparam);
      return 1;
    case VK_RETURN:
    case VK_SPACE:
      // A held key repeats WM_KEYDOWN; the flag lets only the first one press.
      if (keyPress_ != 0) return 1;
      keyPress_ = -1;
      return Press(0, 0);
    default:
      return 1;
  }
}

int GCButton::OnKeyUp(WPARAM key, LPARAM) {
  // A key that went down in another window and comes up here has no keyPress_ and does nothing.
  if (keyPress_ == 0 || (key != VK_RETURN && key != VK_SPACE)) return 1;
  keyPress_ = 0;
  // The position (0, 0) passes Inside, so a key release that ends the hold clicks.
  return Release(0, 0);
}

int GCButton::OnSetFocus(WPARAM, LPARAM lparam) {
  // The dialog hands its Enter on to its default button this way.
  if (parent_ != nullptr && lparam == reinterpret_cast<LPARAM>(parent_)) return Click();
  focus_ = -1;
  state_ = kOutlined;
  keyPress_ = 0;
  Invalidate(FALSE);
  if (GMessageContext* context = CurrentContext(); context != nullptr && parent_ != nullptr)
    context->Redirect(parent_, GM_CHILDACTIVATED, 0, reinterpret_cast<LPARAM>(this));
  return 1;
}

int GCButton::OnKillFocus(WPARAM, LPARAM) {
  focus_ = 0;
  state_ = kUp;
  // Clearing the flag means the key-up of an abandoned press cannot click later.
  keyPress_ = 0;
  Invalidate(TRUE);
  return 1;
}

// ---------------------------------------------------------------------------
// Painting

int GCButton::Paint() {
  switch (state_) {
    case kOutlined:
      innerKind_ = kBevelRaised, outerKind_ = kBevelRaised, frameKind_ = kFrameSingle;
      break;
    case kDown:
      innerKind_ = kBevelFlatShadow, outerKind_ = kBevelNone, frameKind_ = kFrameSingle;
      break;
    default:
      innerKind_ = kBevelRaised, outerKind_ = kBevelRaised, frameKind_ = kFrameNone;
      break;
  }
  // The kinds set above feed FaceInset too. With bevelWidth_ 2 the face starts at 4 when up, 5
  // when outlined and 3 when down. The fill covers the old caption, so the caption is drawn after
  // it.
  GBevelControl::Paint();
  const bool flat = styleFlags_ == kLookFlat;
  if (inputEnabled_ == 0)
    DrawDisabledCaption();
  else if (state_ == kDown && !flat)
    DrawCaption(pressOffsetX_, pressOffsetY_);
  else
    DrawCaption(0, 0);
  if (!flat) {
    // Without focus the same dots are drawn in the background colour, which wipes out an earlier
    // mark.
    DrawFocusMark(focusInset_, focus_ != 0 ? kFocusMarkColor : backgroundColor_);
    return 1;
  }
  const int w = size_.x, h = size_.y;
  if (device_ == nullptr) return 1;
  if (focus_ != 0) {
    DrawBevel(frameColor_, frameColor_, Point(1, 1), Point(w - 2, h - 2));
    if (state_ == kDown) device_->InvertRect(Point(2, 2), Point(w - 4, h - 4));
  } else if (state_ == kDown) {
    device_->InvertRect(Point(1, 1), Point(w - 2, h - 2));
  }
  return 1;
}

// Returns -1 with the device attached to the renderer, or 0 on failure. After -1 the caller must
// call DetachDevice. The text size is the height less 10 but at least 5: a height of 22 gives 12,
// a height of 12 gives 5.
int GCButton::PrepareFont() {
  if (drawingColor_ == nullptr || drawingColor_->SetColorRef(textColor_) == 0) return 0;
  GApplication* app = GetApplication();
  font_ = app != nullptr ? app->GetUiFont() : nullptr;
  if (font_ == nullptr) return 0;
  if (font_->renderer == nullptr) GlobalFontManager.ReloadFont(font_);
  FontRenderer* r = font_->renderer;
  if (r == nullptr || r->AttachDevice(device_, nullptr) == 0) return 0;
  r->SetRenderMode(FontRenderer::kRenderToolkitBlend);
  r->SetFillColor(*drawingColor_);
  r->SetSizeFromPixels(std::max(creation_.height - kCaptionSpace, kMinCaptionPixels));
  return -1;
}

int GCButton::DrawCaption(int dx, int dy) {
  if (device_ == nullptr || drawingColor_ == nullptr) return kStatusInvalid;
  if (PrepareFont() == 0) return 0;
  FontRenderer* r = font_->renderer;
  const int tw = r->StringPixelWidth(caption_);
  const int th = r->StringPixelHeight(caption_);
  // Centres the caption, then shifts it. With width 60 and text 30 wide, dx 0 gives 15 and dx 1
  // gives 1 + 31 / 2 = 16. dx counts again inside the division, so at width 61 the step is from 15
  // to 17.
  const int x = dx + (creation_.width - tw + dx) / 2;
  const int y = dy + (creation_.height - th + dy) / 2;
  captionRect_ = Rect{x, y, tw, th};
  r->DrawStringAt(caption_, Point(x, y));
  return r->DetachDevice() != 0 ? 1 : 0;
}

int GCButton::DrawDisabledCaption() {
  if (device_ == nullptr || drawingColor_ == nullptr) return kStatusInvalid;
  String caption(caption_);
  if (PrepareFont() == 0) return 0;
  FontRenderer* r = font_->renderer;
  const int tw = r->StringPixelWidth(caption);
  const int th = r->StringPixelHeight(caption);
  const int x = (creation_.width - tw) / 2;
  const int y = (creation_.height - th) / 2;
  drawingColor_->SetColorRef(backgroundColor_);
  r->SetBackgroundColor(*drawingColor_);
  // The light copy goes down first, one pixel right and below. The shadow copy then covers it
  // except along the edges, which gives the engraved look.
  drawingColor_->SetColorRef(outerLight_);
  r->SetFillColor(*drawingColor_);
  r->DrawStringAt(caption, Point(x + 1, y + 1));
  r->SetRenderMode(FontRenderer::kRenderToolkitBlend);
  drawingColor_->SetColorRef(innerShadow_);
  r->SetFillColor(*drawingColor_);
  r->DrawStringAt(caption, Point(x, y));
  r->SetRenderMode(FontRenderer::kRenderToolkitOpaque);
  return r->DetachDevice() != 0 ? 1 : 0;
}

int GCButton::DrawFocusMark(int inset, COLORREF color) {
  // Both corners keep the same distance from the edge. At 60 x 22 with inset 4 they are (3, 3) and
  // (56, 18).
  return DrawDottedFrame(color, Point(inset - 1, inset - 1),
                         Point(creation_.width - inset, creation_.height - inset));
}
