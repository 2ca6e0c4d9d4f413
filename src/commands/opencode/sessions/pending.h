// What a running agent is waiting for the user to decide: its questions, and its requests for permission.
#pragma once

#include "commands/opencode/runtime/state.h"

namespace orvanta::opencode {

enum class PermissionReply { once, always, reject };
ORVANTA_ENUM(PermissionReply, once, always, reject)

Json opencode_session_questions(OpenCodeRuntimeState& state, const std::string& workspace_dir);
/// One list of chosen labels for each question; without answers the questions are dismissed.
void opencode_answer_question(OpenCodeRuntimeState& state, const std::string& workspace_dir,
                              const std::string& request_id,
                              const std::optional<std::vector<std::vector<std::string>>>& answers);

Json opencode_session_permissions(OpenCodeRuntimeState& state, const std::string& workspace_dir,
                                  const std::string& session_id);
void opencode_reply_permission(OpenCodeRuntimeState& state, const std::string& workspace_dir,
                               const std::string& session_id, const std::string& permission_id, PermissionReply reply);

}  // namespace orvanta::opencode
