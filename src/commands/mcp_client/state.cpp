/*
 * Answers status requests and tool calls through one shared session, guarded by mutex_. Both let
 * ensure_session() start a session where none exists, and call_once() throws a session away when
 * its request fails. shut_down() requests the stop before it tries the lock, since a running call
 * holds the lock until its wait is broken off. That stop is final: ensure_session() throws from
 * then on.
 */
#include "commands/mcp_client/state.h"

#include "base/guarded.h"
#include "commands/mcp_client/launcher.h"

namespace orvanta::mcp_client {

McpPaperStatus PaperMcpState::status() {
  const auto launcher = find_paper_mcp_launcher();
  if (!launcher) return {.message = "未找到 services/paper-mcp 运行环境"};
  const std::lock_guard lock(mutex_);
  try {
    ensure_session(*launcher);
  } catch (const Cancelled&) {
    // A stop has to reach the caller as an exception, not as a status message.
    throw;
  } catch (const Error& error) {
    return {.available = true, .launcher = launcher_text(*launcher), .message = error.what()};
  }
  return {.available = true,
          .connected = true,
          .launcher = session_->launcher_text(),
          .tool_names = session_->tool_names(),
          .message = fmt::format("paper-search-mcp 已连接（{} 个学术工具就绪）", session_->tool_names().size())};
}

Json PaperMcpState::call_tool(const std::string& name, const Json& arguments) {
  const Json params = Json::object({{"name", name}, {"arguments", arguments}});
  const std::lock_guard lock(mutex_);
  if (!session_) {
    const auto launcher = find_paper_mcp_launcher();
    if (!launcher) fail("未检测到 services/paper-mcp 环境或 uvx，请确认已安装 paper-search-mcp");
    ensure_session(*launcher);
  }
  try {
    return call_once(params);
  } catch (const Cancelled&) {
    throw;
  } catch (const Error&) {
    // call_once() has already dropped the failed session, so ensure_session() starts a fresh one.
    // An error reply from a running server leads here too, so one call may run a tool twice. A
    // second failure goes to the caller.
    const auto launcher = find_paper_mcp_launcher();
    if (!launcher) throw;
    ensure_session(*launcher);
    return call_once(params);
  }
}

void PaperMcpState::shut_down() {
  closing_.request_stop();
  // By the system's clock, since GCC 12's thread sanitizer does not see a lock that is taken by the steady one.
  if (const std::unique_lock lock(mutex_, std::chrono::system_clock::now() + 200ms); lock) session_.reset();
}

void PaperMcpState::ensure_session(const CommandLine& launcher) {
  if (closing_.stop_requested()) throw Cancelled();
  if (!session_) session_ = std::make_unique<PaperMcpSession>(launcher, reply_timeout_, closing_.get_token());
}

Json PaperMcpState::call_once(const Json& params) {
  // Armed before the request, so that a stop drops the session just as an error does.
  ScopeExit drop_session([this] { session_.reset(); });
  Json result = session_->request("tools/call", params);
  drop_session.dismiss();
  return result;
}

}  // namespace orvanta::mcp_client
