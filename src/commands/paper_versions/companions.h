// What belongs to a figure although no build reads it: its other renderings, the script that drew it, and that script's
// data. A version keeps them so that the figure can be drawn again.
#pragma once

#include "commands/paper_versions/input_map.h"

namespace orvanta::paper_versions {

/// For figures/a/plot.pdf that is figures/a/plot.png and .svg, scripts/a/plot.py, and the data files the script names.
void add_figure_companions(InputMap& inputs, const Path& root);

}  // namespace orvanta::paper_versions
