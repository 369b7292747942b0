// BMP files and JPEG streams loaded into a picture, compared pixel by pixel
// with an independent decoder (Pillow). The fixtures are made at test time:
// Pillow writes the common BMP depths and the JPEGs, the rest (2- and 4-bit
// palettes, top-down rows, broken headers) are written byte by byte.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device/image_renderer.h"
#include "device/page_gdc.h"
#include "foundation/string_input_stream.h"
#include "tests/device/canvas.h"
#include "tests/support/test_support.h"

namespace {

// Takes the target folder as its argument. Beside each readable picture it writes the expected
// pixels as name.rgb, three bytes per pixel with the top row first, and the width and height as
// text in name.size. The odd sizes force row padding: 37 pixels of 24 bits are 111 bytes in a
// stride of 112, and 9 pixels of 1 bit are 2 bytes in a stride of 4. In rows_cut.bmp the length
// field is rewritten to the cut length, so that the missing rows are the only thing wrong with it.
const char* kFixtureScript = R"PY(
import struct, sys
from PIL import Image

d = sys.argv[1]
W, H = 37, 23
img = Image.new('RGB', (W, H))
px = img.load()
for y in range(H):
    for x in range(W):
        px[x, y] = ((x * 7 + y * 3) % 256, (y * 11) % 256, (x * x + y * 5) % 256)

def bmp(path, w, h, bits, palette, rows, top_down=False, size_delta=0, compression=0,
        header_size=40):
    # rows: palette indices (or RGB triples for 24 bits), top row first
    stride = ((w * bits + 31) // 32) * 4
    data = b''
    order = rows if top_down else list(reversed(rows))
    for r in order:
        if bits == 24:
            line = b''.join(bytes((p[2], p[1], p[0])) for p in r)
        elif bits == 16:
            line = b'\0' * (2 * len(r))
        else:
            acc, n, line = 0, 0, b''
            for i in r:
                acc = (acc << bits) | i
                n += bits
                if n == 8:
                    line += bytes((acc,))
                    acc, n = 0, 0
            if n:
                line += bytes((acc << (8 - n),))
        data += line + b'\0' * (stride - len(line))
    pal = b''.join(bytes((c[2], c[1], c[0], 0)) for c in palette)
    offset = 14 + 40 + len(pal)
    size = offset + len(data) + size_delta
    head = b'BM' + struct.pack('<IHHI', size, 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', header_size, w, -h if top_down else h, 1, bits,
                       compression, len(data), 2835, 2835, 0, 0)
    open(path, 'wb').write(head + info + pal + data)

def save_ref(name):
    im = Image.open(d + '/' + name)
    im = im.convert('RGB')
    open(d + '/' + name + '.rgb', 'wb').write(im.tobytes())
    open(d + '/' + name + '.size', 'w').write('%d %d' % im.size)

img.save(d + '/rgb24.bmp')
img.quantize(colors=200).save(d + '/pal8.bmp')
img.convert('1').save(d + '/mono.bmp')
img.crop((0, 0, 9, 5)).convert('1').save(d + '/mono9.bmp')
img.crop((0, 0, 1, 4)).save(d + '/one_wide.bmp')
pal16 = [((i * 17) % 256, (i * 50) % 256, (255 - i * 16) % 256) for i in range(16)]
idx = [[(x + 2 * y) % 16 for x in range(W)] for y in range(H)]
bmp(d + '/pal4.bmp', W, H, 4, pal16, idx)
bmp(d + '/pal4_top_down.bmp', W, H, 4, pal16, idx, top_down=True)
rgb_rows = [[px[x, y] for x in range(W)] for y in range(H)]
bmp(d + '/rgb24_top_down.bmp', W, H, 24, [], rgb_rows, top_down=True)
for name in ['rgb24.bmp', 'pal8.bmp', 'mono.bmp', 'mono9.bmp', 'one_wide.bmp', 'pal4.bmp',
             'pal4_top_down.bmp', 'rgb24_top_down.bmp']:
    save_ref(name)
# 2-bit palettes are not read by Pillow: the expected pixels are written here.
pal2 = [(0, 0, 0), (200, 30, 30), (30, 200, 30), (255, 255, 255)]
idx2 = [[(x * y + x) % 4 for x in range(W)] for y in range(H)]
bmp(d + '/pal2.bmp', W, H, 2, pal2, idx2)
open(d + '/pal2.bmp.rgb', 'wb').write(b''.join(bytes(pal2[i]) for r in idx2 for i in r))
open(d + '/pal2.bmp.size', 'w').write('%d %d' % (W, H))

big = img.resize((301, 203), Image.BILINEAR)
img.save(d + '/rgb.jpg', quality=90)
img.convert('L').save(d + '/grey.jpg', quality=85)
big.save(d + '/big.jpg', quality=75, subsampling=2)
big.save(d + '/progressive.jpg', quality=80, progressive=True)
for name in ['rgb.jpg', 'grey.jpg', 'big.jpg', 'progressive.jpg']:
    save_ref(name)

# Broken files.
bmp(d + '/bits16.bmp', 4, 4, 16, [], [[0] * 4] * 4)
bmp(d + '/size_field.bmp', W, H, 4, pal16, idx, size_delta=2)
bmp(d + '/compressed.bmp', W, H, 4, pal16, idx, compression=2)
bmp(d + '/header_108.bmp', W, H, 4, pal16, idx, header_size=108)
whole = open(d + '/rgb24.bmp', 'rb').read()
cut = bytearray(whole[:len(whole) // 2])
cut[2:6] = struct.pack('<I', len(cut))
open(d + '/rows_cut.bmp', 'wb').write(bytes(cut))
jpg = open(d + '/big.jpg', 'rb').read()
open(d + '/cut.jpg', 'wb').write(jpg[:len(jpg) // 2])
open(d + '/not_jpeg.jpg', 'wb').write(b'\xff\xd8' + b'garbage' * 20)
)PY";

// Each test makes its own fixtures in a folder of its own, so that tests run
// side by side do not wipe each other's files.
class ImageLoad : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a machine without the Python imaging
    // module reports the tests as skipped, not failed.
    if (testsupport::RunCommand(testsupport::Python() + " -c 'import PIL' 2>/dev/null", nullptr) !=
        0)
      GTEST_SKIP() << "python3-pil missing";
    dir_ = testsupport::ScratchDir(std::string("image_load_") +
                                   testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::string script = dir_ + "/make.py";
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before the next command runs it.
    std::ofstream(script) << kFixtureScript;
    // A fatal failure here also stops the test body, which would otherwise fail on one missing
    // file after another.
    ASSERT_EQ(testsupport::RunCommand(testsupport::Python() + " " + script + " " + dir_, nullptr),
              0)
        << "the fixtures could not be made";
  }

  // A file that cannot be read marks the test as failed but does not stop it, so callers go on
  // with whatever data holds.
  std::string Bytes(const std::string& name) const {
    std::string data;
    EXPECT_TRUE(testsupport::ReadFileBytes(dir_ + "/" + name, &data)) << name;
    return data;
  }

  std::string dir_;
};

struct LoadCase {
  const char* file;
  int kind;
  // Expected samples per pixel after loading. The BMP cases expect 3 even for palette and one-bit
  // files, while the grey JPEG stays at 1.
  int components;
};

TEST_F(ImageLoad, PicturesMatchAnIndependentDecoder) {
  const LoadCase cases[] = {
      {"rgb24.bmp", RasterImage::kSourceBmp, 3},
      {"pal8.bmp", RasterImage::kSourceBmp, 3},
      {"pal4.bmp", RasterImage::kSourceBmp, 3},
      {"pal2.bmp", RasterImage::kSourceBmp, 3},
      {"mono.bmp", RasterImage::kSourceBmp, 3},
      {"mono9.bmp", RasterImage::kSourceBmp, 3},
      {"one_wide.bmp", RasterImage::kSourceBmp, 3},
      {"pal4_top_down.bmp", RasterImage::kSourceBmp, 3},
      {"rgb24_top_down.bmp", RasterImage::kSourceBmp, 3},
      {"rgb.jpg", RasterImage::kSourceJpeg, 3},
      {"grey.jpg", RasterImage::kSourceJpeg, 1},
      {"big.jpg", RasterImage::kSourceJpeg, 3},
      {"progressive.jpg", RasterImage::kSourceJpeg, 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    const std::string data = Bytes(k.file);
    const std::string ref = Bytes(std::string(k.file) + ".rgb");
    int w = 0, h = 0;
    std::istringstream(Bytes(std::string(k.file) + ".size")) >> w >> h;
    // Guards the indexing of ref below: 37 x 23 pixels need 2553 bytes. It also catches a size
    // file that could not be parsed, because w and h would then be 0 against a filled ref.
    ASSERT_EQ(ref.size(), static_cast<size_t>(w) * h * 3);

    // The picture's stream serves as both streams of the pair.
    MemoryStream header(data.data(), static_cast<std::uint32_t>(data.size()));
    // A second stream over the same bytes has a position of its own, so reading the header does
    // not move the place where the rows are read.
    MemoryStream rows(data.data(), static_cast<std::uint32_t>(data.size()));
    StreamPair pair = {&header, &rows};
    // Four pixels larger than the picture, which is drawn at (2, 2). That leaves a border two
    // pixels wide on each side, where the background must survive.
    Canvas c(w + 4, h + 4, RGB(1, 2, 3));
    PageGDC dc(c.dc(), Point(c.width(), c.height()));
    std::unique_ptr<ImageRenderer> image(dc.NewImage());
    ASSERT_EQ(image->LoadFrom(&pair), -1);
    EXPECT_EQ(image->sourceKind, k.kind);
    EXPECT_EQ(image->components, k.components);
    EXPECT_EQ(image->width, w);
    // A top-down BMP has a negative height in its header, so either sign is accepted here.
    // DibHeight must be positive in both cases.
    EXPECT_EQ(std::abs(image->height), h);
    ASSERT_EQ(image->DibWidth(), w);
    ASSERT_EQ(image->DibHeight(), h);
    int differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&ref[(y * w + x) * 3]);
        if (image->DibPixel(x, y) != RGB(p[0], p[1], p[2])) {
          // Every wrong pixel is counted but the first three alone are printed, so a wholly wrong
          // picture does not flood the log.
          if (++differ <= 3)
            ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << image->DibPixel(x, y)
                          << " instead of " << RGB(p[0], p[1], p[2]);
        }
      }
    EXPECT_EQ(differ, 0);
    // Drawn 1:1 with its top-left corner at the point.
    EXPECT_NE(image->Draw(Point(2, 2), dc), 0);
    EXPECT_EQ(c.At(2, 2), image->DibPixel(0, 0));
    // The last pixel lands at 2 + (w - 1) = w + 1, and likewise for the height, which shows that
    // the picture was drawn without scaling.
    EXPECT_EQ(c.At(w + 1, h + 1), image->DibPixel(w - 1, h - 1));
    EXPECT_EQ(c.At(1, 1), RGB(1, 2, 3));
  }
}

TEST_F(ImageLoad, LoadTellsTheKindFromTheFirstBytesAndLeavesThePosition) {
  const std::string data = Bytes("rgb.jpg");
  MemoryStream s(data.data(), static_cast<std::uint32_t>(data.size()));
  // Load has to find the start of the data by itself: read from position 5, the two bytes that
  // mark a JPEG would be missed.
  s.Seek(5);
  ImageRenderer image;
  EXPECT_EQ(image.Load(&s), -1);
  EXPECT_EQ(image.sourceKind, RasterImage::kSourceJpeg);
  EXPECT_EQ(image.width, 37);
  EXPECT_EQ(image.height, 23);
  EXPECT_EQ(image.bitsPerComponent, 8);
  ASSERT_NE(image.Decoder(), nullptr);
  // A second Load replaces the decoder.
  const std::string bmp = Bytes("pal4.bmp");
  MemoryStream b(bmp.data(), static_cast<std::uint32_t>(bmp.size()));
  // The same object is loaded twice, so the fields set for the JPEG must give way to those of the
  // BMP.
  EXPECT_EQ(image.Load(&b), -1);
  EXPECT_EQ(image.sourceKind, RasterImage::kSourceBmp);
  EXPECT_EQ(image.components, 3);
}

struct BrokenCase {
  const char* file;
  // A 0 stands for files turned down from their header, -1 for files whose header is sound and
  // whose rows run out later.
  int load;  // what Load answers; LoadFrom fails for all
};

TEST_F(ImageLoad, BrokenFilesFailThePictureOnly) {
  const BrokenCase cases[] = {
      {"bits16.bmp", 0},    {"size_field.bmp", 0}, {"compressed.bmp", 0}, {"header_108.bmp", 0},
      {"rows_cut.bmp", -1}, {"cut.jpg", -1},       {"not_jpeg.jpg", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    const std::string data = Bytes(k.file);
    {
      // Load is tried by itself in its own block, with its own stream and picture, so that nothing
      // it reads or sets reaches the LoadFrom below.
      MemoryStream s(data.data(), static_cast<std::uint32_t>(data.size()));
      ImageRenderer image;
      EXPECT_EQ(image.Load(&s), k.load);
    }
    MemoryStream header(data.data(), static_cast<std::uint32_t>(data.size()));
    MemoryStream rows(data.data(), static_cast<std::uint32_t>(data.size()));
    StreamPair pair = {&header, &rows};
    ImageRenderer image;
    EXPECT_EQ(image.LoadFrom(&pair), 0);
    // With a good header the bitmap exists before the rows fail, so the picture is still valid
    // although LoadFrom answered 0.
    if (k.load != 0) {
      EXPECT_EQ(image.IsValid(), 1);  // the rows that came stay
    }
  }
}

// Once loaded, the picture no longer needs its streams: they may go first.
TEST_F(ImageLoad, StreamsMayGoBeforeThePicture) {
  auto image = std::make_unique<ImageRenderer>();
  {
    const std::string data = Bytes("big.jpg");
    // The streams and the bytes under them are gone at the end of this block, while the picture
    // lives on outside it.
    auto header =
        std::make_unique<MemoryStream>(data.data(), static_cast<std::uint32_t>(data.size()));
    auto rows =
        std::make_unique<MemoryStream>(data.data(), static_cast<std::uint32_t>(data.size()));
    StreamPair pair = {header.get(), rows.get()};
    ASSERT_EQ(image->LoadFrom(&pair), -1);
  }
  EXPECT_EQ(image->IsValid(), 1);
  image.reset();  // the decoder is deleted without touching the streams
  // The same through Load and ReadRows by hand.
  image = std::make_unique<ImageRenderer>();
  {
    const std::string data = Bytes("rgb24.bmp");
    MemoryStream s(data.data(), static_cast<std::uint32_t>(data.size()));
    ASSERT_EQ(image->Load(&s), -1);
    // No matrix is given, so the rows are read without a placement. The stream ends with the block
    // here too, before the second reset.
    ASSERT_EQ(image->ReadRows(&s, nullptr), -1);
  }
  image.reset();
}

// A BMP placed by a matrix stands upright like any picture: row 0 of the
// placement is the top of the picture, whatever the file's row order.
TEST_F(ImageLoad, BmpRowsAreTurnedUprightUnderAMatrix) {
  for (const char* file : {"pal4.bmp", "pal4_top_down.bmp"}) {
    SCOPED_TRACE(file);
    const std::string data = Bytes(file);
    MemoryStream s(data.data(), static_cast<std::uint32_t>(data.size()));
    ImageRenderer image;
    ASSERT_EQ(image.Load(&s), -1);
    // Twice the size of 37 x 23, with v pointing up the page: v = 0 lies at y = 56 and v = 1 at 56
    // - 46 = 10, so the top left corner is (10, 10).
    const Matrix twice(74, 0, 0, -46, 10, 56);
    ASSERT_EQ(image.ReadRows(&s, &twice), -1);
    EXPECT_EQ(image.offset, Point(10, 10));
    const std::string ref = Bytes(std::string(file) + ".rgb");
    for (int y : {0, 22})
      for (int x : {0, 36}) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&ref[(y * 37 + x) * 3]);
        // Each source pixel fills a 2 x 2 block and the lower right pixel of the block is read.
        // For the corner (36, 22) that is (73, 45), the last pixel of the 74 x 46 bitmap.
        EXPECT_EQ(image.DibPixel(2 * x + 1, 2 * y + 1), RGB(p[0], p[1], p[2])) << x << "," << y;
      }
  }
}

}  // namespace
