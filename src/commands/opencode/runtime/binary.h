// Finds the agent's program: shipped with the application, installed for this user, or on PATH, in that order.
#pragma once

#include <vector>

#include "base/record.h"

namespace orvanta::opencode {

enum class BinarySource { bundled, appdata, system_path, missing };
ORVANTA_ENUM(BinarySource, bundled, appdata, system_path, missing)

struct AgentBinary {
  Path path;
  BinarySource source;
};

std::vector<Path> bundled_binary_folders();
std::optional<AgentBinary> find_agent_binary(const std::vector<Path>& bundled_folders);

}  // namespace orvanta::opencode
