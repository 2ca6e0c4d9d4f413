/*
 * Walks LaTeX source from left to right and hands the wanted commands to a visitor, with first
 * argument, byte offsets and line. The scanner leaps between percent signs and backslashes; for a
 * backslash, `read_command` decides what it starts and where the walk resumes. One GroupReader
 * serves the whole walk, because it keeps count of the work spent on unclosed groups. The
 * list-building function is just a visitor that collects, and a separate helper reduces a fragment
 * to plain text.
 */
#include "commands/manuscript_checks/lexer.h"

#include <fmt/core.h>

#include "base/text.h"

namespace orvanta::manuscript_checks {
namespace {

constexpr std::string_view kVerbatimEnvironments[] = {"verbatim", "verbatim*", "lstlisting", "minted", "comment"};
/// Callers read every argument, which for unbounded nesting would take quadratic time.
constexpr size_t kMaxNesting = 16;

size_t end_of_name(std::string_view text, size_t position) {
  while (position < text.size() && (is_ascii_alpha(text[position]) || text[position] == '@')) ++position;
  return position;
}

// `position` moves on only after a character is accepted, so the result is the offset of the
// stopping character itself.
size_t end_of_bare_word(std::string_view text, size_t position) {
  for (size_t next = position; next < text.size(); position = next) {
    const char32_t c = next_char(text, next);
    if (c == '\\' || c == '%' || is_whitespace(c)) break;
  }
  return position;
}

/// An unfinished \verb ends with its line.
size_t end_of_verb(std::string_view text, size_t position) {
  if (text.substr(position).starts_with('*')) ++position;
  if (position == text.size() || text[position] == '\n') return position;
  const char32_t delimiter = next_char(text, position);
  while (position < text.size() && text[position] != '\n') {
    if (next_char(text, position) == delimiter) break;
  }
  return position;
}

class Scanner {
 public:
  Scanner(std::string_view text, std::span<const std::string_view> wanted,
          const std::function<void(const TexCommand&)>& visit)
      : text_(text), wanted_(wanted), visit_(visit), groups_(text) {}

  // The nearer of the two cursors is handled, and a cursor is searched for again only once the
  // walk has passed it. In `a\%b % c` the backslash comes first, `read_command` jumps over the
  // escaped percent sign, and `comment` moves on to the second one.
  void scan() {
    size_t comment = text_.find('%');
    for (size_t backslash = text_.find('\\'); backslash != text_.npos;) {
      const size_t position = comment < backslash ? text_.find('\n', comment) : read_command(backslash);
      if (comment < position) comment = text_.find('%', position);
      if (backslash < position) backslash = text_.find('\\', position);
    }
  }

 private:
  /// Returns where the scan goes on, which for most commands is in front of their arguments.
  size_t read_command(size_t start) {
    const size_t name_end = end_of_name(text_, start + 1);
    const std::string_view name = text_.substr(start + 1, name_end - start - 1);
    if (name.empty()) return start + 2;
    if (name == "verb") return end_of_verb(text_, name_end);
    const bool is_wanted = is_one_of(name, wanted_);
    // \begin is read even when nobody asked for it, since its argument may open a verbatim
    // environment that has to be skipped.
    if (!is_wanted && name != "begin") return name_end;

    TexCommand command{.name = name, .argument_start = skip_options(name_end), .start = start, .end = name_end};
    read_argument(command);
    // Comes before `record`, so the \begin of a verbatim environment is not reported even when it
    // is wanted.
    if (name == "begin" && is_one_of(command.argument, kVerbatimEnvironments)) return end_of_environment(command);
    if (is_wanted) record(command);
    // Resuming behind the name, not the argument, is what finds commands nested in the argument.
    return name_end;
  }

  size_t skip_options(size_t position) {
    position = skip_blanks_and_comments(text_, position);
    if (text_.substr(position).starts_with('*')) position = skip_blanks_and_comments(text_, position + 1);
    while (const auto option = groups_.read(position, '[')) position = skip_blanks_and_comments(text_, option->end);
    return position;
  }

  void read_argument(TexCommand& command) {
    const size_t position = command.argument_start;
    if (const auto group = groups_.read(position, '{')) {
      command.argument = trim(group->inner);
      command.end = group->end;
    } else if (command.name == "input" && position < text_.size()) {
      command.end = end_of_bare_word(text_, position);
      command.argument = text_.substr(position, command.end - position);
    }
  }

  // Without the closing text, the rest of the source counts as verbatim.
  size_t end_of_environment(const TexCommand& begin) const {
    const std::string closing = fmt::format("\\end{{{}}}", *begin.argument);
    const size_t found = text_.find(closing, begin.end);
    return found == text_.npos ? text_.size() : found + closing.size();
  }

  void record(TexCommand command) {
    std::erase_if(enclosing_ends_, [&](size_t end) { return end <= command.start; });
    if (enclosing_ends_.size() == kMaxNesting) return;
    enclosing_ends_.push_back(command.end);
    line_ += std::ranges::count(text_.substr(counted_to_, command.start - counted_to_), '\n');
    counted_to_ = command.start;
    command.line = line_;
    visit_(command);
  }

  std::string_view text_;
  std::span<const std::string_view> wanted_;
  const std::function<void(const TexCommand&)>& visit_;
  GroupReader groups_;
  std::vector<size_t> enclosing_ends_;
  size_t counted_to_ = 0;
  uint64_t line_ = 1;
};

size_t skip_one_space(std::string_view text, size_t position) {
  size_t next = position;
  return position < text.size() && is_whitespace(next_char(text, next)) ? next : position;
}

}  // namespace

std::vector<TexCommand> scan_tex_commands(std::string_view text, std::span<const std::string_view> wanted) {
  std::vector<TexCommand> found;
  for_each_tex_command(text, wanted, [&](const TexCommand& command) { found.push_back(command); });
  return found;
}

void for_each_tex_command(std::string_view text, std::span<const std::string_view> wanted,
                          const std::function<void(const TexCommand&)>& visit) {
  Scanner(text, wanted, visit).scan();
}

// `\textbf{Big}~5\%` becomes `Big 5%`: the control word and braces go, the tie becomes a space,
// and an escaped character stays without its backslash.
std::string latex_to_plain_text(std::string_view fragment) {
  std::string text;
  for (size_t i = 0; i < fragment.size();) {
    const char c = fragment[i++];
    if (c != '\\') {
      if (c != '{' && c != '}') text += c == '~' ? ' ' : c;
    } else if (const size_t name_end = end_of_name(fragment, i); name_end > i) {
      i = skip_one_space(fragment, name_end);
    } else {
      text += fragment.substr(i++, 1);
    }
  }
  return collapse_whitespace(text);
}

}  // namespace orvanta::manuscript_checks
