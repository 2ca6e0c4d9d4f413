// The commands of the version-control panel: git on the open project, and GitHub's command line.
#pragma once

#include "shell/feature.h"

namespace orvanta::git {

extern const Feature feature;

}  // namespace orvanta::git
