/*
 * Implements a push button that draws an image or text element inside bevels, and three controls
 * built on it: a draggable thumb, a thumb with grip lines and a scroll arrow. A press takes the
 * mouse capture and lowers the button, moves switch it between down and slid off, and a release
 * inside calls the click callback. SetState is where state, shown element and bevels change
 * together, and it repaints at once. The thumb reports pointer offsets instead and leaves it to
 * its callback to move it. Elements are made in the constructors, so their colours are set again
 * once the scheme has been read.
 */
#include "controls/speed_button.h"

#include <algorithm>

#include "controls/builtin_image.h"
#include "controls/window_class_names.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

LUMENO_BEGIN_MESSAGE_MAP(GCSpeedButton, GBevelControl)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GCSpeedButton::OnLButtonDown)
LUMENO_ON_MESSAGE(WM_LBUTTONUP, &GCSpeedButton::OnLButtonUp)
LUMENO_ON_MESSAGE(WM_MOUSEMOVE, &GCSpeedButton::OnMouseMove)
LUMENO_ON_MESSAGE(WM_CAPTURECHANGED, &GCSpeedButton::OnCaptureChanged)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCSpeedButton, kClassNameGCSpeedButton)

LUMENO_BEGIN_MESSAGE_MAP(GCBaselSlider, GCSpeedButton)
LUMENO_ON_MESSAGE(WM_MOUSEMOVE, &GCBaselSlider::OnMouseMove)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCBaselSlider, kClassNameGCBaselSlider)

LUMENO_DEFINE_WINDOW_CLASS_NAME(GCScrollSlider, kClassNameGCScrollSlider)
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCScrollButton, kClassNameGCScrollButton)

// ---------------------------------------------------------------------------
// GCSpeedButton

GCSpeedButton::GCSpeedButton(int x, int y, int width, int height, GWindow* parent,
                             const StreamPair* image, const StreamPair* disabledImage, int tabIndex)
    : GBevelControl(x, y, width, height, parent, tabIndex, kLookBevelled) {
  InitLook();
  // A null image leaves the element null here, and the button paints just its face and frames.
  if (image != nullptr) normal_ = MakeImageElement(image);
  if (disabledImage != nullptr) disabled_ = MakeImageElement(disabledImage);
  current_ = normal_;
}

GCSpeedButton::GCSpeedButton(int x, int y, int width, int height, GWindow* parent,
                             const String& caption, int tabIndex)
    : GBevelControl(x, y, width, height, parent, tabIndex, kLookBevelled) {
  InitLook();
  GApplication* app = GetApplication();
  // Without an application the text element gets a null font. There is no separate disabled
  // element, so a disabled caption looks as before.
  normal_ = new GTextElement(caption, app != nullptr ? app->GetUiFont() : nullptr, 0);
  current_ = normal_;
}

GCSpeedButton::~GCSpeedButton() {
  // current_ points at one of these two and is not deleted itself.
  delete normal_;
  delete disabled_;
}

void GCSpeedButton::InitLook() {
  // Both bevels start raised, as SetState leaves them for a button that is up.
  innerKind_ = kBevelRaised;
  outerKind_ = kBevelRaised;
  frameKind_ = kFrameNone;
  fourColour_ = -1;
  // Placeholders that Create replaces: loud, so that a control painted before
  // its Create shows it.
  backgroundColor_ = 0xCC0000;
  frameLightColor_ = 0x00FF00;
  frameColor_ = 0x006600;
  innerShadow_ = 0x660000;
  innerLight_ = 0xDD0000;
  outerShadow_ = 0x000066;
  outerLight_ = 0x0000DD;
  bevelWidth_ = 1;
}

GImageElement* GCSpeedButton::MakeImageElement(const StreamPair* image) {
  ImageRenderer* renderer = MakeImage(image);
  // No picture: no element, the button shows its face.
  if (renderer == nullptr) return nullptr;
  auto* element = new GImageElement(renderer);
  // The renderer belongs to this method until an element has taken it over, so it is deleted here
  // if there is none.
  if (element == nullptr) delete renderer;
  return element;
}

int GCSpeedButton::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  // Each Create in this file first runs its base and then reads its own slots, so the values of
  // the most derived class are the ones that stay.
  if (GBevelControl::Create(scheme) != 1) return 0;
  // The inner light takes the face colour, so that edge blends into the face. SetFaceColour keeps
  // the two equal.
  const SchemeSlot slots[] = {
      {scheme_index::kBtnFace, &backgroundColor_},
      {scheme_index::kBtnShadow, &innerShadow_},
      {scheme_index::kBtnFace, &innerLight_},
      {scheme_index::k3DDkShadow, &outerShadow_},
      {scheme_index::kBtnHighlight, &outerLight_},
      {scheme_index::kWindowText, &foregroundColor_},
      {scheme_index::kSpeedButtonBevel, &bevelWidth_},
      {scheme_index::kSpeedButtonPressX, &pressOffsetX_},
      {scheme_index::kSpeedButtonPressY, &pressOffsetY_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

// The elements exist since the constructor and still carry the placeholder colours, so both get
// the final ones here.
int GCSpeedButton::OnCreate() {
  for (GElement* e : {normal_, disabled_}) {
    if (e == nullptr) continue;
    e->SetBackgroundColor(backgroundColor_);
    e->SetForegroundColor(foregroundColor_);
  }
  return 1;
}

bool GCSpeedButton::Inside(LPARAM lparam) const {
  // The signed macros matter: under capture the pointer can be left of or above the button, which
  // gives negative coordinates that an unsigned read would turn into large positive ones.
  const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
  return x >= 0 && x <= creation_.width && y >= 0 && y <= creation_.height;
}

// Paints straight away instead of invalidating, so a press shows without waiting for WM_PAINT.
// Without a device context nothing is drawn.
void GCSpeedButton::Repaint() {
  if (AcquireDC() == 1) {
    Paint();
    ReleaseDC();
  }
}

int GCSpeedButton::OnLButtonDown(WPARAM wparam, LPARAM lparam) {
  // A handler that answers 1 takes the press over: no capture is taken and the button does not go
  // down.
  if (onMouseDown_.IsSet() && onMouseDown_.Call(0, wparam, lparam) == 1) return 1;
  Press(wparam, lparam);
  return 1;
}

int GCSpeedButton::Press(WPARAM, LPARAM) {
  if (state_ == kStateDown) return 1;
  // With the capture the button also gets the release when it happens outside. The state changes
  // only if the capture was obtained, so the button cannot stay down waiting for a release it
  // never sees.
  const int captured = SetCapture(1);
  if (captured != 1) return captured;
  SetState(kStateDown);
  return 1;
}

int GCSpeedButton::OnLButtonUp(WPARAM wparam, LPARAM lparam) {
  // Called before Release, so the handler still finds the state the press left. Its answer is
  // ignored, unlike that of the mouse-down handler.
  onMouseUp_.Call(0, wparam, lparam);
  Release(wparam, lparam);
  return 1;
}

int GCSpeedButton::Release(WPARAM, LPARAM lparam) {
  // A release with no press before it, or after the capture was lost, finds the button up and
  // makes no click.
  if (state_ == kStateUp) return 1;
  const int released = SetCapture(0);
  if (released != 1) return released;
  SetState(kStateUp);
  // Decided from the message's point and not from state_, which is already up here.
  if (!Inside(lparam)) return 1;
  // Comes last, when capture and state are settled, so the handler meets a button at rest.
  onClick_.Call(0, 0, 0);
  return 1;
}

int GCSpeedButton::OnMouseMove(WPARAM, LPARAM lparam) {
  // The flag tells the handler whether the button was down before this move; a change caused by
  // the move itself shows in the next call.
  onMouseMove_.Call(0, state_ == kStateDown ? 1 : 0, lparam);
  // Sliding off raises the button but keeps the capture, so sliding back lowers it again and only
  // a release inside clicks.
  if (state_ == kStateDown && !Inside(lparam))
    SetState(kStateSlidOff);
  else if (state_ == kStateSlidOff && Inside(lparam))
    SetState(kStateDown);
  return 1;
}

int GCSpeedButton::OnCaptureChanged() {
  // Another window took the capture: the button comes up without a click, and a late button-up is
  // then ignored by Release.
  SetState(kStateUp);
  return 1;
}

int GCSpeedButton::SetState(std::int32_t state) {
  if (state == kStateDisabled) {
    // Without a disabled element the current one stays. The bevels are left as they were too; the
    // next enabled state sets them.
    if (disabled_ != nullptr) current_ = disabled_;
  } else {
    current_ = normal_;
    if (state == kStateUp || state == kStateSlidOff) innerKind_ = outerKind_ = kBevelRaised;
    if (state == kStateDown) innerKind_ = outerKind_ = kBevelLowered;
  }
  state_ = state;
  Repaint();
  return 1;
}

int GCSpeedButton::EnableInput(int flag) {
  SetState(flag != 0 ? kStateUp : kStateDisabled);
  return GWindow::EnableInput(flag);
}

// Changes the stored colours without repainting; they show at the next paint.
int GCSpeedButton::SetFaceColour(COLORREF colour) {
  backgroundColor_ = colour;
  innerLight_ = colour;
  for (GElement* e : {normal_, disabled_})
    if (e != nullptr) e->SetBackgroundColor(colour);
  return 1;
}

int GCSpeedButton::Paint() {
  if (device_ == nullptr || !EnsureDrawingColor()) return 1;
  const int w = size_.x, h = size_.y;
  elementRect_ = Rect{};
  if (current_ != nullptr) {
    Rect r{0, 0, 0, h - 2};
    // Offered the full height less the frame rows and no width; Measure then puts the element's
    // real size into r.
    current_->SetSize(r);
    current_->SetPosition(Point(0, 0));
    current_->Measure(device_, &r);
    // Centred: an element 16 wide in a button 24 wide starts at x = 4.
    int x = (w - r.width) / 2, y = (h - r.height) / 2;
    // A pressed bevelled button shifts its element by the scheme's offsets; the flat look shows a
    // press by inverting instead.
    if (styleFlags_ != kLookFlat && state_ == kStateDown) {
      x += pressOffsetX_;
      y += pressOffsetY_;
    }
    elementRect_ = Rect{x, y, r.width, r.height};
    // An element that did not draw gets an empty rectangle, so the face fill below leaves no hole
    // for it.
    if (current_->Draw(Point(x, y), device_) == 0) elementRect_.width = elementRect_.height = 0;
  }
  FillFrame(backgroundColor_, Rect{1, 1, w - 3, h - 3}, elementRect_);
  DrawFrames();
  // Inverted last, over face and element together, but inside the outermost pixel so the frame
  // keeps its colour.
  if (styleFlags_ == kLookFlat && state_ == kStateDown)
    device_->InvertRect(Point(1, 1), Point(w - 2, h - 2));
  return 1;
}

// Returns a renderer that the caller owns, or null on failure. A null image is no failure: it
// gives a pattern of coloured rings, which makes a missing picture visible.
ImageRenderer* GCSpeedButton::MakeImage(const StreamPair* image) {
  if (device_ == nullptr) return nullptr;
  ImageRenderer* renderer = device_->NewImage();
  if (renderer == nullptr) return nullptr;
  if (renderer->Init(kPlaceholderSize, kPlaceholderSize, 3, 8, 0, nullptr) == 0) {
    delete renderer;
    return nullptr;
  }
  if (image != nullptr) {
    // A picture that cannot be read (short data, a damaged header) is none.
    if (renderer->LoadFrom(image) != -1) {
      delete renderer;
      return nullptr;
    }
    return renderer;
  }
  for (int y = 0; y < kPlaceholderSize; ++y) {
    std::uint8_t row[kPlaceholderSize * 3];
    for (int x = 0; x < kPlaceholderSize; ++x) {
      // The distance to the nearest edge. In a square of 5, pixel (2, 1) has min(min(2, 1), min(2,
      // 3)) = 1 and is blue.
      const int ring =
          std::min(std::min(x, y), std::min(kPlaceholderSize - 1 - x, kPlaceholderSize - 1 - y));
      std::uint8_t* p = row + x * 3;
      p[0] = ring == 0 ? 255 : 0;  // red outside
      p[1] = ring == 2 ? 255 : 0;  // green centre
      p[2] = ring == 1 ? 255 : 0;  // blue between
    }
    renderer->PutRow(y, row, sizeof row);
  }
  return renderer;
}

// ---------------------------------------------------------------------------
// GCBaselSlider

GCBaselSlider::GCBaselSlider(int x, int y, int width, int height, GWindow* parent, int tabIndex)
    : GCSpeedButton(x, y, width, height, parent, nullptr, nullptr, tabIndex) {}

int GCBaselSlider::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GCSpeedButton::Create(scheme) != 1) return 0;
  // Light colours change places compared with the plain button: highlight inside, face outside.
  const SchemeSlot slots[] = {
      {scheme_index::kBtnFace, &backgroundColor_},  {scheme_index::kBtnShadow, &innerShadow_},
      {scheme_index::kBtnHighlight, &innerLight_},  {scheme_index::k3DDkShadow, &outerShadow_},
      {scheme_index::kBtnFace, &outerLight_},       {scheme_index::kThumbBevel, &bevelWidth_},
      {scheme_index::kThumbPressX, &pressOffsetX_}, {scheme_index::kThumbPressY, &pressOffsetY_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

int GCBaselSlider::BeginDrag(WPARAM, LPARAM lparam) {
  pressX_ = GET_X_LPARAM(lparam);
  pressY_ = GET_Y_LPARAM(lparam);
  // Kept in screen coordinates as well, because client coordinates shift whenever the thumb moves
  // under a resting pointer.
  lastPointer_ = Point(pressX_, pressY_);
  ClientToScreen(&lastPointer_);
  dragging_ = -1;
  return SetCapture(1);
}

int GCBaselSlider::EndDrag(WPARAM, LPARAM) {
  pressX_ = pressY_ = 0;
  // Cleared before the capture goes, so a move arriving from then on reports nothing.
  dragging_ = 0;
  return SetCapture(0);
}

int GCBaselSlider::OnMouseMove(WPARAM, LPARAM lparam) {
  if (dragging_ == 0) return 1;
  const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
  Point screen(x, y);
  ClientToScreen(&screen);
  // A move at an unchanged screen point (the thumb itself moved) reports nothing.
  if (screen == lastPointer_) return 1;
  // Stored before the callback: if the callback moves the thumb, the mouse move that follows at
  // the same screen point is dropped.
  lastPointer_ = screen;
  // Offsets count from the press point within the thumb's current place: pressed at x = 5 and now
  // at x = 12 reports 7. Going through intptr_t keeps the sign, so a receiver that converts back
  // to int gets -3 for a move left by 3.
  onDrag_.Call(0, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(x - pressX_)),
               static_cast<std::uintptr_t>(static_cast<std::intptr_t>(y - pressY_)));
  return 1;
}

// ---------------------------------------------------------------------------
// GCScrollSlider

GCScrollSlider::GCScrollSlider(int x, int y, int width, int height, GWindow* parent, int tabIndex,
                               std::int16_t gripUpright)
    : GCBaselSlider(x, y, width, height, parent, tabIndex), gripUpright_(gripUpright) {}

int GCScrollSlider::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GCBaselSlider::Create(scheme) != 1) return 0;
  const SchemeSlot slots[] = {
      {scheme_index::kWindowText, &gripColour_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

int GCScrollSlider::Paint() {
  if (device_ == nullptr || device_->IsAttached() == 0 || !EnsureDrawingColor()) return 1;
  // The base paints first, because its face fill would cover the grip lines.
  const int answer = GCSpeedButton::Paint();
  if (styleFlags_ == kLookFlat) {
    const int w = size_.x, h = size_.y;
    drawingColor_->SetColorRef(gripColour_);
    device_->SetStrokeColor(*drawingColor_);
    // Three lines, 3 pixels apart around the middle: a thumb 20 wide with an upright grip has them
    // at x = 7, 10 and 13.
    for (int d = -3; d <= 3; d += 3) {
      if (gripUpright_ != 0)
        device_->Line(Point(w / 2 + d, 4), Point(w / 2 + d, h - 4));
      else
        device_->Line(Point(4, h / 2 + d), Point(w - 4, h / 2 + d));
    }
  }
  return answer;
}

// ---------------------------------------------------------------------------
// GCScrollButton

GCScrollButton::GCScrollButton(int x, int y, int width, int height, GWindow* parent, int direction,
                               int tabIndex)
    : GCSpeedButton(x, y, width, height, parent, nullptr, nullptr, tabIndex),
      direction_(direction) {
  // direction_ is set by now, which ShowArrow needs to pick its picture.
  ShowArrow();
}

int GCScrollButton::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GCSpeedButton::Create(scheme) != 1) return 0;
  const SchemeSlot slots[] = {
      {scheme_index::kBtnFace, &backgroundColor_},  {scheme_index::kBtnShadow, &innerShadow_},
      {scheme_index::kBtnHighlight, &innerLight_},  {scheme_index::k3DDkShadow, &outerShadow_},
      {scheme_index::kBtnFace, &outerLight_},       {scheme_index::kArrowBevel, &bevelWidth_},
      {scheme_index::kArrowPressX, &pressOffsetX_}, {scheme_index::kArrowPressY, &pressOffsetY_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

const StreamPair* GCScrollButton::ArrowImage(int direction) {
  switch (direction) {
    case kScrollUp:
      return GetBuiltinImage(BuiltinImage::kArrowUp);
    case kScrollDown:
      return GetBuiltinImage(BuiltinImage::kArrowDown);
    case kScrollLeft:
      return GetBuiltinImage(BuiltinImage::kArrowLeft);
    case kScrollRight:
      return GetBuiltinImage(BuiltinImage::kArrowRight);
    default:
      // MakeImage turns this null into its ring pattern, so an unknown direction still shows
      // something.
      return nullptr;
  }
}

void GCScrollButton::ShowArrow() {
  delete normal_;
  // Cleared at once, so that a failing MakeImage leaves no pointer to the deleted element.
  normal_ = nullptr;
  ImageRenderer* renderer = MakeImage(ArrowImage(direction_));
  if (renderer != nullptr) normal_ = new GImageElement(renderer);
  if (normal_ != nullptr) {
    // A later change of direction makes a new element after OnCreate has run, so the colours are
    // handed over here as well.
    normal_->SetBackgroundColor(backgroundColor_);
    normal_->SetForegroundColor(foregroundColor_);
  }
  // Needed on failure too: current_ may still point at the element deleted above.
  current_ = normal_;
}

int GCScrollButton::SetDirectionAndBounds(int x, int y, int width, int height, int direction) {
  // The same direction keeps its element, so a plain move or resize loads no picture; an arrow
  // that could not be made before is tried again.
  const bool newPicture = direction != direction_ || normal_ == nullptr;
  if (newPicture) {
    direction_ = direction;
    ShowArrow();
  }
  const int answer = SetBounds(x, y, width, height);
  // A move keeps the old pixels: the new arrow must be painted.
  if (newPicture && handle_ != nullptr) Invalidate(TRUE);
  return answer;
}

int GCScrollButton::Release(WPARAM, LPARAM lparam) {
  if (state_ == kStateUp) return 1;
  const int released = SetCapture(0);
  if (released != 1) return released;
  SetState(kStateUp);
  if (!Inside(lparam)) return 1;
  // Works as the base release does, except that the click carries the direction, so one handler
  // can serve several arrows.
  onClick_.Call(0, static_cast<std::uintptr_t>(direction_), 0);
  return 1;
}
