/*
 * Turns text into URL records through libcurl's URL parser, and escapes and unescapes query text.
 * Parsing trims and escapes the input, feeds it to one parser handle and reads every part back
 * from that handle, so the parts agree with each other. Joining feeds the same handle twice, the
 * base first.
 */
#include "base/url.h"

#include <curl/curl.h>

#include <memory>

#include "base/error.h"
#include "base/text.h"

namespace orvanta {
namespace {

void append_escaped(std::string& text, unsigned char byte) { text += fmt::format("%{:02X}", byte); }

/// Escapes what browsers escape and the parser would refuse. The authority is left alone: its text is a host name.
std::string escape_after_authority(std::string_view url) {
  const size_t slashes = url.find("//");
  const bool has_authority = slashes != url.npos && slashes == url.find_first_of("/?#");
  const size_t start = has_authority ? std::min(url.find_first_of("/?#", slashes + 2), url.size()) : 0;
  std::string escaped(url.substr(0, start));
  for (unsigned char byte : url.substr(start)) {
    if (byte <= ' ' || byte >= 0x7F) {
      append_escaped(escaped, byte);
    } else {
      escaped += static_cast<char>(byte);
    }
  }
  return escaped;
}

class Parser {
 public:
  /// A second call reads its text relative to the first.
  void read(std::string_view text) {
    const std::string escaped = escape_after_authority(trim(text));
    // A NUL left in the authority would end the C string early, and the parser would see a shorter
    // host than the text has.
    const CURLUcode code = contains(escaped, '\0')
                               ? CURLUE_MALFORMED_INPUT
                               : curl_url_set(handle_.get(), CURLUPART_URL, escaped.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (code != CURLUE_OK) throw Error(curl_url_strerror(code));
  }

  Url result() {
    const std::string host = ascii_lower(part(CURLUPART_HOST, CURLU_PUNYCODE).value_or(""));
    // The host is there when read plainly but not as punycode, so its conversion failed.
    if (host.empty() && part(CURLUPART_HOST)) fail("invalid international domain name");
    // Writes the lower-case ASCII host back, so that the whole URL read next carries the same host
    // as the separate field. Bracketed IPv6 addresses are left as parsed.
    if (!host.empty() && !host.starts_with('[')) curl_url_set(handle_.get(), CURLUPART_HOST, host.c_str(), 0);
    return {.text = part(CURLUPART_URL, CURLU_NO_DEFAULT_PORT).value_or(""),
            .scheme = ascii_lower(part(CURLUPART_SCHEME).value_or("")),
            .host = host,
            .port = parse_number<uint16_t>(part(CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("")),
            .path = part(CURLUPART_PATH).value_or("/"),
            .query = part(CURLUPART_QUERY).value_or(""),
            .has_credentials = !part(CURLUPART_USER).value_or("").empty() || part(CURLUPART_PASSWORD)};
  }

 private:
  std::optional<std::string> part(CURLUPart which, unsigned flags = 0) const {
    char* value = nullptr;
    if (curl_url_get(handle_.get(), which, &value, flags) != CURLUE_OK) return std::nullopt;
    // The returned string is built from the buffer before this owner frees it.
    const std::unique_ptr<char, void (*)(void*)> owner(value, curl_free);
    return value;
  }

  std::unique_ptr<CURLU, void (*)(CURLU*)> handle_{curl_url(), curl_url_cleanup};
};

}  // namespace

Url Url::parse(std::string_view text) {
  Parser parser;
  parser.read(text);
  return parser.result();
}

std::optional<Url> Url::try_parse(std::string_view text) {
  return if_possible([&] { return parse(text); });
}

Url Url::join(std::string_view reference) const {
  if (is_blank(reference)) return *this;
  Parser parser;
  parser.read(text);
  parser.read(reference);
  return parser.result();
}

std::string Url::origin() const {
  const bool usual_port = !port || (scheme == "https" && port == 443) || (scheme == "http" && port == 80);
  return usual_port ? fmt::format("{}://{}", scheme, host) : fmt::format("{}://{}:{}", scheme, host, *port);
}

bool Url::is_loopback() const { return host == "localhost" || host == "127.0.0.1" || host == "[::1]"; }

std::string percent_encode(std::string_view text, std::string_view keep) {
  std::string encoded;
  for (char c : text) {
    if (is_ascii_alnum(c) || contains("-._~", c) || contains(keep, c)) {
      encoded += c;
    } else {
      append_escaped(encoded, c);
    }
  }
  return encoded;
}

std::string percent_decode(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char byte = 0;
    const char* digits = text.data() + i + 1;
    // Both digits must lie inside the text and both must be hexadecimal: "%41" becomes "A", while
    // "%4" and "%4g" stay as they are.
    if (text[i] == '%' && i + 2 < text.size() && std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2) {
      decoded += static_cast<char>(byte);
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

std::string with_query(std::string url, const QueryParameters& parameters) {
  for (const auto& [name, value] : parameters) {
    // The test runs again for each parameter, so the "?" added by the first makes the second use
    // "&".
    url += fmt::format("{}{}={}", contains(url, '?') ? '&' : '?', percent_encode(name), percent_encode(value));
  }
  return url;
}

}  // namespace orvanta
