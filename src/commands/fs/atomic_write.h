// Replaces a file so that a reader, or a restart after a crash, finds the old content or the new and never a mixture.
#pragma once

#include <string_view>

#include "base/path.h"

namespace orvanta::fs {

/// The folder must exist, and checking the path is the caller's job. A replaced file keeps its mode.
void write_file_atomic(const Path& target, std::string_view bytes);

/// The same, after creating the folders that are missing.
void write_file_creating_parents(const Path& target, std::string_view bytes);

}  // namespace orvanta::fs
