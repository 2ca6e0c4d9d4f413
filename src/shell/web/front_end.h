// Serves the embedded front end. A path that names no file gets the application's page, and every page gets the
// content security policy, completed with the hashes of the scripts that the build put there.
#pragma once

#include <optional>

#include "shell/context.h"
#include "shell/web/response.h"

namespace orvanta {

/// Where a stored page has one of these, each answer has a fresh nonce that its policy admits.
inline constexpr std::string_view kScriptNonceToken = "__ORVANTA_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNonceToken = "__ORVANTA_STYLE_NONCE__";

WebResponse serve_front_end(const AppContext& context, std::string_view url);

/// The application's page with its policy in an element at the top of its head instead of a header, for a view that is
/// handed the page with its address and so spares the page its first round trip. Nothing without the page or a head.
std::optional<std::string> front_end_page_text(const AppContext& context);

}  // namespace orvanta
