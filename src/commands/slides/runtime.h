// What the slide engine runs: the shipped converter folder, the Python that runs its scripts, and one way to run a
// script, so that every script gets the same environment, a private working folder and a time limit.
#pragma once

#include <string>
#include <vector>

#include "base/clock.h"
#include "base/path.h"
#include "platform/process.h"

namespace orvanta::slides {

/// The first folder named ppt-master that holds SKILL.md, scripts/svg_to_pptx.py and LICENSE.
Path find_ppt_master_dir();

/// The first interpreter that imports what the converter needs, remembered for the life of the process.
std::string detect_python_runtime();

/// The modules the converter's scripts import; the probe asks for exactly these.
inline constexpr std::string_view kConverterModules = "lxml, PIL";

struct ScriptRun {
  ProcessResult result;
  bool started = false;
  /// Why it could not start.
  std::string start_error;
};

/// Runs the interpreter with PYTHONUTF8=1 in a fresh private folder; at the limit the script's whole process group is
/// killed.
ScriptRun run_script(const std::string& python, std::vector<std::string> args, Duration limit);

/// The error output when there is one, else the standard output, as valid UTF-8 and trimmed.
std::string script_detail(const ProcessResult& result);

/// Copies the converter into the agent's skills, unless the stamp says the copy is of the same files.
void copy_ppt_master_skill(const Path& source, const Path& target);

/// "{folder}|{files}|{bytes}|{latest seconds}", without __pycache__.
std::string skill_fingerprint(const Path& source);

}  // namespace orvanta::slides
