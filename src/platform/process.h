// Runs a program to its end and collects what it printed.
//
//   const auto result = run_process({.program = "git", .args = {"status"}, .cwd = root}, {.timeout = 10s});
#pragma once

#include <functional>
#include <stop_token>

#include "base/text.h"
#include "platform/child.h"

namespace orvanta {

enum class OutputStream { out, err };

struct RunOptions {
  /// Without it the program reads from nothing.
  std::optional<std::string> input;
  std::optional<Duration> timeout;
  std::stop_token stop;
  /// Called on the calling thread with each line as it arrives, as valid UTF-8 without its line break.
  std::function<void(OutputStream, std::string_view)> on_line;
  /// Makes that UTF-8 of a line's bytes.
  std::string (*decode_line)(std::string_view) = to_valid_utf8;
  /// A longer line reaches `on_line` in pieces.
  size_t max_line_bytes = 64 * 1024;
  /// Of each stream only the last so many bytes are kept.
  size_t max_output_bytes = 256 * 1024 * 1024;
  /// Also kills, once the program has ended, whatever it left running: a launcher's real program, say.
  bool kill_leftovers = false;
};

struct ProcessResult {
  ExitStatus status;
  /// In both cases the program's whole tree has been killed.
  bool timed_out = false;
  bool stopped = false;
  /// Raw bytes, which need not be UTF-8.
  std::string out;
  std::string err;

  bool success() const { return status.success(); }
};

/// Throws `OsError` only when the program cannot be started. Does not wait for a background process that the program
/// leaves behind, even if that keeps the output open.
ProcessResult run_process(const CommandLine& command, const RunOptions& options = {});

/// "./name" for a relative path, so that a user's file name is never read as an option.
std::string as_file_argument(const Path& path);

/// Hands a file, folder or URL to the user's default program.
void open_with_default_program(const std::string& target);

}  // namespace orvanta
