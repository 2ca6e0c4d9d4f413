// What a model's name tells about its limits, for gateways that do not publish them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvanta::model_limits {

/// In tokens.
struct ModelLimits {
  uint64_t context_window;
  uint64_t max_output;
  bool operator==(const ModelLimits&) const = default;
};

/// The name without its vendor: trimmed, in lower case, from the last "/" on.
std::string model_lookup_key(std::string_view model);

/// By a size token in the name ("128k", "1m"), else by its family.
ModelLimits infer_model_limits(std::string_view model);

}  // namespace orvanta::model_limits
