// Every paper and passage that a tool returns carries an evidence link: a short id that the agent quotes in its notes,
// and that the same evidence gets again in any later call.
#pragma once

#include "commands/literature/search/ranking.h"

namespace orvanta::tool_server {

std::string evidence_id(std::initializer_list<std::string_view> parts);

/// What every tool tells the agent of a paper, from an online record or the library's: its bibliographic fields, its
/// abstract as cut by the caller, and the evidence link that `origin` ("search", "local-search") gives it.
template <class Paper>
Json describe_paper(const Paper& paper, const std::optional<std::string>& url, std::string_view abstract,
                    std::string_view origin) {
  return Json::object({{"id", paper.id},
                       {"title", paper.title},
                       {"authors", paper.authors},
                       {"year", paper.year},
                       {"venue", paper.venue},
                       {"volume", paper.volume},
                       {"issue", paper.issue},
                       {"pages", paper.pages},
                       {"publisher", paper.publisher},
                       {"doi", paper.doi},
                       {"arxiv_id", paper.arxiv_id},
                       {"url", url},
                       {"bibtex", paper.bibtex},
                       {"abstract", abstract},
                       {"evidence_link", evidence_id({origin, paper.id, abstract})}});
}

std::string pdf_excerpt_evidence_link(std::string_view paper_id, int32_t page, std::string_view excerpt);

Json papers_to_evidence(const std::vector<paper::NerithPaper>& papers, bool exclude_preprints, size_t limit);

/// Has the hit's relevance in place of a relation, and a slightly longer abstract.
Json ranked_papers_to_evidence(const literature::RankedPaper& hit);

}  // namespace orvanta::tool_server
