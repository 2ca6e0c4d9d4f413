// The commands on the open project's files.
#pragma once

#include "shell/feature.h"

namespace orvanta::fs {

extern const Feature feature;

}  // namespace orvanta::fs
