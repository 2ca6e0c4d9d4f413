// Finds and kills all that a child started. A descendant can leave the child's process group and session, and lose its
// parent too; what it keeps is the environment, so every child carries a marker there.
#pragma once

#include <optional>
#include <string_view>

namespace orvanta {

/// Kills the session led by `leader`, every process whose environment has the entry `marker`, and all their
/// descendants. Returns when none is running any more, or after two seconds.
void kill_process_tree(std::optional<int> leader, std::string_view marker);

/// False also for a process that has ended and waits to be reaped.
bool is_process_running(int pid);

}  // namespace orvanta
