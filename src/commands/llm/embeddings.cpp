/*
 * Turns texts into vectors through the gateway's embeddings endpoint. prepare_embedding_request
 * settles the address, model and link; embed_texts sends one batch and puts the vectors in the
 * order of the texts; llm_embed cuts a long list into batches and joins the results. The reply is
 * checked strictly, because a vector matched to the wrong text would go unnoticed.
 */
#include "commands/llm/embeddings.h"

#include <cmath>

#include "base/text.h"

namespace orvanta::llm {
namespace {

constexpr size_t kBatchSize = 64;

// "/v1" and "/v1/chat/completions" both become "/v1/embeddings", and a path that already ends that
// way is kept.
std::string with_embeddings_ending(std::string_view path) {
  if (path.ends_with("/embeddings")) return std::string(path);
  return fmt::format("{}/embeddings", strip_suffix(path, "/chat/completions").value_or(path));
}

// The query is set aside so that the ending lands on the path: "/v1/" with the query "a=1" gives
// "/v1/embeddings?a=1". An empty path counts as "/v1". An address that does not parse gets the
// ending as plain text.
std::string embeddings_url(const std::string& base_url) {
  const auto url = Url::try_parse(base_url);
  if (!url) return with_embeddings_ending(base_url);
  const std::string_view path = trim_end(url->path, "/");
  return url->origin() + with_embeddings_ending(path.empty() ? "/v1" : path) + (url->query.empty() ? "" : "?") +
         url->query;
}

Json request_batch(const EmbeddingRequest& request, std::span<const std::string> texts) {
  Json input = Json::array();
  // Gateways refuse an empty input.
  for (const std::string& text : texts) input.push_back(is_blank(text) ? " " : text);
  auto outcome = post_json(request.link, request.url, Json::object({{"input", input}, {"model", request.model}}));
  if (const auto* failure = std::get_if<HttpFailure>(&outcome)) {
    const auto detail = extract_upstream_error(Json::try_parse(failure->body).value_or(Json()));
    // Prefers the gateway's own error text, and otherwise quotes the start of the body.
    fail("Embedding API 错误 ({}): {}", failure->status, detail.value_or(std::string(first_chars(failure->body, 280))));
  }
  const std::string body = read_body_with_idle_timeout(request.link, std::get<HttpResponse>(outcome));
  Json reply = attempt("解析 Embedding API 响应失败: ", [&] { return Json::parse(body); });
  // A gateway may report an error under a successful status too.
  if (const auto error = extract_upstream_error(reply)) fail("Embedding API 错误: {}", *error);
  return reply;
}

// Without an "index" the item's place in the reply is used. With three texts the valid values are
// 0 to 2, so an index of 3 fails instead of writing past the slots.
size_t index_of(const Json& item, size_t position, size_t count) {
  const auto index = item.contains("index") ? item["index"].as_uint() : position;
  if (!index) fail("Embedding 响应包含无效 index: {}", item["index"].dump());
  if (*index >= count) fail("Embedding 响应 index ({}) 越界 (batch len = {})", *index, count);
  return *index;
}

Embedding read_vector(const Json& numbers, size_t index) {
  if (!numbers.is_array()) fail("Embedding 项 {} 缺少 embedding 数组", index);
  // embed_texts takes an empty slot for one not yet filled, so an empty vector would defeat its
  // check for duplicates.
  if (numbers.items().empty()) fail("Embedding 项 {} 返回空向量", index);
  Embedding vector;
  vector.reserve(numbers.items().size());
  for (const Json& element : numbers.items()) {
    const auto number = element.as_double();
    if (!number) fail("Embedding 项 {} 包含非数值元素", index);
    // Tests the element as stored, so a number that does not survive the conversion is caught as
    // well.
    if (!std::isfinite(vector.emplace_back(*number))) fail("Embedding 项 {} 包含非有限浮点数", index);
  }
  return vector;
}

}  // namespace

// The model given in the call comes first, then the configured one, then the default; blank names
// are skipped. The link's stop token is left unset for the caller to fill in.
EmbeddingRequest prepare_embedding_request(HttpClient client, const LlmConfig& config,
                                           const std::optional<std::string>& model, Duration timeout) {
  const std::string configured = non_blank(config.embedding_model).value_or(std::string(kDefaultEmbeddingModel));
  return {.url = embeddings_url(normalize_base_url(config.base_url)),
          .model = non_blank(model).value_or(configured),
          .link = {.client = std::move(client), .api_key = config.api_key, .timeout = timeout}};
}

std::vector<Embedding> embed_texts(const EmbeddingRequest& request, std::span<const std::string> texts) {
  if (texts.empty()) return {};
  const Json reply = request_batch(request, texts);
  if (!reply["data"].is_array()) fail("Embedding API 响应缺少 data 数组");
  const Json::Array& items = reply["data"].items();
  // Must hold before the slots are filled: with fewer items some texts would end up without a
  // vector.
  if (items.size() != texts.size()) fail("Embedding 返回数量 ({}) 与输入数量 ({}) 不匹配", items.size(), texts.size());
  // As many items as texts, and no index twice: every slot gets filled.
  std::vector<Embedding> slots(texts.size());
  for (size_t position = 0; position < items.size(); ++position) {
    const size_t index = index_of(items[position], position, slots.size());
    if (!slots[index].empty()) fail("Embedding 响应包含重复 index: {}", index);
    slots[index] = read_vector(items[position]["embedding"], index);
  }
  return slots;
}

// Sends the batches one after another, so 150 texts go out as 64, 64 and 22. A failure in one of
// them fails the whole command, and no partial result is returned.
std::vector<Embedding> llm_embed(LlmStreamState& state, const std::vector<std::string>& texts,
                                 const std::optional<std::string>& model) {
  const LlmConfig config = load_usable_llm_config();
  const GatewayLink link = state.link(config.api_key, state.chat_timeout);
  EmbeddingRequest request = prepare_embedding_request(link.client, config, model, link.timeout);
  // Carried over by hand, since prepare_embedding_request takes only the client and the timeout
  // from the link.
  request.link.stop = link.stop;
  std::vector<Embedding> vectors;
  for (size_t start = 0; start < texts.size(); start += kBatchSize) {
    const auto batch = std::span(texts).subspan(start, std::min(kBatchSize, texts.size() - start));
    auto embedded = attempt("[openai_compat] ", [&] { return embed_texts(request, batch); });
    // Appending batch by batch keeps vector n with text n across the whole list.
    std::ranges::move(embedded, std::back_inserter(vectors));
  }
  return vectors;
}

}  // namespace orvanta::llm
