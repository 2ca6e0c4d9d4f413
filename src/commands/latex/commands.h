// The commands that find, install and run the TeX programs.
#pragma once

#include "shell/feature.h"

namespace orvanta::latex {

extern const Feature feature;

}  // namespace orvanta::latex
