/*
 * Splits a source into lines, cuts off comments, and reports doubled backslashes and leftover
 * placeholders in line order. The one state carried from line to line is whether a verbatim
 * environment is open, which silences the backslash check but not the placeholder check.
 */
#include "commands/manuscript_checks/line_checks.h"

#include "base/text.h"

namespace orvanta::manuscript_checks {
namespace {

constexpr size_t kPlaceholderChars = 120;
constexpr std::string_view kDoubledCommands[] = {
    R"(\\begin{)",           R"(\\end{)",           R"(\\section{)",     R"(\\section*{)",   R"(\\subsection{)",
    R"(\\subsubsection{)",   R"(\\cite{)",          R"(\\citep{)",       R"(\\citet{)",      R"(\\includegraphics{)",
    R"(\\includegraphics[)", R"(\\caption{)",       R"(\\label{)",       R"(\\usepackage{)", R"(\\usepackage[)",
    R"(\\documentclass{)",   R"(\\documentclass[)", R"(\\bibliography{)"};

// A backslash is skipped together with the character behind it, so `5\% done` stays whole, while
// in `a\\% note` the pair is skipped and the percent sign starts a comment.
std::string_view before_comment(std::string_view line) {
  if (!contains(line, '%')) return line;
  for (size_t i = 0; i < line.size(); i += line[i] == '\\' ? 2 : 1) {
    if (line[i] == '%') return line.substr(0, i);
  }
  return line;
}

/// Three backslashes are a line break and then a sound command.
std::optional<std::string_view> find_doubled_command(std::string_view line) {
  if (!contains(line, R"(\\)")) return std::nullopt;
  for (std::string_view command : kDoubledCommands) {
    const size_t position = line.find(command);
    if (position != line.npos && !line.substr(0, position).ends_with('\\')) return command;
  }
  return std::nullopt;
}

bool is_placeholder(std::string_view line) {
  if (contains(line, "待补充实验")) return true;
  return contains(line, '[') && contains_any(ascii_upper(line), {"[TODO", "[TBD", "[待补"});
}

}  // namespace

std::vector<FlawedLine> find_flawed_lines(std::string_view source) {
  std::vector<FlawedLine> flaws;
  bool in_verbatim = false;
  uint64_t number = 0;
  for (std::string_view whole_line : split_lines(source)) {
    const std::string_view line = before_comment(whole_line);
    ++number;
    in_verbatim |= contains_any(line, {"\\begin{verbatim}", "\\begin{lstlisting}", "\\begin{minted}"});
    if (in_verbatim) {
      // Tested on the opening line as well, so an environment that opens and closes on one line
      // does not stay open.
      in_verbatim = !contains_any(line, {"\\end{verbatim}", "\\end{lstlisting}", "\\end{minted}"});
    } else if (const auto command = find_doubled_command(line)) {
      flaws.push_back({FlawedLine::Kind::doubled_backslash, number, *command});
    }
    if (is_placeholder(line)) {
      flaws.push_back({FlawedLine::Kind::placeholder, number, first_chars(trim(line), kPlaceholderChars)});
    }
  }
  return flaws;
}

}  // namespace orvanta::manuscript_checks
