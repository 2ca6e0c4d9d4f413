/*
 * Settles what a library tool may search and with which query vector. Callers resolve the scope
 * first and hand its ids to papers_in_scope; the vector is a separate, optional step.
 */
#include "commands/tool_server/tools/library_scope.h"

#include <unordered_set>

#include "base/text.h"
#include "commands/library/projects/projects.h"
#include "commands/llm/embeddings.h"

namespace orvanta::tool_server {
namespace {

constexpr Duration kEmbeddingTimeout = 4s;

}  // namespace

std::vector<std::string> resolve_project_paper_scope(const ToolCall& call) {
  const auto project_id = call.args.untrimmed_text("project_id");
  if (!project_id) return {};
  auto scope = library::read_project_paper_ids(call.app.state<library::LibraryState>(), *project_id);
  // The list can only narrow the project: with papers a, b, c and a list of b, x, just b remains.
  // If nothing remains, callers see the same empty scope as without a project.
  if (call.args["paper_ids"].is_array()) {
    const auto wanted = call.args.texts("paper_ids");
    std::erase_if(scope, [&](const std::string& id) { return !is_one_of(id, wanted); });
  }
  return scope;
}

std::vector<library::LibraryPaper> papers_in_scope(const ToolCall& call, const std::vector<std::string>& scope) {
  const std::unordered_set<std::string_view> ids(scope.begin(), scope.end());
  auto papers = library::query_library_papers(call.app.state<library::LibraryState>());
  std::erase_if(papers, [&](const library::LibraryPaper& paper) { return !ids.contains(paper.id); });
  return papers;
}

library::Embedding embed_library_query(const ToolCall& call, const std::string& query) try {
  // Asked first, so that a library without vectors costs no request to the gateway.
  if (!library::library_has_chunk_embeddings(call.app.state<library::LibraryState>())) return {};
  auto request = llm::prepare_embedding_request(HttpClient(), llm::load_usable_llm_config(), {}, kEmbeddingTimeout);
  request.link.total_timeout = kEmbeddingTimeout;
  request.link.stop = call.stop();
  return llm::embed_texts(request, {&query, 1}).front();
} catch (const Cancelled&) {
  // A stopped call must end here, not carry on with a keyword search.
  throw;
} catch (const Error&) {
  return {};
}

}  // namespace orvanta::tool_server
