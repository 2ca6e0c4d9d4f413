// One run of a TeX engine: its output streamed to the page, its time bounded, and afterwards what it wrote.
#pragma once

#include "platform/child.h"
#include "shell/app.h"

namespace orvanta::latex {

/// Tells a file that a run wrote from one that an earlier run left behind.
class OutputFile {
 public:
  /// The sibling of `main_file` with that extension, as it is now.
  OutputFile(const Path& main_file, const char* extension);

  const Path& path() const { return path_; }
  bool is_fresh() const;

 private:
  using Stamp = std::optional<std::pair<std::chrono::system_clock::time_point, uint64_t>>;
  Stamp stamp() const;

  Path path_;
  Stamp before_;
};

struct EnginePassOutcome {
  /// Both streams, line by line as they came.
  std::string output;
  /// Empty unless this pass wrote it.
  std::string log;
  std::optional<int> exit_code;
  bool pdf_updated = false;

  bool succeeded() const { return exit_code == 0 && pdf_updated; }
};

/// A failing engine is an outcome; one that cannot start, is stopped or runs too long is an error.
EnginePassOutcome run_engine_pass(App& app, const CommandLine& engine, const Path& main_file,
                                  const std::stop_token& stop);

/// True when pdfTeX could not read or write its font map, which XeLaTeX does without.
bool mentions_pdftex_map_failure(const EnginePassOutcome& outcome);

/// True when a class or package stopped the run because it needs XeTeX (or LuaTeX) and not pdfTeX.
bool demands_xetex(const EnginePassOutcome& outcome);

}  // namespace orvanta::latex
