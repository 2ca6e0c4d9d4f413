// Finds commands in LaTeX source without running TeX. It knows enough to avoid false hits: comments, escaped
// characters, \verb and verbatim environments hide what is in them. Time is linear in the text, however damaged.
#pragma once

#include <functional>
#include <span>

#include "commands/manuscript_checks/groups.h"

namespace orvanta::manuscript_checks {

/// Its views point into the scanned text, and its offsets count bytes.
struct TexCommand {
  /// Without the backslash.
  std::string_view name;
  /// The first mandatory argument, trimmed. Optional ones are passed over.
  std::optional<std::string_view> argument;
  /// Where that argument was looked for.
  size_t argument_start;
  size_t start;
  /// Past the argument; without one, past the name.
  size_t end;
  uint64_t line;

  bool ends_file() const { return name == "endinput" || (name == "end" && argument == "document"); }
};

/// Every use of the wanted commands in text order, also inside the arguments of others, down to 16 levels.
std::vector<TexCommand> scan_tex_commands(std::string_view text, std::span<const std::string_view> wanted);

inline std::vector<TexCommand> scan_tex_commands(std::string_view text,
                                                 std::initializer_list<std::string_view> wanted) {
  return scan_tex_commands(text, std::span(wanted.begin(), wanted.end()));
}

/// The same without building the list, for commands of which a text can hold hundreds of thousands.
void for_each_tex_command(std::string_view text, std::span<const std::string_view> wanted,
                          const std::function<void(const TexCommand&)>& visit);

/// A fragment such as a caption without its control words and braces, on one line.
std::string latex_to_plain_text(std::string_view fragment);

}  // namespace orvanta::manuscript_checks
