#include "platform/child.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <set>
#include <thread>

#include "base/environment.h"
#include "base/error.h"
#include "base/files.h"
#include "base/guarded.h"
#include "base/text.h"
#include "platform/process_tree.h"

namespace orvanta {
namespace {

Guarded<std::set<Child*>>& recorded_children() {
  static Guarded<std::set<Child*>> children;
  return children;
}

/// The name holds our process id, so the markers of nested applications add up instead of replacing each other.
std::string marker_name() { return fmt::format("NERITH_PROCESS_TREE_{}", getpid()); }

std::string new_tree_marker() {
  static std::atomic<uint64_t> counter;
  return fmt::format("{}={}", marker_name(), counter++);
}

std::vector<std::string> environment_for(const CommandLine& command) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text = *entry;
    if (!command.env.contains(std::string(text.substr(0, text.find('='))))) entries.emplace_back(text);
  }
  for (const auto& [name, value] : command.env) {
    if (value) entries.push_back(name + '=' + *value);
  }
  return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    if (contains(text, '\0')) throw OsError(EINVAL);
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

Path locate(const Path& program) {
  if (program.has_parent_path()) return program;
  if (const auto found = find_program(program.native())) return *found;
  throw OsError(ENOENT);
}

class Spawner {
 public:
  Spawner() {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  Spawner(const Spawner&) = delete;
  ~Spawner() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }

  /// Our end, when the stream is a pipe.
  Descriptor connect(int number, const Stream& stream) {
    const bool is_input = number == STDIN_FILENO;
    if (!stream.path.empty()) {
      const int flags = is_input ? O_RDWR : O_RDWR | O_CREAT | O_APPEND;
      posix_spawn_file_actions_addopen(&actions_, number, stream.path.c_str(), flags, 0600);
      return {};
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) < 0) throw OsError();
    const Descriptor& theirs = child_ends_.emplace_back(ends[is_input ? 0 : 1]);
    posix_spawn_file_actions_adddup2(&actions_, theirs.get(), number);
    return Descriptor(ends[is_input ? 1 : 0]);
  }

  pid_t spawn(const CommandLine& command, std::vector<std::string> environment) {
    const Path program = locate(command.program);
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), command.args.begin(), command.args.end());
    if (!command.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions_, command.cwd.c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions_, &attributes_, pointers_to(arguments).data(),
                                  pointers_to(environment).data());
    if (error) throw OsError(error);
    return pid;
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
  std::vector<Descriptor> child_ends_;
};

/// Waits for the end of a pipe whose other end only this process holds, which comes however the process ends, a kill
/// included, and then kills every process that carries one of its markers, a few times over for those still starting.
constexpr const char* kGuardScript = R"(cat >/dev/null
for round in 1 2 3; do
  for environment in $(grep -lsz "^$0=" /proc/[0-9]*/environ); do
    pid=${environment#/proc/}
    kill -9 "${pid%/environ}" 2>/dev/null
  done
  sleep 0.2
done)";

/// Started with the first child. Its pipe end is never handed to a child, so the pipe ends with this process alone.
void start_guard() {
  // Without a shell the children are still stopped on every exit but a kill.
  static const Descriptor ours = []() -> Descriptor {
    try {
      Spawner spawner;
      Descriptor end = spawner.connect(STDIN_FILENO, Stream::pipe());
      spawner.spawn({.program = "/bin/sh", .args = {"-c", kGuardScript, marker_name()}}, environment_for({}));
      return end;
    } catch (const OsError&) {
      return {};
    }
  }();
}

/// Kernels and sandboxes without process descriptors get a pipe that a waiting thread closes.
Descriptor watch_exit(pid_t pid) {
  if (Descriptor process(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))); process) return process;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) < 0) throw OsError();
  Descriptor readable(ends[0]);
  std::thread([pid, writable = Descriptor(ends[1])] {
    siginfo_t info;
    TEMP_FAILURE_RETRY(waitid(P_PID, pid, &info, WEXITED | WNOWAIT));
  }).detach();
  return readable;
}

}  // namespace

std::string ExitStatus::describe() const {
  return code ? fmt::format("exit status: {}", *code) : fmt::format("signal: {}", signal.value_or(0));
}

Child::Child(const CommandLine& command, const Streams& streams) : marker_(new_tree_marker()) {
  start_guard();
  Spawner spawner;
  in = spawner.connect(STDIN_FILENO, streams.in);
  out = spawner.connect(STDOUT_FILENO, streams.out);
  err = spawner.connect(STDERR_FILENO, streams.err);
  auto environment = environment_for(command);
  environment.push_back(marker_);

  const auto children = recorded_children().lock();
  pid_ = spawner.spawn(command, std::move(environment));
  ScopeExit abandon([this] {
    kill_process_tree(pid_, marker_);
    waitpid(pid_, nullptr, 0);
  });
  exited_ = watch_exit(pid_);
  children->insert(this);
  abandon.dismiss();
}

Child::~Child() {
  if (!try_wait()) kill_tree();
  recorded_children().lock()->erase(this);
}

std::optional<ExitStatus> Child::try_wait() {
  const std::lock_guard lock(mutex_);
  if (status_) return status_;
  int status = 0;
  const pid_t result = waitpid(pid_, &status, WNOHANG);
  if (result < 0) status_ = ExitStatus{};
  if (result > 0) {
    status_ = WIFEXITED(status) ? ExitStatus{.code = WEXITSTATUS(status)} : ExitStatus{.signal = WTERMSIG(status)};
  }
  return status_;
}

std::optional<ExitStatus> Child::wait_for(Duration limit) {
  const Deadline deadline(limit);
  while (!try_wait() && !deadline.passed()) {
    pollfd exit{.fd = exited_.get(), .events = POLLIN};
    poll(&exit, 1, deadline.poll_millis());
  }
  return try_wait();
}

ExitStatus Child::wait() { return wait_for(Duration::max()).value(); }

void Child::kill_tree() {
  {
    // Once reaped, the process id may belong to a stranger; the lock keeps it ours meanwhile.
    const std::lock_guard lock(mutex_);
    kill_process_tree(status_ ? std::nullopt : std::optional(pid_), marker_);
  }
  wait_for(2s);
}

void spawn_detached(const CommandLine& command) {
  Spawner spawner;
  for (int number : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) spawner.connect(number, Stream::discard());
  const pid_t pid = spawner.spawn(command, environment_for(command));
  std::thread([pid] { TEMP_FAILURE_RETRY(waitpid(pid, nullptr, 0)); }).detach();
}

namespace {

/// The absolute folders on PATH, in order.
std::vector<Path> search_path() {
  const std::string value = environment_variable("PATH").value_or("");
  std::vector<Path> folders;
  for (std::string_view folder : split(value, ":")) {
    if (folder.starts_with('/')) folders.emplace_back(folder);
  }
  return folders;
}

}  // namespace

std::optional<Path> find_program(std::string_view name) { return find_program({name}); }

std::optional<Path> find_program(std::initializer_list<std::string_view> names) {
  for (const Path& folder : search_path()) {
    for (std::string_view name : names) {
      if (is_executable_file(folder / name)) return folder / name;
    }
  }
  return std::nullopt;
}

void exit_leaving_no_children(int status) {
  const auto children = recorded_children().lock();
  for (Child* child : *children) child->kill_tree();
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace orvanta
