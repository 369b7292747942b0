// Invalidation, UpdateWindow, BeginPaint with WM_ERASEBKGND, device contexts
// on the windows' own surfaces, and ScrollWindowEx.
#include "tests/platform/window_test_harness.h"

namespace wintest {
namespace {

using Paint = WindowTest;

// Checks what gets painted, when, and which pixels change. Invalidation builds up an update
// region, UpdateWindow or the queue delivers WM_PAINT for it, and BeginPaint clips drawing to it,
// has the background erased and validates it. Results are read from the screen through
// Host().PixelAt, from client areas through GetPixel, or from the update region through
// GetUpdateRect. Screen points include the window's origin, so client (5, 5) of a window at (0,
// 30) is (5, 35). Many tests validate a new window first, so that its initial paint doesn't mix
// with the region under test.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// COLORREF keeps red in the lowest byte, while the host's pixels have it in the third, so red and
// blue trade places: kRed, 0x0000FF, becomes 0xFF0000.
std::uint32_t Px(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

TEST_F(Paint, UpdateWindowPaintsAtOnce) {
  int paints = 0;
  HWND w = Top(0, 30, 50, 50);
  SetHandler(w, FillOnPaint(kRed, &paints));
  Pump();
  ASSERT_EQ(paints, 1);
  InvalidateRect(w, nullptr, FALSE);
  ClearLog();
  EXPECT_TRUE(UpdateWindow(w));
  EXPECT_EQ(paints, 2);
  ASSERT_EQ(Count(w, WM_PAINT), 1);
  // UpdateWindow sends WM_PAINT straight to the procedure and bypasses the queue, which is why it
  // is the first entry in the log and not posted.
  EXPECT_FALSE(Log()[0].posted);
  MSG msg;
  // Painting emptied the update region, so the queue has no WM_PAINT left to produce.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  // Nothing to paint: UpdateWindow sends nothing.
  EXPECT_TRUE(UpdateWindow(w));
  EXPECT_EQ(paints, 2);
  // A hidden window is not painted, and keeps its update region.
  ShowWindow(w, SW_HIDE);
  InvalidateRect(w, nullptr, FALSE);
  UpdateWindow(w);
  // The count is still 2 because the window is hidden; the region survives, so the paint is only
  // put off.
  EXPECT_EQ(paints, 2);
  RECT r;
  EXPECT_TRUE(GetUpdateRect(w, &r, FALSE));
}

TEST_F(Paint, BeginPaintSendsEraseBackgroundFirst) {
  HWND w = Top(0, 30, 60, 40, WS_POPUP | WS_VISIBLE, kBackgroundClass);
  std::vector<std::string> steps;
  // -1 is neither TRUE nor FALSE, so the check further down can't pass unless the handler has
  // stored a real answer.
  BOOL fErase = -1;
  RECT rc = {};
  SetHandler(w, [&](HWND h, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    // The message is only noted, not marked as handled, so default processing still fills the
    // background.
    if (m == WM_ERASEBKGND) steps.push_back("erase");
    if (m != WM_PAINT) return 0;
    *handled = true;
    steps.push_back("paint");
    PAINTSTRUCT ps;
    // BeginPaint sends WM_ERASEBKGND before it returns and so enters this same handler a second
    // time. That puts "erase" between "paint" and "begun".
    BeginPaint(h, &ps);
    steps.push_back("begun");
    fErase = ps.fErase;
    rc = ps.rcPaint;
    EndPaint(h, &ps);
    return 0;
  });
  Pump();
  EXPECT_EQ(steps, (std::vector<std::string>{"paint", "erase", "begun"}));
  EXPECT_EQ(fErase, FALSE);  // the background was erased by the default processing
  EXPECT_EQ(rc.right, 60);
  EXPECT_EQ(Host().PixelAt(5, 35), Px(RGB(255, 255, 255)));
  // Without the erase flag no WM_ERASEBKGND comes; an unerased background is
  // reported through fErase.
  steps.clear();
  RECT part = {10, 5, 20, 15};
  // FALSE asks for no erasing. The rectangle is in client coordinates, and rcPaint gives it back
  // unchanged.
  InvalidateRect(w, &part, FALSE);
  UpdateWindow(w);
  EXPECT_EQ(steps, (std::vector<std::string>{"paint", "begun"}));
  EXPECT_EQ(rc.left, 10);
  EXPECT_EQ(rc.bottom, 15);
  // This window is not of kBackgroundClass, and its handler doesn't treat WM_ERASEBKGND as
  // answered, so fErase stays TRUE and tells the painter that the background is still to be drawn.
  HWND plain = Top(0, 100, 20, 20);
  SetHandler(plain, [&](HWND h, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    if (m != WM_PAINT) return 0;
    *handled = true;
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    fErase = ps.fErase;
    EndPaint(h, &ps);
    return 0;
  });
  UpdateWindow(plain);
  EXPECT_EQ(fErase, TRUE);
}

TEST_F(Paint, DrawingOutsidePaintPersistsAndIsClippedToTheClientArea) {
  HWND w = Top(10, 40, 50, 50);
  // With nothing left to paint, no later WM_PAINT can draw over the pixels filled below.
  ValidateRect(w, nullptr);
  HDC dc = GetDC(w);
  ASSERT_TRUE(dc);
  // The rectangle is larger than the 50 by 50 client area on every side, so only clipping keeps
  // the fill inside it.
  RECT all = {-10, -10, 100, 100};
  HBRUSH b = CreateSolidBrush(kBlue);
  FillRect(dc, &all, b);
  DeleteObject(b);
  EXPECT_EQ(ReleaseDC(w, dc), 1);
  // The context was already given back, so a second release is refused with 0.
  EXPECT_EQ(ReleaseDC(w, dc), 0);
  EXPECT_EQ(Host().PixelAt(10, 40), Px(kBlue));
  // The window covers 10 to 59 across and 40 to 89 down. This is its last pixel, and (60, 90) is
  // the first one beyond the corner.
  EXPECT_EQ(Host().PixelAt(59, 89), Px(kBlue));
  EXPECT_NE(Host().PixelAt(60, 90), Px(kBlue));
  EXPECT_NE(Host().PixelAt(9, 39), Px(kBlue));
  // Moving the window moves its pixels along.
  SetWindowPos(w, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // Nothing repaints the window here, so the blue can only have come along from its old place.
  EXPECT_EQ(Host().PixelAt(100, 100), Px(kBlue));
  EXPECT_NE(Host().PixelAt(10, 40), Px(kBlue));
}

TEST_F(Paint, BeginPaintClipsToTheUpdateRegion) {
  HWND w = Top(0, 30, 40, 40);
  SetHandler(w, FillOnPaint(kRed));
  // This first paint turns the whole window red, so that the blue of the second handler shows
  // exactly where it was allowed to draw.
  Pump();
  SetHandler(w, [&](HWND h, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    if (m != WM_PAINT) return 0;
    *handled = true;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT all = {0, 0, 40, 40};
    HBRUSH b = CreateSolidBrush(kBlue);
    FillRect(dc, &all, b);  // only the invalid part changes
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  });
  RECT part = {0, 0, 10, 10};
  InvalidateRect(w, &part, FALSE);
  UpdateWindow(w);
  EXPECT_EQ(Host().PixelAt(5, 35), Px(kBlue));
  // Client (15, 5) lies outside the invalid 10 by 10 square, so the fill of the whole window left
  // it red.
  EXPECT_EQ(Host().PixelAt(15, 35), Px(kRed));
}

// The two flags decide whether scroll and clip are passed or null is given in their place. kind is
// the expected region type, and uncovered is the bounding box of that region, not always its exact
// shape.
struct ScrollCase {
  const char* name;
  int dx, dy;
  bool hasScroll;
  RECT scroll;
  bool hasClip;
  RECT clip;
  int kind;
  RECT uncovered;
};

// A 40 x 30 client area; each pixel's colour encodes its position.
COLORREF Coded(int x, int y) { return RGB(x * 4, y * 4, 100); }

TEST_F(Paint, ScrollWindowExResults) {
  // Scrolling diagonally uncovers a strip at the top and one at the left. Together they form an L,
  // so the region is complex although its box is the whole area. A shift of 50 exceeds the height
  // of 30, so everything is uncovered and nothing is moved.
  const ScrollCase cases[] = {
      {"down", 0, 10, false, {}, false, {}, SIMPLEREGION, {0, 0, 40, 10}},
      {"left", -5, 0, false, {}, false, {}, SIMPLEREGION, {35, 0, 40, 30}},
      {"diagonal", 5, 5, false, {}, false, {}, COMPLEXREGION, {0, 0, 40, 30}},
      {"inside a scroll rectangle",
       0,
       -4,
       true,
       {10, 10, 30, 20},
       false,
       {},
       SIMPLEREGION,
       {10, 16, 30, 20}},
      {"clipped", 0, 10, false, {}, true, {0, 0, 40, 15}, SIMPLEREGION, {0, 0, 40, 10}},
      {"no move", 0, 0, false, {}, false, {}, NULLREGION, {0, 0, 0, 0}},
      {"further than the window", 0, 50, false, {}, false, {}, SIMPLEREGION, {0, 0, 40, 30}},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = Top(0, 30, 40, 30);
    ValidateRect(w, nullptr);
    HDC dc = GetDC(w);
    // The largest values are 39 * 4 = 156 and 29 * 4 = 116, so no colour component overflows and
    // each pixel has a colour of its own.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) SetPixel(dc, x, y, Coded(x, y));
    ReleaseDC(w, dc);
    // The region must exist before the call, which replaces its empty contents with the uncovered
    // area.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    RECT got = {-1, -1, -1, -1};
    int kind = ScrollWindowEx(w, c.dx, c.dy, c.hasScroll ? &c.scroll : nullptr,
                              c.hasClip ? &c.clip : nullptr, rgn, &got, SW_INVALIDATE);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(got.left, c.uncovered.left);
    EXPECT_EQ(got.top, c.uncovered.top);
    EXPECT_EQ(got.right, c.uncovered.right);
    EXPECT_EQ(got.bottom, c.uncovered.bottom);
    RECT box;
    EXPECT_EQ(GetRgnBox(rgn, &box), c.kind);
    RECT upd;
    // SW_INVALIDATE adds the uncovered area to the update region. Since the window was validated
    // before, an update region exists only when something was uncovered.
    EXPECT_EQ(GetUpdateRect(w, &upd, FALSE), c.kind != NULLREGION ? TRUE : FALSE);
    // Every pixel is either moved from where the scroll says, unchanged, or
    // in the uncovered region.
    dc = GetDC(w);
    RECT area = c.hasScroll ? c.scroll : RECT{0, 0, 40, 30};
    RECT lim = area;
    // Only pixels inside both the scroll area and the clip rectangle may change, so the limits are
    // the intersection of the two.
    if (c.hasClip) {
      lim.left = std::max(lim.left, c.clip.left);
      lim.top = std::max(lim.top, c.clip.top);
      lim.right = std::min(lim.right, c.clip.right);
      lim.bottom = std::min(lim.bottom, c.clip.bottom);
    }
    int wrong = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        if (PtInRegion(rgn, x, y)) continue;
        bool inside = x >= lim.left && x < lim.right && y >= lim.top && y < lim.bottom;
        // A moved pixel shows the colour of its source. For "down" with dy = 10, pixel (3, 12) has
        // to hold Coded(3, 2).
        COLORREF want = inside ? Coded(x - c.dx, y - c.dy) : Coded(x, y);
        if (GetPixel(dc, x, y) != want) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
    ReleaseDC(w, dc);
    DeleteObject(rgn);
    DestroyWindow(w);
  }
}

TEST_F(Paint, ScrollingMovesThePendingUpdateRegion) {
  HWND w = Top(0, 30, 40, 40);
  ValidateRect(w, nullptr);
  RECT pending = {5, 5, 10, 10};
  InvalidateRect(w, &pending, FALSE);
  RECT outside = {30, 30, 35, 35};
  InvalidateRect(w, &outside, FALSE);
  RECT scroll = {0, 0, 20, 40};  // the second part lies outside it
  // The first part lies in the scroll rectangle and moves from rows 5-9 to rows 15-19. The second
  // begins at x = 30, beyond the rectangle's right edge at 20, and stays.
  ScrollWindowEx(w, 0, 10, &scroll, nullptr, nullptr, nullptr, 0);  // no SW_INVALIDATE
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  HDC dc = nullptr;
  // Read the update region through BeginPaint's clip.
  SetHandler(w, [&](HWND h, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    if (m != WM_PAINT) return 0;
    *handled = true;
    PAINTSTRUCT ps;
    dc = BeginPaint(h, &ps);
    EXPECT_TRUE(PtVisible(dc, 7, 17));   // moved down by 10
    EXPECT_FALSE(PtVisible(dc, 7, 7));   // not at the old place
    EXPECT_TRUE(PtVisible(dc, 32, 32));  // outside the scroll area: unchanged
    EXPECT_FALSE(PtVisible(dc, 7, 2));   // uncovered strip not invalidated
    EndPaint(h, &ps);
    return 0;
  });
  UpdateWindow(w);
  // The handle is only compared, as EndPaint has already closed it. A null would mean that the
  // handler and its checks never ran.
  EXPECT_NE(dc, nullptr);
  DeleteObject(probe);
}

TEST_F(Paint, ScrollChildrenMovesThem) {
  HWND w = Top(0, 30, 100, 100);
  HWND c = Child(w, 10, 10, 20, 20);
  ScrollWindowEx(w, 0, -5, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN);
  RECT r;
  GetWindowRect(c, &r);
  // The child moves from 10 to 5 within its parent, and the parent's origin adds 30.
  EXPECT_EQ(r.top, 30 + 5);
  EXPECT_EQ(ScrollWindowEx(reinterpret_cast<HWND>(1), 0, 1, nullptr, nullptr, nullptr, nullptr, 0),
            ERROR);
}

TEST_F(Paint, ResizingInvalidatesOnlyWhatIsNew) {
  HWND w = Top(0, 30, 40, 40);
  ValidateRect(w, nullptr);
  SetWindowPos(w, nullptr, 0, 0, 60, 40, SWP_NOMOVE | SWP_NOZORDER);
  RECT r;
  ASSERT_TRUE(GetUpdateRect(w, &r, FALSE));
  // The old 40 columns keep their pixels, so only columns 40 to 59 need painting.
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.right, 60);
  ValidateRect(w, nullptr);
  SetWindowPos(w, nullptr, 0, 0, 30, 30, SWP_NOMOVE | SWP_NOZORDER);
  // Shrinking uncovers nothing, so no update region appears.
  EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));
}

}  // namespace
}  // namespace wintest
