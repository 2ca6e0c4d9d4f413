/*
 * Turns cairo's ARGB32 pixels into a PNG by cutting the picture into horizontal strips that are
 * worked on concurrently. A first pass over the strips finds out whether every pixel is opaque,
 * which decides between RGB and RGBA; a second filters and deflates each strip into its own raw
 * stream. The pieces are then joined top to bottom behind one zlib header, their checksums are
 * combined into one, and the result is split into IDAT chunks. Strips share nothing but the
 * read-only picture, and the joining relies on results arriving in the order of the strips.
 */
#include "commands/svg/png.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "base/concurrently.h"
#include "base/error.h"

namespace orvanta::svg {
namespace {

constexpr int kMinStripRows = 64;
constexpr int kMaxStrips = 8;
constexpr uint8_t kFilterUp = 2;
constexpr size_t kMaxChunkBytes = 1 << 20;

struct Picture {
  const uint8_t* pixels;
  int width;
  int height;
  int stride;
  bool opaque;

  int channels() const { return opaque ? 3 : 4; }
  size_t row_bytes() const { return static_cast<size_t>(width) * channels(); }
};

/// The strips' row ranges, as many as the cores allow and each tall enough to be worth a thread.
std::vector<std::pair<int, int>> strips_of(int height) {
  // hardware_concurrency may return 0 when the count is unknown; raising it to 1 also keeps the
  // bounds of the next clamp in order.
  const int cores = std::clamp<int>(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxStrips);
  const int count = std::clamp(height / kMinStripRows, 1, cores);
  std::vector<std::pair<int, int>> strips;
  for (int strip = 0; strip < count; ++strip) {
    // Multiplying before dividing, in 64 bits, leaves no gap or overlap: 200 rows in 3 strips
    // become 0-66, 66-133 and 133-200, each end being excluded.
    strips.emplace_back(static_cast<int64_t>(height) * strip / count,
                        static_cast<int64_t>(height) * (strip + 1) / count);
  }
  return strips;
}

bool rows_opaque(const uint8_t* pixels, int width, int stride, std::pair<int, int> rows) {
  for (int y = rows.first; y < rows.second; ++y) {
    const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
    uint32_t all = 0xFFFFFFFF;
    for (int x = 0; x < width; ++x) {
      uint32_t word;
      std::memcpy(&word, row + x * 4, 4);
      // A bit survives only if it is set in each pixel of the row, so the top byte stays 0xFF only
      // when all alphas are 255.
      all &= word;
    }
    if (all >> 24 != 0xFF) return false;
  }
  return true;
}

/// One row in PNG's byte order, with alpha divided out as cairo's own writer does.
void unpack_row(const Picture& picture, int y, uint8_t* out) {
  const uint8_t* row = picture.pixels + static_cast<ptrdiff_t>(y) * picture.stride;
  for (int x = 0; x < picture.width; ++x) {
    uint32_t word;
    std::memcpy(&word, row + x * 4, 4);
    const uint32_t alpha = word >> 24;
    for (const int shift : {16, 8, 0}) {
      // Rounded division undoes the premultiplying: 64 at alpha 128 gives (64 * 255 + 64) / 128 =
      // 128. Alpha 0 is handled apart because it would divide by zero.
      const uint32_t value = (word >> shift) & 0xFF;
      *out++ = static_cast<uint8_t>(alpha == 0xFF || picture.opaque ? value
                                    : alpha == 0                    ? 0
                                                                    : (value * 255 + alpha / 2) / alpha);
    }
    if (!picture.opaque) *out++ = static_cast<uint8_t>(alpha);
  }
}

struct Strip {
  std::string deflated;
  uLong adler = adler32(0, nullptr, 0);
  // Length before compression, which adler32_combine needs to append this strip's checksum to that
  // of the strips above.
  size_t raw_bytes = 0;
};

/// A raw deflate stream that appends what it makes to a strip.
class StripDeflater {
 public:
  explicit StripDeflater(Strip& strip) : strip_(strip) {
    // Negative window bits ask zlib for a raw stream without header or checksum; zlib_stream adds
    // those once for the whole picture.
    if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      fail("编码 PNG 失败: 无法启动压缩");
    }
  }
  StripDeflater(const StripDeflater&) = delete;
  StripDeflater& operator=(const StripDeflater&) = delete;
  ~StripDeflater() { deflateEnd(&stream_); }

  /// `flush` is Z_NO_FLUSH within a strip, then Z_SYNC_FLUSH or, for the picture's last strip, Z_FINISH.
  void feed(const std::vector<uint8_t>& bytes, int flush) {
    strip_.adler = adler32(strip_.adler, bytes.data(), static_cast<uInt>(bytes.size()));
    strip_.raw_bytes += bytes.size();
    stream_.next_in = const_cast<Bytef*>(bytes.data());
    stream_.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    // A full output buffer may mean that more is waiting, so the loop goes on until deflate leaves
    // room; Z_FINISH must also reach Z_STREAM_END.
    do {
      uint8_t out[1 << 16];
      stream_.next_out = out;
      stream_.avail_out = sizeof out;
      status = deflate(&stream_, flush);
      if (status == Z_STREAM_ERROR) fail("编码 PNG 失败: 压缩出错");
      strip_.deflated.append(reinterpret_cast<const char*>(out), sizeof out - stream_.avail_out);
    } while (stream_.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  }

 private:
  Strip& strip_;
  z_stream stream_{};
};

/// Rows `first` to `end` filtered with "up" (against the row above, also across the strip's top edge) and deflated
/// row by row as a raw stream that ends on a byte boundary, so that strips in order make one stream.
Strip deflate_strip(const Picture& picture, int first, int end, bool last) {
  const size_t row_bytes = picture.row_bytes();
  // The row above the picture counts as zeros in PNG. The first byte of `filtered` keeps the
  // filter type, as the loop below writes from index 1.
  std::vector<uint8_t> above(row_bytes, 0), current(row_bytes), filtered(row_bytes + 1, kFilterUp);
  // The row above is unpacked again from the pixels, so a strip need not wait for its neighbour.
  if (first > 0) unpack_row(picture, first - 1, above.data());
  Strip strip;
  StripDeflater deflater(strip);
  for (int y = first; y < end; ++y) {
    unpack_row(picture, y, current.data());
    // Differences wrap modulo 256: 3 - 5 is stored as 254, and a decoder adding 5 gets 3 again.
    for (size_t i = 0; i < row_bytes; ++i) filtered[i + 1] = static_cast<uint8_t>(current[i] - above[i]);
    // Z_SYNC_FLUSH reaches a byte boundary without marking the last block, so another strip can
    // follow; only the picture's last row may end the stream.
    deflater.feed(filtered, y + 1 < end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH);
    std::swap(above, current);
  }
  return strip;
}

std::string zlib_stream(const Picture& picture, const std::vector<std::pair<int, int>>& strips) {
  const std::vector<Strip> parts = map_concurrently(strips, [&](std::pair<int, int> rows) {
    return deflate_strip(picture, rows.first, rows.second, rows.second == picture.height);
  });
  std::string stream = "\x78\x9C";
  uLong adler = adler32(0, nullptr, 0);
  for (const Strip& part : parts) {
    stream += part.deflated;
    adler = adler32_combine(adler, part.adler, static_cast<z_off_t>(part.raw_bytes));
  }
  for (const int shift : {24, 16, 8, 0}) stream += static_cast<char>((adler >> shift) & 0xFF);
  return stream;
}

void put_u32(std::string& out, uint32_t value) {
  for (const int shift : {24, 16, 8, 0}) out += static_cast<char>((value >> shift) & 0xFF);
}

void put_chunk(std::string& out, const char (&type)[5], std::string_view data) {
  put_u32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because the CRC covers the type and the data but not the
  // length.
  const size_t start = out.size();
  out.append(type, 4);
  out.append(data);
  const auto* typed = reinterpret_cast<const Bytef*>(out.data() + start);
  put_u32(out, static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), typed, static_cast<uInt>(out.size() - start))));
}

}  // namespace

std::string encode_png(const uint8_t* pixels, int width, int height, int stride) {
  if (width <= 0 || height <= 0) fail("编码 PNG 失败: 空画布");
  const std::vector<std::pair<int, int>> strips = strips_of(height);
  const std::vector<bool> opaque_strips =
      map_concurrently(strips, [&](std::pair<int, int> rows) { return rows_opaque(pixels, width, stride, rows); });
  const Picture picture{pixels, width, height, stride, std::ranges::all_of(opaque_strips, std::identity{})};
  std::string header;
  put_u32(header, static_cast<uint32_t>(width));
  put_u32(header, static_cast<uint32_t>(height));
  // Bit depth, colour type (2 is RGB, 6 is RGBA), then compression, filter method and no
  // interlacing.
  header += {8, static_cast<char>(picture.opaque ? 2 : 6), 0, 0, 0};
  const std::string compressed = zlib_stream(picture, strips);
  std::string png = "\x89PNG\r\n\x1a\n";
  // Each chunk costs 12 bytes besides its data. The 64 cover the signature (8), IHDR (25), IEND
  // (12) and a last, partly filled IDAT (12).
  png.reserve(compressed.size() + 64 + compressed.size() / kMaxChunkBytes * 12);
  put_chunk(png, "IHDR", header);
  for (size_t offset = 0; offset < compressed.size(); offset += kMaxChunkBytes) {
    put_chunk(png, "IDAT", std::string_view(compressed).substr(offset, kMaxChunkBytes));
  }
  put_chunk(png, "IEND", "");
  return png;
}

}  // namespace orvanta::svg
