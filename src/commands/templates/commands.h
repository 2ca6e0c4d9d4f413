// The commands of the template library.
#pragma once

#include "shell/feature.h"

namespace orvanta::templates {

extern const Feature feature;

}  // namespace orvanta::templates
