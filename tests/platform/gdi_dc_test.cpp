// Device contexts: clip regions and what they let through, selection and
// deletion of objects, stale and foreign handles, capabilities, window and
// printer DCs over their surfaces, and the font layer's primitives.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/gdi_internal.h"
#include "tests/platform/gdi_test_util.h"

namespace {

using gditest::Dib;
using gditest::Picture;

// Drives the DC layer mostly through the public GDI calls and reads the outcome back as return
// codes, single pixels, or a bitmap's mask compared with a drawn picture. The window, printer and
// font tests reach below that API into gdi:: surfaces, regions and DC objects. Tests share no
// fixture, but stock objects and the live object count are state of the whole process, so the
// tests that use the count compare it with a value taken earlier. Within a test the order matters:
// clips and selections build on the calls before them, and a selected object has to be replaced in
// its DC before it can be deleted.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Drops the kind that GetRgnBox answers, so callers that care whether the region is empty ask
// GetRgnBox themselves. The box starts zeroed, which gives a call that writes nothing a defined
// result.
RECT BoxOf(HRGN r) {
  RECT b = {};
  GetRgnBox(r, &b);
  return b;
}

// ---------------------------------------------------------------------------
// Clip region semantics

TEST(ClipRegion, GetClipRgnAnswersOneZeroOrMinusOne) {
  Dib d(10, 10, 24);
  // GetClipRgn writes into a region that must already exist. The 1 x 1 box marks it: had the call
  // without a clip written anything, right would no longer be 1.
  HRGN probe = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(GetClipRgn(d.dc(), probe), 0);
  RECT b = BoxOf(probe);
  EXPECT_EQ(b.right, 1);  // untouched when there is no clip

  HRGN clip = CreateRectRgn(2, 3, 20, 30);  // reaching beyond the bitmap
  // The kind answered is that of the drawable part. (2, 3)-(20, 30) cut to the 10 x 10 bitmap is
  // (2, 3)-(10, 10), still one rectangle.
  EXPECT_EQ(SelectClipRgn(d.dc(), clip), SIMPLEREGION);
  EXPECT_EQ(GetClipRgn(d.dc(), probe), 1);
  EXPECT_TRUE(EqualRgn(probe, clip));  // the region as selected, not cut to the bitmap
  RECT box;
  EXPECT_EQ(GetClipBox(d.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 10);  // what can be drawn is cut to the bitmap
  EXPECT_EQ(box.bottom, 10);

  // The clip is a copy: changing or deleting the region afterwards changes nothing.
  SetRectRgn(clip, 0, 0, 1, 1);
  EXPECT_EQ(GetClipRgn(d.dc(), probe), 1);
  EXPECT_EQ(BoxOf(probe).left, 2);
  EXPECT_TRUE(DeleteObject(clip));
  EXPECT_EQ(GetClipRgn(d.dc(), probe), 1);

  // Removing the clip makes the whole bitmap drawable again, so the answer is SIMPLEREGION and not
  // NULLREGION. GetClipRgn then tells "no clip" (0) apart from "a clip".
  EXPECT_EQ(SelectClipRgn(d.dc(), nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipRgn(d.dc(), probe), 0);

  HRGN stale = CreateRectRgn(0, 0, 1, 1);
  DeleteObject(stale);
  // No clip is set at this point, yet the answer is -1 and not 0: the receiving region is checked
  // even when there would be nothing to copy into it.
  EXPECT_EQ(GetClipRgn(d.dc(), stale), -1);
  EXPECT_EQ(GetClipRgn(nullptr, probe), -1);
  // A live handle of another kind. The cast satisfies the compiler, so the check of the kind has
  // to happen inside the call.
  EXPECT_EQ(GetClipRgn(reinterpret_cast<HDC>(probe), probe), -1);
  EXPECT_EQ(SelectClipRgn(d.dc(), stale), ERROR);
  EXPECT_EQ(GetClipRgn(d.dc(), probe), 0);  // a refused selection changes nothing
  DeleteObject(probe);
}

// One running state: except after the reset in the middle, each call works on the clip left by the
// one before, so moving a line changes the kinds expected further down. The kinds describe what
// remains drawable on the 10 x 10 bitmap, not the shape of the argument.
TEST(ClipRegion, KindsAnsweredBySelectionAndRectangleOperations) {
  Dib d(10, 10, 24);
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  // Intersect with no clip yet: the clip becomes the rectangle.
  EXPECT_EQ(IntersectClipRect(d.dc(), 1, 1, 6, 6), SIMPLEREGION);
  GetClipRgn(d.dc(), probe);
  RECT b = BoxOf(probe);
  EXPECT_EQ(b.left, 1);
  EXPECT_EQ(b.right, 6);
  // Excluding the middle leaves a frame.
  EXPECT_EQ(ExcludeClipRect(d.dc(), 2, 2, 5, 5), COMPLEXREGION);
  // The frame lies within (1, 1)-(6, 6) and shares nothing with this rectangle. The empty result
  // is still a clip, so GetClipRgn answers 1 with an empty region; taking it for "no clip" would
  // open the whole bitmap to drawing.
  EXPECT_EQ(IntersectClipRect(d.dc(), 20, 20, 30, 30), NULLREGION);
  EXPECT_EQ(GetClipRgn(d.dc(), probe), 1);
  EXPECT_EQ(GetRgnBox(probe, &b), NULLREGION);
  // Without this reset the exclusion below would start from the empty clip and answer NULLREGION.
  SelectClipRgn(d.dc(), nullptr);
  // Exclude with no clip yet starts from the whole bitmap.
  EXPECT_EQ(ExcludeClipRect(d.dc(), 0, 0, 10, 5), SIMPLEREGION);
  RECT box;
  GetClipBox(d.dc(), &box);
  EXPECT_EQ(box.top, 5);
  EXPECT_EQ(box.bottom, 10);
  // A region entirely outside the bitmap: nothing can be drawn.
  HRGN away = CreateRectRgn(-20, -20, -10, -10);
  EXPECT_EQ(SelectClipRgn(d.dc(), away), NULLREGION);
  // Selecting a region through SelectObject does the same and answers the kind.
  HRGN two = CreateRectRgn(0, 0, 2, 2);
  HRGN other = CreateRectRgn(5, 5, 7, 7);
  CombineRgn(two, two, other, RGN_OR);
  // The result is a small number dressed as a handle, not the previous object, so it must not be
  // kept and selected again later as is done with pens and brushes.
  EXPECT_EQ(SelectObject(d.dc(), two), reinterpret_cast<HGDIOBJ>(COMPLEXREGION));
  // The clip is (0, 0)-(2, 2) together with (5, 5)-(7, 7). Taking the second square away leaves
  // one rectangle.
  EXPECT_EQ(ExtSelectClipRgn(d.dc(), other, RGN_DIFF), SIMPLEREGION);
  // Combining needs a region, so null with RGN_AND is refused. The clip stays as it was, which the
  // next call shows: (0, 0)-(2, 2) moved by 3 starts at 3.
  EXPECT_EQ(ExtSelectClipRgn(d.dc(), nullptr, RGN_AND), ERROR);
  EXPECT_EQ(OffsetClipRgn(d.dc(), 3, 3), SIMPLEREGION);
  GetClipBox(d.dc(), &box);
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(IntersectClipRect(nullptr, 0, 0, 1, 1), ERROR);
  // The DC works on copies of the regions, so they can be deleted while their shapes still clip,
  // even the one that went in through SelectObject.
  for (HRGN r : {probe, away, two, other}) DeleteObject(r);
}

// Every kind of output honours an L-shaped and an exclusive-or clip.
struct ClipCase {
  const char* name;
  // Receives a DC whose clip is already set and must paint all 8 x 6 pixels red, so that the clip
  // alone shapes the result. Whatever it selects it puts back, since its own pens are deleted
  // before it returns.
  std::function<void(HDC)> draw;
};

// Runs every output twice, once per clip, each time on a fresh white bitmap. The expected picture
// is the region itself, so a new kind of output is covered by adding a case that paints the whole
// area red.
TEST(ClipRegion, ComplexRegionsClipEveryOutput) {
  // L shape: the left column and the bottom band.
  HRGN l = CreateRectRgn(0, 0, 2, 6);
  HRGN band = CreateRectRgn(0, 4, 8, 6);
  CombineRgn(l, l, band, RGN_OR);
  // Two overlapping squares, overlap removed.
  HRGN x = CreateRectRgn(1, 1, 5, 4);
  HRGN y = CreateRectRgn(3, 2, 7, 6);
  // The destination may also be a source, so x now holds the result while y stays a region of its
  // own to delete. x covered columns 1-4 of rows 1-3 and y columns 3-6 of rows 2-5; columns 3-4 of
  // rows 2-3 belong to both and drop out, leaving ".##..##." in those two rows.
  CombineRgn(x, x, y, RGN_XOR);
  const std::string lPicture =
      Picture({"##......", "##......", "##......", "##......", "########", "########"});
  const std::string xorPicture =
      Picture({"........", ".####...", ".##..##.", ".##..##.", "...####.", "...####."});

  // The lambdas capture the brush and the source bitmap by reference, so both have to stay alive
  // until the loop over the cases is done.
  HBRUSH red = CreateSolidBrush(kRed);
  Dib source(8, -6, 24);
  source.Fill(kRed);
  const std::vector<ClipCase> cases = {
      {"FillRect",
       [&](HDC dc) {
         // Reaches past the bitmap on all four sides, so neither the rectangle nor its edges can
         // be what limits the fill.
         RECT all = {-5, -5, 50, 50};
         FillRect(dc, &all, red);
       }},
      {"BitBlt", [&](HDC dc) { BitBlt(dc, 0, 0, 8, 6, source.dc(), 0, 0, SRCCOPY); }},
      {"StretchBlt", [&](HDC dc) { StretchBlt(dc, 0, 0, 8, 6, source.dc(), 0, 0, 4, 3, SRCCOPY); }},
      {"PatBlt",
       [&](HDC dc) {
         HGDIOBJ old = SelectObject(dc, red);
         PatBlt(dc, 0, 0, 8, 6, PATCOPY);
         SelectObject(dc, old);
       }},
      {"SetPixel",
       [&](HDC dc) {
         for (int yy = 0; yy < 6; ++yy)
           for (int xx = 0; xx < 8; ++xx) SetPixel(dc, xx, yy, kRed);
       }},
      {"Polyline rows",
       [&](HDC dc) {
         HPEN pen = CreatePen(PS_SOLID, 1, kRed);
         HGDIOBJ old = SelectObject(dc, pen);
         for (int yy = 0; yy < 6; ++yy) {
           // The last point of a one-pixel line is not drawn. Ending at 9 therefore covers column
           // 7 with room to spare, and starting at -3 makes the line enter from outside the
           // surface.
           POINT row[] = {{-3, yy}, {9, yy}};
           Polyline(dc, row, 2);
         }
         SelectObject(dc, old);
         DeleteObject(pen);
       }},
      {"Polyline columns",
       [&](HDC dc) {
         HPEN pen = CreatePen(PS_SOLID, 1, kRed);
         HGDIOBJ old = SelectObject(dc, pen);
         for (int xx = 0; xx < 8; ++xx) {
           // Runs upward for the other direction. The end point at -1 is left out, so row 0 is
           // still painted; ending at 0 would leave it white.
           POINT col[] = {{xx, 7}, {xx, -1}};
           Polyline(dc, col, 2);
         }
         SelectObject(dc, old);
         DeleteObject(pen);
       }},
      {"wide pen",
       [&](HDC dc) {
         // A pen this wide reaches about 10 pixels to each side of the short segment, which is
         // more than the 8 x 6 bitmap needs in any direction.
         HPEN pen = CreatePen(PS_SOLID, 20, kRed);
         HGDIOBJ old = SelectObject(dc, pen);
         POINT pts[] = {{3, 3}, {4, 3}};
         Polyline(dc, pts, 2);
         SelectObject(dc, old);
         DeleteObject(pen);
       }},
  };
  for (const ClipCase& c : cases) {
    for (bool useXor : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (useXor ? " xor" : " L"));
      Dib d(8, -6, 24);
      d.Fill(kWhite);
      EXPECT_EQ(SelectClipRgn(d.dc(), useXor ? x : l), COMPLEXREGION);
      c.draw(d.dc());
      EXPECT_EQ(d.Mask(kRed), useXor ? xorPicture : lPicture);
      // Pixels outside the clip cannot be read either.
      EXPECT_EQ(GetPixel(d.dc(), 7, 0), CLR_INVALID);
    }
  }
  // The focus frame inside an L clip: only its clipped part is inverted, and
  // drawing it again restores the picture.
  Dib d(8, -6, 24);
  d.Fill(kWhite);
  SelectClipRgn(d.dc(), l);
  RECT frame = {0, 0, 8, 6};
  DrawFocusRect(d.dc(), &frame);
  // White inverted is black, so this mask shows the dotted pixels. Each row takes 9 characters, 8
  // pixels and a line break, hence the index yy * 9 + xx.
  std::string m = d.Mask(kBlack);
  for (int yy = 0; yy < 6; ++yy)
    for (int xx = 0; xx < 8; ++xx)
      if (m[yy * 9 + xx] == '#') {
        EXPECT_EQ(lPicture[yy * 9 + xx], '#') << xx << "," << yy;
      }
  DrawFocusRect(d.dc(), &frame);
  EXPECT_EQ(d.Mask(kWhite),
            Picture({"########", "########", "########", "########", "########", "########"}));
  for (HRGN r : {l, band, x, y}) DeleteObject(r);
  DeleteObject(red);
}

// The clip belongs to the DC and the drawable area is worked out again for each bitmap. Were the
// clip cut for good to one bitmap, a larger one selected later would stay clipped to the smaller
// size.
TEST(ClipRegion, StaysWhenAnotherBitmapIsSelected) {
  HDC dc = CreateCompatibleDC(nullptr);
  // The DC still holds its initial 1 x 1 bitmap, on which no pixel of this rectangle lies. The
  // clip must be remembered whole all the same, or the 5 x 5 bitmap below would have nothing to
  // draw on.
  IntersectClipRect(dc, 1, 1, 3, 3);
  HBITMAP a = CreateCompatibleBitmap(nullptr, 5, 5);
  HBITMAP b = CreateCompatibleBitmap(nullptr, 2, 2);
  HGDIOBJ old = SelectObject(dc, a);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 3);
  SelectObject(dc, b);
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 2);  // the smaller bitmap cuts it
  // (1, 1)-(3, 3) cut to the 2 x 2 bitmap leaves the single pixel (1, 1), so the write at (2, 2)
  // is refused and the next one succeeds.
  EXPECT_EQ(SetPixel(dc, 2, 2, kRed), CLR_INVALID);
  EXPECT_EQ(SetPixel(dc, 1, 1, kRed), kRed);
  SelectObject(dc, old);
  DeleteObject(a);
  DeleteObject(b);
  DeleteDC(dc);
}

// ---------------------------------------------------------------------------
// Objects and handles

TEST(Selection, ObjectsInUseCannotBeDeleted) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(nullptr, 4, 4);
  HPEN pen = CreatePen(PS_SOLID, 2, kRed);
  HBRUSH brush = CreateSolidBrush(kRed);
  // The previous objects are kept because selecting them again is what releases the new ones
  // further down.
  HGDIOBJ oldBmp = SelectObject(dc, bmp);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  // The initial bitmap is checked by kind alone, while the initial pen and brush are stock objects
  // and can be compared by handle.
  EXPECT_EQ(GetObjectType(oldBmp), OBJ_BITMAP);
  EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
  EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bmp);
  for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{bmp, pen, brush}) EXPECT_FALSE(DeleteObject(o));
  // Still alive and usable after the refusal.
  RECT r = {0, 0, 1, 1};
  EXPECT_NE(FillRect(dc, &r, brush), 0);
  EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
  // A bitmap lives in one DC at a time.
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, bmp), nullptr);
  EXPECT_EQ(SelectObject(dc, bmp), bmp);  // already there: itself
  // A DC is not something to select or delete as an object.
  EXPECT_EQ(SelectObject(dc, other), nullptr);
  EXPECT_FALSE(DeleteObject(other));
  // Putting the old objects back ends the use of the three. The same DeleteObject calls that were
  // refused above must now succeed, which shows that the refusals came from the selection alone.
  SelectObject(dc, oldBmp);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{bmp, pen, brush}) EXPECT_TRUE(DeleteObject(o));
  DeleteDC(other);
  DeleteDC(dc);
}

// Deletes the DC with its bitmap and pen still selected. The deletion has to release them;
// otherwise they would count as in use by a DC that is gone and could not be deleted any more.
TEST(Selection, DeleteDcGivesItsObjectsBack) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(nullptr, 2, 2);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(dc, bmp);
  SelectObject(dc, pen);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(bmp));
  EXPECT_TRUE(DeleteObject(pen));
}

// DeleteObject reports success on a stock object but leaves it alive, so code that deletes
// whatever it was given does no harm to the brush shared by the whole process.
TEST(Selection, StockObjectsSurviveDeletion) {
  HGDIOBJ white = GetStockObject(WHITE_BRUSH);
  EXPECT_TRUE(DeleteObject(white));
  EXPECT_EQ(GetObjectType(white), OBJ_BRUSH);
  Dib d(1, 1, 24);
  RECT r = {0, 0, 1, 1};
  EXPECT_NE(FillRect(d.dc(), &r, static_cast<HBRUSH>(white)), 0);
  EXPECT_EQ(d.Color(0, 0), kWhite);
  EXPECT_EQ(GetStockObject(-1), nullptr);
  // 9 falls in the gap between NULL_PEN (8) and OEM_FIXED_FONT (10), so checking the ends of the
  // range would not be enough to refuse it.
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(1000), nullptr);
}

// Handles of deleted objects, of the wrong kind and made-up values are refused
// by every call, which does nothing else.
TEST(Handles, StaleForeignAndWrongKindHandlesFailCleanly) {
  Dib d(4, 4, 24);
  d.Fill(kWhite);
  HDC deadDc = CreateCompatibleDC(nullptr);
  DeleteDC(deadDc);
  HBRUSH deadBrush = CreateSolidBrush(kRed);
  DeleteObject(deadBrush);
  HPEN deadPen = CreatePen(PS_SOLID, 1, kRed);
  DeleteObject(deadPen);
  HBITMAP deadBitmap = CreateCompatibleBitmap(nullptr, 2, 2);
  DeleteObject(deadBitmap);
  HRGN deadRegion = CreateRectRgn(0, 0, 1, 1);
  DeleteObject(deadRegion);
  // A new object may take the old slot: the stale handle must still fail.
  HBRUSH fresh = CreateSolidBrush(kBlack);
  // The address of a local variable is a plausible pointer value that no create call returned. It
  // must be recognised as foreign without being used as an object.
  int local = 0;
  HDC fakeDc = reinterpret_cast<HDC>(&local);
  HDC wrongKindDc = reinterpret_cast<HDC>(fresh);
  HBRUSH wrongKindBrush = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_PEN));
  RECT r = {0, 0, 4, 4};
  // Counted after all the setup, so the comparison at the end measures the refused calls alone:
  // neither a leaked object nor one deleted by mistake would go unnoticed.
  size_t before = gdi::LiveObjectCount();

  for (HDC bad : {static_cast<HDC>(nullptr), deadDc, fakeDc, wrongKindDc}) {
    SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(bad));
    EXPECT_EQ(FillRect(bad, &r, fresh), 0);
    EXPECT_FALSE(PatBlt(bad, 0, 0, 1, 1, DSTINVERT));
    EXPECT_FALSE(BitBlt(bad, 0, 0, 1, 1, d.dc(), 0, 0, SRCCOPY));
    // The bad handle is tried as source as well as destination, because a valid destination must
    // not be enough to let the copy start.
    EXPECT_FALSE(BitBlt(d.dc(), 0, 0, 1, 1, bad, 0, 0, SRCCOPY));
    EXPECT_FALSE(StretchBlt(d.dc(), 0, 0, 2, 2, bad, 0, 0, 1, 1, SRCCOPY));
    EXPECT_EQ(SetPixel(bad, 0, 0, kRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(bad, 0, 0), CLR_INVALID);
    EXPECT_EQ(SelectObject(bad, fresh), nullptr);
    EXPECT_EQ(GetDeviceCaps(bad, BITSPIXEL), 0);
    EXPECT_EQ(GetClipRgn(bad, reinterpret_cast<HRGN>(fresh)), -1);
    EXPECT_EQ(SelectClipRgn(bad, nullptr), ERROR);
    EXPECT_FALSE(DrawFocusRect(bad, &r));
    EXPECT_FALSE(InvertRect(bad, &r));
    EXPECT_FALSE(LineTo(bad, 1, 1));
    EXPECT_FALSE(MoveToEx(bad, 1, 1, nullptr));
    EXPECT_EQ(SetTextColor(bad, kRed), CLR_INVALID);
    EXPECT_EQ(SetBkMode(bad, OPAQUE), 0);
    // In the wrong-kind round this handle is the live brush. Deleting it here would lower the
    // object count checked after the loops.
    EXPECT_FALSE(DeleteDC(bad));
    if (bad) {  // null asks for the display, which is fine
      EXPECT_EQ(CreateCompatibleDC(bad), nullptr);
      EXPECT_EQ(CreateCompatibleBitmap(bad, 2, 2), nullptr);
    }
  }
  for (HBRUSH bad : {deadBrush, wrongKindBrush, static_cast<HBRUSH>(nullptr)})
    EXPECT_EQ(FillRect(d.dc(), &r, bad), 0);
  for (HGDIOBJ bad : std::initializer_list<HGDIOBJ>{deadBrush, deadPen, deadBitmap, deadRegion,
                                                    &local, nullptr, INVALID_HANDLE_VALUE}) {
    EXPECT_EQ(SelectObject(d.dc(), bad), nullptr);
    EXPECT_FALSE(DeleteObject(bad));
    EXPECT_EQ(GetObjectW(bad, 0, nullptr), 0);
    EXPECT_EQ(GetObjectType(bad), 0u);
  }
  EXPECT_EQ(gdi::LiveObjectCount(), before);
  // Several refused calls had the valid DC as destination, so the bitmap must still be white
  // everywhere.
  EXPECT_EQ(d.Mask(kWhite), Picture({"####", "####", "####", "####"}));
  DeleteObject(fresh);
}

TEST(Handles, CreatingAndDeletingLeavesNoObjectBehind) {
  { Dib warm(1, 1, 24); }  // stock objects exist from here on
  size_t before = gdi::LiveObjectCount();
  for (int i = 0; i < 50; ++i) {
    Dib d(3, 3, 8);
    HRGN r = CreateRectRgn(0, 0, 2, 2);
    SelectClipRgn(d.dc(), r);
    HPEN p = CreatePen(PS_DASH, 1, kRed);
    // The pen is taken out again before it is deleted. If it stayed selected, the deletion would
    // be refused while the DC uses it, so each round pairs selecting with putting back.
    HGDIOBJ old = SelectObject(d.dc(), p);
    SelectObject(d.dc(), old);
    DeleteObject(p);
    DeleteObject(r);
  }
  EXPECT_EQ(gdi::LiveObjectCount(), before);
}

TEST(Pens, RefusedArguments) {
  EXPECT_EQ(CreatePen(PS_SOLID, -1, 0), nullptr);
  EXPECT_EQ(CreatePen(9, 1, 0), nullptr);
  EXPECT_EQ(CreatePen(PS_SOLID, 1, CLR_INVALID), nullptr);
  EXPECT_EQ(CreatePenIndirect(nullptr), nullptr);
  LOGBRUSH hatch = {7, 0, 0};
  EXPECT_EQ(CreateBrushIndirect(&hatch), nullptr);
  LOGBRUSH hollow = {BS_NULL, 0, 0};
  // A hollow brush is answered with the stock handle and not with a new object, so it adds nothing
  // to the live objects, and deleting it leaves the stock brush in place.
  EXPECT_EQ(CreateBrushIndirect(&hollow), GetStockObject(NULL_BRUSH));
}

// ---------------------------------------------------------------------------
// Capabilities and the DC's own state

TEST(DeviceCaps, MemoryDcsReportTheDeviceTheyAreCompatibleWith) {
  HDC mem = CreateCompatibleDC(nullptr);
  // Depth, size and resolution depend on the machine the test runs on, so the expected values come
  // from the display's own description instead of constants.
  const gdi::DeviceCaps& display = gdi::DisplayCaps();
  // The DC still holds its 1 x 1 bitmap. The answers describe the device it is compatible with,
  // not the bitmap selected into it.
  EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), display.bitsPixel);
  EXPECT_EQ(GetDeviceCaps(mem, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(mem, HORZRES), display.width);
  EXPECT_EQ(GetDeviceCaps(mem, VERTRES), display.height);
  EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSX), display.dpiX);
  EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSY), display.dpiY);
  EXPECT_EQ(GetDeviceCaps(mem, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_TRUE(GetDeviceCaps(mem, RASTERCAPS) & RC_BITBLT);
  EXPECT_TRUE(GetDeviceCaps(mem, RASTERCAPS) & RC_STRETCHBLT);
  EXPECT_TRUE(GetDeviceCaps(mem, CLIPCAPS) & CP_REGION);
  EXPECT_EQ(GetDeviceCaps(mem, NUMCOLORS), -1);
  EXPECT_EQ(GetDeviceCaps(mem, PHYSICALWIDTH), 0);
  EXPECT_EQ(GetDeviceCaps(mem, 12345), 0);

  HDC printer = gdi::CreatePrinterDC(2480, 3508, 300);
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(printer, HORZRES), 2480);
  EXPECT_EQ(GetDeviceCaps(printer, VERTRES), 3508);
  EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 300);
  // 2480 pixels at 300 dpi are 2480 x 25.4 / 300 = 209.97 mm. The fraction is dropped, not rounded
  // to 210.
  EXPECT_EQ(GetDeviceCaps(printer, HORZSIZE), 209);  // A4 width in mm
  EXPECT_EQ(GetDeviceCaps(printer, PHYSICALWIDTH), 2480);
  // Compatibility carries over from the DC passed in: a memory DC made from a printer DC reports
  // printer technology, where one made from null reports the display.
  HDC printerMem = CreateCompatibleDC(printer);
  EXPECT_EQ(GetDeviceCaps(printerMem, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetObjectType(printer), OBJ_DC);
  DeleteDC(printerMem);
  EXPECT_TRUE(DeleteDC(printer));
  DeleteDC(mem);
}

// The first call of each setter also checks the default of a new DC, because its answer is the
// value from before. Setting anything earlier in the test would change those expectations.
TEST(DcState, SettersAnswerThePreviousValue) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SetTextColor(dc, kRed), kBlack);
  EXPECT_EQ(GetTextColor(dc), kRed);
  EXPECT_EQ(SetBkColor(dc, kBlack), kWhite);
  EXPECT_EQ(GetBkColor(dc), kBlack);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  // An unknown mode is refused with 0 and must leave the mode alone, as the getter on the next
  // line confirms. The raster operation 0 below is treated alike: the valid call after it still
  // answers R2_COPYPEN.
  EXPECT_EQ(SetBkMode(dc, 7), 0);
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(SetROP2(dc, 0), 0);
  EXPECT_EQ(SetROP2(dc, R2_NOT), R2_COPYPEN);
  EXPECT_EQ(GetROP2(dc), R2_NOT);
  EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  DeleteDC(dc);
}

// ---------------------------------------------------------------------------
// Window and printer DCs over surfaces

TEST(DeviceDc, WindowDcDrawsAtItsOriginInsideItsVisibleRegion) {
  gdi::Surface screen;
  ASSERT_TRUE(gdi::AllocateSurface(&screen, 12, 8, 32, 4, false));
  HDC dc = gdi::CreateDeviceDC(gdi::DcType::Display, &screen, gdi::DisplayCaps());
  ASSERT_NE(dc, nullptr);
  // A window whose client area starts at (3, 2) and is 6 x 4; a window in
  // front of it hides its top-right corner.
  gdi::SetDcGeometry(dc, POINT{3, 2}, RECT{0, 0, 6, 4});
  gdi::Region visible, cover;
  // Visible regions are given in DC coordinates, with (0, 0) at the window's client corner. Taking
  // the cover away leaves columns 0-3 of rows 0-1 and columns 0-5 of rows 2-3.
  visible.SetRect(0, 0, 6, 4);
  cover.SetRect(4, 0, 6, 2);
  visible.Combine(visible, cover, RGN_DIFF);
  ASSERT_TRUE(gdi::SetDcVisibleRegion(dc, &visible));
  RECT all = {-10, -10, 100, 100};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  std::string got;
  for (int y = 0; y < 8; ++y) {
    // ReadPixel takes surface coordinates, so the picture shows the window moved by its origin: DC
    // pixel (0, 0) appears in column 3 of row 2. The raw value is compared, so the fourth byte of
    // a filled 32-bit pixel has to be 0.
    for (int x = 0; x < 12; ++x) got += gdi::ReadPixel(screen, x, y) == 0xFFFFFF ? '#' : '.';
    got += '\n';
  }
  EXPECT_EQ(got, Picture({"............", "............", "...####.....", "...####.....",
                          "...######...", "...######...", "............", "............"}));
  EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);       // DC coordinates
  EXPECT_EQ(GetPixel(dc, 5, 0), CLR_INVALID);  // hidden
  // Blits read the surface through the origin too; the hidden corner shows
  // what the surface holds there (here still black).
  Dib copy(6, -4, 24);
  BitBlt(copy.dc(), 0, 0, 6, 4, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(copy.Mask(kWhite), Picture({"####..", "####..", "######", "######"}));
  // An application clip narrows the visible region further.
  IntersectClipRect(dc, 0, 3, 2, 4);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.top, 3);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), gdi::DisplayCaps().bitsPixel);
  EXPECT_EQ(GetObjectType(dc), OBJ_DC);
  EXPECT_FALSE(DeleteDC(dc));  // given back through the windowing layer
  // Bitmaps can be selected into memory DCs alone. This DC draws on the surface it was created
  // with, so the selection is refused.
  EXPECT_EQ(SelectObject(dc, CreateCompatibleBitmap(nullptr, 1, 1)), nullptr);
  // The DC was created over this surface, so it is destroyed before the surface is freed. Its
  // handle is stale from here on and the read after it must fail.
  gdi::DestroyDeviceDC(dc);
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
  gdi::FreeSurface(&screen);
}

// Calls that merely draw report success although nothing is visible, so callers need no special
// case for such a DC. Calls that have to deliver or move pixels report failure: the two pixel
// functions, and blits with this DC on either side.
TEST(DeviceDc, ADcWithoutSurfaceDrawsNothingAndDoesNotFail) {
  HDC dc = gdi::CreateDeviceDC(gdi::DcType::Display, nullptr, gdi::DisplayCaps());
  ASSERT_NE(dc, nullptr);
  RECT r = {0, 0, 5, 5};
  EXPECT_NE(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_TRUE(PatBlt(dc, 0, 0, 5, 5, DSTINVERT));
  EXPECT_TRUE(DrawFocusRect(dc, &r));
  EXPECT_TRUE(LineTo(dc, 5, 5));
  EXPECT_EQ(SetPixel(dc, 0, 0, kRed), CLR_INVALID);
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
  Dib d(2, 2, 24);
  EXPECT_FALSE(BitBlt(d.dc(), 0, 0, 2, 2, dc, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(dc, 0, 0, 2, 2, d.dc(), 0, 0, SRCCOPY));
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
  gdi::DestroyDeviceDC(dc);
}

TEST(DeviceDc, PrinterPageStartsWhite) {
  HDC printer = gdi::CreatePrinterDC(20, 10, 300);
  ASSERT_NE(printer, nullptr);
  // (19, 9) is the last pixel of a 20 x 10 page and x = 20 is the first one beyond it.
  EXPECT_EQ(GetPixel(printer, 19, 9), kWhite);
  EXPECT_EQ(GetPixel(printer, 20, 9), CLR_INVALID);
  SetPixel(printer, 1, 1, kRed);
  // The drawing went through the DC and is read back from the page's surface, which shows that
  // both are the same pixels. The raw value depends on the surface's layout, so it is turned into
  // a colour before comparing.
  gdi::Surface* page = gdi::PrinterPage(printer);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(gdi::PixelToColor(*page, gdi::ReadPixel(*page, 1, 1)), kRed);
  EXPECT_EQ(gdi::CreatePrinterDC(0, 10, 300), nullptr);
  // 100000 x 100000 pixels are ten thousand million, more than 32 bits can count. The size has to
  // be refused, not wrapped round to a small page.
  EXPECT_EQ(gdi::CreatePrinterDC(100000, 100000, 300), nullptr);
  EXPECT_TRUE(DeleteDC(printer));
}

TEST(FontPrimitives, BlendMaskMixesCoverageAndHonoursTheClip) {
  Dib d(4, -2, 24);
  d.Fill(kWhite);
  const std::uint8_t mask[] = {0, 255, 128, 255, 255, 255, 255, 255};
  IntersectClipRect(d.dc(), 0, 0, 3, 2);
  // The font primitives take the DC object itself, not its handle, so the handle is resolved
  // first.
  auto* dc = gdi::LookupAs<gdi::DcObject>(d.dc());
  ASSERT_TRUE(gdi::BlendMask(dc, 0, 0, mask, 4, 2, 4, kBlack));
  EXPECT_EQ(d.Color(0, 0), kWhite);
  EXPECT_EQ(d.Color(1, 0), kBlack);
  // Coverage 128 of black over white is (255 x 127 + 0 x 128 + 127) / 255 = 127. Adding 127 before
  // dividing rounds to the nearest value.
  EXPECT_EQ(d.Color(2, 0), RGB(127, 127, 127));
  EXPECT_EQ(d.Color(3, 0), kWhite);  // clipped
  EXPECT_EQ(d.Color(3, 1), kWhite);
  ASSERT_TRUE(gdi::FillSolid(dc, RECT{0, 1, 10, 2}, kRed));
  EXPECT_EQ(d.Mask(kRed), Picture({"....", "###."}));
}

// Runs of full coverage are stored whole on 8-bit surfaces: runs of 1 to 8,
// 17, 21 and 40 pixels, between zeros and partial values, over the
// edges of the surface and of a clip with a hole, on grey 8, 24 and 32
// bits, against the same blend written pixel by pixel with SetPixel.
TEST(FontPrimitives, BlendMaskRunsEqualPixelByPixel) {
  constexpr int kW = 40, kH = 6;
  std::vector<std::uint8_t> mask(kW * kH, 0);
  for (int x = 0; x < kW; ++x) mask[x] = 255;  // a whole row
  // The runs start at 0, 2, 5, 9, 14, 20, 27 and 35, each one pixel longer than the last with a
  // single zero between. The one starting at 35 would need 8 pixels and is cut to 5 by the end of
  // the row.
  for (int x = 0, run = 1; x < kW; x += run + 1, ++run)
    for (int i = x; i < std::min(kW, x + run); ++i) mask[kW + i] = 255;  // runs 1, 2, 3 ...
  // Single full values every fifth pixel among changing partial ones; x * 13 wraps at 256, so x =
  // 20 gives 4. Row 3 is not written and stays empty.
  for (int x = 0; x < kW; ++x) mask[2 * kW + x] = x % 5 == 4 ? 255 : static_cast<std::uint8_t>(x * 13);
  // A partial value every ninth pixel leaves runs of exactly 8 full ones in between.
  for (int x = 0; x < kW; ++x) mask[4 * kW + x] = x % 9 == 0 ? 128 : 255;
  // Zeros at 17 and 18 split the row into a run of 17 and one of 21.
  for (int x = 0; x < kW; ++x) mask[5 * kW + x] = x < 17 || x > 18 ? 255 : 0;
  for (const int bpp : {8, 24, 32}) {
    for (const COLORREF ink : {kWhite, RGB(200, 30, 110)}) {
      if (bpp == 8 && ink != kWhite) continue;  // a grey palette has no such colour
      SCOPED_TRACE(testing::Message() << bpp << " bits, ink " << ink);
      Dib ours(48, -12, bpp), theirs(48, -12, bpp);
      ASSERT_TRUE(ours.Valid() && theirs.Valid());
      for (Dib* d : {&ours, &theirs})
        for (int y = 0; y < 12; ++y)
          for (int x = 0; x < 48; ++x) {
            // Greys with equal channels, so that an 8-bit surface can hold each of them exactly
            // and both bitmaps start out the same.
            const int v = (x * 29 + y * 7) % 256;
            SetPixel(d->dc(), x, y, RGB(v, v, v));
          }
      HRGN clip = CreateRectRgn(1, 0, 44, 11);
      // The hole splits rows 3 and 4 into two pieces. The outer clip already drops column 0,
      // columns 44 to 47 and row 11, so runs are cut by the clip as well as by the surface.
      HRGN hole = CreateRectRgn(10, 3, 21, 5);
      CombineRgn(clip, clip, hole, RGN_DIFF);
      SelectClipRgn(ours.dc(), clip);
      SelectClipRgn(theirs.dc(), clip);
      auto* dc = gdi::LookupAs<gdi::DcObject>(ours.dc());
      // The first place hangs over the top-left corner, the second crosses the hole and the clip's
      // right side, the third runs past the right and bottom edges. The pictures are not reset in
      // between, so each blend works on the result of the one before, on both surfaces alike.
      for (const POINT at : {POINT{-3, -1}, POINT{6, 2}, POINT{20, 7}}) {
        ASSERT_TRUE(gdi::BlendMask(dc, at.x, at.y, mask.data(), kW, kH, kW, ink));
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) {
            const int a = mask[y * kW + x];
            if (a == 0) continue;
            const COLORREF d = GetPixel(theirs.dc(), at.x + x, at.y + y);
            if (d == CLR_INVALID) continue;  // outside the surface or the clip
            const auto mix = [a](int under, int over) {
              // Rounds to the nearest value: ink 30 over 0 at coverage 13 gives (390 + 127) / 255
              // = 2, where plain truncation would give 1.
              return static_cast<BYTE>((under * (255 - a) + over * a + 127) / 255);
            };
            SetPixel(theirs.dc(), at.x + x, at.y + y,
                     a == 255 ? ink
                              : RGB(mix(GetRValue(d), GetRValue(ink)),
                                    mix(GetGValue(d), GetGValue(ink)),
                                    mix(GetBValue(d), GetBValue(ink))));
          }
        // Compares whole rows, including a 32-bit pixel's fourth byte, so BlendMask has to leave
        // there what SetPixel leaves.
        EXPECT_EQ(std::memcmp(ours.bits(), theirs.bits(), ours.Stride() * 12), 0)
            << "at " << at.x << ", " << at.y;
      }
      DeleteObject(hole);
      DeleteObject(clip);
    }
  }
}

// A scene with every kind of output, written as a picture to look at.
TEST(Picture, SceneOfEveryOutput) {
  Dib d(64, 48, 24);
  d.Fill(RGB(250, 250, 240));
  HRGN a = CreateRectRgn(4, 4, 60, 44);
  HRGN hole = CreateRectRgn(24, 14, 40, 34);
  CombineRgn(a, a, hole, RGN_DIFF);
  SelectClipRgn(d.dc(), a);
  HBRUSH blue = CreateSolidBrush(RGB(40, 80, 200));
  RECT r = {0, 0, 64, 20};
  FillRect(d.dc(), &r, blue);
  SelectClipRgn(d.dc(), nullptr);
  Dib grey(16, -16, 8);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      grey.bits()[y * grey.Stride() + x] = static_cast<std::uint8_t>(x * 16);
  BitBlt(d.dc(), 44, 28, 16, 16, grey.dc(), 0, 0, SRCCOPY);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(200, 30, 30));
  HGDIOBJ old = SelectObject(d.dc(), pen);
  POINT zig[] = {{6, 40}, {16, 24}, {26, 40}, {36, 24}};
  Polyline(d.dc(), zig, 4);
  // This call answers `pen`, which is not kept. `old` still holds the DC's first pen, and `pen` is
  // free to be deleted from here on.
  SelectObject(d.dc(), GetStockObject(BLACK_PEN));
  POINT thin[] = {{2, 46}, {62, 2}};
  Polyline(d.dc(), thin, 2);
  RECT focus = {22, 12, 42, 36};
  DrawFocusRect(d.dc(), &focus);
  SelectObject(d.dc(), old);
  d.SavePng("gdi_scene");
  // Three samples taken away from the lines and the focus frame: the clipped fill, the background
  // left in the hole, and the ramp, whose column 15 holds 15 x 16 = 240.
  EXPECT_EQ(d.Color(10, 10), RGB(40, 80, 200));
  EXPECT_EQ(d.Color(30, 18), RGB(250, 250, 240));  // the hole
  EXPECT_EQ(d.Color(44 + 15, 28 + 3), RGB(240, 240, 240));
  DeleteObject(pen);
  DeleteObject(blue);
  DeleteObject(a);
  DeleteObject(hole);
}

}  // namespace
