// orvanta-drive as a child process, for what needs a process of its own: exit, signals, kills, memory.
#pragma once

#include "base/line_splitter.h"
#include "platform/child.h"
#include "support/test_app.h"

namespace orvanta::test {

/// Inherits the environment, so make a `TempProfile` first.
class Driver {
 public:
  /// `launcher` is a program with its arguments that sets something up and then becomes the driver, as `env` does.
  explicit Driver(std::vector<std::string> launcher);
  Driver() : Driver(std::vector<std::string>()) {}

  void send_line(std::string_view line);
  /// Sends a request without waiting for its reply.
  void send(std::string_view command, Args args = {});
  /// The next line that is no event. Throws when the output ends first.
  Json next_reply();
  /// The command's result; throws its error. No other request may be unanswered.
  Json call(std::string_view command, Args args = {});

  /// Ends the input and waits for the exit.
  ExitStatus finish();

  /// The most memory that the process has held so far.
  double peak_megabytes() const;

  Child& process() { return child_; }
  /// The events passed on the way to replies.
  EventRecorder& events() { return events_; }

 private:
  Child child_;
  LineSplitter lines_;
  EventRecorder events_;
  int next_id_ = 1;
};

}  // namespace orvanta::test
