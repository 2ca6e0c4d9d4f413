// How many tokens a model takes and gives. The numbers come from a gateway's own listing where one has been handed
// over, and are kept for the life of the process; otherwise they are estimated from the model's name.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "base/clock.h"
#include "base/json.h"
#include "commands/model_limits/estimate.h"

namespace orvanta::model_limits {

/// Context windows by model id.
using ContextLimits = std::map<std::string, uint64_t>;

/// Replaces what is known about the gateway by what its answer to GET /models tells.
void learn_model_limits_from_listing(std::string_view base_url, const Json& listing);
void forget_learned_model_limits(std::string_view base_url);
/// How long ago the gateway's listing was learned.
std::optional<Duration> learned_limits_age(std::string_view base_url);

ModelLimits lookup_model_limits(std::string_view base_url, std::string_view model);
/// The given models, and at most 200 that the gateway listed.
ContextLimits model_context_limits_for(std::string_view base_url, const std::vector<std::string>& models);

}  // namespace orvanta::model_limits
