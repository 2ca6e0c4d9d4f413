/*
 * A call registers a promise under a fresh id, emits the job and blocks its thread until the reply
 * command fulfils that promise or the time is up. An outcome without a value means that the call
 * was cancelled.
 */
#include "commands/tool_server/bridge.h"

#include "base/crypto.h"

namespace orvanta::tool_server {
namespace {

struct BridgeRequest {
  std::string call_id;
  std::string_view kind;
  Path workspace_dir;
  Json args;
};
ORVANTA_RECORD(BridgeRequest, snake_case, call_id, kind, workspace_dir, args)

}  // namespace

Json call_frontend_bridge(const ToolCall& call, const BridgeJobKind& kind, const Json& args) {
  NerithMcpServerState& state = call.server();
  const std::string call_id = new_id(kind.id_prefix);
  // The future is taken before the event goes out, so that even an immediate reply finds its
  // promise.
  auto reply = (*state.pending_bridge_calls.lock())[call_id].get_future();
  // Runs on every way out, so a reply after the timeout finds nothing.
  const ScopeExit forget([&] { state.pending_bridge_calls.lock()->erase(call_id); });
  if (call.stop().stop_requested()) fail("{}", kind.when_cancelled);

  call.app.emit("nerith-mcp-bridge-request", BridgeRequest{call_id, kind.name, call.workspace, args});
  if (reply.wait_for(state.bridge_timeout) == std::future_status::timeout) fail("{}", kind.when_late);
  const std::optional<BridgeOutcome> outcome = reply.get();
  if (!outcome) fail("{}", kind.when_cancelled);
  if (outcome->error) throw Error(*outcome->error);
  return outcome->payload;
}

void nerith_mcp_bridge_reply(NerithMcpServerState& state, const std::string& call_id, bool ok,
                             const std::optional<Json>& payload, const std::optional<std::string>& error) {
  // Extracting under the lock gives the promise to one reply alone; setting it twice would throw.
  auto pending = state.pending_bridge_calls.lock()->extract(call_id);
  if (!pending) return;
  pending.mapped().set_value(ok ? BridgeOutcome{.payload = payload}
                                : BridgeOutcome{.error = error.value_or("前端工具执行失败")});
}

}  // namespace orvanta::tool_server
