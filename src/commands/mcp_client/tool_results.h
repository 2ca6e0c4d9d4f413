// Turns the text that a tool of the paper-search server returns into paper records.
#pragma once

#include "commands/paper/results.h"

namespace orvanta::mcp_client {

struct McpPaperSearchResult {
  paper::Papers papers;
  std::vector<paper::SourceStat> source_stats;
  /// The texts that do not read as papers, a tool's own error messages among them.
  std::string text_output;
};
ORVANTA_RECORD(McpPaperSearchResult, snake_case, papers, source_stats, text_output)

/// A tool named "search_x" finds papers of the source x, except "search_papers", which asks several.
McpPaperSearchResult read_tool_result(std::string_view tool_name, const Json& result);

}  // namespace orvanta::mcp_client
