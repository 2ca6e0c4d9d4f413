/*
 * Turns session commands into HTTP requests to the agent and checks what comes back. Creating,
 * listing, reading and compacting go through a request that can start or restart the agent;
 * status, abort and delete use the recorded server and fail when there is none. Forking starts the
 * agent if need be, then sends its chain of requests over one connection, where each check must
 * pass before the next step changes anything.
 */
#include "commands/opencode/sessions/lifecycle.h"
#include "commands/workspace/active.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/opencode/config/document.h"
#include "commands/opencode/runtime/launcher.h"
#include "commands/opencode/sessions/prompt.h"

namespace orvanta::opencode {
namespace {

constexpr Duration kCompactTimeout = 180s;
constexpr Duration kForkTimeout = 30s;
constexpr std::string_view kPaperTitle = "[Orvanta/paper/";
constexpr std::string_view kExploreTitle = "[Orvanta/explore/";

// A restart helps only when no answer comes. An answer with an error status is not sent again; it
// fails in check_status under the same action text.
Json json_with_restart(App& app, const AgentRequest& request, std::string_view action) {
  HttpResponse response = opencode_request_with_restart(app, request, fmt::format("{}: ", action));
  check_status(response, action);
  return read_json(response);
}

HttpResponse send_expecting_success(const OpenCodeRuntimeState& state, const AgentRequest& request,
                                    std::string_view when_failed) {
  // Outside the attempt, so that a missing server is reported in its own words, without
  // `when_failed` before them.
  const AgentConnection connection = opencode_connection(state);
  return attempt(when_failed, [&] {
    HttpResponse response = connection.send(request);
    fail_on_error_status(response);
    return response;
  });
}

/// The title up to and including its "] ".
std::string_view session_tag_of(std::string_view title) {
  for (const std::string_view prefix : {kPaperTitle, kExploreTitle}) {
    // "[Orvanta/paper/p1] Draft" leaves "p1] Draft" after the prefix, which splits into "p1" and
    // "Draft". Cutting the five characters of the name off the title gives "[Orvanta/paper/p1] ".
    // A title without the prefix becomes "" and does not split.
    const auto project_and_name = split_once(strip_prefix(title, prefix).value_or(""), "] ");
    if (!project_and_name || project_and_name->first.empty() || is_blank(project_and_name->second)) continue;
    // The result points into the caller's title, which must outlive it.
    return title.substr(0, title.size() - project_and_name->second.size());
  }
  fail("需要指定论文工坊或探索会话标题");
}

void check_session_belongs_here(const Json& session, std::string_view tag, const Path& workspace_dir) {
  // Only exploration sessions are held to their project by title; for papers the folder decides
  // alone. The closing "] " in the tag keeps project 1 from matching a session of project 12.
  if (tag.starts_with(kExploreTitle) && !session["title"].text().starts_with(tag)) fail("原会话不属于当前探索项目");
  const auto directory = session["directory"].as_string();
  if (!directory) fail("原会话缺少工作区路径");
  // Canonical paths make two spellings of one folder equal, for example through a symbolic link. A
  // path that cannot be resolved is a failure, not a mismatch.
  const auto is_same = [&] { return canonical_path(workspace_dir) == canonical_path(*directory); };
  if (!attempt("无法核对会话工作区: ", is_same)) fail("原会话不属于当前工作区");
}

}  // namespace

Json opencode_session_create(App& app, const std::string& workspace_dir, const std::optional<std::string>& title,
                             std::optional<bool> activate_mcp) {
  // An absent value counts as true. The switch comes before the request, so it stays in force even
  // when creating the session fails.
  if (activate_mcp != false) {
    workspace::set_active_workspace(app.state<workspace::ActiveWorkspaceState>(), workspace_dir);
  }
  const Json body = non_blank(title) ? Json::object({{"title", title}}) : Json::object();
  return json_with_restart(app, {"POST", "/session", workspace_dir, 10s, body}, "创建会话失败");
}

Json opencode_session_list(App& app, const std::string& workspace_dir) {
  return json_with_restart(app, {"GET", "/session", workspace_dir, 10s}, "查询会话列表失败");
}

Json opencode_session_messages(App& app, const std::string& workspace_dir, const std::string& session_id) {
  const AgentRequest request{"GET", path_of("/session/{}/message", session_id), workspace_dir, 15s};
  return json_with_restart(app, request, "读取会话消息失败");
}

void opencode_compact_session(App& app, const std::string& workspace_dir, const std::string& session_id,
                              const std::optional<std::string>& model_tier) {
  const std::string model = model_of_tier(llm::load_llm_config_or_default(), model_tier.value_or("pro"));
  AgentRequest request{"POST", path_of("/session/{}/summarize", session_id), workspace_dir, kCompactTimeout,
                       Json::object({{"providerID", kProviderId}, {"modelID", model}})};
  HttpResponse response = opencode_request_with_restart(app, request, "压缩上下文失败：");
  // Some releases of the agent offer compaction only as a command.
  if (response.status() == 404 || response.status() == 405) {
    // The same request is reused, so the workspace and the long time limit carry over. It goes out
    // without the restart, since the agent has just answered.
    request.path = path_of("/session/{}/command", session_id);
    request.body = Json::object({{"command", "compact"}, {"arguments", ""}, {"model", model_reference(model)}});
    response = attempt("压缩上下文失败：",
                       [&] { return opencode_connection(app.state<OpenCodeRuntimeState>()).send(request); });
  }
  // Checks the answer of whichever request came last.
  check_status(response, "压缩上下文失败");
}

Json opencode_fork_paper_session(App& app, const std::string& workspace_dir, const std::string& session_id,
                                 const std::string& message_id, const std::string& title) {
  // Comes first, so that a bad title fails before the agent is started or asked.
  const std::string_view tag = session_tag_of(title);
  const AgentConnection connection = ensure_opencode_connection(app);
  const auto ask = [&](const char* method, std::string path, std::string_view action, Json body = {}) {
    return connection.send_json({method, std::move(path), workspace_dir, kForkTimeout, std::move(body)}, action);
  };
  check_session_belongs_here(ask("GET", path_of("/session/{}", session_id), "读取原会话失败"), tag, workspace_dir);
  const Json message = ask("GET", path_of("/session/{}/message/{}", session_id, message_id), "读取分支起点失败");
  // Checked before the fork, so a wrong starting point leaves no branch behind.
  if (message["info"]["role"] != "user") fail("只能在用户消息之前创建会话分支");

  const Json branch = ask("POST", path_of("/session/{}/fork", session_id), "创建会话分支失败",
                          Json::object({{"messageID", message_id}}));
  const std::string& branch_id = branch["id"].text();
  // The next request sets a title on this id. Were it the id of the original session, that one
  // would be renamed.
  if (branch_id.empty() || branch_id == session_id) fail("OpenCode 未返回新的分支会话 ID");
  // When this fails the branch still exists, which the message tells the user. The caller gets the
  // agent's answer to this request, not the one to the fork.
  return ask("PATCH", path_of("/session/{}", branch_id), "会话分支已创建，但设置标题失败",
             Json::object({{"title", title}}));
}

Json opencode_session_status(OpenCodeRuntimeState& state, const std::string& workspace_dir) {
  auto response = send_expecting_success(state, {"GET", "/session/status", workspace_dir, 5s}, "读取聊天状态失败：");
  return read_json(response);
}

void opencode_abort_session(OpenCodeRuntimeState& state, const std::string& workspace_dir,
                            const std::string& session_id) {
  const AgentRequest request{"POST", path_of("/session/{}/abort", session_id), workspace_dir, 5s};
  HttpResponse response = send_expecting_success(state, request, "停止聊天失败：");
  // This status has no body, so there is nothing to parse and the stop counts as confirmed.
  if (response.status() == 204) return;
  // Other successes must carry a JSON boolean. False and an unreadable body both fail, each with
  // its own message.
  const bool stopped = attempt("无法确认聊天已停止：", [&] { return read_json(response).get<bool>(); });
  if (!stopped) fail("OpenCode 未确认停止聊天");
}

void opencode_session_delete(OpenCodeRuntimeState& state, const std::string& workspace_dir,
                             const std::string& session_id) {
  const AgentConnection connection = opencode_connection(state);
  const AgentRequest request{"DELETE", path_of("/session/{}", session_id), workspace_dir, 10s};
  HttpResponse response = attempt("删除会话失败: ", [&] { return connection.send(request); });
  check_status(response, "删除会话失败");
}

}  // namespace orvanta::opencode
