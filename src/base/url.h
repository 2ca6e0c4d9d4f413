// Absolute URLs, read by the same parser that the HTTP client connects with, so that the host which is checked is the
// host which is reached.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta {

struct Url {
  /// Throws `Error` with the parser's reason. Spaces and other text in the path and query are escaped.
  static Url parse(std::string_view text);
  static std::optional<Url> try_parse(std::string_view text);

  /// Resolves a reference such as a Location header against this URL.
  Url join(std::string_view reference) const;
  /// "https://host", with the port unless it is the scheme's own.
  std::string origin() const;
  bool is_web() const { return scheme == "http" || scheme == "https"; }
  /// "localhost", "127.0.0.1" or "[::1]".
  bool is_loopback() const;

  std::string text;              ///< The whole URL, normalised.
  std::string scheme;            ///< Lower case.
  std::string host;              ///< Lower-case ASCII; IPv4 in dotted form, IPv6 in brackets; empty without one.
  std::optional<uint16_t> port;  ///< The one given, else the scheme's.
  std::string path;              ///< Still escaped.
  std::string query;             ///< Still escaped, without "?".
  bool has_credentials = false;
};

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

/// Escapes all but letters, digits, "-._~" and the characters in `keep`.
std::string percent_encode(std::string_view text, std::string_view keep = "");
/// Leaves a malformed escape as it stands.
std::string percent_decode(std::string_view text);
/// Appends the escaped parameters to `url`, after "?" or "&" as needed.
std::string with_query(std::string url, const QueryParameters& parameters);

}  // namespace orvanta
