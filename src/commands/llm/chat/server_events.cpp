/*
 * Takes the payload out of a "data:" line, allowing for blanks around it, and parses it.
 */
#include "commands/llm/chat/server_events.h"

#include "base/text.h"

namespace orvanta::llm {
namespace {

std::string_view data_of(std::string_view line) { return trim(strip_prefix(trim_start(line), "data:").value_or("")); }

}  // namespace

std::optional<Json> parse_sse_data_line(std::string_view line) {
  const std::string_view data = data_of(line);
  if (data.empty()) return std::nullopt;
  if (auto event = Json::try_parse(data)) return event;
  // Only data that does not parse as it stands is repaired and tried once more.
  return Json::try_parse(to_valid_utf8(data));
}

bool is_sse_end_marker(std::string_view line) { return data_of(line) == "[DONE]"; }

}  // namespace orvanta::llm
