// Scientific icons for schematics whose licences allow any use: 24 drawings of our own, always at hand, and on request
// the open online icon collection, limited to its CC0, MIT and BSD icons. Chosen icons are saved into figures/icons/
// beside a licence log.
#pragma once

#include <span>
#include <stop_token>
#include <string>

#include "base/json.h"

namespace orvanta::figures {

struct BuiltinIcon {
  std::string_view id;
  std::string_view name;
  std::string_view category;
  /// Searched, never shown.
  std::string_view keywords;
  /// A whole SVG document on a 64 × 64 view box.
  std::string_view svg;
};

std::span<const BuiltinIcon> builtin_icons();
/// Compared without regard to ASCII case.
const BuiltinIcon* find_builtin_icon(std::string_view id);

/// The agent's `nerith_search_sci_icons`. Only the workspace, the icons folder and an icon's file can fail it; the
/// online index only ever degrades to a note.
Json search_sci_icons(const std::string& workspace_dir, const Json& arguments, std::stop_token stop = {});

}  // namespace orvanta::figures
