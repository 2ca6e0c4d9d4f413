// Every paper and passage that a tool returns carries an evidence link: a short id that the agent quotes in its notes,
// and that the same evidence gets again in any later call.
#pragma once

#include "commands/literature/search/ranking.h"

namespace orvanta::tool_server {

std::string evidence_id(std::initializer_list<std::string_view> parts);

std::string pdf_excerpt_evidence_link(std::string_view paper_id, int32_t page, std::string_view excerpt);

Json papers_to_evidence(const std::vector<paper::NerithPaper>& papers, bool exclude_preprints, size_t limit);

/// Has the hit's relevance in place of a relation, and a slightly longer abstract.
Json ranked_papers_to_evidence(const literature::RankedPaper& hit);

}  // namespace orvanta::tool_server
