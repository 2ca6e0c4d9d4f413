// The paper library with its imports and search, and the research projects that are kept in the same database.
#pragma once

#include "shell/feature.h"

#include "shell/command_table.h"

namespace orvanta::library {

extern const Feature feature;

}  // namespace orvanta::library
