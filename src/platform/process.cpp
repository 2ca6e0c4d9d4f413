/*
 * Runs a child process and serves its input, both outputs, its exit, the timeout and a stop from
 * one poll loop on the calling thread. Reading both outputs while writing the input keeps the
 * child from blocking on a full pipe. Each OutputCollector stores the end of its stream and, if
 * wanted, reports lines on the way. When the loop ends, finish takes what the pipes still hold.
 */
#include "platform/process.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "base/line_splitter.h"
#include "base/text.h"

namespace orvanta {
namespace {

// Each piece read goes two ways: raw into text_, and through lines_ to on_line if that is set. The
// pipe and the options are held by reference and must outlive the collector.
class OutputCollector {
 public:
  OutputCollector(Descriptor& pipe, OutputStream stream, const RunOptions& options)
      : pipe_(pipe), stream_(stream), options_(options) {}

  size_t read_once() {
    char block[64 * 1024];
    const std::string_view piece = pipe_.read_some(block);
    if (piece.empty()) pipe_.close();
    text_ += piece;
    // Cutting only at twice the limit keeps the cost per byte constant.
    if (text_.size() / 2 > options_.max_output_bytes) keep_tail();
    if (options_.on_line) report_lines(piece);
    return piece.size();
  }

  /// Takes what is in the pipe now and no more: a process left in the background may write for ever.
  std::string finish() {
    int left = 0;
    if (pipe_) ioctl(pipe_.get(), FIONREAD, &left);
    while (pipe_ && left > 0) left -= static_cast<int>(read_once());
    // Output that ends without a line break still gives a last line.
    if (lines_.pending_bytes() > 0) report(lines_.take_rest());
    keep_tail();
    return std::move(text_);
  }

 private:
  // With a limit of 100, read_once first cuts at 202 bytes, as 201 / 2 is still 100. The call in
  // finish brings the text down to the limit itself.
  void keep_tail() { text_.erase(0, text_.size() - last_bytes(text_, options_.max_output_bytes).size()); }

  void report_lines(std::string_view piece) {
    lines_.append(piece);
    while (const auto line = lines_.next_line()) report(*line);
    if (lines_.pending_bytes() <= options_.max_line_bytes) return;
    // The unfinished end is only a view, so it is copied before lines_ changes again. Putting it
    // back lets the following output continue the same line.
    const std::string unfinished(report_full_pieces(lines_.take_rest()));
    lines_.append(unfinished);
  }

  void report(std::string_view line) { options_.on_line(stream_, options_.decode_line(report_full_pieces(line))); }

  /// Returns the end of the line, which is within the limit.
  std::string_view report_full_pieces(std::string_view line) {
    while (line.size() > options_.max_line_bytes) {
      const size_t whole_chars = first_bytes(line, options_.max_line_bytes).size();
      // When no whole character fits, the cut falls back to plain bytes; a length of zero would
      // never shorten the line.
      const size_t length = whole_chars > 0 ? whole_chars : options_.max_line_bytes;
      options_.on_line(stream_, options_.decode_line(line.substr(0, length)));
      line.remove_prefix(length);
    }
    return line;
  }

  Descriptor& pipe_;
  OutputStream stream_;
  const RunOptions& options_;
  std::string text_;
  LineSplitter lines_;
};

// A partial write leaves the rest for the next round, as do EAGAIN and EINTR. Other errors close
// the pipe, and so does reaching the end of the input, which tells the program that no more will
// come.
void feed(Descriptor& pipe, std::string_view& input) {
  const ssize_t written = write(pipe.get(), input.data(), input.size());
  if (written > 0) input.remove_prefix(written);
  if (input.empty() || (written < 0 && errno != EAGAIN && errno != EINTR)) pipe.close();
}

}  // namespace

ProcessResult run_process(const CommandLine& command, const RunOptions& options) {
  if (options.stop.stop_requested()) return {.stopped = true};
  const Deadline deadline(options.timeout);
  const Waker stopped;
  const std::stop_callback on_stop(options.stop, [&] { stopped.wake(); });

  Child child(command, {options.input ? Stream::pipe() : Stream::discard(), Stream::pipe(), Stream::pipe()});
  // A blocking write of a large input could wait for the child while the child waits for its
  // output to be read.
  if (child.in) child.in.set_non_blocking();
  std::string_view input = options.input ? *options.input : std::string_view();
  OutputCollector out(child.out, OutputStream::out, options);
  OutputCollector err(child.err, OutputStream::err, options);

  ProcessResult result;
  while (!child.try_wait()) {
    result.stopped = options.stop.stop_requested();
    // A stop takes precedence, so at most one of the two flags is set.
    result.timed_out = !result.stopped && deadline.passed();
    if (result.stopped || result.timed_out) {
      child.kill_tree();
      break;
    }
    // The exit descriptor ends the wait even if a background process keeps the output pipes open.
    pollfd ready[] = {{child.in.get(), POLLOUT},
                      {child.out.get(), POLLIN},
                      {child.err.get(), POLLIN},
                      {child.exit_descriptor(), POLLIN},
                      {stopped.get(), POLLIN}};
    // A timeout or an interrupted poll goes back to the top, where the limits are checked.
    if (poll(ready, std::size(ready), deadline.poll_millis()) <= 0) continue;
    // Any event counts, not just the requested one: a hang-up or an error must also reach the read
    // or write that closes the pipe.
    if (ready[0].revents) feed(child.in, input);
    if (ready[1].revents) out.read_once();
    if (ready[2].revents) err.read_once();
  }
  result.status = child.try_wait().value_or(ExitStatus{});
  result.out = out.finish();
  result.err = err.finish();
  if (options.kill_leftovers) child.kill_tree();
  return result;
}

std::string as_file_argument(const Path& path) { return path.is_absolute() ? path : "." / path; }

void open_with_default_program(const std::string& target) {
  // "-notes.txt" becomes "./-notes.txt", which xdg-open does not take for an option. URLs and
  // other targets pass unchanged.
  spawn_detached({.program = "xdg-open", .args = {target.starts_with('-') ? as_file_argument(target) : target}});
}

}  // namespace orvanta
