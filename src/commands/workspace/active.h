// The workspace that the agent's tools work in when a call names none: the one that the user opened or that a turn
// started in last. The last writer wins.
#pragma once

#include <optional>

#include "base/guarded.h"
#include "base/path.h"

namespace orvanta::workspace {

struct ActiveWorkspaceState {
  Guarded<std::optional<Path>> folder;
};

inline void set_active_workspace(ActiveWorkspaceState& state, const Path& folder) { state.folder.exchange(folder); }

}  // namespace orvanta::workspace
