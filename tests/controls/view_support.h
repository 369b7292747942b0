// Shared pieces of the view chain's tests: a document whose page is a
// generated gradient (every pixel's colour names its page position), the
// records it lists as annotations, and a fixture that makes a view of any
// class of the chain in the bars tests' parent window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "controls/base_view.h"
#include "platform/win_gdi.h"
#include "tests/controls/bars_support.h"
#include "toolkit/annotation_info.h"
#include "toolkit/application.h"
#include "toolkit/document.h"

namespace viewtest {

// The page's colour at a page position: red and green the low bits of x and
// y, blue their high bits, so that no two positions below 1024 share one.
constexpr COLORREF Gradient(int x, int y) {
  return RGB(x & 0xFF, y & 0xFF, 16 + ((x >> 8) & 3) * 16 + ((y >> 8) & 3) * 64);
}

// One annotation the document lists.
struct Note {
  std::int32_t kind;
  Rect rect;
  std::int32_t visibility = GAnnotationInfo::kShown;
  int partner = -1;  // index of the partner record, -1 for none
  std::int32_t iconState = 1;
};

class GradientDocument : public GDocument {
 public:
  GradientDocument(int width, int height) { Resize(width, height); }
  ~GradientDocument() override {
    if (dc_ != nullptr) DeleteDC(dc_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
  }

  // A new page size: the page image is made again.
  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
    if (dc_ != nullptr) DeleteDC(dc_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    if (width <= 0 || height <= 0) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap_, nullptr);
    auto* row = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) row[y * width + x] = tktest::ScreenColor(Gradient(x, y));
    dc_ = CreateCompatibleDC(nullptr);
    SelectObject(dc_, bitmap_);
  }

  int Reserved1() override { return 0; }
  int GetSize(Rect* out, GDC* device) override {
    ++sizeCalls;
    if (sizeAnswer != 1 || dc_ == nullptr) {
      *out = Rect{};
      return sizeAnswer != 1 ? sizeAnswer : 0;
    }
    *out = Rect{scroll.x, scroll.y, width_, height_};
    return 1;
  }
  int Draw(GDC* device, const Rect& source, const Rect& destination) override {
    draws.push_back({source, destination});
    if (dc_ == nullptr || device == nullptr || device->GetDC() == nullptr) return 0;
    BitBlt(device->GetDC(), destination.x, destination.y, destination.width, destination.height,
           dc_, source.x, source.y, SRCCOPY);
    return 1;
  }
  int SetView(GWindow* v) override {
    view = v;
    return 1;
  }
  int GetAnnotations(List<GAnnotationInfo*>* out) override {
    std::vector<GAnnotationInfo*> made;
    for (const Note& n : notes) {
      auto* record = new GAnnotationInfo;
      record->kind = n.kind;
      record->rectangle = n.rect;
      record->visibility = n.visibility;
      record->iconState = n.iconState;
      record->title.Assign(String(u"Note", -1, 0));
      record->contents.Assign(String(u"Some text", -1, 0));
      record->color = RGB(255, 255, 128);
      made.push_back(record);
      out->Append(record);
    }
    for (std::size_t i = 0; i < notes.size(); ++i)
      if (notes[i].partner >= 0 && notes[i].partner < static_cast<int>(made.size()))
        made[i]->partner = made[notes[i].partner];
    return annotationsAnswer;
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
  int GetPageRect(Point*) override { return 0; }
  int GetPageNumber() override { return 1; }
  AppDataReader* OpenBookmarkReader() override { return nullptr; }
  AppDataWriter* OpenBookmarkWriter() override { return nullptr; }

  struct DrawCall {
    Rect source;
    Rect destination;
  };
  Point scroll;        // the scroll position GetSize answers
  int sizeAnswer = 1;  // what GetSize answers
  int annotationsAnswer = 1;
  std::vector<Note> notes;  // what GetAnnotations lists
  std::vector<DrawCall> draws;
  int sizeCalls = 0;
  GWindow* view = nullptr;

 private:
  int width_ = 0;
  int height_ = 0;
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
};

class ViewTest : public barstest::BarsTest {
 protected:
  void SetUp() override {
    barstest::BarsTest::SetUp();
    if (HasFatalFailure()) return;
    parent_ = MakeParent();
  }
  void TearDown() override {
    // The view goes before its document and its parent.
    views_.clear();
    parent_.reset();
    barstest::BarsTest::TearDown();
  }

  // A view of class V at (x, y) of w by h in the parent, created, its
  // children made, the document attached and laid out, shown and painted.
  template <typename V>
  V* MakeView(int x, int y, int w, int h, GDocument* document, bool layOut = true) {
    auto view = std::make_unique<V>(x, y, w, h, parent_.get());
    V* v = view.get();
    EXPECT_EQ(App().CreateWindow(v), 1);
    v->CreateChildren();
    if (document != nullptr) {
      EXPECT_EQ(v->AttachDocument(document), 1);
    }
    v->Show(-1);
    if (layOut) v->UpdateLayout();
    Flush();
    views_.push_back(std::move(view));
    return v;
  }

  // Deletes a view made by MakeView.
  void DropView(GBaseView* v) {
    for (auto it = views_.begin(); it != views_.end(); ++it)
      if (it->get() == v) {
        views_.erase(it);
        return;
      }
  }

  // The composed screen, read once: pixels at points of the parent's client
  // area (reading the screen pixel by pixel composes it every time).
  struct Shot {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    COLORREF At(int x, int y) const {
      x += barstest::kParentX;
      y += barstest::kParentY;
      if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
      return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
  };
  Shot Snap() {
    Shot s;
    s.pixels = Host().Screen(&s.width, &s.height);
    return s;
  }
  // How many pixels of the rectangle (parent client coordinates) differ
  // from c.
  int CountOther(const Rect& r, COLORREF c) {
    const Shot s = Snap();
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) n += s.At(x, y) != c;
    return n;
  }

  // How many pixels of the view's page rectangle differ from the gradient
  // at the view's scroll offsets; `skip` holds rectangles (view client
  // coordinates) covered by other windows.
  int PageMismatches(GBaseView* v, int viewX, int viewY, const std::vector<Rect>& skip = {}) {
    const Shot s = Snap();
    const Rect& p = v->PageRect();
    const Rect& vis = v->Visible();
    int bad = 0;
    for (int y = p.y; y < p.y + p.height; ++y)
      for (int x = p.x; x < p.x + p.width; ++x) {
        bool covered = false;
        for (const Rect& k : skip)
          covered = covered || (x >= k.x && x < k.x + k.width && y >= k.y && y < k.y + k.height);
        if (covered) continue;
        bad += s.At(viewX + x, viewY + y) != Gradient(vis.x + x - p.x, vis.y + y - p.y);
      }
    return bad;
  }

  std::unique_ptr<tktest::ProbeWindow> parent_;
  std::vector<std::unique_ptr<GBaseView>> views_;
};

}  // namespace viewtest
