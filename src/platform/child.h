// Child processes. Each gets a session of its own and no descriptor of ours, is recorded until it is destroyed, and is
// stopped together with everything it started. To run a program to its end, see platform/process.h.
#pragma once

#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/descriptor.h"

namespace orvanta {

/// A program and its arguments; no shell ever reads them.
struct CommandLine {
  /// A bare name is looked up on PATH.
  Path program;
  std::vector<std::string> args;
  /// Empty for ours.
  Path cwd;
  /// Changes to our environment; `nullopt` removes a variable.
  std::map<std::string, std::optional<std::string>> env;
};

/// Where one of a child's standard streams leads.
struct Stream {
  static Stream discard() { return {"/dev/null"}; }
  static Stream pipe() { return {}; }
  /// Appended to. A terminal device given as the input becomes the child's controlling terminal.
  static Stream file(Path path) { return {std::move(path)}; }

  Path path;
};

struct Streams {
  Stream in = Stream::discard();
  Stream out = Stream::discard();
  Stream err = Stream::discard();
};

struct ExitStatus {
  std::optional<int> code;  ///< Nothing when a signal ended the process.
  std::optional<int> signal;

  bool success() const { return code == 0; }
  /// "exit status: 2" or "signal: 9".
  std::string describe() const;
};

/// Any thread may wait for or kill a child while another does.
class Child {
 public:
  /// Throws `OsError` when the program cannot be started.
  explicit Child(const CommandLine& command, const Streams& streams = {});
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  /// Kills the tree of a child that is still running.
  ~Child();

  int pid() const { return pid_; }
  /// Readable once the child has ended.
  int exit_descriptor() const { return exited_.get(); }

  std::optional<ExitStatus> try_wait();
  std::optional<ExitStatus> wait_for(Duration limit);
  ExitStatus wait();

  /// Kills the child and its descendants, also those that left its session or outlived it, and waits until they are
  /// gone.
  void kill_tree();

  /// Our ends of the streams that are pipes.
  Descriptor in, out, err;

 private:
  int pid_ = 0;
  std::string marker_;
  Descriptor exited_;
  std::mutex mutex_;
  std::optional<ExitStatus> status_;
};

/// Starts a program for the user (a browser, a viewer, a terminal). It is not recorded and outlives the application.
void spawn_detached(const CommandLine& command);

/// The first executable of that name on PATH. Links are kept: TeX's programs act by the name they are called under.
std::optional<Path> find_program(std::string_view name);
/// The first executable of any of these names, folder by folder along PATH.
std::optional<Path> find_program(std::initializer_list<std::string_view> names);

/// Kills every recorded child's tree and ends the process; no other thread can start one more child meanwhile.
[[noreturn]] void exit_leaving_no_children(int status);

}  // namespace orvanta
