/*
 * Compiles a manuscript and, when the build succeeds, saves the result as a version. The workspace
 * command finds the main file, seeds its bibliography, picks an engine and hands over to
 * compile_and_save_paper_version, which can also be called with a chosen engine. That function
 * fingerprints the inputs, runs the compiler and saves, all under one lock. Errors on the version
 * side are kept as text, so they do not hide the compile result.
 */
#include "commands/paper_versions/compile.h"

#include "base/crypto.h"
#include "commands/fs/path_guard.h"
#include "commands/fs/workspace.h"
#include "commands/latex/main_file.h"
#include "commands/latex/toolchain.h"
#include "commands/manuscript_checks/bibliography.h"
#include "commands/manuscript_checks/paths.h"
#include "commands/paper_versions/inputs.h"
#include "commands/paper_versions/save.h"
#include "commands/workspace/scope.h"

namespace orvanta::paper_versions {
namespace {

using manuscript_checks::make_relative_slash_path;

constexpr std::string_view kPreferredEngines[] = {"xelatex", "tectonic", "pdflatex", "lualatex"};

/// The text of the error that `work` throws.
template <class Work>
std::optional<std::string> failure_of(Work work) try {
  // Only an Error becomes text; other exceptions pass through to the caller.
  work();
  return std::nullopt;
} catch (const Error& error) {
  return error.what();
}

}  // namespace

Json CompileOutcome::to_json() const {
  Json json = result;
  json.set("paper_version", paper_version);
  json.set("paper_version_error", paper_version_error);
  return json;
}

CompileOutcome compile_and_save_paper_version(App& app, const Path& root, const Path& main_file,
                                              const std::string& compiler, Starter starter) {
  // Held until the function returns, so that fingerprint, build and save belong to the same turn.
  // The compile call is given the permit as well.
  const auto permit = app.state<latex::LaTeXCompilationState>().paper_build_lock.acquire(kBuildRunning);
  const std::string main_rel = make_relative_slash_path(root, main_file);
  std::string fingerprint;
  // Taken before the compiler runs, so the evidence describes the sources the build started from.
  // A failure here is remembered and the compile still goes ahead.
  const auto snapshot_error = failure_of(
      [&] { fingerprint = compute_inputs_fingerprint(collect_paper_inputs(root, main_rel, Companions::with)); });

  // The recorder lists the files that macros read, which no scan of the sources finds. Tectonic ignores the flag.
  const latex::LatexCompileRequest request{.project_root = root,
                                           .directory = main_file.parent_path(),
                                           .compiler = compiler,
                                           .main_file = main_file.filename(),
                                           .extra_args = {"-recorder"},
                                           .refuse_hidden_inputs = starter == Starter::agent};
  CompileOutcome outcome{latex::run_latex_compile(app, request, permit)};
  // A failed build returns at once and drops any snapshot error, which leaves both version fields
  // empty.
  if (!outcome.result.success) return outcome;

  const SaveOptions save{.build_token = uuid_v4(), .evidence = CompileEvidence{*outcome.result.pdf_path, fingerprint}};
  const auto save_version = [&] { outcome.paper_version = save_paper_version(root, main_rel, save); };
  // Without a fingerprint there is no evidence to save with, so a snapshot error stands in for the
  // save and save_version is not called.
  outcome.paper_version_error = snapshot_error ? snapshot_error : failure_of(save_version);
  return outcome;
}

std::optional<std::string> automatic_compiler(const Path& root, const Path& main_file) {
  // A saved engine is returned without a check that it is installed; only the fallbacks are
  // probed.
  if (auto saved = latex::saved_compiler_for_main_file(root, make_relative_slash_path(root, main_file))) return saved;
  for (std::string_view engine : kPreferredEngines) {
    if (latex::detect_latex_toolchain(engine)) return std::string(engine);
  }
  return std::nullopt;
}

CompileOutcome opencode_compile_workspace_latex(App& app, const Path& workspace,
                                                const std::optional<std::string>& main_file) {
  workspace::check_workspace_scope(app, workspace);
  const Path root = fs::resolve_path_within_root(workspace, workspace);
  const auto main_path = latex::resolve_main_tex_file(root, main_file);
  if (!main_path) fail("当前工作文件夹中未找到可编译的 .tex 文件");
  // Stops a refused main file before a bibliography is copied into its folder.
  fs::reject_paper_versions_path(*main_path);
  // Must precede the compile, so that the seeded file is there for both the fingerprint and the
  // build.
  manuscript_checks::copy_evidence_bibliography(root, main_path->parent_path());
  const auto compiler = automatic_compiler(root, *main_path);
  if (!compiler) fail("未检测到可用 TeX 编译器（XeLaTeX / Tectonic / pdfLaTeX）");
  return compile_and_save_paper_version(app, root, *main_path, *compiler);
}

}  // namespace orvanta::paper_versions
