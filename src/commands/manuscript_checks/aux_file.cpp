/*
 * Walks the .aux files from the main one down and fills one AuxData that the whole recursion
 * shares. Each command found goes by way of add_entry to the parser for contents lines or the one
 * for labels, and both build their entry through make_aux_entry, which drops what has no number or
 * page. An \@input is followed on the spot, so its entries land between those before and after it.
 */
#include "commands/manuscript_checks/aux_file.h"

#include "base/text.h"
#include "commands/manuscript_checks/lexer.h"
#include "commands/manuscript_checks/paths.h"

namespace orvanta::manuscript_checks {
namespace {

constexpr size_t kMaxAuxFiles = 256;
constexpr size_t kMaxAnchorBytes = 256;

std::string_view group_or_empty(const std::vector<std::string_view>& groups, size_t index) {
  return index < groups.size() ? groups[index] : "";
}

std::optional<AuxEntry> make_aux_entry(std::string_view number, std::string_view page, std::string_view title,
                                       std::string_view anchor) {
  AuxEntry entry{.number = latex_to_plain_text(number),
                 .title = non_blank(latex_to_plain_text(title)),
                 .page = parse_number<uint64_t>(page).value_or(0)};
  // A page that does not parse, such as the roman "iv", became 0 above and costs the whole entry;
  // an overlong anchor costs only the anchor.
  if (entry.number.empty() || entry.page == 0) return std::nullopt;
  if (!anchor.empty() && anchor.size() <= kMaxAnchorBytes) entry.anchor = anchor;
  return entry;
}

/// "\contentsline {figure}{\numberline {1}Caption}{3}{figure.1}"
std::optional<AuxEntry> parse_contents_line(std::string_view text) {
  const auto groups = parse_brace_group_list(strip_prefix(text, "\\contentsline").value_or(""));
  const auto body = strip_prefix(group_or_empty(groups, 1), "\\numberline");
  // From "\numberline {1}Caption" this reads "1", and what follows the group, "Caption", is the
  // title. A line without \numberline yields nothing.
  const auto number = body ? read_delimited_group(*body, skip_blanks_and_comments(*body, 0), '{') : std::nullopt;
  if (!number) return std::nullopt;
  return make_aux_entry(number->inner, group_or_empty(groups, 2), body->substr(number->end), group_or_empty(groups, 3));
}

/// "{1}{3}{Caption}{figure.1}"
std::optional<AuxEntry> parse_label_value(std::string_view text) {
  auto groups = parse_brace_group_list(text);
  // Missing groups become empty views, and a fifth or later one is dropped.
  groups.resize(4);
  return make_aux_entry(groups[0], groups[1], groups[2], groups[3]);
}

void add_entry(std::string_view command, std::string_view name, std::string_view value, AuxData& data) {
  if (command == "newlabel") {
    // A label defined again replaces the earlier one.
    if (const auto entry = parse_label_value(value)) data.labels.insert_or_assign(std::string(name), *entry);
  } else if (name == "lof" || name == "toc") {
    if (const auto entry = parse_contents_line(value)) (name == "lof" ? data.figures : data.sections).push_back(*entry);
  }
}

}  // namespace

void parse_aux_file(const ManuscriptSources& sources, const Path& path, const std::set<Path>& permitted,
                    AuxData& data) {
  const auto file = existing_file_in_workspace(sources.root, path);
  if (!file || !permitted.contains(*file)) return;
  // Marking the file before reading it ends cycles of \@input, and makes unreadable files count
  // towards the limit too.
  if (data.visited.size() >= kMaxAuxFiles || !data.visited.insert(*file).second) return;
  const auto text = read_text_file_bounded(*file, kMaxSourceBytes - data.bytes_read);
  if (!text) return;
  data.bytes_read += text->size();

  GroupReader groups(*text);
  size_t read_to = 0;
  for (const TexCommand& command : scan_tex_commands(*text, {"@input", "@writefile", "newlabel"})) {
    // What stands inside a value already consumed belongs to that value and is not taken as a
    // command of its own.
    if (!command.argument || command.start < read_to) continue;
    if (command.name == "@input") {
      const auto target = plain_relative_tex_path(*command.argument);
      if (target) parse_aux_file(sources, sources_base_dir(sources) / *target, permitted, data);
    } else if (const auto value = groups.read_after(command.end)) {
      add_entry(command.name, *command.argument, trim(value->inner), data);
      read_to = value->end;
    }
  }
}

AuxData read_manuscript_aux(const ManuscriptSources& sources) {
  std::set<Path> permitted;
  for (const SourceFile& source : sources.files) permitted.insert(with_extension(source.path, "aux"));
  AuxData data;
  if (sources.main_file) parse_aux_file(sources, with_extension(*sources.main_file, "aux"), permitted, data);
  return data;
}

}  // namespace orvanta::manuscript_checks
