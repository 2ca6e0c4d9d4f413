// The commands on figures: the workspace's figure theme, which the page shows and edits.
#pragma once

#include "shell/feature.h"

namespace orvanta::figures {

extern const Feature feature;

}  // namespace orvanta::figures
