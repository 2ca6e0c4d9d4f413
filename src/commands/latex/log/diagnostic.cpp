#include "commands/latex/log/diagnostic.h"

#include <ranges>

#include "base/text.h"
#include "commands/latex/main_file.h"

namespace orvanta::latex {
namespace {

constexpr std::string_view kFileMarkers[] = {".tex:", ".sty:", ".cls:", ".bib:"};
constexpr size_t kLongestErrorContext = 10;
constexpr size_t kLongestExtension = 8;

/// The name after a "(": quoted when it holds a space, otherwise up to the next space or parenthesis.
std::string_view file_name_at(std::string_view text) {
  if (text.starts_with('"')) {
    const size_t end = text.find('"', 1);
    return end == text.npos ? text : text.substr(0, end + 1);
  }
  return text.substr(0, text.find_first_of(" \t()"));
}

/// "./main.tex", "/texmf/article.cls" or "IEEEtran.cls", but not "see" or "e.g.".
bool looks_like_file(std::string_view name) {
  name = trim(name, "\"");
  if (name.find_first_of("/\\") != name.npos) return true;
  const size_t dot = name.rfind('.');
  if (dot == name.npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot + 1);
  return !extension.empty() && extension.size() <= kLongestExtension &&
         std::ranges::all_of(extension, [](char c) { return is_ascii_alnum(c); }) &&
         std::ranges::any_of(extension, [](char c) { return is_ascii_alpha(c); });
}

std::string_view without_severity_tags(std::string_view text) {
  for (text = trim(text);;) {
    const std::string_view tag = text.substr(0, text.find(':') + 1);
    if (!equals_ignore_ascii_case(tag, "error:") && !equals_ignore_ascii_case(tag, "warning:")) return text;
    text = trim(text.substr(tag.size()));
  }
}

}  // namespace

std::optional<std::string> normalize_log_path(std::string_view text) {
  const std::string path = with_forward_slashes(trim_end(trim_start(without_severity_tags(text), "\"'("), "\"'"));
  return non_blank(strip_prefix(path, "./").value_or(path));
}

std::optional<LatexDiagnostic> read_file_line_error(std::string_view line) {
  const auto marker = std::ranges::find_if(kFileMarkers, [&](std::string_view text) { return contains(line, text); });
  if (marker == std::end(kFileMarkers)) return std::nullopt;
  const size_t colon = line.find(*marker) + marker->size() - 1;
  const auto rest = split_once(line.substr(colon + 1), ":");
  if (!rest || is_blank(rest->second)) return std::nullopt;
  const auto number = parse_number<uint32_t>(trim(rest->first));
  if (!number) return std::nullopt;
  return LatexDiagnostic{normalize_log_path(line.substr(0, colon)), number, trimmed(rest->second), "error"};
}

void SourceFiles::read(std::string_view line) {
  if (line.starts_with("This is ") && contains(line, "TeX, Version")) {
    *this = {};  // A log that follows the console output of the same run starts afresh.
  } else if (in_box_contents_ && starts_with_any(line, {"[]", "\\", "$"})) {
    return;
  } else if (in_error_context_) {
    read_error_context(line);
    return;
  }
  in_box_contents_ = false;
  if (starts_error(line)) {
    in_error_context_ = true;
    error_lines_ = 0;
  } else if (starts_with_any(line, {"Overfull \\", "Underfull \\", "Tight \\", "Loose \\"})) {
    in_box_contents_ = true;
  } else {
    follow_parentheses(line);
  }
}

std::optional<std::string> SourceFiles::current() const {
  if (named_.empty()) return std::nullopt;
  return open_[named_.back()];
}

void SourceFiles::open(std::optional<std::string> name) {
  if (name && !name->ends_with(".aux")) named_.push_back(open_.size());
  open_.push_back(std::move(name));
}

void SourceFiles::close() {
  open_.pop_back();
  if (!named_.empty() && named_.back() == open_.size()) named_.pop_back();
}

bool SourceFiles::starts_error(std::string_view line) {
  return line.starts_with('!') || read_file_line_error(line).has_value();
}

/// The context ends with the line that TeX stopped in, "l.12 \foo", and the rest of that line below it.
void SourceFiles::read_error_context(std::string_view line) {
  if (std::exchange(after_stopping_line_, false)) {
    in_error_context_ = false;
  } else if (line.starts_with("l.") && line.size() > 2 && is_ascii_digit(line[2])) {
    after_stopping_line_ = true;
  } else if (starts_error(line)) {
    error_lines_ = 0;
  } else if (++error_lines_ > kLongestErrorContext) {
    in_error_context_ = false;
    follow_parentheses(line);
  }
}

void SourceFiles::follow_parentheses(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    // A parenthesis that the text quotes, as in "removing `\('", neither opens nor closes anything.
    if (i > 0 && (line[i - 1] == '\\' || line[i - 1] == '`')) continue;
    if (line[i] == ')') {
      // The main file closes only at the very end, so a stray ")" in a package's message cannot take the paper away.
      if (open_.size() > 1 || (open_.size() == 1 && !open_[0])) close();
    } else if (line[i] == '(') {
      const std::string_view name = file_name_at(line.substr(i + 1));
      open(looks_like_file(name) ? normalize_log_path(name) : std::nullopt);
      i += name.size();
    }
  }
}

std::vector<std::string_view> trimmed_lines(std::string_view log) {
  std::vector<std::string_view> lines = split_lines(log);
  for (std::string_view& line : lines) line = trim(line);
  return lines;
}

std::optional<uint32_t> leading_number(std::string_view text) {
  return parse_number<uint32_t>(text.substr(0, text.find_first_not_of("0123456789")));
}

}  // namespace orvanta::latex
