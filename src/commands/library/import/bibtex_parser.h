// A forgiving BibTeX reader: what it cannot read it passes over. It reads entries, braces, quotes and backslashes,
// expands @string macros, the month names and "#" concatenation as BibTeX does, lets entries inherit through crossref
// and xdata, and knows biblatex's own fields. The fields it shows are plain Unicode text; each entry keeps its BibTeX.
// Its time is linear in the text, however broken.
#pragma once

#include "commands/library/store/papers.h"

namespace orvanta::library {

/// The entries that have a title, in order, each with its own source text as `bibtex`. An entry whose source names
/// a macro or joins values with "#" keeps a copy with the values written out, so that it reads the same on its own.
std::vector<LibraryPaperInput> parse_bibtex_entries(std::string_view text);

/// Exactly a signed whole number, as BibTeX's `year` must be.
std::optional<int32_t> parse_bibtex_year(std::string_view value);

}  // namespace orvanta::library
