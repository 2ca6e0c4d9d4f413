// A whole compile: the checks on folder and main file, the engine, BibTeX or Biber when the paper needs one, the
// reruns, and one result made from the last run. A compile that ran and failed is a result, not an error.
#pragma once

#include "commands/fs/project.h"
#include "commands/latex/log/warnings.h"
#include "commands/latex/state.h"

namespace orvanta::latex {

struct LatexCompileRequest {
  /// Canonical. Nothing outside it is compiled, and findings name their files relative to it.
  Path project_root;
  std::string directory;
  std::string compiler;
  /// Relative to `directory`.
  std::string main_file;
  std::vector<std::string> extra_args;
  std::optional<std::string> custom_path;
  /// Runs the engine in `directory` instead of the main file's own folder.
  bool from_project_root = false;
  /// TeX may not open hidden files or folders (kpathsea's restricted mode), so a document that the agent compiles
  /// cannot copy a key from ~/.ssh into the log that the agent reads. The paranoid mode would also refuse "../", which
  /// the agent's manuscripts use for their figures and macros.
  bool refuse_hidden_inputs = false;
};

struct LatexCompileResult {
  bool success = false;
  std::optional<int> exit_code;
  std::optional<Path> pdf_path;
  std::optional<std::string> error;
  std::optional<std::string> compiler_used;
  /// The last 20,000 characters of the output and the log file.
  std::optional<std::string> log;
  std::vector<LatexDiagnostic> diagnostics;
  std::vector<LatexDiagnostic> warnings;
  std::optional<uint32_t> page_count;
  /// Of the whole log file alone, since the output repeats its warnings. Not part of the JSON form.
  LatexLogSummary warning_summary;
};
ORVANTA_RECORD(LatexCompileResult, snake_case, success, exit_code, pdf_path, error, compiler_used, log, diagnostics,
               (warnings, omit_empty), (page_count, omit_empty))

LatexCompileResult run_latex_compile(App& app, const LatexCompileRequest& request,
                                     const PaperBuildLock::Permit& permit);

LatexCompileResult latex_compile(App& app, fs::ProjectState& project, const std::string& directory,
                                 const std::string& compiler, const std::string& main_file,
                                 const std::vector<std::string>& args, const std::optional<std::string>& custom_path,
                                 std::optional<bool> from_project_root);

}  // namespace orvanta::latex
