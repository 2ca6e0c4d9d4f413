/*
 * Searches the literature services, either by query or by following citations from seed papers,
 * and returns the papers found as evidence in JSON. Both tools look up the user's stored search
 * defaults by project and merge them with the agent's arguments. The merged filters go into the
 * request, except for the exclusion of preprints, which is applied to what comes back. Shared
 * server state is locked only inside the lookup functions, so those locks are released before the
 * search starts.
 */
#include "base/text.h"
#include "commands/agent_settings/store.h"
#include "commands/literature/search/search.h"
#include "commands/literature/search/snowball.h"
#include "commands/tool_server/tools/evidence.h"
#include "commands/tool_server/tools/tools.h"
#include "commands/workspace/active.h"

namespace orvanta::tool_server {
namespace {

constexpr CountRule kPageSize{.fallback = 15, .min = 1, .max = 50};
constexpr CountRule kPageOffset{.fallback = 0, .min = 0, .max = 200};
constexpr CountRule kSnowballSize{.fallback = 20, .min = 4, .max = 50};
constexpr size_t kFewestPerSource = 15;
constexpr size_t kMostPerSource = 40;

struct SearchFilters {
  std::vector<std::string> sources;
  paper::YearRange years;
  bool only_oa_pdf;
  bool exclude_preprints;
};

/// A call that names no project works for the project of the latest literature turn in the active workspace.
std::string search_project(const ToolCall& call) {
  if (auto project_id = call.args.text("project_id")) return std::move(*project_id);
  // The folder is copied out first, so its state is not held while the projects are locked.
  const auto workspace = call.app.state<workspace::ActiveWorkspaceState>().folder.copy();
  const auto projects = call.server().search_projects.lock();
  // Without an active workspace the search starts at end(), so that case and an unknown workspace
  // both give kNoProjectKey.
  const auto found = workspace ? projects->find(*workspace) : projects->end();
  return found == projects->end() ? kNoProjectKey : found->second;
}

ExploreSearchDefaults find_search_defaults(const ToolCall& call) {
  // Resolved before the defaults are locked, because search_project takes a lock of its own and
  // the two are thus not held together.
  const std::string project = search_project(call);
  const auto defaults = call.server().search_defaults.lock();
  auto found = defaults->find(project);
  // A project without defaults of its own gets those stored under kNoProjectKey, and if there are
  // none either, a default-constructed value.
  if (found == defaults->end()) found = defaults->find(kNoProjectKey);
  return found == defaults->end() ? ExploreSearchDefaults{} : found->second;
}

/// The agent may choose other sources than the user did, but can only narrow the user's other filters.
SearchFilters merge_search_defaults(const ExploreSearchDefaults& user, const ToolArguments& args) {
  // An empty optional orders below any value, so max takes the later start year and ignores a
  // missing one: 2015 from the agent and 2018 from the user give 2018. A flag the user switched on
  // stays on whatever the agent passes, and an unset one counts as off.
  SearchFilters filters{.sources = args.texts("sources"),
                        .years = {std::max(args.integer("year_from"), user.year_from), args.integer("year_to")},
                        .only_oa_pdf = args.flag("only_oa_pdf") || user.only_oa_pdf == true,
                        .exclude_preprints = user.exclude_preprints == true};
  // The user's sources step in only when the agent names none; the two lists are not combined.
  if (filters.sources.empty() && user.sources) filters.sources = *user.sources;
  // Here min alone would pick the empty optional, hence the value_or. With 2022 from the user,
  // both 2024 and no year from the agent give 2022; without a year from the user the agent's
  // stays.
  if (user.year_to) filters.years.to = std::min(filters.years.to.value_or(*user.year_to), *user.year_to);
  return filters;
}

literature::OnlineSearchRequest read_search_request(const ToolArguments& args, const SearchFilters& filters,
                                                    size_t wanted) {
  // `wanted` reaches to the end of the requested page, not just its length. Wanting 5 still asks
  // for 15, and wanting 50 asks for 40.
  literature::OnlineSearchRequest request{.limit = std::clamp(wanted, kFewestPerSource, kMostPerSource),
                                          .query = args.required_text("query"),
                                          .sources = filters.sources,
                                          .discipline = args.text("discipline"),
                                          .s2_api_key = agent_settings::load_mcp_settings().s2_api_key,
                                          .author = args.text("author"),
                                          .venue = args.text("venue"),
                                          .sort_by = args.text("sort_by"),
                                          .years = filters.years,
                                          .only_oa_pdf = filters.only_oa_pdf};
  for (const std::string& variant : args.texts("queries")) {
    if (!is_blank(variant)) request.queries.push_back(trimmed(variant));
  }
  // A negative minimum counts as 0, while a missing one leaves the request's field untouched.
  if (const auto fewest = args.integer("min_citations")) request.min_citations = std::max(*fewest, 0);
  return request;
}

std::vector<literature::SnowballSeedInput> read_seed_list(const Json& items) {
  std::vector<literature::SnowballSeedInput> seeds;
  for (const Json& item : items.items()) {
    const ToolArguments fields(item);
    const literature::SnowballSeedInput seed{fields.text("title").value_or(""), fields.text("doi"),
                                             fields.text("arxiv_id")};
    // An item without title, DOI and arXiv id names no paper and is skipped, so a list of such
    // items counts as empty.
    if (!seed.title.empty() || seed.doi || seed.arxiv_id) seeds.push_back(seed);
  }
  return seeds;
}

}  // namespace

std::string search_online_papers(const ToolCall& call) {
  const size_t offset = call.args.count("offset", kPageOffset);
  // One past the last paper of the page: offset 20 with limit 15 covers indexes 20 to 34. The
  // request has no offset, so it has to ask for enough to reach this far.
  const size_t end = offset + call.args.count("limit", kPageSize);
  const SearchFilters filters = merge_search_defaults(find_search_defaults(call), call.args);
  const auto request = read_search_request(call.args, filters, end);
  auto [hits, source_stats] =
      literature::search_papers_multi_source(call.app.state<literature::LiteratureState>(), request);
  // Must come before the page is cut, so that the offset, the total and has_more all refer to the
  // same filtered list.
  literature::drop_preprints(hits, filters.exclude_preprints);

  Json page = Json::array();
  // An offset beyond the hits gives an empty page and no error. The total below counts the
  // candidates at hand, not everything the services may know.
  for (size_t i = offset; i < std::min(end, hits.size()); ++i) page.push_back(ranked_papers_to_evidence(hits[i]));
  return Json::object({{"query", request.query},
                       {"papers", page},
                       {"count", page.items().size()},
                       {"offset", offset},
                       {"total_candidates", hits.size()},
                       {"has_more", end < hits.size()},
                       {"source_stats", source_stats}})
      .dump_pretty();
}

std::string snowball_graph(const ToolCall& call) {
  const auto positive_seeds = read_seed_list(call.args["positive_seeds"]);
  // Checked ahead of the defaults and the search, so a call without usable seeds fails at once.
  // Negative seeds may be empty.
  if (positive_seeds.empty()) fail("positive_seeds 不能为空，至少需要 1 篇种子论文");
  const SearchFilters filters = merge_search_defaults(find_search_defaults(call), call.args);
  const literature::SnowballRequest request{.positive_seeds = positive_seeds,
                                            .negative_seeds = read_seed_list(call.args["negative_seeds"]),
                                            .years = filters.years,
                                            .only_oa_pdf = filters.only_oa_pdf,
                                            .direction = call.args.text("direction"),
                                            .limit = call.args.count("limit", kSnowballSize),
                                            .s2_api_key = agent_settings::load_mcp_settings().s2_api_key};
  const auto found = literature::build_snowball_graph(call.app.state<literature::LiteratureState>(), request);
  // The count is taken from this final array, so it can be lower than the limit.
  const Json papers = papers_to_evidence(found.papers, filters.exclude_preprints, request.limit);
  return Json::object({{"papers", papers}, {"count", papers.items().size()}, {"source_stats", found.source_stats}})
      .dump_pretty();
}

}  // namespace orvanta::tool_server
