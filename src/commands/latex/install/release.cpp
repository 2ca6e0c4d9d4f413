/*
 * Keeps installer downloads to https addresses on the listed release hosts and sends their
 * progress events. request_release does not check its first address itself, so callers pass one
 * that came from validate_download_url; redirects are checked by check_release_hop, which is
 * handed to the HTTP client.
 */
#include "commands/latex/install/release.h"

#include "base/text.h"
#include "commands/latex/state.h"

namespace orvanta::latex {
namespace {

constexpr int kMaxRedirects = 5;
constexpr Duration kConnectLimit = 20s;

bool is_release_host(const Url& url) { return is_one_of(url.host, deployment::kTexReleaseHosts); }

// Refuses a hop by throwing, which ends the request.
void check_release_hop(const Url& url) {
  if (url.scheme != "https" || !is_release_host(url)) fail("Redirect target is outside allowed HTTPS release hosts");
}

}  // namespace

void emit_install_progress(App& app, InstallStage stage, std::string message, std::optional<float> progress) {
  app.emit("latex-install-progress", LaTeXInstallProgress{stage, std::move(message), progress});
}

// Surrounding blanks are ignored. The first rule that is broken decides the error text.
Url validate_download_url(std::string_view text) {
  const auto url = Url::try_parse(trim(text));
  if (!url) fail("Invalid download URL");
  if (url->scheme != "https") fail("Download URL must use https://");
  if (url->has_credentials) fail("Download URL must not contain credentials");
  if (!is_release_host(*url)) fail("Disallowed download host: {}", url->host);
  return *url;
}

// The limit covers the whole transfer, with at most 20 seconds of it for connecting. The stop
// token lets a closing application end the request. Status and body are left to the caller.
HttpResponse request_release(App& app, const Url& url, Duration limit) {
  return HttpClient().send({.url = url.text,
                            .headers = {{"User-Agent", std::string(deployment::kUserAgent)}},
                            .connect_timeout = kConnectLimit,
                            .total_timeout = limit,
                            .stop = app.state<LaTeXCompilationState>().closing.get_token(),
                            .max_redirects = kMaxRedirects,
                            .check_hop = check_release_hop});
}

}  // namespace orvanta::latex
