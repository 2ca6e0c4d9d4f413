/*
 * Checks the text, line splitting, hashing, Base64 and URL helpers against fixed results.
 * Non-ASCII samples stand where a byte-wise shortcut would split a character or miscount. Base64
 * is also held against plain_base64, a slow encoder kept here, and its decoder must name the exact
 * byte and offset of a foreign symbol. The tests share no state.
 */
#include "base/text.h"

#include <gmock/gmock.h>

#include <cctype>
#include <random>

#include "base/crypto.h"
#include "base/line_splitter.h"
#include "base/url.h"
#include "support/checks.h"

namespace orvanta::test {
namespace {

using testing::ElementsAre;

TEST(Text, TrimsAndSplitsAtUnicodeWhiteSpace) {
  EXPECT_EQ(trim("\u3000\u00A0 论文\t\n"), "论文");
  // U+00A0 is the bytes C2 A0, so trimming must compare whole characters rather than bytes.
  EXPECT_EQ(trim(" \xA0"), "\xA0") << "half a no-break space is no white space";
  EXPECT_EQ(collapse_whitespace(" a\u2003\n b "), "a b");
  // A final newline opens no further line, but the empty line in the middle counts. Splitting at a
  // comma, by contrast, keeps the empty parts at both ends.
  EXPECT_THAT(split_lines("a\r\n\nb\n"), ElementsAre("a", "", "b"));
  EXPECT_THAT(split(",a,", ","), ElementsAre("", "a", ""));
}

TEST(Text, NeverCutsACharacter) {
  EXPECT_EQ(first_chars("a论文b", 2), "a论");
  EXPECT_EQ(last_chars("a论文😀", 2), "文😀");
  // The text has 1 + 3 + 3 = 7 bytes. Six would cut the last character, so the result stops at
  // four.
  EXPECT_EQ(first_bytes("a论文", 6), "a论");
  EXPECT_EQ(last_bytes("论文a", 6), "文a");
}

TEST(Text, RepairsAndConvertsEncodings) {
  // In turn: an overlong form, an encoded surrogate, a value beyond U+10FFFF and a character
  // missing its last byte.
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE8\xAE"}) EXPECT_FALSE(is_valid_utf8(bad));
  // The two bytes of the unfinished character become a single replacement mark, and the hyphen
  // after them survives.
  EXPECT_EQ(to_valid_utf8("a\xE8\xAE-\xFF"), "a\uFFFD-\uFFFD");
  EXPECT_EQ(decode_text("\xC2\xDB\xCE\xC4", "GB18030"), "论文");
  EXPECT_EQ(to_lower("ÉI"), "éi");
  EXPECT_EQ(ascii_lower("ÉI"), "Éi");
}

TEST(LineSplitter, GivesTheSameLinesWhereverThePiecesFall) {
  const std::string_view stream = "论文\r\n\nlast";
  // The cuts run from 0 to the full size, so a piece may be empty, a character may be split, and
  // at 7 the carriage return is parted from its newline.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    for (std::string_view piece : {stream.substr(0, cut), stream.substr(cut)}) {
      splitter.append(piece);
      while (const auto line = splitter.next_line()) lines.emplace_back(*line);
    }
    // The last line has no newline, so next_line does not give it out; it has to be fetched as the
    // rest.
    lines.emplace_back(splitter.take_rest());
    EXPECT_THAT(lines, ElementsAre("论文", "", "last")) << cut;
  }
}

TEST(Crypto, MatchesKnownValuesAndRefusesBadBase64) {
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The fixed 4 is the version, and the digit 8, 9, a or b carries the variant bits.
  EXPECT_THAT(uuid_v4(), testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  EXPECT_EQ(base64_encode("foob"), "Zm9vYg==");
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  for (size_t length = 0; length < 5; ++length) {
    const std::string bytes = every_byte.substr(length) + std::string(length, '\0');
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
  }
  // Offsets count from zero. In the last case h is 33, binary 100001, but a single final byte uses
  // just the top two bits of its second symbol; the other four must be zero, as in g, which is 32.
  const std::pair<const char*, const char*> bad[] = {
      {"Zm9vYg", "Invalid padding"},
      {"Zm9 vYg=", "Invalid symbol 32, offset 3."},
      {"Z=9v", "Invalid symbol 61, offset 1."},
      {"Z===", "Invalid padding"},
      {"Zm9v*", "Invalid symbol 42, offset 4."},
      {"Zm9vYh==", "Invalid last symbol 104, offset 5."},
  };
  for (const auto& [text, reason] : bad) EXPECT_EQ(test::error_of([&] { base64_decode(text); }), reason) << text;
}

/// Six bits at a time, as the standard says it, to hold the fast encoder against.
std::string plain_base64(std::string_view bytes) {
  constexpr std::string_view kSymbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t bit = 0; bit < bytes.size() * 8; bit += 6) {
    unsigned value = 0;
    for (size_t i = bit; i < bit + 6; ++i) {
      // Bits are taken from the highest down, and those past the end count as zero. For "foob", 32
      // bits give six symbols, the last made of the bits 10 and four zeros: 32, or g.
      const bool set = i < bytes.size() * 8 && (static_cast<unsigned char>(bytes[i / 8]) >> (7 - i % 8) & 1);
      value = value << 1 | set;
    }
    text += kSymbols[value];
  }
  // Six symbols need (4 - 2) % 4 = 2 signs; the outer remainder turns 4 into 0 when the text is
  // already full.
  return text + std::string((4 - text.size() % 4) % 4, '=');
}

// Long texts go through the processor's wide steps, 24 bytes at a time, and their ends through the plain loop.
TEST(Crypto, LongBase64MatchesTheStandardAndFindsEveryForeignSymbol) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  // Above six megabytes the text is cut into pieces that threads encode and decode at once.
  for (const size_t length : {27u, 28u, 29u, 51u, 52u, 53u, 100u, 1000u, 4099u, (7u << 20) + 1}) {
    std::string bytes(length, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    const std::string text = base64_encode(bytes);
    EXPECT_EQ(text, plain_base64(bytes)) << length;
    EXPECT_EQ(base64_decode(text), bytes) << length;
  }
  std::string long_text = base64_encode(std::string(7 << 20, 'x'));
  // The damage lies deep inside a text long enough to be cut up, and the offset must still count
  // from the start of the whole text.
  long_text[(5 << 20) + 3] = '*';
  EXPECT_EQ(test::error_of([&] { base64_decode(long_text); }),
            fmt::format("Invalid symbol 42, offset {}.", (5 << 20) + 3));
  // 3000 is divisible by 3, so the 4000 symbols end without padding.
  std::string bytes(3000, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  const std::string text = base64_encode(bytes);
  for (int byte = 0; byte < 256; ++byte) {
    // The 64 valid symbols are skipped; the equals sign stays in, since it is foreign in the
    // middle of a text.
    if (std::isalnum(byte) || byte == '+' || byte == '/') continue;
    for (const size_t at : {5u, 63u, 1000u, 3990u}) {
      std::string damaged = text;
      damaged[at] = static_cast<char>(byte);
      EXPECT_EQ(test::error_of([&] { base64_decode(damaged); }), fmt::format("Invalid symbol {}, offset {}.", byte, at))
          << byte << " at " << at;
    }
  }
}

TEST(Url, FindsTheHostThatWouldBeReached) {
  // Case and default ports are normalised away. What stands before the @ is credentials, not the
  // host, and in 0x7f.1 the last number fills the remaining three bytes, giving 127.0.0.1.
  const std::pair<const char*, const char*> cases[] = {
      {" HTTPS://Example.ORG:443/a b?q=论 ", "https://example.org"},
      {"http://localhost:80@evil.example/", "http://evil.example"},
      {"http://0x7f.1:8080", "http://127.0.0.1:8080"},
      {"http://[::1]:3/", "http://[::1]:3"},
  };
  for (const auto& [text, origin] : cases) EXPECT_EQ(Url::parse(text).origin(), origin);
  EXPECT_EQ(Url::parse(cases[0].first).text, "https://example.org/a%20b?q=%E8%AE%BA");
  EXPECT_TRUE(Url::parse(cases[1].first).has_credentials);
  // These lack a scheme, lack a host or have a space inside the host.
  for (const char* bad : {"", "example.org/a", "https://", "https://a b/"}) EXPECT_FALSE(Url::try_parse(bad)) << bad;
}

TEST(Url, JoinsReferencesAndEscapesQueries) {
  const Url base = Url::parse("https://a.example/x/y?old=1");
  // The reference resolves against the folder /x/, one step up from which is the root; the old
  // query is dropped.
  EXPECT_EQ(base.join("../z").text, "https://a.example/z");
  EXPECT_EQ(base.join("//b.example/c").text, "https://b.example/c");
  const Url query = Url::parse(with_query(base.text, {{"q", "a+b &论"}}));
  // The existing query stays in front. A plus must become %2B, or a form decoder would read it as
  // a space.
  EXPECT_EQ(query.query, "old=1&q=a%2Bb%20%26%E8%AE%BA");
  // Escapes without two hex digits stay as they are, and decoding goes on behind them.
  EXPECT_EQ(percent_decode("%41%4%zz%42"), "A%4%zzB");
}

}  // namespace
}  // namespace orvanta::test
