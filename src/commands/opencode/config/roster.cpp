/*
 * Turns the embedded roster into one entry per agent, each with its model, prompt, permissions and
 * tool switches. Tool names are expanded through the groups first, then the shell, the agents it
 * may start and the rules by path are laid over them. Path rules go from broad to narrow, because
 * the agent lets the last matching rule win. The same list of reference patterns serves twice: as
 * what may be read outside the workspace, and as what an editing agent may not change.
 */
#include "commands/opencode/config/roster.h"

#include <set>

#include "base/record.h"
#include "base/text.h"
#include "commands/fs/workspace.h"
#include "shell/resources.h"

namespace orvanta::opencode {
namespace {

// The form of resources/agent/roster.json

/// Which skills' reference folders, which lie outside the workspace, an agent may read.
enum class References { none, writing, slides };
ORVANTA_ENUM(References, none, writing, slides)

struct AgentSpec {
  std::string description;
  std::string mode;
  bool fast = false;
  /// The permission of the shell, with full permissions off and on.
  std::vector<std::string> bash;
  /// Names of tools, or of groups of them.
  std::vector<std::string> allow, deny;
  /// The only agents that it may start, where that is limited.
  std::vector<std::string> tasks;
  /// Tools that get a switch besides their permission.
  std::vector<std::string> switches;
  // Also decides which reference folders are closed to edits when `edits` is set.
  References references = References::none;
  // Adds the edit rules by path, which replace whatever `allow` or `deny` said about "edit".
  bool edits = false;
};
ORVANTA_RECORD(AgentSpec, or_default, description, mode, fast, bash, allow, deny, tasks, switches, references, edits)

struct Roster {
  // A member may itself be the name of a group, so groups must not lead back to themselves.
  std::map<std::string, std::vector<std::string>> groups;
  // The key is the agent's name, which also finds its prompt.
  std::map<std::string, AgentSpec> agents;
};
ORVANTA_RECORD(Roster, snake_case, groups, agents)

// Permissions by path

constexpr std::string_view kWritingSkills[] = {"ml-paper-writing",     "citation-verification", "paper-self-review",
                                               "publication-plotting", "scientific-diagram",    "tikz-precision",
                                               "venue-latex-topconf",  "tamsel-diagram"};
constexpr std::string_view kSlideSkills[] = {"zelmar-slides", "tamsel-diagram", "beamer-zelmar"};
constexpr std::string_view kSlideToolFolders[] = {"references", "workflows", "templates", "scripts"};

// Takes the first folder below the skill from each embedded path:
// "agent/skills/zelmar-slides/scripts/a.py" gives "scripts". A file directly in the skill has no
// further slash and adds nothing, and "references" is there even when no file is.
std::set<std::string_view> folders_of_skill(std::string_view skill) {
  std::set<std::string_view> folders{"references"};
  for (const EmbeddedFile& file : resource_files()) {
    const auto inner = strip_prefix(file.path, fmt::format("agent/skills/{}/", skill));
    if (const auto halves = split_once(inner.value_or(""), "/")) folders.insert(halves->first);
  }
  return folders;
}

/// Relative to the skills folder.
std::vector<std::string> reference_patterns(References references) {
  // Every value but `writing` gets the slide patterns, so an editing agent with `none` is kept
  // from changing those too.
  std::vector<std::string> patterns;
  if (references == References::writing) {
    for (const std::string_view skill : kWritingSkills) patterns.push_back(fmt::format("{}/references/*", skill));
    return patterns;
  }
  for (const std::string_view skill : kSlideSkills) {
    for (const std::string_view folder : folders_of_skill(skill)) {
      for (const char* stars : {"*", "**"}) patterns.push_back(fmt::format("{}/{}/{}", skill, folder, stars));
    }
  }
  patterns.push_back("ppt-master/*");
  return patterns;
}

// Either the plain word "deny" or a map of absolute patterns that opens with a denial of
// everything, to which the later entries are exceptions.
Json readable_outside(References references, const Path& skills_dir) {
  if (references == References::none) return "deny";
  Json map = Json::object({{"*", "deny"}});
  for (const std::string& pattern : reference_patterns(references)) map.set((skills_dir / pattern).native(), "allow");
  if (references != References::slides) return map;
  for (const std::string_view folder : kSlideToolFolders) {
    for (const char* stars : {"*", "**"}) map.set((skills_dir / "ppt-master" / folder / stars).native(), "allow");
  }
  return map;
}

Json editable(References references) {
  Json map = Json::object({{"*", "allow"}});
  for (const char* above : {"", "*/"}) map.set(fmt::format("{}{}/*", above, fs::kPaperVersionsFolder), "deny");
  for (const std::string& pattern : reference_patterns(references)) map.set("*/skills/" + pattern, "deny");
  if (references == References::slides) map.set("*/skills/ppt-master/**", "deny");
  return map;
}

// One agent

void set_all(Json& permission, const Roster& roster, const std::vector<std::string>& names, std::string_view level) {
  for (const std::string& name : names) {
    const auto group = roster.groups.find(name);
    group == roster.groups.end() ? permission.set(name, level) : set_all(permission, roster, group->second, level);
  }
}

// The order matters: a tool in both lists ends up denied, and the shell's own level replaces one
// that came from a group.
Json permission_of(const AgentSpec& agent, const Roster& roster, bool allow_expert_bash, const Path& skills_dir) {
  Json permission = Json::object();
  set_all(permission, roster, agent.allow, "allow");
  set_all(permission, roster, agent.deny, "deny");
  // The switch is the index: off takes the first level, on the second. A list that is not empty
  // needs both, since `at` throws beyond its end.
  if (!agent.bash.empty()) permission.set("bash", agent.bash.at(allow_expert_bash));
  if (!agent.tasks.empty()) permission.slot("task").set("*", "deny");
  // With tasks {"a"} this gives {"*": "deny", "a": "allow"}; without tasks no such limit is
  // written.
  for (const std::string& subagent : agent.tasks) permission.slot("task").set(subagent, "allow");
  permission.set("external_directory", readable_outside(agent.references, skills_dir));
  if (agent.edits) permission.set("edit", editable(agent.references));
  return permission;
}

// An embedded inline prompt goes into the document itself. Otherwise the document points to a
// file: the name "writer" gives "{file:./prompts/writer.md}", which `RuntimeFolder::prepare` must
// have written beside it.
std::string prompt_of(std::string_view name) {
  const auto text = find_embedded(resource_files(), fmt::format("agent/inline/{}.md", name));
  return text ? trimmed(*text) : fmt::format("{{file:./prompts/{}.md}}", name);
}

}  // namespace

Json build_roster(std::string_view pro_reference, std::string_view fast_reference, bool allow_expert_bash,
                  const Path& skills_dir) {
  const auto roster = parse_stored<Roster>(resource("agent/roster.json"));
  Json entries;
  for (const auto& [name, agent] : roster.agents) {
    Json entry = Json::object({{"description", agent.description},
                               {"mode", agent.mode},
                               {"model", agent.fast ? fast_reference : pro_reference},
                               {"permission", permission_of(agent, roster, allow_expert_bash, skills_dir)},
                               {"prompt", prompt_of(name)}});
    for (const std::string& tool : agent.switches) {
      // A switch can be on for the shell alone, and only if its permission is not "deny"; the
      // other tools listed are switched off.
      const bool is_on = tool == "bash" && entry["permission"]["bash"] != "deny";
      entry.slot("tools").set(tool, is_on);
    }
    // The agent reads the switches first and lets the last matching rule win, so a wildcard that it first met among
    // the permissions would overrule what they say about the shell.
    if (entry["permission"]["*"] == "allow") entry.slot("tools").set("*", true);
    entries.set(name, std::move(entry));
  }
  return entries;
}

}  // namespace orvanta::opencode
