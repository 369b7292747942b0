// A page drawn onto a device larger than its visible box (a printer's paper)
// shows the box only; inside the box the pixels are those of a render onto a
// device of the box's size, and the device has no clip of the page's left
// afterwards.
#include <gtest/gtest.h>

#include <string>

#include "content/page/page_bitmap.h"
#include "content/page/page_renderer.h"
#include "device/page_gdc.h"
#include "tests/content/content_test_util.h"

using namespace contenttest;

namespace {

// Red over the whole media box, blue on the crop box's left half, a green
// 2 x 2 image across the box's right edge, a black line from outside to
// inside.
std::string Content() {
  std::string image = "q 10 0 0 10 25 20 cm BI /W 2 /H 2 /CS /RGB /BPC 8 ID ";
  for (int i = 0; i < 4; ++i) image += std::string("\x00\xC0\x00", 3);
  image += " EI Q ";
  return "1 0 0 rg 0 0 40 40 re f 0 0 1 rg 10 10 10 20 re f " + image +
         "0 G 2 w 0 20 m 40 20 l S";
}

TEST(PageBoxClip, ALargerDeviceShowsTheBoxOnly) {
  const struct {
    const char* name;
    const char* extra;
  } cases[] = {{"upright", "/CropBox [10 10 30 30]"},
               {"turned", "/CropBox [10 10 30 30] /Rotate 90"},
               {"media box only", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfSpec spec;
    spec.contents = {Content()};
    spec.pageExtra = c.extra;
    MemoryDocument doc(BuildPdf(spec));
    ASSERT_TRUE(doc.Ok());
    PdfPage* page = doc.Page(1);
    ASSERT_NE(page, nullptr);
    Matrix matrix;
    int w = 0, h = 0;
    ASSERT_TRUE(PageDeviceMatrix(*page, 72, &matrix, &w, &h));

    // The box's own size, then a device three times as large.
    Canvas fit(w, h);
    {
      PageGDC device(fit.dc(), Point(w, h));
      RenderPdfPage(*page, &device, &matrix, nullptr);
    }
    Canvas paper(3 * w, 3 * h);
    {
      PageGDC device(paper.dc(), Point(3 * w, 3 * h));
      RenderPdfPage(*page, &device, &matrix, nullptr);
      // No clip of the page's is left on the device.
      HRGN region = CreateRectRgn(0, 0, 0, 0);
      EXPECT_EQ(GetClipRgn(paper.dc(), region), 0);
      DeleteObject(region);
    }
    page->Release();
    int different = 0, ink = 0;
    for (int y = 0; y < 3 * h; ++y)
      for (int x = 0; x < 3 * w; ++x) {
        if (x < w && y < h) {
          different += paper.At(x, y) != fit.At(x, y);
        } else {
          ink += paper.At(x, y) != kWhite;
        }
      }
    EXPECT_EQ(different, 0);
    EXPECT_EQ(ink, 0);
    // The fixture draws inside the box and outside it.
    EXPECT_NE(fit.At(2, h / 2), kWhite);
  }
}

}  // namespace
