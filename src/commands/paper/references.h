// The two ready-made reference texts that every paper carries: a BibTeX entry and a GB/T 7714 string. Both are derived
// from the metadata and never parsed back.
#pragma once

#include <span>

#include "commands/paper/paper.h"

namespace orvanta::paper {

struct PaperReferences {
  std::string bibtex;
  std::string gbt7714;
};

/// Reads only the bibliographic fields, so loose metadata goes in as `{.title = ..., .authors = ..., .year = ...}`.
PaperReferences format_paper_references(const NerithPaper& paper);

/// Replaces the paper's `bibtex` and `gbt7714`.
void fill_paper_references(NerithPaper& paper);

std::string build_bibtex_entry(const NerithPaper& paper);
/// Text made safe for a BibTeX field, on one line.
std::string escape_latex_text(std::string_view text);

/// The `organisations` among the authors are cited whole, as written.
std::string build_gbt7714_reference(const NerithPaper& paper, std::span<const std::string> organisations = {});
/// "John A. Smith" becomes "SMITH J A"; a Chinese name stays; a blank one gives nothing.
std::optional<std::string> format_gbt_author(std::string_view name);

/// The basic block of ideographs only.
constexpr bool is_cjk(char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; }
bool contains_cjk(std::string_view text);

}  // namespace orvanta::paper
