/*
 * Sends one user turn to an agent session. The agent's id selects a profile, which decides whether
 * the active workspace changes, whether search filters are stored for the tools, and which note
 * joins the system text. That shared state is written before the request goes out, so tools that
 * run during the turn find it in place. The body is complete before sending, because a restart of
 * the agent may send it a second time.
 */
#include "commands/opencode/sessions/prompt.h"
#include "commands/workspace/active.h"

#include "base/text.h"
#include "commands/opencode/config/document.h"
#include "commands/opencode/runtime/launcher.h"
#include "shell/resources.h"

namespace orvanta::opencode {
namespace {

using tool_server::ExploreSearchDefaults;
using tool_server::NerithMcpServerState;

constexpr size_t kMaxImages = 4;

struct AgentProfile {
  /// Added to the turn's system text: a file in resources/agent/inline, where "{}" stands for the workspace.
  std::string_view note;
  bool activates_workspace = true;
  bool takes_search_filters = false;
};

// An agent that is not listed gets the defaults of AgentProfile: it activates the workspace, adds
// no note and takes no filters. Entries that leave out a field get the same default for it.
constexpr std::pair<std::string_view, AgentProfile> kProfiles[] = {
    {"word-copilot", {.activates_workspace = false}},
    {"latex-template", {.activates_workspace = false}},
    {"zelmar-ppt", {.note = "slide-workspace", .activates_workspace = false}},
    {"ppt-architect", {.note = "slide-workspace"}},
    {"ppt-slide-author", {.note = "slide-workspace"}},
    {"ppt-visual-critic", {.note = "slide-workspace"}},
    {"paper-plan", {.note = "project-directory"}},
    {"paper-build", {.note = "project-directory"}},
    {"integrity-auditor", {.note = "project-directory"}},
    {"visual-critic", {.note = "project-directory"}},
    {"lit-researcher", {.note = "citation-rules", .takes_search_filters = true}},
    {"lit-assistant", {.note = "citation-rules", .takes_search_filters = true}},
};

// Filters are found in two steps, from the workspace to a project key and from that key to the
// filters. Without a project id the shared kNoProjectKey stands in.
void store_search_filters(NerithMcpServerState& tools, const Path& workspace, const ExploreSearchDefaults& filters) {
  const std::string key = non_blank(filters.project_id).value_or(tool_server::kNoProjectKey);
  tools.search_projects.lock()->insert_or_assign(workspace, key);
  // A flag that is false and a list that is empty restrict nothing, so they count as unset.
  const bool is_active = filters.year_from || filters.year_to || filters.only_oa_pdf == true ||
                         filters.exclude_preprints == true || (filters.sources && !filters.sources->empty());
  const auto defaults = tools.search_defaults.lock();
  // Erasing first clears the filters of an earlier turn when none are active now, and it is needed
  // because emplace would keep an existing entry. One lock covers both steps, so no reader sees
  // the gap between them.
  defaults->erase(key);
  if (is_active) defaults->emplace(key, filters);
}

Json image_part(const std::string& url) {
  // "data:image/png;base64,AAAA" splits into "image/png" and "AAAA". The first half becomes the
  // type, and the whole address is sent on. Without the "data:" prefix there is nothing to split,
  // and the image is refused.
  const auto halves = split_once(strip_prefix(url, "data:").value_or(""), ";base64,");
  if (!halves) fail("图片附件无效");
  if (!halves->first.starts_with("image/")) fail("附件必须是图片");
  return Json::object({{"type", "file"}, {"mime", halves->first}, {"url", url}});
}

Json parts_of(const std::string& text, const std::optional<std::vector<std::string>>& images,
              const std::optional<std::string>& turn_context) {
  Json parts = Json::array({Json::object({{"type", "text"}, {"text", text}})});
  // Images beyond the fourth are dropped without an error: of six, the first four are sent. One
  // bad image among those four fails the whole turn.
  for (size_t i = 0; images && i < std::min(images->size(), kMaxImages); ++i) parts.push_back(image_part((*images)[i]));
  if (const auto context = non_blank(turn_context)) {
    const std::string reminder = fmt::format("<system-reminder>\n{}\n</system-reminder>", *context);
    parts.push_back(Json::object({{"type", "text"}, {"text", reminder}, {"synthetic", true}}));
  }
  return parts;
}

std::optional<std::string> system_text(const AgentProfile& profile, const std::optional<std::string>& given,
                                       const std::string& workspace_dir) {
  if (profile.note.empty()) return given;
  const std::string_view pattern = trim(resource(fmt::format("agent/inline/{}.md", profile.note)));
  // Dumping as JSON puts the path in quotes and escapes it, so C:\work appears as "C:\\work".
  const std::string note = replace_all(pattern, "{}", Json(workspace_dir).dump());
  // An empty given text counts as none, so the note does not start with a blank line.
  return given && !given->empty() ? *given + "\n" + note : note;
}

}  // namespace

// Any tier but "fast", in any case of letters, means the pro model. The result refers into
// `models`, so callers that pass a temporary must copy it in the same statement.
const std::string& model_of_tier(const llm::LlmConfig& models, std::string_view tier) {
  return equals_ignore_ascii_case(tier, "fast") ? models.fast_model : models.pro_model;
}

void opencode_send_prompt(App& app, const std::string& workspace_dir, const std::string& session_id,
                          const std::string& agent_id, const std::string& text,
                          const std::optional<std::string>& system, const std::optional<std::string>& turn_context,
                          const std::optional<std::string>& model_tier,
                          const std::optional<std::vector<std::string>>& images,
                          const std::optional<ExploreSearchDefaults>& explore_filters) {
  const AgentProfile profile = look_up(kProfiles, agent_id).value_or(AgentProfile{});
  auto& tools = app.state<NerithMcpServerState>();
  if (profile.activates_workspace) {
    workspace::set_active_workspace(app.state<workspace::ActiveWorkspaceState>(), workspace_dir);
  }
  if (profile.takes_search_filters) {
    // Absent filters are stored as empty ones, which removes those of the turn before.
    store_search_filters(tools, workspace_dir, explore_filters.value_or(ExploreSearchDefaults{}));
  }

  AgentRequest request{"POST", path_of("/session/{}/prompt_async", session_id), workspace_dir, 15s};
  request.body.set("agent", agent_id);
  request.body.set("parts", parts_of(text, images, turn_context));
  // Without a note and a given text, the key is left out of the body.
  if (const auto composed = system_text(profile, system, workspace_dir)) request.body.set("system", *composed);
  // Without a tier the request names no model and leaves the choice to the agent.
  if (model_tier) {
    const std::string model = model_of_tier(llm::load_llm_config_or_default(), *model_tier);
    request.body.set("model", Json::object({{"providerID", kProviderId}, {"modelID", model}}));
  }
  HttpResponse response = opencode_request_with_restart(app, request, "发送对话指令失败: ");
  check_status(response, "发送对话指令失败");
}

}  // namespace orvanta::opencode
