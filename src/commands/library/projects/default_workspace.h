// A workspace that belongs to no project, with a Chinese and an English sample manuscript to try things on.
#pragma once

#include "base/path.h"

namespace orvanta::library {

/// Writes the samples that are missing, never over one that is there, and returns the folder.
Path workspace_ensure_default();

}  // namespace orvanta::library
