/*
 * Encodes a generated picture into a JPEG in memory: the settings are fixed first, then the pixel
 * callback fills one row at a time for libjpeg, and the finished bytes are copied into a vector.
 */
#include "jpeg_sample.h"

// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace testhost {

std::vector<unsigned char> encodeJpeg(int width, int height, int components, bool progressive,
                                      const std::function<unsigned char(int x, int y, int k)>& pixel,
                                      const std::vector<std::pair<int, int>>& bands) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  std::vector<jpeg_scan_info> scans;
  // Bands win over `progressive`. Each becomes one scan of component 0 at full precision, so {0,
  // 0}, {1, 63} gives a DC scan and then an AC scan. libjpeg reads the list until the compression
  // ends, so `scans` lives outside this branch.
  if (!bands.empty()) {
    for (const auto& band : bands) scans.push_back({1, {0}, band.first, band.second, 0, 0});
    info.scan_info = scans.data();
    info.num_scans = static_cast<int>(scans.size());
  } else if (progressive) {
    jpeg_simple_progression(&info);
  }
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width) * components);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < components; ++k) row[static_cast<size_t>(x) * components + k] = pixel(x, y, k);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // libjpeg allocated the buffer with malloc, and destroying the compressor leaves it to the
  // caller.
  std::vector<unsigned char> bytes(buffer, buffer + size);
  free(buffer);
  return bytes;
}

}  // namespace testhost
