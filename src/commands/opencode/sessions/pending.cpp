/*
 * Reads the agent's open questions and permission requests and sends back the user's decisions.
 * All of it needs a recorded server, since nothing here starts one. Lists are checked to be arrays
 * before they are passed on, and a decision counts only once the agent has accepted it.
 */
#include "commands/opencode/sessions/pending.h"

namespace orvanta::opencode {

Json opencode_session_questions(OpenCodeRuntimeState& state, const std::string& workspace_dir) {
  Json questions = opencode_connection(state).send_json({"GET", "/question", workspace_dir, 10s}, "读取待回答问题失败");
  if (!questions.is_array()) fail("OpenCode 返回了无效的待答问题列表");
  return questions;
}

void opencode_answer_question(OpenCodeRuntimeState& state, const std::string& workspace_dir,
                              const std::string& request_id,
                              const std::optional<std::vector<std::vector<std::string>>>& answers) {
  // The presence of answers picks both the path and the body: none means "reject" without a body,
  // while an empty list is still a "reply".
  AgentRequest request{"POST", path_of("/question/{}/{}", request_id, answers ? "reply" : "reject"), workspace_dir,
                       10s};
  if (answers) request.body.set("answers", answers);
  const Json confirmation = opencode_connection(state).send_json(request, "提交 OpenCode 问题答复失败");
  // A body that is not a boolean fails here just like false.
  if (confirmation.as_bool() != true) fail("OpenCode 未确认问题答复");
}

Json opencode_session_permissions(OpenCodeRuntimeState& state, const std::string& workspace_dir,
                                  const std::string& session_id) {
  Json requests =
      opencode_connection(state).send_json({"GET", "/permission", workspace_dir, 10s}, "读取待处理的权限请求失败");
  if (!requests.is_array()) fail("OpenCode 返回了无效的权限请求列表");
  // The request names only the workspace, so the requests of other sessions are dropped here.
  std::erase_if(requests.mutable_items(), [&](const Json& request) { return request["sessionID"] != session_id; });
  return requests;
}

void opencode_reply_permission(OpenCodeRuntimeState& state, const std::string& workspace_dir,
                               const std::string& session_id, const std::string& permission_id, PermissionReply reply) {
  const AgentConnection connection = opencode_connection(state);
  const auto post = [&](std::string path, std::string key) {
    return connection.send({"POST", std::move(path), workspace_dir, 8s, Json::object({{std::move(key), reply}})});
  };
  // No answer and an error status are both passed over here, so a reply that fails on both paths
  // is reported with the second one's cause.
  const auto accepted = if_possible([&] { return post(path_of("/permission/{}/reply", permission_id), "reply").ok(); });
  if (accepted == true) return;
  // Older releases of the agent take the reply here.
  HttpResponse response = attempt("提交权限审批失败: ", [&] {
    // This path also needs the session, and takes the same value under "response" instead of
    // "reply".
    return post(path_of("/session/{}/permissions/{}", session_id, permission_id), "response");
  });
  check_status(response, "提交权限审批失败");
}

}  // namespace orvanta::opencode
