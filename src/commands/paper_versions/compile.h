// The agent's way to compile: nobody is asked for an engine or flags, and a paper that builds is kept as a version. The
// version side never turns a good compile into an error; its failure travels beside the result.
#pragma once

#include "commands/latex/compile/pipeline.h"
#include "commands/paper_versions/store.h"

namespace orvanta::paper_versions {

struct CompileOutcome {
  latex::LatexCompileResult result;
  /// One of the two after a successful compile, neither after a failed one.
  std::optional<PaperVersion> paper_version;
  std::optional<std::string> paper_version_error;

  /// The result's own keys, then those two.
  Json to_json() const;
};

enum class Starter { user, agent };

/// Runs `compiler` in the main file's folder, holding the paper build lock. Both paths are canonical. A compile that
/// the agent starts may not read hidden files.
CompileOutcome compile_and_save_paper_version(App& app, const Path& root, const Path& main_file,
                                              const std::string& compiler, Starter starter = Starter::user);

/// The engine saved for this main file, else the first installed of XeLaTeX, Tectonic, pdfLaTeX and LuaLaTeX.
std::optional<std::string> automatic_compiler(const Path& root, const Path& main_file);

/// Finds the main file, seeds its bibliography, and compiles and saves with the automatic engine.
CompileOutcome opencode_compile_workspace_latex(App& app, const Path& workspace,
                                                const std::optional<std::string>& main_file);

}  // namespace orvanta::paper_versions
