// Which sources a search asks, and how one source is asked for all wordings of a query.
#pragma once

#include "commands/literature/sources/sources.h"

namespace orvanta::literature {

/// The known ones among `requested`, each once; failing that, those that suit the discipline. Never empty.
std::vector<std::string> normalize_source_names(const std::vector<std::string>& requested, std::string_view discipline);

/// Asks with each variant in turn as the text of `query`. Throws the first error only when no variant found a paper.
paper::Papers search_one_source(const LiteratureClient& client, std::string_view source,
                                const std::vector<std::string>& variants, SourceQuery query);

}  // namespace orvanta::literature
