/*
 * Collects the distinct errors of a log and condenses them into a short summary. Each line goes to
 * SourceFiles before it is tried as the start of an error, because an error in the "!" form names
 * no file and takes the one open at that point. Lines that already served as context are tried as
 * well, so an error may be found in the middle of another's context.
 */
#include "commands/latex/log/errors.h"

#include <span>

#include "base/text.h"

namespace orvanta::latex {
namespace {

constexpr size_t kMaxErrors = 30;
constexpr size_t kSummaryErrors = 8;
constexpr size_t kSummaryLines = 25;
constexpr size_t kContextLines = 6;
constexpr size_t kEnoughMessageBytes = 160;

using Lines = std::span<const std::string_view>;

/// "! Undefined control sequence.", whose place follows a few lines later as "l.12 \foo".
std::optional<LatexDiagnostic> read_bang_error(Lines lines, const std::optional<std::string>& file) {
  // "! Undefined control sequence." starts with the message "Undefined control sequence."; the
  // lines below may add to it and supply the line number.
  LatexDiagnostic error{file, std::nullopt, trimmed(lines[0].substr(1)), "error"};
  // `lines` must not be empty. The count is cut to what is left, as a subspan past the end is
  // undefined.
  for (std::string_view line : lines.subspan(1, std::min(kContextLines, lines.size() - 1))) {
    // Read before the break below, which ends the context on this same line: "l.12 \foo" gives 12.
    if (line.starts_with("l.")) error.line = leading_number(line.substr(2));
    if (starts_with_any(line, {"!", "l.", "==> Fatal error"})) break;
    const bool adds_nothing = line.empty() || starts_with_any(line, {"Type ", "See the "});
    // The size is tested before appending, so the last addition may carry the message past 160
    // bytes.
    if (!adds_nothing && error.message.size() < kEnoughMessageBytes) error.message.append(" ").append(line);
  }
  error.message = trimmed(error.message);
  if (error.message.empty()) return std::nullopt;
  return error;
}

/// The error that starts on the first of `lines`.
std::optional<LatexDiagnostic> read_error(Lines lines, const std::optional<std::string>& file) {
  const std::string_view line = lines[0];
  // Tried first because this form brings its own file and line, which are more exact than the file
  // being tracked.
  if (auto error = read_file_line_error(line)) return error;
  if (line.starts_with('!')) return read_bang_error(lines, file);
  // Catches these phrases where the line has no leading "!"; the whole line becomes the message,
  // without a line number.
  if (contains_any(line, {"Fatal error occurred", "Emergency stop", "Undefined control sequence", "fflush() failed"})) {
    return LatexDiagnostic{file, std::nullopt, std::string(line), "error"};
  }
  return std::nullopt;
}

std::string describe(const LatexDiagnostic& error) {
  std::vector<std::string> place;
  if (error.file) place.push_back(*error.file);
  if (error.line) place.push_back(fmt::format("Line {}", *error.line));
  return place.empty() ? error.message : fmt::format("{}: {}", join(place, " "), error.message);
}

std::string summarize(const std::vector<LatexDiagnostic>& errors) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < std::min(errors.size(), kSummaryErrors); ++i) lines.push_back(describe(errors[i]));
  return join(lines, "\n");
}

// Takes its own copy to remove empty lines, so the 25 lines kept all hold text. The lines arrive
// trimmed, so blank ones are empty.
std::string last_lines(std::vector<std::string_view> lines) {
  std::erase(lines, "");
  return join(Lines(lines).last(std::min(lines.size(), kSummaryLines)), "\n");
}

}  // namespace

LatexErrorReport parse_latex_log_errors(std::string_view log) {
  const std::vector<std::string_view> lines = trimmed_lines(log);
  std::vector<LatexDiagnostic> errors;
  SourceFiles files;
  for (size_t i = 0; i < lines.size() && errors.size() < kMaxErrors; ++i) {
    files.read(lines[i]);
    const auto error = read_error(Lines(lines).subspan(i), files.current());
    // Errors are equal only if file, line, message and severity all agree, so the same message on
    // another line is kept.
    if (error && !is_one_of(*error, errors)) errors.push_back(*error);
  }
  return {errors, errors.empty() ? last_lines(lines) : summarize(errors)};
}

}  // namespace orvanta::latex
