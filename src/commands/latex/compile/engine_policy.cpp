/*
 * Checks a requested engine and its flags against fixed lists and finds the program to run.
 * build_engine_arguments yields a normalized name with its arguments, and resolve_engine_path
 * later turns such a name into a path. Paths that were found are kept in the compilation state,
 * which all compiles share.
 */
#include "commands/latex/compile/engine_policy.h"

#include "base/files.h"
#include "commands/latex/toolchain.h"

namespace orvanta::latex {
namespace {

constexpr std::string_view kAllowedFlags[] = {"-interaction=nonstopmode",
                                              "-interaction=batchmode",
                                              "-file-line-error",
                                              "-synctex=1",
                                              "-halt-on-error",
                                              "-draftmode",
                                              "-recorder",
                                              "-pdf",
                                              "-xelatex",
                                              "-lualatex",
                                              "-quiet",
                                              "-silent",
                                              "-no-shell-escape",
                                              "--no-shell-escape"};

std::vector<std::string> base_flags(std::string_view engine) {
  if (engine == "tectonic") return {"--synctex", "--keep-logs", "--keep-intermediates"};
  return {"-interaction=nonstopmode", "-file-line-error", "-synctex=1"};
}

/// Tectonic has options of its own, and a counterpart only for the two quiet flags.
std::optional<std::string_view> flag_for(std::string_view engine, std::string_view flag) {
  if (engine != "tectonic") return flag;
  if (flag == "-quiet" || flag == "-silent") return "--chatter=minimal";
  return std::nullopt;
}

}  // namespace

EngineArguments build_engine_arguments(std::string_view compiler, const std::vector<std::string>& extra_flags,
                                       const std::optional<std::string>& custom_path) {
  // A blank path counts as none given; anything else is refused before the engine is even looked
  // at.
  if (non_blank(custom_path)) {
    fail("Custom compiler paths are disabled for security. Please use a detected TeX compiler.");
  }
  const std::string engine = ascii_lower(trim(compiler));
  if (!is_one_of(engine, kEngines)) fail("Disallowed LaTeX compiler '{}'. Allowed: {}", compiler, join(kEngines, ", "));
  std::vector<std::string> args = base_flags(engine);
  for (const std::string& given : extra_flags) {
    if (is_blank(given)) continue;
    // Checked before the translation, so an unknown flag is an error for Tectonic too, while an
    // allowed one without a counterpart is dropped.
    if (!is_one_of(trim(given), kAllowedFlags)) fail("Disallowed LaTeX compiler flag: {}", given);
    const auto flag = flag_for(engine, trim(given));
    // Keeps each argument single: `-synctex=1` is already among the base flags, and `-quiet` with
    // `-silent` gives Tectonic one `--chatter=minimal`.
    if (flag && !is_one_of(*flag, args)) args.emplace_back(*flag);
  }
  return {engine, args};
}

std::optional<Path> find_engine_path(LaTeXCompilationState& state, const std::string& name) {
  // Held during the detection as well, so a second caller waits and then finds the entry. A miss
  // is not stored, which lets a program installed later be found without a restart.
  const auto known = state.engine_paths.lock();
  if (const auto found = known->find(name); found != known->end()) return found->second;
  auto path = detect_latex_toolchain(name);
  if (path) known->emplace(name, *path);
  return path;
}

Path resolve_engine_path(LaTeXCompilationState& state, const std::string& engine) {
  const auto path = find_engine_path(state, engine);
  if (!path) fail("LaTeX compiler '{}' is not installed or not detected", engine);
  // A remembered path may have been deleted since, so it is checked on each use.
  if (!is_file(*path)) fail("Resolved compiler path '{}' is invalid for '{}'", *path, engine);
  return *path;
}

}  // namespace orvanta::latex
