/*
 * Wraps OpenSSL's SHA-256 and random generator, and builds hex digests, UUIDs and ids on them.
 * Digests and random bytes are raw bytes in a std::string until hex_encode makes text of them.
 * Hashing a string and hashing a file both go through Sha256, which is fed by update and read once
 * by finish.
 */
#include "base/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"

namespace orvanta {
namespace {

unsigned char* raw(std::string& bytes) { return reinterpret_cast<unsigned char*>(bytes.data()); }

std::string format_uuid(std::string bytes, int version) {
  // The version replaces the high four bits of byte 6, so version 4 turns 0xAB into 0x4B. Byte 8
  // gets the variant bits 10 at its top.
  bytes[6] = static_cast<char>((bytes[6] & 0x0F) | version << 4);
  bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);
  const std::string hex = hex_encode(bytes);
  // Uses the first 32 hex digits, so a SHA-256 digest, which has 64, is cut to its first 16 bytes.
  return fmt::format("{}-{}-{}-{}-{}", hex.substr(0, 8), hex.substr(8, 4), hex.substr(12, 4), hex.substr(16, 4),
                     hex.substr(20, 12));
}

}  // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
  if (!context_ || !EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr)) fail("SHA-256 is not available");
}

void Sha256::update(std::string_view bytes) { EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()); }

// Finalizes the context, which is not initialized again, so one object serves one message.
std::string Sha256::finish() {
  std::string digest(SHA256_DIGEST_LENGTH, '\0');
  EVP_DigestFinal_ex(context_.get(), raw(digest), nullptr);
  return digest;
}

std::string sha256(std::string_view bytes) {
  Sha256 digest;
  digest.update(bytes);
  return digest.finish();
}

std::string sha256_hex(std::string_view bytes) { return hex_encode(sha256(bytes)); }

std::string sha256_of_file(const Path& path) {
  const Descriptor file = open_regular_file(path);
  Sha256 digest;
  char block[64 * 1024];
  // An empty piece ends the loop. Memory use stays at one block however long the file is.
  for (auto piece = file.read_some(block); !piece.empty(); piece = file.read_some(block)) digest.update(piece);
  return digest.finish();
}

std::string sha256_hex_of_file(const Path& path) { return hex_encode(sha256_of_file(path)); }

bool equals_in_constant_time(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp reads the same length from both, so the sizes have to match first. Its time does
  // not depend on where the bytes differ.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string random_bytes(size_t count) {
  std::string bytes(count, '\0');
  // The count is passed as an int and has to fit in one.
  if (RAND_bytes(raw(bytes), static_cast<int>(count)) != 1) fail("the system's random source failed");
  return bytes;
}

std::string uuid_v4() { return format_uuid(random_bytes(16), 4); }

// The same name gives the same id. Version 8 is the UUID version left to an application's own
// layout.
std::string uuid_from_name(std::string_view name) { return format_uuid(sha256(name), 8); }

std::string new_id(std::string_view prefix) { return std::string(prefix) + replace_all(uuid_v4(), "-", ""); }

std::string hex_encode(std::string_view bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string hex;
  // The byte is unsigned so that the shift gives 0 to 15: 0xF0 becomes "f0", where a negative char
  // would give a negative index.
  for (unsigned char byte : bytes) hex += {kDigits[byte >> 4], kDigits[byte & 15]};
  return hex;
}

}  // namespace orvanta
