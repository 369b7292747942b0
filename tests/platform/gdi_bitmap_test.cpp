// Bitmaps and DIB sections: the memory layout read back byte by byte, refused
// sizes, object descriptions, compatible formats and colour tables.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/gdi_internal.h"
#include "tests/platform/gdi_test_util.h"

namespace {

using gditest::Dib;
using gditest::MakeInfo;

struct LayoutCase {
  int bpp;
  int width;
  int height;  // sign as in the header
  int stride;
};

// SetPixel at known places, then the bytes: row order by the height's sign,
// rows padded to 4 bytes, 24-bit pixels blue-green-red, padding untouched.
TEST(DibSection, LayoutFollowsTheHeader) {
  const LayoutCase cases[] = {
      {24, 5, -3, 16}, {24, 5, 3, 16}, {24, 4, -2, 12}, {32, 3, -2, 12}, {32, 3, 2, 12},
      {8, 5, -3, 8},   {8, 5, 3, 8},   {8, 8, -1, 8},   {4, 5, -2, 4},   {4, 9, 2, 8},
      {1, 10, -2, 4},  {1, 33, 3, 8},  {16, 3, -2, 8},  {16, 2, 2, 4},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bpp " << c.width << "x" << c.height);
    std::vector<COLORREF> palette;
    if (c.bpp <= 8) palette = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(200, 10, 20), RGB(1, 2, 250)};
    Dib d(c.width, c.height, c.bpp, palette);
    ASSERT_TRUE(d.Valid());
    EXPECT_EQ(d.Stride(), c.stride);
    const int rows = c.height < 0 ? -c.height : c.height;
    for (int i = 0; i < c.stride * rows; ++i) ASSERT_EQ(d.bits()[i], 0) << "pixels start at 0";

    const int lastX = c.width - 1, lastY = rows - 1;
    COLORREF a = c.bpp == 1 ? RGB(255, 255, 255) : RGB(200, 10, 20);
    COLORREF b = c.bpp == 1 ? RGB(255, 255, 255) : RGB(1, 2, 250);
    if (c.bpp == 16) {
      a = RGB(206, 8, 16);  // values that five bits per channel keep
      b = RGB(8, 16, 255);
    }
    EXPECT_EQ(SetPixel(d.dc(), 0, 0, a), a);
    EXPECT_EQ(SetPixel(d.dc(), lastX, lastY, b), b);

    // Where the bytes must be, computed from the header alone.
    const int topRow = c.height < 0 ? 0 : rows - 1;
    const int bottomRow = c.height < 0 ? rows - 1 : 0;
    const std::uint8_t* top = d.bits() + c.stride * topRow;
    const std::uint8_t* bottom = d.bits() + c.stride * bottomRow;
    switch (c.bpp) {
      case 24:
        EXPECT_EQ(top[0], 20);   // blue
        EXPECT_EQ(top[1], 10);   // green
        EXPECT_EQ(top[2], 200);  // red
        EXPECT_EQ(bottom[3 * lastX + 0], 250);
        EXPECT_EQ(bottom[3 * lastX + 2], 1);
        break;
      case 32:
        EXPECT_EQ(top[0], 20);
        EXPECT_EQ(top[2], 200);
        EXPECT_EQ(top[3], 0);
        EXPECT_EQ(bottom[4 * lastX + 0], 250);
        break;
      case 16:
        EXPECT_EQ(top[0] | (top[1] << 8), (25 << 10) | (1 << 5) | 2);
        EXPECT_EQ(bottom[2 * lastX] | (bottom[2 * lastX + 1] << 8), (1 << 10) | (2 << 5) | 31);
        break;
      case 8:
        EXPECT_EQ(top[0], 2);
        EXPECT_EQ(bottom[lastX], 3);
        break;
      case 4:
        EXPECT_EQ(top[0] >> 4, 2);
        EXPECT_EQ((lastX % 2) ? bottom[lastX / 2] & 0xF : bottom[lastX / 2] >> 4, 3);
        break;
      case 1:
        EXPECT_EQ(top[0], 0x80);
        EXPECT_EQ((bottom[lastX / 8] >> (7 - lastX % 8)) & 1, 1);
        break;
    }
    // A fill of the whole picture leaves the row padding alone.
    d.Fill(c.bpp == 1 ? RGB(255, 255, 255) : RGB(200, 10, 20));
    const int usedBytes = (c.width * c.bpp + 7) / 8;
    for (int y = 0; y < rows; ++y)
      for (int i = usedBytes; i < c.stride; ++i)
        ASSERT_EQ(d.bits()[y * c.stride + i], 0) << "padding of row " << y;
  }
}

TEST(DibSection, BytesWrittenDirectlyAreWhatGetPixelReads) {
  Dib d(3, 2, 24);  // bottom-up
  ASSERT_TRUE(d.Valid());
  std::uint8_t* bottomRowInMemory = d.bits();  // picture row 1
  bottomRowInMemory[3] = 0x11;                 // blue of (1, 1)
  bottomRowInMemory[4] = 0x22;
  bottomRowInMemory[5] = 0x33;
  EXPECT_EQ(GetPixel(d.dc(), 1, 1), RGB(0x33, 0x22, 0x11));
  EXPECT_EQ(GetPixel(d.dc(), 1, 0), RGB(0, 0, 0));
}

TEST(DibSection, EightBitUsesItsColourTable) {
  Dib d(4, -1, 8, {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255), RGB(250, 250, 250)});
  // Not in the table: the nearest entry is stored and answered.
  EXPECT_EQ(SetPixel(d.dc(), 0, 0, RGB(240, 20, 10)), RGB(255, 0, 0));
  EXPECT_EQ(d.bits()[0], 1);
  EXPECT_EQ(SetPixel(d.dc(), 1, 0, RGB(255, 255, 255)), RGB(250, 250, 250));
  EXPECT_EQ(d.bits()[1], 3);
  RGBQUAD table[8] = {};
  EXPECT_EQ(GetDIBColorTable(d.dc(), 1, 8, table), 8u);
  EXPECT_EQ(table[0].rgbRed, 255);
  EXPECT_EQ(GetDIBColorTable(d.dc(), 250, 8, table), 6u);  // 256 entries in all
  EXPECT_EQ(GetDIBColorTable(d.dc(), 256, 1, table), 0u);
  RGBQUAD green = {0, 255, 0, 0};
  EXPECT_EQ(SetDIBColorTable(d.dc(), 1, 1, &green), 1u);
  EXPECT_EQ(GetPixel(d.dc(), 0, 0), RGB(0, 255, 0));  // same index, new colour
  Dib rgb(2, 2, 24);
  EXPECT_EQ(GetDIBColorTable(rgb.dc(), 0, 1, table), 0u);
}

TEST(DibSection, BitsStayValidWhileTheSectionLivesAcrossSelections) {
  auto info = MakeInfo(2, -2, 24);
  std::uint8_t* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                               reinterpret_cast<void**>(&bits), nullptr, 0);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(bits, nullptr);
  for (int round = 0; round < 3; ++round) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    SetPixel(dc, round % 2, 1, RGB(round + 1, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  bits[0] = 7;
  DIBSECTION ds = {};
  EXPECT_EQ(GetObjectW(b, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(bits[8 + 2], 3);  // red of (0, 1) from the last round (stride 8)
  EXPECT_TRUE(DeleteObject(b));
}

// Sections of a megabyte and more are mapped apart, on 2 MB boundaries (for
// huge pages); small ones come from the heap. Every size starts cleared, takes
// its last byte and reads back what is drawn at its corners.
TEST(DibSection, LargeSectionsAreClearedAlignedAndWhole) {
  const struct {
    int width, height;
    bool aligned;
  } cases[] = {
      {100, 100, false},   // 30 KB
      {612, 792, true},    // a page at 72 dpi, 1.4 MB: one huge page
      {1275, 1650, true},  // 150 dpi, 6.3 MB: three huge pages and small ones
  };
  constexpr std::uintptr_t kTwoMegabytes = std::uintptr_t{2} << 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    Dib d(c.width, -c.height, 24);
    ASSERT_NE(d.bits(), nullptr);
    const std::size_t bytes = std::size_t(d.Stride()) * std::size_t(c.height);
    if (c.aligned) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(d.bits()) % kTwoMegabytes, 0u);
    }
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < bytes; i += 4093) nonzero += d.bits()[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    EXPECT_EQ(d.bits()[bytes - 1], 0);
    d.bits()[bytes - 1] = 0x5A;
    SetPixel(d.dc(), 0, 0, RGB(1, 2, 3));
    SetPixel(d.dc(), c.width - 1, c.height - 1, RGB(4, 5, 6));
    EXPECT_EQ(GetPixel(d.dc(), 0, 0), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(d.dc(), c.width - 1, c.height - 1), RGB(4, 5, 6));
  }
}

struct RefusedCase {
  const char* name;
  LONG width, height;
  WORD planes, bpp;
  DWORD compression;
  DWORD headerSize;
  UINT usage;
};

TEST(DibSection, RefusedRequestsAnswerNullAndClearTheBits) {
  const RefusedCase cases[] = {
      {"zero width", 0, 4, 1, 24, BI_RGB, 40, DIB_RGB_COLORS},
      {"zero height", 4, 0, 1, 24, BI_RGB, 40, DIB_RGB_COLORS},
      {"negative width", -4, 4, 1, 24, BI_RGB, 40, DIB_RGB_COLORS},
      {"huge product", 60000, 60000, 1, 32, BI_RGB, 40, DIB_RGB_COLORS},
      {"huge width", INT_MAX, 1, 1, 24, BI_RGB, 40, DIB_RGB_COLORS},
      {"most negative height", 4, INT_MIN, 1, 24, BI_RGB, 40, DIB_RGB_COLORS},
      {"huge negative height", 1, -INT_MAX, 1, 8, BI_RGB, 40, DIB_RGB_COLORS},
      {"odd depth", 4, 4, 1, 7, BI_RGB, 40, DIB_RGB_COLORS},
      {"two planes", 4, 4, 2, 24, BI_RGB, 40, DIB_RGB_COLORS},
      {"compressed", 4, 4, 1, 8, 1, 40, DIB_RGB_COLORS},
      {"short header", 4, 4, 1, 24, BI_RGB, 12, DIB_RGB_COLORS},
      {"palette indexes", 4, 4, 1, 8, BI_RGB, 40, DIB_PAL_COLORS},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    gditest::BitmapInfo256 info = {};
    info.h.biSize = c.headerSize;
    info.h.biWidth = c.width;
    info.h.biHeight = c.height;
    info.h.biPlanes = c.planes;
    info.h.biBitCount = c.bpp;
    info.h.biCompression = c.compression;
    void* bits = &info;  // must be cleared
    size_t before = gdi::LiveObjectCount();
    EXPECT_EQ(
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), c.usage, &bits, nullptr, 0),
        nullptr);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(gdi::LiveObjectCount(), before);
  }
  void* bits = nullptr;
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  auto info = MakeInfo(2, 2, 24);
  int fakeSection = 0;
  EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                             &fakeSection, 0),
            nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ(CreateDIBSection(reinterpret_cast<HDC>(pen), reinterpret_cast<BITMAPINFO*>(&info),
                             DIB_RGB_COLORS, &bits, nullptr, 0),
            nullptr);
  DeleteObject(pen);
}

TEST(Bitmap, AbsurdSizesAnswerNull) {
  struct {
    int w, h;
  } sizes[] = {{0, 10},    {10, 0},    {-1, 10},       {10, -5},    {INT_MAX, INT_MAX},
               {70000, 1}, {1, 70000}, {40000, 40000}, {INT_MIN, 2}};
  HDC dc = CreateCompatibleDC(nullptr);
  size_t before = gdi::LiveObjectCount();
  for (auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    EXPECT_EQ(CreateCompatibleBitmap(dc, s.w, s.h), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, s.w, s.h), nullptr);
    EXPECT_EQ(CreateBitmap(s.w, s.h, 1, 32, nullptr), nullptr);
  }
  EXPECT_EQ(CreateBitmap(4, 4, 2, 8, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(4, 4, 1, 12, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(4, 4, 1, 0xFFFFFFFF, nullptr), nullptr);
  EXPECT_EQ(gdi::LiveObjectCount(), before);
  DeleteDC(dc);
}

TEST(Bitmap, CompatibleBitmapsTakeTheFormatOfTheDc) {
  BITMAP bm = {};
  // Null: the display.
  HBITMAP screen = CreateCompatibleBitmap(nullptr, 10, 10);
  ASSERT_EQ(GetObjectW(screen, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, gdi::DisplayCaps().bitsPixel);
  EXPECT_EQ(bm.bmWidth, 10);
  EXPECT_EQ(bm.bmBits, nullptr);  // device bitmaps give no pixel access
  // A fresh memory DC holds its 1 x 1 monochrome bitmap.
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);
  GetObjectW(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // A memory DC holding an 8-bit section: 8 bits with the same colours.
  Dib d(4, 4, 8, {RGB(0, 0, 0), RGB(10, 200, 30)});
  HBITMAP eight = CreateCompatibleBitmap(d.dc(), 4, 4);
  GetObjectW(eight, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 8);
  HGDIOBJ old = SelectObject(mem, eight);
  EXPECT_EQ(SetPixel(mem, 0, 0, RGB(12, 190, 40)), RGB(10, 200, 30));
  SelectObject(mem, old);
  // Drawing on a compatible display bitmap keeps colours exactly.
  old = SelectObject(mem, screen);
  EXPECT_EQ(GetPixel(mem, 3, 3), RGB(0, 0, 0));  // starts black
  EXPECT_EQ(SetPixel(mem, 3, 3, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(mem, 3, 3), RGB(1, 2, 3));
  SelectObject(mem, old);
  for (HBITMAP b : {screen, mono, eight}) EXPECT_TRUE(DeleteObject(b));
  DeleteDC(mem);
}

TEST(Bitmap, CreateBitmapTakesRowsPaddedToTwoBytes) {
  const std::uint8_t rows[] = {0xA0, 0x00, 0x50, 0x00};  // 3 x 2, 1 bit
  HBITMAP b = CreateBitmap(3, 2, 1, 1, rows);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteObject(b);
  DeleteDC(dc);
}

TEST(GdiObjects, DescriptionsOfEachKind) {
  auto info = MakeInfo(5, 3, 8);
  HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                 nullptr, nullptr, 0);  // bits pointer not asked for
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(GetObjectW(dib, 0, nullptr), static_cast<int>(sizeof(DIBSECTION)));
  BITMAP bm = {};
  EXPECT_EQ(GetObjectW(dib, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 3);
  EXPECT_EQ(bm.bmWidthBytes, 8);
  EXPECT_EQ(bm.bmPlanes, 1);
  EXPECT_EQ(bm.bmBitsPixel, 8);
  EXPECT_NE(bm.bmBits, nullptr);
  DIBSECTION ds = {};
  EXPECT_EQ(GetObjectW(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBmih.biHeight, 3);
  EXPECT_EQ(ds.dsBmih.biSizeImage, 24u);
  EXPECT_EQ(GetObjectW(dib, 4, &bm), 0);  // too small

  HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
  LOGPEN lp = {};
  EXPECT_EQ(GetObjectW(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  HBRUSH brush = CreateSolidBrush(RGB(9, 8, 7));
  LOGBRUSH lb = {};
  EXPECT_EQ(GetObjectW(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbStyle, BS_SOLID);
  EXPECT_EQ(lb.lbColor, RGB(9, 8, 7));

  HDC dc = CreateCompatibleDC(nullptr);
  HRGN rgn = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(GetObjectType(dib), OBJ_BITMAP);
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
  EXPECT_EQ(GetObjectType(rgn), OBJ_REGION);
  EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
  EXPECT_EQ(GetObjectType(GetStockObject(SYSTEM_FONT)), OBJ_FONT);
  for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{dib, pen, brush, rgn}) DeleteObject(o);
  DeleteDC(dc);
}

}  // namespace
