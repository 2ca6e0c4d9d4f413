// The commands on terminal sessions.
#pragma once

#include "shell/feature.h"

namespace orvanta::terminal {

extern const Feature feature;

}  // namespace orvanta::terminal
