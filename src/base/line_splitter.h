// Cuts a byte stream into lines however its pieces fall, so a character split between two pieces arrives whole.
// Child processes and event streams both read through it; each bounds `pending_bytes` in its own way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

class LineSplitter {
 public:
  /// Invalidates the views handed out so far.
  void append(std::string_view piece);

  /// The next complete line, without its "\n" or "\r\n".
  std::optional<std::string_view> next_line();

  /// What has been appended and not yet handed out.
  size_t pending_bytes() const { return buffer_.size() - line_start_; }

  /// Hands out the unfinished last line.
  std::string_view take_rest();

 private:
  std::string buffer_;
  size_t line_start_ = 0;
  size_t scanned_ = 0;  // No line break lies before this, which keeps a very long line linear.
};

}  // namespace orvanta
