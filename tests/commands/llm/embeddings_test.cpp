/*
 * Checks that llm_embed sends texts in batches and returns each vector at the position of its
 * text, and that a reply which leaves a position or value in doubt fails the whole call. The last
 * test calls prepare_embedding_request directly to check how the endpoint is built from a base
 * address.
 */
#include "commands/llm/embeddings.h"

#include "fixture.h"

namespace orvanta::llm {
namespace {

using Embeddings = GatewayTest;

TEST_F(Embeddings, GoInBatchesAndComeBackInOrder) {
  std::vector<std::string> texts(130, "filler");
  texts[1] = "\n";
  // The 130 texts go out as 64, 64 and 2. Only the final batch contains "last", so only it gets
  // this reply, whose items are in reverse order. Text 129 is at index 1 of that batch and must
  // receive [0.1, 1].
  gateway.script({{.path = "/embeddings",
                   .when_body = "last",
                   .body = R"({"data": [{"index": 1, "embedding": [0.1, 1]}, {"index": 0, "embedding": [0]}]})"}});
  texts.back() = "last";
  const Json vectors = app.call("llm_embed", {{"texts", texts}, {"model", " "}});
  ASSERT_EQ(vectors.items().size(), 130);
  EXPECT_EQ(vectors[129], "[0.1, 1.0]"_json);
  const auto requests = gateway.requests("/zelmar/v1/embeddings");
  ASSERT_EQ(requests.size(), 3);
  EXPECT_EQ(requests[0].body["input"].items().size(), 64);
  // A blank text is sent as one space, not removed, which keeps the later texts at their
  // positions.
  EXPECT_EQ(requests[0].body["input"][1], " ");
  EXPECT_EQ(requests[0].body["model"], "text-embedding-3-small");
}

TEST_F(Embeddings, AReplyThatCouldMisplaceAVectorFailsTheCall) {
  // Each entry follows a good vector without an index, which takes position 0 by its place in the
  // list; hence a second index of 0 is a duplicate. 1.0 is refused because an index must be
  // written as an integer. 1e39 fits a double but overflows a 32-bit float to infinity. "1, 2"
  // adds two items, making three for two texts.
  const std::pair<const char*, const char*> second_items[] = {
      {R"({"index": 0, "embedding": [1]})", "Embedding 响应包含重复 index: 0"},
      {R"({"index": 2, "embedding": [1]})", "Embedding 响应 index (2) 越界 (batch len = 2)"},
      {R"({"index": 1.0, "embedding": [1]})", "Embedding 响应包含无效 index: 1.0"},
      {R"({"embedding": []})", "Embedding 项 1 返回空向量"},
      {R"({"embedding": [null]})", "Embedding 项 1 包含非数值元素"},
      {R"({"embedding": [1e39]})", "Embedding 项 1 包含非有限浮点数"},
      {"7", "Embedding 项 1 缺少 embedding 数组"},
      {"1, 2", "Embedding 返回数量 (3) 与输入数量 (2) 不匹配"},
  };
  const Args two_texts = {{"texts", Json::array({"a", "b"})}};
  for (const auto& [item, message] : second_items) {
    gateway.script({{.path = "/embeddings", .body = fmt::format(R"({{"data": [{{"embedding": [1]}}, {}]}})", item)}});
    EXPECT_EQ(app.error("llm_embed", two_texts), fmt::format("[openai_compat] {}", message));
  }
  gateway.script({{.path = "/embeddings", .status = 401, .body = R"({"error": {"message": "expired"}})"}});
  EXPECT_EQ(app.error("llm_embed", two_texts), "[openai_compat] Embedding API 错误 (401): expired");
}

TEST(EmbeddingRequest, FindsTheEndpointFromAnyFormOfBase) {
  // A bare host gains /v1, a known endpoint at the end of the path is replaced, and port and query
  // are kept.
  const std::pair<const char*, const char*> cases[] = {
      {"https://a.example", "https://a.example/v1/embeddings"},
      {"https://a.example/x/chat/completions", "https://a.example/x/embeddings"},
      {"https://a.example:8443/x/embeddings/?v=1", "https://a.example:8443/x/embeddings?v=1"},
  };
  for (const auto& [base, url] : cases) EXPECT_EQ(prepare_embedding_request({}, {.base_url = base}, {}, 1s).url, url);
}

}  // namespace
}  // namespace orvanta::llm
