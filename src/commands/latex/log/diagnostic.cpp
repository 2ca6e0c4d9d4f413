#include "commands/latex/log/diagnostic.h"

#include "base/text.h"
#include "commands/latex/main_file.h"

namespace orvanta::latex {
namespace {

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

void follow_current_file(std::string_view line, std::optional<std::string>& current) {
  if (!contains(line, '(')) return;
  for (std::string_view word : split_whitespace(line)) {
    if (!word.starts_with('(')) continue;
    const std::string_view name = trim_end(word.substr(1), ")");
    if (name.ends_with(".tex") || name.ends_with(".sty") || name.ends_with(".cls")) current = normalize_log_path(name);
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
