// RGB pixels as a TIFF file in memory, LZW-compressed and carrying its resolution, as journals ask figures to come.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvanta::svg {

/// `rgb` holds three bytes a pixel, rows top to bottom without padding.
std::string encode_rgb_tiff(uint32_t width, uint32_t height, std::string_view rgb, uint32_t dpi);

}  // namespace orvanta::svg
