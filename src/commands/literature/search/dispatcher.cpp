/*
 * Ties each source key to its search function and runs one source over the wordings of a query.
 * normalize_source_names turns a caller's names into keys of the table below, or falls back to a
 * preset; search_one_source looks such a key up, asks wording after wording and gathers the
 * papers. Nothing is kept between calls, so what one source answers cannot affect another.
 */
#include "commands/literature/search/dispatcher.h"

#include "base/text.h"

namespace orvanta::literature {
namespace {

/// How many wordings of a query a service's rate limit leaves room for.
enum class Variants { first, all_with_key, all };

struct Source {
  paper::Papers (*search)(const LiteratureClient&, const SourceQuery&);
  Variants variants;
};

// Keeps the key known to the table. A request that names only this source therefore gets the
// message as that source's error, instead of silently falling back to the sources of a discipline.
paper::Papers refuse_google_scholar(const LiteratureClient&, const SourceQuery&) {
  fail("Google Scholar 已默认禁用（需使用开放学术索引或显式配置）");
}

constexpr std::pair<std::string_view, Source> kSources[] = {
    {"openalex", {search_openalex, Variants::all}},
    {"semantic_scholar", {search_semantic_scholar, Variants::all_with_key}},
    {"arxiv", {search_arxiv, Variants::all}},
    {"crossref", {search_crossref, Variants::first}},
    {"pubmed", {search_pubmed, Variants::all}},
    {"europepmc", {search_europepmc, Variants::all}},
    {"dblp", {search_dblp, Variants::all}},
    {"unpaywall", {search_unpaywall, Variants::first}},
    {"inspirehep", {search_inspire, Variants::all}},
    {"google_scholar", {refuse_google_scholar, Variants::first}},
};

struct DisciplinePreset {
  std::vector<std::string> words;
  std::vector<std::string> sources;
};

const DisciplinePreset kDisciplinePresets[] = {
    {{"cs", "ai", "engineering", "computer_science"},
     {"openalex", "semantic_scholar", "arxiv", "dblp", "crossref", "unpaywall"}},
    {{"hep", "gr", "physics", "astronomy", "cosmology", "astrophysics"},
     {"inspirehep", "openalex", "arxiv", "semantic_scholar", "crossref", "unpaywall"}},
    {{"biomed", "biology", "medicine", "biomedical", "life_sciences"},
     {"pubmed", "europepmc", "openalex", "crossref", "unpaywall"}},
};
const std::vector<std::string> kGeneralSources = {"openalex", "semantic_scholar", "arxiv",
                                                  "crossref", "europepmc",        "unpaywall"};

// Keeps halving from making later wordings pointless: a limit of 40 gives them 20 each, a limit of
// 6 gives them 5 rather than 3.
constexpr size_t kMinLaterVariantLimit = 5;

}  // namespace

std::vector<std::string> normalize_source_names(const std::vector<std::string>& requested,
                                                std::string_view discipline) {
  std::vector<std::string> sources;
  for (const std::string& entry : requested) {
    std::string key = ascii_lower(trim(entry));
    // Unknown names and repeats are dropped without an error, so " ArXiv " and "arxiv" together
    // give one entry, in the order of first mention.
    if (look_up(kSources, key) && !is_one_of(key, sources)) sources.push_back(std::move(key));
  }
  if (!sources.empty()) return sources;
  for (const DisciplinePreset& preset : kDisciplinePresets) {
    if (is_one_of(ascii_lower(trim(discipline)), preset.words)) return preset.sources;
  }
  return kGeneralSources;
}

paper::Papers search_one_source(const LiteratureClient& client, std::string_view source,
                                const std::vector<std::string>& variants, SourceQuery query) {
  const auto service = look_up(kSources, source);
  if (!service) fail("未知学术数据源: {}", source);
  const bool takes_all = service->variants == Variants::all ||
                         (service->variants == Variants::all_with_key && non_blank(query.s2_api_key));
  // Worked out before the loop, because the loop overwrites query.limit; halving inside it would
  // shrink the limit again for each wording.
  const size_t later_limit = std::max(query.limit / 2, kMinLaterVariantLimit);

  paper::Papers papers;
  std::exception_ptr first_error;
  for (const std::string& variant : variants) {
    query.text = variant;
    try {
      // A service that answers with more than it was asked for must not crowd out the others.
      paper::Papers found = service->search(client, query);
      keep_first(found, query.limit);
      paper::append_papers(papers, std::move(found));
    } catch (const Cancelled&) {
      // Cancelling must end the whole run; taken as an ordinary error it would only move the loop
      // on to the next wording.
      throw;
    } catch (const Error&) {
      if (!first_error) first_error = std::current_exception();
    }
    // Reached after a failure too: a source limited to one wording gets no second try with
    // another.
    if (!takes_all) break;
    query.limit = later_limit;
  }
  // No papers and no error is a valid answer and returns the empty list.
  if (papers.empty() && first_error) std::rethrow_exception(first_error);
  return papers;
}

}  // namespace orvanta::literature
