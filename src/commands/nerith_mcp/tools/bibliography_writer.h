// Adds an entry to a workspace's bibliography, and to the copy in its manuscript folder. Entries that are there already
// are never changed.
#pragma once

#include "commands/nerith_mcp/tool_call.h"

namespace orvanta::nerith_mcp {

struct WrittenReference {
  /// Relative to the workspace.
  std::string bib_path;
  /// The entry's own, with a suffix when that belongs to another paper.
  std::string cite_key;
  /// False when the bibliography held the paper already.
  bool added;
};

WrittenReference write_verified_reference(const ToolCall& call, std::string_view bibtex);

}  // namespace orvanta::nerith_mcp
