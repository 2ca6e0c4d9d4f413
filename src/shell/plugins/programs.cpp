// Programs that the page may start for the user: the browser, the file manager and a terminal. They are detached and
// outlive the application, so all that a reply can tell is that the program started.
#include <re2/re2.h>

#include "base/files.h"
#include "platform/process.h"
#include "shell/plugins/groups.h"
#include "shell/plugins/plugins.h"

namespace orvanta::plugins {
namespace {

/// A fixed text, or a pattern that the whole of the caller's argument in this position must match.
struct ArgumentRule {
  std::string fixed;
  // Empty for a fixed argument; this is how `checked_argument` tells the two kinds apart.
  std::string validator;
};

struct ScopedProgram {
  std::string name;
  std::vector<ArgumentRule> args;
  // Only then is the caller's `cwd` looked at.
  bool starts_in_project = false;
};

// The patterns keep a path from being read as an option: "open" wants a leading slash and
// "xdg-open" refuses a leading hyphen. For "explorer", "/select,C:\docs" matches, while a path
// that begins with two slashes or backslashes does not, nor does one with a quote or a character
// such as "&" or "|". Control characters are refused in all three.
const ScopedProgram kScopedPrograms[] = {
    {"open", {{.fixed = "-R"}, {.validator = R"(/[^\x00-\x1f\x7f]+)"}}},
    {"explorer", {{.validator = R"(/select,([A-Za-z]:[\\/]|/[^/\\])[^\x00-\x1f\x7f"&|;<>`]*)"}}},
    {"xdg-open", {{.validator = R"([^\x00-\x1f\x7f-][^\x00-\x1f\x7f]*)"}}},
    {.name = "x-terminal-emulator", .starts_in_project = true},
};

constexpr std::string_view kOpenerPrefixes[] = {"mailto:", "tel:", "http://", "https://"};

struct ExecuteOptions {
  std::optional<Path> cwd;
  bool sidecar = false;
};
ORVANTA_RECORD(ExecuteOptions, camel_case | or_default, cwd, sidecar)

const ScopedProgram& scoped_program(const std::string& name) {
  // The page's name only picks an entry, by exact match; what runs is built from the entry.
  const auto found = std::ranges::find(kScopedPrograms, name, &ScopedProgram::name);
  if (found == std::end(kScopedPrograms)) fail("Scoped command {} not found", name);
  return *found;
}

std::string checked_argument(const ArgumentRule& rule, size_t position, const Json& given) {
  // Whatever the page sent in this position is ignored.
  if (rule.validator.empty()) return rule.fixed;
  if (!given.is_string()) {
    fail("Scoped command argument at position {} must match regex validation {} but it was not found", position,
         rule.validator);
  }
  // The match must cover the whole argument, so the patterns need no anchors.
  if (!RE2::FullMatch(given.text(), rule.validator)) {
    fail("Scoped command argument at position {} was found, but failed regex validation {}", position, rule.validator);
  }
  return given.text();
}

Json execute(Workspace& workspace, const std::string& name, const Json& args, std::optional<ExecuteOptions> given) {
  const ExecuteOptions options = given.value_or(ExecuteOptions{});
  const ScopedProgram& program = scoped_program(name);
  if (options.sidecar) fail("The scoped command was called with the improper sidecar flag set");
  if (!args.is_array()) fail("Scoped command {} received arguments in an unexpected format", name);

  CommandLine command{.program = program.name};
  // Walks the rules, not the given arguments, so surplus ones are dropped. For "open" with "-x",
  // "/tmp/a" and "b", the command becomes "open -R /tmp/a".
  for (size_t position = 0; position < program.args.size(); ++position) {
    command.args.push_back(checked_argument(program.args[position], position, args[position]));
  }
  // `project_folder` throws for a folder outside the open project, and this comes before the
  // start, so nothing runs in that case. A missing `cwd` stands for ".".
  if (program.starts_in_project) command.cwd = workspace.project_folder(options.cwd.value_or("."));
  spawn_detached(command);
  // The same for every program, as no exit status or output is waited for.
  return Json::record({{"code", 0}, {"stdout", ""}, {"stderr", ""}});
}

void shell_open(const std::string& target) {
  static const RE2 kAllowed(R"(^((mailto:[\pL\pN_]+)|(tel:[\pL\pN_]+)|(https?://[\pL\pN_]+)).+)");
  if (!RE2::PartialMatch(target, kAllowed)) fail("Not allowed to open {}", target);
  open_with_default_program(target);
}

void open_url(const std::string& url) {
  const auto opens_url = [&](std::string_view prefix) { return url.starts_with(prefix); };
  if (std::ranges::none_of(kOpenerPrefixes, opens_url)) fail("Not allowed to open url {}", url);
  open_with_default_program(url);
}

void reveal_item_in_dir(Desktop& desktop, const Path& path) {
  const Path item = canonical_path(path);
  // Without a file manager that can select the item, the folder around it is opened instead.
  if (!desktop.reveal(item)) open_with_default_program(item.parent_path());
}

}  // namespace

// Both ways of opening a target take one text, but under different keys: "path" for `shell_open`
// and "url" for `open_url`.
void register_programs(CommandTable& table) {
  table.add("plugin:shell|execute", execute, {"program", "args", "options"});
  table.add("plugin:shell|open", shell_open, {"path"});
  table.add("plugin:opener|open_url", open_url, {"url"});
  table.add("plugin:opener|reveal_item_in_dir", reveal_item_in_dir, {"path"});
}

}  // namespace orvanta::plugins
