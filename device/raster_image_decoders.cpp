// BMP files and JPEG streams reach the raster image through the picture
// decoders of the PDF layer.
#include "device/raster_image.h"
#include "pdf/filters/bmp_reader.h"
#include "pdf/filters/dct_decode.h"

int RasterImage::StartDecoder(InputStream* stream) {
  if (sourceKind == kSourceBmp)
    decoder = new BmpDecodeStream(stream, nullptr);
  else
    decoder = new DctDecodeStream(stream, nullptr, 0);
  // A decoder that was made stays with the image until the next Load or the
  // destructor, also when it cannot start.
  if (decoder == nullptr || decoder->Ok() == 0) return 0;
  if (decoder->Rewind() == 0) return 0;
  width = decoder->Width();
  height = decoder->Height();
  bitsPerComponent = decoder->BitsPerComponent();
  components = decoder->Components();
  return -1;
}

bool RasterImage::DecoderReadRow(std::uint8_t* buffer) {
  return decoder != nullptr && decoder->ReadRow(buffer) != 0;
}

void RasterImage::DeleteDecoder() {
  delete decoder;
  decoder = nullptr;
}

void RasterImage::FinishDecoder() {
  if (decoder != nullptr && decoder->Ok() != 0) decoder->Close();
}
