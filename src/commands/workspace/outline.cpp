/*
 * Joins two views of one manuscript: the .aux data of a LaTeX run, which has numbers, pages and
 * anchors, and the sources, which have files and lines. index_sources scans the sources into three
 * maps, where the .aux entries then look up their place, labels by name, captions and headings by
 * plain text. A section or listed figure without a match keeps its page but has no place.
 */
#include "commands/workspace/outline.h"

#include "base/text.h"
#include "commands/manuscript_checks/aux_file.h"
#include "commands/manuscript_checks/lexer.h"
#include "commands/manuscript_checks/paths.h"

namespace orvanta::workspace {
namespace {

using namespace manuscript_checks;

constexpr std::string_view kLocatedCommands[] = {"label",      "caption",       "part",      "chapter",     "section",
                                                 "subsection", "subsubsection", "paragraph", "subparagraph"};

/// Where each label, caption and heading first stands. The last two go by their plain text.
struct SourceIndex {
  using Locations = std::map<std::string, SourceLocation>;
  Locations labels, captions, titles;
};

SourceIndex index_sources(const ManuscriptSources& sources) {
  SourceIndex index;
  for (const SourceFile& source : sources.files) {
    const std::string file = make_relative_slash_path(sources.root, source.path);
    for (const TexCommand& command : scan_tex_commands(source.text, kLocatedCommands)) {
      if (!command.argument) continue;
      const SourceLocation location{file, command.line};
      if (command.name == "label") {
        index.labels.emplace(*command.argument, location);
      } else {
        auto& by_text = command.name == "caption" ? index.captions : index.titles;
        // The plain text is the key because locate compares it whole with the titles from the .aux
        // data. emplace keeps the first location, so two headings called "Setup" both lead to the
        // first.
        by_text.emplace(latex_to_plain_text(*command.argument), location);
      }
    }
  }
  return index;
}

SourceLocation locate(const SourceIndex::Locations& locations, const std::optional<std::string>& key) {
  return key && locations.contains(*key) ? locations.at(*key) : SourceLocation{};
}

bool is_figure_label(std::string_view name, const AuxEntry& label) {
  // Anchors such as "figure.3" come from hyperref. The label's name is the other way in, so
  // "fig:setup" counts even without an anchor.
  const std::string anchor = label.anchor.value_or("");
  return anchor.starts_with("figure.") || anchor.starts_with("subfigure.") || name.starts_with("fig:") ||
         name.starts_with("figure:");
}

bool has_same_place(const auto& a, const AuxEntry& b) { return a.number == b.number && a.page == b.page; }

AuxEntry listed_figure_of(const AuxEntry& label, const std::vector<AuxEntry>& listed) {
  const auto found = std::ranges::find_if(listed, [&](const AuxEntry& entry) {
    // When both sides have an anchor, it alone decides, even if number and page agree. Otherwise a
    // label "2" on page 5 matches the entry "2" on page 5.
    return label.anchor && entry.anchor ? label.anchor == entry.anchor : has_same_place(label, entry);
  });
  return found == listed.end() ? AuxEntry{} : *found;
}

std::vector<ManuscriptFigure> figures_of(const AuxData& aux, const SourceIndex& index) {
  std::vector<ManuscriptFigure> figures;
  for (const auto& [name, label] : aux.labels) {
    // A label that is in the .aux data but no longer in the sources is dropped.
    if (!is_figure_label(name, label) || !index.labels.contains(name)) continue;
    const AuxEntry listed = listed_figure_of(label, aux.figures);
    // The location comes first because SourceLocation is the base class; the rest follows the
    // order of the fields in ManuscriptFigure, so the two must change together.
    figures.push_back({index.labels.at(name), label.number, label.page, name, label.title ? label.title : listed.title,
                       label.anchor ? label.anchor : listed.anchor});
  }
  for (const AuxEntry& entry : aux.figures) {
    // Figures added by this loop count too, so listed entries with the same number and page give
    // one figure.
    if (std::ranges::any_of(figures, [&](const auto& figure) { return has_same_place(figure, entry); })) continue;
    figures.push_back({locate(index.captions, entry.title), entry.number, entry.page, "", entry.title, entry.anchor});
  }
  // Stable, so on one page the labelled figures stay ahead of those known only from the list.
  std::ranges::stable_sort(figures, {}, &ManuscriptFigure::page);
  return figures;
}

}  // namespace

ManuscriptOutline read_manuscript_outline(const ManuscriptSources& sources) {
  const AuxData aux = read_manuscript_aux(sources);
  const SourceIndex index = index_sources(sources);
  ManuscriptOutline outline{.figures = figures_of(aux, index)};
  for (const AuxEntry& entry : aux.sections) {
    if (!entry.title) continue;
    outline.sections.push_back(
        {locate(index.titles, entry.title), entry.number, entry.page, *entry.title, entry.anchor});
  }
  return outline;
}

}  // namespace orvanta::workspace
