// The built-in agents: their models and prompts, and what each may do. Writers may change the workspace but never the
// store of paper versions or a skill's references; reviewers only read; only the slide agents get the slide tools.
#pragma once

#include "base/json.h"
#include "base/path.h"

namespace orvanta::opencode {

/// The "agent" member of opencode.json. `allow_expert_bash` is the user's "full permissions" switch.
Json build_roster(std::string_view pro_reference, std::string_view fast_reference, bool allow_expert_bash,
                  const Path& skills_dir);

}  // namespace orvanta::opencode
