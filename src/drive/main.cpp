// orvanta-drive: the core without the window, for tests and benchmarks. One JSON value a line:
//
//   in   {"id": 1, "cmd": "read_file", "args": {"path": "main.tex"}}
//   out  {"id": 1, "ok": "..."}  or  {"id": 1, "error": "..."}
//   in   {"id": 2, "tool_server": true}      starts the agent's tool server if need be
//   out  {"id": 2, "ok": {"url": "...", "token": "..."}}
//   out  {"event": "file-changed", "payload": {...}}
//
// Requests run concurrently, and the end of the input is the exit event. `orvanta-drive --print-commands` prints the
// command table that the page sees instead: names, argument keys and the wire forms of arguments and results.
#include <poll.h>
#include <unistd.h>

#include "base/descriptor.h"
#include "base/line_splitter.h"
#include "base/text.h"
#include "commands/tool_server/server.h"
#include "core/core.h"
#include "platform/signals.h"
#include "shell/page_channel.h"

namespace orvanta {
namespace {

class Driver {
 public:
  [[noreturn]] void run() {
    const auto subscription = core_.app().events().listen([this](std::string_view name, std::string_view payload) {
      write_line(fmt::format(R"({{"event":{},"payload":{}}})", Json(name).dump(), payload));
    });
    run_at_thread_edge([this] { read_requests(); });
    core_.exit(0);
  }

 private:
  void read_requests() {
    const Descriptor input(STDIN_FILENO);
    LineSplitter lines;
    char block[64 * 1024];
    pollfd ready[] = {{input.get(), POLLIN}, {exit_signal_descriptor(), POLLIN}};
    while (!ready[1].revents) {
      if (poll(ready, std::size(ready), -1) <= 0 || !ready[0].revents) continue;
      const std::string_view piece = input.read_some(block);
      if (piece.empty()) return handle(lines.take_rest());
      lines.append(piece);
      while (const auto line = lines.next_line()) handle(*line);
    }
  }

  void handle(std::string_view line) {
    if (is_blank(line)) return;
    Json id;
    try {
      Json request = Json::parse(line, {.pack_bytes = true});
      id = request["id"];
      if (request["tool_server"] == true) return respond(id, start_tool_server());
      const auto command = request["cmd"].as_string();
      if (!command) fail("missing field `cmd`");
      core_.dispatch(*command, std::move(request.slot("args")),
                     [this, id](Reply reply) { respond(id, std::move(reply)); });
    } catch (const Error& error) {
      respond(id, {Reply::Kind::error, fmt::format("invalid request: {}", error.what())});
    }
  }

  Reply start_tool_server() {
    const auto server = tool_server::start_nerith_mcp_server(core_.app());
    return {Reply::Kind::json, Json::record({{"url", server.url}, {"token", server.token}}).dump()};
  }

  void respond(const Json& id, Reply reply) {
    if (reply.kind == Reply::Kind::error) return write_line(Json::record({{"id", id}, {"error", reply.body}}).dump());
    if (reply.kind == Reply::Kind::bytes) reply.body = Json(Bytes{std::move(reply.body)}).dump();
    // Framed in place: a reply can be as large as a document with all its pictures.
    reply.body.insert(0, fmt::format(R"({{"id":{},"ok":)", id.dump())).append("}");
    write_line(std::move(reply.body));
  }

  /// A reader that has gone away is no reason to stop working.
  void write_line(std::string line) {
    line += '\n';
    if_possible([&] { output_.lock()->write_all(line); });
  }

  Guarded<Descriptor> output_{Descriptor(STDOUT_FILENO)};
  Core core_;
};

}  // namespace
}  // namespace orvanta

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--print-commands") {
    fmt::print("{}", orvanta::print_page_commands(orvanta::Core().commands()));
    return 0;
  }
  orvanta::Driver().run();
}
