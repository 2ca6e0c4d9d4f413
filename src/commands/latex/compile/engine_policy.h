// Turns the engine name and flags of a request, which nobody vouches for, into a command line: five engines, fourteen
// flags, and never an executable of the caller's choosing.
#pragma once

#include <vector>

#include "commands/latex/state.h"

namespace orvanta::latex {

struct EngineArguments {
  /// Trimmed and in lower case.
  std::string engine;
  std::vector<std::string> args;
};

EngineArguments build_engine_arguments(std::string_view compiler, const std::vector<std::string>& extra_flags,
                                       const std::optional<std::string>& custom_path);

/// The executable of an engine or a bibliography tool, remembered once it has been found.
std::optional<Path> find_engine_path(LaTeXCompilationState& state, const std::string& name);

/// The same, where a missing one is an error.
Path resolve_engine_path(LaTeXCompilationState& state, const std::string& engine);

}  // namespace orvanta::latex
