// Plain Unicode text from the TeX in BibTeX values, for the fields that the library shows and searches. The entry's
// own BibTeX keeps the TeX; only the display copy is converted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::library {

/// Accents and special letters become their characters, dashes and quotes their marks, logos their names; font
/// commands and protecting braces go, and math between dollar signs stays as written.
std::string tex_to_unicode(std::string_view tex);

struct BibtexName {
  std::string text;
  /// Written in one brace group, as a corporate author is: the whole text is one name, not given and family names.
  bool is_whole = false;
};

/// The names of an author or editor list, split at "and" outside braces; "others" stands for no one.
std::vector<BibtexName> split_bibtex_names(std::string_view value);

}  // namespace orvanta::library
