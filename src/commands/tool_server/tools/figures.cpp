#include "commands/figures/export.h"
#include "commands/figures/theme.h"
#include "commands/tool_server/tools/tools.h"

namespace orvanta::tool_server {

std::string convert_svg(const ToolCall& call) {
  return figures::convert_svg(call.workspace.native(), call.args.values()).dump_pretty();
}

std::string figure_theme(const ToolCall& call) {
  return figures::run_figure_theme_action(call.workspace.native(), call.args.values()).dump_pretty();
}

}  // namespace orvanta::tool_server
