// From a tool's name to its function. A new tool is an entry in resources/tools/catalogue.json, which is what the agent
// reads, and a row in the table of dispatch.cpp.
#pragma once

#include "base/error.h"
#include "shell/app.h"

namespace orvanta::tool_server {

Json tool_catalogue();

/// The text that the agent reads. Throws `Error` and nothing else.
std::string call_nerith_tool(App& app, std::string_view name, const Json& arguments);

}  // namespace orvanta::tool_server
