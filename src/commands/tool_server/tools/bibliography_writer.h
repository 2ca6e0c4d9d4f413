// Adds an entry to a workspace's bibliography, and to the copy in its manuscript folder. Entries that are there already
// are never changed.
#pragma once

#include "commands/tool_server/tool_call.h"

namespace orvanta::tool_server {

struct WrittenReference {
  /// Relative to the workspace.
  std::string bib_path;
  /// The entry's own, with a suffix when that belongs to another paper.
  std::string cite_key;
  /// False when the bibliography held the paper already.
  bool added;
};

WrittenReference write_verified_reference(const ToolCall& call, std::string_view bibtex);

}  // namespace orvanta::tool_server
