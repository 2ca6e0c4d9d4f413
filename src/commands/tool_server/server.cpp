#include "commands/tool_server/server.h"

#include "base/crypto.h"
#include "base/text.h"
#include "commands/tool_server/http_message.h"
#include "commands/tool_server/json_rpc.h"
#include "platform/socket.h"

namespace orvanta::tool_server {
namespace {

/// Gives a shortage of descriptors or threads time to pass.
constexpr Duration kPauseAfterFailedAccept = 50ms;

std::string respond_to(App& app, IncomingRequest request, const std::string& token) {
  if (!equals_in_constant_time(request.headers["authorization"], "Bearer " + token)) {
    return format_http_response(401, "text/plain", "Unauthorized");
  }
  if (!request.path.starts_with("/mcp")) return format_http_response(404, "text/plain", "Not Found");
  if (const std::string method = ascii_upper(request.method); method != "POST") {
    return format_http_response(405, "text/plain", method == "GET" ? "Method Not Allowed" : "");
  }
  const auto answer = answer_json_rpc(app, request.body);
  return format_http_response(answer ? 200 : 202, "application/json", answer ? answer->dump() : "");
}

void handle_mcp_connection(App& app, const Descriptor& socket, const std::string& token, const std::stop_token& stop) {
  char block[4096];
  const auto receive = [&] {
    await_readable(socket, stop);
    return socket.read_some(block);
  };
  socket.write_all(respond_to(app, read_http_request(receive), token));
}

void run_mcp_listener(App& app, const Descriptor& listener, const std::string& token, const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    try {
      const auto socket = std::make_shared<Descriptor>(accept_connection(listener, stop));
      // A connection that fails has nobody left to tell.
      app.spawn(
          [&app, socket, token, stop] { if_possible([&] { handle_mcp_connection(app, *socket, token, stop); }); });
    } catch (const std::exception&) {
      sleep_unless_stopped(kPauseAfterFailedAccept, stop);
    }
  }
}

}  // namespace

McpServerInfo start_nerith_mcp_server(App& app) {
  auto& state = app.state<NerithMcpServerState>();
  const auto running = state.server_info.lock();
  if (*running) return **running;

  const auto listener = std::make_shared<Descriptor>(attempt("无法启动本地 Nerith MCP 监听端口: ", listen_on_loopback));
  const uint16_t port = attempt("无法读取 Nerith MCP 监听地址: ", [&] { return local_port(*listener); });
  const std::string token = new_id() + new_id();
  app.spawn(
      [&app, listener, token, stop = state.closing.get_token()] { run_mcp_listener(app, *listener, token, stop); });
  return running->emplace(port, fmt::format("http://127.0.0.1:{}/mcp", port), token);
}

}  // namespace orvanta::tool_server
