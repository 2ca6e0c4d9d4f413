// Secrets, kept by the desktop's secret service under the application's identifier and an account name per secret.
// Where there is no such service a read finds nothing and a write fails: there is no clear-text fallback.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

/// Each throws `Error` with the service's own text; callers say what they were doing.
std::optional<std::string> read_secret(const std::string& account);
void store_secret(const std::string& account, const std::string& secret);
/// A missing entry is no error.
void delete_secret(const std::string& account);

/// What may be shown of a secret: "abcd****wxyz", only "****" of a short one, and nothing of a blank one.
std::string mask_secret(std::string_view secret, size_t leading_chars = 4);
bool is_masked(std::string_view text);
/// What a form sends back for a secret that the user left alone.
bool is_masked_or_blank(std::string_view text);

}  // namespace orvanta
