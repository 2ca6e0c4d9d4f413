/*
 * Evaluates a manuscript in two passes. The first goes through each source and gathers labels,
 * references, citations and \bibitem keys, reporting at once what can be judged on the spot:
 * missing figures, repeated labels and flawed lines. The second compares what was gathered, so it
 * needs the first to be complete, and adds findings from the log, the claim ledger and the files
 * in the workspace. All of it lands in one report, whose totals and verdict are worked out last.
 * Figure lookups go through FigureFinder, which is set up once from the graphics settings in the
 * combined text.
 */
#include "commands/manuscript_checks/gates.h"

#include <ranges>

#include "base/files.h"
#include "base/text.h"
#include "commands/latex/log/errors.h"
#include "commands/latex/log/warnings.h"
#include "commands/latex/main_file.h"
#include "commands/latex/toolchain.h"
#include "commands/manuscript_checks/bibliography.h"
#include "commands/manuscript_checks/lexer.h"
#include "commands/manuscript_checks/line_checks.h"
#include "commands/manuscript_checks/paths.h"
#include "platform/process.h"

namespace orvanta::manuscript_checks {
namespace {

constexpr size_t kMaxLogBytes = 2 * 1024 * 1024;
constexpr size_t kMaxLedgerBytes = 2 * 1024 * 1024;
constexpr Duration kTexTreeLookupLimit = 10s;
constexpr std::string_view kCitationCommands[] = {
    "cite",       "citep",    "citet",       "Citep",        "Citet",     "citealp",   "citealt",
    "citeauthor", "citeyear", "citeyearpar", "parencite",    "Parencite", "textcite",  "Textcite",
    "autocite",   "Autocite", "footcite",    "footcitetext", "smartcite", "supercite", "nocite"};
constexpr std::string_view kReferenceCommands[] = {"ref",  "eqref",   "autoref", "pageref", "cref",
                                                   "Cref", "nameref", "vref",    "fref"};

// Each name here reaches check_command, whose last branch takes whatever it does not know for a
// citation. A command of another sort needs a branch there as well as a place here.
std::vector<std::string_view> checked_commands() {
  std::vector<std::string_view> names{"includegraphics", "bibitem", "label"};
  names.insert(names.end(), std::begin(kCitationCommands), std::end(kCitationCommands));
  names.insert(names.end(), std::begin(kReferenceCommands), std::end(kReferenceCommands));
  return names;
}

/// REVTeX's "*" that merges a citation with the one before, and the notes before and after it: "*[See ][ p. 3]key".
std::string_view without_notes(std::string_view item) {
  // The star goes first, then one bracketed note at a time: "*[See ][ p. 3]key" becomes "[See ][
  // p. 3]key", then "[ p. 3]key" and at last "key".
  item = trim(without_leading(trim(item), "*"));
  while (const auto note = read_delimited_group(item, 0, '[')) item = trim(item.substr(note->end));
  return item;
}

/// The keys of a citation list. Notes may hold commas of their own.
std::vector<std::string> citation_keys(std::string_view argument) {
  const std::string list = without_comments(argument);
  std::vector<std::string> keys;
  size_t start = 0;
  // Runs one step past the end, so that the last item is closed as if by a comma. In "a,[see,
  // e.g.]b" the comma at 1 ends "a"; at the "[" the index jumps to the matching "]", past the
  // comma inside, and the end closes "[see, e.g.]b", which without_notes reduces to "b".
  for (size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] != ',') {
      const auto note = list[i] == '[' || list[i] == '{' ? read_delimited_group(list, i, list[i]) : std::nullopt;
      // One short of the end, since the loop's own ++i makes the last step.
      if (note) i = note->end - 1;
      continue;
    }
    const std::string_view key = without_notes(std::string_view(list).substr(start, i - start));
    if (!key.empty()) keys.emplace_back(key);
    start = i + 1;
  }
  return keys;
}

/// What a macro parameter or a command stands for is known only to TeX.
bool is_literal_key(std::string_view key) { return !key.empty() && key.find_first_of("#\\") == key.npos; }

// Both are empty for a finding about the manuscript as a whole; NOT_COMPILED has a file but no
// line.
struct Location {
  std::optional<std::string> file;
  std::optional<uint64_t> line;
};

/// Where each key was first seen.
using KeyLocations = std::map<std::string, Location>;

/// Looks for figure files where the graphics package would.
class FigureFinder {
 public:
  // The base folder of the sources must come first, because folders_[0] is what each \graphicspath
  // is resolved against. Folders add up over several declarations, whereas a later
  // \DeclareGraphicsExtensions replaces the list before it.
  explicit FigureFinder(const ManuscriptSources& sources) : root_(sources.root), folders_{sources_base_dir(sources)} {
    for (const TexCommand& command :
         scan_tex_commands(sources.combined_text, {"graphicspath", "DeclareGraphicsExtensions"})) {
      if (!command.argument) continue;
      if (command.name == "graphicspath") {
        std::ranges::move(parse_graphics_path(*command.argument, folders_[0]), std::back_inserter(folders_));
      } else {
        extensions_ = parse_graphics_extensions(*command.argument);
      }
    }
  }

  bool exists(const Path& name) const {
    const std::vector<Path> names = spellings(name);
    // The folders are tried with every spelling before a process is started for the TeX tree.
    return std::ranges::any_of(names, [&](const Path& spelling) { return is_in_a_folder(spelling); }) ||
           is_in_the_tex_tree(names);
  }

 private:
  // "plot" becomes "plot.pdf", "plot.png" and so on, in the order of extensions_; a name with an
  // extension is tried only as it stands.
  std::vector<Path> spellings(const Path& name) const {
    if (name.has_extension()) return {name};
    std::vector<Path> names;
    for (const std::string& ending : extensions_) names.push_back(with_extension(name, ending));
    return names;
  }

  /// Graphics that come with TeX, such as "example-image-a", are found where TeX finds them. Only a plain name is
  /// looked up, so that neither an option nor a way out of the workspace reaches the lookup, and only a file in the
  /// TeX tree counts: one beside the paper would have been found above.
  bool is_in_the_tex_tree(const std::vector<Path>& names) const {
    const std::string& first = names.front().native();
    if (first.starts_with('-') || first.starts_with('.') || has_parent_component(names.front())) return false;
    const auto lookup = latex::detect_latex_toolchain("kpsewhich");
    if (!lookup) return false;
    std::vector<std::string> args(names.begin(), names.end());
    const auto found =
        if_possible([&] { return run_process(latex::tool_command(*lookup, args), {.timeout = kTexTreeLookupLimit}); });
    return found &&
           std::ranges::any_of(split_lines(found->out), [](std::string_view line) { return line.starts_with('/'); });
  }

  bool is_in_a_folder(const Path& name) const {
    return std::ranges::any_of(
        folders_, [&](const Path& folder) { return existing_file_in_workspace(root_, folder / name).has_value(); });
  }

  Path root_;
  std::vector<Path> folders_;
  std::vector<std::string> extensions_{"pdf", "png", "jpg", "jpeg", "eps", "svg"};
};

// One evaluation of one set of sources. It keeps a reference and a view, so the sources and the
// bibliography text must outlive it.
class Evaluation {
 public:
  Evaluation(const ManuscriptSources& sources, std::string_view bibliography)
      : sources_(sources), bibliography_(bibliography), figures_(sources), bib_keys_(parse_bibtex_keys(bibliography)) {}

  // The order matters: check_source fills the key maps for every file before they are compared,
  // and count_up needs the issues, the missing citations and has_main_tex that earlier steps set.
  // It runs only on an expiring object, because it moves the report out and leaves the maps
  // filled.
  IntegrityReport run() && {
    report_.issues = sources_.issues;
    // A key keeps the place where it was first met, so going backwards makes findings name the
    // later file in the list when several use the same key.
    for (const SourceFile& source : sources_.files | std::views::reverse) check_source(source);
    check_cross_references();
    check_duplicate_bib_keys();
    if (sources_.main_file) check_compile_log(with_extension(*sources_.main_file, "log"));
    check_claim_ledger();
    check_citations();
    check_manuscript_and_pdf();
    count_up();
    return std::move(report_);
  }

 private:
  void add_blocking(const char* code, std::string message, const Location& at = {}) {
    report_.issues.push_back({Severity::blocking, code, std::move(message), at.file, at.line});
  }

  void add_warning(const char* code, std::string message, const Location& at = {}) {
    report_.issues.push_back({Severity::warning, code, std::move(message), at.file, at.line});
  }

  void check_source(const SourceFile& source) {
    const std::string file = make_relative_slash_path(sources_.root, source.path);
    for_each_tex_command(source.text, checked_commands(), [&](const TexCommand& command) {
      if (command.argument) check_command(command.name, without_comments(*command.argument), {file, command.line});
    });
    for (const FlawedLine& flaw : find_flawed_lines(source.text)) report_flaw(flaw, {file, flaw.number});
  }

  void check_command(std::string_view name, const std::string& argument, const Location& at) {
    if (name == "label") {
      define_label(argument, at);
    } else if (name == "bibitem") {
      // Entries of a thebibliography environment count as known references beside those from .bib
      // files.
      bib_keys_.insert(argument);
    } else if (name == "includegraphics") {
      check_figure(argument, at);
    } else if (name == "nocite" && argument == "*") {
      // Silences only the list of unused entries; a cited key that has no entry still blocks.
      cites_all_ = true;
    } else {
      const bool refers = is_one_of(name, kReferenceCommands);
      KeyLocations& uses = refers ? references_ : citations_;
      for (const std::string& key : refers ? split_tex_list(argument) : citation_keys(argument)) {
        if (is_literal_key(key)) uses.try_emplace(key, at);
      }
    }
  }

  void define_label(const std::string& key, const Location& at) {
    if (!is_literal_key(key)) return;
    const auto [first, is_new] = labels_.try_emplace(key, at);
    // The first definition stays in labels_. With three definitions the second is reported and the
    // third is not, since its key is already in duplicate_labels_.
    if (is_new || !duplicate_labels_.insert(key).second) return;
    const auto& [file, line] = first->second;
    add_warning("DUPLICATE_LABEL", fmt::format("重复定义 \\label{{{}}}（首次出现于 {}:L{}）", key, *file, *line), at);
  }

  void check_figure(const std::string& argument, const Location& at) {
    const auto name = plain_relative_tex_path(argument);
    // A path that plain_relative_tex_path declines is left unjudged. Recording the argument before
    // the lookup means that a figure used ten times is looked up, and reported, once.
    if (!name || !checked_figures_.insert(argument).second || figures_.exists(*name)) return;
    report_.missing_figures.push_back(argument);
    add_blocking("MISSING_FIGURE", "正文引用了不存在的图表文件: " + argument, at);
  }

  void report_flaw(const FlawedLine& flaw, const Location& at) {
    if (flaw.kind == FlawedLine::Kind::placeholder) {
      report_.placeholders.push_back(fmt::format("{}:L{} {}", *at.file, flaw.number, flaw.text));
      add_warning("UNFILLED_PLACEHOLDER", fmt::format("存在待补占位符: {}", flaw.text), at);
    } else {
      constexpr std::string_view kAdvice = "请改用 edit/apply_patch，勿用 PowerShell/sed 正则替换 .tex";
      add_warning("DOUBLE_BACKSLASH_COMMAND", fmt::format("疑似双反斜杠转义错误 `{}`（{}）", flaw.text, kAdvice), at);
    }
  }

  void check_cross_references() {
    for (const auto& [key, at] : references_) {
      if (labels_.contains(key)) continue;
      add_warning("DANGLING_REF", fmt::format("交叉引用 \\ref{{{0}}} 找不到对应的 \\label{{{0}}}", key), at);
    }
    for (const auto& [key, at] : labels_) {
      // Other labels, such as "sec:intro", may go unused without a warning. The prefix is compared
      // in lower case, so "Fig:Setup" counts.
      if (references_.contains(key) || !starts_with_any(ascii_lower(key), {"fig:", "tab:", "table:"})) continue;
      add_warning("UNREFERENCED_FLOAT_LABEL", fmt::format("图表标签 \\label{{{}}} 在正文中从未被引用", key), at);
    }
  }

  void check_duplicate_bib_keys() {
    std::map<std::string_view, size_t> entries;
    // Needs the list with repeats, as bib_keys_ has already merged them. The comparison is exact,
    // so "Smith20" and "smith20" are two keys.
    for (std::string_view key : bibtex_entry_keys(bibliography_)) ++entries[key];
    for (const auto& [key, count] : entries) {
      if (count > 1) add_warning("DUPLICATE_BIB_KEY", fmt::format("参考文献库中存在重复 BibTeX 键: {}", key));
    }
  }

  static std::string overfull_example(const latex::LatexLogSummary& log) {
    for (const latex::LatexDiagnostic& warning : log.warnings) {
      if (warning.message.starts_with("Overfull")) return fmt::format("（示例：{}）", warning.message);
    }
    return "";
  }

  /// The log is the last compile's, so an error in it, or a run that wrote no page, blocks whatever PDF lies beside
  /// it: that PDF is not of the sources as they are.
  void check_compile_failure(std::string_view log) {
    const latex::LatexErrorReport errors = latex::parse_latex_log_errors(log);
    if (errors.diagnostics.empty()) {
      if (contains(log, "No pages of output.")) add_compile_failure("No pages of output.");
      return;
    }
    // One failed compile gives one blocking issue, however many errors the log holds.
    const latex::LatexDiagnostic& first = errors.diagnostics.front();
    // The name is resolved against the sources' base folder, and the issue gets a location only if
    // the file lies in the workspace and the line is known.
    const auto file =
        first.file ? existing_file_in_workspace(sources_.root, sources_base_dir(sources_) / *first.file) : std::nullopt;
    if (file && first.line) {
      add_compile_failure(first.message, {make_relative_slash_path(sources_.root, *file), *first.line});
    } else {
      add_compile_failure(split_lines(errors.error_summary).front());  // whose file, if any, lies outside the workspace
    }
  }

  void add_compile_failure(std::string_view error, const Location& at = {}) {
    add_blocking("LATEX_COMPILE_FAILED", fmt::format("最近一次编译失败: {}", error), at);
  }

  void check_compile_log(const Path& path) {
    const std::string text = read_workspace_text(sources_.root, path, kMaxLogBytes);
    check_compile_failure(text);
    const auto log = latex::summarize_latex_log_warnings(text);
    // Boxes of both sorts share one issue that carries the counts, so 40 of them raise
    // warning_count by 1.
    if (log.overfull_hbox + log.overfull_vbox > 0) {
      add_warning("LATEX_OVERFULL_BOX",
                  fmt::format("编译日志存在 {} 处 Overfull \\hbox / {} 处 Overfull \\vbox 排版溢出{}",
                              log.overfull_hbox, log.overfull_vbox, overfull_example(log)));
    }
    if (log.float_warnings > 0) {
      add_warning("LATEX_FLOAT_WARNING", fmt::format("编译日志存在 {} 处浮动体尺寸或定位告警", log.float_warnings));
    }
    if (log.missing_characters > 0) {
      add_warning(
          "LATEX_MISSING_GLYPH",
          fmt::format("编译日志存在 {} 处缺字（Missing character），请检查 XeLaTeX/字体配置", log.missing_characters));
    }
  }

  void check_claim_ledger() {
    const std::string text = read_workspace_text(sources_.root, kClaimLedgerFile, kMaxLedgerBytes);
    // Text that is not JSON is replaced by a default value, and the counts below rely on that
    // having no claims.
    const Json ledger = Json::try_parse(text).value_or(Json());
    const auto claims_that_are = [&](std::string_view status) {
      return std::ranges::count(ledger["claims"].items(), status,
                                [](const Json& claim) { return claim["status"].text(); });
    };
    if (const auto count = claims_that_are("contradicted")) {
      add_blocking("CONTRADICTED_CLAIM", fmt::format("证据账本中仍有 {} 条与原文/数据矛盾的主张未修订", count));
    }
    if (const auto count = claims_that_are("unverified")) {
      add_warning("UNVERIFIED_CLAIM", fmt::format("证据账本中仍有 {} 条待核验主张", count));
    }
  }

  // Each missing key is reported once, at its first place, in key order. This has to wait for all
  // the sources, since a \bibitem in any of them can supply the key.
  void check_citations() {
    for (const auto& [key, at] : citations_) {
      if (bib_keys_.contains(key)) continue;
      report_.missing_citations.push_back(key);
      add_blocking("UNVERIFIED_CITATION", fmt::format("正文引用 \\cite{{{}}} 不在本稿参考文献中", key), at);
    }
    for (const std::string& key : bib_keys_) {
      if (!cites_all_ && !citations_.contains(key)) report_.unused_citations.push_back(key);
    }
  }

  // A missing main file is only a warning here, but count_up still refuses to pass the report.
  void check_manuscript_and_pdf() {
    report_.has_brief = is_file(sources_.root / "BRIEF.md");
    report_.has_plan = is_file(sources_.root / "PLAN.md");
    report_.has_main_tex = sources_.main_file.has_value();
    report_.has_compiled_pdf = locate_compiled_pdf(sources_.root, sources_.main_file).has_value();
    if (!report_.has_main_tex) {
      add_warning("NO_MANUSCRIPT", "尚未生成论文主稿");
    } else if (!report_.has_compiled_pdf) {
      add_warning("NOT_COMPILED", "本稿尚未生成 PDF，请运行编译核验",
                  {.file = make_relative_slash_path(sources_.root, *sources_.main_file)});
    }
  }

  void count_up() {
    // Whatever does not block counts as a warning: 5 issues with 2 blocking leave 3.
    report_.blocking_count = std::ranges::count(report_.issues, Severity::blocking, &IntegrityIssue::severity);
    report_.warning_count = report_.issues.size() - report_.blocking_count;
    report_.passed = report_.has_main_tex && report_.blocking_count == 0;
    report_.bib_entry_count = bib_keys_.size();
    report_.cited_key_count = citations_.size();
    // With 10 cited keys and 2 missing this gives 8. It cannot drop below zero, because
    // check_citations adds a key of citations_ at most once.
    report_.verified_citation_count = citations_.size() - report_.missing_citations.size();
    report_.placeholder_count = report_.placeholders.size();
    std::ranges::sort(report_.missing_figures);
  }

  const ManuscriptSources& sources_;
  std::string_view bibliography_;
  FigureFinder figures_;
  std::set<std::string> bib_keys_;
  KeyLocations labels_;
  KeyLocations references_;
  KeyLocations citations_;
  std::set<std::string> duplicate_labels_;
  std::set<std::string> checked_figures_;
  bool cites_all_ = false;
  IntegrityReport report_;
};

}  // namespace

IntegrityReport run_integrity_gates(const Path& workspace, const std::optional<std::string>& preferred_main_file) {
  const ManuscriptSources sources = collect_manuscript_sources(workspace, preferred_main_file);
  // Checking whichever file sorts first would pass or block a paper that nobody asked about.
  if (!non_blank(preferred_main_file)) {
    const std::vector<std::string> candidates = latex::competing_main_files(sources.root);
    if (!candidates.empty()) fail("无法确定要核验的主稿：{} 都可能是主文件，请指定其中一个", join(candidates, "、"));
  }
  // The bibliography files are joined into one text, so a key that two of them define shows up as
  // a duplicate.
  return evaluate_integrity_gates(sources, concat_tex_sources(find_bibliography_files(sources)));
}

IntegrityReport evaluate_integrity_gates(const ManuscriptSources& sources, std::string_view bibliography) {
  return Evaluation(sources, bibliography).run();
}

}  // namespace orvanta::manuscript_checks
