/*
 * Turns papers into the JSON records that search tools return, and derives the evidence links in
 * them. Both record builders start from evidence_record and add what differs: a relation for plain
 * results, a score and a reason for ranked ones. A link is a shortened SHA-256 of the parts given,
 * so equal parts give equal links.
 */
#include "commands/tool_server/tools/evidence.h"

#include "base/crypto.h"
#include "base/text.h"

namespace orvanta::tool_server {
namespace {

// Eight of the digest's 32 bytes, which makes 16 hex digits.
constexpr size_t kLinkBytes = 8;
constexpr size_t kMaxAuthors = 6;
// The cut abstract is hashed into the link, so changing a length changes the links of papers with
// longer abstracts.
constexpr size_t kAbstractChars = 1500;
constexpr size_t kRankedAbstractChars = 1600;

// Eight bytes, highest first: 300 gives six zero bytes, then 0x01 and 0x2C.
std::string big_endian(uint64_t number) {
  std::string bytes;
  for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>(number >> shift);
  return bytes;
}

Json evidence_record(const paper::NerithPaper& paper, size_t abstract_chars) {
  Json record = describe_paper(paper, paper.url, first_chars(paper.abstract_text, abstract_chars), "search");
  auto authors = paper.authors;
  keep_first(authors, kMaxAuthors);
  record.set("authors", authors);
  Json candidates = Json::array();
  for (const Json candidate : paper.pdf_candidates) candidates.push_back(Json::object(candidate.members()));
  record.set("pdf_url", paper.pdf_url);
  record.set("pdf_candidates", std::move(candidates));
  record.set("citation_count", paper.citation_count);
  record.set("entry_type", paper.entry_type);
  record.set("publication_type", paper.publication_type);
  record.set("is_retracted", paper.is_retracted);
  record.set("source", paper.source);
  record.set("gbt7714", paper.gbt7714);
  return record;
}

}  // namespace

std::string evidence_id(std::initializer_list<std::string_view> parts) {
  Sha256 digest;
  for (std::string_view part : parts) {
    // The length marks where a part ends; without it, "ab", "c" and "a", "bc" would hash alike.
    digest.update(big_endian(part.size()));
    digest.update(part);
  }
  return "#nerith-evidence-" + hex_encode(digest.finish().substr(0, kLinkBytes));
}

std::string pdf_excerpt_evidence_link(std::string_view paper_id, int32_t page, std::string_view excerpt) {
  return evidence_id({"pdf", paper_id, std::to_string(page), excerpt});
}

Json papers_to_evidence(const std::vector<paper::NerithPaper>& papers, bool exclude_preprints, size_t limit) {
  Json records = Json::array();
  for (const paper::NerithPaper& paper : papers) {
    // Counts records kept, so skipped preprints do not use up the limit.
    if (records.items().size() == limit) break;
    if (exclude_preprints && paper.publication_type == "preprint") continue;
    Json record = evidence_record(paper, kAbstractChars);
    record.set("relation", paper.relation);
    records.push_back(std::move(record));
  }
  return records;
}

Json ranked_papers_to_evidence(const literature::RankedPaper& hit) {
  Json record = evidence_record(hit.paper, kRankedAbstractChars);
  record.set("relevance_score", hit.score);
  record.set("relevance_reason", hit.relevance_reason.empty() ? Json() : hit.relevance_reason);
  return record;
}

}  // namespace orvanta::tool_server
