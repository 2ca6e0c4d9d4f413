/*
 * Turns a selection such as "2,5-7" into ascending, distinct page numbers, and groups such numbers
 * into runs so that a renderer can start once per run.
 */
#include "commands/tool_server/tools/page_ranges.h"

#include <set>

#include "base/error.h"
#include "base/text.h"

namespace orvanta::tool_server {
namespace {

constexpr size_t kMaxPages = 12;

PageRun parse_run(std::string_view part) {
  if (const auto ends = split_once(part, "-")) {
    const auto first = parse_number<uint32_t>(trim(ends->first));
    const auto last = parse_number<uint32_t>(trim(ends->second));
    if (!first || !last) fail("无效页码范围: {}", part);
    if (*first == 0 || *first > *last) fail("页码范围必须从 1 开始且起止合法: {}", part);
    return {*first, *last};
  }
  const auto page = parse_number<uint32_t>(part);
  if (!page) fail("无效页码: {}", part);
  if (*page == 0) fail("页码必须从 1 开始");
  return {*page, *page};
}

}  // namespace

std::vector<uint32_t> parse_page_ranges(std::string_view selection) {
  std::set<uint32_t> pages;
  for (std::string_view part : split(selection, ",")) {
    // Checked before the next part is parsed, so "1-12,x" is accepted: the rest is not read at
    // all.
    if (pages.size() == kMaxPages) break;
    if (is_blank(part)) continue;
    const PageRun run = parse_run(trim(part));
    // The counter is 64 bits wide because a run ending at 4294967295 would wrap a 32-bit one to 0
    // and add wrong pages.
    for (uint64_t page = run.first; page <= run.last && pages.size() < kMaxPages; ++page) pages.insert(page);
  }
  if (pages.empty()) fail("未解析到有效页码: {}", selection);
  return {pages.begin(), pages.end()};
}

std::vector<PageRun> consecutive_runs(const std::vector<uint32_t>& pages) {
  std::vector<PageRun> runs;
  for (uint32_t page : pages) {
    // Pages 1, 2, 5 give the runs 1-2 and 5-5.
    if (runs.empty() || runs.back().last + 1 != page) runs.push_back({page, page});
    runs.back().last = page;
  }
  return runs;
}

}  // namespace orvanta::tool_server
