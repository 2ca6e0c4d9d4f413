// Lists the workspace files that a build reads, by following the sources' commands: inputs, local classes and packages,
// bibliographies, listings, data tables and figures. A name that leads to no file in the workspace adds nothing.
#pragma once

#include "commands/manuscript_checks/sources.h"
#include "commands/paper_versions/input_map.h"

namespace orvanta::paper_versions {

InputMap scan_tex_dependencies(const manuscript_checks::ManuscriptSources& sources);

}  // namespace orvanta::paper_versions
