// The commands on research workspaces: their files, their inventory, their integrity gates and their creation. They
// keep the agent's prefix, since the agent's workflow is what uses them.
#pragma once

#include "shell/feature.h"

namespace orvanta::workspace {

extern const Feature feature;

}  // namespace orvanta::workspace
