// The lines of a server-sent event stream, as gateways and the agent write them: one JSON value on each "data:" line.
#pragma once

#include "base/json.h"

namespace orvanta::llm {

inline constexpr size_t kMaxEventLineBytes = 16 * 1024 * 1024;

/// Nothing for any other line, or for data that is no JSON. Invalid UTF-8 is replaced.
std::optional<Json> parse_sse_data_line(std::string_view line);
/// "data: [DONE]".
bool is_sse_end_marker(std::string_view line);

}  // namespace orvanta::llm
