// A program on a pseudo-terminal of its own. One thread reads its output while others write, resize or kill.
#pragma once

#include <cstdint>

#include "platform/child.h"

namespace orvanta {

struct TerminalSize {
  uint16_t cols;
  uint16_t rows;
};

class Pty {
 public:
  /// Throws `OsError`.
  Pty(const CommandLine& command, TerminalSize size);

  /// The part of `buffer` that one read filled, empty when the deadline came first, nothing at the end of the output.
  /// The output ends with the program: what it left running is killed then, as by closing a terminal window.
  std::optional<std::string_view> read(std::span<char> buffer, const Deadline& deadline);

  /// Waits while the program does not read, and throws `OsError` when it has ended.
  void write(std::string_view bytes);
  void resize(TerminalSize size) const;

  ExitStatus wait() { return child_.wait(); }
  void kill() { child_.kill_tree(); }

 private:
  Descriptor master_;
  Child child_;
  std::mutex writing_;
  /// Set once the program has ended, for output that something we could not kill keeps open.
  std::optional<Deadline> last_call_;
};

}  // namespace orvanta
