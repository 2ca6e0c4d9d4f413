/*
 * Keeps the bytes in one buffer with two offsets: where the current line starts and how far the
 * search for a line break has gone.
 */
#include "base/line_splitter.h"

namespace orvanta {

void LineSplitter::append(std::string_view piece) {
  buffer_.erase(0, line_start_);
  // This cannot wrap, because `scanned_` is never below `line_start_`.
  scanned_ -= line_start_;
  line_start_ = 0;
  buffer_.append(piece);
}

std::optional<std::string_view> LineSplitter::next_line() {
  const size_t end = buffer_.find('\n', scanned_);
  if (end == std::string::npos) {
    scanned_ = buffer_.size();
    return std::nullopt;
  }
  auto line = std::string_view(buffer_).substr(line_start_, end - line_start_);
  line_start_ = scanned_ = end + 1;
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

std::string_view LineSplitter::take_rest() {
  const auto rest = std::string_view(buffer_).substr(line_start_);
  line_start_ = scanned_ = buffer_.size();
  return rest;
}

}  // namespace orvanta
