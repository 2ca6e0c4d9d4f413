/*
 * Builds the flattened manuscript and the list of its files by a depth-first walk over \input and
 * \include, starting at the main file. `IncludeTraversal` copies text up to an include, recurses
 * into the target and continues behind the command, while shared budgets for files, bytes and
 * depth bound the walk. Problems below the main file are recorded as findings and the command
 * stays in the text. The bibliography search then works on the collected files, so it sees nothing
 * behind \endinput or \end{document}.
 */
#include "commands/manuscript_checks/sources.h"

#include <map>
#include <ranges>
#include <set>

#include "base/text.h"
#include "commands/fs/path_guard.h"
#include "commands/latex/main_file.h"
#include "commands/manuscript_checks/bibliography.h"
#include "commands/manuscript_checks/lexer.h"
#include "commands/manuscript_checks/paths.h"

namespace orvanta::manuscript_checks {
namespace {

constexpr size_t kMaxFiles = 256;
constexpr size_t kMaxIncludeDepth = 32;
constexpr size_t kMaxTotalBytes = 16 * 1024 * 1024;
/// Files that include each other over and over could otherwise have millions.
constexpr size_t kMaxFindings = 1000;

struct IncludeProblem {
  const char* code;
  std::string_view message;
};
constexpr IncludeProblem kMissing{"MISSING_TEX_INPUT", "找不到工作区 TeX 文件"};
constexpr IncludeProblem kCyclic{"CYCLIC_TEX_INPUT", "TeX 文件循环引用"};
constexpr IncludeProblem kOverLimit{"TEX_INPUT_LIMIT", "TeX 文件包含数量或层级超限"};
constexpr IncludeProblem kUnreadable{"UNREADABLE_TEX_INPUT", "无法读取 TeX 文件"};

// `./chapters/a.tex` and `chapters/a` have to compare equal, since \includeonly and \include may
// spell one file differently.
std::string normalize_include_name(std::string_view name) {
  return std::string(without_trailing(without_leading(name, "./"), ".tex"));
}

// An absent result means no filter, whereas `\includeonly{}` gives an empty set that leaves out
// every \include. The first \includeonly of the main text decides.
std::optional<std::set<std::string>> read_includeonly(std::string_view main_text) {
  const auto commands = scan_tex_commands(main_text, {"includeonly"});
  if (commands.empty() || !commands[0].argument) return std::nullopt;
  std::set<std::string> names;
  for (const std::string& name : split_tex_list(*commands[0].argument)) names.insert(normalize_include_name(name));
  return names;
}

class IncludeTraversal {
 public:
  explicit IncludeTraversal(ManuscriptSources& sources)
      : sources_(sources),
        includeonly_(read_includeonly(sources.main_text)),
        bytes_remaining_(kMaxTotalBytes - sources.main_text.size()) {}

  // `copied` marks how far `text` has been dealt with. For `a\input{b}c`, `a` is appended, then
  // the contents of b, then `c`. The views in the commands point into `text`, so its owner must
  // stay unchanged until the call returns.
  void traverse(const Path& path, std::string_view text) {
    stack_.push_back(path);
    size_t copied = 0;
    for (const TexCommand& command : scan_tex_commands(text, {"input", "include", "endinput", "end"})) {
      // It lies in the arguments of an include that has been replaced already.
      if (command.start < copied) continue;
      if (command.ends_file()) {
        text = text.substr(0, command.name == "end" ? command.end : command.start);
        break;
      }
      const auto target = command.name == "end" ? std::nullopt : plain_relative_tex_path(command.argument.value_or(""));
      // The command is left in place without a finding: `copied` does not move, so a later append
      // carries it along.
      if (!target) continue;
      append(text.substr(copied, command.start - copied));
      // A left-out \include vanishes from the flattened text, as `copied` passes it either way.
      if (!is_left_out(command)) expand(command, *target, text);
      copied = command.end;
    }
    append(text.substr(copied));
    // Runs after the recursion, which puts included files ahead of their includer. A file included
    // twice is expanded twice but listed once.
    if (std::ranges::count(sources_.files, path, &SourceFile::path) == 0) {
      sources_.files.push_back({path, std::string(text)});
    }
    stack_.pop_back();
  }

 private:
  void append(std::string_view piece) {
    // Past the limit the text stops growing, yet the walk goes on, so files and findings are still
    // collected.
    sources_.combined_text += first_bytes(piece, kMaxSourceBytes - sources_.combined_text.size());
  }

  bool is_left_out(const TexCommand& command) const {
    return command.name == "include" && includeonly_ &&
           !includeonly_->contains(normalize_include_name(without_comments(*command.argument)));
  }

  /// A command that cannot be followed stays visible in the flattened text.
  void expand(const TexCommand& command, const std::string& target, std::string_view text) {
    const auto problem = include(target);
    if (!problem) return;
    append(text.substr(command.start, command.end - command.start));
    if (sources_.issues.size() == kMaxFindings) return;
    const std::string message = fmt::format("{}: {}", problem->message, *command.argument);
    // `include` pushes nothing when it reports a problem, so the top of the stack is still the
    // file that holds the command, and the line number belongs to it.
    const std::string file = make_relative_slash_path(sources_.root, stack_.back());
    sources_.issues.push_back({Severity::blocking, problem->code, message, file, command.line});
  }

  std::optional<IncludeProblem> include(const std::string& target) {
    const std::optional<Path>& file = visible_file(target);
    if (!file) return kMissing;
    // Just the files now open count, so including a file twice in a row is no cycle. Canonical
    // paths make different spellings of one file equal.
    if (is_one_of(*file, stack_)) return kCyclic;
    if (stack_.size() == kMaxIncludeDepth || files_remaining_ == 0) return kOverLimit;
    // Spent before reading, so unreadable files and repeated includes use up the budget too.
    --files_remaining_;
    // A file longer than the bytes left is reported as unreadable, and the subtraction below
    // cannot wrap.
    const auto text = read_text_file_bounded(*file, std::min(bytes_remaining_, kMaxSourceBytes));
    if (!text) return kUnreadable;
    bytes_remaining_ -= text->size();
    // The line breaks keep neighbours apart: `\par` must not fuse with a first word, and a comment
    // that ends the file must not swallow what follows the command.
    append("\n");
    traverse(*file, *text);
    append("\n");
    return std::nullopt;
  }

  /// Asks the disk once for each name.
  const std::optional<Path>& visible_file(const std::string& target) {
    if (const auto known = files_by_target_.find(target); known != files_by_target_.end()) return known->second;
    auto file = find_tex_file(sources_base_dir(sources_) / target);
    // Files in or under a dot folder, or with a dot name, count as missing: `.git/a.tex` becomes
    // `/.git/a.tex`, which contains `/.`. The root's own path is not tested.
    if (file && contains('/' + make_relative_slash_path(sources_.root, *file), "/.")) file.reset();
    return files_by_target_[target] = file;
  }

  std::optional<Path> find_tex_file(const Path& path) const {
    if (path.has_extension() && lower_extension(path) != "tex") return std::nullopt;
    const Path usual = path.has_extension() ? path : with_extension(path, "tex");
    // `intro` is tried as `intro.tex` first, then under its bare name.
    if (auto file = existing_file_in_workspace(sources_.root, usual)) return file;
    return existing_file_in_workspace(sources_.root, path);
  }

  ManuscriptSources& sources_;
  std::optional<std::set<std::string>> includeonly_;
  size_t bytes_remaining_;
  size_t files_remaining_ = kMaxFiles;
  std::vector<Path> stack_;
  // Failed lookups are kept as well. `traverse` holds references to these paths while deeper
  // includes add entries, so the container must not move its elements.
  std::map<std::string, std::optional<Path>> files_by_target_;
};

std::optional<Path> find_bibliography(const ManuscriptSources& sources, std::string_view item) {
  const auto name = plain_relative_tex_path(item);
  if (!name) return std::nullopt;
  const Path path = Path(*name).has_extension() ? Path(*name) : with_extension(*name, "bib");
  if (lower_extension(path) != "bib") return std::nullopt;
  if (auto file = existing_file_in_workspace(sources.root, sources_base_dir(sources) / path)) return file;
  if (tidy_path(path) != kManuscriptBibliography) return std::nullopt;
  return existing_file_in_workspace(sources.root, kEvidenceBibliography);
}

}  // namespace

ManuscriptSources collect_manuscript_sources(const Path& workspace,
                                             const std::optional<std::string>& preferred_main_file) {
  ManuscriptSources sources{.root = fs::resolve_path_within_root(workspace, workspace)};
  sources.main_file = latex::resolve_main_tex_file(sources.root, preferred_main_file);
  if (!sources.main_file) return sources;
  auto text = read_text_file_bounded(*sources.main_file, kMaxSourceBytes);
  // The main file is the one source whose failed read is an error; without it there is nothing to
  // walk.
  if (!text) fail("无法读取 TeX 主文件 {}", *sources.main_file);
  sources.main_text = std::move(*text);
  IncludeTraversal(sources).traverse(*sources.main_file, sources.main_text);
  return sources;
}

Path sources_base_dir(const ManuscriptSources& sources) {
  // Names in nested files are resolved here too, not against the folder of the file that includes
  // them.
  return sources.main_file ? sources.main_file->parent_path() : sources.root;
}

std::vector<Path> find_bibliography_files(const ManuscriptSources& sources) {
  std::vector<Path> found;
  for (const SourceFile& source : sources.files) {
    for (const TexCommand& command : scan_tex_commands(source.text, kBibliographyCommands)) {
      for (const std::string& item : split_tex_list(command.argument.value_or(""))) {
        const auto file = find_bibliography(sources, item);
        if (file && !is_one_of(*file, found)) found.push_back(*file);
      }
    }
  }
  return found;
}

std::string concat_tex_sources(const std::vector<Path>& paths) {
  std::string joined;
  for (const Path& path : paths | std::views::take(kMaxFiles)) {
    // One byte is reserved for the newline, so `joined` never exceeds the limit; without this stop
    // the subtraction below would wrap at a full buffer. A file that does not fit is skipped, and
    // a shorter one after it may still be added.
    if (joined.size() == kMaxSourceBytes) break;
    if (const auto text = read_text_file_bounded(path, kMaxSourceBytes - 1 - joined.size())) joined += *text + '\n';
  }
  return joined;
}

}  // namespace orvanta::manuscript_checks
