// One finding in a TeX log, and what the readers of errors and of warnings have in common.
#pragma once

#include "base/record.h"

namespace orvanta::latex {

struct LatexDiagnostic {
  std::optional<std::string> file;
  std::optional<uint32_t> line;
  std::string message;
  /// "error" or "warning".
  std::string severity;

  bool operator==(const LatexDiagnostic&) const = default;
};
ORVANTA_RECORD(LatexDiagnostic, snake_case, file, line, message, severity)

/// A file name as a log prints it, without the tags, quotes and "./" around it.
std::optional<std::string> normalize_log_path(std::string_view text);

/// "./main.tex:12: Undefined control sequence."
std::optional<LatexDiagnostic> read_file_line_error(std::string_view line);

/// The file that TeX is reading at each line of its log. TeX writes "(" and the file's name when it opens a file and
/// ")" when it closes it, so the open files form a stack. Messages have parentheses of their own, which pair up among
/// themselves; the text that TeX quotes from the paper (the context of an error, the contents of a bad box) need not,
/// so it is passed over.
class SourceFiles {
 public:
  /// Takes the lines in order, trimmed.
  void read(std::string_view line);
  /// The innermost open file, apart from the one that holds cross-references, since the user did not write it.
  std::optional<std::string> current() const;

 private:
  static bool starts_error(std::string_view line);
  void read_error_context(std::string_view line);
  void follow_parentheses(std::string_view line);
  void open(std::optional<std::string> name);
  void close();

  /// One entry for every open parenthesis; a name only where it opened a file.
  std::vector<std::optional<std::string>> open_;
  /// Where in `open_` the files that `current` may name are, innermost last, so that a log of many parentheses
  /// costs no more per line than one of few.
  std::vector<size_t> named_;
  bool in_box_contents_ = false;
  bool in_error_context_ = false;
  bool after_stopping_line_ = false;
  /// Of the error context so far, which ends by itself should the stopping line never come.
  size_t error_lines_ = 0;
};

std::vector<std::string_view> trimmed_lines(std::string_view log);

/// The number that the text starts with.
std::optional<uint32_t> leading_number(std::string_view text);

}  // namespace orvanta::latex
