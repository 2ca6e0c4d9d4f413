/*
 * Follows TeX commands from the given sources to the files they name and gathers these in an
 * InputMap. DependencyScan works through a list of unscanned files: kRules says how to read a
 * command's arguments, and each source file found joins the list. Figures are only noted during
 * the scan and looked up at the end, when all graphics folders and extensions are known. Names are
 * tried from the main file's folder and, for most kinds, from the folder of the file that mentions
 * them.
 */
#include "commands/paper_versions/dependencies.h"

#include "base/text.h"
#include "commands/manuscript_checks/bibliography.h"
#include "commands/manuscript_checks/lexer.h"
#include "commands/manuscript_checks/paths.h"

namespace orvanta::paper_versions {
namespace {

using namespace manuscript_checks;

// Counts distinct files that are scanned, not figures or data: the 258th makes the scan fail.
constexpr size_t kMaxScannedFiles = 257;

/// What a command's arguments name.
enum class Names { sources, bibliographies, files, second_file, import, subimport, figure, figure_folders, extensions };

struct CommandRule {
  std::string_view command;
  Names names;
  /// Tried when a name has none.
  std::string_view extension = "";
};

// A new command needs only a row here, since the list of names to scan for is built from this
// table. A row without an extension takes the name as written, except for figures, which then go
// through the graphics extensions.
constexpr CommandRule kRules[] = {
    {"input", Names::sources, "tex"},
    {"include", Names::sources, "tex"},
    {"subfile", Names::sources, "tex"},
    {"documentclass", Names::sources, "cls"},
    {"LoadClass", Names::sources, "cls"},
    {"LoadClassWithOptions", Names::sources, "cls"},
    {"usepackage", Names::sources, "sty"},
    {"RequirePackage", Names::sources, "sty"},
    {"RequirePackageWithOptions", Names::sources, "sty"},
    {"bibliography", Names::bibliographies, "bib"},
    {"addbibresource", Names::bibliographies, "bib"},
    {"addglobalbib", Names::bibliographies, "bib"},
    {"addsectionbib", Names::bibliographies, "bib"},
    {"bibliographystyle", Names::files, "bst"},
    {"lstinputlisting", Names::files},
    {"verbatiminput", Names::files},
    {"VerbatimInput", Names::files},
    {"pgfplotstableread", Names::files},
    {"inputminted", Names::second_file},
    {"DTLloaddb", Names::second_file},
    {"import", Names::import, "tex"},
    {"inputfrom", Names::import, "tex"},
    {"includefrom", Names::import, "tex"},
    {"subimport", Names::subimport, "tex"},
    {"subinputfrom", Names::subimport, "tex"},
    {"subincludefrom", Names::subimport, "tex"},
    {"includegraphics", Names::figure},
    {"includesvg", Names::figure, "svg"},
    {"includepdf", Names::figure, "pdf"},
    {"graphicspath", Names::figure_folders},
    {"DeclareGraphicsExtensions", Names::extensions},
};

std::vector<std::string_view> scanned_commands() {
  // These two have no rule. They are scanned for so that a command that ends the file can be
  // noticed.
  std::vector<std::string_view> names{"endinput", "end"};
  for (const CommandRule& rule : kRules) names.push_back(rule.command);
  return names;
}

std::vector<std::string> parse_declared_extensions(std::string_view argument) {
  std::vector<std::string> extensions = parse_graphics_extensions(argument);
  // The test for an empty item is needed because all_of is true for one.
  std::erase_if(extensions,
                [](const auto& item) { return item.empty() || !std::ranges::all_of(item, is_ascii_alnum); });
  return extensions;
}

class DependencyScan {
 public:
  explicit DependencyScan(const ManuscriptSources& sources)
      : root_(sources.root), main_folder_(sources_base_dir(sources)), graphics_folders_{main_folder_} {
    // These files bring their text along, so it is used as given and not read from disk. Sources
    // that add_paper_input turns down are not scanned.
    for (const SourceFile& source : sources.files) {
      if (add_paper_input(inputs_, root_, source.path)) unscanned_.push_back({source.path, source.text});
    }
  }

  // Callable on a temporary only, because it gives away the collected map and leaves the scan
  // spent.
  InputMap run() && {
    while (!unscanned_.empty()) {
      // Moved out before the pop, since scanning pushes to the same vector and could invalidate a
      // reference into it.
      const Unscanned next = std::move(unscanned_.back());
      unscanned_.pop_back();
      scan_file(next);
    }
    // Last, so that a declaration anywhere holds for every figure.
    for (const Figure& figure : figures_) add_figure(figure);
    return std::move(inputs_);
  }

 private:
  struct Unscanned {
    Path path;
    std::optional<std::string> text;
  };

  struct Figure {
    Path folder;
    Path name;
    std::string_view extension;
  };

  void scan_file(const Unscanned& entry) {
    const auto file = existing_file_in_workspace(root_, entry.path);
    // Two files that input each other end here, as the second visit finds the resolved path
    // already in the set. A name without a file is skipped quietly.
    if (!file || !scanned_.insert(*file).second) return;
    if (scanned_.size() > kMaxScannedFiles) fail("论文包含的 TeX 和样式文件数量超限");
    const auto text = entry.text ? entry.text : read_text_file_bounded(*file, kMaxSourceBytes);
    if (!text) fail("无法读取论文依赖 {}", *file);

    // Set before any command is followed, because relative names and noted figures depend on it.
    folder_ = entry.path.parent_path();
    GroupReader groups(*text);
    for (const TexCommand& command : scan_tex_commands(*text, scanned_commands())) {
      // Commands after the end of the file are never read by TeX, so they name no inputs.
      if (command.ends_file()) break;
      const auto rule = std::ranges::find(kRules, command.name, &CommandRule::command);
      if (command.argument && rule != std::end(kRules)) follow(*rule, command, groups);
    }
  }

  void follow(const CommandRule& rule, const TexCommand& command, GroupReader& groups) {
    const std::string_view argument = *command.argument;
    // Read only by the rules that need it. If no second group follows, an empty TexGroup supplies
    // the text.
    const auto second_argument = [&] { return groups.read_after(command.end).value_or(TexGroup{}).inner; };
    switch (rule.names) {
      case Names::sources:
      case Names::bibliographies:
      case Names::files:
        return add_list(rule, argument);
      case Names::second_file:
        return add_list(rule, second_argument());
      // With the main file at the root and chapters/one.tex being scanned, importing a from figs/
      // means figs/a.tex, while subimport means chapters/figs/a.tex.
      case Names::import:
        return add_import(main_folder_, argument, second_argument());
      case Names::subimport:
        return add_import(folder_, argument, second_argument());
      case Names::figure:
        if (const auto name = plain_relative_tex_path(argument)) figures_.push_back({folder_, *name, rule.extension});
        return;
      case Names::figure_folders:
        // Folders from several declarations add up, after the main folder that the list starts
        // with.
        std::ranges::move(parse_graphics_path(argument, main_folder_), std::back_inserter(graphics_folders_));
        return;
      case Names::extensions:
        // Replaces the whole list, so the declaration scanned last holds. Files are taken from the
        // back of the list, which need not be document order.
        graphics_extensions_ = parse_declared_extensions(argument);
        return;
    }
  }

  void add_list(const CommandRule& rule, std::string_view list) {
    for (const std::string& item : split_tex_list(list)) {
      const auto name = plain_relative_tex_path(item);
      if (!name) continue;
      // For "part" named in chapters/one.tex, part.tex beside the main file is tried first and
      // chapters/part.tex only if that adds nothing.
      auto added = add_paper_input(inputs_, root_, main_folder_ / *name, rule.extension);
      if (!added) added = add_paper_input(inputs_, root_, folder_ / *name, rule.extension);
      // Only sources can name further files. The entry carries no text, so scan_file reads it from
      // disk.
      if (added && rule.names == Names::sources) unscanned_.push_back({*added});
      if (!added && rule.names == Names::bibliographies) add_evidence_in_place_of(*name);
    }
  }

  /// A compile would seed references.bib from the evidence bibliography, so a copy gets it under that name.
  void add_evidence_in_place_of(const Path& name) {
    // A bare "references" is completed to references.bib and passes; another missing bibliography
    // is left out.
    if (tidy_path(name.has_extension() ? name : with_extension(name, "bib")) != kManuscriptBibliography) return;
    const auto evidence = existing_file_in_workspace(root_, kEvidenceBibliography);
    const auto key = clean_relative_path(root_, main_folder_ / kManuscriptBibliography);
    // Key and file differ on purpose here: the content comes from the evidence file, the name from
    // the manuscript's bibliography.
    if (key && evidence && clean_relative_path(root_, *evidence)) inputs_[*key] = *evidence;
  }

  void add_import(const Path& base, std::string_view folder_argument, std::string_view file_argument) {
    const auto folder = plain_relative_tex_path(folder_argument);
    const auto name = plain_relative_tex_path(file_argument);
    if (!folder || !name) return;
    if (const auto added = add_paper_input(inputs_, root_, base / *folder / *name, "tex"))
      unscanned_.push_back({*added});
  }

  // A plain "plot" from includesvg is tried as plot.svg alone, while from includegraphics it goes
  // through the declared extensions in order. A name with an extension is tried as it stands.
  std::vector<Path> names_to_try(const Figure& figure) const {
    if (figure.name.has_extension()) return {figure.name};
    if (!figure.extension.empty()) return {with_extension(figure.name, figure.extension)};
    std::vector<Path> names;
    for (const std::string& extension : graphics_extensions_) names.push_back(with_extension(figure.name, extension));
    return names;
  }

  void add_figure(const Figure& figure) {
    // Extensions form the outer loop, so plot.pdf in a later folder is taken before plot.png in
    // the first. The search stops at the first file added, and the mentioning file's own folder
    // comes last for each name.
    for (const Path& name : names_to_try(figure)) {
      const auto add_from = [&](const Path& folder) {
        return add_paper_input(inputs_, root_, folder / name).has_value();
      };
      if (std::ranges::any_of(graphics_folders_, add_from) || add_from(figure.folder)) return;
    }
  }

  Path root_;
  // Must stay declared before graphics_folders_, whose initialiser reads it: members are
  // initialised in order of declaration.
  Path main_folder_;
  /// Of the file being scanned.
  Path folder_;
  std::vector<Path> graphics_folders_;
  std::vector<std::string> graphics_extensions_{"pdf", "png", "jpg", "jpeg", "eps", "svg", "webp", "tif", "bmp"};
  std::vector<Unscanned> unscanned_;
  // Holds resolved paths, so one file reached under two names is scanned once.
  std::set<Path> scanned_;
  std::vector<Figure> figures_;
  InputMap inputs_;
};

}  // namespace

InputMap scan_tex_dependencies(const ManuscriptSources& sources) { return DependencyScan(sources).run(); }

}  // namespace orvanta::paper_versions
