// The checks that look at a source line by line: placeholders left in the text, and commands whose backslash a script
// has doubled. Comments are not looked at.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvanta::manuscript_checks {

struct FlawedLine {
  enum class Kind { doubled_backslash, placeholder };
  Kind kind;
  uint64_t number;
  /// The doubled command, or the first 120 characters of the line.
  std::string_view text;
};

std::vector<FlawedLine> find_flawed_lines(std::string_view source);

}  // namespace orvanta::manuscript_checks
