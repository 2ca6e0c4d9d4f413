/*
 * Has libtiff write an RGB image into a string instead of a file on disk. libtiff reaches the
 * string through callbacks on one MemoryFile, which also collects its error text for the failure
 * messages. The order is fixed: open, set the tags, write the rows, write the directory, close,
 * and only then take the bytes. The MemoryFile must outlive the TIFF handle, because libtiff keeps
 * its address.
 */
#include "commands/svg/tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/error.h"

namespace orvanta::svg {
namespace {

/// The file being written, and the last thing libtiff complained about.
struct MemoryFile {
  std::string bytes;
  toff_t position = 0;
  std::string complaint;
};

MemoryFile& file_of(thandle_t handle) { return *static_cast<MemoryFile*>(handle); }

tmsize_t write_to(thandle_t handle, void* data, tmsize_t size) {
  MemoryFile& file = file_of(handle);
  const size_t end = file.position + static_cast<size_t>(size);
  // A write past the end fills the gap with zeros, while one inside the file overwrites it: 4
  // bytes at position 20 of an 8-byte file make it 24 long.
  if (file.bytes.size() < end) file.bytes.resize(end);
  std::memcpy(file.bytes.data() + file.position, data, static_cast<size_t>(size));
  file.position = end;
  return size;
}

tmsize_t read_from(thandle_t handle, void* data, tmsize_t size) {
  MemoryFile& file = file_of(handle);
  // Reads stop at the end of the bytes: asking for 20 at position 90 of 100 gives 10, and a
  // position past the end gives 0.
  const size_t count =
      std::min(static_cast<size_t>(size), file.bytes.size() - std::min<size_t>(file.position, file.bytes.size()));
  std::memcpy(data, file.bytes.data() + file.position, count);
  file.position += count;
  return static_cast<tmsize_t>(count);
}

toff_t seek_in(thandle_t handle, toff_t offset, int whence) {
  MemoryFile& file = file_of(handle);
  const toff_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? file.bytes.size() : 0;
  // `toff_t` is unsigned, so a negative offset works by wrapping round. Seeking past the end
  // changes no bytes until the next write.
  file.position = base + offset;
  return file.position;
}

toff_t size_of(thandle_t handle) { return file_of(handle).bytes.size(); }
int close_nothing(thandle_t) { return 0; }
// Returning 0 says that mapping is not available, which makes libtiff use `read_from`.
int map_nothing(thandle_t, void**, toff_t*) { return 0; }
void unmap_nothing(thandle_t, void*, toff_t) {}

int remember_complaint(TIFF*, void* user_data, const char*, const char* format, va_list arguments) {
  // Longer messages are cut to 511 characters, and a later complaint replaces an earlier one.
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  static_cast<MemoryFile*>(user_data)->complaint = text;
  // A non-zero result stops libtiff from passing the message on to its global handler.
  return 1;
}

using Tiff = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

Tiff open_in_memory(MemoryFile& file) {
  // Needed only while opening: libtiff takes the handler over into the handle, so the options may
  // be freed on return.
  const std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(),
                                                                                 TIFFOpenOptionsFree);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), remember_complaint, &file);
  // "w" creates the file and "l" makes it little-endian on any machine; the name serves only as a
  // label.
  TIFF* tiff = TIFFClientOpenExt("figure.tiff", "wl", &file, read_from, write_to, seek_in, close_nothing, size_of,
                                 map_nothing, unmap_nothing, options.get());
  if (!tiff) fail("初始化 TIFF 失败: {}", file.complaint);
  return {tiff, TIFFClose};
}

void describe_image(TIFF* tiff, uint32_t width, uint32_t height, uint32_t dpi) {
  if (width == 0 || height == 0) fail("创建 LZW TIFF 图像失败: the image has no pixels ({}x{})", width, height);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_NONE);
  // libtiff works out the strip height from the size of a row, so width, samples and bits must be
  // set before this.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  // A resolution that cannot be set leaves libtiff's default tags, which is no reason to give up the figure.
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(dpi));
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(dpi));
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
}

void write_rows(TIFF* tiff, const MemoryFile& file, uint32_t width, uint32_t height, std::string_view rgb) {
  const size_t row_bytes = static_cast<size_t>(width) * 3;
  // Ensures that each row cut out below is complete; surplus bytes are ignored.
  if (rgb.size() < row_bytes * height) {
    fail("写入 TIFF 像素数据失败: {} bytes of pixels for {}x{}", rgb.size(), width, height);
  }
  // TIFFWriteScanline takes a writable buffer, so each row is copied out of the read-only view.
  std::string row;
  for (uint32_t y = 0; y < height; ++y) {
    row.assign(rgb.substr(y * row_bytes, row_bytes));
    if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0) fail("写入 TIFF 像素数据失败: {}", file.complaint);
  }
  // Called explicitly because TIFFClose returns nothing, so a failure there could not be reported.
  if (!TIFFWriteDirectory(tiff)) fail("写入 TIFF 像素数据失败: {}", file.complaint);
}

}  // namespace

std::string encode_rgb_tiff(uint32_t width, uint32_t height, std::string_view rgb, uint32_t dpi) {
  MemoryFile file;
  {
    const Tiff tiff = open_in_memory(file);
    describe_image(tiff.get(), width, height, dpi);
    write_rows(tiff.get(), file, width, height, rgb);
  }
  return std::move(file.bytes);
}

}  // namespace orvanta::svg
