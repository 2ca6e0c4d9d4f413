// Where a run of string bytes that JSON carries as they are ends: printable ASCII other than a quote or a backslash.
// A request or reply that carries a document in base64 is almost all such bytes, so both the reader and the writer
// skip them sixteen at a time and copy the run whole.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvanta {

constexpr bool is_plain_json_byte(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

/// The first byte from `at` that is not plain, or `end`.
inline const char* skip_plain_json_bytes(const char* at, const char* end) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20), quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
  while (end - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // The comparison is signed, so the bytes from 0x80 up count as below the space too.
    const __m128i special = _mm_or_si128(_mm_cmplt_epi8(bytes, space),
                                         _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
    if (const int mask = _mm_movemask_epi8(special)) return at + __builtin_ctz(static_cast<unsigned>(mask));
    at += 16;
  }
#else
  constexpr uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  const auto has_zero = [](uint64_t word) { return (word - kOnes) & ~word & kHighs; };
  while (end - at >= 8) {
    uint64_t bytes;
    std::memcpy(&bytes, at, 8);
    if (((bytes | (bytes - kOnes * 0x20)) & kHighs) != 0 || has_zero(bytes ^ (kOnes * '"')) != 0 ||
        has_zero(bytes ^ (kOnes * '\\')) != 0) {
      break;
    }
    at += 8;
  }
#endif
  while (at != end && is_plain_json_byte(static_cast<unsigned char>(*at))) ++at;
  return at;
}

}  // namespace orvanta
