// The part of the library that a call may see: the papers of the project it names, or those of them that it lists.
#pragma once

#include "commands/library/search/chunk_search.h"
#include "commands/library/store/papers.h"
#include "commands/tool_server/tool_call.h"

namespace orvanta::tool_server {

/// Empty when the call names no project; an unknown project fails.
std::vector<std::string> resolve_project_paper_scope(const ToolCall& call);

/// The most recently changed first.
std::vector<library::LibraryPaper> papers_in_scope(const ToolCall& call, const std::vector<std::string>& scope);

/// Empty when the library has no vectors or the gateway gives none within four seconds; the search then uses keywords.
library::Embedding embed_library_query(const ToolCall& call, const std::string& query);

}  // namespace orvanta::tool_server
