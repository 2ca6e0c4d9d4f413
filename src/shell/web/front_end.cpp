/*
 * Turns a request's address into a page or asset from the bundle, and gives each HTML page a
 * policy that fits the very body being sent. `serve_front_end` tries several keys in turn, then
 * `attach_policy` fills the nonces and adds the hashes to the configured policy.
 * `front_end_page_text` takes the same path and copies the finished policy from the header into
 * the page's head.
 */
#include "shell/web/front_end.h"

#include <fmt/core.h>

#include <cstring>

#include "base/crypto.h"
#include "base/text.h"
#include "base/url.h"
#include "base/xml.h"

namespace orvanta {
namespace {

class Policy {
 public:
  explicit Policy(std::string_view text) {
    for (std::string_view directive : split(text, ";")) {
      const auto words = split(trim(directive), " ");
      directives_[std::string(words[0])].assign(words.begin() + 1, words.end());
    }
  }

  // A directive that the configured policy lacks is created here and no longer falls back to
  // default-src. Adding 'self' keeps the page's own files loading, as in "script-src 'self'
  // 'nonce-7'".
  void admit(const std::string& directive, std::string_view source) {
    auto& sources = directives_[directive];
    if (!is_one_of("'self'", sources)) sources.emplace_back("'self'");
    sources.emplace_back(source);
  }

  std::string text() const {
    std::vector<std::string> parts;
    for (const auto& [name, sources] : directives_) parts.push_back(fmt::format("{} {}", name, join(sources, " ")));
    return join(parts, "; ");
  }

 private:
  std::map<std::string, std::vector<std::string>> directives_;
};

// Eight random bytes printed as a decimal number: digits alone need no escaping in an attribute or
// in the policy.
std::string new_nonce() {
  uint64_t number;
  std::memcpy(&number, random_bytes(sizeof number).data(), sizeof number);
  return std::to_string(number);
}

// Each occurrence gets a nonce of its own. The search resumes where the replacement starts, and it
// ends because digits can't form the token again.
void fill_nonces(std::string& page, std::string_view token, const std::string& directive, Policy& policy) {
  for (size_t at = page.find(token); at != page.npos; at = page.find(token, at)) {
    const std::string nonce = new_nonce();
    page.replace(at, token.size(), nonce);
    policy.admit(directive, fmt::format("'nonce-{}'", nonce));
  }
}

void attach_policy(WebResponse& page, const AppContext& context, std::string_view key) {
  Policy policy(context.content_security_policy);
  page.body = to_valid_utf8(page.body);
  fill_nonces(page.body, kScriptNonceToken, "script-src", policy);
  fill_nonces(page.body, kStyleNonceToken, "style-src", policy);
  for (std::string_view hash : page_policy_hashes(context.front_end, key)) policy.admit("script-src", hash);
  // Written last, since both the nonces and the hashes extend the policy.
  page.headers["Content-Security-Policy"] = policy.text();
}

// One closing "/" is dropped before decoding, so "docs/" asks for "docs" while an escaped slash at
// the end stays part of the name.
std::string requested_file(std::string_view url) {
  const std::string_view escaped = request_path(url);
  const std::string path = to_valid_utf8(percent_decode(strip_suffix(escaped, "/").value_or(escaped)));
  return path.empty() ? std::string(kMainWindow.page) : path;
}

// Brings a path into the form of the bundle's keys: "docs\.//a.js" becomes "/docs/a.js". A ".." is
// kept as an ordinary component and is not followed.
std::string key_of(std::string_view candidate) {
  const std::string path = replace_all(candidate, "\\", "/");
  std::string key;
  for (std::string_view component : split(path, "/")) {
    if (!component.empty() && component != ".") key.append("/").append(component);
  }
  return key;
}

}  // namespace

WebResponse serve_front_end(const AppContext& context, std::string_view url) {
  const std::string path = requested_file(url);
  // For "about" the order is "about", "about.html", "about/index.html" and then the application's
  // page, so an exact file wins over a page.
  for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string(kMainWindow.page)}) {
    const std::string key = key_of(candidate);
    auto body = bundle_get(context.front_end, key);
    if (!body) continue;
    // Members are initialised in order, so the type is read from the body before the body is moved
    // out.
    WebResponse response{.content_type = content_type_of(*body, path), .body = std::move(*body)};
    if (key.ends_with(".html")) attach_policy(response, context, key);
    return response;
  }
  return {.status = 404};
}

std::optional<std::string> front_end_page_text(const AppContext& context) {
  constexpr std::string_view kHead = "<head>";
  WebResponse page = serve_front_end(context, fmt::format("{}/{}", kBundleOrigin, kMainWindow.page));
  const size_t head = page.body.find(kHead);
  if (page.status != 200 || head == std::string::npos) return std::nullopt;
  const std::string policy = escape_xml_text(page.headers.at("Content-Security-Policy"));
  // A policy in an element governs only what comes after it, so it goes directly behind the
  // opening tag.
  page.body.insert(head + kHead.size(),
                   fmt::format(R"(<meta http-equiv="Content-Security-Policy" content="{}">)", policy));
  return std::move(page.body);
}

}  // namespace orvanta
