// Runs an agent-written plotting script in a domain pack's environment, inside the workspace: the script is kept in
// scripts/, the open figure is exported to figures/ as PDF, SVG, PNG and on request TIFF, with a check of its layout.
#pragma once

#include "base/json.h"
#include "base/path.h"
#include "shell/app.h"

namespace orvanta::packs {

/// The agent's `nerith_run_domain_python`.
Json run_domain_python(App& app, const Path& workspace, const Json& arguments);

}  // namespace orvanta::packs
