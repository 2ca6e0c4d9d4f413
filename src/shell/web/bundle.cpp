/*
 * Looks a key up in the embedded tables and inflates its body anew on every call, and gathers the
 * script hashes that one page's policy has to list.
 */
#include "shell/web/bundle.h"

#include <brotli/decode.h>

#include <memory>

namespace orvanta {
namespace {

// The whole input is handed over at once, so a decoder that asks for more has met a truncated
// stream. That ends the loop as a failure, just as corrupt data does.
std::optional<std::string> inflate(std::string_view stored) {
  const std::unique_ptr<BrotliDecoderState, void (*)(BrotliDecoderState*)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  const auto* input = reinterpret_cast<const uint8_t*>(stored.data());
  size_t input_left = stored.size();
  std::string body;
  body.reserve(stored.size());

  BrotliDecoderResult result;
  do {
    uint8_t block[4096];
    uint8_t* output = block;
    size_t output_left = sizeof block;
    result = BrotliDecoderDecompressStream(decoder.get(), &input_left, &input, &output_left, &output, nullptr);
    // The decoder has moved `output` past what it wrote, so the difference is this round's byte
    // count, often less than a full block at the end.
    body.append(reinterpret_cast<const char*>(block), output - block);
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  return result == BROTLI_DECODER_RESULT_SUCCESS ? std::optional(std::move(body)) : std::nullopt;
}

}  // namespace

std::optional<std::string> bundle_get(const FrontEndBundle& bundle, std::string_view key) {
  const auto stored = find_embedded(bundle.files, key);
  return stored ? inflate(*stored) : std::nullopt;
}

std::vector<std::string_view> page_policy_hashes(const FrontEndBundle& bundle, std::string_view key) {
  std::vector<std::string_view> hashes(bundle.script_hashes.begin(), bundle.script_hashes.end());
  for (const auto& [page, hash] : bundle.inline_script_hashes) {
    if (page == key) hashes.push_back(hash);
  }
  return hashes;
}

}  // namespace orvanta
