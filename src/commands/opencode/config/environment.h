// The agent runs with a home of its own and with secrets in its environment, and whatever it starts inherits both. The
// programs that it starts for the user, shell commands and local MCP servers, are meant to have neither.
#pragma once

#include <map>
#include <string>

#include "base/json.h"

namespace orvanta::opencode {

inline constexpr const char* kAgentPasswordVariable = "OPENCODE_SERVER_PASSWORD";

/// Before it serves a workspace the agent waits for a package install, which nothing here needs and which takes over a
/// minute to fail when the registry cannot be reached. So it runs with this variable on.
inline constexpr const char* kNpmOffline = "npm_config_offline";

/// By the name of their variable.
using Secrets = std::map<std::string, std::string>;

/// The variables to set for such a program, so that it finds the user's settings and fonts and sees no secret.
Json user_environment(const Secrets& secrets);

}  // namespace orvanta::opencode
