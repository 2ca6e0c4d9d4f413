// The one rule for a slide deck's folder as the agent or the page names it: a workspace-relative folder, cleaned and
// checked before anything is created, so that neither the picture tools nor the slide engine can be led outside.
#pragma once

#include <string>
#include <string_view>

namespace orvanta::fs {

/// Which text a refusal quotes: what the caller passed, or the cleaned folder.
enum class DeckDirEcho { as_passed, cleaned };

/// Trimmed, with "/" for "\", no leading "./" and no trailing "/"; "." is the workspace itself. Refuses an empty
/// folder, and one that is rooted, climbs with "..", holds NUL or names a drive ("C:...").
std::string normalize_deck_dir(std::string_view raw, DeckDirEcho echo = DeckDirEcho::cleaned);

}  // namespace orvanta::fs
