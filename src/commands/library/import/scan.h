// Looks through files and folders that the researcher points at for papers, notes, data and bibliographies. It only
// reads, and leaves out without a word whatever is missing, refused or of no known kind.
#pragma once

#include "commands/fs/project.h"
#include "commands/library/import/scan_item.h"

namespace orvanta::library {

/// At most 50 items, from at most four levels below each folder.
std::vector<ExploreScanItem> explore_scan_paths(App& app, fs::ProjectState& project, const std::vector<Path>& paths);

}  // namespace orvanta::library
