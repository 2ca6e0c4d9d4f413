// Replaces a file so that a reader, or a restart after a crash, finds the old content or the new and never a mixture.
#pragma once

#include <span>
#include <string_view>
#include <utility>

#include "base/path.h"

namespace orvanta::fs {

/// The folder must exist, and checking the path is the caller's job. A replaced file keeps its mode.
void write_file_atomic(const Path& target, std::string_view bytes);

/// Several files that belong together, such as the drawings of one figure: each is written in full before the first
/// replaces its target, so a failure to write (a full disk) leaves every one of them as it was.
void write_files_atomic(std::span<const std::pair<Path, std::string_view>> files);

/// The same, after creating the folders that are missing.
void write_file_creating_parents(const Path& target, std::string_view bytes);

}  // namespace orvanta::fs
