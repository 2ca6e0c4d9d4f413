// Finds the TeX programs on this machine, on PATH first and then where distributions install themselves, and holds
// what running any of them takes. Every call looks again.
#pragma once

#include "base/record.h"
#include "platform/process.h"

namespace orvanta::latex {

inline constexpr std::string_view kEngines[] = {"pdflatex", "xelatex", "lualatex", "latexmk", "tectonic"};

struct DetectedTexTool {
  std::string name;
  std::optional<Path> path;
  bool available = false;
  std::optional<std::string> version;
};
ORVANTA_RECORD(DetectedTexTool, snake_case, name, path, available, version)

/// Where the application puts the programs that it installs itself.
Path application_tool_dir();

/// The executable of an engine, or of synctex, tlmgr, biber, bibtex, pdftoppm, chktex or kpsewhich. Starts no process.
std::optional<Path> detect_latex_toolchain(std::string_view name);

/// The first line that the program prints for --version.
std::optional<std::string> probe_tool_version(const Path& program);

/// `detect_latex_toolchain` together with the version.
DetectedTexTool scan_latex_toolchain(std::string_view name);

/// The same as an object, by engine name.
Json latex_detect_compilers();

/// PATH for a tool's process, on which it finds the rest of its distribution.
std::string path_with_tool_dir(const Path& program);

/// A command line with that PATH.
CommandLine tool_command(const Path& program, std::vector<std::string> args, Path cwd = {});

/// UTF-8 as it is; otherwise by the byte-order mark, and without one as GBK.
std::string decode_tool_output(std::string_view bytes);

}  // namespace orvanta::latex
