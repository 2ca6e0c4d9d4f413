// The commands on the agent, its sessions and the workspaces it works in.
#pragma once

#include "shell/feature.h"

namespace orvanta::opencode {

extern const Feature feature;

}  // namespace orvanta::opencode
