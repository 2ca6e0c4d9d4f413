// The domain packs: the page's list and install commands, and the bodies of the agent's three pack tools.
#pragma once

#include "base/json.h"
#include "shell/feature.h"

namespace orvanta {
class App;
}

namespace orvanta::packs {

extern const Feature feature;

/// The agent's `nerith_list_domain_packs`.
Json list_domain_packs();
/// The agent's `nerith_ensure_domain_pack`: installs or confirms the pack and hands over its plotting guide.
Json ensure_domain_pack(App& app, const Json& arguments);

}  // namespace orvanta::packs
