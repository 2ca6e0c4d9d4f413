/*
 * Matches the records of an import to stored papers by title, year and first author. The
 * constructor reads all papers once into sets of known identifiers and a map of candidates;
 * match() then uses candidates up, and upsert_imported_papers() stores each record under the id it
 * found or leaves the choice to upsert_paper_row().
 */
#include "commands/library/store/paper_match.h"

#include "base/text.h"
#include "commands/paper/identifiers.h"
#include "commands/paper/references.h"

namespace orvanta::library {
namespace {

/// "SMITH J A" and "Smith, John A." both give "smith".
std::string family_name_key(const TextList& authors) {
  if (authors.empty()) return "";
  const std::string formatted = paper::format_gbt_author(authors.front()).value_or("");
  const auto words = split_whitespace(formatted);
  return words.empty() ? "" : paper::normalize_title_key(words.front());
}

TextList author_list(const std::string& authors_json) {
  // Text that does not parse counts as no authors, so one bad row does not stop the import.
  return if_possible([&] { return Json::parse(authors_json).get<TextList>(); }).value_or(TextList{});
}

bool conflicts(const std::optional<std::string>& stored, const std::optional<std::string>& incoming) {
  // An identifier missing on either side is no conflict; two different ones are.
  return stored && incoming && stored != incoming;
}

}  // namespace

std::string paper_match_key(std::string_view title, std::optional<int32_t> year, const TextList& authors) {
  const std::string title_key = paper::normalize_title_key(title);
  if (title_key.empty()) return "";
  // With title key t, year 2020 and name key smith this gives "t|2020|smith"; without the year it
  // gives "t||smith", which does not match the dated one.
  return fmt::format("{}|{}|{}", title_key, year ? std::to_string(*year) : "", family_name_key(authors));
}

ImportMatcher::ImportMatcher(Connection& db) {
  using Row = std::tuple<std::string, std::string, std::optional<int32_t>, std::string, std::optional<std::string>,
                         std::optional<std::string>>;
  // Oldest first, so that of two namesakes the first imported answers first, as it did the first time.
  const auto rows =
      db.query<Row>("SELECT id, title, year, authors_json, doi, arxiv_id FROM papers ORDER BY created_at, rowid");
  for (auto [id, title, year, authors_json, doi, arxiv_id] : rows) {
    // Kept as stored, because the id rule also compares the column as it stands. The candidate
    // below gets the normalised form for the conflict test.
    if (doi) known_dois_.insert(*doi);
    if (const auto arxiv = non_blank(arxiv_id)) known_arxiv_ids_.insert(*arxiv);
    std::string key = paper_match_key(title, year, author_list(authors_json));
    if (key.empty()) continue;
    by_key_[std::move(key)].push_back({std::move(id), paper::normalize_doi(doi.value_or("")), non_blank(arxiv_id)});
  }
}

std::optional<std::string> ImportMatcher::match(const LibraryPaperInput& input) {
  if (non_blank(input.id)) return std::nullopt;
  const auto doi = paper::normalize_doi(input.doi.value_or(""));
  const auto arxiv_id = non_blank(input.arxiv_id);
  if ((doi && known_dois_.contains(*doi)) || (arxiv_id && known_arxiv_ids_.contains(*arxiv_id))) return std::nullopt;

  // A record without a usable title has an empty key, which the constructor never stores, so it
  // finds nothing.
  const auto namesakes = by_key_.find(paper_match_key(input.title, input.year, input.authors));
  if (namesakes == by_key_.end()) return std::nullopt;
  std::deque<Candidate>& candidates = namesakes->second;
  const auto fits = [&](const Candidate& candidate) {
    return !conflicts(candidate.doi, doi) && !conflicts(candidate.arxiv_id, arxiv_id);
  };
  const auto found = std::ranges::find_if(candidates, fits);
  if (found == candidates.end()) return std::nullopt;
  // The id is moved out first, as erasing destroys the candidate.
  std::string id = std::move(found->id);
  candidates.erase(found);
  return id;
}

std::vector<LibraryPaper> upsert_imported_papers(Connection& db, const std::vector<LibraryPaperInput>& inputs) {
  // Built before the first write, so papers stored by this loop cannot become candidates for later
  // records.
  ImportMatcher matcher(db);
  std::vector<LibraryPaper> papers;
  papers.reserve(inputs.size());
  for (const LibraryPaperInput& input : inputs) {
    const auto id = matcher.match(input);
    if (!id) {
      papers.push_back(upsert_paper_row(db, input, TagRule::complete));
      continue;
    }
    LibraryPaperInput matched = input;
    // With an id set, the upsert takes it as it is and does not look for identifiers.
    matched.id = *id;
    papers.push_back(upsert_paper_row(db, matched, TagRule::complete));
  }
  return papers;
}

}  // namespace orvanta::library
