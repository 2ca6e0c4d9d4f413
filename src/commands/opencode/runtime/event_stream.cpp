/*
 * Reads the agent's event stream line by line and emits each parsed event to the page. The outer
 * loop treats an error, a refusal and a normal end alike: it pauses, then connects again.
 */
#include "commands/opencode/runtime/event_stream.h"

#include "base/line_splitter.h"
#include "commands/llm/chat/server_events.h"

namespace orvanta::opencode {
namespace {

constexpr Duration kReconnectPause = 800ms;

void forward_events(App& app, const AgentConnection& connection) {
  HttpRequest request = connection.prepare({"GET", "/global/event"});
  request.headers.emplace_back("Accept", "text/event-stream");
  HttpResponse response = connection.client.send(std::move(request));
  if (!response.ok()) return;
  // New for each connection, so half a line from a broken stream is not joined to the next one. A
  // piece may hold part of a line or several.
  LineSplitter lines;
  while (const auto piece = response.next_chunk()) {
    lines.append(*piece);
    while (const auto line = lines.next_line()) {
      if (const auto event = llm::parse_sse_data_line(*line)) app.emit("opencode-event", *event);
    }
    // The tail of a dropped line is no data line, so only that one event is lost.
    if (lines.pending_bytes() > llm::kMaxEventLineBytes) lines.take_rest();
  }
}

}  // namespace

// The check comes after the pause, right before the next connection; the first is made without it.
void run_agent_event_stream(App& app, const AgentConnection& connection, const std::function<bool()>& server_is_gone) {
  do {
    if_possible([&] { forward_events(app, connection); });
  } while (sleep_unless_stopped(kReconnectPause, connection.stop) && !server_is_gone());
}

}  // namespace orvanta::opencode
