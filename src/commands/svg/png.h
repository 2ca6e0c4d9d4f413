// cairo's pixels as PNG bytes. A figure at 300 dpi is tens of megabytes of pixels, and one deflate stream over them
// takes several times as long as drawing them, so horizontal strips are compressed side by side and joined.
#pragma once

#include <cstdint>
#include <string>

namespace orvanta::svg {

/// `pixels` are cairo's ARGB32 words (native-endian, premultiplied alpha), `stride` bytes a row. An opaque picture is
/// written as 8-bit RGB, any other as 8-bit RGBA with straight alpha.
std::string encode_png(const uint8_t* pixels, int width, int height, int stride);

}  // namespace orvanta::svg
