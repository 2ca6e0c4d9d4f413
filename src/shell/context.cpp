/*
 * Settles where the page comes from and what it may load. `generate_context` checks a release
 * bundle for the page, picks the origin for the kind of build and fills the policy template with
 * the deployment's sources. `has_origin` then tells whether an address belongs to such an origin.
 */
#include "shell/context.h"

#include "base/deployment.h"
#include "base/error.h"
#include "base/text.h"
#include "base/url.h"

namespace orvanta {
namespace {

// Each name in braces needs an argument in `content_security_policy`; a missing one shows only at
// run time, as an exception from the formatter.
constexpr std::string_view kPolicy =
    "default-src 'self'; "
    "script-src 'self' 'wasm-unsafe-eval' {packages}; "
    "style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; "
    "img-src 'self' {assets} data: blob: {images}; "
    "media-src 'self' {assets} data: blob:; "
    "frame-src 'self' {assets} blob:; "
    "worker-src 'self' blob:; "
    "connect-src 'self' {assets} blob: data: {commands} {packages}{figure_index}; "
    "object-src 'none'; "
    "base-uri 'self'; "
    "form-action 'self'";

std::string content_security_policy() {
  const auto assets = fmt::format("asset: http://asset.localhost https://asset.localhost {}", kAssetOrigin);
  const auto commands = fmt::format("ipc: http://ipc.localhost {}://ipc.localhost", kPageScheme);
  // The figure worker's package index, when it lies elsewhere than the script packages.
  const auto index = Url::try_parse(deployment::figure_package_index());
  const bool apart = index && index->is_web() && index->origin() != deployment::kScriptPackagesOrigin;
  // Brings its own space, because the template puts it directly behind the packages. An index that
  // is no web address, or that shares their origin, adds nothing.
  const std::string figure_index = apart ? " " + index->origin() : "";
  return fmt::format(fmt::runtime(kPolicy), fmt::arg("assets", assets), fmt::arg("commands", commands),
                     fmt::arg("packages", deployment::kScriptPackagesOrigin), fmt::arg("figure_index", figure_index),
                     fmt::arg("images", deployment::kOutsideImageSources));
}

}  // namespace

AppContext generate_context(FrontEndBundle front_end, BuildKind build) {
  const bool embedded = build == BuildKind::release;
  // A development build skips this check, since its page comes from the server and not from the
  // bundle.
  if (embedded && !find_embedded(front_end.files, fmt::format("/{}", kMainWindow.page))) {
    fail("the front end has no {}", kMainWindow.page);
  }
  return {.front_end = front_end,
          .build = build,
          .origin = std::string(embedded ? kBundleOrigin : deployment::kDevelopmentServer),
          .content_security_policy = content_security_policy()};
}

bool has_origin(std::string_view url, std::string_view origin) {
  const auto rest = strip_prefix(url, origin);
  // The character after the origin must end the host. A rest of "/index.html" passes, while
  // ".example" belongs to a longer host name and fails. `origin` must therefore have no slash at
  // its end.
  return rest && (rest->empty() || contains("/?#", rest->front()));
}

}  // namespace orvanta
