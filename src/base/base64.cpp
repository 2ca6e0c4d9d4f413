// Base64 in the standard alphabet. A saved Word document crosses the bridge as tens of megabytes of it each way, so
// on a processor with AVX2 both directions take 24 bytes (32 symbols) a step, and a long text is split into pieces
// that threads take at once; the scalar loops handle the rest and every other processor, and decide every error.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ORVANTA_BASE64_AVX2 1
#endif

#include "base/concurrently.h"
#include "base/crypto.h"
#include "base/error.h"
#include "base/text.h"

namespace orvanta {
namespace {

constexpr std::string_view kSymbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kNotBase64 = 0x80;
/// Bytes of a piece that a thread of its own encodes, a multiple of three; a text is split only into two or more.
constexpr size_t kBytesPerPiece = 3 << 20;

constexpr std::array<uint8_t, 256> kBase64Values = [] {
  std::array<uint8_t, 256> values{};
  values.fill(kNotBase64);
  for (size_t i = 0; i < kSymbols.size(); ++i)
    values[static_cast<unsigned char>(kSymbols[i])] = static_cast<uint8_t>(i);
  return values;
}();

/// Whole groups of three bytes, four symbols each.
void encode_groups(const unsigned char* in, size_t groups, char* out) {
  for (size_t g = 0; g < groups; ++g, in += 3, out += 4) {
    const uint32_t group = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    out[0] = kSymbols[group >> 18];
    out[1] = kSymbols[group >> 12 & 63];
    out[2] = kSymbols[group >> 6 & 63];
    out[3] = kSymbols[group & 63];
  }
}

/// Whole groups of four symbols; false at a foreign symbol.
bool decode_groups(const unsigned char* in, size_t groups, char* out) {
  uint8_t foreign = 0;
  for (size_t g = 0; g < groups; ++g, in += 4, out += 3) {
    const uint8_t a = kBase64Values[in[0]], b = kBase64Values[in[1]], c = kBase64Values[in[2]],
                  d = kBase64Values[in[3]];
    foreign |= a | b | c | d;
    const uint32_t group = uint32_t{a} << 18 | uint32_t{b} << 12 | uint32_t{c} << 6 | d;
    out[0] = static_cast<char>(group >> 16);
    out[1] = static_cast<char>(group >> 8);
    out[2] = static_cast<char>(group);
  }
  return (foreign & kNotBase64) == 0;
}

#if ORVANTA_BASE64_AVX2

bool has_avx2() {
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported;
}

/// Each 32-bit word takes three input bytes and spreads them to four 6-bit values, one a byte. The lanes hold input
/// bytes 4..15 and 0..11 of a load that starts four bytes early.
__attribute__((target("avx2"))) __m256i spread_to_sextets(__m256i input) {
  const __m256i in = _mm256_shuffle_epi8(input, _mm256_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1, 14,
                                                                15, 13, 14, 11, 12, 10, 11, 8, 9, 7, 8, 5, 6, 4, 5));
  const __m256i high =
      _mm256_mulhi_epu16(_mm256_and_si256(in, _mm256_set1_epi32(0x0fc0fc00)), _mm256_set1_epi32(0x04000040));
  const __m256i low =
      _mm256_mullo_epi16(_mm256_and_si256(in, _mm256_set1_epi32(0x003f03f0)), _mm256_set1_epi32(0x01000010));
  return _mm256_or_si256(high, low);
}

/// 6-bit values to symbols: each range of the alphabet is one offset, picked by a table lookup.
__attribute__((target("avx2"))) __m256i sextets_to_symbols(__m256i values) {
  const __m256i offsets = _mm256_setr_epi8(65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0, 65, 71, -4,
                                           -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0);
  __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
  range = _mm256_sub_epi8(range, _mm256_cmpgt_epi8(values, _mm256_set1_epi8(25)));
  return _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, range));
}

/// Encodes 24 bytes a step while 28 can be read; returns the bytes done, a multiple of three.
__attribute__((target("avx2"))) size_t encode_wide(const unsigned char* in, size_t size, char* out) {
  if (size < 28) return 0;
  // The steps load from four bytes before their input; the first has nothing there.
  unsigned char first[32] = {};
  std::memcpy(first + 4, in, 28);
  __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
  size_t done = 0;
  while (true) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done / 3 * 4), sextets_to_symbols(spread_to_sextets(input)));
    done += 24;
    if (size - done < 28) return done;
    input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + done - 4));
  }
}

/// Packs the 6-bit values of each group of four back into three bytes, 24 bytes to the low end of the register.
__attribute__((target("avx2"))) __m256i pack_sextets(__m256i values) {
  const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
  const __m256i words = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
  const __m256i packed =
      _mm256_shuffle_epi8(words, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5,
                                                  4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
  return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, -1, -1));
}

/// Decodes 32 symbols a step while the output has room for a whole store; stops before a block with a foreign
/// symbol, which the scalar loop then finds. Returns the symbols done, a multiple of four.
__attribute__((target("avx2"))) size_t decode_wide(const unsigned char* in, size_t size, char* out) {
  // Each symbol's low and high nibble select bit sets that meet only for a symbol outside the alphabet; the high
  // nibble (and "/" on its own) then selects the offset to its value.
  const __m256i low_classes =
      _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A,
                       0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
  const __m256i high_classes =
      _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
                       0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  const __m256i offsets = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65,
                                           -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i slash = _mm256_set1_epi8(0x2f);
  size_t done = 0;
  // 44 symbols left leave at least 33 bytes of output, so the 32-byte store stays inside it.
  for (; size - done >= 44; done += 32) {
    const __m256i symbols = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + done));
    const __m256i high_nibbles = _mm256_and_si256(_mm256_srli_epi32(symbols, 4), slash);
    const __m256i low = _mm256_shuffle_epi8(low_classes, _mm256_and_si256(symbols, slash));
    const __m256i high = _mm256_shuffle_epi8(high_classes, high_nibbles);
    if (!_mm256_testz_si256(low, high)) break;
    const __m256i roll = _mm256_shuffle_epi8(offsets, _mm256_add_epi8(_mm256_cmpeq_epi8(symbols, slash), high_nibbles));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done / 4 * 3), pack_sextets(_mm256_add_epi8(symbols, roll)));
  }
  return done;
}

#else

size_t encode_wide(const unsigned char*, size_t, char*) { return 0; }
size_t decode_wide(const unsigned char*, size_t, char*) { return 0; }
bool has_avx2() { return false; }

#endif

/// The starts of the pieces of `size` units, `piece` each, the last one taking what is left.
std::vector<size_t> piece_starts(size_t size, size_t piece) {
  std::vector<size_t> starts;
  for (size_t start = 0; start < size; start += piece) starts.push_back(start);
  return starts;
}

/// Decodes whole groups of four symbols and the two or three of a padded end; returns false at a foreign symbol.
bool decode_piece(std::string_view symbols, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(symbols.data());
  const size_t wide = has_avx2() ? decode_wide(in, symbols.size(), out) : 0;
  const size_t groups = (symbols.size() - wide) / 4;
  if (!decode_groups(in + wide, groups, out + wide / 4 * 3)) return false;
  const size_t at = wide + groups * 4;
  out += at / 4 * 3;
  const size_t left = symbols.size() - at;
  // A lone symbol decodes to nothing; the padding check refuses it.
  if (left == 1) return (kBase64Values[in[at]] & kNotBase64) == 0;
  if (left >= 2) {
    const uint8_t a = kBase64Values[in[at]], b = kBase64Values[in[at + 1]];
    const uint8_t c = left == 3 ? kBase64Values[in[at + 2]] : 0;
    if (((a | b | c) & kNotBase64) != 0) return false;
    const uint32_t group = uint32_t{a} << 18 | uint32_t{b} << 12 | uint32_t{c} << 6;
    *out++ = static_cast<char>(group >> 16);
    if (left == 3) *out = static_cast<char>(group >> 8);
  }
  return true;
}

void encode_piece(std::string_view bytes, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t wide = has_avx2() ? encode_wide(in, bytes.size(), out) : 0;
  const size_t groups = (bytes.size() - wide) / 3;
  encode_groups(in + wide, groups, out + wide / 3 * 4);
  const size_t at = wide + groups * 3;
  out += at / 3 * 4;
  const size_t left = bytes.size() - at;
  if (left == 0) return;
  const uint32_t group = uint32_t{in[at]} << 16 | (left == 2 ? uint32_t{in[at + 1]} << 8 : 0);
  out[0] = kSymbols[group >> 18];
  out[1] = kSymbols[group >> 12 & 63];
  out[2] = left == 2 ? kSymbols[group >> 6 & 63] : '=';
  out[3] = '=';
}

bool decode_symbols(std::string_view symbols, char* out) {
  constexpr size_t kSymbolsPerPiece = kBytesPerPiece / 3 * 4;
  if (symbols.size() < 2 * kSymbolsPerPiece) return decode_piece(symbols, out);
  const std::vector<bool> decoded = map_concurrently(piece_starts(symbols.size(), kSymbolsPerPiece), [&](size_t start) {
    return decode_piece(symbols.substr(start, kSymbolsPerPiece), out + start / 4 * 3);
  });
  return std::ranges::all_of(decoded, std::identity());
}

}  // namespace

void base64_encode_to(std::string_view bytes, char* out) {
  if (bytes.size() < 2 * kBytesPerPiece) return encode_piece(bytes, out);
  map_concurrently(piece_starts(bytes.size(), kBytesPerPiece), [&](size_t start) {
    encode_piece(bytes.substr(start, kBytesPerPiece), out + start / 3 * 4);
    return true;
  });
}

std::string base64_encode(std::string_view bytes) {
  std::string text(base64_encoded_size(bytes.size()), '\0');
  base64_encode_to(bytes, text.data());
  return text;
}

std::string base64_data_uri(std::string_view media_type, std::string_view bytes) {
  const std::string head = fmt::format("data:{};base64,", media_type);
  std::string uri(head.size() + base64_encoded_size(bytes.size()), '\0');
  std::ranges::copy(head, uri.begin());
  base64_encode_to(bytes, uri.data() + head.size());
  return uri;
}

std::string base64_decode(std::string_view text) {
  const std::string_view symbols = trim_end(text, "=");
  std::string bytes(symbols.size() / 4 * 3 + (symbols.size() % 4 > 1 ? symbols.size() % 4 - 1 : 0), '\0');
  if (!decode_symbols(symbols, bytes.data())) {
    const auto foreign =
        std::ranges::find_if(symbols, [](char c) { return !is_ascii_alnum(c) && c != '+' && c != '/'; });
    fail("Invalid symbol {}, offset {}.", static_cast<unsigned char>(*foreign), foreign - symbols.begin());
  }
  const size_t padding = text.size() - symbols.size();
  if (text.size() % 4 != 0 || padding > 2) fail("Invalid padding");
  // Padding leaves low bits of the last symbol unused, and a strict reading wants them zero.
  if (padding > 0 && (kBase64Values[static_cast<unsigned char>(symbols.back())] & (padding == 1 ? 0x3 : 0xF)) != 0) {
    fail("Invalid last symbol {}, offset {}.", static_cast<unsigned char>(symbols.back()), symbols.size() - 1);
  }
  return bytes;
}

}  // namespace orvanta
