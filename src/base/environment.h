// The process's environment, which the application reads and never changes.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace orvanta {

/// Nothing when the variable is unset or empty.
inline std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return value;
}

}  // namespace orvanta
