// The commands on the published literature: search, verification, snowball, full text, and material for slides.
#pragma once

#include "shell/feature.h"

namespace orvanta::literature {

extern const Feature feature;

}  // namespace orvanta::literature
