// Texts to vectors. The gateway's reply is distrusted: a call gives exactly one finite, non-empty vector for each text,
// in the order of the texts, or fails as a whole.
#pragma once

#include <span>

#include "commands/llm/state.h"

namespace orvanta::llm {

using Embedding = std::vector<float>;

struct EmbeddingRequest {
  std::string url;
  std::string model;
  /// Set its `stop` or `total_timeout` to bound the call further.
  GatewayLink link;
};

/// Without a model the configured one is used.
EmbeddingRequest prepare_embedding_request(HttpClient client, const LlmConfig& config,
                                           const std::optional<std::string>& model, Duration timeout);

/// One request for all the texts.
std::vector<Embedding> embed_texts(const EmbeddingRequest& request, std::span<const std::string> texts);

/// Any number of texts, sent in batches.
std::vector<Embedding> llm_embed(LlmStreamState& state, const std::vector<std::string>& texts,
                                 const std::optional<std::string>& model);

}  // namespace orvanta::llm
