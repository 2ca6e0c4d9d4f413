/*
 * Copies a manuscript's collected inputs out of the workspace, either to a project folder or into
 * a ZIP held in memory. Both commands check the scope, resolve the root and collect the inputs,
 * including recorded ones, in the same way. A project is first filled in a staging folder,
 * compared with its sources and then renamed into place; an archive is read file by file without
 * that comparison.
 */
#include "commands/paper_versions/copies.h"

#include "base/crypto.h"
#include "base/files.h"
#include "base/text.h"
#include "base/zip.h"
#include "commands/fs/path_guard.h"
#include "commands/latex/main_file.h"
#include "commands/paper_versions/inputs.h"
#include "commands/workspace/scope.h"
#include "platform/folders.h"

namespace orvanta::paper_versions {
namespace {

constexpr size_t kSlugChars = 32;
constexpr size_t kShortIdChars = 12;

// For a ppt project, "Draft 1/2" gives ppt-Draft_1_2- and then the short id. The label is cut
// before its characters are replaced, and an empty one becomes "paper".
std::string project_folder_name(ProjectKind kind, std::string_view label) {
  std::string slug;
  for (char32_t c : to_chars(first_chars(label, kSlugChars)))
    append_char(slug, is_alphanumeric(c) || c == '-' ? c : '_');
  return fmt::format("{}-{}-{}", enum_name(kind), slug.empty() ? "paper" : slug, uuid_v4().substr(0, kShortIdChars));
}

Path create_project_area(const Path& data_dir) {
  // The data folder is made first, because the area is then resolved beneath it.
  create_dirs(data_dir);
  Path area = fs::resolve_path_within_root("workspaces/paper-projects", data_dir);
  attempt("无法创建论文工程目录：", [&] { create_dirs(area); });
  return area;
}

void copy_unchanged(const PaperInputs& paper, const Path& root, const Path& folder) {
  const std::string before = compute_inputs_fingerprint(paper);
  copy_inputs(paper.inputs, root, folder, [](auto& key) { return fmt::format("无法复制 {}：", key); });
  // Each comparison catches what the other misses. A file edited after it was copied leaves the
  // copy matching but the source changed; one edited before its turn and then restored leaves the
  // source matching but the copy different.
  if (compute_inputs_fingerprint(paper, folder) != before || compute_inputs_fingerprint(paper) != before) {
    fail("复制时论文文件发生了改动，请重新打开工程");
  }
}

}  // namespace

PaperProject paper_create_project(App& app, latex::LaTeXCompilationState& state, const Path& workspace,
                                  const std::string& main_file, ProjectKind kind, const std::string& label) {
  workspace::check_workspace_scope(app, workspace);
  const Path data_dir = app_data_dir();
  // Kept to the end, so that a build under the same lock cannot rewrite files during the copy.
  const auto permit = state.paper_build_lock.acquire("正在编译论文，请稍后再创建工程");
  const Path root = fs::resolve_path_within_root(workspace, workspace);
  PaperInputs paper = collect_paper_inputs_with_recorded(root, main_file);
  // Slides take their figure and section numbers from the .aux files.
  if (kind == ProjectKind::ppt && paper.pdf_rel) paper.inputs.merge(aux_files_beside(paper.inputs, root));

  const Path area = create_project_area(data_dir);
  // Staging lies in the same area as the target, so the final step is a rename and a half-filled
  // project never carries its final name.
  const TempDir staging = attempt("无法创建工程临时目录：", [&] { return TempDir(area, ".paper-project-"); });
  copy_unchanged(paper, root, staging.path());
  const Path target = area / project_folder_name(kind, trim(label));
  attempt("无法保存论文工程：", [&] { rename_no_replace(staging.path(), target); });
  return {target, paper.main_rel, latex::saved_compiler_for_main_file(root, paper.main_rel), trimmed(label),
          static_cast<uint64_t>(now_unix_millis())};
}

Bytes paper_export_archive(App& app, const Path& workspace, const std::string& main_file) {
  workspace::check_workspace_scope(app, workspace);
  const Path root = fs::resolve_path_within_root(workspace, workspace);
  const PaperInputs paper = collect_paper_inputs_with_recorded(root, main_file);
  ZipWriter archive;
  for (const auto& [key, file] : paper.inputs) {
    // Resolved again at the moment of reading, so the path is checked against the root as it is
    // now.
    const Path source = fs::resolve_path_within_root(file, root);
    std::string content = attempt(fmt::format("无法归档论文文件 {}: ", key), [&] { return read_bytes(source); });
    // The input's key becomes its name in the archive, which preserves the folder layout.
    attempt(fmt::format("无法写入论文归档 {}: ", key), [&] { archive.add(key, std::move(content)); });
  }
  return {attempt("无法生成论文归档: ", [&] { return archive.finish(); })};
}

}  // namespace orvanta::paper_versions
