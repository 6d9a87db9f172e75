// PNG encoding of rendered images.
#pragma once

#include <cstdint>
#include <string>

namespace kelvo::io {

// The image as an 8-bit RGBA PNG (straight alpha, not interlaced). `data` holds `height` rows,
// `stride` bytes apart, of `width` premultiplied ARGB pixels in native-endian 32-bit words
// (cairo's ARGB32). A colour is un-premultiplied to the nearest value; a fully transparent
// pixel is written as 0, 0, 0, 0. Throws std::bad_alloc when memory runs out; width and height
// must be at least 1.
std::string encodePng(const std::uint8_t* data, int width, int height, int stride);

}  // namespace kelvo::io
