// The whole application without a face. The window, the driver and the tests each make one `Core` and feed it requests.
#pragma once

#include "shell/command_table.h"

namespace orvanta {

class Core {
 public:
  /// Registers every state object and command, and runs the setup step.
  Core();
  ~Core() { shut_down(); }

  App& app() { return app_; }
  const CommandTable& commands() const { return commands_; }

  void dispatch(std::string_view command, Payload payload, std::function<void(Reply)> respond) {
    commands_.dispatch(app_, command, std::move(payload), std::move(respond));
  }

  /// The exit event: stops what the features have running, in a fixed order. Calling it again does no harm.
  void shut_down();

  /// Shuts down and ends the process, without waiting for commands that are still blocked.
  [[noreturn]] void exit(int status);

 private:
  CommandTable commands_;
  App app_;
};

}  // namespace orvanta
