// Asks the Better BibTeX add-on of a Zotero on this machine for the entries, and so the citation keys, that the user
// already cites by. It is optional, and nothing it does or fails to do is an error.
#pragma once

#include <optional>
#include <string>

namespace orvanta::library {

struct BetterBibtexExport {
  /// The first 200 items that have a citation key.
  std::optional<std::string> text;
  /// For the user, when the add-on is not running or refuses.
  std::optional<std::string> warning;
};

/// An endpoint on another machine is not asked.
BetterBibtexExport fetch_better_bibtex_export(const std::optional<std::string>& endpoint);

}  // namespace orvanta::library
