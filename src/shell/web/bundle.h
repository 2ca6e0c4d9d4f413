// The built front end as the executable carries it. scripts/embed-front-end.mjs writes the tables.
#pragma once

#include <string>
#include <vector>

#include "base/embedded.h"

namespace orvanta {

struct InlineScriptHash {
  std::string_view page;
  std::string_view hash;
};

/// Hashes are in the form of a policy's sources: 'sha256-...'.
struct FrontEndBundle {
  /// Keys begin with "/"; each body is one Brotli stream.
  EmbeddedFiles files;
  std::span<const std::string_view> script_hashes;
  std::span<const InlineScriptHash> inline_script_hashes;
};

/// Only the application's executable defines this, so nothing else waits for the front end's build.
FrontEndBundle embedded_front_end();

/// Nothing when the key is unknown or its body does not inflate.
std::optional<std::string> bundle_get(const FrontEndBundle& bundle, std::string_view key);

/// Those of all script files, and those of the page's own inline scripts.
std::vector<std::string_view> page_policy_hashes(const FrontEndBundle& bundle, std::string_view key);

}  // namespace orvanta
