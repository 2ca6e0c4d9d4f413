/*
 * Each command here first checks that the page's project is still the open one, and those that may
 * download check again afterwards, because the user can switch projects meanwhile. Packages then
 * go through `install_template_package`, either straight into the project or into a formatting
 * copy of it. A package reaches the cache only after it has been installed. All paths given back
 * are relative to the project or to the copy, except the copy's own workspace path.
 */
#include "commands/templates/latex_templates.h"

#include "base/files.h"
#include "commands/fs/atomic_write.h"
#include "commands/fs/path_guard.h"
#include "commands/latex/main_file.h"
#include "commands/latex/state.h"
#include "commands/templates/fetch.h"
#include "commands/templates/formatting_copy.h"
#include "commands/templates/install.h"

namespace orvanta::templates {
namespace {

constexpr std::string_view kReferenceFolder = ".opencode/orvanta/template-references";
constexpr std::string_view kReferenceTextFile = "nerith-template-reference.tex";

// Returns the canonical root. The page's path has to resolve to that root itself; a folder inside
// the project is refused like a foreign one.
Path resolve_template_project(const fs::ProjectState& project, const Path& project_path) {
  const auto open_root = project.root.copy();
  if (!open_root) fail("请先打开一个 LaTeX 工程");
  Path root = fs::resolve_path_within_root(*open_root, *open_root);
  if (fs::resolve_path_within_root(project_path, root) != root) fail("当前工程已切换，请重新打开模板库");
  return root;
}

struct LatexPackage {
  FetchedPackage package;
  std::optional<std::string> main_file;
};

// The download gets the stop token of the LaTeX compilation state's `closing`, so a stop requested
// there reaches it too.
LatexPackage fetch_latex_template(App& app, std::string_view id) {
  const CatalogEntry entry = find_latex_template(id);
  const std::stop_token at_exit = app.state<latex::LaTeXCompilationState>().closing.get_token();
  return {fetch_template_package(entry, at_exit), entry.main_file};
}

std::string add_reference_text(const FormattingCopy& copy, std::string_view text) {
  fs::write_file_atomic(copy.path() / kReferenceTextFile, text);
  return std::string(kReferenceTextFile);
}

std::string add_package(const FormattingCopy& copy, const LatexPackage& source) {
  std::string main_file = install_template_package(copy.path(), source.package.bytes, "reference", source.main_file);
  // `main_file` starts with the folder just made, as in
  // "template-reference-0123456789/src/main.tex". Its first component is taken so that support
  // files are sought in the whole package, not only in "src".
  copy.copy_template_support_files(copy.path() / *Path(main_file).begin());
  return main_file;
}

}  // namespace

std::string writing_template_import_latex(App& app, fs::ProjectState& project, const Path& project_path,
                                          const std::optional<std::string>& id, const std::optional<Path>& zip_path,
                                          std::optional<bool> reference_only) {
  resolve_template_project(project, project_path);
  // Equal means that both or neither were given; exactly one source is needed.
  if (id.has_value() == zip_path.has_value()) fail("请选择一个模板");
  const LatexPackage source = id ? fetch_latex_template(app, *id) : LatexPackage{read_user_package(*zip_path)};

  const Path root = resolve_template_project(project, project_path);
  // An empty folder stands for the project's root and adds nothing to the returned path.
  const Path folder = reference_only.value_or(false) ? kReferenceFolder : "";
  const Path destination = fs::resolve_path_within_root(root / folder, root);
  const std::string main_file =
      install_template_package(destination, source.package.bytes, id.value_or("import"), source.main_file);
  cache_template_package(source.package);
  return folder / main_file;
}

void writing_template_select_paper(fs::ProjectState& project, const Path& project_path, const std::string& main_file,
                                   const std::optional<std::string>& compiler) {
  const Path root = resolve_template_project(project, project_path);
  // Validation comes before the write, so a refused selection leaves an earlier one in place.
  const Json selection = latex::validate_template_selection(root, main_file, compiler);
  fs::write_file_creating_parents(fs::resolve_path_within_root(latex::kTemplateSelectionFile, root), selection.dump());
}

PreparedTemplate writing_template_prepare_latex(App& app, fs::ProjectState& project, const Path& project_path,
                                                const Path& source_file, const std::string& template_id,
                                                const std::optional<std::string>& template_content) {
  const Path root = resolve_template_project(project, project_path);
  const Path main_file = fs::resolve_path_within_root(source_file, root);
  if (!is_file(main_file) || lower_extension(main_file) != "tex") fail("请选择现稿的 LaTeX 主文件");
  // With `template_content` nothing is fetched and `template_id` is not looked at.
  const LatexPackage source = template_content ? LatexPackage{} : fetch_latex_template(app, template_id);
  // Called only for its exception; `root` is still the value from before the download.
  resolve_template_project(project, project_path);

  FormattingCopy copy(root, root, main_file);
  const std::string template_file =
      template_content ? add_reference_text(copy, *template_content) : add_package(copy, source);
  // The template is already inside, so the copy appears complete. `template_file` is relative to
  // the copy and therefore outlives the renaming.
  const std::string folder = copy.publish();
  cache_template_package(source.package);
  return {root / folder, folder, copy.main_file(), template_file};
}

}  // namespace orvanta::templates
