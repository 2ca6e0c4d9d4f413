/*
 * Looks up a known tool by name, asks it for its version, and builds the command line that runs
 * it. Detection takes the first match from PATH, then from a fixed list of folders. Tools started
 * through `tool_command` get their own folder on PATH, so one found outside PATH can still start
 * its siblings. Output passes through `decode_tool_output`, since its encoding is not known
 * beforehand.
 */
#include "commands/latex/toolchain.h"

#include "base/concurrently.h"
#include "base/environment.h"
#include "base/files.h"
#include "platform/folders.h"

namespace orvanta::latex {
namespace {

constexpr std::string_view kHelperTools[] = {"synctex", "tlmgr", "biber", "bibtex", "pdftoppm", "chktex", "kpsewhich"};
constexpr int kNewestTexLive = 2030;
constexpr int kOldestTexLive = 2020;
constexpr Duration kProbeLimit = 10s;
constexpr size_t kMaxProbeBytes = 1024 * 1024;

constexpr std::pair<std::string_view, const char*> kByteOrderMarks[] = {
    {"\xEF\xBB\xBF", "UTF-8"}, {"\xFF\xFE", "UTF-16LE"}, {"\xFE\xFF", "UTF-16BE"}};

// Order is priority: the application's own folder comes before the user's and system's, and newer
// TeX Live years before older ones. A folder that cannot be determined is left out and the rest
// are still searched.
std::vector<Path> fixed_places() {
  std::vector<Path> places;
  if (const auto own = if_possible(application_tool_dir)) places.push_back(*own);
  const auto home = if_possible(home_dir);
  if (home) places.insert(places.end(), {*home / ".TinyTeX/bin/x86_64-linux", *home / ".cargo/bin"});
  for (int year = kNewestTexLive; year >= kOldestTexLive; --year) {
    places.emplace_back(fmt::format("/usr/local/texlive/{}/bin/x86_64-linux", year));
  }
  if (home) places.push_back(*home / "bin");
  return places;
}

}  // namespace

Path application_tool_dir() { return app_data_dir() / "bin"; }

std::optional<Path> detect_latex_toolchain(std::string_view name) {
  const std::string tool = ascii_lower(trim(name));
  // Only listed names get further, so text such as "../x" is never joined to a folder below.
  if (!is_one_of(tool, kEngines) && !is_one_of(tool, kHelperTools)) return std::nullopt;
  if (auto on_path = find_program(tool)) return on_path;
  for (const Path& place : fixed_places()) {
    if (is_executable_file(place / tool)) return place / tool;
  }
  return std::nullopt;
}

std::optional<std::string> probe_tool_version(const Path& program) {
  const auto probe = if_possible([&] {
    return run_process(tool_command(program, {"--version"}),
                       {.timeout = kProbeLimit, .max_output_bytes = kMaxProbeBytes});
  });
  if (!probe || !probe->success() || probe->out.empty()) return std::nullopt;
  return to_valid_utf8(split_lines(probe->out).front());
}

DetectedTexTool scan_latex_toolchain(std::string_view name) {
  const auto path = detect_latex_toolchain(name);
  // `available` depends on the path alone; a tool whose version probe fails is still available,
  // with no version.
  return {std::string(name), path, path.has_value(), path ? probe_tool_version(*path) : std::nullopt};
}

namespace {

/// In the order of `kEngines`.
std::vector<DetectedTexTool> detect_all_compilers() { return map_concurrently(kEngines, scan_latex_toolchain); }

}  // namespace

Json latex_detect_compilers() {
  Json engines = Json::record();
  for (const DetectedTexTool& engine : detect_all_compilers()) engines.set(engine.name, engine);
  return engines;
}

std::string path_with_tool_dir(const Path& program) {
  const std::string path = environment_variable("PATH").value_or("");
  const std::string folder = program.parent_path();
  if (folder.empty() || is_one_of(folder, split(path, ":"))) return path;
  // With an empty PATH the folder stands alone, as a trailing ":" would add an empty entry, which
  // POSIX reads as the current directory.
  return path.empty() ? folder : folder + ':' + path;
}

CommandLine tool_command(const Path& program, std::vector<std::string> args, Path cwd) {
  return {program, std::move(args), std::move(cwd), {{"PATH", path_with_tool_dir(program)}}};
}

std::string decode_tool_output(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  for (const auto& [mark, encoding] : kByteOrderMarks) {
    if (const auto text = strip_prefix(bytes, mark)) return decode_text(*text, encoding);
  }
  // GB18030 extends GBK, so GBK text decodes correctly here.
  return decode_text(bytes, "GB18030");
}

}  // namespace orvanta::latex
