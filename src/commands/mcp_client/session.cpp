/*
 * Starts the server as a child process and drives it through its pipes. The constructor sends
 * initialize, then the initialized notification, then tools/list. request() gives a message its
 * id, writes it with send() and reads lines with next_line() until one carries that id. Both do
 * their waiting in await(), so one deadline covers a whole request and a stop can end it at any
 * wait.
 */
#include "commands/mcp_client/session.h"

#include <poll.h>
#include <unistd.h>

#include "base/deployment.h"
#include "base/error.h"
#include "base/text.h"
#include "commands/mcp_client/launcher.h"

namespace orvanta::mcp_client {
namespace {

constexpr std::string_view kReadFailure = "读取 MCP 响应失败: ";
constexpr size_t kMaxLineBytes = 64'000'000;

Child start_server(const CommandLine& launcher) {
  return attempt(fmt::format("无法启动 paper-search-mcp 子进程 ({}): ", launcher.program),
                 [&] { return Child(launcher, {.in = Stream::pipe(), .out = Stream::pipe()}); });
}

Json message_of(std::string_view method, Json params) {
  return Json::object({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

}  // namespace

// The member function launcher_text hides the free one here, hence the qualified call. server_ is
// already built when the body runs, so a throw from the handshake destroys it too.
PaperMcpSession::PaperMcpSession(const CommandLine& launcher, Duration reply_timeout, std::stop_token stop)
    : launcher_text_(mcp_client::launcher_text(launcher)),
      reply_timeout_(reply_timeout),
      stop_(std::move(stop)),
      server_(start_server(launcher)) {
  // On a blocking pipe, a message larger than the free room would hold write() past the deadline
  // and out of reach of a stop.
  server_.in.set_non_blocking();
  const Json client = Json::object({{"name", "orvanta-desktop"}, {"version", deployment::kVersion}});
  request("initialize",
          Json::object({{"capabilities", Json::object()}, {"clientInfo", client}, {"protocolVersion", "2024-11-05"}}));
  attempt("写入 MCP 通知失败: ",
          [&] { send(message_of("notifications/initialized", Json::object()), Deadline(reply_timeout_)); });

  // A failure here only leaves tool_names_ empty, whereas a failed initialize ends the
  // constructor.
  const Json listing = if_possible([&] { return request("tools/list", Json::object()); }).value_or(Json());
  for (const Json& tool : listing["tools"].items()) {
    if (auto name = tool["name"].as_string()) tool_names_.push_back(std::move(*name));
  }
}

Json PaperMcpSession::request(std::string_view method, Json params) {
  const uint64_t id = next_id_++;
  const Deadline deadline(reply_timeout_);
  Json message = message_of(method, std::move(params));
  message.set("id", id);
  // When time runs out while sending, the loop is skipped and the timeout below is reported.
  const bool sent = attempt("发送 MCP 请求失败: ", [&] { return send(message, deadline); });

  // Log lines, notifications and late replies to earlier requests share the stream.
  while (const auto line = sent ? next_line(deadline) : std::nullopt) {
    if (!is_valid_utf8(*line)) fail("{}stream did not contain valid UTF-8", kReadFailure);
    // Text that is not JSON becomes a null value, which has no matching id and is skipped.
    const Json reply = Json::try_parse(trim(*line)).value_or(Json());
    if (reply["id"].as_uint() != id) continue;
    if (!reply.contains("error")) return reply["result"];
    fail("MCP 错误 ({}): {}", method, reply["error"]["message"].as_string().value_or("未知 MCP 错误"));
  }
  fail("MCP 工具调用超时 ({}s): {}", reply_timeout_ / 1s, method);
}

bool PaperMcpSession::await(const Descriptor& pipe, short events, const Deadline& deadline) {
  const Waker stopped;
  // A token that is already stopped runs the callback at once, so the first poll returns. on_stop
  // is declared after `stopped` and so destroyed before it, and its destructor waits for a
  // callback running on another thread.
  const std::stop_callback on_stop(stop_, [&] { stopped.wake(); });
  pollfd ready[] = {{pipe.get(), events}, {stopped.get(), POLLIN}};
  while (!deadline.passed()) {
    if (poll(ready, std::size(ready), deadline.poll_millis()) <= 0) continue;
    // Looked at first, so that a stop wins over a pipe that is ready as well.
    if (ready[1].revents) throw Cancelled();
    return true;
  }
  return false;
}

bool PaperMcpSession::send(const Json& message, const Deadline& deadline) {
  const std::string line = message.dump() + "\n";
  for (std::string_view rest = line; !rest.empty();) {
    if (!await(server_.in, POLLOUT, deadline)) return false;
    const ssize_t written = write(server_.in.get(), rest.data(), rest.size());
    if (written < 0 && errno != EAGAIN && errno != EINTR) throw OsError();
    if (written > 0) rest.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

std::optional<std::string_view> PaperMcpSession::next_line(const Deadline& deadline) {
  while (true) {
    if (const auto line = lines_.next_line()) return line;
    if (lines_.pending_bytes() > kMaxLineBytes) fail("{}line exceeds {} bytes", kReadFailure, kMaxLineBytes);
    if (!await(server_.out, POLLIN, deadline)) return std::nullopt;
    char block[64 * 1024];
    const std::string_view piece = attempt(kReadFailure, [&] { return server_.out.read_some(block); });
    // A last line without a newline is still delivered; the next call finds nothing pending and
    // reports the closed pipe.
    if (piece.empty() && lines_.pending_bytes() > 0) return lines_.take_rest();
    if (piece.empty()) fail("paper-search-mcp 进程意外关闭管道 (EOF)");
    lines_.append(piece);
  }
}

}  // namespace orvanta::mcp_client
