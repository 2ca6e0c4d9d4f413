/*
 * Reads commits by running `git log`, once as records to be split into fields and once as the text
 * of a drawn graph. Both ways go through `read_log`, which puts the command and the count before
 * the options and decides whether a failure just means that there are no commits yet.
 */
#include "commands/git/history.h"

#include "base/text.h"
#include "commands/git/runner.h"

namespace orvanta::git {
namespace {

std::string read_log(const Path& repo_dir, int count, Arguments options) {
  options.insert(options.begin(), {"log", fmt::format("-{}", count)});
  try {
    return run_git(repo_dir, options);
  } catch (const Error&) {
    // git's complaint about a branch without commits is in the user's language, so ask instead of reading it.
    if (ask_git(repo_dir, {"symbolic-ref", "HEAD"}) && !has_commits(repo_dir)) return "";
    // Outside a repository `symbolic-ref` fails as well, so git's own error reaches the caller.
    throw;
  }
}

}  // namespace

std::vector<GitLogEntry> git_log(fs::ProjectState& project, const Path& dir, std::optional<int32_t> limit) {
  // No limit gives 20 commits, 0 or less gives 1, and 9999 gives 500.
  const std::string output = read_log(resolve_repo_dir(project, dir), std::clamp(limit.value_or(20), 1, 500),
                                      {"-z", "--no-show-signature", "--format=%H%n%h%n%s%n%an%n%ci"});
  std::vector<GitLogEntry> entries;
  // The length is spelled out because a literal "\0" alone would count as empty text.
  for (std::string_view record : split(output, {"\0", 1})) {
    const auto lines = split_lines(record);
    const std::vector<std::string> fields(lines.begin(), lines.end());
    // The format puts one field on each line, which works because `%s` yields the subject as a
    // single line. Pieces with fewer lines, such as an empty one after the last separator, are
    // dropped.
    if (fields.size() >= 5) entries.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
  }
  return entries;
}

std::vector<std::string> git_graph(fs::ProjectState& project, const Path& dir, std::optional<int32_t> limit) {
  const std::string output = read_log(resolve_repo_dir(project, dir), std::clamp(limit.value_or(40), 1, 200),
                                      {"--graph", "--decorate", "--oneline", "--all", "--no-color"});
  std::vector<std::string> lines;
  for (std::string_view line : split_lines(output)) {
    // Only the end is trimmed, as the spaces at the start hold the graph's columns in place.
    if (!is_blank(line)) lines.emplace_back(trim_end(line));
  }
  return lines;
}

}  // namespace orvanta::git
