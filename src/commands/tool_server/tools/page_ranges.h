// A selection of pages as the agent writes it: "1-4", "2,5,6", "3".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvanta::tool_server {

/// Ascending and distinct. Reading stops at twelve pages.
std::vector<uint32_t> parse_page_ranges(std::string_view selection);

struct PageRun {
  uint32_t first;
  uint32_t last;
};

/// The longest runs of consecutive numbers in an ascending list.
std::vector<PageRun> consecutive_runs(const std::vector<uint32_t>& pages);

}  // namespace orvanta::tool_server
