// Secrets, kept by the desktop's secret service under the application's identifier and an account name per secret.
// Where there is no such service a read finds nothing and a write fails: there is no clear-text fallback.
#pragma once

#include <optional>
#include <string>

namespace orvanta {

/// Each throws `Error` with the service's own text; callers say what they were doing.
std::optional<std::string> read_secret(const std::string& account);
void store_secret(const std::string& account, const std::string& secret);
/// A missing entry is no error.
void delete_secret(const std::string& account);

}  // namespace orvanta
