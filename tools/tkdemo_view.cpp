// The view page: the toolkit's document view (GView) showing a generated
// page larger than itself, with both scroll bars, a note icon and its open
// note over the page. The self-test scrolls down a page and right by the
// arrow key; the note and its icon move with the page.
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/scroll_view.h"
#include "platform/win_gdi.h"
#include "toolkit/annotation_info.h"
#include "toolkit/document.h"
#include "tools/tkdemo_page.h"

namespace tkdemo {
namespace {

constexpr int kPageWidth = 420;
constexpr int kPageHeight = 560;
constexpr COLORREF kInk = RGB(60, 60, 70);
constexpr COLORREF kHeading = RGB(32, 64, 140);

// A page of paper drawn once into a bitmap: a soft gradient, a heading bar
// and lines of "text".
class GeneratedPage : public GDocument {
 public:
  GeneratedPage() {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kPageWidth;
    info.bmiHeader.biHeight = -kPageHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap_ == nullptr || bits == nullptr) return;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < kPageHeight; ++y)
      for (int x = 0; x < kPageWidth; ++x) pixels[y * kPageWidth + x] = Paper(x, y);
    dc_ = CreateCompatibleDC(nullptr);
    if (dc_ != nullptr) SelectObject(dc_, bitmap_);
  }
  ~GeneratedPage() override {
    if (dc_ != nullptr) DeleteDC(dc_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
  }

  int Reserved1() override { return 0; }
  int GetSize(Rect* out, GDC*) override {
    if (dc_ == nullptr) {
      *out = Rect{};
      return 0;
    }
    *out = Rect{0, 0, kPageWidth, kPageHeight};
    return 1;
  }
  int Draw(GDC* device, const Rect& source, const Rect& destination) override {
    if (dc_ == nullptr || device == nullptr || device->GetDC() == nullptr) return 0;
    BitBlt(device->GetDC(), destination.x, destination.y, destination.width, destination.height,
           dc_, source.x, source.y, SRCCOPY);
    return 1;
  }
  int SetView(GWindow*) override { return 1; }
  // An icon and its open note beside it, below the first screenful.
  int GetAnnotations(List<GAnnotationInfo*>* out) override {
    auto* icon = new GAnnotationInfo;
    auto* note = new GAnnotationInfo;
    icon->kind = GAnnotationInfo::kKindIcon;
    icon->rectangle = Rect{36, 290, 15, 15};
    icon->iconState = 2;
    icon->visibility = GAnnotationInfo::kShown;
    note->kind = GAnnotationInfo::kKindNote;
    note->rectangle = Rect{60, 298, 118, 84};
    note->title.Assign(String(u"Reviewer", -1, 0));
    note->contents.Assign(String(u"A note over the page; it moves with it.", -1, 0));
    note->visibility = GAnnotationInfo::kShown;
    note->color = RGB(255, 236, 120);
    icon->partner = note;
    note->partner = icon;
    out->Append(icon);
    out->Append(note);
    return 1;
  }
  int IsOpen() override { return 1; }
  int RenderTo(int, double, GDC*) override { return 0; }
  int GoToPage(int, int) override { return 0; }
  int LastPage() override { return 0; }
  int PreviousPage() override { return 0; }
  int NextPage() override { return 0; }
  int IsEncrypted() override { return 0; }
  int AuthenticateUser(const String&) override { return 0; }
  int AuthenticateOwner(const String&) override { return 0; }
  int PageCount() override { return 1; }
  int LinkAt(int, int) override { return 0; }
  void SetZoom(double) override {}
  double GetZoom() override { return 1.0; }
  int Rerender() override { return 0; }
  int CurrentPage() override { return 1; }
  int Reserved2() override { return 0; }
  int Open(const String&) override { return 0; }
  int GetPageRect(Point* out) override {
    *out = Point(kPageWidth, kPageHeight);
    return 1;
  }
  int GetPageNumber() override { return 1; }
  AppDataReader* OpenBookmarkReader() override { return nullptr; }
  AppDataWriter* OpenBookmarkWriter() override { return nullptr; }

 private:
  static std::uint32_t Screen(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }
  static std::uint32_t Paper(int x, int y) {
    // The margins and the paper's soft gradient.
    const int r = 236 + 16 * x / kPageWidth;
    const int g = 240 + 12 * y / kPageHeight;
    const COLORREF paper = RGB(r, g, 250);
    if (x < 24 || x >= kPageWidth - 24) return Screen(paper);
    if (y >= 20 && y < 38) return Screen(kHeading);
    // Lines of text 5 pixels high every 14 pixels, of varying length, in
    // paragraphs of six.
    if (y < 100) return Screen(paper);
    const int line = (y - 100) / 14;
    const int within = (y - 100) % 14;
    if (line % 7 == 6 || within >= 5) return Screen(paper);
    const int length = kPageWidth - 48 - ((line * 37) % 90);
    // Words: short gaps every so often.
    const int column = x - 24;
    if (column >= length || (column * 7 + line * 13) % 53 < 4) return Screen(paper);
    return Screen(kInk);
  }

  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
};

// The view repaints at once after a key, so that a picture taken before the
// next idle moment shows the scroll.
class DemoView : public GView {
 public:
  using GView::GView;
  int OnKeyDown(WPARAM key) override {
    const int answer = GView::OnKeyDown(key);
    Update();
    return answer;
  }
};

class ViewState : public DemoPageState {
 public:
  ~ViewState() override {
    if (view != nullptr) view->DetachDocument();
  }
  GeneratedPage page;
  DemoView* view = nullptr;  // the area's
};

std::unique_ptr<DemoPageState> Build(DemoPageContext& context) {
  auto state = std::make_unique<ViewState>();
  MakeLabel(context.area, 8, 4, context.width - 16, u"A generated page with a note");
  auto* view = new DemoView(4, 22, context.width - 8, context.height - 26, context.area);
  view->SetInsetX(0);
  // No fields beside the bar here: it runs along the whole bottom edge.
  view->SetBarPlacement(0, 0, 0, 0);
  if (Create(view) == nullptr) return state;
  view->CreateChildren();
  view->AttachDocument(&state->page);
  view->Show(-1);
  view->UpdateLayout();
  state->view = view;
  return state;
}

std::vector<DemoInput> Script() {
  return {DemoInput::Key(VK_NEXT), DemoInput::Key(VK_RIGHT), DemoInput::Key(VK_RIGHT)};
}

}  // namespace

extern const DemoPage kViewPage;
const DemoPage kViewPage = {"view", u"Document view", Build, Script};

}  // namespace tkdemo
