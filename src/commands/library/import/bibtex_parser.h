// A forgiving BibTeX reader: what it cannot read it passes over. It knows entries, braces, quotes and backslashes, but
// no string macros, concatenation or LaTeX, so values stay as written. Its time is linear in the text, however broken.
#pragma once

#include "commands/library/store/papers.h"

namespace orvanta::library {

/// The entries that have a title, in order, each with its own source text as `bibtex`.
std::vector<LibraryPaperInput> parse_bibtex_entries(std::string_view text);

}  // namespace orvanta::library
