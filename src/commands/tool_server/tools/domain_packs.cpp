/*
 * Hands three tool calls to the packs module and returns its JSON as indented text; listing
 * ignores the call, and running Python also passes the workspace.
 */
#include "commands/packs/commands.h"
#include "commands/packs/runner.h"
#include "commands/tool_server/tools/tools.h"

namespace orvanta::tool_server {

std::string list_domain_packs(const ToolCall&) { return packs::list_domain_packs().dump_pretty(); }

std::string ensure_domain_pack(const ToolCall& call) {
  return packs::ensure_domain_pack(call.app, call.args.values()).dump_pretty();
}

std::string run_domain_python(const ToolCall& call) {
  return packs::run_domain_python(call.app, call.workspace, call.args.values()).dump_pretty();
}

}  // namespace orvanta::tool_server
