// The agent's own home under the application's data folder. The skills, prompts and guard plug-in in it are rewritten
// at every start, so edits to them do not last; the agent's sessions do.
#pragma once

#include "base/json.h"
#include "platform/child.h"

namespace orvanta::opencode {

struct RuntimeFolder {
  Path root;
  Path config = root / "config";
  Path config_file = config / "opencode.json";
  Path data = root / "data";
  Path cache = root / "cache";

  void prepare(const Json& config_document) const;
  /// An emptied log file, or nowhere when there cannot be one.
  Stream fresh_log() const;
};

}  // namespace orvanta::opencode
