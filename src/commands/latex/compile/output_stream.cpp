/*
 * Collects an engine's lines for the result and forwards them to the page from two sides: add()
 * sends a full batch, and a background thread sends whatever is waiting. Both reach the batch
 * through its lock. The collected text has no lock, so add() and finish() must not run at the same
 * time, and finish() comes last.
 */
#include "commands/latex/compile/output_stream.h"

namespace orvanta::latex {
namespace {

constexpr size_t kBatchLines = 64;
constexpr Duration kBatchPeriod = 50ms;

bool is_error_line(std::string_view line) {
  return line.starts_with("l.") || contains_any(line, {"!", "Error", "error"});
}

bool is_warning_line(std::string_view line) {
  return contains_any(line, {"Warning", "warning", "Overfull", "Underfull"});
}

}  // namespace

void emit_compile_output(App& app, const CompileOutputLine& output) { app.emit("latex-compile-output", output); }

// The thread is the last member, so it starts after the batch exists and is stopped and joined
// before the batch is destroyed.
CompileOutputStream::CompileOutputStream(App& app)
    : app_(app), forwarder_([this](const std::stop_token& stop) {
        while (sleep_unless_stopped(kBatchPeriod, stop)) flush(*pending_.lock());
      }) {}

void CompileOutputStream::add(OutputStream stream, std::string_view line) {
  line = trim_end(line, "\r\n");
  collected_.append(line).push_back('\n');
  // Cutting only at twice the limit keeps the cost per line constant.
  if (collected_.size() > 2 * kMaxRunTextBytes) keep_tail();

  const auto batch = pending_.lock();
  batch->lines.line.append(batch->count == 0 ? "" : "\n").append(line);
  // Text on the error stream is an error whatever it says, and never a warning.
  batch->lines.is_error |= stream == OutputStream::err || is_error_line(line);
  batch->lines.is_warning |= stream == OutputStream::out && is_warning_line(line);
  if (++batch->count == kBatchLines) flush(*batch);
}

std::string CompileOutputStream::finish() {
  flush(*pending_.lock());
  if (!collected_.empty()) collected_.pop_back();
  keep_tail();
  return std::move(collected_);
}

// The caller holds the lock. The exchange leaves an empty batch behind.
void CompileOutputStream::flush(Batch& batch) {
  if (batch.count > 0) emit_compile_output(app_, std::exchange(batch, {}).lines);
}

void CompileOutputStream::keep_tail() {
  collected_.erase(0, collected_.size() - last_bytes(collected_, kMaxRunTextBytes).size());
}

}  // namespace orvanta::latex
