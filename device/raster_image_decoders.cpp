// BMP files and JPEG streams reach the raster image through the picture
// decoders of the PDF layer.
#include "device/raster_image.h"

int RasterImage::StartDecoder(InputStream*) { return 0; }
bool RasterImage::DecoderReadRow(std::uint8_t*) { return false; }
void RasterImage::DeleteDecoder() { decoder = nullptr; }
void RasterImage::FinishDecoder() {}
