/*
 * Runs the child windows that stand for a note on a page: a small icon with a picture, and an open
 * note built from a memo and two buttons. Mouse and focus messages arrive at virtual handlers. The
 * icon turns them into a press state and, while pressed, passes moves to the move request; the
 * note raises its requests from the callbacks of its caption and memo. Icon and note reach each
 * other through an unowned partner pointer, so closing the note shows the icon and double-clicking
 * the icon shows the note. A note needs Create first and CreateParts after it, since the parts are
 * its child windows.
 */
#include "controls/annotation.h"

#include "controls/builtin_image.h"
#include "controls/window_class_names.h"
#include "toolkit/application.h"
#include "toolkit/scheme.h"

// The handlers named here are virtual, so these entries also reach the overrides in
// GCIconAnnotation, which needs no message map of its own.
LUMENO_BEGIN_MESSAGE_MAP(GCAnnotation, GControl)
LUMENO_ON_MESSAGE(WM_LBUTTONDOWN, &GCAnnotation::OnButtonDown)
LUMENO_ON_MESSAGE(WM_LBUTTONUP, &GCAnnotation::OnButtonUp)
LUMENO_ON_MESSAGE(WM_SETFOCUS, &GCAnnotation::OnSetFocus)
LUMENO_ON_MESSAGE(WM_KILLFOCUS, &GCAnnotation::OnKillFocus)
LUMENO_ON_MESSAGE(WM_MOUSEMOVE, &GCAnnotation::OnMouseMove)
LUMENO_ON_MESSAGE(WM_LBUTTONDBLCLK, &GCAnnotation::OnDoubleClick)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCAnnotation, kClassNameGCAnnotation)

LUMENO_DEFINE_WINDOW_CLASS_NAME(GCIconAnnotation, kClassNameGCIconAnnotation)

LUMENO_BEGIN_MESSAGE_MAP(GCTextAnnotation, GCAnnotation)
LUMENO_ON_MESSAGE(WM_SIZE, &GCTextAnnotation::OnSize)
LUMENO_END_MESSAGE_MAP()
LUMENO_DEFINE_WINDOW_CLASS_NAME(GCTextAnnotation, kClassNameGCTextAnnotation)

namespace {

// A COLORREF holds blue in its high byte and red in its low byte, so this is pure blue and the
// next constant pure red.
constexpr COLORREF kForeground = 0xFF0000;
constexpr COLORREF kPlaceholderBackground = 0x0000FF;
const char16_t kDefaultTitle[] = u"Text Annotation";

}  // namespace

// ---------------------------------------------------------------------------
// GCAnnotation

GCAnnotation::GCAnnotation(int x, int y, int width, int height, GWindow* parent)
    : GControl(x, y, width, height, parent, kForeground, kPlaceholderBackground, 0, kLookBevelled) {
  GWindow::SetCreateParams(kStyle, 0, kClassStyle, x, y, width, height, parent, nullptr, nullptr);
}

int GCAnnotation::Create(GScheme* scheme) {
  // A null scheme falls back on the one the window already answers. Without either, nothing is
  // created and the status is kStatusInvalid rather than 0.
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  if (GControl::Create(scheme) != 1) return 0;
  InvokeOnCreate();
  return 1;
}

int GCAnnotation::Show(int flag) {
  // Any nonzero flag, -1 included, is recorded as 1, while GWindow::Show receives the flag
  // unchanged.
  SetShownByOwner(flag != 0 ? 1 : 0);
  return GWindow::Show(flag);
}

// Draws at once instead of waiting for a paint message. Paint works on device_, so it must run
// between AcquireDC and ReleaseDC; when no device can be had, nothing is drawn and the caller is
// not told.
void GCAnnotation::Repaint() {
  if (AcquireDC() == 1) {
    Paint();
    ReleaseDC();
  }
}

// ---------------------------------------------------------------------------
// GCIconAnnotation

GCIconAnnotation::GCIconAnnotation(const StreamPair* image, int x, int y, int width, int height,
                                   GWindow* parent)
    : GCAnnotation(x, y, width, height, parent) {
  // Each early return leaves image_ null, which GetExtent and Paint take to mean an icon without a
  // picture.
  if (image == nullptr || device_ == nullptr) return;
  ImageRenderer* renderer = device_->NewImage();
  if (renderer == nullptr) return;
  // A picture that cannot be read is none: the icon shows its background.
  if (renderer->LoadFrom(image) != -1) {
    // No element holds the renderer yet, so it has to be deleted here.
    delete renderer;
    return;
  }
  image_ = new GImageElement(renderer);
  if (image_ == nullptr) delete renderer;
}

GCIconAnnotation::GCIconAnnotation(int x, int y, int width, int height, GWindow* parent)
    : GCAnnotation(x, y, width, height, parent) {}

GCIconAnnotation::~GCIconAnnotation() { delete image_; }

int GCIconAnnotation::GetBounds(Rect* out) const {
  // GetExtent is not const because it may have to acquire and release the device.
  return const_cast<GCIconAnnotation*>(this)->GetExtent(out);
}

int GCIconAnnotation::GetExtent(Rect* out) {
  if (out == nullptr) return kStatusInvalid;
  if (image_ == nullptr) {
    *out = Rect{0, 0, kBareWidth, kBareHeight};
    return 1;
  }
  // During a paint the device is held already.
  if (device_ != nullptr && device_->IsAttached() != 0) return image_->Measure(device_, out);
  // Outside a paint the device is borrowed for the measurement only, and must be released before
  // the answer is returned.
  if (AcquireDC() != 1) return 0;
  const int answer = image_->Measure(device_, out);
  ReleaseDC();
  return answer;
}

int GCIconAnnotation::Paint() {
  if (device_ == nullptr || !EnsureDrawingColor()) return 1;
  const int w = size_.x, h = size_.y;
  Rect box;
  Rect extent;
  if (image_ != nullptr) {
    image_->SetPosition(Point(0, 0));
    if (image_->Measure(device_, &extent) == 1) {
      // Centres the picture: an extent 30 wide in a window 100 wide starts at x = 35. A picture
      // 120 wide starts at -10 and loses the same amount on both sides.
      box = Rect{(w - extent.width) / 2, (h - extent.height) / 2, extent.width, extent.height};
      if (image_->Draw(Point(box.x, box.y), device_) == 0) box = Rect{};
    }
  }
  // The box marks the picture's place within the background. It is empty when there is no picture
  // or when measuring or drawing it failed.
  FillFrame(backgroundColor_, Rect{1, 1, w - 3, h - 3}, box);
  return 1;
}

int GCIconAnnotation::OnDoubleClick() {
  if (associated_ != nullptr) associated_->Show(-1);
  return 1;
}

int GCIconAnnotation::OnButtonDown(WPARAM, LPARAM lparam) {
  // The capture comes first: without it the button could be released over another window, and the
  // icon would stay in the pressed state. If it fails, the state is left alone.
  const int captured = SetCapture(1);
  if (captured != 1) return captured;
  // These macros keep the sign, which matters because client coordinates can be negative while the
  // mouse is captured.
  pressPoint_ = Point(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
  pressState_ = kStatePressed;
  Repaint();
  SetFocus();
  return 1;
}

int GCIconAnnotation::OnMouseMove(WPARAM wparam, LPARAM lparam) {
  // The control travels as an integer. It is cast to GCAnnotation first, so the receiver can cast
  // back to that one type for icons and notes alike.
  if (pressState_ == kStatePressed && parent_ != nullptr && moveRequest_.IsSet())
    moveRequest_.Call(reinterpret_cast<std::uintptr_t>(static_cast<GCAnnotation*>(this)), wparam,
                      static_cast<std::uintptr_t>(lparam));
  return 1;
}

int GCIconAnnotation::OnButtonUp() {
  SetCapture(0);
  // A release leads to kStateReleased, not to idle; only losing the focus brings the icon back to
  // kStateIdle.
  pressState_ = kStateReleased;
  Repaint();
  return 1;
}

int GCIconAnnotation::OnKillFocus() {
  pressState_ = kStateIdle;
  Repaint();
  return 1;
}

// ---------------------------------------------------------------------------
// GCTextAnnotation

GCTextAnnotation::GCTextAnnotation(COLORREF colour, int x, int y, int width, int height,
                                   GWindow* parent)
    : GCAnnotation(x, y, width, height, parent),
      noteColour_(colour),
      title_(kDefaultTitle, -1, 0) {}

GCTextAnnotation::GCTextAnnotation(int x, int y, int width, int height, GWindow* parent)
    : GCTextAnnotation(kDefaultNoteColour, x, y, width, height, parent) {}

// The memo, the close button and the caption are the note's own windows and
// go with it.
GCTextAnnotation::~GCTextAnnotation() = default;

int GCTextAnnotation::Create(GScheme* scheme) {
  if (scheme == nullptr) scheme = GetScheme();
  if (scheme == nullptr) return kStatusInvalid;
  // The base goes first, because the slots read below replace the background colour with the
  // note's own.
  if (GCAnnotation::Create(scheme) != 1) return 0;
  const SchemeSlot slots[] = {
      {scheme_index::kWindowText, &frameColour_},
      {scheme_index::kBtnHighlight, &backgroundColor_},
  };
  if (!ReadScheme(scheme, slots)) return 0;
  InvokeOnCreate();
  return 1;
}

int GCTextAnnotation::GetMinimumSize(Point* out) {
  if (out != nullptr) *out = Point(closeWidth_, 1);
  return 1;
}

int GCTextAnnotation::Paint() {
  if (device_ == nullptr || !EnsureDrawingColor()) return 0;
  const int w = size_.x, h = size_.y;
  // Equal colours for both sides turn the bevel into a plain frame one pixel wide. The fill below
  // starts at 1 and is w - 2 wide, so for w = 100 it covers columns 1 to 98 and leaves 0 and 99 to
  // the frame.
  DrawBevel(frameColour_, frameColour_, Point(0, 0), Point(w - 1, h - 1));
  drawingColor_->SetColorRef(backgroundColor_);
  device_->SetFillColor(*drawingColor_);
  return device_->FillRect(Rect{1, 1, w - 2, h - 2}) != 0 ? 1 : 0;
}

int GCTextAnnotation::CreateParts() {
  // The memo decides whether there is work to do. After a call in which only the memo failed, the
  // next call tries the memo again and keeps the buttons that exist.
  if (memo_ != nullptr) return 0;
  GApplication* app = GetApplication();
  if (app == nullptr) return kStatusInvalid;
  int answer = 1;
  // A part that cannot be made is left out; the others are still made, so
  // that a note without its text can at least be closed.
  auto* memo = new GCResizeMemo(10, 10, 50, 60, this);
  if (memo != nullptr && app->CreateWindow(memo) == 1) {
    memo->CreateChildren();
    memo->SetResizeRequest(GCallback::Of<&GCTextAnnotation::RequestResize>(this));
    // The member is set only once the window exists, so the other methods can take a non-null
    // pointer as a usable part.
    memo_ = memo;
  } else {
    DeleteWindow(memo);
    answer = kStatusInvalid;
  }
  if (close_ == nullptr) {
    auto* close =
        new GCSpeedButton(0, 0, 16, 16, this, GetBuiltinImage(BuiltinImage::kClose), nullptr, 0);
    if (close != nullptr && app->CreateWindow(close) == 1) {
      close->SetOnClick(GCallback::Of<&GCTextAnnotation::Close>(this));
      close_ = close;
    } else {
      DeleteWindow(close);
      answer = kStatusInvalid;
    }
  }
  if (caption_ == nullptr) {
    auto* caption = new GCSpeedButton(closeWidth_, 0, 40, barHeight_, this, title_, 0);
    if (caption != nullptr && app->CreateWindow(caption) == 1) {
      caption->SetFaceColour(noteColour_);
      caption->SetOnClick(GCallback::Of<&GCTextAnnotation::RequestMove>(this));
      caption_ = caption;
    } else {
      DeleteWindow(caption);
      answer = kStatusInvalid;
    }
  }
  // The positions and sizes given above are provisional; this fits the parts to the actual client
  // area.
  Layout();
  return answer;
}

// In a client area of 200 by 150 the close button gets (1, 1, 20, 16), the caption (20, 1, 180,
// 16) and the memo (1, 17, 198, 132), which leaves the frame's bottom row free.
int GCTextAnnotation::Layout() {
  Rect client;
  if (GetClientRect(&client) != 1) return 0;
  const int w = client.width, h = client.height;
  if (close_ != nullptr) close_->Move(1, 1, closeWidth_, barHeight_);
  if (caption_ != nullptr) caption_->Move(closeWidth_, 1, w - closeWidth_, barHeight_);
  if (memo_ != nullptr) memo_->Move(1, barHeight_ + 1, w - 2, h - barHeight_ - 2);
  return 1;
}

int GCTextAnnotation::OnSize() { return Layout(); }

int GCTextAnnotation::SetContents(const String& text) {
  if (memo_ == nullptr) return kStatusInvalid;
  return memo_->SetText(text);
}

int GCTextAnnotation::RequestResize() {
  resizeRequest_.Call(reinterpret_cast<std::uintptr_t>(static_cast<GCAnnotation*>(this)));
  return 1;
}

int GCTextAnnotation::FitMemo(int width, int height) {
  if (memo_ == nullptr) return kStatusInvalid;
  // The note is resized before the memo: a WM_SIZE to the note runs Layout, which stretches the
  // memo to the note, so the requested memo size must be set last.
  Resize(width + 10, height + 20);
  memo_->Resize(width, height);
  return 1;
}

int GCTextAnnotation::Close() {
  // The note is hidden even when it has no partner to show in its place.
  Show(0);
  if (associated_ != nullptr) associated_->Show(-1);
  return 1;
}

int GCTextAnnotation::RequestMove() {
  if (!moveRequest_.IsSet()) return kStatusInvalid;
  moveRequest_.Call(reinterpret_cast<std::uintptr_t>(static_cast<GCAnnotation*>(this)), 0, 0);
  return 1;
}

int GCTextAnnotation::OnCaptionDrag(int code, LPARAM lparam) {
  if (code != 1 || caption_ == nullptr) return 1;
  Point p(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
  // The drag point is relative to the caption and is mapped to this note before the move. A failed
  // mapping answers 0 and leaves the note where it is.
  if (MapPointFrom(caption_, &p) != 1) return 0;
  return MoveWithinParent(p.x, p.y);
}
