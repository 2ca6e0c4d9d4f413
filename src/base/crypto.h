// Digests, randomness and the text forms of binary data.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/path.h"

struct evp_md_ctx_st;

namespace orvanta {

class Sha256 {
 public:
  Sha256();
  void update(std::string_view bytes);
  /// The 32 bytes of the digest. Ends the computation.
  std::string finish();

 private:
  std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> context_;
};

std::string sha256(std::string_view bytes);
std::string sha256_hex(std::string_view bytes);
std::string sha256_of_file(const Path& path);
std::string sha256_hex_of_file(const Path& path);

/// For tokens: the time taken does not tell where two texts of one length differ.
bool equals_in_constant_time(std::string_view a, std::string_view b);

std::string random_bytes(size_t count);
/// A random UUID in its lower-case hyphenated form.
std::string uuid_v4();
/// A UUID of the same form that depends only on `name`.
std::string uuid_from_name(std::string_view name);
/// The prefix and the 32 digits of a random UUID.
std::string new_id(std::string_view prefix = "");

/// Lower case.
std::string hex_encode(std::string_view bytes);
/// The standard alphabet, padded.
std::string base64_encode(std::string_view bytes);
/// The length of that text.
constexpr size_t base64_encoded_size(size_t bytes) { return (bytes + 2) / 3 * 4; }
/// Writes exactly `base64_encoded_size(bytes.size())` symbols to `out`; the pieces of a longer text when each but
/// the last holds a multiple of three bytes.
void base64_encode_to(std::string_view bytes, char* out);
/// "data:", the media type, ";base64," and the bytes, encoded into the text in one pass.
std::string base64_data_uri(std::string_view media_type, std::string_view bytes);
/// Strict: throws `Error` on white space, a foreign symbol or wrong padding.
std::string base64_decode(std::string_view text);

}  // namespace orvanta
