#include "platform/process_tree.h"

#include <csignal>
#include <set>
#include <thread>

#include "base/clock.h"
#include "base/error.h"
#include "base/files.h"
#include "base/text.h"

namespace orvanta {
namespace {

struct ProcessEntry {
  int pid;
  int parent;
  int session;
};

std::string read_process_file(int pid, std::string_view name) {
  return if_possible([&] { return read_bytes(fmt::format("/proc/{}/{}", pid, name)); }).value_or("");
}

std::optional<ProcessEntry> running_process(int pid) {
  const std::string stat = read_process_file(pid, "stat");
  // The program's name, in brackets, may hold anything; state, parent, group and session follow it.
  const auto fields = split_whitespace(std::string_view(stat).substr(stat.rfind(')') + 1));
  if (fields.size() < 4 || fields[0] == "Z" || fields[0] == "X") return std::nullopt;
  return ProcessEntry{pid, parse_number<int>(fields[1]).value_or(0), parse_number<int>(fields[3]).value_or(0)};
}

std::vector<ProcessEntry> running_processes() {
  std::vector<ProcessEntry> processes;
  for (const DirEntry& entry : if_possible([] { return list_dir("/proc"); }).value_or(std::vector<DirEntry>{})) {
    const auto pid = parse_number<int>(entry.name);
    if (const auto process = pid ? running_process(*pid) : std::nullopt) processes.push_back(*process);
  }
  return processes;
}

bool carries_marker(int pid, std::string_view marker) {
  const std::string environment = read_process_file(pid, "environ");
  return is_one_of(marker, split(environment, {"\0", 1}));
}

/// Freezes the members not yet in `tree` and adds them. False when there were none.
bool freeze_new_members(std::set<int>& tree, std::optional<int> leader, std::string_view marker) {
  const size_t known = tree.size();
  for (const auto& [pid, parent, session] : running_processes()) {
    if (tree.contains(pid)) continue;
    if (session != leader && !tree.contains(parent) && !carries_marker(pid, marker)) continue;
    kill(pid, SIGSTOP);
    tree.insert(pid);
  }
  return tree.size() > known;
}

}  // namespace

void kill_process_tree(std::optional<int> leader, std::string_view marker) {
  const Deadline deadline(2s);
  // A frozen process starts nothing more and stays its children's parent, so the whole tree can be found.
  std::set<int> tree;
  while (freeze_new_members(tree, leader, marker) && !deadline.passed()) continue;
  if (leader) kill(-*leader, SIGKILL);
  for (int pid : tree) kill(pid, SIGKILL);
  while (std::ranges::any_of(tree, is_process_running) && !deadline.passed()) std::this_thread::sleep_for(1ms);
}

bool is_process_running(int pid) { return running_process(pid).has_value(); }

}  // namespace orvanta
