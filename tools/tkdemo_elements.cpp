// The elements page: text and picture elements drawn with the window base's
// helpers, and a control that counts taps. The self-test taps it once.
#include <vector>

#include "toolkit/scheme.h"
#include "tools/tkdemo_page.h"

namespace tkdemo {
namespace {

String Text(const char16_t* s) { return String(s, -1, 0); }

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kFrameBlue = RGB(32, 64, 140);
constexpr COLORREF kPictureBack = RGB(255, 255, 224);
constexpr COLORREF kTapped = RGB(150, 210, 150);

// A control that counts its taps and shows the count.
class TapControl : public GControl {
  LUMENO_MESSAGE_MAP_CLASS()

 public:
  TapControl(int x, int y, int w, int h, GWindow* parent)
      : GControl(x, y, w, h, parent, kInk, kWhite, 0, kLookBevelled),
        caption_(Text(u"Tap me"), UiFont(), 0) {}

  // A null scheme falls back to the application's; with neither there is nothing to take colours
  // from, and kStatusInvalid tells this apart from the 0 of a failed step. The base creation runs
  // first, then the bevel's two colours are fetched, and InvokeOnCreate comes last, when all of
  // them are set.
  int Create(GScheme* scheme) override {
    if (scheme == nullptr) scheme = GetScheme();
    if (scheme == nullptr) return kStatusInvalid;
    if (GControl::Create(scheme) != 1) return 0;
    if (scheme->Get(scheme_index::kBtnHighlight, &light_) != 1 ||
        scheme->Get(scheme_index::kBtnShadow, &shadow_) != 1)
      return 0;
    // Chosen from tapped_, so a control created again after a tap keeps its green.
    backgroundColor_ = tapped_ ? kTapped : kWhite;
    InvokeOnCreate();
    return 1;
  }

  // The count is written first and the words put around it: the first tap gives "Tapped 1 time",
  // the second "Tapped 2 times".
  int OnTap() {
    ++taps_;
    String text;
    text.SetInt(taps_);
    text.InsertWStr(u"Tapped ", 0);
    text.AppendWStr(taps_ == 1 ? u" time" : u" times");
    caption_.SetText(text);
    tapped_ = true;
    SetBackgroundColor(kTapped);
    // TRUE asks for the background to be erased too, since Paint draws only the bevel and the
    // caption. Update then paints at once, without waiting for a later WM_PAINT.
    Invalidate(TRUE);
    Update();
    return 1;
  }

  // For the 200 x 40 control the bevel runs from (0, 0) to (199, 39), and the caption is 196 wide
  // and 16 high at (2, 12), clear of the bevel on both sides.
  int Paint() override {
    const int w = Size().x, h = Size().y;
    DrawBevel(static_cast<COLORREF>(light_), static_cast<COLORREF>(shadow_), Point(0, 0),
              Point(w - 1, h - 1));
    // Follows the control's own background, or the caption would stay a white strip on the green
    // after a tap.
    caption_.SetBackgroundColor(BackgroundColor());
    caption_.SetForegroundColor(kInk);
    caption_.SetAlignment(GElement::kAlignCenter);
    caption_.SetSize(Rect{0, 0, w - 4, 16});
    caption_.SetFixedSize(-1);
    caption_.SetPosition(Point(2, (h - 16) / 2));
    caption_.Measure(Device(), nullptr);
    caption_.Draw(Point(0, 0), Device());
    return 1;
  }

 private:
  GTextElement caption_;
  // Filled by Create from the scheme, before the first bevel is drawn.
  std::int32_t light_ = 0;
  std::int32_t shadow_ = 0;
  int taps_ = 0;
  bool tapped_ = false;
};

// The tap counts when the button is released, not when it is pressed.
LUMENO_BEGIN_MESSAGE_MAP(TapControl, GControl)
LUMENO_ON_MESSAGE(WM_LBUTTONUP, &TapControl::OnTap)
LUMENO_END_MESSAGE_MAP()

// Elements drawn straight on a control: a picture centred in a frame larger
// than itself, a text that fits, one cut with "..", one disabled.
class ElementCanvas : public GControl {
 public:
  ElementCanvas(int x, int y, int w, int h, GWindow* parent)
      : GControl(x, y, w, h, parent, kInk, kWhite, -1, kLookBevelled) {}
  ~ElementCanvas() override { delete picture_; }

  // Nothing is erased here because Paint starts by filling the whole client area itself.
  int EraseBackground() override { return 1; }
  int Paint() override {
    const int w = Size().x, h = Size().y;
    const COLORREF face = BackgroundColor();
    FillFrame(face, Rect{0, 0, w, h}, Rect{});
    // Made at the first paint, since the image comes from the device, and kept for later paints
    // until the destructor deletes it.
    if (picture_ == nullptr) picture_ = new GImageElement(MakeGradient(64, 40));
    picture_->SetBackgroundColor(kPictureBack);
    // The place is 96 x 60 for a 64 x 40 picture, which leaves 16 pixels at each side and 10 above
    // and below in kPictureBack.
    picture_->SetSize(Rect{0, 0, 96, 60});
    picture_->SetFixedSize(-1);
    picture_->SetPosition(Point(12, 8));
    picture_->Measure(Device(), nullptr);
    picture_->Draw(Point(0, 0), Device());
    // The picture's place covers x 12 to 107 and y 8 to 67, so these corners put the bevel one
    // pixel outside it.
    DrawBevel(kWhite, kInk, Point(11, 7), Point(108, 68));
    GTextElement fits(Text(u"Elements"), UiFont(), 0);
    Place(fits, Rect{120, 8, 110, 16}, kWhite, kInk, GElement::kAlignLeft);
    GTextElement cut(Text(u"A caption much too long for its place"), UiFont(), 0);
    Place(cut, Rect{120, 30, 110, 16}, kWhite, kInk, GElement::kAlignLeft);
    GTextElement disabled(Text(u"Disabled"), UiFont(), 0);
    disabled.SetEnabled(0);
    disabled.SetDisabledColors(kWhite, RGB(128, 128, 128));
    Place(disabled, Rect{120, 52, 110, 16}, face, kInk, GElement::kAlignRight);
    DrawDottedFrame(kFrameBlue, Point(6, 80), Point(w - 7, 116));
    GTextElement hint(Text(u"Ctrl+N, Ctrl+P: pages"), UiFont(), 0);
    Place(hint, Rect{12, 84, w - 24, 14}, face, kInk, GElement::kAlignCenter);
    GTextElement quit(Text(u"Ctrl+Q quits"), UiFont(), 0);
    Place(quit, Rect{12, 99, w - 24, 14}, face, kInk, GElement::kAlignCenter);
    return 1;
  }

 private:
  // Gives the element its colours, alignment and size before Measure, which must come before Draw.
  // The rectangle sets the position as well, so Draw gets a zero offset.
  void Place(GTextElement& e, const Rect& r, COLORREF back, COLORREF fore, int alignment) {
    e.SetBackgroundColor(back);
    e.SetForegroundColor(fore);
    e.SetAlignment(alignment);
    e.SetSize(r);
    e.SetFixedSize(-1);
    e.SetPosition(Point(r.x, r.y));
    e.Measure(Device(), nullptr);
    e.Draw(Point(0, 0), Device());
  }

  // Answers null when the device gives no image, and the image without any rows when Init fails.
  ImageRenderer* MakeGradient(int w, int h) {
    ImageRenderer* image = Device()->NewImage();
    if (image == nullptr || image->Init(w, h, 3, 8, 0, nullptr) == 0) return image;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Red runs from 0 at the left edge to 255 at the right: with w = 64, x = 32 gives 255 * 32
        // / 63 = 129. Green does the same downwards. Both divisions need a width and height of at
        // least 2.
        row[x * 3] = static_cast<std::uint8_t>(255 * x / (w - 1));
        row[x * 3 + 1] = static_cast<std::uint8_t>(255 * y / (h - 1));
        row[x * 3 + 2] = static_cast<std::uint8_t>(160);
      }
      image->PutRow(y, row.data(), static_cast<int>(row.size()));
    }
    return image;
  }

  GImageElement* picture_ = nullptr;
};

// The tap control's place in the area.
constexpr Rect kTapRect{20, 140, 200, 40};

// The canvas ends at row 124, above the tap control's row 140. Null is the answer because the page
// keeps nothing besides its windows.
std::unique_ptr<DemoPageState> Build(DemoPageContext& context) {
  Create(new ElementCanvas(0, 0, context.width, 124, context.area));
  Create(new TapControl(kTapRect.x, kTapRect.y, kTapRect.width, kTapRect.height, context.area));
  return nullptr;
}

// The middle of the tap control on the screen: x = 0 + 20 + 100 = 120, y = 46 + 140 + 20 = 206.
std::vector<DemoInput> Script() {
  return {DemoInput::Tap(kAreaLeft + kTapRect.x + kTapRect.width / 2,
                         kAreaTop + kTapRect.y + kTapRect.height / 2)};
}

}  // namespace

// A const at namespace scope is private to its file unless declared extern first.
extern const DemoPage kElementsPage;
const DemoPage kElementsPage = {"elements", u"Elements", Build, Script};

}  // namespace tkdemo
