// Shows an engine's output while it runs. Lines go to the page as "latex-compile-output" events, in batches of at most
// 64 and at least every 50 ms, and the last few megabytes are kept for the result.
#pragma once

#include <thread>

#include "base/record.h"
#include "platform/process.h"
#include "shell/app.h"

namespace orvanta::latex {

/// One line, or a batch of them joined by line breaks with the flags of all.
struct CompileOutputLine {
  std::string line;
  bool is_error = false;
  bool is_warning = false;
};
ORVANTA_RECORD(CompileOutputLine, snake_case, line, is_error, is_warning)

/// How much is kept of the end of a run's output, and of its log file.
inline constexpr size_t kMaxRunTextBytes = 8 * 1024 * 1024;

void emit_compile_output(App& app, const CompileOutputLine& output);

class CompileOutputStream {
 public:
  explicit CompileOutputStream(App& app);

  void add(OutputStream stream, std::string_view line);
  /// Sends the last batch and hands out the lines that were kept.
  std::string finish();

 private:
  struct Batch {
    CompileOutputLine lines;
    size_t count = 0;
  };

  void flush(Batch& batch);
  void keep_tail();

  App& app_;
  std::string collected_;
  Guarded<Batch> pending_;
  std::jthread forwarder_;
};

}  // namespace orvanta::latex
