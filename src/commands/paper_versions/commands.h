// The commands that keep a paper's versions and take it out of its workspace.
#pragma once

#include "shell/feature.h"

namespace orvanta::paper_versions {

extern const Feature feature;

}  // namespace orvanta::paper_versions
