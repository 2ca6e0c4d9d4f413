// Adds a version to the store. It is assembled in a staging folder, under a file lock that also keeps other processes
// out, so a failure or a kill at any point leaves the earlier versions as they were.
#pragma once

#include "commands/latex/state.h"
#include "commands/paper_versions/store.h"
#include "shell/app.h"

namespace orvanta::paper_versions {

inline constexpr std::string_view kBuildRunning = "论文编译或版本保存正在进行";

struct CompileEvidence {
  Path pdf_path;
  /// Of the inputs before the compile started.
  std::string fingerprint;
};

struct SaveOptions {
  std::optional<std::string> label;
  /// Names one build. Saving it again, or saving a build of unchanged inputs, gives the existing version.
  std::optional<std::string> build_token;
  /// The save is refused if the inputs are no longer those that were compiled.
  std::optional<CompileEvidence> evidence;
};

/// The caller holds the paper build lock.
PaperVersion save_paper_version(const Path& workspace, const std::string& main_file, const SaveOptions& options);

/// Always makes a new version.
PaperVersion paper_save_version(App& app, latex::LaTeXCompilationState& state, const Path& workspace,
                                const std::string& main_file, const std::optional<std::string>& label);

}  // namespace orvanta::paper_versions
