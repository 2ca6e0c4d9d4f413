/*
 * Connects the page's slide commands to the engine and implements the readiness check and the
 * deletion of deck files. Rendering, exports and template import are handed on to their own
 * functions by thin handlers that register_commands binds to command names. Readiness is built up
 * in steps: the skill folder and a Python must be found before the integrity script and the module
 * probe can run, and the outcome picks one message. The module list is shared by the probe and the
 * test of its answer.
 */
#include "commands/slides/commands.h"

#include <chrono>

#include "base/files.h"
#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "commands/slides/deck.h"
#include "commands/slides/export.h"
#include "commands/slides/export_pdf.h"
#include "commands/slides/render_deck.h"
#include "commands/slides/runtime.h"
#include "shell/command_table.h"

namespace orvanta::slides {
namespace {

using namespace std::chrono_literals;

// The closing slash belongs to the prefix: without it "notes_old/a.md" would pass as part of
// "notes". It also makes the folder name on its own, such as "notes", a refused entry.
constexpr std::string_view kRemovableFolders[] = {
    "svg_output/", "authoring-svg-flat/", "slides/", "svg_final/", "notes/", "preview/"};

/// One member a module, true when the interpreter can import it; empty when the probe does not answer so.
Json probe_packages(const std::string& python) {
  // Builds the inside of a Python list from the comma-separated constant: "a, b" becomes 'a','b'.
  std::string list;
  for (const std::string_view module : split(kConverterModules, ",")) {
    list += fmt::format("{}'{}'", list.empty() ? "" : ",", trim(module));
  }
  // find_spec looks a top-level module up without importing it, so the probe does not run the
  // packages. The doubled braces are fmt's escape for the braces of the Python dict.
  const ScriptRun run = run_script(
      python,
      {"-c", fmt::format("import importlib.util as u, json; pkgs=[{}]; print(json.dumps({{p: bool(u.find_spec(p)) for "
                         "p in pkgs}}))",
                         list)},
      8s);
  if (!run.started || run.result.timed_out || !run.result.success()) return Json::object();
  const auto answer = Json::try_parse(trim(run.result.out));
  if (!answer || !answer->is_object()) return Json::object();
  // One value that is no boolean discards the whole answer, so that callers see either a full map
  // of booleans or an empty object.
  for (const auto& [name, value] : answer->members()) {
    if (!value.is_bool()) return Json::object();
  }
  return *answer;
}

// Looks the modules up by the same trimmed names that probe_packages sent. A missing key counts as
// absent, so the empty object of a failed probe gives false.
bool every_module_present(const Json& packages) {
  for (const std::string_view module : split(kConverterModules, ",")) {
    const Json* present = packages.find(trim(module));
    if (!present || present->as_bool() != true) return false;
  }
  return true;
}

// The order of the tests carries the meaning: the first cause that applies is reported. When
// attribution_ok is reached and true, folder and Python are both present and the status is still
// not ready, which leaves only a missing module.
std::string message_of(const EngineStatus& status, bool ready) {
  if (!status.ppt_master_dir) return "未找到内置 ppt-master 技能目录";
  if (ready) return "Velmora 演示引擎就绪（SVG → 原生 DrawingML / OMML）";
  if (!status.python_path) return "未检测到可用 Python 3 + python-pptx 环境";
  if (status.attribution_ok) return "Python 缺少必要依赖（python-pptx）";
  return "ppt-master 完整性校验未通过";
}

RenderReport ppt_engine_render_slides(App& app, const std::string& workspace_dir, const std::string& deck_dir,
                                      const std::optional<std::vector<std::string>>& slides) {
  return ppt_render_slides(app, workspace_dir, deck_dir, slides);
}

PptExportResult ppt_engine_export_pptx(App& app, const std::string& workspace_dir, const std::string& deck_dir,
                                       const std::optional<std::string>& output_name,
                                       const std::optional<std::string>& template_path,
                                       const std::optional<std::string>& lang,
                                       std::optional<bool> native_charts_and_tables, std::optional<bool> force) {
  // An absent force means false, while the other options are passed on as optionals, so the export
  // can still tell unset from set.
  return ppt_export_pptx(app, workspace_dir, deck_dir,
                         {output_name, template_path, lang, native_charts_and_tables, force.value_or(false)});
}

PdfExportResult ppt_engine_export_pdf(App& app, const std::string& workspace_dir, const std::string& deck_dir) {
  return ppt_export_pdf(app, workspace_dir, deck_dir);
}

PptImportResult ppt_engine_import_template(App& app, const std::string& workspace_dir, const std::string& deck_dir,
                                           const std::string& template_path) {
  return ppt_import_template(app, workspace_dir, deck_dir, template_path);
}

// The keys follow the order of the handler's parameters, leaving out App; reordering a handler's
// parameters means reordering its keys here.
void register_commands(CommandTable& table) {
  table.add("ppt_engine_status", ppt_engine_status);
  table.add("ppt_engine_render_slides", ppt_engine_render_slides, {"workspaceDir", "deckDir", "slides"});
  table.add("ppt_engine_export_pptx", ppt_engine_export_pptx,
            {"workspaceDir", "deckDir", "outputName", "templatePath", "lang", "nativeChartsAndTables", "force"});
  table.add("ppt_engine_export_pdf", ppt_engine_export_pdf, {"workspaceDir", "deckDir"});
  table.add("ppt_engine_import_template", ppt_engine_import_template, {"workspaceDir", "deckDir", "templateRelPath"});
  table.add("ppt_engine_remove_deck_files", remove_deck_files, {"workspaceDir", "deckDir", "deckRelPaths"})
      .on_task_failure("清理演示文件任务异常: ");
  table.add("ppt_engine_build_figures_sheet", build_figures_sheet, {"workspaceDir", "deckDir"})
      .on_task_failure("生成论文原图总览拼图任务异常: ");
}

}  // namespace

EngineStatus ppt_engine_status() {
  EngineStatus status;
  if (const auto skill = if_possible(find_ppt_master_dir)) status.ppt_master_dir = skill->native();
  status.python_path = if_possible(detect_python_runtime);
  // Both scripts need an interpreter and the skill folder. Without them attribution_ok stays false
  // and packages stays empty. Each run has its own limit of 8 seconds.
  if (status.ppt_master_dir && status.python_path) {
    const ScriptRun guard =
        run_script(*status.python_path, {(Path(*status.ppt_master_dir) / "scripts/attribution_guard.py").native()}, 8s);
    status.attribution_ok = guard.started && !guard.result.timed_out && guard.result.success();
    status.packages = probe_packages(*status.python_path);
  }
  const bool ready =
      status.ppt_master_dir && status.python_path && status.attribution_ok && every_module_present(status.packages);
  status.ok = ready;
  status.message = message_of(status, ready);
  return status;
}

uint64_t remove_deck_files(const std::string& workspace_dir, const std::string& deck_dir,
                           const std::vector<std::string>& paths) {
  const ResolvedDeckDir deck = resolve_deck_dir(workspace_dir, deck_dir);
  uint64_t removed = 0;
  for (const std::string& entry : paths) {
    // Normalising comes before the tests, so that ".\notes\P01.md" is judged as "notes/P01.md".
    std::string relative = replace_all(trim(entry), "\\", "/");
    while (relative.starts_with("./")) relative.erase(0, 2);
    // The test for ".." looks at the text and not at path parts, so a name like "a..b.svg" is
    // refused too.
    if (relative.empty() || relative.starts_with('/') || contains(relative, "..") || contains(relative, '\0')) {
      fail("非法待删除路径: {}", entry);
    }
    if (!starts_with_any(relative, kRemovableFolders)) fail("仅允许清理幻灯片/讲稿/预览目录中的文件: {}", relative);
    const Path joined = deck.path / relative;
    if (!path_exists(joined, Links::keep)) continue;
    // The prefix test saw only text; the guard checks the actual path against the deck folder, and
    // the resolved path is the one deleted.
    const Path resolved = fs::resolve_path_within_root(joined, deck.path);
    if (!is_file(resolved)) continue;
    try {
      remove_file(resolved);
    } catch (const std::exception& reason) {
      // Entries are handled one after another, so files deleted before a failure stay deleted and
      // their count is not returned.
      fail("删除文件 {} 失败: {}", relative, reason.what());
    }
    ++removed;
  }
  return removed;
}

const Feature feature{.add_commands = register_commands};

}  // namespace orvanta::slides
