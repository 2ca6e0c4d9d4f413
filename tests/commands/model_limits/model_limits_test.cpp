/*
 * Checks how the context window and output limit of a model are found. They are estimated from the
 * name alone, unless a listing learned for the same gateway states them; each new listing replaces
 * the gateway's previous one, and forgetting it brings the estimate back.
 */
#include "commands/model_limits/model_limits.h"

#include <gtest/gtest.h>

#include "support/checks.h"

namespace orvanta::model_limits {
namespace {

TEST(ModelLimits, AreEstimatedFromTheName) {
  // The pairs are context window, then output limit. A size in the name counts in thousands for
  // 128k but as 32,768 for 32k. In `grok-3-20m-4k` neither size is used, and `o10` is not taken
  // for an `o1`, so it gets the general 128,000.
  const std::pair<const char*, ModelLimits> cases[] = {
      {"qwen2.5-72b-instruct-128k", {128'000, 16'384}},
      {"gpt-4-32k", {32'768, 8'192}},
      {"model-2000k", {2'000'000, 65'536}},
      {"x-3m", {3'000'000, 65'536}},
      {"grok-3-20m-4k", {131'072, 16'384}},
      {"openai/gpt-5-mini", {400'000, 65'536}},
      {"gpt-5.4-pro", {1'000'000, 128'000}},
      {"o3-mini", {200'000, 65'536}},
      {"o10", {128'000, 16'384}},
      {"deepseek-chat", {128'000, 32'768}},
      {"deepseek-v4.1-flash-1214", {1'000'000, 65'536}},
      {" Claude-Sonnet-4.6 ", {1'000'000, 65'536}},
      {"grok-4-fast", {2'000'000, 32'768}},
      {"gemini/模型-8千", {128'000, 16'384}},
  };
  for (const auto& [model, limits] : cases) EXPECT_EQ(infer_model_limits(model), limits) << model;
}

TEST(ModelLimits, AListingOverridesTheEstimateUntilItIsReplacedOrForgotten) {
  learn_model_limits_from_listing(" https://GW.example/v1// ", R"({"data": [
      {"id": "Vendor/Model-X", "context_length": " 131072 ", "max_output_tokens": 8192},
      {"id": "other/model-x", "context_length": 4095, "limit": {"context": 8192, "output": 8192}},
      {"name": "gemini", "context_window": 500000},
      {"id": "fraction", "context_length": 65536.0},
      {"id": 5, "name": "unnamed", "context_length": 65536}]})"_json);
  // Spelled differently from the address learned above; spaces, capitals in the host and final
  // slashes make no difference.
  const char* const gateway = "https://gw.example/v1";
  EXPECT_EQ(lookup_model_limits(gateway, "any/MODEL-X"), (ModelLimits{131'072, 8'192}));
  // The exact name wins over the other model with the same ending. Its 4095 is passed over for the
  // nested 8192, and an output limit as large as the whole window is halved to 4096.
  EXPECT_EQ(lookup_model_limits(gateway, "other/model-x"), (ModelLimits{8'192, 4'096}));
  // The listing gives no output limit here, so that half still comes from the estimate.
  EXPECT_EQ(lookup_model_limits(gateway, "gemini"), (ModelLimits{500'000, 65'536}));
  EXPECT_EQ(lookup_model_limits("https://elsewhere.example", "gemini").context_window, 1'000'000);
  // `fraction` appears because it was asked for, with the estimate, as 65536.0 is not accepted.
  // The blank name and the entry with a numeric id are left out.
  EXPECT_EQ(model_context_limits_for(gateway, {" fraction ", " "}),
            (ContextLimits{
                {"Vendor/Model-X", 131'072}, {"other/model-x", 8'192}, {"gemini", 500'000}, {"fraction", 128'000}}));

  learn_model_limits_from_listing(gateway, R"({"models": [{"id": "new", "max_model_len": 4096}]})"_json);
  EXPECT_EQ(model_context_limits_for(gateway, {}), (ContextLimits{{"new", 4'096}}));
  forget_learned_model_limits(gateway);
  EXPECT_FALSE(learned_limits_age(gateway));
}

}  // namespace
}  // namespace orvanta::model_limits
