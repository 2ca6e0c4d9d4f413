// The commands that give the front end the outside paper-search MCP server.
#pragma once

#include "shell/feature.h"

namespace orvanta::mcp_client {

extern const Feature feature;

}  // namespace orvanta::mcp_client
