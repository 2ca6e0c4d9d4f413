/*
 * Passes three image tools on to the media module with the workspace and the call's arguments, and
 * returns its answers unchanged, with no JSON formatting at this level.
 */
#include "commands/media/image_tools.h"
#include "commands/media/stock.h"
#include "commands/tool_server/tools/tools.h"

namespace orvanta::tool_server {

std::string generate_slide_image(const ToolCall& call) {
  return media::generate_slide_image(call.workspace, call.args.values());
}

std::string fetch_stock_image(const ToolCall& call) {
  return media::fetch_stock_image(call.workspace, call.args.values());
}

std::string generate_paper_schematic(const ToolCall& call) {
  return media::generate_paper_schematic(call.workspace, call.args.values());
}

}  // namespace orvanta::tool_server
