// The front end's two ways to search: one answer, or an event for each source before the answer.
#pragma once

#include "commands/literature/state.h"
#include "shell/app.h"

namespace orvanta::literature {

using OptionalTexts = std::optional<std::vector<std::string>>;

paper::FoundPapers nerith_search(LiteratureState& state, std::string query, OptionalTexts queries,
                                 OptionalTexts sources, std::optional<int32_t> year_from,
                                 std::optional<int32_t> year_to, std::optional<bool> only_oa_pdf,
                                 std::optional<size_t> limit);

/// Emits "nerith-search-source" as each source finishes. It always asks the sources.
paper::FoundPapers nerith_search_stream(App& app, const std::optional<std::string>& request_id, std::string query,
                                        OptionalTexts queries, OptionalTexts sources, std::optional<int32_t> year_from,
                                        std::optional<int32_t> year_to, std::optional<bool> only_oa_pdf,
                                        std::optional<std::string> discipline, std::optional<size_t> limit);

}  // namespace orvanta::literature
