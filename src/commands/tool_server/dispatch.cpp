/*
 * Runs a tool that the agent calls by name. The table says which function serves the name and what
 * kind of workspace it needs; the workspace is settled before the tool starts, so the tool can
 * rely on it. The reply is then rewritten with sorted keys if it is a JSON object or array.
 * Failures leave as `Error`, with the tool's own prefix where the exception was of another kind.
 */
#include "commands/tool_server/dispatch.h"

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "commands/fs/workspace.h"
#include "commands/library/projects/projects.h"
#include "commands/tool_server/tools/tools.h"
#include "commands/workspace/active.h"
#include "commands/workspace/scope.h"
#include "shell/resources.h"

namespace orvanta::tool_server {
namespace {

// `none` skips the lookup, so such a tool runs even when no project is active. `as_named` keeps
// the path as it was found, and `canonical` resolves it further.
enum class Workspace { none, as_named, canonical };

struct Tool {
  std::string_view name;
  std::string (*run)(const ToolCall&);
  Workspace workspace = Workspace::none;
  /// What goes before the text of an exception that is no `Error`.
  std::string_view task_failure;
};

// A row that leaves out the last field passes on the text of an unexpected exception without a
// prefix.
constexpr Tool kTools[] = {
    {"nerith_list_workspace_files", list_workspace_files, Workspace::as_named, "枚举工作区文件失败: "},
    {"nerith_search_local_library", search_local_library},
    {"nerith_search_online_papers", search_online_papers},
    {"nerith_snowball_graph", snowball_graph},
    {"nerith_fetch_paper_fulltext", fetch_paper_fulltext},
    {"nerith_add_verified_ref", add_verified_ref, Workspace::as_named, "写入 BibTeX 失败: "},
    {"nerith_run_data_plot", run_data_plot, Workspace::as_named},
    {"nerith_ppt_render_slides", render_slides, Workspace::as_named},
    {"nerith_ppt_export_pptx", export_pptx, Workspace::as_named},
    {"nerith_ppt_import_template", import_template, Workspace::as_named},
    {"nerith_ppt_generate_image", generate_slide_image, Workspace::as_named},
    {"nerith_ppt_fetch_stock_image", fetch_stock_image, Workspace::as_named},
    {"nerith_prepare_latex_format", prepare_latex_format, Workspace::canonical},
    {"nerith_compile_latex", compile_latex, Workspace::canonical},
    {"nerith_run_integrity_gates", run_integrity_gates, Workspace::as_named, "执行完整性门禁失败: "},
    {"nerith_render_pdf_pages", render_pdf_pages, Workspace::canonical},
    {"nerith_generate_paper_schematic", generate_paper_schematic, Workspace::as_named},
    {"nerith_upsert_claim", upsert_workspace_claim, Workspace::canonical, "更新证据账本失败: "},
    {"nerith_audit_claims", audit_workspace_claims, Workspace::canonical, "审计证据账本失败: "},
    {"nerith_sync_metrics_tex", sync_metrics_macros, Workspace::canonical, "同步数值宏失败: "},
    {"nerith_convert_svg", convert_svg, Workspace::as_named, "SVG 渲染线程异常: "},
    {"nerith_render_diagram", render_diagram, Workspace::as_named, "SVG 渲染线程异常: "},
    {"nerith_compile_tikz", compile_tikz, Workspace::as_named},
    {"nerith_compose_labeled_figure", compose_labeled_figure, Workspace::as_named, "SVG 渲染线程异常: "},
    {"nerith_figure_theme", figure_theme, Workspace::as_named},
    {"nerith_search_sci_icons", search_sci_icons, Workspace::as_named},
    {"nerith_list_domain_packs", list_domain_packs},
    {"nerith_ensure_domain_pack", ensure_domain_pack},
    {"nerith_run_domain_python", run_domain_python, Workspace::as_named},
};

// The order is one of precedence: a project id wins over a named folder, and that over the active
// workspace. With an id, the lookup alone decides and the later sources are not tried.
Path resolve_tool_workspace(App& app, const ToolArguments& args) {
  if (const auto project_id = args.untrimmed_text("project_id")) {
    return library::lookup_project_workspace_dir(app.state<library::LibraryState>(), *project_id);
  }
  // A folder that the agent names must pass the same scope rule as one that the page names.
  if (const auto folder = args.text("workspace_dir"); folder && is_dir(*folder)) {
    workspace::check_workspace_scope(app, *folder);
    return std::filesystem::absolute(*folder);
  }
  if (const auto active = app.state<workspace::ActiveWorkspaceState>().folder.copy()) {
    // The location is checked in normalized form, or as it stands if it cannot be normalized; the
    // path returned is the stored one.
    fs::check_workspace_location(fs::normalize_path_lenient(*active).value_or(*active));
    return *active;
  }
  fail("当前未激活论文项目工作区，请先选择或创建研究项目");
}

/// Records keep their declared order elsewhere; the agent reads every object of a reply with its keys sorted.
Json sorted_at_every_depth(const Json& value) {
  // Arrays keep the order of their items; only the objects inside them change.
  if (value.is_array()) {
    Json::Array items;
    for (const Json& item : value.items()) items.push_back(sorted_at_every_depth(item));
    return Json(std::move(items));
  }
  if (!value.is_object()) return value;
  std::vector<Json::Member> members;
  for (const auto& [key, member] : value.members()) members.emplace_back(key, sorted_at_every_depth(member));
  return Json::object(std::move(members));
}

std::string with_sorted_keys(std::string reply) {
  const auto json = Json::try_parse(reply);
  // Plain text goes back untouched, and so does a bare JSON number or string.
  if (!json || !(json->is_object() || json->is_array())) return reply;
  const Json sorted = sorted_at_every_depth(*json);
  // Keeps the layout of the reply: {"b":1,"a":2} becomes {"a":2,"b":1} on one line. A line break
  // inside a JSON string is escaped, so a real one can only come from indented output.
  return contains(reply, '\n') ? sorted.dump_pretty() : sorted.dump();
}

std::string run_tool(App& app, const Tool& tool, const Json& arguments) {
  ToolCall call{app, ToolArguments(arguments)};
  if (tool.workspace != Workspace::none) call.workspace = resolve_tool_workspace(app, call.args);
  // Resolving "." against the workspace gives the folder itself in canonical form.
  if (tool.workspace == Workspace::canonical) call.workspace = fs::resolve_path_within_root(".", call.workspace);
  return with_sorted_keys(tool.run(call));
}

}  // namespace

Json tool_catalogue() { return Json::parse(resource("tools/catalogue.json")); }

std::string call_nerith_tool(App& app, std::string_view name, const Json& arguments) {
  // The name has to match exactly, including case.
  const Tool* tool = std::ranges::find(kTools, name, &Tool::name);
  if (tool == std::end(kTools)) fail("未知 Nerith MCP 工具: {}", name);
  try {
    return run_tool(app, *tool, arguments);
  } catch (const Error&) {
    throw;
  } catch (const std::exception& unexpected) {
    fail("{}{}", tool->task_failure, unexpected.what());
  }
}

}  // namespace orvanta::tool_server
