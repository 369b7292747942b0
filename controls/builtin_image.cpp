#include "controls/builtin_image.h"

#include <optional>

#include "controls/images/builtin_image_data.h"
#include "foundation/string_input_stream.h"
#include "pdf/filters/dct_decode.h"

static_assert(BuiltinImage::kCount == builtin_image_data::kCount);

namespace {

using builtin_image_data::kSources;

// The streams of every picture. Made by the first GetBuiltinImage, so that no
// decoder starts before the program does; destroyed at exit, the decoders
// before the bytes they read.
class BuiltinImageTable {
 public:
  BuiltinImageTable() {
    for (int i = 0; i < BuiltinImage::kCount; ++i) {
      const builtin_image_data::Source& s = kSources[i];
      headers_[i].SetBuffer(s.header, s.headerSize);
      BuiltinImage& pair = pairs_[i];
      pair.header = &headers_[i];
      if (s.rows != nullptr) {
        data_[i].SetBuffer(s.rows, s.rowsSize);
        pair.data = &data_[i];
      } else {
        // A JPEG picture: data_ holds the file, its decoder comes on demand.
        const int j = JpegSlot(i);
        if (j == 0)
          data_[i].SetBuffer(builtin_image_data::kSplashJpeg, builtin_image_data::kSplashJpegSize);
        if (j == 1)
          data_[i].SetBuffer(builtin_image_data::kLogoJpeg, builtin_image_data::kLogoJpegSize);
        pair.data = nullptr;
      }
    }
  }

  BuiltinImage* At(int index) {
    BuiltinImage& pair = pairs_[index];
    if (pair.data == nullptr) {
      const int j = JpegSlot(index);
      if (j >= 0) {
        std::optional<DctDecodeStream>& decoder = decoders_[j];
        // Both further arguments 0: no decode parameters, buffered reading.
        decoder.emplace(&data_[index], nullptr, 0);
        if (decoder->IsOk() != 0) {
          pair.data = &*decoder;
        } else {
          decoder.reset();  // no memory for its state: try again next time
        }
      }
    }
    return &pair;
  }

 private:
  // 0 for the splash, 1 for the logo, -1 for a raw picture.
  static int JpegSlot(int index) {
    return index == BuiltinImage::kSplash ? 0 : (index == BuiltinImage::kLogo ? 1 : -1);
  }

  MemoryStream headers_[BuiltinImage::kCount];
  MemoryStream data_[BuiltinImage::kCount];
  std::optional<DctDecodeStream> decoders_[2];
  BuiltinImage pairs_[BuiltinImage::kCount] = {};
};

}  // namespace

BuiltinImage* GetBuiltinImage(int index) {
  if (index < 0 || index >= BuiltinImage::kCount) return nullptr;
  static BuiltinImageTable table;
  return table.At(index);
}
