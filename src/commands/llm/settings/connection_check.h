// The settings form's "test connection": does the gateway accept the key, does a model answer, and what is left of the
// quota. Nothing is saved, and trouble on the network is a result, not an error.
#pragma once

#include "commands/llm/settings/form.h"
#include "commands/llm/state.h"
#include "commands/llm/transport.h"

namespace orvanta::llm {

struct QuotaInfo {
  std::optional<double> hard_limit_usd;
  std::optional<double> used_usd;
  std::optional<double> remaining_usd;
  std::optional<std::string> plan_label;
};
ORVANTA_RECORD(QuotaInfo, snake_case, hard_limit_usd, used_usd, remaining_usd, plan_label)

struct LlmTestResult {
  bool ok = false;
  int64_t latency_ms = 0;
  std::vector<std::string> available_models;
  std::optional<QuotaInfo> quota_info;
  std::string message;
};
ORVANTA_RECORD(LlmTestResult, snake_case, ok, latency_ms, available_models, quota_info, message)

/// The ids of the gateway's models; nothing when it gives no listing. Fails only when the key is refused.
std::optional<std::vector<std::string>> list_models(const GatewayLink& link, const std::string& base_url);

/// Tests the form's values, or without them the saved settings.
LlmTestResult llm_test_connection(LlmStreamState& state, const std::optional<LlmSaveInput>& form);

}  // namespace orvanta::llm
